#pragma once
// Telvano as a process: the single-instance guard, the hand-over of a
// further start's arguments to the running instance, and the main unit's
// initialisation and finalisation (the program-wide objects and values
// every later part relies on).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowMessages.h"

// The class of the main window, which a further start looks for.
inline constexpr char kMainWindowClass[] = "TfMarvekMain";
// A further start asks the running instance to come to the front.
inline constexpr std::uint32_t kMsgBringToFront = 1211;

// The text of the application window: the program file's name without
// extension until the program sets its title.
std::string ApplicationWindowText();
// The title is also the application's name, which the windows without a
// caption of their own show (the message window of the automatic
// download, the about box); empty: the program file's name again.
void SetApplicationTitle(const std::string& title);

// "PREVINST:" + the application window's current text.
std::string MakeInstanceMutexName();

// First step of the start: takes the instance guard under
// MakeInstanceMutexName(); IsFirstInstance answers from then on.
void InitInstanceGuard();
bool IsFirstInstance();
void CloseInstanceGuard();

// An argument "/M" (any letter case) allows a further full instance.
bool AllowsFurtherInstance(const std::vector<std::string>& args);

// The copy-data bytes of the hand-over: each argument's bytes followed by
// ";", then the closing zero byte (counted in the length).
std::string JoinHandOverArguments(const std::vector<std::string>& args);

enum class THandOverResult {
  NoRunningWindow,  // nobody to hand over to: the arguments are lost
  Activated,        // 1211 posted, nothing to hand over
  HandedOver,       // 1211 posted and the arguments taken
  NotTaken,         // 1211 posted, the copy data was not handled
};

// The further start's side: finds the running main window, posts 1211 and,
// with arguments, sends them as copy data (wParam = our application
// window) and waits until they were handled.
THandOverResult HandOverToRunningInstance(const std::vector<std::string>& args,
                                          platform::WindowHandle applicationWindow);

// A further start whose arguments did not reach the running instance
// ends with this code.
inline constexpr int kExitHandOverFailed = 3;

// Tells on stderr and in the log when the arguments of a further start were
// not taken (the user's files would otherwise silently never open); the
// exit code of the further start.
int ReportHandOver(THandOverResult result, const std::vector<std::string>& args);

// The first instance brings its own main window to the front (through its
// 1211 handler). A further instance cannot raise another program's window
// on this desktop; the running instance raises itself when 1211 arrives.
void ActivatePreviousInstance();

// The program file's name without its extension ("telvano").
std::string ProgramFileBaseName();

// The program settings file: the application-data folder + the program
// file's name with the extension ".Ini".
std::string ProgramSettingsFileName(const std::string& appDataPath);

// The program-wide last user index ("All" "LastUserIndex" of "Mivo.ini").
extern int LastUserIndex;

// The main unit's initialisation, in its order: numbers with ".", the
// translator ("Telvano") and the last user index, the program settings,
// the values read at start, the table handler, the short-delay check, the
// log line "Running: " + the program path, the USB driver lines, address
// 81 as recording start address, and the port bookkeeping. A failing
// translator or last-user step is shown and the start goes on.
void MainUnitInitialization();
// The reverse: translator, program settings and table handler freed, the
// number format restored.
void MainUnitFinalization();

// Log lines of the USB-serial driver versions found on this machine.
void LogUsbDriverVersion();
