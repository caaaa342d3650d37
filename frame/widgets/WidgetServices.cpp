/*
 * Implements the program's user-interface services with Qt dialogs. InstallWidgetServices
 * registers the two service objects and sets gFrame, from which the dialogs find their owner
 * window. Texts pass from Windows-1252 to Qt through WidgetText and come back through SystemText,
 * while paths stay UTF-8 in both directions. The prompts for files, folders, colours, fonts and
 * text return an empty optional when cancelled, so callers can tell that from an empty answer.
 */
#include "frame/widgets/WidgetServices.h"
#include "frame/widgets/WindowPlacement.h"
#include "frame/widgets/OfferedText.h"

#include "frame/widgets/StatusWindowForm.h"
#include "platform/Cp1252.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// The pair is replaced before the single carriage return; in the other order "a\r\nb" would turn
// into two line breaks.
QString WidgetText(const std::string& text) {
  QString s = QString::fromStdString(platform::Cp1252ToUtf8(text));
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

namespace {

TQtFrameWidgets* gFrame = nullptr;

// The dialog owner goes before the main form. Before installation, or when neither is set, the
// active window is used, which may be null.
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
    const int left = f.left() + (f.width() - box.width()) / 2;
    const int top = f.top() + (f.height() - box.height()) / 2;
    if (left >= 0) pos.setX(left);
    if (top >= 0) pos.setY(top);
    box.move(pos);
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // A box taller than the work area is cut to that height and moved to y 0; its x position and
    // width stay.
    if (box.height() > area.height()) box.setGeometry(box.x(), 0, box.width(), area.height());
  }
  return box.exec();
}

}  // namespace

namespace {
// The caption is created on first use, so it can be read or set regardless of the order in which
// static objects are initialised.
std::string& QtUiDefaultCaption() {
  static std::string caption = "Telvano";
  return caption;
}
}  // namespace

const std::string& TQtUiService::DefaultCaption() { return QtUiDefaultCaption(); }
void TQtUiService::SetDefaultCaption(const std::string& caption) { QtUiDefaultCaption() = caption; }

void TQtUiService::ShowMessage(const std::string& text, platform::MessageKind kind, const std::string& caption) {
  QMessageBox::Icon icon = kind == platform::MessageKind::Error     ? QMessageBox::Critical
                           : kind == platform::MessageKind::Warning ? QMessageBox::Warning
                                                                    : QMessageBox::Information;
  QMessageBox box(icon, WidgetText(caption.empty() ? DefaultCaption() : caption), WidgetText(text),
                  QMessageBox::Ok, OwnerWindow());
  RunPlaced(box);
}

platform::Answer TQtUiService::Ask(const std::string& text, platform::QuestionKind kind,
                                   platform::Answer defaultAnswer, const std::string& caption) {
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (kind == platform::QuestionKind::YesNoCancel) buttons |= QMessageBox::Cancel;
  QMessageBox box(QMessageBox::Question, WidgetText(caption.empty() ? DefaultCaption() : caption),
                  WidgetText(text), buttons, OwnerWindow());
  box.setDefaultButton(defaultAnswer == platform::Answer::Yes  ? QMessageBox::Yes
                       : defaultAnswer == platform::Answer::No ? QMessageBox::No
                                                               : QMessageBox::Cancel);
  const int r = RunPlaced(box);
  // Any result other than Yes or No is returned as Cancel, even for a question that shows no
  // Cancel button.
  return r == QMessageBox::Yes ? platform::Answer::Yes
         : r == QMessageBox::No ? platform::Answer::No
                                : platform::Answer::Cancel;
}

// The window is also a Qt child of its owner, which deletes its children. The returned pointer
// must therefore be released before that owner is destroyed.
std::unique_ptr<TStatusWindowView> TQtFrameWidgets::CreateStatusWindow(QWidget* owner) {
  return std::make_unique<TAnzeige>(owner ? owner : mainForm_);
}

void TQtFrameWidgets::SetWaitCursor(bool busy) {
  // Qt keeps override cursors on a stack, so repeated calls with the same value are dropped to
  // keep one restore for each set. Calls are not counted: after two with true, a single false
  // brings the normal cursor back.
  if (busy == waitCursor_) return;
  waitCursor_ = busy;
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

bool TQtFrameWidgets::AskPassword(const std::string& caption, const std::string& prompt, std::string& text) {
  QDialog dialog(OwnerWindow());
  dialog.setWindowTitle(WidgetText(caption));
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
  // The caller's text is overwritten in either case; cancelling leaves it empty rather than
  // unchanged.
  text = ok ? platform::Utf8ToCp1252(edit->text().toStdString()) : std::string();
  edit->clear();
  return ok;
}

// The service objects are static because raw pointers to them are handed out and used for the rest
// of the run. Every call returns the same frame object.
TQtFrameWidgets& InstallWidgetServices() {
  static TQtUiService ui;
  static TQtFrameWidgets frame;
  gFrame = &frame;
  platform::SetUi(&ui);
  InstallFrameWidgets(&frame);
  InstallWindowPlacement();
  InstallOfferedTextSelection();
  return frame;
}

// Turns a list of text and pattern pairs separated by bars into Qt's form: "Text|*.txt;*.log|All
// (*.*)|*.*" becomes "Text (*.txt *.log);;All (*.*)".
std::string QtFileFilter(const std::string& systemFilter) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : systemFilter) {
    if (c == '|') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part has no bar after it and is added here. An empty filter adds nothing and gives an
  // empty result.
  if (!part.empty() || !parts.empty()) parts.push_back(part);
  std::string out;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    std::string text = parts[i];
    // A text without a partner gets no patterns and is passed on alone; a pair with both halves
    // empty, as after a closing bar, is skipped.
    std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
    for (char& c : patterns)
      if (c == ';') c = ' ';
    if (text.empty() && patterns.empty()) continue;
    // Qt takes the patterns from the text's last parentheses: a text that
    // ends with exactly its patterns stays as it is, others get them added.
    const std::string shown = "(" + patterns + ")";
    // The comparison is made after semicolons became spaces, so "Logs (*.a;*.b)" does not match
    // its own patterns and gets "(*.a *.b)" added.
    const bool endsWithPatterns =
        text.size() >= shown.size() && text.compare(text.size() - shown.size(), shown.size(), shown) == 0;
    std::string entry = patterns.empty() || endsWithPatterns ? text : text + " " + shown;
    if (!out.empty()) out += ";;";
    out += platform::Cp1252ToUtf8(entry);
  }
  return out;
}

