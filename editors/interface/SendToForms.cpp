// The move, send-to and rate windows: they show their models and pass the
// user's clicks on; every decision is the model's.
#include "editors/interface/SendToForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "editors/interface/CopySett.h"
#include "editors/interface/SendTo.h"
#include "frame/FrameWidgets.h"
#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "settings/Channel.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace {

// Shared conversion for the texts of this unit that are std::string, so that list rows, bus names
// and rates all reach Qt through the same WidgetText call.
QString SendToFormsQ(const std::string& text) { return WidgetText(text); }

// Null when no frame widgets are installed; the dialog then simply opens without a parent.
QWidget* Owner() { return FrameWidgets() ? FrameWidgets()->MainForm() : nullptr; }

// Must run after the widgets are built, as it works on the finished form. Without a translator the
// English texts set in the code stay.
void Translate(QDialog& dialog) {
  if (Translator != nullptr) Translator->TranslateForm(&dialog);
}

// Only Cancel is wired here. Each caller connects accepted itself, because the move window has
// work to do before it closes; a dialog that forgets this has an OK button without effect. The
// object name btnOk is also what AskSamplingRate searches for.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(dialog);
  auto* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("btnOk");
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// Returns the rows in ascending order. They serve as positions in the model's Left() or Right(),
// which holds only while the widget shows exactly what FillList last put there.
std::vector<int> SelectedRows(const QListWidget* list) {
  std::vector<int> rows;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

// Row i must stay channel i, since SelectedRows hands bare row numbers back to the model. So the
// widget is neither sorted nor filtered here, and clearing it also drops the old selection.
void FillList(QListWidget* list, const std::vector<T_Channel*>& channels) {
  list->clear();
  for (const T_Channel* c : channels) list->addItem(SendToFormsQ(TMoveCanChannelsModel::ItemText(*c)));
}

}  // namespace

bool ShowMoveCanChannels(TBasicLogger* Logger, int SourceBus, int DestBus) {
  if (!Logger) return false;
  // The lists are written into the channels before OK (the check box, a
  // change of the source bus): Cancel puts them back and reports nothing.
  TCopyRun run(Logger->Setting);
  TMoveCanChannelsModel model;
  model.SetLogger(Logger, SourceBus, DestBus);
  QDialog dialog(Owner());
  dialog.setObjectName("fMoveCanChannels");
  dialog.setWindowTitle("Move CAN channels from one CAN bus to an other");
  auto* grid = new QGridLayout(&dialog);
  grid->addWidget(new QLabel("Source CAN-bus", &dialog), 0, 0);
  grid->addWidget(new QLabel("Destination CAN-bus", &dialog), 0, 2);
  auto* sourceBox = new QComboBox(&dialog);
  sourceBox->setObjectName("SourceCanBox");
  auto* destBox = new QComboBox(&dialog);
  destBox->setObjectName("DestCanBox");
  for (const std::string& name : model.BusNames()) {
    sourceBox->addItem(SendToFormsQ(name));
    destBox->addItem(SendToFormsQ(name));
  }
  // The buses are read back from the model, not taken from the arguments, because SetLogger picks
  // another source when both are equal. With 0 and 0 passed in, the left box shows the bus it
  // chose.
  sourceBox->setCurrentIndex(model.SourceBus());
  destBox->setCurrentIndex(model.DestBus());
  // The destination is fixed for the whole run of the window; only the source can be changed,
  // through ChangeSource.
  destBox->setEnabled(false);
  grid->addWidget(sourceBox, 1, 0);
  grid->addWidget(destBox, 1, 2);
  auto* left = new QListWidget(&dialog);
  left->setObjectName("LeftListBox");
  auto* right = new QListWidget(&dialog);
  right->setObjectName("RightListBox");
  for (QListWidget* l : {left, right}) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->addWidget(left, 2, 0);
  grid->addWidget(right, 2, 2);
  auto* arrows = new QVBoxLayout;
  auto* toRight = new QPushButton(">>", &dialog);
  toRight->setObjectName("RechtsButton");
  toRight->setToolTip("move selected channels from left CAN bus to right");
  auto* toLeft = new QPushButton("<<", &dialog);
  toLeft->setObjectName("LinksButton");
  toLeft->setToolTip("move selected channels from right CAN bus to left");
  arrows->addWidget(toRight);
  arrows->addWidget(toLeft);
  grid->addLayout(arrows, 2, 1);
  auto* unused = new QCheckBox("Show only unused channels", &dialog);
  unused->setObjectName("UnUsedBox");
  grid->addWidget(unused, 3, 0);
  auto* buttons = OkCancel(&dialog);
  grid->addWidget(buttons, 4, 0, 1, 3);

  // Has to follow every call that changes the model's lists, otherwise the rows no longer match
  // the positions that MoveRight and MoveLeft expect. The captures by reference hold because
  // exec() below blocks until the window closes, while all these locals are alive.
  auto refill = [&] {
    FillList(left, model.Left());
    FillList(right, model.Right());
  };
  refill();
  QObject::connect(toRight, &QPushButton::clicked, &dialog, [&] {
    model.MoveRight(SelectedRows(left));
    refill();
  });
  QObject::connect(toLeft, &QPushButton::clicked, &dialog, [&] {
    model.MoveLeft(SelectedRows(right));
    refill();
  });
  // SetOnlyUnused writes the current lists into the channels before it refills them, so moves made
  // so far survive the change of filter.
  QObject::connect(unused, &QCheckBox::toggled, &dialog, [&](bool on) {
    model.SetOnlyUnused(on);
    refill();
  });
  // Uses activated, which Qt emits only for a choice by the user, so resetting the index below
  // does not call this handler again.
  QObject::connect(sourceBox, &QComboBox::activated, &dialog, [&](int index) {
    model.ChangeSource(index);
    // The model may refuse the bus, so the box is set to what the model holds. With source 0 and
    // destination 1, choosing 1 is refused and the box goes back to 0.
    sourceBox->setCurrentIndex(model.SourceBus());
    refill();
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // What the lists wrote before is kept and reported, then the rest.
    run.Commit();
    model.Accept();
    dialog.accept();
  });
  Translate(dialog);
  Zentrieren(&dialog);
  return dialog.exec() == QDialog::Accepted;
}

