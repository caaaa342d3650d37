/*
 * Keeps the service that shows dialogs, which callers reach through Ui(), with a NullUi while none
 * is installed, and implements two services that can take its place. HeldMessages installs itself,
 * collects messages and shows them through the earlier service when it ends, while questions and
 * prompts pass on at once. ScriptedUi enters a dialog in its history, lets Take compare it with
 * the first expectation of the script, then answers from that expectation or has another service
 * show the dialog. Its mutex guards the script, the history and the list of problems, and is not
 * held while another service or the failure handler runs.
 */
#include "platform/UiService.h"

#include <atomic>

namespace platform {
namespace {

// Not owned: whoever installs a service must keep it alive until another is set.
std::atomic<UiService*> gService{nullptr};

NullUi& TheNullUi() {
  static NullUi ui;
  return ui;
}

}  // namespace

bool UiService::AskYesNo(const std::string& text, bool defaultYes, const std::string& caption) {
  // No and Cancel both come out as false.
  return Ask(text, QuestionKind::YesNo, defaultYes ? Answer::Yes : Answer::No, caption) == Answer::Yes;
}

Answer UiService::AskYesNoCancel(const std::string& text, Answer defaultAnswer, const std::string& caption) {
  return Ask(text, QuestionKind::YesNoCancel, defaultAnswer, caption);
}

UiService& Ui() {
  UiService* service = gService.load();
  return service != nullptr ? *service : TheNullUi();
}

UiService* SetUi(UiService* service) { return gService.exchange(service); }

// Both are read before SetUi(this); afterwards Ui() would give this object, and passing a question
// on would never end. installed_ is kept beside previous_ because it may be null, and then null is
// what must be put back.
HeldMessages::HeldMessages() : installed_(gService.load()), previous_(Ui()) { SetUi(this); }

// Nested objects must end in the reverse order of their making, or one would put back a service
// that has already ended.
HeldMessages::~HeldMessages() {
  // Put back first, so that a dialog raised while the held messages are shown reaches the earlier
  // service.
  SetUi(installed_);
  std::vector<Held> held;
  {
    // The list is taken out under the lock but shown without it, since showing a message may wait
    // for the user.
    std::lock_guard lock(mutex_);
    held.swap(held_);
  }
  for (const Held& h : held) previous_.ShowMessage(h.text, h.kind, h.caption);
}

void HeldMessages::ShowMessage(const std::string& text, MessageKind kind, const std::string& caption) {
  std::lock_guard lock(mutex_);
  held_.push_back({text, kind, caption});
}

Answer HeldMessages::Ask(const std::string& text, QuestionKind kind, Answer defaultAnswer, const std::string& caption) {
  // Not held, as the caller needs the answer now; a question can therefore appear before messages
  // that came earlier.
  return previous_.Ask(text, kind, defaultAnswer, caption);
}

std::optional<std::string> HeldMessages::AskOpenFileName(const FilePrompt& prompt) {
  return previous_.AskOpenFileName(prompt);
}

std::optional<std::string> HeldMessages::AskSaveFileName(const FilePrompt& prompt) {
  return previous_.AskSaveFileName(prompt);
}

std::optional<std::string> HeldMessages::AskFolderName(const std::string& caption, const std::string& folder) {
  return previous_.AskFolderName(caption, folder);
}

std::optional<std::uint32_t> HeldMessages::AskColour(std::uint32_t colour, const std::string& caption) {
  return previous_.AskColour(colour, caption);
}

std::optional<FontChoice> HeldMessages::AskFont(const FontChoice& font, const std::string& caption) {
  return previous_.AskFont(font, caption);
}

std::optional<std::string> HeldMessages::AskText(const std::string& caption, const std::string& prompt,
                                                 const std::string& text) {
  return previous_.AskText(caption, prompt, text);
}

// Without a handler of the caller's own, a dialog that does not fit the script throws out of the
// call that raised it.
ScriptedUi::ScriptedUi()
    : ScriptedUi([](const std::string& description) { throw UnexpectedDialog(description); }) {}

ScriptedUi::ScriptedUi(FailureHandler onUnexpected) : onUnexpected_(std::move(onUnexpected)) {}

// Returns the object itself so that calls can be chained. The order of the calls is the order in
// which the dialogs must come.
ScriptedUi& ScriptedUi::Add(Expectation e) {
  std::lock_guard lock(mutex_);
  script_.push_back(std::move(e));
  return *this;
}

ScriptedUi& ScriptedUi::ExpectMessage(const std::string& textPart) {
  Expectation e;
  e.textPart = textPart;
  return Add(std::move(e));
}

ScriptedUi& ScriptedUi::ExpectQuestion(Answer answer, const std::string& textPart) {
  Expectation e;
  e.question = true;
  e.textPart = textPart;
  e.answer = answer;
  return Add(std::move(e));
}

// Only the address of shownBy is kept, so that service must live until the message has come; the
// same holds for the question and prompt forms below.
ScriptedUi& ScriptedUi::ExpectShownMessage(UiService& shownBy, const std::string& textPart) {
  Expectation e;
  e.textPart = textPart;
  e.shownBy = &shownBy;
  return Add(std::move(e));
}

ScriptedUi& ScriptedUi::ExpectShownQuestion(UiService& shownBy, const std::string& textPart) {
  Expectation e;
  e.question = true;
  e.textPart = textPart;
  e.shownBy = &shownBy;
  return Add(std::move(e));
}

// Carries no reply of its own: what shownBy returns becomes the answer.
ScriptedUi& ScriptedUi::ExpectShownPrompt(UiService& shownBy, PromptKind kind, const std::string& textPart) {
  Expectation e;
  e.textPart = textPart;
  e.prompt = kind;
  e.shownBy = &shownBy;
  return Add(std::move(e));
}

namespace {

const char* PromptName(PromptKind kind) {
  switch (kind) {
    case PromptKind::OpenFile: return "open-file prompt";
    case PromptKind::SaveFile: return "save-file prompt";
    case PromptKind::Folder: return "folder prompt";
    case PromptKind::Colour: return "colour prompt";
    case PromptKind::Font: return "font prompt";
    case PromptKind::Text: return "text prompt";
  }
  // Reached only by a value outside the enumerators.
  return "prompt";
}

}  // namespace

// A service that does not override these prompts answers them with "nothing chosen".
std::optional<std::string> UiService::AskOpenFileName(const FilePrompt&) { return std::nullopt; }
std::optional<std::string> UiService::AskSaveFileName(const FilePrompt&) { return std::nullopt; }
std::optional<std::string> UiService::AskFolderName(const std::string&, const std::string&) { return std::nullopt; }
std::optional<std::uint32_t> UiService::AskColour(std::uint32_t, const std::string&) { return std::nullopt; }
std::optional<FontChoice> UiService::AskFont(const FontChoice&, const std::string&) { return std::nullopt; }
std::optional<std::string> UiService::AskText(const std::string&, const std::string&, const std::string&) {
  return std::nullopt;
}

// The answer is text for these prompts, so a colour is given as a decimal number such as "255". A
// font needs ExpectFont, because AskFont reads only the `font` field.
ScriptedUi& ScriptedUi::ExpectPrompt(PromptKind kind, std::optional<std::string> answer, const std::string& textPart) {
  Expectation e;
  e.textPart = textPart;
  e.prompt = kind;
  e.reply = std::move(answer);
  return Add(std::move(e));
}

ScriptedUi& ScriptedUi::ExpectFont(std::optional<FontChoice> answer, const std::string& textPart) {
  Expectation e;
  e.textPart = textPart;
  e.prompt = PromptKind::Font;
  e.font = std::move(answer);
  return Add(std::move(e));
}

// Removes and returns the first expectation when both kind and text fit. Otherwise it stays in the
// script and the next dialog is compared with it again. The problem is recorded before the handler
// runs, so it is kept even when the handler throws.
std::optional<ScriptedUi::Expectation> ScriptedUi::Take(bool question, const std::string& text,
                                                        std::optional<PromptKind> prompt) {
  std::string problem;
  {
    std::lock_guard lock(mutex_);
    // The question flag matters only for dialogs that are not prompts; a prompt is matched by its
    // kind.
    const std::string what = prompt ? PromptName(*prompt) : question ? "question" : "message";
    if (script_.empty()) {
      problem = "unexpected " + what + ": \"" + text + "\"";
    } else if (script_.front().prompt != prompt ||
               (!prompt && script_.front().question != question)) {
      const Expectation& next = script_.front();
      const std::string expected = next.prompt ? PromptName(*next.prompt) : next.question ? "question" : "message";
      problem = "expected a " + expected + ", got the " + what + " \"" + text + "\"";
    } else if (text.find(script_.front().textPart) == std::string::npos) {
      problem = "expected a " + what + " containing \"" + script_.front().textPart + "\", got \"" + text + "\"";
    } else {
      // Copied, since pop_front destroys the original.
      Expectation e = script_.front();
      script_.pop_front();
      return e;
    }
    unexpected_.push_back(problem);
  }
  // Outside the lock: the handler may throw or record a test failure.
  if (onUnexpected_) onUnexpected_(problem);
  return std::nullopt;
}

// Common path of the prompts whose reply can be carried as text. `show` runs the same prompt on
// another service and is called only when the expectation names one.
std::optional<std::string> ScriptedUi::Prompt(PromptKind kind, const std::string& caption, const std::string& start,
                                              const std::function<std::optional<std::string>(UiService&)>& show,
                                              const std::string& alsoMatched) {
  std::size_t index;
  {
    std::lock_guard lock(mutex_);
    // An index and not a reference: while the lock is free below, other dialogs may lengthen
    // history_ and move its entries.
    index = history_.size();
    Shown shown;
    shown.text = caption;
    shown.caption = caption;
    shown.prompt = kind;
    shown.start = start;
    // Entered before Take, so that a dialog whose handler throws is still in the history.
    history_.push_back(shown);
  }
  // Lets the expected part stand in either text: caption "Rename" and prompt "New name:" are
  // searched as one string, with "\r" between them.
  const auto expectation = Take(false, alsoMatched.empty() ? caption : caption + "\r" + alsoMatched, kind);
  std::optional<std::string> reply = !expectation           ? std::nullopt
                                     : expectation->shownBy ? show(*expectation->shownBy)
                                                            : expectation->reply;
  std::lock_guard lock(mutex_);
  // The history holds plain text, so "nothing chosen" is entered as an empty reply.
  history_[index].reply = reply.value_or(std::string());
  return reply;
}

std::optional<std::string> ScriptedUi::AskOpenFileName(const FilePrompt& prompt) {
  return Prompt(PromptKind::OpenFile, prompt.caption, prompt.folder + "|" + prompt.fileName,
                [&](UiService& ui) { return ui.AskOpenFileName(prompt); });
}

std::optional<std::string> ScriptedUi::AskSaveFileName(const FilePrompt& prompt) {
  return Prompt(PromptKind::SaveFile, prompt.caption, prompt.folder + "|" + prompt.fileName,
                [&](UiService& ui) { return ui.AskSaveFileName(prompt); });
}

std::optional<std::string> ScriptedUi::AskFolderName(const std::string& caption, const std::string& folder) {
  return Prompt(PromptKind::Folder, caption, folder, [&](UiService& ui) { return ui.AskFolderName(caption, folder); });
}

std::optional<std::uint32_t> ScriptedUi::AskColour(std::uint32_t colour, const std::string& caption) {
  // Prompt carries text only, so the colour travels as a decimal number: 255 becomes "255" and is
  // turned back below.
  const auto reply = Prompt(PromptKind::Colour, caption, std::to_string(colour), [&](UiService& ui) {
    const auto chosen = ui.AskColour(colour, caption);
    return chosen ? std::optional<std::string>(std::to_string(*chosen)) : std::nullopt;
  });
  if (!reply) return std::nullopt;
  try {
    // stoul throws when it finds no number to read, as in "red"; the handler is then told and no
    // colour is chosen.
    return static_cast<std::uint32_t>(std::stoul(*reply));
  } catch (const std::exception&) {
    if (onUnexpected_) onUnexpected_("scripted colour is not a number: \"" + *reply + "\"");
    return std::nullopt;
  }
}

std::optional<FontChoice> ScriptedUi::AskFont(const FontChoice& font, const std::string& caption) {
  // Takes the same steps as Prompt by itself, because the reply is a FontChoice and not text. The
  // history gets its name and size joined by a comma, and only when a font was chosen.
  std::size_t index;
  {
    std::lock_guard lock(mutex_);
    index = history_.size();
    Shown shown;
    shown.text = caption;
    shown.caption = caption;
    shown.prompt = PromptKind::Font;
    shown.start = font.name + "," + std::to_string(font.size);
    history_.push_back(shown);
  }
  const auto expectation = Take(false, caption, PromptKind::Font);
  std::optional<FontChoice> reply = !expectation           ? std::nullopt
                                    : expectation->shownBy ? expectation->shownBy->AskFont(font, caption)
                                                           : expectation->font;
  std::lock_guard lock(mutex_);
  if (reply) history_[index].reply = reply->name + "," + std::to_string(reply->size);
  return reply;
}

std::optional<std::string> ScriptedUi::AskText(const std::string& caption, const std::string& prompt,
                                               const std::string& text) {
  return Prompt(PromptKind::Text, caption, text, [&](UiService& ui) { return ui.AskText(caption, prompt, text); },
                prompt);
}

void ScriptedUi::ShowMessage(const std::string& text, MessageKind kind, const std::string& caption) {
  {
    std::lock_guard lock(mutex_);
    Shown shown;
    shown.text = text;
    shown.caption = caption;
    shown.messageKind = kind;
    history_.push_back(std::move(shown));
  }
  // Without shownBy the expected message is used up here and shown nowhere.
  if (const auto expectation = Take(false, text); expectation && expectation->shownBy)
    expectation->shownBy->ShowMessage(text, kind, caption);
}

Answer ScriptedUi::Ask(const std::string& text, QuestionKind kind, Answer defaultAnswer, const std::string& caption) {
  std::size_t index;
  {
    std::lock_guard lock(mutex_);
    index = history_.size();
    Shown shown;
    shown.question = true;
    shown.text = text;
    shown.caption = caption;
    shown.questionKind = kind;
    history_.push_back(std::move(shown));
  }
  const auto expectation = Take(true, text);
  // When the handler returns instead of throwing, a question that does not fit the script gets the
  // caller's default.
  Answer answer = !expectation           ? defaultAnswer
                  : expectation->shownBy ? expectation->shownBy->Ask(text, kind, defaultAnswer, caption)
                                         : expectation->answer;
  if (kind == QuestionKind::YesNo && answer == Answer::Cancel) answer = Answer::No;  // no Cancel button there
  std::lock_guard lock(mutex_);
  // Entered after the change from Cancel to No, so the history holds what the caller receives.
  history_[index].answer = answer;
  return answer;
}

std::vector<ScriptedUi::Shown> ScriptedUi::History() const {
  // Copied under the lock, so later dialogs do not alter a list already handed out.
  std::lock_guard lock(mutex_);
  return history_;
}

std::vector<std::string> ScriptedUi::Unexpected() const {
  std::lock_guard lock(mutex_);
  return unexpected_;
}

std::size_t ScriptedUi::Pending() const {
  // More than 0 at the end of a run means that expected dialogs never came.
  std::lock_guard lock(mutex_);
  return script_.size();
}

}  // namespace platform
