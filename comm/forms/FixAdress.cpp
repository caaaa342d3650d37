/*
 * Lets the user pick a logger and a new address, with TFixAdress holding the lists and deciding
 * whether the input is accepted. The constructor copies the logic's state into the widgets; OK
 * copies the input back and asks the logic, which either lets the dialog close or names the field
 * to correct.
 */
#include "comm/forms/FixAdress.h"

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/FrameWidgets.h"
#include "frame/Translator.h"
#include "platform/Cp1252.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFFixAdress::TFFixAdress(TFixAdress& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
  setObjectName("FFixAdress");
  setWindowTitle("Fix loggeradress");
  logic_.Form = this;
  auto* GroupBox1 = new QGroupBox(this);
  auto* grid = new QGridLayout(GroupBox1);
  SerialComboBox = new QComboBox(GroupBox1);
  SerialComboBox->setEditable(true);
  for (const auto& item : logic.SerialItems) SerialComboBox->addItem(WidgetText(item));
  SerialComboBox->setCurrentIndex(logic.SerialIndex);
  // An index below 0 means no list entry is selected, so the logic's own text is shown in the
  // editable box instead.
  if (logic.SerialIndex < 0) SerialComboBox->setEditText(WidgetText(logic.SerialText));
  AdressComboBox = new QComboBox(GroupBox1);
  for (const auto& item : logic.AdressItems) AdressComboBox->addItem(WidgetText(item));
  AdressComboBox->setCurrentIndex(logic.AdressIndex);
  QFont fixed("Monospace");
  fixed.setStyleHint(QFont::TypeWriter);
  AdressComboBox->setFont(fixed);  // the entries are laid out in columns
  grid->addWidget(new QLabel("Logger-ID", GroupBox1), 0, 0);
  grid->addWidget(SerialComboBox, 0, 1);
  grid->addWidget(new QLabel("Set to adress", GroupBox1), 1, 0);
  grid->addWidget(AdressComboBox, 1, 1);
  btnOk = new QPushButton("&OK", this);
  auto* btnCancel = new QPushButton("&Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Comes last, when the widgets to be translated exist.
  if (Translator) Translator->TranslateForm(this);
}

void TFFixAdress::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  AdressComboBox->setFocus();
}

void TFFixAdress::btnOkClick() {
  // Keeps a second click from starting the action again while BtnOkClick is still at work.
  btnOk->setEnabled(false);
  // The text is taken rather than an index, because the ID may have been typed and not be in the
  // list. Qt gives UTF-8 here, the logic gets CP1252.
  logic_.SerialText = platform::Utf8ToCp1252(SerialComboBox->currentText().toStdString());
  logic_.AdressIndex = AdressComboBox->currentIndex();
  const bool closes = logic_.BtnOkClick();
  btnOk->setEnabled(true);
  if (closes) {
    accept();
    return;
  }
  // The dialog stays open after a refusal, and the caret goes to the field the logic named.
  if (logic_.FocusTo == TFixAdress::TFocus::Serial) SerialComboBox->setFocus();
  if (logic_.FocusTo == TFixAdress::TFocus::Adress) AdressComboBox->setFocus();
}

void ShowFixAdressWindow(TFixAdress& logic) {
  TFFixAdress form(logic, FrameWidgets() ? FrameWidgets()->MainForm() : nullptr);
  Zentrieren(&form);
  form.exec();
}
