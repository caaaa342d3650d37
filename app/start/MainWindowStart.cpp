/*
 * Runs the main window's steps from creation to close without touching a widget. Create fills the
 * shared port set and turns the command line into program-wide switches; Activate then opens the
 * files named there or posts the start event, which comes back through HandleEvent. Communication
 * and file loggers are reached through the shared hooks, and an empty hook is skipped. The flags
 * First, Initialized and CommunicationStarted keep the order: one activation, no close during a
 * start, one stop per start.
 */
#include "app/start/MainWindowStart.h"

#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/ProcessExitCode.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "comm/ComPortScan.h"
#include "comm/MainThreadPump.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"
#include "platform/PathNames.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

#include <unistd.h>

#include <filesystem>

// One set for the whole program, built on the first call. Its members start out empty, so test
// each one before calling it.
TCommunicationHooks& CommunicationHooks() {
  static TCommunicationHooks hooks;
  return hooks;
}

namespace {

// Without a Translator the plain text and the name are joined by a blank, so the message still
// names its file.
std::string TextWithFile(int number, const std::string& file) {
  const std::string name = platform::PathToText(file);
  if (Translator) return Translator->GetStringConstantWithPlaceHolders(number, name);
  return SettingsServices().TranslatorText(number) + " " + name;
}

// The working folder of another program of this user, empty when unknown.
std::string WorkingFolderOf(int pid) {
  // With the error_code a process that has ended, or whose link may not be read, gives an empty
  // text instead of an exception.
  std::error_code ec;
  auto cwd = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec);
  return ec ? std::string() : cwd.string();
}

}  // namespace

TMainWindowStart::TMainWindowStart(platform::WindowHandle window, std::vector<std::string> args)
    : window_(window), args_(std::move(args)) {}

std::string TMainWindowStart::MainCaption(const std::string& programBaseName, const std::string& version) {
  std::string text = programBaseName;
  // The comparison ignores case, so "TELVANO" with version "2.1" gives "Telvano 2.1"; other names
  // keep their spelling.
  if (SameTextNoCase(text, "Telvano")) text = "Telvano";
  else if (SameTextNoCase(text, "Halvex")) text = "Halvex";
  return text + " " + version;
}

bool TMainWindowStart::Create() {
  // Ports present now; Bluetooth ports count only when they are searched.
  TPortSet& present = PresentPorts();
  // This is a reference, so the reset empties the set the rest of the program sees.
  present.reset();
  TPortSet lost, added;
  int count = 0;
  CheckComPortChanges(present, GetSearchOnBlueTooth() ? TPortSet() : BluetoothPorts(), lost, count, added);
  ProtWrite(std::to_string(count) + " COM ports available!");

  ReadEventAndMaster();
  Switches = EvaluateCommandLine(args_);
  // Switches only turn things on: one that was not given leaves the program-wide value as it was,
  // and a StartType of 0 counts as not given.
  if (Switches.AutoDownload) AutoDownloadMode = true;
  if (Switches.AutoStartTeleServer) AutoStartTeleServerFlag = true;
  if (Switches.Empty) EmptyAfterFind = true;
  if (Switches.StartType != 0) StartType = Switches.StartType;
  if (!ApplyEventArguments(Switches)) {
    SetProcessExitCode(kExitEventFolderMissing);
    return false;
  }
  return true;
}

// Event 17 is handled at most once, before the first file opens. With two names of which one is
// missing, opened is 1 and the search stays paused; with none opened, event 11 is posted and runs
// later from the message loop.
void TMainWindowStart::Activate() {
  if (!First) return;
  bool announced = false;
  int opened = 0;
  for (const auto& arg : args_) {
    const auto file = SettingFileOfArgument(arg);
    if (!file) continue;
    if (!announced) {
      HandleEvent(kEventStartWithFiles, 0);  // sent, so handled before the files open
      announced = true;
    }
    if (OpenSettingFile(*file)) ++opened;
  }
  if (opened > 0) {
    SetSearchSuspendCount(1);  // the search stays paused
  } else {
    platform::PostWindowMessage(window_, kMsgEvent, kEventStartCommunication, 0);
  }
  First = false;
}

void TMainWindowStart::HandleEvent(std::int64_t code, std::int64_t) {
  if (code == kEventStartCommunication) {
    StartCommunication(true);
    if (CommunicationHooks().ThreadButtonClick) CommunicationHooks().ThreadButtonClick();
  } else if (code == kEventStartWithFiles) {
    StartCommunication(false);
  }
}

void TMainWindowStart::HandleCopyData(std::string_view bytes, int senderPid) {
  if (CommunicationHooks().DownloadRunning && CommunicationHooks().DownloadRunning()) return;
  // The base stays empty for sender 0 or this process itself; relative names then refer to this
  // program's own working folder.
  const std::string base = senderPid > 0 && senderPid != ::getpid() ? WorkingFolderOf(senderPid) : std::string();
  for (const auto& part : SplitHandOverText(bytes)) {
    auto file = SettingFileOfArgument(part);
    if (!file) continue;
    std::string path = platform::NativePath(*file);
    // With base "/data/run" the name "a.ini" becomes "/data/run/a.ini"; an absolute name stays as
    // it is.
    if (!base.empty() && !path.empty() && path[0] != '/') path = base + "/" + path;
    OpenSettingFile(path);
  }
}

// A file is recorded only after the logger hook has accepted it, so a refused file can be tried
// again. Names that differ only in case count as the same file.
bool TMainWindowStart::OpenSettingFile(const std::string& file) {
  for (const auto& open : OpenedFiles)
    if (SameTextNoCase(open, file)) return false;
  if (!FileExistsText(file)) {
    ShowMessageHidingStatus(TextWithFile(4000600, file));
    return false;
  }
  auto& hooks = CommunicationHooks();
  if (hooks.OpenFileLogger && !hooks.OpenFileLogger(file)) return false;
  ProtWrite("Opening setting file " + platform::PathToText(file));
  OpenedFiles.push_back(file);
  return true;
}

void TMainWindowStart::StartCommunication(bool WithScan) {
  FlushArpCache();
  // CloseQuery refuses while this is false, so the window cannot close halfway through a start.
  Initialized = false;
  bool scanned = false;
  // ParamHandler is tested before it is used. The scan runs only for serial communication with no
  // port configured, and only if none has run yet.
  if (GetSerialCommunication() && ParamHandler &&
      Trim(ParamHandler->IniFile->ReadString("COM", "WINCOM_PORT", "")).empty() && WithScan &&
      ComPortScanCount == 0) {
    RunComPortScan();
    scanned = true;
  }
  if (CommunicationHooks().Start) CommunicationHooks().Start(scanned);
  CommunicationStarted = true;
  Initialized = true;
}

// A second call returns at the flag, so the Stop hook runs once per start.
void TMainWindowStart::StopCommunication() {
  if (!CommunicationStarted) return;
  if (CommunicationHooks().Stop) CommunicationHooks().Stop();
  CommunicationStarted = false;
}

// The search is paused only after every check has passed; a refused close leaves it running.
bool TMainWindowStart::CloseQuery() {
  const bool downloading = CommunicationHooks().DownloadRunning && CommunicationHooks().DownloadRunning();
  if (!Initialized || SuspendPending || downloading || InSearch) return false;
  PushSearchSuspend(CurrentSearchThread());
  ProcessMainThreadMessages();
  return true;
}

void TMainWindowStart::Close() {
  // The log is closed last, so lines written while communication stops still reach it.
  StopCommunication();
  ProtClose();
}