// Reverses the character conversion of WidgetText but not its line breaks: they stay single line
// feeds.
std::string SystemText(const QString& text) { return platform::Utf8ToCp1252(text.toStdString()); }

namespace {

// Folders and file names are paths, UTF-8 as the file system has them; they
// are no texts of the system and take no Windows-1252 conversion.
QString PromptPath(const std::string& path) { return QString::fromStdString(path); }

// A file name that starts with a slash ignores the folder. Otherwise the two are joined with
// exactly one slash added if needed: "/data" and "x.txt" give "/data/x.txt".
QString StartPath(const platform::FilePrompt& prompt) {
  if (prompt.fileName.empty()) return PromptPath(prompt.folder);
  if (prompt.folder.empty() || prompt.fileName.front() == '/') return PromptPath(prompt.fileName);
  std::string folder = prompt.folder;
  if (folder.back() != '/') folder += '/';
  return PromptPath(folder + prompt.fileName);
}

std::optional<std::string> RunFileDialog(const platform::FilePrompt& prompt, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(OwnerWindow(), WidgetText(prompt.caption));
  dialog.setAcceptMode(mode);
  // Opening requires a file that exists, while saving also accepts a new name.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!prompt.folder.empty()) dialog.setDirectory(PromptPath(prompt.folder));
  if (!prompt.fileName.empty()) dialog.selectFile(StartPath(prompt));
  const std::string filter = QtFileFilter(prompt.filter);
  if (!filter.empty()) dialog.setNameFilter(QString::fromStdString(filter));
  if (!prompt.defaultExtension.empty()) dialog.setDefaultSuffix(WidgetText(prompt.defaultExtension));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

std::optional<std::string> TQtUiService::AskOpenFileName(const platform::FilePrompt& prompt) {
  return RunFileDialog(prompt, QFileDialog::AcceptOpen);
}

std::optional<std::string> TQtUiService::AskSaveFileName(const platform::FilePrompt& prompt) {
  return RunFileDialog(prompt, QFileDialog::AcceptSave);
}

std::optional<std::string> TQtUiService::AskFolderName(const std::string& caption, const std::string& folder) {
  const QString chosen = QFileDialog::getExistingDirectory(OwnerWindow(), WidgetText(caption), PromptPath(folder));
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

std::optional<std::uint32_t> TQtUiService::AskColour(std::uint32_t colour, const std::string& caption) {
  // Red is in the lowest byte and blue in the third: 0xFF8000 is red 0, green 128, blue 255. Bits
  // above the third byte are ignored and come back as 0.
  const QColor start(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  const QColor chosen = QColorDialog::getColor(start, OwnerWindow(), WidgetText(caption));
  if (!chosen.isValid()) return std::nullopt;
  return static_cast<std::uint32_t>(chosen.red()) | static_cast<std::uint32_t>(chosen.green()) << 8 |
         static_cast<std::uint32_t>(chosen.blue()) << 16;
}

std::optional<platform::FontChoice> TQtUiService::AskFont(const platform::FontChoice& font,
                                                          const std::string& caption) {
  // QFont needs a positive point size, so 0 or less starts the dialog at 10.
  QFont start(WidgetText(font.name), font.size > 0 ? font.size : 10);
  start.setBold(font.bold);
  start.setItalic(font.italic);
  start.setUnderline(font.underline);
  start.setStrikeOut(font.strikeOut);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, start, OwnerWindow(), WidgetText(caption));
  if (!ok) return std::nullopt;
  // Starting from the given font carries over whatever the dialog does not set.
  platform::FontChoice out = font;
  out.name = SystemText(chosen.family());
  // Qt reports -1 for a font sized in pixels; the incoming size is then kept, even if it was 0.
  out.size = chosen.pointSize() > 0 ? chosen.pointSize() : font.size;
  out.bold = chosen.bold();
  out.italic = chosen.italic();
  out.underline = chosen.underline();
  out.strikeOut = chosen.strikeOut();
  return out;
}

std::optional<std::string> TQtUiService::AskText(const std::string& caption, const std::string& prompt,
                                                 const std::string& text) {
  bool ok = false;
  const QString chosen = QInputDialog::getText(OwnerWindow(), WidgetText(caption), WidgetText(prompt),
                                               QLineEdit::Normal, WidgetText(text), &ok);
  // Confirming an empty field returns an empty string, and only cancelling returns no value.
  if (!ok) return std::nullopt;
  return SystemText(chosen);
}
