/*
 * Carries out the device commands of the main window, from download and emptying to clock,
 * recording and login. Commands for a single device look up the logger of a tree node under the
 * collection's lock and talk to its data source while a TSuspendGuard is held. When the lock is
 * given up in between, for a question or a status window, the logger is looked up again by id or
 * node, because it may be gone. Tree and view are updated after the device work. Emptying and auto
 * zero start polling when it is idle and hand its release to a timer of the window.
 */
#include "app/DeviceCommands.h"

#include "app/ApplyCommands.h"
#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/DownloadService.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/Cp1252Case.h"
#include "platform/LocalClock.h"
#include "platform/UiService.h"
#include "platform/WindowMessages.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace {

constexpr std::uint32_t kMsgTreeUpdate = 1045;
// Posted to a window of another program, so the number has to agree with what that program
// expects.
constexpr std::uint32_t kMsgTakeOverDemo = 1081;

std::string DeviceCommandsT(int number) { return SettingsServices().TranslatorText(number); }

// Closes the status window on every way out of the scope, an exception included.
struct DeviceCommandsTStatusWindowGuard {
  DeviceCommandsTStatusWindowGuard(const std::string& caption, int lines) { OpenStatusWindow(caption, lines); }
  ~DeviceCommandsTStatusWindowGuard() { CloseStatusWindow(); }
};

// The system holding the logger and its 1-based id (0 when none).
int SystemIndexOf(TLoggerSystemCollection& systems, const TBasicLogger* logger) {
  // Walks the live collection, so the callers hold its lock during the call.
  for (int s = 1; s <= systems.Count(); ++s)
    if (TLoggerSystem* system = systems.GetLoggerSystem(s); system && system->Holds(logger)) return s;
  // Callers either test for 0 or pass it to GetLoggerSystem and test the pointer they get.
  return 0;
}

}  // namespace

// Fills the hooks with their default functions. One of them captures this, so the object must stay
// at its address while the hooks are in use.
TDeviceCommands::TDeviceCommands(TMainWindowStart& Window, TApplyCommands& Apply) : w_(Window), apply_(Apply) {
  hooks_.Now = [] { return platform::LocalNow(); };
  // Without a Translator the path is empty, and the download's demo check then finds nothing.
  hooks_.EventPath = [] { return Translator ? Translator->EventPath() : std::string(); };
  hooks_.FindAnalysisWindow = [] {
    return static_cast<std::int64_t>(platform::FindWindowOfOtherProgram("TFrmMivo"));
  };
  hooks_.RemoveAllSystems = [this] { RemoveAllSystemsDefault(); };
}

void TDeviceCommands::RemoveAllSystemsDefault() {
  // Selection and nodes go first, so the tree does not point at systems being removed. Removing
  // the last system each time leaves the indices of the others unchanged.
  w_.RemoveFromCollection([&](TLoggerSystemCollection& collection) {
    w_.Tree.Selected = nullptr;
    w_.Tree.Clear();
    while (collection.Count() > 0) collection.RemoveLoggerSystem(collection.Count());
  });
}

// True only when this call started the polling. The result is meant for StopPollingLater, so that
// polling which was already running is not ended by a command.
bool TDeviceCommands::StartPollingForCommand() {
  if (w_.Comm.PollingRunning()) return false;
  w_.Comm.ThreadButtonClick();
  if (w_.View()) w_.View()->SetPollingShown(w_.Comm.PollingRunning());
  return true;
}

void TDeviceCommands::StopPollingLater(bool StartedForCommand) {
  // Stops nothing here; it only enables the timer.
  if (StartedForCommand) w_.ReleaseComTimerEnabled = true;
}

