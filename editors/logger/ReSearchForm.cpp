/*
 * Shows the boxes of a TReSearch in a modal dialog and brings the user's choices back into it. The
 * constructor copies the states into the widgets, and each closing button goes through EndWith,
 * which records the outcome and stores the boxes before the dialog closes. RunReSearchDialog
 * returns that recorded outcome rather than the result of exec(), because Ok and
 * ChangeCommunication both end in accept().
 */
#include "editors/logger/ReSearchForm.h"

#include "frame/widgets/FormCentring.h"
#include "frame/HelperLibraries.h"
#include "frame/Translator.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int kHelpPage = 202100;
}

// Boxes is held by reference and written on closing, so it must outlive the dialog.
TFReSearch::TFReSearch(TReSearch& Boxes, QWidget* Owner) : QDialog(Owner), boxes_(Boxes) {
  setObjectName("FReSearch");
  setWindowTitle("Nothing found");
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel("No new logger found! Search again?", this);
  label->setObjectName("Label1");
  layout->addWidget(label);
  SerialScanBox = new QCheckBox("Scan all COM-ports for logging devices", this);
  SerialScanBox->setObjectName("SerialScanBox");
  TCPScanBox = new QCheckBox("Scan TCP/IP range for logging devices", this);
  TCPScanBox->setObjectName("TCPScanBox");
  layout->addWidget(SerialScanBox);
  AutoSearchPortsBox = new QGroupBox("Auto search ports", this);
  AutoSearchPortsBox->setObjectName("AutoSearchPortsBox");
  ReplacePortsButton = new QRadioButton("Replace port list", AutoSearchPortsBox);
  AddPortsButton = new QRadioButton("Add to port list", AutoSearchPortsBox);
  auto* columns = new QHBoxLayout(AutoSearchPortsBox);
  columns->addWidget(ReplacePortsButton);
  columns->addWidget(AddPortsButton);
  layout->addWidget(AutoSearchPortsBox);
  layout->addWidget(TCPScanBox);

  btnOk = new QPushButton("&OK", this);
  btnOk->setObjectName("btnOk");
  btnCancel = new QPushButton("&Cancel", this);
  btnCancel->setObjectName("btnCancel");
  TntBitBtn1 = new QPushButton("Change communication settings", this);
  TntBitBtn1->setObjectName("TntBitBtn1");
  BtnHelp = new QPushButton("Help [F1]", this);
  BtnHelp->setObjectName("BtnHelp");
  // An auto-default button would take Enter for itself when focused, and keyPressEvent would not
  // get to open the help.
  for (QPushButton* b : {btnOk, btnCancel, TntBitBtn1, BtnHelp}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(TntBitBtn1);
  buttons->addWidget(BtnHelp);
  layout->addLayout(buttons);
  // The dialog follows its layout's size hint, so it adapts when translation changes the length of
  // the texts.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  SerialScanBox->setChecked(Boxes.SerialScanChecked);
  SerialScanBox->setEnabled(Boxes.SerialScanEnabled);
  TCPScanBox->setChecked(Boxes.TcpScanChecked);
  TCPScanBox->setEnabled(Boxes.TcpScanEnabled);
  (Boxes.ReplacePortList ? ReplacePortsButton : AddPortsButton)->setChecked(true);
  // Called by hand because the ticks above were set before the signal was connected.
  SerialScanBoxClick();

  connect(SerialScanBox, &QCheckBox::toggled, this, [this] { SerialScanBoxClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { EndWith(TReSearch::TResult::Ok); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { EndWith(TReSearch::TResult::Cancel); });
  connect(TntBitBtn1, &QPushButton::clicked, this, [this] { EndWith(TReSearch::TResult::ChangeCommunication); });
  connect(BtnHelp, &QPushButton::clicked, this, [] { HelpForwarder(kHelpPage); });
}

void TFReSearch::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Without a Translator the built-in English texts stay.
  if (Translator) Translator->TranslateForm(this);
  SerialScanBoxClick();
}

void TFReSearch::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    // Handled here because QDialog would treat Escape as a rejection, which counts as Cancel.
    case Qt::Key_Escape: TntBitBtn1->click(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: BtnHelp->click(); return;
    case Qt::Key_F1: BtnHelp->click(); return;
    default: QDialog::keyPressEvent(e);
  }
}

// Disabling the group box disables both radio buttons but keeps their choice, so StoreBoxes can
// still read it.
void TFReSearch::SerialScanBoxClick() { AutoSearchPortsBox->setEnabled(SerialScanBox->isChecked()); }

void TFReSearch::StoreBoxes() {
  boxes_.SerialScanChecked = SerialScanBox->isChecked();
  boxes_.TcpScanChecked = TCPScanBox->isChecked();
  boxes_.ReplacePortList = ReplacePortsButton->isChecked();
}

void TFReSearch::EndWith(TReSearch::TResult Result) {
  // Outcome and boxes are set before accept() or reject() ends the modal loop in
  // RunReSearchDialog.
  Outcome = Result;
  StoreBoxes();
  if (Result == TReSearch::TResult::Cancel)
    reject();
  else
    accept();
}

TReSearch::TResult RunReSearchDialog(QWidget* Owner, TReSearch& Boxes) {
  TFReSearch form(Boxes, Owner);
  Zentrieren(&form);
  form.exec();
  // Closed by its window frame: boxes as shown, result Cancel.
  if (form.Outcome == TReSearch::TResult::Cancel) form.StoreBoxes();
  return form.Outcome;
}
