#pragma once
// The commands of the main window that act on the devices of the selected
// system without editing their settings: download, empty, refresh,
// auto-zero, clock, recording start and stop, the login switch and the
// memory-dump switch. Widget-free; the window's buttons call it.
#include <chrono>
#include <functional>
#include <string>

#include "comm/ObjectIds.h"

class TApplyCommands;
class TBasicLogger;
class TLoggerSystem;
class TMainWindowStart;
struct TTreeNode;

struct TDeviceHooks {
  // The local wall clock (the clock command).
  std::function<std::chrono::local_seconds()> Now;
  // The event folder of the program (a demo event never downloads).
  std::function<std::string()> EventPath;
  // The analysis program's window ("TFrmMivo"), 0 when none runs.
  std::function<std::int64_t()> FindAnalysisWindow;
  // Removes every system (the remove-all button).
  std::function<void()> RemoveAllSystems;
};

class TDeviceCommands {
 public:
  TDeviceCommands(TMainWindowStart& Window, TApplyCommands& Apply);

  TDeviceHooks& Hooks() { return hooks_; }

  void DownloadButtonClick();
  void EmptyButtonClick();
  void ExecuteEmptyButtonClick(bool AskUser, bool ClearSelected, bool IsDownloadClear, bool ClearAnyDevice);
  // Ctrl+L and F5 pass true (the whole logger is read again).
  void UpdateAll(bool Complete);
  void UpdateAllLoggers();
  void CompleteAllLoggers(bool All);
  // Reads what is missing of the selected logger (nothing when its
  // interfaces, channels and tables are read), with the search paused and
  // the wait cursor; WithStatusWindow: under the status window "reading"
  // with the logger's address.
  void CompleteSelectedLogger(bool WithStatusWindow = false);
  // A logger whose interfaces, channels or tables were not read has the
  // rest read (the search paused, the wait cursor, the status window when
  // asked) and its system drawn again; nothing for a logger read whole.
  void RefreshLogger(const TObjectId& Logger, bool WithStatusWindow);
  // The node about to be selected: a channels or interfaces branch of a
  // logger whose interfaces or channels were not read has the rest read
  // first. True when the tree was built again.
  bool LoggerTreeChanging(const TTreeNode* Node);
  // Node is a channels or interfaces branch of a logger whose interfaces
  // or channels were not read.
  bool BranchOfLoggerReadInPart(const TTreeNode* Node) const;
  // The node about to be expanded: a device node with one child only
  // (the selection not on a channels branch) has its logger read whole;
  // the node to select then (null: none). An interfaces branch, a CAN-In
  // group (expanded too) or a file logger with one child selects it.
  TTreeNode* LoggerTreeExpanding(TTreeNode* Node);
  // "Matrix": the system whose data source is the selected logger's (the
  // last one found), each of its loggers read completely; null without one.
  TLoggerSystem* ConnectionMatrixSystem();
  void AutoZeroButtonClick();
  void ClockButtonClick();
  void StartRecButtonClick() { Recording(true); }
  void StopRecButtonClick() { Recording(false); }
  void LoginButtonClick();
  // The login button: image 9 and up with full login, else image 10, down.
  static int LoginButtonImage(bool FullLogIn) { return FullLogIn ? 9 : 10; }
  void SwitchMemoryDump(bool Meldung);
  // The download buttons' caption and the info text of the switch.
  static std::string DownloadCaption();
  static std::string MemoryDumpInfo();

 private:
  void Recording(bool Start);
  // Polling started for the command; true when it was stopped before.
  bool StartPollingForCommand();
  void StopPollingLater(bool StartedForCommand);
  void RemoveAllSystemsDefault();

  TMainWindowStart& w_;
  TApplyCommands& apply_;
  TDeviceHooks hooks_;
};