// Works in stages: refuse a demo event, pick and check the system under the lock, ask without the
// lock, then refresh the loggers and download with the search suspended.
void TDeviceCommands::DownloadButtonClick() {
  // Upper-cased first, so the folder is found in whatever letter case it is written.
  if (platform::Cp1252UpperText(hooks_.EventPath()).find("DEMODATA") != std::string::npos) {
    if (const std::int64_t analysis = hooks_.FindAnalysisWindow()) {
      platform::PostWindowMessage(static_cast<platform::WindowHandle>(analysis), kMsgTakeOverDemo, 0, 0);
      w_.EndProgram(0);
    } else {
      platform::Ui().ShowMessage(
          "Demo event selected!\r\rDownload not possible.\rPlease choose a different event in Palvane!");
    }
    return;
  }
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!w_.Tree.Selected || !systems) return;
  StartPollingForCommand();
  TObjectId systemId;
  int systemIndex = 0;
  bool downloadable = false;
  std::string question;
  {
    // Id, index and question text are copied out in this block, so the lock is not held while the
    // user thinks or the download runs.
    auto lock = systems->Lock();
    TBasicLogger* logger = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
    if (!logger) return;
    systemIndex = SystemIndexOf(*systems, logger);
    TLoggerSystem* system = systems->GetLoggerSystem(systemIndex);
    if (!system || system->LoggerAnzahl() == 0) return;
    TBasicLogger* main = system->GetLogger(-1);
    // The system's main logger decides, not the selected one: it must not be connected over CAN
    // and must have a recording start address.
    downloadable = main && !main->IsConnectedOverCan() && IsRecordingStartAdress(main->LoggerAdresse());
    // The user is asked only when another logger than the main one is selected, because the
    // download covers the whole system. In kit mode there is no question.
    if (downloadable && !w_.Tree.ActAsKitSystem && logger != main)
      question = DeviceCommandsT(3030000) + " " + logger->LoggerName() + " " + DeviceCommandsT(3030001) + "\r\r" + DeviceCommandsT(3030002) + " " +
                 main->LoggerName() + " " + DeviceCommandsT(3030003);
    systemId = SystemObjectId(*systems, *system);
  }
  if (!downloadable) {
    platform::Ui().ShowMessage(DeviceCommandsT(3002000) + "\r\r" + DeviceCommandsT(3002001), platform::MessageKind::Warning);
    return;
  }
  if (!question.empty() && !platform::Ui().AskYesNo(question, false)) return;
  {
    // While the search is suspended, UpdateAllLoggers reads the devices directly instead of only
    // setting flags, so the settings are fresh before the download begins.
    TSuspendGuard suspend;
    UpdateAllLoggers();
    if (w_.Tree.ActAsKitSystem && w_.View()) w_.View()->KitFrameGetData();
    // A failed download does not leave the method: the tree and view updates below still run.
    try {
      DownloadService().DownloadLoggerSystem(systemId, SearchSuspendStack.Suspended());
    } catch (const std::exception& e) {
      // Logged and told: the user waits for a measurement that is not there.
      const std::string text = std::string("The download ended with an error: ") + e.what();
      ProtError(text);
      platform::Ui().ShowMessage(text, platform::MessageKind::Error);
    }
  }
  if (w_.View()) {
    if (w_.ActivePage == "KanalGruppenSeite") w_.View()->RefreshLiveValues();
  }
  w_.HandleWindowMessage(kMsgTreeUpdate, systemIndex, 0);
  if (w_.View()) w_.View()->ShowAutoSendWindow();
}

// In kit mode the download rule applies and the system's loggers with a recording start address
// are emptied; otherwise it is just the selected logger, whatever its address.
void TDeviceCommands::EmptyButtonClick() { ExecuteEmptyButtonClick(true, false, w_.Tree.ActAsKitSystem, false); }

