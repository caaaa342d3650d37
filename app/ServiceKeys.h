#pragma once
// The main window's service keys (Ctrl+Alt+J, P, F, S, K, F10, F12), the
// first step of every key (an open non-modal message window is closed
// first) and the filter button. Widget side; the decisions are in
// KeyCommands.h.
class TfMarvekMain;

void InstallServiceKeys(TfMarvekMain& Main);
