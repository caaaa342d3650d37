/*
 * Builds a dialog with one radio button per entry of the vehicle list and, on OK, has the list
 * copy the chosen vehicle's table. ChooseVehicleTable creates the dialog, runs it through the
 * installed hook or modally, and turns the result code into true or false. Items and List.Entries
 * are filled in the same order, so a button's position is also the entry's index. A failed copy is
 * logged, shown and ends the dialog as rejected.
 */
#include "editors/logger/VehicleTableChooser.h"

#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace {
// While this is empty, the dialog runs through exec().
TVehicleChooserRun chooserRun;
constexpr int kItemHeight = 20;
}  // namespace

void SetVehicleChooserRun(TVehicleChooserRun Run) { chooserRun = std::move(Run); }

TfT_Mot::TfT_Mot(QWidget* parent, const std::string& Folder) : QDialog(parent), List(Folder) {
  setObjectName("fT_Mot");
  setWindowTitle("Choose your vehicle");
  RadioGroup = new QGroupBox(this);
  RadioGroup->setObjectName("RadioGroup");
  OKButton = new QPushButton("&OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  CancelButton = new QPushButton("&Cancel", this);
  CancelButton->setObjectName("CancelButton");
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // The fixed texts are translated before the vehicle buttons exist, so the names from the list
  // are not part of this pass.
  if (Translator) Translator->TranslateForm(this);

  List.Load();
  auto* items = new QVBoxLayout(RadioGroup);
  items->setContentsMargins(8, 4, 8, 4);
  items->setSpacing(0);
  for (const TVehicleEntry& e : List.Entries) {
    auto* b = new QRadioButton(WidgetText(e.Name), RadioGroup);
    b->setFixedHeight(kItemHeight);
    items->addWidget(b);
    Items.push_back(b);
  }
  // Preselects the first vehicle; with an empty list this does nothing.
  SetItemIndex(0);
  // One line more than there are vehicles; the buttons 20 pixels below.
  const int width = 260;
  // Three vehicles give a group (3 + 1) * 20 = 80 pixels high, from 8 to 88; the buttons then
  // start at 108 and the dialog is 88 + 25 + 40 = 153 high.
  RadioGroup->setGeometry(8, 8, width - 16, (static_cast<int>(Items.size()) + 1) * kItemHeight);
  // QRect's bottom() is the last row inside the rectangle, hence the 1 added.
  const int bottom = RadioGroup->geometry().bottom() + 1;
  OKButton->setGeometry(width / 2 - 88, bottom + 20, 80, 25);
  CancelButton->setGeometry(width / 2 + 8, bottom + 20, 80, 25);
  setFixedSize(width, bottom + CancelButton->height() + 40);
  Zentrieren(this);
}

int TfT_Mot::ItemIndex() const {
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (Items[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

void TfT_Mot::SetItemIndex(int Index) {
  // An index out of range is ignored. Checking one button unchecks the others, as radio buttons of
  // one parent exclude each other.
  if (Index >= 0 && Index < static_cast<int>(Items.size())) Items[static_cast<std::size_t>(Index)]->setChecked(true);
}

void TfT_Mot::OKButtonClick() {
  if (List.Entries.empty()) {
    // Nothing to choose: nothing is copied.
    reject();
    return;
  }
  std::string source, target, error;
  if (!List.CopyTable(ItemIndex(), SettingsServices().TablePath(), source, target, error)) {
    ProtError("T_Mot update: " + error);
    // The dialog may be destroyed while the message box is open, so it is touched again only if it
    // still exists.
    QPointer<TfT_Mot> self(this);
    platform::Ui().ShowMessage(error, platform::MessageKind::Error);
    if (self) reject();
    return;
  }
  ProtWrite("T_Mot update: copied " + source + " over " + target + " and sent to device!");
  accept();
}

bool ChooseVehicleTable(QWidget* Owner, const std::string& Folder) {
  // On the heap: the owner may go away while the dialog runs.
  QPointer<TfT_Mot> dialog = new TfT_Mot(Owner, Folder);
  const int result = chooserRun ? chooserRun(*dialog) : dialog->exec();
  // The owner deleted the dialog together with itself; there is no choice to report and nothing
  // left to delete.
  if (!dialog) return false;
  delete dialog.data();
  return result == QDialog::Accepted;
}