// Collects the ids of the loggers to empty under the lock, asks the user if wanted, and then
// handles them one by one.
void TDeviceCommands::ExecuteEmptyButtonClick(bool AskUser, bool ClearSelected, bool IsDownloadClear,
                                              bool ClearAnyDevice) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  // With GetEmptyLoggerAfterDownload false nothing happens, even when the call comes from the
  // button.
  if (!w_.Tree.Selected || !GetEmptyLoggerAfterDownload() || !systems) return;
  const bool started = StartPollingForCommand();
  std::vector<TObjectId> toClear;
  {
    auto lock = systems->Lock();
    TBasicLogger* target = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
    TLoggerSystem* system = target ? systems->GetLoggerSystem(SystemIndexOf(*systems, target)) : nullptr;
    if (!system || system->LoggerAnzahl() == 0) {
      // Each exit after the start of polling has to pass here, or polling begun for this command
      // would keep running.
      StopPollingLater(started);
      return;
    }
    if (IsDownloadClear || w_.Tree.ActAsKitSystem) target = system->GetLogger(-1);
    for (const auto& l : system->LoggerImSystem) {
      const bool recording = IsRecordingStartAdress(l->LoggerAdresse());
      // Without AskUser and ClearSelected no logger is chosen here; then only the download rule on
      // the next line can choose one.
      bool clear = (AskUser || ClearSelected) ? l.get() == target : false;
      // Replaces the choice above. A kit system gives each logger with a recording start address;
      // otherwise those connected over CAN are left out as well.
      if (IsDownloadClear) clear = w_.Tree.ActAsKitSystem ? recording : !l->IsConnectedOverCan() && recording;
      // When nobody is asked, a logger without a recording start address is spared unless
      // ClearAnyDevice is set.
      if (clear && !ClearAnyDevice && !AskUser) clear = recording;
      if (clear) toClear.push_back(LoggerObjectId(*systems, *l));
    }
  }
  if (AskUser && !platform::Ui().AskYesNo(DeviceCommandsT(1000801), false)) {
    StopPollingLater(started);
    return;
  }
  for (const TObjectId& id : toClear) {
    // Pause and lock are taken anew for each logger, so both are released between two devices.
    TSuspendGuard suspend;
    auto lock = systems->Lock();
    // The question may have stood for a long time; a logger that has gone since is skipped.
    TBasicLogger* l = ResolveLogger(*systems, id);
    TLoggerDataSource* ds = l ? l->LoggerDataSource() : nullptr;
    if (!ds) continue;
    // Recording is switched off before the memory is emptied, and the memory pointer is read last
    // so that the setting shows the state afterwards.
    ds->SendAufzeichnungAus(l->Setting);
    ds->LeereSpeicher(l->Setting);
    if (w_.Tree.ActAsKitSystem) ds->Reset(l->LoggerAdresse(), -1);
    ds->ReadLoggerMemoryPointer(l->Setting);
  }
  w_.Tree.RefreshNodeTexts();
  w_.LoggerTreeChange();
  StopPollingLater(started);
}

// Reads the selected logger at once if the search is already suspended; otherwise it only sets
// flags and reads no device itself. The tree change at the end runs in either case, even without
// systems or a search thread.
void TDeviceCommands::UpdateAll(bool Complete) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (systems && CurrentSearchThread()) {
    if (Complete) systems->CompleteLoggerUpdate = true;
    if (SearchSuspendStack.Suspended()) {
      auto lock = systems->Lock();
      if (TBasicLogger* l = w_.Tree.GetLoggerFromNode(w_.Tree.Selected))
        if (l->LoggerDataSource()) l->LoggerDataSource()->ReadLoggerSetting(l->Setting);
    } else if (w_.Tree.GetLoggerFromNode(w_.Tree.Selected)) {
      TSuspendGuard suspend;
      systems->SingleLoggerUpdate = true;
    }
  }
  w_.LoggerTreeChange();
}

// The same two ways as UpdateAll, but the direct one goes through every logger of every system.
void TDeviceCommands::UpdateAllLoggers() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (systems && CurrentSearchThread()) {
    if (SearchSuspendStack.Suspended()) {
      auto lock = systems->Lock();
      for (int s = 1; s <= systems->Count(); ++s)
        if (TLoggerSystem* system = systems->GetLoggerSystem(s))
          for (const auto& l : system->LoggerImSystem)
            if (TLoggerDataSource* ds = l->LoggerDataSource()) {
              // Edits not yet applied are not read over: such a logger
              // has only its memory read.
              if (l->Setting.SettingChanged) {
                ds->ReadLoggerMemoryPointer(l->Setting);
                continue;
              }
              ds->ReadLoggerSetting(l->Setting);
              ds->ReadInterfaceSetting(l->Setting);
            }
    } else {
      // Both flags are set within one pause, so the search does not see the first without the
      // second.
      TSuspendGuard suspend;
      systems->SingleLoggerUpdate = true;
      systems->CompleteLoggerUpdate = true;
    }
  }
  w_.LoggerTreeChange();
}

