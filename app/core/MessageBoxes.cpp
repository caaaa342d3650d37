/*
 * Looks up the window "TAnzeige" in this process and posts it message 1025 to hide or 1026 to
 * show. If the lookup finds no window, the request is simply dropped.
 */
#include "app/core/MessageBoxes.h"

#include "app/core/StatusWindow.h"
#include "platform/WindowMessages.h"

void PostStatusHide() {
  if (auto h = platform::FindWindowInProcess("TAnzeige")) platform::PostWindowMessage(h, 1025, 0, 0);
}

void PostStatusShow() {
  if (auto h = platform::FindWindowInProcess("TAnzeige")) platform::PostWindowMessage(h, 1026, 0, 0);
}

void ShowMessageHidingStatus(std::string_view) {}
int PlacedMessageDialog(QWidget*, std::string_view, TMsgDlgType, TMsgDlgButtons, int) { return mrNone; }
void ShowInfoOverForm(QWidget*, std::string_view) {}
void ShowInfoOverMainForm(std::string_view) {}
bool AskYesNoOverForm(QWidget*, std::string_view) { return false; }