// Dest is cleared first, so after every false return the caller finds a null pointer and not a
// device from an earlier call.
bool AskSendToDestination(TLoggerSystem& System, TBasicLogger& Source, TBasicLogger*& Dest) {
  Dest = nullptr;
  const std::vector<TSendDestination> entries = SendDestinations(System, Source);
  if (entries.empty()) {
    ShowMessageHidingStatus(Translator ? Translator->GetStringConstant(3300100)
                                       : SettingsServices().TranslatorText(3300100));
    return false;
  }
  QDialog dialog(Owner());
  dialog.setObjectName("fAskSendToDestination");
  dialog.setWindowTitle("Send channels to device");
  auto* top = new QVBoxLayout(&dialog);
  top->addWidget(new QLabel("Please select the device to send the selected channels to", &dialog));
  auto* box = new QComboBox(&dialog);
  box->setObjectName("ComboBox");
  // Entries are added in the order of the vector, so that the box index can pick the device again
  // after the dialog has closed.
  for (const TSendDestination& e : entries) box->addItem(SendToFormsQ(e.Text));
  box->setCurrentIndex(0);
  top->addWidget(box);
  auto* buttons = OkCancel(&dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  top->addWidget(buttons);
  Translate(dialog);
  Zentrieren(&dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The index is checked before the access because a combo box reports -1 when nothing is
  // selected.
  const int chosen = box->currentIndex();
  if (chosen >= 0 && chosen < static_cast<int>(entries.size())) Dest = entries[static_cast<std::size_t>(chosen)].Logger;
  return true;
}

// The parameter Owner hides the helper function of that name, so this window belongs to the
// caller's widget and not to the main form.
bool AskSamplingRate(QWidget* Owner, double& Rate, double MainSampling) {
  QDialog dialog(Owner);
  dialog.setObjectName("fAskSampling");
  dialog.setWindowTitle("Change samplingrate of selected channels");
  auto* top = new QVBoxLayout(&dialog);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("New samplingrate", &dialog));
  auto* box = new QComboBox(&dialog);
  box->setObjectName("RateBox");
  for (const std::string& t : SamplingRateTexts(MainSampling)) box->addItem(SendToFormsQ(t));
  // Qt selects the first entry by itself when a box is filled. Clearing that makes the user choose
  // a rate, and OK stays disabled until then.
  box->setCurrentIndex(-1);
  row->addWidget(box);
  row->addWidget(new QLabel("hz", &dialog));
  top->addLayout(row);
  auto* buttons = OkCancel(&dialog);
  auto* ok = buttons->findChild<QPushButton*>("btnOk");
  // Needs its own call, as the connection below is made after the index was cleared and so does
  // not see that change.
  ok->setEnabled(false);
  QObject::connect(box, &QComboBox::currentIndexChanged, &dialog, [ok](int index) { ok->setEnabled(index >= 0); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  top->addWidget(buttons);
  Translate(dialog);
  Zentrieren(&dialog);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Rate is overwritten on Cancel too, so callers must go by the return value. OK needs a selected
  // entry, so 400 remains only when the window was cancelled without a choice.
  Rate = 400.0;
  // The entry's text is turned back into the number: with a MainSampling of 1000, row 4 reads
  // "62.5" (1000 / 16) and Rate becomes 62.5.
  if (box->currentIndex() >= 0) Rate = TextToReal(box->currentText().toLatin1().toStdString());
  return accepted;
}