// Reads what is still missing, for all loggers or only for those with a recording start address.
// The search stays suspended throughout, while the lock is taken per system and released before
// the tree is updated.
void TDeviceCommands::CompleteAllLoggers(bool All) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  TSuspendGuard suspend;
  for (int s = 1; s <= systems->Count(); ++s) {
    {
      auto lock = systems->Lock();
      TLoggerSystem* system = systems->GetLoggerSystem(s);
      if (!system) continue;
      for (const auto& l : system->LoggerImSystem)
        if (All || IsRecordingStartAdress(l->LoggerAdresse()))
          if (TLoggerDataSource* ds = l->LoggerDataSource()) ds->ReadRestOfIncompleteLogger(l->Setting);
    }
    // The view is told only when the tree reports a change.
    if (w_.Tree.UpdateLoggerTree(s) && w_.View()) w_.View()->TreeChanged();
  }
}

// Checks under a first lock whether something is missing, shows cursor and window without the
// lock, and reads under a second one.
void TDeviceCommands::CompleteSelectedLogger(bool WithStatusWindow) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  int address = 0;
  bool missing = false;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
    if (!l) return;
    const TSetting& s = l->Setting;
    // One unread part of the four is enough.
    missing = !s.LoggerRead || !s.InterfaceRead || !s.ChannelRead || !s.TableRead;
    address = l->LoggerAdresse();
  }
  // A logger read completely shows neither cursor nor window.
  const bool status = WithStatusWindow && missing;
  if (missing) SetWaitCursor(true);
  if (status) {
    OpenStatusWindow(DeviceCommandsT(1000003), 1);
    // Only the low byte is shown: address 0x112 appears as 0x12.
    ShowStatusLine(1, DeviceCommandsT(1000004) + " 0x" + IntToHexText(address & 0xFF, 2));
  }
  // Stays 0 when the logger has gone, and the tree is then left alone.
  int index = 0;
  {
    TSuspendGuard suspend;
    {
      auto lock = systems->Lock();
      // Looked up again under the lock: the logger may have gone meanwhile.
      TBasicLogger* l = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
      if (l) {
        if (TLoggerDataSource* ds = l->LoggerDataSource()) ds->ReadRestOfIncompleteLogger(l->Setting);
        index = SystemIndexOf(*systems, l);
      }
    }
    if (index > 0 && w_.Tree.UpdateLoggerTree(index) && w_.View()) w_.View()->TreeChanged();
  }
  if (status) CloseStatusWindow();
  if (missing) SetWaitCursor(false);
}

// Works on a given id instead of the selection, so it can also serve a node that is only about to
// be selected or expanded.
void TDeviceCommands::RefreshLogger(const TObjectId& Logger, bool WithStatusWindow) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems || Logger.Empty()) return;
  int address = 0;
  {
    auto lock = systems->Lock();
    const TBasicLogger* l = ResolveLogger(*systems, Logger);
    if (!l) return;
    const TSetting& s = l->Setting;
    // LoggerRead is not asked for here, unlike in CompleteSelectedLogger.
    if (s.InterfaceRead && s.ChannelRead && s.TableRead) return;
    address = l->LoggerAdresse();
  }
  SetWaitCursor(true);
  if (WithStatusWindow) {
    OpenStatusWindow(DeviceCommandsT(1000003), 1);
    ShowStatusLine(1, DeviceCommandsT(1000004) + " 0x" + IntToHexText(address & 0xFF, 2));
  }
  {
    TSuspendGuard suspend;
    int index = 0;
    {
      auto lock = systems->Lock();
      // Looked up again: the logger may have gone before the pause.
      if (TBasicLogger* l = ResolveLogger(*systems, Logger)) {
        TLoggerDataSource* ds = l->LoggerDataSource();
        // The name is touched only after a successful read; after a failed one the marker stays.
        if (ds && ds->ReadRestOfIncompleteLogger(l->Setting)) {
          // The search named the device it could not read whole after its
          // address; read whole now, it has its own name again (the marker
          // would otherwise reach the device with the next Apply).
          const std::string marker = "_0x" + IntToHexText(address & 0xFF, 2);
          // With address 0x12, "Box_0x12" becomes "Box", in either letter case. A name that is
          // nothing but the marker is kept, so the name cannot become empty.
          const std::string name = l->LoggerName();
          if (name.size() > marker.size() &&
              platform::Cp1252UpperText(name.substr(name.size() - marker.size())) == platform::Cp1252UpperText(marker))
            l->SetLoggerName(name.substr(0, name.size() - marker.size()));
        }
        // Set after a failed read too, so the tree also shows what was read in part.
        index = SystemIndexOf(*systems, l);
      }
    }
    if (index > 0 && w_.Tree.UpdateLoggerTree(index) && w_.View()) w_.View()->TreeChanged();
  }
  if (WithStatusWindow) CloseStatusWindow();
  SetWaitCursor(false);
}

