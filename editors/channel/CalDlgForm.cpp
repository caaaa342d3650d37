/*
 * Shows a TCalDlgModel in a modal Qt dialog and writes the user's entries back into it. Each user
 * action follows the same path: ReadEntries takes the fields into the model, the model
 * recalculates, and Fill or ShowLine displays the result. Reading first matters, because Fill
 * overwrites the fields and would lose what was typed. CodedChange marks changes made by Fill
 * itself, so that the unit handler does not take them for the user's.
 */
#include "editors/channel/CalDlgForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <utility>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/NumEdit.h"
#include "frame/HelperLibraries.h"
#include "platform/Cp1252.h"

namespace {
// The model's texts are in code page 1252 and Qt's are Unicode. Offered texts go out through Q and
// return through S, so an untouched field compares equal to its offer.
QString Q(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
std::string S(const QString& s) { return platform::Utf8ToCp1252(s.toStdString()); }
}  // namespace

// Keeps a reference to the model, which must outlive the dialog. The widgets belong to their Qt
// parents and are deleted with them.
TfCalDlg::TfCalDlg(TCalDlgModel& model, QWidget* parent) : QDialog(parent), M(model) {
  setObjectName("fCalDlg");
  auto* grid = new QGridLayout(this);
  DimensionEdit = new QLineEdit(this);
  DimensionEdit->setMaxLength(16);
  TitleEdit = new QLineEdit(this);
  TitleEdit->setMaxLength(16);
  grid->addWidget(new QLabel("Dimension", this), 0, 0);
  grid->addWidget(DimensionEdit, 0, 1);
  grid->addWidget(new QLabel("Title", this), 0, 2);
  grid->addWidget(TitleEdit, 0, 3);
  auto num = [this](int decimals, bool enabled) {
    auto* e = new TNumEdit(this);
    e->SetNachKomma(static_cast<std::uint8_t>(decimals));
    e->setEnabled(enabled);
    return e;
  };
  // The texts come from the model (its significant digits), not from the
  // fields' decimals.
  LowerPhysEdit = num(0, true);
  UpperPhysEdit = num(0, true);
  // With fixed digits the points are only shown; the physical values stay editable.
  LowerDigitEdit = num(0, !M.DigitsFixed);
  UpperDigitEdit = num(0, !M.DigitsFixed);
  // Slope and offset are results of the entries, so these fields are disabled and not read back.
  LowerMultiEdit = num(0, false);
  UpperMultiEdit = num(0, false);
  LowerOffsetEdit = num(0, false);
  UpperOffsetEdit = num(0, false);
  // Named as the form names them.
  for (auto [e, name] : {std::pair<QLineEdit*, const char*>{DimensionEdit, "DimensionEdit"}, {TitleEdit, "TitleEdit"},
                         {LowerPhysEdit, "LowerPhysEdit"}, {UpperPhysEdit, "UpperPhysEdit"},
                         {LowerDigitEdit, "LowerDigitEdit"}, {UpperDigitEdit, "UpperDigitEdit"}})
    e->setObjectName(name);
  LowerFaktorEdit = new QLineEdit(this);
  UpperFaktorEdit = new QLineEdit(this);
  LowerFaktorEdit->setEnabled(false);
  UpperFaktorEdit->setEnabled(false);
  LowerDimLabel = new QLabel(this);
  UpperDimLabel = new QLabel(this);
  Label4 = new QLabel("Digits", this);
  Label12 = new QLabel("Digits", this);
  grid->addWidget(new QLabel("Value f(x)", this), 1, 0);
  grid->addWidget(new QLabel("Multiplicator", this), 1, 3);
  grid->addWidget(new QLabel("Offset", this), 1, 5);
  int row = 2;
  // Both rows share one layout, the lower point above the upper one.
  for (auto [phys, dim, digit, cap, factor, multi, offset] :
       {std::tuple{LowerPhysEdit, LowerDimLabel, LowerDigitEdit, Label4, LowerFaktorEdit, LowerMultiEdit, LowerOffsetEdit},
        std::tuple{UpperPhysEdit, UpperDimLabel, UpperDigitEdit, Label12, UpperFaktorEdit, UpperMultiEdit,
                   UpperOffsetEdit}}) {
    grid->addWidget(phys, row, 0);
    grid->addWidget(dim, row, 1);
    grid->addWidget(digit, row, 2);
    grid->addWidget(cap, row, 3);
    grid->addWidget(factor, row, 4);
    grid->addWidget(multi, row, 5);
    grid->addWidget(offset, row, 6);
    ++row;
  }
  auto* unit = new QGroupBox(" Unit ", this);
  auto* unitLayout = new QHBoxLayout(unit);
  DigitsButton = new QRadioButton("&Digits", unit);
  VoltButton = new QRadioButton("&Volt", unit);
  unitLayout->addWidget(DigitsButton);
  unitLayout->addWidget(VoltButton);
  RangeGroup = new QComboBox(this);
  BipolarBox = new QCheckBox("Bipolar input", this);
  grid->addWidget(unit, row, 0, 1, 2);
  grid->addWidget(new QLabel("Choose range [V]", this), row, 2);
  grid->addWidget(RangeGroup, row, 3);
  grid->addWidget(BipolarBox, row, 4);
  ++row;
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("&OK", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  grid->addWidget(buttons, row, 0, 1, 7);

  // Filled before the handlers are connected, so the first display triggers none of them. Fill
  // restores the CodedChange it found, which is still true here, and therefore the flag is cleared
  // explicitly afterwards.
  Fill();
  CodedChange = false;
  // textEdited reports typing but not setText, so the texts written by Fill do not come back
  // through this handler.
  for (TNumEdit* e : {LowerPhysEdit, UpperPhysEdit, LowerDigitEdit, UpperDigitEdit})
    connect(e, &QLineEdit::textEdited, this, [this] {
      ReadEntries();
      ShowLine();
    });
  connect(DimensionEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
    LowerDimLabel->setText(t);
    UpperDimLabel->setText(t);
  });
  // One button is enough: the two exclude each other, so choosing Volt switches Digits off and
  // arrives here with false. toggled also fires for setChecked in Fill, hence the guard. With 0 ..
  // 4095 on 0 .. 5 V, a typed 4095 is read as digits first and then shown as 5.
  connect(DigitsButton, &QRadioButton::toggled, this, [this](bool digits) {
    if (CodedChange) return;
    ReadEntries();
    M.SelectDigits(digits);
    Fill();
  });
  // activated comes only from the user, so refilling the list in Fill needs no guard here.
  connect(RangeGroup, &QComboBox::activated, this, [this](int index) {
    ReadEntries();
    M.SelectRange(index);
    Fill();
  });
  // clicked, unlike toggled, stays quiet when Fill sets the box.
  connect(BipolarBox, &QCheckBox::clicked, this, [this](bool on) {
    ReadEntries();
    M.SetBipolar(on);
    Fill();
  });
  // The dialog stays open when TryOk refuses, with the entries as typed.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    ReadEntries();
    if (M.TryOk()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfCalDlg::Fill() {
  // The former state is put back at the end instead of false, so a call during construction keeps
  // the handlers quiet.
  const bool was = CodedChange;
  CodedChange = true;
  setWindowTitle(Q(M.Caption));
  // Written only when different, since setText moves the cursor to the end and drops the undo
  // history.
  if (DimensionEdit->text() != Q(M.Dimension)) DimensionEdit->setText(Q(M.Dimension));
  if (TitleEdit->text() != Q(M.Title)) TitleEdit->setText(Q(M.Title));
  LowerDimLabel->setText(Q(M.Dimension));
  UpperDimLabel->setText(Q(M.Dimension));
  // Offer also records the text, so each refill renews what ReadEntries compares against.
  LowerPhysEdit->setText(Q(M.Offer(TCalEntry::LowerPhys)));
  UpperPhysEdit->setText(Q(M.Offer(TCalEntry::UpperPhys)));
  LowerDigitEdit->setText(Q(M.Offer(TCalEntry::LowerPoint)));
  UpperDigitEdit->setText(Q(M.Offer(TCalEntry::UpperPoint)));
  const QString caption = M.InDigits ? "Digits" : "Volt";
  Label4->setText(caption);
  Label12->setText(caption);
  LowerFaktorEdit->setText(Q(M.FactorText()));
  UpperFaktorEdit->setText(Q(M.FactorText()));
  DigitsButton->setChecked(M.InDigits);
  VoltButton->setChecked(!M.InDigits);
  // The captions depend on the bipolar state and are rebuilt each time. The index must follow the
  // items, because clear drops the selection; -1 leaves none.
  RangeGroup->clear();
  for (const std::string& t : M.Range.Texts()) RangeGroup->addItem(Q(t));
  RangeGroup->setCurrentIndex(M.Range.RangeIndex);
  BipolarBox->setChecked(M.Range.Bipolar);
  RangeGroup->setEnabled(M.VoltControlsEnabled());
  BipolarBox->setEnabled(M.VoltControlsEnabled());
  ShowLine();
  CodedChange = was;
}

void TfCalDlg::ReadEntries() {
  M.Dimension = S(DimensionEdit->text());
  M.Title = S(TitleEdit->text());
  // An entry still showing what it offered keeps the model's number.
  M.Take(TCalEntry::LowerPhys, S(LowerPhysEdit->text()));
  M.Take(TCalEntry::UpperPhys, S(UpperPhysEdit->text()));
  M.Take(TCalEntry::LowerPoint, S(LowerDigitEdit->text()));
  M.Take(TCalEntry::UpperPoint, S(UpperDigitEdit->text()));
}

// Uses ValueText instead of Offer, as these texts are not entries and must not replace an offered
// one.
void TfCalDlg::ShowLine() {
  double slope = 0, offset = 0;
  M.LiveLine(slope, offset);
  const QString slopeText = Q(M.ValueText(slope));
  const QString offsetText = Q(M.ValueText(offset));
  LowerMultiEdit->setText(slopeText);
  UpperMultiEdit->setText(slopeText);
  LowerOffsetEdit->setText(offsetText);
  UpperOffsetEdit->setText(offsetText);
}

void TfCalDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    HelpForwarder(210040);
    return;
  }
  // The base class handles the other keys, among them Escape and Enter.
  QDialog::keyPressEvent(e);
}

// The dialog exists only during this call. On cancel the model may already hold edits from earlier
// actions, so the caller has to ignore or undo them.
bool RunCalDlg(TCalDlgModel& model) {
  TfCalDlg form(model, QApplication::activeWindow());
  Zentrieren(&form);
  const bool ok = form.exec() == QDialog::Accepted;
  return ok;
}
