#pragma once
// The widget side of the frame services: message boxes and questions
// (the UI service), the status window, the wait cursor and the password
// prompt. A program with widgets calls InstallWidgetServices() once its
// QApplication exists.
#include <string>

#include "frame/FrameWidgets.h"
#include "platform/UiService.h"

class QString;
class QWidget;

class TQtUiService : public platform::UiService {
 public:
  void ShowMessage(const std::string& text, platform::MessageKind kind, const std::string& caption) override;
  platform::Answer Ask(const std::string& text, platform::QuestionKind kind, platform::Answer defaultAnswer,
                       const std::string& caption) override;
  std::optional<std::string> AskOpenFileName(const platform::FilePrompt& prompt) override;
  std::optional<std::string> AskSaveFileName(const platform::FilePrompt& prompt) override;
  std::optional<std::string> AskFolderName(const std::string& caption, const std::string& folder) override;
  std::optional<std::uint32_t> AskColour(std::uint32_t colour, const std::string& caption) override;
  std::optional<platform::FontChoice> AskFont(const platform::FontChoice& font, const std::string& caption) override;
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                     const std::string& text) override;
  // The title of a box shown without a caption: the running program's name
  // ("Telvano" unless the program sets its own).
  static const std::string& DefaultCaption();
  static void SetDefaultCaption(const std::string& caption);
};

// The system's file filter ("Text|*.a;*.b|All|*.*") in Qt's form
// ("Text (*.a *.b);;All (*.*)"), UTF-8. A text without its patterns is kept
// as a filter of its own.
std::string QtFileFilter(const std::string& systemFilter);

class TQtFrameWidgets : public TFrameWidgets {
 public:
  std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget* owner) override;
  void SetWaitCursor(bool busy) override;
  void SetDialogOwner(QWidget* form) override { owner_ = form; }
  QWidget* DialogOwner() const { return owner_; }
  QWidget* MainForm() override { return mainForm_; }
  void SetMainForm(QWidget* form) { mainForm_ = form; }
  bool AskPassword(const std::string& caption, const std::string& prompt, std::string& text) override;

 private:
  QWidget* owner_ = nullptr;
  QWidget* mainForm_ = nullptr;
  bool waitCursor_ = false;
};

// Installs both, the watch that keeps the windows on the screen and the one
// that selects the value a dialog offers (OfferedText.h), for
// the rest of the program; returns the frame widgets so the main window can
// name itself the main form.
TQtFrameWidgets& InstallWidgetServices();

// Text of the system (Windows-1252, CR line breaks) for a widget.
QString WidgetText(const std::string& text);
// A widget's text as a text of the system (Windows-1252).
std::string SystemText(const QString& text);
