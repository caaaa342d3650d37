/*
 * Builds a modal file name prompt on the stack, runs it and hands back the text of its field. The
 * browse button replaces that text with a chosen file, and OK gives it to the model's Confirm
 * before the dialog closes. A second function shows or hides the main window and does nothing
 * while there is none.
 */
#include "editors/interface/GetDbcNameForm.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editors/interface/DbcImport.h"
#include "frame/FrameWidgets.h"
#include "frame/widgets/FormCentring.h"
#include "platform/Cp1252.h"
#include "platform/UiService.h"

namespace {

// The model's texts are in code page 1252; Qt would read their umlauts wrongly without the step to
// UTF-8.
QString DbcNameText(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
// The field holds a path: the file system's bytes.
std::string PathText(const QString& s) { return s.toStdString(); }

}  // namespace

bool RunGetDbcNameDialog(const TGetDbcNameModel& model, std::string& FileName) {
  QWidget* owner = FrameWidgets() ? FrameWidgets()->MainForm() : nullptr;
  QDialog dialog(owner);
  dialog.setObjectName("fGetDBCName");
  dialog.setWindowTitle(DbcNameText(model.Caption()));
  auto* top = new QVBoxLayout(&dialog);
  auto* label = new QLabel(DbcNameText(model.LabelText()), &dialog);
  label->setObjectName("Label1");
  top->addWidget(label);
  auto* row = new QHBoxLayout;
  auto* edit = new QLineEdit(QString::fromStdString(model.StartName()), &dialog);
  edit->setObjectName("Edit");
  edit->setMinimumWidth(400);
  auto* browse = new QPushButton("...", &dialog);
  browse->setObjectName("OvcAttachedButton1");
  row->addWidget(edit, 1);
  row->addWidget(browse);
  top->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("&OK", &dialog);
  ok->setObjectName("btnOk");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", &dialog);
  cancel->setObjectName("btnCancel");
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  top->addLayout(buttons);

  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    // An abandoned file choice gives no value and leaves the typed name alone; the focus moves to
    // OK either way.
    if (const auto chosen = platform::Ui().AskOpenFileName(model.BrowsePrompt(PathText(edit->text()))))
      edit->setText(DbcNameText(*chosen));
    ok->setFocus();
  });
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    model.Confirm(PathText(edit->text()));
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  Zentrieren(&dialog);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Read whatever closed the dialog, so FileName changes on Cancel too and the caller has to go by
  // the result.
  FileName = PathText(edit->text());
  return accepted;
}

void ShowMainWindowAroundImport(bool show) {
  if (TFrameWidgets* widgets = FrameWidgets())
    if (QWidget* main = widgets->MainForm()) main->setVisible(show);
}
