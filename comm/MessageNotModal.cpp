/*
 * Keeps the state of the one message window behind a mutex and drives the installed view through
 * its callbacks. Showing closes the previous window first, enabling OK swaps the text, and closing
 * resets the flags and may take back a search suspension. Each of these changes the state under
 * the lock, copies the view out and calls it only after unlocking, because a callback may come
 * back into these functions and the mutex is not recursive.
 */
#include "comm/MessageNotModal.h"

#include <mutex>

#include <QCoreApplication>

#include "comm/CommEvents.h"
#include "comm/LoggerSearchThread.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "settings/SettingsServices.h"

namespace {

struct State {
  std::mutex mutex;
  bool visible = false;
  bool okVisible = false;
  bool keepSuspended = false;
  std::string text, caption;
  TMessageNotModalView view;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void SetMessageNotModalView(TMessageNotModalView View) {
  std::lock_guard lock(S().mutex);
  S().view = std::move(View);
}

namespace {

void Show(QWidget* Owner, const std::string& Caption, const std::string& Text, bool KeepSearchSuspended) {
  // The one window is replaced: the previous one closes with its own steps.
  CloseMessageNotModal();
  TMessageNotModalView view;
  {
    std::lock_guard lock(S().mutex);
    S().visible = true;
    S().okVisible = false;
    // Kept for the later close: true means that close pops no suspension.
    S().keepSuspended = KeepSearchSuspended;
    S().text = Text;
    S().caption = Caption;
    view = S().view;
  }
  if (view.Show) view.Show(Owner, Text);
}

}  // namespace

void ShowMessageNotModal(QWidget* Owner, const std::string& Caption, const std::string& Text) {
  Show(Owner, Caption, Text, false);
}

void ShowAppMessageNotModal(QWidget* Owner, const std::string& Text, bool KeepSearchSuspended) {
  const QString title = QCoreApplication::applicationName();
  Show(Owner, title.isEmpty() ? std::string("Telvano") : title.toStdString(), Text, KeepSearchSuspended);
}

std::string MessageNotModalCaption() {
  std::lock_guard lock(S().mutex);
  return S().caption;
}

bool MessageNotModalMayClose() { return MessageNotModalOkVisible(); }

void MessageNotModalOkClicked() {
  if (DownloadRunning) return;
  // A second click after the window has closed stops here, so code 1004 is not posted twice.
  if (!MessageWindowVisible()) return;
  CloseMessageNotModal();
  if (AutoDownloadMode && !GetAutoDLReturn()) SettingsServices().PostMainWindowMessage(kMsgCommEvent, 1004, 0);
}

void EnableMessageNotModalOk() {
  TMessageNotModalView view;
  std::string text;
  {
    std::lock_guard lock(S().mutex);
    if (!S().visible) return;
    S().okVisible = true;
    S().text = SettingsServices().TranslatorText(1000803);
    text = S().text;
    view = S().view;
  }
  try {
    if (view.Update) view.Update(text, true);
  } catch (...) {
    // The window may be going away; the state is what counts.
  }
}

void CloseMessageNotModal() {
  TMessageNotModalView view;
  bool pop = false;
  {
    std::lock_guard lock(S().mutex);
    // Makes the close steps run once: when the view's Close calls back into this function, visible
    // is already false and the suspension is not popped a second time.
    if (!S().visible) return;
    S().visible = false;
    S().okVisible = false;
    pop = !S().keepSuspended;
    view = S().view;
  }
  if (view.Close) view.Close();
  if (pop) PopSearchSuspend(CurrentSearchThread());
}

bool MessageWindowVisible() {
  std::lock_guard lock(S().mutex);
  return S().visible;
}

std::string MessageNotModalText() {
  std::lock_guard lock(S().mutex);
  return S().text;
}

bool MessageNotModalOkVisible() {
  std::lock_guard lock(S().mutex);
  return S().okVisible;
}
