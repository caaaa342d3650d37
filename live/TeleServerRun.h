#pragma once
// The telemetry run's program-wide state and the parts of the server
// window that need no widgets: the viewer programs, the texts of the close
// question, the radio port and the setting file of a run.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/SuspendStack.h"

class TBasicLogger;
class TLDataSourceComm;

// TeleServerRunning (comm/SuspendStack.h) is true while a telemetry run
// lasts; the main window ignores device changes meanwhile.
// Set by the main window's telemetry buttons for the length of the start
// command: the viewers to start once the server is ready.
extern bool AutoStartKirrow, AutoStartOstrel, AutoStartPemmit, AutoStartVarlun;

struct TViewerProgram {
  const char* Caption;      // button caption
  const char* Program;      // file name without ".exe"
  const char* WindowClass;  // class of its main window
  std::vector<std::string> Arguments;
};
// Kirrow, Ostrel, Pemmit, Varlun, in button order.
const std::vector<TViewerProgram>& ViewerPrograms();
bool ViewerAutoStart(int index);

// The program in Folder named Name or Name.exe, any case; empty when none.
std::string FindViewerProgram(const std::string& Folder, const std::string& Name);

using TViewerRunner = std::function<void(const std::string& Program, const std::vector<std::string>& Arguments)>;
// Replaces the program start (tests); an empty function restores RunProgram.
void SetViewerRunner(TViewerRunner Runner);
// Starts viewer `index` from Folder; a missing program gives "File <path>
// not found!". True when it was started.
bool StartViewer(int Index, const std::string& Folder);

// A text by number from the language file.
std::string TeleServerText(int Number);
// The close question: 4105001 with clients, 4105002 without, then two
// carriage returns and 4105000.
std::string CloseQuestionText(bool ClientsConnected);

// The radio port of the run ("\\.\COM" + [Telemetry] COM) and its
// transport's parameters.
struct TRadioPort {
  std::string Name;
  int Baudrate = 115200;
  int SendDelay = 10;
  int ReadDelay = 1;
};
TRadioPort ReadRadioPort();

// Reads the setting file of [Telemetry] Setting into the logger (sections
// of the interface part removed). False with the message shown when there
// is none.
bool LoadTelemetrySetting(TLDataSourceComm& DataSource, TBasicLogger& Logger);
