#pragma once
// Template hot keys are stored as menu-shortcut integers: the low byte a
// Windows virtual-key code, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; 0 is no
// key. These convert them to and from Qt's key sequences and give the text
// the menus and the options editor show ("Shift+", "Ctrl+", "Alt+", then the
// key's name). The keypad's keys have codes of their own ("Num +" is not the
// main keyboard's "+"); in a key sequence they carry Qt's keypad modifier.
#include <string>

#include <QKeySequence>

constexpr int kShortCutShift = 0x2000;
constexpr int kShortCutCtrl = 0x4000;
constexpr int kShortCutAlt = 0x8000;

// The key chord of a shortcut value; an empty sequence for 0, for a key code
// without a Qt key, or for bits outside the low byte and the three modifiers.
QKeySequence ShortCutToKeySequence(int shortCut);
// The shortcut value of the first chord of Seq; 0 when it is empty or its key
// has no virtual-key code.
int KeySequenceToShortCut(const QKeySequence& seq);
// "Ctrl+Alt+F5", "Shift+A", "Del"; empty for 0 or an unknown key code.
std::string ShortCutToText(int shortCut);

// Whether a template may take the chord: Alt as the only modifier is
// refused, as the system's hot-key field does; 0 (no key) is accepted.
bool IsAcceptableHotKey(int shortCut);
