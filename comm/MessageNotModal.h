#pragma once
// The non-modal message window of long device work (a download, an
// automatic download): shown with a text while the work runs, its OK button
// hidden until the work is done, so the user cannot close it early. Only one
// exists at a time. Its state lives here; the program installs the window
// that shows it (tests look at the state).
#include <functional>
#include <string>

class QWidget;

// Shows the window over Owner with its caption and Text; the search
// suspension is taken back on close.
void ShowMessageNotModal(QWidget* Owner, const std::string& Caption, const std::string& Text);
// Shows the window over Owner with Text. When it closes and
// KeepSearchSuspended was false, one suspension of the search thread is
// taken back.
void ShowAppMessageNotModal(QWidget* Owner, const std::string& Text, bool KeepSearchSuspended);
// Makes the OK button visible and the text say the work is done (text
// 1000803); nothing without a window.
void EnableMessageNotModalOk();
// Closes the window (with its close steps) and forgets it; nothing without one.
void CloseMessageNotModal();
// From the window being shown until it closes.
bool MessageWindowVisible();

std::string MessageNotModalText();
std::string MessageNotModalCaption();
// OK of the window (also pressed by its ping watch): nothing while a
// download runs; otherwise the window closes and, in the automatic download
// mode without "Special" "AutoDLReturn", the main window gets 1046 code 1004.
void MessageNotModalOkClicked();
// The close box: only while OK is visible.
bool MessageNotModalMayClose();
bool MessageNotModalOkVisible();

// The window that shows the state: Show(owner, text), Update(text, ok
// visible), Close(). The window calls CloseMessageNotModal when the user
// closes it with OK.
struct TMessageNotModalView {
  std::function<void(QWidget* Owner, const std::string& Text)> Show;
  std::function<void(const std::string& Text, bool OkVisible)> Update;
  std::function<void()> Close;
};
void SetMessageNotModalView(TMessageNotModalView View);