bool TDeviceCommands::BranchOfLoggerReadInPart(const TTreeNode* Node) const {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  // Other node kinds are answered without taking the lock.
  if (!Node || !systems || (Node->Kind != nodekind::Channels && Node->Kind != nodekind::Interfaces)) return false;
  auto lock = systems->Lock();
  const TBasicLogger* l = w_.Tree.GetLoggerFromNode(Node);
  return l && !(l->Setting.InterfaceRead && l->Setting.ChannelRead);
}

// True means a read was tried, not that it succeeded. The check has released its lock before
// RefreshLogger takes its own.
bool TDeviceCommands::LoggerTreeChanging(const TTreeNode* Node) {
  if (w_.Tree.IgnoreChange || !BranchOfLoggerReadInPart(Node)) return false;
  RefreshLogger(w_.Tree.LoggerIdOfNode(Node), true);
  return true;
}

// Acts only on a node with exactly one child. The result is the node itself after a read, its only
// child, or null when there is nothing to do.
TTreeNode* TDeviceCommands::LoggerTreeExpanding(TTreeNode* Node) {
  if (!Node || Node->Children.size() != 1) return nullptr;
  const int k = Node->Kind;
  TTreeNode* only = Node->Children.front().get();
  if (k == 13 || k == 14 || k == 15 || k == 18 || (k >= 39 && k <= 44) || k == 47 || k == 48) {
    // With a Channels node selected, expanding starts no read.
    if (w_.Tree.Selected && w_.Tree.Selected->Kind == nodekind::Channels) return nullptr;
    RefreshLogger(w_.Tree.LoggerIdOfNode(Node), true);
    return Node;
  }
  if (k == nodekind::Interfaces || k == nodekind::FileLogger) return only;
  if (k == nodekind::CanIn) {
    // The child is opened in any case but returned only when its parent is the selected node.
    only->Expanded = true;
    return w_.Tree.Selected == Node ? only : nullptr;
  }
  return nullptr;
}

// Finds the system that shares the selected logger's data source, reads its loggers completely and
// updates the tree.
TLoggerSystem* TDeviceCommands::ConnectionMatrixSystem() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return nullptr;
  TSuspendGuard suspend;
  int index = 0;
  TLoggerSystem* found = nullptr;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
    if (!l || !l->LoggerDataSource()) return nullptr;
    // The loop goes on after a match, so if several systems share the data source the last one
    // counts.
    for (int s = 1; s <= systems->Count(); ++s)
      if (TLoggerSystem* system = systems->GetLoggerSystem(s); system && system->LoggerDataSource() == l->LoggerDataSource()) {
        found = system;
        index = s;
      }
    if (!found) return nullptr;
    for (const auto& logger : found->LoggerImSystem)
      if (TLoggerDataSource* ds = logger->LoggerDataSource()) ds->ReadRestOfIncompleteLogger(logger->Setting);
  }
  if (w_.Tree.UpdateLoggerTree(index) && w_.View()) w_.View()->TreeChanged();
  // The collection still owns the system, so the pointer holds only as long as the system stays in
  // it.
  return found;
}

