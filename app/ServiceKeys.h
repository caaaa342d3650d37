#pragma once
// The main window's service keys (Ctrl+Alt+J, P, F, S, K, F10, F12), the
// keys of its commands (copy and paste in the tree and the grid, Enter in
// the grid, Alt+V, C, Q, Z, Ctrl+G, F1, F2, F3, Delete), the first step of
// every key (an open non-modal message window is closed first) and the
// filter button. Widget side; the decisions are in KeyCommands.h.
#include <QKeySequence>
#include <QList>

class TfMarvekMain;

void InstallServiceKeys(TfMarvekMain& Main);

// The key, and for Ctrl+Alt+F1 ... F12 its Ctrl+Shift twin: the X keymap
// gives those F-keys the console-switch symbols at the Ctrl+Alt level, which
// the server (or the compositor) acts on and hands to no window, so on Linux
// only the twin reaches the program. Ctrl+Alt+Shift+F-keys and others reach
// the window as they are.
QList<QKeySequence> KeysReachingTheWindow(QKeyCombination Key);
