/*
 * Finds and starts the viewer programs and collects what a telemetry run needs from the stored
 * options. StartViewer takes a row of the program table by index, has FindViewerProgram look for
 * its file and passes path and arguments to the replaceable runner, or to RunProgram when none is
 * set. That runner is shared state behind a mutex. The remaining functions supply message texts,
 * the radio port's parameters and the run's setting file, which goes from disk through line
 * splitting and section removal into the logger's setting.
 */
#include "live/TeleServerRun.h"

#include <filesystem>
#include <mutex>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceComm.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "settings/AnalyzerChannels.h"
#include "settings/LogClient.h"
#include "settings/ProcessHelpers.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include <fstream>
#include <sstream>

bool AutoStartKirrow = false, AutoStartOstrel = false, AutoStartPemmit = false, AutoStartVarlun = false;

namespace {
std::mutex g_runnerLock;
TViewerRunner g_runner;
}  // namespace

const std::vector<TViewerProgram>& ViewerPrograms() {
  // The row order is a contract: StartViewer's Index and the cases of ViewerAutoStart both count
  // through it, so moving or inserting a row means changing that switch as well.
  static const std::vector<TViewerProgram> programs = {
      {"Client Dashboard", "Kirrow", "TfKirrowMain", {"/IP127.0.0.1", "/CONNECT", "/DEFAULT"}},
      {"Client Scope", "Ostrel", "TfOstrel", {"/CONNECT"}},
      {"Client Saver", "Pemmit", "TfPemmit", {"/CONNECT"}},
      {"Client Map", "Varlun", "TfVarlun", {"/CONNECT"}},
  };
  return programs;
}

bool ViewerAutoStart(int index) {
  switch (index) {
    case 0: return AutoStartKirrow;
    case 1: return AutoStartOstrel;
    case 2: return AutoStartPemmit;
    case 3: return AutoStartVarlun;
  }
  return false;
}

// Walks the folder instead of testing one path, because the comparison has to ignore case even
// where the file system does not.
std::string FindViewerProgram(const std::string& Folder, const std::string& Name) {
  std::error_code ec;
  std::string found;
  // With the error code, a folder that cannot be opened gives an empty loop and so an empty
  // result, not an exception. An empty Folder means the current directory.
  for (const auto& e : std::filesystem::directory_iterator(Folder.empty() ? "." : Folder, ec)) {
    const std::string file = e.path().filename().string();
    if (!platform::Cp1252EqualNoCase(file, Name) && !platform::Cp1252EqualNoCase(file, Name + ".exe")) continue;
    if (!e.is_regular_file(ec)) continue;
    // The plain name wins over the one with ".exe".
    if (found.empty() || platform::Cp1252EqualNoCase(file, Name)) found = e.path().string();
  }
  return found;
}

void SetViewerRunner(TViewerRunner Runner) {
  std::lock_guard lock(g_runnerLock);
  g_runner = std::move(Runner);
}

bool StartViewer(int Index, const std::string& Folder) {
  const auto& programs = ViewerPrograms();
  if (Index < 0 || Index >= static_cast<int>(programs.size())) return false;
  const TViewerProgram& v = programs[static_cast<std::size_t>(Index)];
  const std::string path = FindViewerProgram(Folder, v.Program);
  if (path.empty()) {
    std::string shown = Folder;
    // An empty folder gets no slash, otherwise the message would point at the root directory.
    if (!shown.empty() && shown.back() != '/') shown += '/';
    ShowMessageHidingStatus("File " + platform::PathToText(shown) + v.Program + ".exe not found!");
    return false;
  }
  // The runner is copied under the lock and called after its release. A runner that itself calls
  // SetViewerRunner would otherwise block on the mutex, which is not recursive.
  TViewerRunner runner;
  {
    std::lock_guard lock(g_runnerLock);
    runner = g_runner;
  }
  if (runner) runner(path, v.Arguments);
  else RunProgram(path, v.Arguments, false);
  return true;
}

std::string TeleServerText(int Number) {
  if (Translator) return Translator->GetStringConstant(Number);
  return "Error reading string-constant: " + std::to_string(Number);
}

std::string CloseQuestionText(bool ClientsConnected) {
  return TeleServerText(ClientsConnected ? 4105001 : 4105002) + "\r\r" + TeleServerText(4105000);
}

TRadioPort ReadRadioPort() {
  TRadioPort p;
  // The device prefix lets Windows open ports above COM9 too: number 12 gives "\\.\COM12".
  p.Name = "\\\\.\\COM" + std::to_string(GetTelemetryCOM());
  p.Baudrate = GetTelemetryCOMBaudrate();
  // Without a settings file the delays keep the struct's 10 and 1, the same values ReadInteger is
  // given as defaults; change both places together.
  if (ParamHandler && ParamHandler->IniFile) {
    p.SendDelay = ParamHandler->IniFile->ReadInteger("COM", "CHARSENDDELAY", 10);
    p.ReadDelay = ParamHandler->IniFile->ReadInteger("COM", "CHARREADDELAY", 1);
  }
  return p;
}

bool LoadTelemetrySetting(TLDataSourceComm& DataSource, TBasicLogger& Logger) {
  const std::string path = GetTelemetrySetting();
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    ShowMessageHidingStatus(path.empty() ? "No default setting for telemetry entered in options!"
                                         : "Default setting for telemetry not found! " + platform::PathToText(path));
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // This catches a file that could not be opened. An empty file sets the fail bit of the string
  // stream instead, so it passes as a setting without lines.
  if (!in) {
    ShowMessageHidingStatus("Default setting for telemetry not found! " + platform::PathToText(path));
    return false;
  }
  std::vector<std::string> lines = SplitSettingLines(bytes.str());
  RemoveSectionsWithPrefix(lines, "1");
  DataSource.TextToSetting(lines, Logger.Setting);
  // Has to follow TextToSetting, since it works on the channel set as the setting text left it.
  if (GetReadFromAnalyzer() && Logger.Setting.ChannelSetting) ReadAnalyzerChannels(*Logger.Setting.ChannelSetting);
  return true;
}
