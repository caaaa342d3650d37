#pragma once
// Texts that senders leave for the main window before they post or send
// their message: the device picture's element (message 1054) and the
// decompressor's text (message 1056). The window takes each and empties it in one step, so a text
// written between reading and clearing is not lost. Safe from any thread.
#include <string>

enum class TMainWindowText { PictureElement, DecompressorText };

void SetMainWindowText(TMainWindowText Which, const std::string& Text);
std::string TakeMainWindowText(TMainWindowText Which);
// Reads without emptying (a sender that adds to its text).
std::string PeekMainWindowText(TMainWindowText Which);
