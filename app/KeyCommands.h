#pragma once
// The main window's keyboard commands that switch program-wide flags:
// the special communication buffer size (Ctrl+Alt+B), the CRC check
// (Ctrl+Alt+C), the difference mode (Ctrl+Alt+X), the grid's hexadecimal
// digits (Ctrl+Alt+H) and values of switched-off channels (Ctrl+Alt+W) and
// the number of systems in the log (Ctrl+Alt+N). Widget-free; questions and
// messages go through the UI service.
#include <atomic>

#include "editors/logger/LoggerPages.h"
#include <functional>
#include <string>

class TLoggerSystemCollection;
class TMainWindowStart;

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

// Service switches the keys set for the rest of the run: the CCP entry
// fields of the channel editor (Ctrl+Alt+J), the kit dialog's property
// item (Ctrl+Alt+P as kit system), set-to-value (Ctrl+Alt+S); the change
// lock of logger routing and CAN sending is toggled (Ctrl+Alt+F12).
extern std::atomic<bool> CcpEntryFieldsUnlocked;
extern std::atomic<bool> KitPropertiesUnlocked;
extern std::atomic<bool> SetToValueUnlocked;
// The routing lock is the logger page's own switch (RoutingChangeable).

// Ctrl+Alt+J / Ctrl+Alt+P: the access code asked with a hidden entry; a
// right one (any letter case) sets the switch with its message, a wrong
// one shows "Wrong password!". Neither code nor answer is logged or kept.
bool CcpFieldsKey();
bool KitPropertiesKey();
// Ctrl+Alt+S: the switch and "Set to value enabled!".
void SetToValueKey();
// The filter button: the filter inverted and stored ("Appearance"
// "FilterActive"); returns the new state.
bool ToggleFilter();
// Ctrl+Alt+F: the filter inverted and stored, 4006011 when it is now off,
// 4006012 when on; returns the new state.
bool FilterKey();
// Ctrl+Alt+F12, Ctrl+Alt+Shift+F10: the routing change lock toggled with
// its message; returns the new state.
bool RoutingKey();
// Ctrl+Alt+K: after the question (3020100 to switch on, 3020101 to switch
// off) the kit-system mode is stored and the tree built again with the
// search paused; false when the user said No.
bool KitSystemKey(TMainWindowStart& Window);
// The first step of every key: when no pause of the search is pending, the
// non-modal message window is open and no download runs, the window closes
// (in the automatic download mode PostEvent1004 runs) and the key is used
// up (true).
bool CloseMessageWindowKey(bool DownloadRunning, const std::function<void()>& PostEvent1004);
