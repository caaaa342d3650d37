/*
 * Builds and runs the modal prompts around copying channels: overwriting, transfer or copy, a
 * plain confirmation and the choice of a CAN port. Each dialog lives on the stack of its function,
 * is centred and runs in exec until the user ends it. Three of them keep the answer in a local
 * variable that starts with the value for a closed window and is changed by the button handlers;
 * the port prompt goes by the dialog's own result. InstallGridWindows registers the functions with
 * their callers.
 */
#include "editors/channel/CopyPromptForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "editors/channel/MsgNotModalForm.h"
#include "platform/Cp1252.h"

namespace {

// The texts arrive in code page 1252 while fromStdString expects UTF-8. Unconverted, a letter such
// as "ä", the single byte E4, would not be valid; converted it is the two bytes C3 A4.
QString CopyPromptFormsQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }

// Gives whichever window of the program is active at the moment, or null when none is; the dialog
// then simply has no parent.
QWidget* MainForm() { return QApplication::activeWindow(); }

// Adds a button that stores an answer through fn and then accepts the dialog, in that order, so
// the answer is there when exec returns. The handler refers to d and to the caller's local
// variables, so it relies on exec running in the same function. The dialog owns the button and
// deletes it.
QPushButton* Button(QDialog& d, QHBoxLayout* row, const char* text, std::function<void()> fn) {
  auto* b = new QPushButton(text, &d);
  row->addWidget(b);
  QObject::connect(b, &QPushButton::clicked, &d, [&d, fn = std::move(fn)] {
    fn();
    d.accept();
  });
  return b;
}

}  // namespace

TAnswer RunOverwritePrompt(const TOverwritePrompt& p) {
  QDialog d(MainForm());
  d.setObjectName(CopyPromptFormsQ(p.FormName));
  d.setWindowTitle(CopyPromptFormsQ(p.Caption));
  auto* layout = new QVBoxLayout(&d);
  for (const std::string* t : {&p.Label1, &p.Label2, &p.Label3, &p.Label4}) layout->addWidget(new QLabel(CopyPromptFormsQ(*t), &d));
  auto* row = new QHBoxLayout;
  TAnswer answer = taNone;  // the close box
  Button(d, row, "Yes", [&] { answer = taYes; })->setObjectName("YesButton");
  Button(d, row, "Yes all", [&] { answer = taYesAll; })->setObjectName("YesAllButton");
  Button(d, row, "No", [&] { answer = taNo; })->setObjectName("NoButton");
  Button(d, row, "No all", [&] { answer = taNoall; })->setObjectName("NoAllButton");
  auto* cancel = new QPushButton("&Cancel", &d);
  cancel->setObjectName("btnCancel");
  row->addWidget(cancel);
  // Cancel needs a handler of its own here: Escape and the close box also end in a rejected dialog
  // but leave taNone, so the caller can tell them from taCancel.
  QObject::connect(cancel, &QPushButton::clicked, &d, [&] {
    answer = taCancel;
    d.reject();
  });
  layout->addLayout(row);
  Zentrieren(&d);
  d.exec();
  return answer;
}

TAskCopyDropAnswer RunCopyDropPrompt() {
  QDialog d(MainForm());
  d.setObjectName("fAskCopyDrop");
  d.setWindowTitle("Transfer of channel data or copy of channel properties");
  auto* layout = new QVBoxLayout(&d);
  auto* group = new QGroupBox(&d);
  auto* g = new QVBoxLayout(group);
  for (const char* t : {"You have copied at least one channel to CAN channels.", "There are two possibilities",
                        "Do you want to transfer the data of the source channel(s) over the CAN bus to the "
                        "destination device?",
                        "Or", "Do you want to copy the properties of the source channel(s) to the destination channels?"}) {
    auto* l = new QLabel(t, group);
    l->setWordWrap(true);
    g->addWidget(l);
  }
  layout->addWidget(group);
  auto* row = new QHBoxLayout;
  TAskCopyDropAnswer answer = cdaCancel;  // Cancel, Esc and the close box
  Button(d, row, "Transfer data", [&] { answer = cdaTransferData; })->setObjectName("TransferButton");
  Button(d, row, "Copy channel properties", [&] { answer = cdaCopy; })->setObjectName("CopyButton");
  auto* cancel = new QPushButton("&Cancel", &d);
  cancel->setObjectName("btnCancel");
  row->addWidget(cancel);
  // Rejecting is enough, as answer still holds cdaCancel.
  QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
  layout->addLayout(row);
  Zentrieren(&d);
  d.exec();
  return answer;
}

// True only for the Yes button; No, Escape and the close box all leave yes at false. The dialog
// belongs to p.Owner if one is given, otherwise to the active window.
bool RunCopyConfirmPrompt(TCopyConfirmPrompt& p) {
  QDialog d(p.Owner ? p.Owner : MainForm());
  d.setObjectName("fCopyConfirm");
  d.setWindowTitle("Confirm");
  auto* layout = new QVBoxLayout(&d);
  auto* label = new QLabel(CopyPromptFormsQ(p.Text), &d);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* box = new QCheckBox("Do not ask again until restart", &d);
  box->setObjectName("DontAskBox");
  layout->addWidget(box);
  auto* row = new QHBoxLayout;
  bool yes = false;
  Button(d, row, "Yes", [&] { yes = true; })->setObjectName("Button1");
  auto* no = new QPushButton("No", &d);
  no->setObjectName("Button2");
  row->addWidget(no);
  QObject::connect(no, &QPushButton::clicked, &d, &QDialog::reject);
  layout->addLayout(row);
  Zentrieren(&d);
  d.exec();
  // Taken over whatever the answer was, so a tick set before No or before closing the window
  // counts too.
  p.DontAskAgain = box->isChecked();
  return yes;
}

bool RunCanPortPrompt(TCanPortPrompt& p) {
  QDialog d(MainForm());
  d.setObjectName("fAskCanPort");
  d.setWindowTitle("CAN port selection");
  auto* layout = new QVBoxLayout(&d);
  auto* label = new QLabel(CopyPromptFormsQ(p.Text), &d);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* combo = new QComboBox(&d);
  combo->setObjectName("ComboBox");
  for (const std::string& port : p.Ports) combo->addItem(CopyPromptFormsQ(port));
  // Selected is an index into Ports, counted from 0, and preselects that entry.
  combo->setCurrentIndex(p.Selected);
  layout->addWidget(combo);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton("&OK", &d);
  auto* cancel = new QPushButton("&Cancel", &d);
  ok->setDefault(true);
  row->addWidget(ok);
  row->addWidget(cancel);
  QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
  layout->addLayout(row);
  Zentrieren(&d);
  const bool accepted = d.exec() == QDialog::Accepted;
  // Written back after Cancel as well, so the caller has to check the returned value before using
  // it. With no ports the box has no current entry and Selected becomes -1.
  p.Selected = combo->currentIndex();
  return accepted;
}

// The prompts are reached through the functions registered here, so this has to run before the
// first of them is needed.
void InstallGridWindows() {
  SetOverwriteWindow(RunOverwritePrompt);
  SetCopyDropWindow(RunCopyDropPrompt);
  SetCopyConfirmWindow(RunCopyConfirmPrompt);
  SetCanPortWindow(RunCanPortPrompt);
  InstallMessageNotModalWindow();
}
