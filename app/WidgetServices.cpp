/*
 * Implements the program's message, question and password dialogs and its wait cursor with Qt
 * widgets. InstallWidgetServices registers the two service objects and sets gFrame, through which
 * OwnerWindow finds a parent for each dialog. Texts pass through WidgetText on their way to the
 * widgets, and message boxes are placed and run by RunPlaced.
 */
#include "app/WidgetServices.h"

#include "app/StatusWindowForm.h"
#include "platform/Cp1252.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

QString WidgetText(const std::string& text) {
  QString s = QString::fromStdString(platform::Cp1252ToUtf8(text));
  // The pairs go first; replacing single carriage returns before them would turn each "\r\n" into
  // two line breaks.
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

namespace {

TQtFrameWidgets* gFrame = nullptr;

// Prefers the frame's current dialog owner, then the main form. Before InstallWidgetServices has
// run, only Qt's active window is left, which may be null.
QWidget* OwnerWindow() {
  if (gFrame && gFrame->DialogOwner()) return gFrame->DialogOwner();
  if (gFrame && gFrame->MainForm()) return gFrame->MainForm();
  return QApplication::activeWindow();
}

// Centred over the owner form (a negative result leaves that coordinate),
// kept on top, and no taller than the desktop's work area.
int RunPlaced(QMessageBox& box) {
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // The box needs its final size before the centring below can use its width and height.
  box.adjustSize();
  if (QWidget* form = OwnerWindow()) {
    const QRect f = form->frameGeometry();
    QPoint pos = box.pos();
    // A form at 100 that is 800 wide puts a box 300 wide at 100 + 250 = 350.
    const int left = f.left() + (f.width() - box.width()) / 2;
    const int top = f.top() + (f.height() - box.height()) / 2;
    if (left >= 0) pos.setX(left);
    if (top >= 0) pos.setY(top);
    box.move(pos);
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // A box taller than the work area is cut to its height and moved to the top, overriding the
    // vertical centring.
    if (box.height() > area.height()) box.setGeometry(box.x(), 0, box.width(), area.height());
  }
  return box.exec();
}

}  // namespace

void TQtUiService::ShowMessage(const std::string& text, platform::MessageKind kind, const std::string& caption) {
  QMessageBox::Icon icon = kind == platform::MessageKind::Error     ? QMessageBox::Critical
                           : kind == platform::MessageKind::Warning ? QMessageBox::Warning
                                                                    : QMessageBox::Information;
  QMessageBox box(icon, WidgetText(caption.empty() ? std::string("Telvano") : caption), WidgetText(text),
                  QMessageBox::Ok, OwnerWindow());
  RunPlaced(box);
}

platform::Answer TQtUiService::Ask(const std::string& text, platform::QuestionKind kind,
                                   platform::Answer defaultAnswer, const std::string& caption) {
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (kind == platform::QuestionKind::YesNoCancel) buttons |= QMessageBox::Cancel;
  QMessageBox box(QMessageBox::Question, WidgetText(caption.empty() ? std::string("Telvano") : caption),
                  WidgetText(text), buttons, OwnerWindow());
  box.setDefaultButton(defaultAnswer == platform::Answer::Yes  ? QMessageBox::Yes
                       : defaultAnswer == platform::Answer::No ? QMessageBox::No
                                                               : QMessageBox::Cancel);
  const int r = RunPlaced(box);
  // A result that is neither Yes nor No counts as Cancel, even when the box had no Cancel button.
  return r == QMessageBox::Yes ? platform::Answer::Yes
         : r == QMessageBox::No ? platform::Answer::No
                                : platform::Answer::Cancel;
}

std::unique_ptr<TStatusWindowView> TQtFrameWidgets::CreateStatusWindow(QWidget* owner) {
  return std::make_unique<TAnzeige>(owner ? owner : mainForm_);
}

void TQtFrameWidgets::SetWaitCursor(bool busy) {
  // Qt stacks override cursors, so each set needs exactly one restore. Ignoring a repeated state
  // keeps them paired; calls do not nest, and the first false ends the waiting state.
  if (busy == waitCursor_) return;
  waitCursor_ = busy;
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

bool TQtFrameWidgets::AskPassword(const std::string& caption, const std::string& prompt, std::string& text) {
  QDialog dialog(OwnerWindow());
  dialog.setWindowTitle(WidgetText(caption));
  // The layout and the widgets are children of the dialog, which deletes them when it leaves
  // scope.
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(WidgetText(prompt), &dialog));
  auto* edit = new QLineEdit(&dialog);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(255);
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Cancelling empties the caller's text instead of leaving its earlier content. The entry must be
  // read before the field is cleared.
  text = ok ? platform::Utf8ToCp1252(edit->text().toStdString()) : std::string();
  edit->clear();
  return ok;
}

TQtFrameWidgets& InstallWidgetServices() {
  // Static objects, because the registered raw pointers must stay valid after this returns; a
  // further call registers the same two again.
  static TQtUiService ui;
  static TQtFrameWidgets frame;
  gFrame = &frame;
  platform::SetUi(&ui);
  InstallFrameWidgets(&frame);
  return frame;
}
