/*
 * Shows the program's message boxes through the UI service. The helpers that hide the status
 * window post 1025 before the box and 1026 after it. The form variants reach PlacedMessageDialog,
 * which sets the owner form, picks a question or a plain message from the button set and turns the
 * answer into a modal result.
 */
#include "frame/MessageBoxes.h"

#include "frame/FrameWidgets.h"
#include "platform/UiService.h"
#include "platform/WindowMessages.h"

namespace {

// The owner the next box is centred over, for the time of one box.
class DialogOwner {
 public:
  explicit DialogOwner(QWidget* form) {
    if (FrameWidgets()) FrameWidgets()->SetDialogOwner(form);
  }
  // Clears the owner instead of restoring the one before, so two owners must not be nested.
  ~DialogOwner() {
    if (FrameWidgets()) FrameWidgets()->SetDialogOwner(nullptr);
  }
};

// Confirmation and custom boxes also count as information here.
platform::MessageKind KindOf(TMsgDlgType kind) {
  switch (kind) {
    case mtWarning: return platform::MessageKind::Warning;
    case mtError: return platform::MessageKind::Error;
    default: return platform::MessageKind::Information;
  }
}

}  // namespace

void PostStatusHide() {
  if (auto h = platform::FindWindowInProcess("TAnzeige")) platform::PostWindowMessage(h, 1025, 0, 0);
}

void PostStatusShow() {
  if (auto h = platform::FindWindowInProcess("TAnzeige")) platform::PostWindowMessage(h, 1026, 0, 0);
}

void ShowMessageHidingStatus(std::string_view text) {
  PostStatusHide();
  platform::Ui().ShowMessage(std::string(text));
  PostStatusShow();
}

int PlacedMessageDialog(QWidget* form, std::string_view text, TMsgDlgType kind, TMsgDlgButtons buttons, int) {
  DialogOwner owner(form);
  const std::string t(text);
  using platform::Answer;
  using platform::QuestionKind;
  // The button set alone decides which question is asked; kind matters only for the plain message
  // at the end. Yes and No are tested first, so mbYes | mbNo | mbCancel becomes the three-button
  // question and not OK/Cancel.
  if ((buttons & mbYes) && (buttons & mbNo)) {
    const bool withCancel = (buttons & mbCancel) != 0;
    const Answer a = platform::Ui().Ask(t, withCancel ? QuestionKind::YesNoCancel : QuestionKind::YesNo,
                                        Answer::Yes);
    // An answer that is neither Yes nor No ends as mrCancel.
    return a == Answer::Yes ? mrYes : a == Answer::No ? mrNo : mrCancel;
  }
  if ((buttons & mbOK) && (buttons & mbCancel)) {
    // OK stands where Yes stands in the two-button question.
    return platform::Ui().Ask(t, QuestionKind::YesNo, Answer::Yes) == Answer::Yes ? mrOk : mrCancel;
  }
  platform::Ui().ShowMessage(t, KindOf(kind));
  return mrOk;
}

void ShowInfoOverForm(QWidget* form, std::string_view text) {
  PostStatusHide();
  PlacedMessageDialog(form, text, mtInformation, mbOK, 0);
  PostStatusShow();
}

void ShowInfoOverMainForm(std::string_view text) {
  PostStatusHide();
  ShowInfoOverForm(FrameWidgets() ? FrameWidgets()->MainForm() : nullptr, text);
  PostStatusShow();
}

bool AskYesNoOverForm(QWidget* form, std::string_view text) {
  PostStatusHide();
  // Only mrYes counts as consent.
  const bool yes = PlacedMessageDialog(form, text, mtConfirmation, mbYes | mbNo, 0) == mrYes;
  PostStatusShow();
  return yes;
}