// Sends the zero request once per system, where the data source is a TLDataSourceComm, and then
// reads the channels of each logger again.
void TDeviceCommands::AutoZeroButtonClick() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  const bool started = StartPollingForCommand();
  bool removeAll = false;
  {
    // Destroyed in reverse order: the lock is released first, then the pause ends, and the status
    // window closes last.
    DeviceCommandsTStatusWindowGuard status(DeviceCommandsT(1000003), 1);
    ShowStatusLine(1, DeviceCommandsT(1000004));
    TSuspendGuard suspend;
    auto lock = systems->Lock();
    for (int s = 1; s <= systems->Count() && !removeAll; ++s) {
      TLoggerSystem* system = systems->GetLoggerSystem(s);
      if (!system) continue;
      if (auto* comm = dynamic_cast<TLDataSourceComm*>(system->LoggerDataSource())) comm->PleaseZero();
      for (const auto& l : system->LoggerImSystem) {
        TLoggerDataSource* ds = l->LoggerDataSource();
        if (!ds) continue;
        // Repeats until the read succeeds or the user declines. The break leaves only this loop;
        // removeAll then ends the two outer ones.
        while (!ds->ReadChannelsAfterAutoZero(l->Setting, "")) {
          const std::string text = "Could not read channels of " + l->LoggerName() + " after auto zero!";
          ProtError(text);
          if (!platform::Ui().AskYesNo(text + "\r\rTry again?", true)) {
            removeAll = true;
            break;
          }
        }
        if (removeAll) break;
      }
    }
  }
  if (removeAll) {
    // Done after the block, when lock and pause are released.
    hooks_.RemoveAllSystems();
  } else if (w_.ActivePage == "EinzelKanalSeite") {
    w_.LoggerTreeChange();
  }
  StopPollingLater(started);
  if (!removeAll) w_.LoggerTreeChange();
}

// Writes the computer's time into the selected logger's setting; the device receives it through
// the Apply at the end.
void TDeviceCommands::ClockButtonClick() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  // What the user typed goes in first; the page then shows the new clock,
  // so that Apply's store of the page cannot put the old one back.
  if (w_.View()) w_.View()->StoreEditors(true);
  {
    auto lock = systems->Lock();
    TBasicLogger* l = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
    if (!l) return;
    const auto now = hooks_.Now();
    // Splits the time at midnight: 5 March 2024, 07:08:09 gives the texts 2024, 3, 5 and 7, 8, 9,
    // without leading zeros.
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{now - day};
    TLoggerTimeRec& t = l->Setting.LoggerSetting.TimeRec;
    t.YearStr = std::to_string(static_cast<int>(date.year()));
    t.MonthStr = std::to_string(static_cast<unsigned>(date.month()));
    t.DayStr = std::to_string(static_cast<unsigned>(date.day()));
    t.HourStr = std::to_string(time.hours().count());
    t.MinStr = std::to_string(time.minutes().count());
    t.SecStr = std::to_string(time.seconds().count());
    // Also keeps UpdateAllLoggers from reading the old setting over the new time.
    l->Setting.SettingChanged = true;
  }
  if (w_.View()) w_.View()->ReloadShownEditors();
  apply_.ApplyButtonClick();
}

// Switches the main logger of the selected logger's system, whichever of its loggers is selected.
// A missing link in the chain of lookups ends the call without a message.
void TDeviceCommands::Recording(bool Start) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  TSuspendGuard suspend;
  auto lock = systems->Lock();
  TBasicLogger* l = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
  TLoggerSystem* system = l ? systems->GetLoggerSystem(SystemIndexOf(*systems, l)) : nullptr;
  TBasicLogger* main = system ? system->GetLogger(-1) : nullptr;
  TLoggerDataSource* ds = main ? main->LoggerDataSource() : nullptr;
  if (!ds) return;
  if (Start) ds->SendAufzeichnungEin(main->Setting);
  else ds->SendAufzeichnungAus(main->Setting);
  ProtWrite("Recording of logger " + main->LoggerName() + (Start ? " started by user!" : " stopped by user!"));
}

void TDeviceCommands::LoginButtonClick() {
  SetFullLogIn(!GetFullLogIn());
  // The tree keeps its own copy of the mode, which has to follow the setting.
  w_.Tree.FullLogIn = GetFullLogIn();
  w_.UpdateStatusBar();
}

// The ampersand makes D the access key in both captions.
std::string TDeviceCommands::DownloadCaption() { return MemoryDumpMode ? "Memory&dump" : "&Download"; }

std::string TDeviceCommands::MemoryDumpInfo() {
  return MemoryDumpMode ? "Next download will be memorydump!" : "Next download will be normal!";
}

void TDeviceCommands::SwitchMemoryDump(bool Meldung) {
  // Flipped first, because the caption and the message are both built from the new mode.
  MemoryDumpMode = !MemoryDumpMode;
  if (w_.View()) w_.View()->SetDownloadCaptions(DownloadCaption(), MemoryDumpMode);
  if (Meldung) platform::Ui().ShowMessage(MemoryDumpInfo());
}
