/*
 * Builds the fixpoint calibration window and keeps it in step with its model. Fill copies the
 * model into the controls and ReadEntries copies the four entries back. A handler that changes the
 * unit or the range reads the entries first, lets the model act, and fills the controls again. OK
 * closes the window only when the model accepts the points. The CodedChange flag keeps the unit
 * buttons from reacting while code sets them.
 */
#include "editors/channel/FixCalDlgForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/NumEdit.h"
#include "platform/Cp1252.h"

namespace {
// The model's texts are in Windows-1252 and Qt's are Unicode, so each text crosses through this
// pair of functions.
QString FixCalDlgFormQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
std::string FixCalDlgFormS(const QString& s) { return platform::Utf8ToCp1252(s.toStdString()); }
}  // namespace

TfFixCalDlg::TfFixCalDlg(TFixCalDlgModel& model, QWidget* parent) : QDialog(parent), M(model) {
  setObjectName("fFixCalDlg");
  auto* grid = new QGridLayout(this);
  auto num = [this](int decimals) {
    auto* e = new TNumEdit(this);
    e->SetNachKomma(static_cast<std::uint8_t>(decimals));
    return e;
  };
  // The texts come from the model (its significant digits), not from the
  // fields' decimals.
  LowerPhysEdit = num(0);
  UpperPhysEdit = num(0);
  LowerDigitEdit = num(0);
  UpperDigitEdit = num(0);
  // With fixed digits only the physical values can be edited.
  LowerDigitEdit->setEnabled(!M.DigitsFixed);
  UpperDigitEdit->setEnabled(!M.DigitsFixed);
  // Named as the form names them.
  LowerPhysEdit->setObjectName("LowerPhysEdit");
  UpperPhysEdit->setObjectName("UpperPhysEdit");
  LowerDigitEdit->setObjectName("LowerDigitEdit");
  UpperDigitEdit->setObjectName("UpperDigitEdit");
  Label4 = new QLabel(this);
  Label12 = new QLabel(this);
  LowerDimLabel = new QLabel(this);
  UpperDimLabel = new QLabel(this);
  grid->addWidget(new QLabel("Value f(x)", this), 0, 0);
  int row = 1;
  for (auto [phys, dim, digit, cap] : {std::tuple{LowerPhysEdit, LowerDimLabel, LowerDigitEdit, Label4},
                                       std::tuple{UpperPhysEdit, UpperDimLabel, UpperDigitEdit, Label12}}) {
    grid->addWidget(phys, row, 0);
    grid->addWidget(dim, row, 1);
    grid->addWidget(new QLabel("at", this), row, 2);
    grid->addWidget(digit, row, 3);
    grid->addWidget(cap, row, 4);
    ++row;
  }
  auto* unit = new QGroupBox(" Unit ", this);
  auto* unitLayout = new QHBoxLayout(unit);
  const char* names[] = {"&Fixpoint digits", "&Digits", "&Volt"};
  for (int i = 0; i < 3; ++i) {
    UnitButtons[i] = new QRadioButton(names[i], unit);
    unitLayout->addWidget(UnitButtons[i]);
    connect(UnitButtons[i], &QRadioButton::toggled, this, [this, i](bool on) {
      // A unit change toggles two buttons, one off and one on; only the one going on acts.
      // CodedChange stops the setChecked in Fill from starting another conversion.
      if (!on || CodedChange) return;
      // The entries still hold numbers in the old unit, so they must reach the model before
      // SelectUnit converts them.
      ReadEntries();
      M.SelectUnit(i);
      Fill();
    });
  }
  grid->addWidget(unit, row++, 0, 1, 5);
  auto* voltage = new QGroupBox("Voltage range", this);
  auto* voltageLayout = new QHBoxLayout(voltage);
  RangeGroup = new QComboBox(voltage);
  BipolarBox = new QCheckBox("Bipolar input", voltage);
  voltageLayout->addWidget(new QLabel("Choose range [V]", voltage));
  voltageLayout->addWidget(RangeGroup);
  voltageLayout->addWidget(BipolarBox);
  grid->addWidget(voltage, row++, 0, 1, 5);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("&OK", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  grid->addWidget(buttons, row, 0, 1, 5);
  // The activated signal comes only from a choice by the user, so refilling the list in Fill does
  // not end up here.
  connect(RangeGroup, &QComboBox::activated, this, [this](int index) {
    // Saves the typed physical values, which Fill would otherwise overwrite; the two points are
    // then replaced by the ends of the new range.
    ReadEntries();
    M.SelectRange(index);
    Fill();
  });
  // The clicked signal is not sent by setChecked, so this handler needs no CodedChange test.
  connect(BipolarBox, &QCheckBox::clicked, this, [this](bool on) {
    ReadEntries();
    M.SetBipolar(on);
    Fill();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    ReadEntries();
    // When TryOk refuses, the window stays open with the entries as typed.
    if (M.TryOk()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    ReadEntries();
    reject();
  });
  Fill();
  // From here on the unit buttons react; the flag was true since construction, so the first Fill
  // converted nothing.
  CodedChange = false;
}

void TfFixCalDlg::Fill() {
  // The old value is put back at the end rather than false, so a Fill during construction leaves
  // the flag set.
  const bool was = CodedChange;
  CodedChange = true;
  setWindowTitle(FixCalDlgFormQ(M.Caption));
  LowerPhysEdit->setText(FixCalDlgFormQ(M.Offer(TCalEntry::LowerPhys)));
  UpperPhysEdit->setText(FixCalDlgFormQ(M.Offer(TCalEntry::UpperPhys)));
  LowerDigitEdit->setText(FixCalDlgFormQ(M.Offer(TCalEntry::LowerPoint)));
  UpperDigitEdit->setText(FixCalDlgFormQ(M.Offer(TCalEntry::UpperPoint)));
  Label4->setText(FixCalDlgFormQ(M.PointCaption));
  Label12->setText(FixCalDlgFormQ(M.PointCaption));
  LowerDimLabel->setText(FixCalDlgFormQ(M.Dimension));
  UpperDimLabel->setText(FixCalDlgFormQ(M.Dimension));
  UnitButtons[M.UnitSelection]->setChecked(true);
  RangeGroup->clear();
  for (const std::string& t : M.Range.Texts()) RangeGroup->addItem(FixCalDlgFormQ(t));
  // Must follow the adding of the items, since an index has no effect on an empty list.
  RangeGroup->setCurrentIndex(M.Range.RangeIndex);
  BipolarBox->setChecked(M.Range.Bipolar);
  RangeGroup->setEnabled(M.VoltControlsEnabled());
  BipolarBox->setEnabled(M.VoltControlsEnabled());
  CodedChange = was;
}

void TfFixCalDlg::ReadEntries() {
  // An entry still showing what it offered keeps the model's number.
  M.Take(TCalEntry::LowerPhys, FixCalDlgFormS(LowerPhysEdit->text()));
  M.Take(TCalEntry::UpperPhys, FixCalDlgFormS(UpperPhysEdit->text()));
  M.Take(TCalEntry::LowerPoint, FixCalDlgFormS(LowerDigitEdit->text()));
  M.Take(TCalEntry::UpperPoint, FixCalDlgFormS(UpperDigitEdit->text()));
}

// Runs modally over the active window. The model is edited in place, so the caller finds the
// entries in it when this returns.
bool RunFixCalDlg(TFixCalDlgModel& model) {
  TfFixCalDlg form(model, QApplication::activeWindow());
  Zentrieren(&form);
  return form.exec() == QDialog::Accepted;
}
