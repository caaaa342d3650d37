#pragma once
// Watches a program run for a command that holds the logger collection's
// lock while it waits: a search pause asked for while the GUI thread holds
// the lock, or a question or message of the UI service or a modal window
// shown while it holds the lock and the search runs, is a test failure. The
// search thread takes the lock on its way to a pause and between its reads
// of live values: such a command waits out the pause's limit, or stalls the
// live values for as long as its window is up. (A command that paused the
// search first keeps nobody waiting.) Only for test programs that link the
// program's library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <string>

#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "platform/PausableThread.h"
#include "platform/UiService.h"

namespace testsupport {

inline void CheckNotLocked(const std::string& what) {
  const TLoggerSystemCollection* systems = CurrentLoggerSystems();
  const platform::PausableThread* search = CurrentSearchThread();
  if (systems && systems->LockedByThisThread() && search && !search->Suspended())
    ADD_FAILURE() << what << " while the logger collection was locked and the search ran";
}

// The scripted UI service that checks each dialog it answers.
class LockCheckedUi : public platform::ScriptedUi {
 public:
  using platform::ScriptedUi::ScriptedUi;
  void ShowMessage(const std::string& text, platform::MessageKind kind, const std::string& caption) override {
    CheckNotLocked("the message \"" + text + "\"");
    ScriptedUi::ShowMessage(text, kind, caption);
  }
  platform::Answer Ask(const std::string& text, platform::QuestionKind kind, platform::Answer defaultAnswer,
                       const std::string& caption) override {
    CheckNotLocked("the question \"" + text + "\"");
    return ScriptedUi::Ask(text, kind, defaultAnswer, caption);
  }
  std::optional<std::string> AskOpenFileName(const platform::FilePrompt& prompt) override {
    CheckNotLocked("the open-file prompt \"" + prompt.caption + "\"");
    return ScriptedUi::AskOpenFileName(prompt);
  }
  std::optional<std::string> AskSaveFileName(const platform::FilePrompt& prompt) override {
    CheckNotLocked("the save-file prompt \"" + prompt.caption + "\"");
    return ScriptedUi::AskSaveFileName(prompt);
  }
  std::optional<std::string> AskFolderName(const std::string& caption, const std::string& folder) override {
    CheckNotLocked("the folder prompt \"" + caption + "\"");
    return ScriptedUi::AskFolderName(caption, folder);
  }
  std::optional<std::uint32_t> AskColour(std::uint32_t colour, const std::string& caption) override {
    CheckNotLocked("the colour prompt \"" + caption + "\"");
    return ScriptedUi::AskColour(colour, caption);
  }
  std::optional<platform::FontChoice> AskFont(const platform::FontChoice& font, const std::string& caption) override {
    CheckNotLocked("the font prompt \"" + caption + "\"");
    return ScriptedUi::AskFont(font, caption);
  }
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                     const std::string& text) override {
    CheckNotLocked("the text prompt \"" + caption + "\"");
    return ScriptedUi::AskText(caption, prompt, text);
  }
};

// Modal windows shown, and search pauses asked for, while the lock is held.
class LockWatch : public QObject {
 public:
  LockWatch() : pausesBefore_(PausesAskedUnderLock.load()) { qApp->installEventFilter(this); }
  ~LockWatch() override {
    qApp->removeEventFilter(this);
    EXPECT_EQ(PausesAskedUnderLock.load() - pausesBefore_, 0)
        << "search pauses were asked for while the logger collection was locked";
  }
  LockWatch(const LockWatch&) = delete;
  LockWatch& operator=(const LockWatch&) = delete;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && object->isWidgetType()) {
      const auto* w = static_cast<QWidget*>(object);
      if (w->isWindow() && w->windowModality() != Qt::NonModal)
        CheckNotLocked("the modal window \"" + w->objectName().toStdString() + "\" (" +
                       w->windowTitle().toStdString() + ")");
    }
    return false;
  }

 private:
  int pausesBefore_;
};

}  // namespace testsupport
