#pragma once
// The main window's service keys (Ctrl+Alt+J, P, F, S, K, F10, F12), the
// keys of its commands (copy and paste in the tree and the grid, Enter in
// the grid, Alt+V, C, Q, Z, Ctrl+G, F1, F2, F3, Delete), the first step of
// every key (an open non-modal message window is closed first) and the
// filter button. Widget side; the decisions are in KeyCommands.h.
class TfMarvekMain;

void InstallServiceKeys(TfMarvekMain& Main);
