#pragma once
// The one way any part of the system shows a message box or asks the user a
// question. Libraries and logic call Ui(); the program installs the widget
// implementation at start, tests install a ScriptedUi with the answers given
// in advance. Without an installed service the NullUi answers (so a library
// never blocks on a dialog nobody can see).
//
// Texts are Windows-1252, like every text of the system; a "\r" in them is a
// line break, as in the system's own messages.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

enum class MessageKind { Information, Warning, Error };
enum class QuestionKind { YesNo, YesNoCancel };
enum class Answer { Yes, No, Cancel };

// A file prompt. `filter` is in the system's own form, pairs of text and
// patterns separated by "|" ("Settings (*.LDD)|*.LDD;*.ldd|All files|*.*");
// `folder` and `fileName` are where the prompt starts. They, and the chosen
// file or folder a prompt returns, are paths as the file system has them
// (UTF-8), not texts of the system.
struct FilePrompt {
  std::string caption;
  std::string folder;
  std::string fileName;
  std::string filter;
  std::string defaultExtension;  // without the dot; added to a name typed without one
};

// A font as the system stores it; the colour is 0x00BBGGRR.
struct FontChoice {
  std::string name = "Arial";
  int size = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::uint32_t colour = 0;
  bool operator==(const FontChoice&) const = default;
};

// Which prompt a scripted answer is for.
enum class PromptKind { OpenFile, SaveFile, Folder, Colour, Font, Text };

class UiService {
 public:
  virtual ~UiService() = default;

  // A message box with one OK button; returns when the user closed it.
  virtual void ShowMessage(const std::string& text, MessageKind kind = MessageKind::Information,
                           const std::string& caption = {}) = 0;

  // A question; `defaultAnswer` is the button that has the focus (and what a
  // service without a user answers).
  virtual Answer Ask(const std::string& text, QuestionKind kind, Answer defaultAnswer,
                     const std::string& caption = {}) = 0;

  bool AskYesNo(const std::string& text, bool defaultYes = true, const std::string& caption = {});
  Answer AskYesNoCancel(const std::string& text, Answer defaultAnswer = Answer::Yes, const std::string& caption = {});

  // Prompts: each returns nothing when the user cancels. A service without a
  // user (the default here) cancels every prompt.
  virtual std::optional<std::string> AskOpenFileName(const FilePrompt& prompt);
  virtual std::optional<std::string> AskSaveFileName(const FilePrompt& prompt);
  virtual std::optional<std::string> AskFolderName(const std::string& caption, const std::string& folder);
  // A colour, 0x00BBGGRR as the system stores colours.
  virtual std::optional<std::uint32_t> AskColour(std::uint32_t colour, const std::string& caption = {});
  virtual std::optional<FontChoice> AskFont(const FontChoice& font, const std::string& caption = {});
  // One line of text, started with `text`.
  virtual std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                             const std::string& text);
};

// The installed service, or the NullUi when none is installed.
UiService& Ui();
// Installs `service` (nullptr: back to the NullUi) and returns the previous
// one. The caller keeps ownership; the service must outlive its installation.
UiService* SetUi(UiService* service);

// Installs a service for the length of a scope (tests, dialog-free runs).
class ScopedUi {
 public:
  explicit ScopedUi(UiService& service) : previous_(SetUi(&service)) {}
  ~ScopedUi() { SetUi(previous_); }
  ScopedUi(const ScopedUi&) = delete;
  ScopedUi& operator=(const ScopedUi&) = delete;

 private:
  UiService* previous_;
};

// Holds back the messages shown while it is installed and shows them, in
// their order, through the service it replaced once it goes: work that
// holds a lock other threads wait for (a page filled from the logger
// collection while the search runs) declares one before it takes the lock,
// so that nobody waits while a message is on the screen. Questions and
// prompts need their answer at once and pass straight through.
class HeldMessages : public UiService {
 public:
  HeldMessages();
  ~HeldMessages() override;
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;

  void ShowMessage(const std::string& text, MessageKind kind = MessageKind::Information,
                   const std::string& caption = {}) override;
  Answer Ask(const std::string& text, QuestionKind kind, Answer defaultAnswer,
             const std::string& caption = {}) override;
  std::optional<std::string> AskOpenFileName(const FilePrompt& prompt) override;
  std::optional<std::string> AskSaveFileName(const FilePrompt& prompt) override;
  std::optional<std::string> AskFolderName(const std::string& caption, const std::string& folder) override;
  std::optional<std::uint32_t> AskColour(std::uint32_t colour, const std::string& caption = {}) override;
  std::optional<FontChoice> AskFont(const FontChoice& font, const std::string& caption = {}) override;
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                     const std::string& text) override;

 private:
  struct Held {
    std::string text;
    MessageKind kind;
    std::string caption;
  };
  UiService* installed_;  // what SetUi gave back (nullptr: the NullUi)
  UiService& previous_;
  std::mutex mutex_;
  std::vector<Held> held_;
};

