#include "platform/UiService.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<UiService*> gService{nullptr};

NullUi& TheNullUi() {
  static NullUi ui;
  return ui;
}

}  // namespace

bool UiService::AskYesNo(const std::string& text, bool defaultYes, const std::string& caption) {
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

ScriptedUi::ScriptedUi()
    : ScriptedUi([](const std::string& description) { throw UnexpectedDialog(description); }) {}

ScriptedUi::ScriptedUi(FailureHandler onUnexpected) : onUnexpected_(std::move(onUnexpected)) {}

ScriptedUi& ScriptedUi::ExpectMessage(const std::string& textPart) {
  std::lock_guard lock(mutex_);
  script_.push_back({false, textPart, Answer::Yes});
  return *this;
}

ScriptedUi& ScriptedUi::ExpectQuestion(Answer answer, const std::string& textPart) {
  std::lock_guard lock(mutex_);
  script_.push_back({true, textPart, answer});
  return *this;
}

std::optional<ScriptedUi::Expectation> ScriptedUi::Take(bool question, const std::string& text) {
  std::string problem;
  {
    std::lock_guard lock(mutex_);
    const char* what = question ? "question" : "message";
    if (script_.empty()) {
      problem = std::string("unexpected ") + what + ": \"" + text + "\"";
    } else if (script_.front().question != question) {
      problem = std::string("expected a ") + (question ? "message" : "question") + ", got the " + what + " \"" +
                text + "\"";
    } else if (text.find(script_.front().textPart) == std::string::npos) {
      problem = std::string("expected a ") + what + " containing \"" + script_.front().textPart + "\", got \"" +
                text + "\"";
    } else {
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

void ScriptedUi::ShowMessage(const std::string& text, MessageKind kind, const std::string& caption) {
  {
    std::lock_guard lock(mutex_);
    history_.push_back({false, text, caption, kind, QuestionKind::YesNo, std::nullopt});
  }
  Take(false, text);
}

Answer ScriptedUi::Ask(const std::string& text, QuestionKind kind, Answer defaultAnswer, const std::string& caption) {
  std::size_t index;
  {
    std::lock_guard lock(mutex_);
    index = history_.size();
    history_.push_back({true, text, caption, MessageKind::Information, kind, std::nullopt});
  }
  const auto expectation = Take(true, text);
  Answer answer = expectation ? expectation->answer : defaultAnswer;
  if (kind == QuestionKind::YesNo && answer == Answer::Cancel) answer = Answer::No;  // no Cancel button there
  std::lock_guard lock(mutex_);
  history_[index].answer = answer;
  return answer;
}

std::vector<ScriptedUi::Shown> ScriptedUi::History() const {
  std::lock_guard lock(mutex_);
  return history_;
}

std::vector<std::string> ScriptedUi::Unexpected() const {
  std::lock_guard lock(mutex_);
  return unexpected_;
}

std::size_t ScriptedUi::Pending() const {
  std::lock_guard lock(mutex_);
  return script_.size();
}

}  // namespace platform
