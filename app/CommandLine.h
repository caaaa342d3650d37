#pragma once
// Telvano's command line and the program-wide state it sets: the switches
// of the main window's creation, the event folder a caller may hand over,
// and which arguments name setting files to open (on the command line at
// first activation, or handed over by a further start).
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/LoggerSearchThread.h"  // AutoDownloadMode, StartType

// Program-wide state of the main unit (the automatic download mode, "/DL"
// or the toolbar, and StartType live with the search thread that reads them).
extern std::atomic<bool> EmptyAfterFind;    // "/EMPTY"
extern std::string EventName;               // "Mivo.ini" "Start" "Event"
extern std::string EventFolder;             // the data folder + EventName + "/"
extern std::string MasterName;              // "Mivo.ini" "Start" "Mastername"

struct TCommandLineSwitches {
  bool AutoDownload = false;         // "/DL"
  bool AutoStartTeleServer = false;  // "/TELESERV..."
  bool EventGiven = false;           // "/EVENT:" with a non-empty folder
  std::string Event;                 // the folder, in its own letter case, trimmed
  bool MasterGiven = false;          // "/MASTERNAME:"
  std::string Master;
  bool Empty = false;                // "/EMPTY"
  int StartType = 0;
};

// Each argument is compared upper-cased and trimmed; arguments that match
// no switch are left for the first activation.
TCommandLineSwitches EvaluateCommandLine(const std::vector<std::string>& args);

// Reads EventName, EventFolder and MasterName from "Mivo.ini".
void ReadEventAndMaster();

// With both "/MASTERNAME:" and "/EVENT:": the event folder is created and
// made the current event of "Mivo.ini" (its parent as data folder, its
// name as event, the master name), "Special" "AutoAnalyzer" is switched
// off and the event globals are read again. False (after the message)
// when the folder cannot be had: the program then ends with exit code 2.
bool ApplyEventArguments(const TCommandLineSwitches& switches);
inline constexpr int kExitEventFolderMissing = 2;

// The setting file an argument names for opening: an ".LDD" or ".DDD"
// file itself, for a measurement folder ".MES" the calibration file in it
// named after the folder (folder/name.DDD). Nothing for other arguments.
std::optional<std::string> SettingFileOfArgument(const std::string& arg);

// The parts of a hand-over text: split at ";" (the closing zero and
// anything after it ignored), empty parts dropped.
std::vector<std::string> SplitHandOverText(std::string_view bytes);
