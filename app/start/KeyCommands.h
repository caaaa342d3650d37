#pragma once
// The main window's keyboard commands that switch program-wide flags:
// the special communication buffer size (Ctrl+Alt+B), the CRC check
// (Ctrl+Alt+C), the difference mode (Ctrl+Alt+X), the grid's hexadecimal
// digits (Ctrl+Alt+H) and values of switched-off channels (Ctrl+Alt+W) and
// the number of systems in the log (Ctrl+Alt+N). Widget-free; questions and
// messages go through the UI service.
#include <functional>
#include <string>

class TLoggerSystemCollection;

// The smallest buffer size every device takes (one frame).
constexpr int kMinimumSpecialBufferSize = 58;

// Takes Text as the special buffer size and switches its use on; a text
// that is not a whole number of at least the minimum shows "Error in
// entered number!" and changes nothing. False then, or when cancelled.
bool SpecialBufferSizeKey();
bool TakeSpecialBufferSize(const std::string& Text);
// The checksum check is off for the rest of the run.
void ChecksumKey();
// Toggles the difference mode with its message.
void DifferenceModeKey();
// Toggles the grid's hexadecimal digits with its message; returns the new state.
bool HexModeKey();
// Switches values of switched-off channels on (the grid shows them at its next update).
void AllValuesKey();
// "Number of systems: " + count in the log.
void SystemCountKey(const TLoggerSystemCollection* Systems);

// The desktop's "open" for a folder or document (tests replace it; the
// default hands the path, as one argument, to xdg-open).
using TDesktopOpener = std::function<void(const std::string& Path)>;
void SetDesktopOpener(TDesktopOpener Opener);
void OpenOnDesktop(const std::string& Path);
// Ctrl+Alt+E, A, D, U: the event, program, program data and user data
// folders opened on the desktop; false for another letter or without the
// program's folders.
bool OpenProgramFolderKey(char Letter);
// Tag 9003: the keyboard-command sheet of the help folder, or help page
// 207000 without it.
void ShowKeyboardCommands();