// Shows nothing and never blocks: a message is dropped, a question gets its
// default answer.
class NullUi : public UiService {
 public:
  void ShowMessage(const std::string&, MessageKind, const std::string&) override {}
  Answer Ask(const std::string&, QuestionKind, Answer defaultAnswer, const std::string&) override {
    return defaultAnswer;
  }
};

// Thrown (by default) when a ScriptedUi meets a dialog it was not told about.
class UnexpectedDialog : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Answers dialogs from a script given in advance. Each expectation names a
// part of the text the dialog must contain ("" matches any text). A dialog
// that does not match the next expectation, or comes when the script is
// used up, is recorded in Unexpected() and reported to the failure handler,
// which by default throws UnexpectedDialog; tests may pass one that records
// a test failure instead. Either way the call returns at once (a question
// then gets its default answer), so no test hangs on a dialog.
class ScriptedUi : public UiService {
 public:
  using FailureHandler = std::function<void(const std::string& description)>;

  ScriptedUi();
  explicit ScriptedUi(FailureHandler onUnexpected);

  ScriptedUi& ExpectMessage(const std::string& textPart = {});
  ScriptedUi& ExpectQuestion(Answer answer, const std::string& textPart = {});
  // A prompt of `kind` answered with `answer` (nothing: the user cancels).
  // `textPart` must be part of the prompt's caption (or, for AskText, its
  // caption or prompt). Colours are answered as decimal numbers; fonts with
  // ExpectFont.
  ScriptedUi& ExpectPrompt(PromptKind kind, std::optional<std::string> answer, const std::string& textPart = {});
  ScriptedUi& ExpectFont(std::optional<FontChoice> answer, const std::string& textPart = {});
  // The next dialog of this kind is not answered from the script but shown
  // by `shownBy` (the program's own widget side), where the test answers it
  // as a user does; what the user answered is recorded as any other answer.
  ScriptedUi& ExpectShownMessage(UiService& shownBy, const std::string& textPart = {});
  ScriptedUi& ExpectShownQuestion(UiService& shownBy, const std::string& textPart = {});
  ScriptedUi& ExpectShownPrompt(UiService& shownBy, PromptKind kind, const std::string& textPart = {});

  void ShowMessage(const std::string& text, MessageKind kind = MessageKind::Information,
                   const std::string& caption = {}) override;
  Answer Ask(const std::string& text, QuestionKind kind, Answer defaultAnswer,
             const std::string& caption = {}) override;
  std::optional<std::string> AskOpenFileName(const FilePrompt& prompt) override;
  std::optional<std::string> AskSaveFileName(const FilePrompt& prompt) override;
  std::optional<std::string> AskFolderName(const std::string& caption, const std::string& folder) override;
  std::optional<std::uint32_t> AskColour(std::uint32_t colour, const std::string& caption = {}) override;
  std::optional<FontChoice> AskFont(const FontChoice& font, const std::string& caption = {}) override;
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                     const std::string& text) override;

  struct Shown {
    bool question = false;
    std::string text;
    std::string caption;
    MessageKind messageKind = MessageKind::Information;
    QuestionKind questionKind = QuestionKind::YesNo;
    std::optional<Answer> answer;
    // Prompts: which one, and what it started with (file, folder, colour,
    // text) and answered ("" when cancelled).
    std::optional<PromptKind> prompt;
    std::string start;
    std::string reply;
  };
  // Every dialog shown so far, in order, with the answer given.
  std::vector<Shown> History() const;
  // Dialogs that did not fit the script.
  std::vector<std::string> Unexpected() const;
  // Expectations not yet met.
  std::size_t Pending() const;

 private:
  struct Expectation {
    bool question = false;
    std::string textPart;
    Answer answer = Answer::Yes;
    std::optional<PromptKind> prompt;
    std::optional<std::string> reply;
    std::optional<FontChoice> font;
    UiService* shownBy = nullptr;
  };
  ScriptedUi& Add(Expectation e);
  // The matching expectation, removed from the script; nullopt after a
  // reported mismatch.
  std::optional<Expectation> Take(bool question, const std::string& text,
                                  std::optional<PromptKind> prompt = std::nullopt);
  // `show` asks the service an expectation names instead of the script.
  std::optional<std::string> Prompt(PromptKind kind, const std::string& caption, const std::string& start,
                                    const std::function<std::optional<std::string>(UiService&)>& show,
                                    const std::string& alsoMatched = {});

  FailureHandler onUnexpected_;
  mutable std::mutex mutex_;
  std::deque<Expectation> script_;
  std::vector<Shown> history_;
  std::vector<std::string> unexpected_;
};

}  // namespace platform
