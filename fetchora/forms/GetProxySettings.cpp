/*
 * Shows the modal dialog that asks for proxy server, port, user name and password. The constructor
 * builds and translates the fields once; each call of Ask then loads them from its arguments, runs
 * the dialog and writes the fields back into the same arguments. One dialog object can therefore
 * serve several calls, as no field keeps its content from the call before.
 */
#include "fetchora/forms/GetProxySettings.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/widgets/WindowPlacement.h"
#include "frame/Translator.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {
QLabel* TaggedLabel(const char* text, int tag, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setProperty("Tag", tag);
  label->setWordWrap(true);
  return label;
}
}  // namespace

TfGetProxySettings::TfGetProxySettings(QWidget* owner) : QDialog(owner) {
  setObjectName("fGetProxySettings");
  setProperty("FormClass", "TfGetProxySettings");
  setProperty("Tag", 1000);
  setWindowTitle("Direct connect failed - Enter Proxy Settings");
  setFixedSize(329, 324);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TaggedLabel("It was not possible to connect to the update server directely!", 2000, this));
  layout->addWidget(TaggedLabel("If you are using a proxy server please enter the proxy settings below ", 2001, this));
  auto* group = new QGroupBox("Proxy settings", this);
  group->setProperty("Tag", 3000);
  auto* form = new QFormLayout(group);
  ServerEdit = new QLineEdit(group);
  ServerEdit->setMaxLength(128);
  PortEdit = new QLineEdit(group);
  // Eleven characters fit the longest 32-bit number, "-2147483648".
  PortEdit->setMaxLength(11);
  // Only what the port's Integer holds: the port used is the one shown.
  PortEdit->setValidator(NewPictureValidator(WholeNumberRule(11), PortEdit));
  UserEdit = new QLineEdit(group);
  UserEdit->setMaxLength(128);
  PWEdit = new QLineEdit(group);
  PWEdit->setMaxLength(128);
  PWEdit->setEchoMode(QLineEdit::Password);
  form->addRow(TaggedLabel("Proxy Server", 3001, group), ServerEdit);
  form->addRow(TaggedLabel("Portnumber", 3002, group), PortEdit);
  form->addRow(TaggedLabel("User name", 3003, group), UserEdit);
  form->addRow(TaggedLabel("Password", 3004, group), PWEdit);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  auto* connect = new QPushButton("Connect using proxy", this);
  connect->setProperty("Tag", 4000);
  connect->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setProperty("Tag", 4001);
  buttons->addWidget(connect);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(connect, &QPushButton::clicked, this, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Comes last, when all labels, boxes and buttons exist.
  if (Translator) Translator->TranslateForm(this);
}

// The arguments receive the field contents whichever way the dialog ends; only the return value
// tells whether the user accepted them.
bool TfGetProxySettings::Ask(std::string& server, std::int32_t& port, std::string& user, std::string& password) {
  // A held text longer than a field takes shows whole: the limit is for
  // what the user types, never a cut of what the settings hold.
  const auto show = [](QLineEdit* field, const QString& text) {
    // The limit is raised before the text is set, because setText cuts to the limit in force. A
    // server name of 200 characters raises it to 200; a short one in a later call brings it back
    // to 128.
    field->setMaxLength(std::max(128, static_cast<int>(text.size())));
    field->setText(text);
  };
  show(ServerEdit, WidgetText(server));
  PortEdit->setText(QString::number(port));
  show(UserEdit, WidgetText(user));
  // The password passed in is not shown. The field starts empty, and if left so, the argument
  // comes back empty.
  PWEdit->clear();
  CentreOnScreen(this);
  // Blocks in its own event loop until the dialog ends; Escape and the window's close button count
  // as Cancel.
  const bool ok = exec() == QDialog::Accepted;
  server = SystemText(ServerEdit->text());
  port = TextToInt(PortEdit->text().toStdString());
  user = SystemText(UserEdit->text());
  // Only the password is trimmed here; server and user name go back as typed.
  password = Trim(SystemText(PWEdit->text()));
  // The dialog lives on after the call, so the typed password is not left in its field.
  PWEdit->clear();
  return ok;
}
