/*
 * Does the main window's work without its widgets: starting and stopping the communication,
 * timers, posted messages and menu commands, with the display reached through a TMainWindowView.
 * Create comes first, then Activate, whose event leads to StartCommunication; after that
 * HandleWindowMessage spreads what is posted to the Message and Event methods.
 * RemoveFromCollection shows the pattern for changing loggers: release the editors, pause the
 * search, lock the collection. RemoveLoggerOfNode and StartAutoDownload remember loggers by id
 * across boxes and downloads. Flags such as InSearch, DownloadRunning and AutoDownloadMode decide
 * what may run.
 */
#include "app/MainWindowStart.h"

#include "app/ProgramStart.h"
#include "app/SettingFiles.h"
#include "app/StartValues.h"
#include "app/StatusTexts.h"
#include "comm/AddressDialogs.h"
#include "comm/BasicLogger.h"
#include "comm/CopyRunState.h"
#include "comm/DeviceProtocol.h"
#include "comm/DownloadService.h"
#include "comm/LinkHelpers.h"
#include "comm/LoggerViews.h"
#include "comm/LDataSourceComm.h"
#include "comm/MainWindowTexts.h"
#include "comm/MessageNotModal.h"
#include "comm/SettingReadSteps.h"
#include "comm/ShadowSetting.h"
#include "editors/logger/CommParamsDialog.h"
#include "editors/logger/ReSearch.h"
#include "frame/ProcessExitCode.h"
#include "frame/StatusWindow.h"
#include "frame/HelperLibraries.h"
#include "settings/ChannelValues.h"
#include "platform/Cp1252Case.h"
#include "platform/DelphiMath.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"

#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/ProcessExitCode.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "comm/ComPortScan.h"
#include "comm/MainThreadPump.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"
#include "comm/TcpSearch.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

#include <QObject>
#include <QElapsedTimer>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

// Numbers that HandleWindowMessage sorts by. The senders post the same numbers, 1028 even to other
// programs, so one cannot be changed on this side alone.
constexpr std::uint32_t kMsgReReadMivo = 1028;
constexpr std::uint32_t kMsgAutoDownload = 1029;
constexpr std::uint32_t kMsgRefreshTexts = 1031;
constexpr std::uint32_t kMsgSystemChangedStart = 1045;
constexpr std::uint32_t kMsgLiveValues = 1047;
constexpr std::uint32_t kMsgMainRate = 1050;
constexpr std::uint32_t kMsgAfterSystemChanged = 1053;
constexpr std::uint32_t kMsgPictureElement = 1054;
constexpr std::uint32_t kMsgFormulaError = 1055;
constexpr std::uint32_t kMsgDecompressor = 1056;
constexpr std::uint32_t kMsgSettingCheck = 1057;
constexpr std::uint32_t kMsgReloadSettings = 1064;
constexpr std::uint32_t kMsgRestoreApplication = 1125;

// Used until SetView gives a real view and again after SetView(nullptr), so view_ is never null
// and calls through it need no test.
TMainWindowView& NoView() {
  static TMainWindowView view;
  return view;
}

std::string MainWindowStartT(int number) { return SettingsServices().TranslatorText(number); }  // texts listed in the English language file

// Only the low byte is passed on, so 0x121 shows as 21.
std::string MainWindowStartHex2(std::int64_t v) { return IntToHexText(static_cast<int>(v & 0xFF), 2); }

}  // namespace

// Splits at the last underscore: "Out_7" gives kind 2 and Number 7, "PAGE" alone gives kind 1 and
// Number 0. The word is compared in upper case. An unknown word gives 0, which Message1054 takes
// as nothing to do.
int TextToElementKind(const std::string& Text, int& Number) {
  Number = 0;
  const std::size_t at = Text.rfind('_');
  const std::string word = platform::Cp1252UpperText(at == std::string::npos ? Text : Text.substr(0, at));
  if (at != std::string::npos) Number = TextToInt(Text.substr(at + 1));
  if (word == "PAGE") return 1;
  if (word == "OUT") return 2;
  if (word == "ANALOG") return 3;
  if (word == "DIGITAL") return 4;
  if (word == "CANINT") return 5;
  return 0;
}

namespace {

// Without a Translator there is nothing to fill the placeholder, so the name is put behind the
// plain text.
std::string TextWithFile(int number, const std::string& file) {
  const std::string name = platform::PathToText(file);
  if (Translator) return Translator->GetStringConstantWithPlaceHolders(number, name);
  return SettingsServices().TranslatorText(number) + " " + name;
}

// The working folder of another program of this user, empty when unknown.
std::string WorkingFolderOf(int pid) {
  std::error_code ec;
  // The link goes away with the process and may be unreadable for us; both end in the error code
  // and so in the empty text.
  auto cwd = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec);
  return ec ? std::string() : cwd.string();
}

}  // namespace

TMainWindowStart::TMainWindowStart(platform::WindowHandle window, std::vector<std::string> args)
    : view_(&NoView()), window_(window), args_(std::move(args)) {}

void TMainWindowStart::SetView(TMainWindowView* View) { view_ = View ? View : &NoView(); }

void TMainWindowStart::Post(std::uint32_t Msg, std::int64_t WParam, std::int64_t LParam) {
  platform::PostWindowMessage(window_, Msg, WParam, LParam);
}

void TMainWindowStart::ShowText(const std::string& Text) { ShowMessageHidingStatus(Text); }

TMainWindowStart::~TMainWindowStart() = default;

std::string TMainWindowStart::MainCaption(const std::string& programBaseName, const std::string& version) {
  std::string text = programBaseName;
  // The two known names get a fixed spelling whatever case the file name has; other names stay as
  // they are.
  if (SameTextNoCase(text, "Telvano")) text = "Telvano";
  else if (SameTextNoCase(text, "Halvex")) text = "Halvex";
  return text + " " + version;
}

// For each window class this process is asked before other programs, and at most one window gets
// the message. It is posted, so a sibling that does not answer cannot hold up the saving. The
// number is kMsgReReadMivo, which Message1028 handles here.
void TellSiblingsMivoChanged(TCustomIniFile*) {
  for (const char* cls : {"TFrmMivo", "TFAnalyzer", "TfHandleZorqStickMain", "TfDecompressZorqMain"}) {
    platform::WindowHandle h = platform::FindWindowInProcess(cls);
    if (!h) h = platform::FindWindowOfOtherProgram(cls);
    if (h) platform::PostWindowMessage(h, 1028, 0, 0);
  }
}

bool TMainWindowStart::Create() {
  // Warns once when the data folder is missing (downloads need it).
  CheckDataDirectory(DataDirWarned);
  // Whenever the program writes "Mivo.ini", the family's programs read it again.
  if (Translator && Translator->IniFile) Translator->IniFile->SetChangesMadeCallBackProc(&TellSiblingsMivoChanged);
  // Ports present now; Bluetooth ports count only when they are searched.
  TPortSet& present = PresentPorts();
  // present refers to the program-wide set. Emptied, it leaves the check nothing from before to
  // compare with; of the results only the count is used here.
  present.reset();
  TPortSet lost, added;
  int count = 0;
  CheckComPortChanges(present, GetSearchOnBlueTooth() ? TPortSet() : BluetoothPorts(), lost, count, added);
  ProtWrite(std::to_string(count) + " COM ports available!");

  // Runs before ApplyEventArguments further down, so what the command line sets is not overwritten
  // by this reading.
  ReadEventAndMaster();
  Switches = EvaluateCommandLine(args_);
  if (Switches.AutoDownload) {
    AutoDownloadMode = true;
    if (GetShowTimer()) ShowDockedClock();
  }
  if (Switches.AutoStartTeleServer) AutoStartTeleServerFlag = true;
  if (Switches.Empty) EmptyAfterFind = true;
  // 0 means that the command line named no start type; the value set before is kept then.
  if (Switches.StartType != 0) StartType = Switches.StartType;
  // The exit code is stored before the return, so the caller only has to end the program on false.
  if (!ApplyEventArguments(Switches)) {
    SetProcessExitCode(kExitEventFolderMissing);
    return false;
  }
  return true;
}

// Does its work on the first activation only. If at least one setting file opened, the search
// stays paused; otherwise the normal start is posted and so runs from the message loop after this
// method.
void TMainWindowStart::Activate() {
  if (!First) return;
  bool announced = false;
  int opened = 0;
  for (const auto& arg : args_) {
    const auto file = SettingFileOfArgument(arg);
    if (!file) continue;
    // The event comes only when an argument really names a setting file, and once for all of them.
    // It leads to StartCommunication(false), so no port scan delays the files.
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


void TMainWindowStart::HandleCopyData(std::string_view bytes, int senderPid) {
  // A download runs: hand-overs are ignored.
  if (DownloadRunning) return;
  // The sender's folder is read now: it may have ended when the names open.
  const std::string base = senderPid > 0 && senderPid != ::getpid() ? WorkingFolderOf(senderPid) : std::string();
  for (const auto& part : SplitHandOverText(bytes)) {
    auto file = SettingFileOfArgument(part);
    if (!file) continue;
    std::string path = platform::NativePath(*file);
    // A relative name belongs to the sender's folder and not to ours: "a.cfg" from a sender
    // working in /data/x becomes "/data/x/a.cfg". When the sender's folder is unknown the name
    // stays as it is.
    if (!base.empty() && !path.empty() && path[0] != '/') path = base + "/" + path;
    queued_.push_back(std::move(path));
  }
  ScheduleQueuedFiles();
}

void TMainWindowStart::ScheduleQueuedFiles() {
  if (QueuedFileCount() == 0) return;
  // The context object of the timer: destroyed together with this object, it drops a pending shot,
  // which would otherwise use a dead this.
  if (!scheduler_) scheduler_ = std::make_unique<QObject>();
  // A hand-over that arrives while names are still being opened starts a second chain of shots.
  // Both take from the same queue, and a chain that finds it empty stops.
  QTimer::singleShot(0, scheduler_.get(), [this] {
    // A turn of the loop opens at most 200 names and for about 20 ms at
    // most, however long one takes to read and place: the window keeps
    // answering between the turns.
    constexpr std::size_t kChunk = 200;
    QElapsedTimer turn;
    turn.start();
    bool more = true;
    // One name per call, so the clock is read after each of them. A false from OpenQueuedFiles
    // ends the loop and, through more, the chain of shots as well.
    for (std::size_t n = 0; more && n < kChunk && turn.elapsed() < 20; ++n) more = OpenQueuedFiles(1);
    if (more) ScheduleQueuedFiles();
  });
}

// queuedDone_ is the index of the next name. Taken names stay in the vector until the last one is
// done, so nothing has to be moved up. Returns true while names are left.
bool TMainWindowStart::OpenQueuedFiles(std::size_t count) {
  for (std::size_t n = 0; n < count && queuedDone_ < queued_.size(); ++n) {
    // Taken off the queue first: a message box of OpenSettingFile runs a
    // nested loop in which the next chunk may run.
    const std::string file = std::move(queued_[queuedDone_++]);
    OpenSettingFile(file);
  }
  if (queuedDone_ < queued_.size()) return true;
  // A nested turn may have finished and cleared the queue already; this test keeps the callback
  // from running a second time for the same hand-over.
  if (!queued_.empty()) {
    queued_.clear();
    queuedDone_ = 0;
    if (OnQueuedFilesOpened) OnQueuedFilesOpened();
  }
  return false;
}

// The key is in upper case, so two spellings of a name count as one file. openedKeys_ and
// OpenedFiles have to change together: the one is for the look-up, the other keeps the names as
// given. A file that is already open returns false as well, so Activate does not count it twice.
bool TMainWindowStart::OpenSettingFile(const std::string& file, bool WasA2LImport) {
  const std::string key = platform::Cp1252UpperText(file);
  if (openedKeys_.count(key)) {
    // Open as long as its file logger is there: one removed from the tree
    // opens again.
    TLoggerSystemCollection* systems = Comm.Systems();
    if (systems) {
      auto lock = systems->Lock();
      if (!FileLoggerOfFile(*systems, file).Empty()) return false;
    }
    openedKeys_.erase(key);
    std::erase_if(OpenedFiles, [&](const std::string& f) { return platform::Cp1252UpperText(f) == key; });
  }
  if (!FileExistsText(file)) {
    ShowMessageHidingStatus(TextWithFile(4000600, file));
    return false;
  }
  // told comes back from the reading and says whether a box about the failure was shown already.
  // The file is entered in both lists only after success, so a failed one can be tried again.
  bool told = false;
  if (Comm.OpenFileLogger(file, &told, WasA2LImport) == 0) {
    // One box: the reading may have said why already.
    if (!told) ShowMessageHidingStatus("The setting file " + platform::PathToText(file) + " could not be read!");
    return false;
  }
  ProtWrite("Opening setting file " + LogPath(file));
  OpenedFiles.push_back(file);
  openedKeys_.insert(key);
  return true;
}

void TMainWindowStart::StartCommunication(bool WithScan) {
  FlushArpCache();
  // False until the end of this method: CloseQuery refuses to close the window in between.
  Initialized = false;
  view_->ReleaseEditors();
  Tree.CodedExpand = false;
  Tree.StandardSort = true;
  Tree.InUpdate = false;
  // Clearing the tree loses the selection; while IgnoreChange is set, LoggerTreeChange returns at
  // once and does not act on that.
  Tree.IgnoreChange = true;
  Tree.Clear();
  Tree.IgnoreChange = false;
  NotWorkingCOM.clear();
  ActivePage = "LeerSeite";
  view_->ShowPage(ActivePage);
  bool scanned = false;
  // A scan needs serial communication, a blank port entry, a caller that wants it and a counter of
  // 0. Callers that want a scan in any case set ComPortScanCount to 0 before, and ScanTimerTick
  // and ScanComPortsCommand blank the entry too.
  if (GetSerialCommunication() && ParamHandler &&
      Trim(ParamHandler->IniFile->ReadString("COM", "WINCOM_PORT", "")).empty() && WithScan &&
      ComPortScanCount == 0) {
    RunComPortScan();
    scanned = true;
  }
  Comm.AutoStartTeleServer = AutoStartTeleServerFlag;
  Comm.Start(scanned);
  Tree.ActAsKitSystem = GetActAsKitSystem();
  Tree.FullLogIn = GetFullLogIn();
  Tree.SetSystems(Comm.Systems());
  // The collection knows its tree nodes only as void pointers; through this callback the tree
  // removes a system's node itself and the view is told.
  if (Comm.Systems()) Comm.Systems()->DeleteSystemNode = [this](void* node) {
    Tree.DeleteNode(static_cast<TTreeNode*>(node));
    view_->TreeChanged();
  };
  view_->TreeChanged();
  UpdateStatusBar();
  UpdateMenus();
  CommunicationStarted = true;
  Initialized = true;
  // The server is not started here but by AutoTeleServerTimerTick, which waits until the search
  // for devices has ended.
  if (AutoStartTeleServerFlag) AutoTeleServerTimerEnabled = true;
}

void TMainWindowStart::ShowDockedClock() {
  ClockDocked = true;
  if (OnShowDockedClock) OnShowDockedClock();
}

// Takes loggers out of the collection by way of Remove. What could still point to them is let go
// first: views are closed, editors released and the last shown node is forgotten. Afterwards
// Apply, the tree and the page are brought in line with what is left.
void TMainWindowStart::RemoveFromCollection(const std::function<void(TLoggerSystemCollection&)>& Remove) {
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!systems) return;
  TLoggerViews::CloseAll();
  view_->ReleaseEditors();
  lastShownNode_ = nullptr;
  {
    // Pause first and lock second, in the order that LoggerTreeChange explains. The block ends
    // both before the view is told anything.
    TSuspendGuard suspend;
    auto lock = systems->Lock();
    Remove(*systems);
  }
  const bool anyChanged = AnyLoggerChanged();
  ApplyEnabled = anyChanged;
  view_->EnableApply(anyChanged);
  int count = 0;
  {
    auto lock = systems->Lock();
    count = systems->Count();
  }
  // A removal can shift the system numbers, so each remaining system is updated. The handler is
  // called directly, so the tree is up to date before the page is chosen below.
  for (int s = 1; s <= count; ++s) HandleWindowMessage(kMsgSystemChangedStart, s, 2);
  if (count == 0) {
    ActivePage = "LeerSeite";
    view_->ShowPage(ActivePage);
  }
  view_->TreeChanged();
  if (OnLoggersRemoved) OnLoggersRemoved();
}

bool TMainWindowStart::RemoveLoggerOfNode(TTreeNode* Node) {
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!systems || !Node) return false;
  // Taken before the question: the box runs a message loop, and the node or its logger may be gone
  // when the answer comes. The test and the removal both look the logger up again by this id.
  const TObjectId id = Tree.LoggerIdOfNode(Node);
  if (id.Empty()) return false;
  // The editors keep their logger until the answer: Cancel leaves them
  // showing it, and Yes applies what they hold.
  if (!AskApplyFirst([&] {
        auto lock = systems->Lock();
        TBasicLogger* l = ResolveLogger(*systems, id);
        return l && l->Setting.SettingChanged;
      }))
    return false;
  return RemoveLoggerOf(id);
}

// True means the caller may go on. That is so at once when nothing has changed or the answer is
// No. Yes applies and then asks AnyChanged once more, which is why the test is handed over as a
// function and not as a value.
bool TMainWindowStart::AskApplyFirst(const std::function<bool()>& AnyChanged) {
  if (!AnyChanged()) return true;
  switch (platform::Ui().AskYesNoCancel(MainWindowStartT(1300002), platform::Answer::Yes)) {
    case platform::Answer::Cancel: return false;
    case platform::Answer::No: return true;
    case platform::Answer::Yes:
      view_->ApplyButtonClick();
      // Only loggers whose settings reached their devices are removed.
      return !AnyChanged();
  }
  // Reached only by an answer outside the three above, which then counts like Cancel.
  return false;
}

bool TMainWindowStart::RemoveLoggerOf(const TObjectId& id) {
  if (!Comm.Systems() || id.Empty()) return false;
  bool removed = false;
  RemoveFromCollection([&](TLoggerSystemCollection& collection) {
    TBasicLogger* l = ResolveLogger(collection, id);
    if (!l) return;
    if (TTreeNode* loggerNode = Tree.FindNodeByData(id)) {
      if (TTreeNode* parent = loggerNode->Parent) {
        // The parent's mark stands for its children, so it is cleared only when no other logger
        // below it has unsent changes.
        bool otherChanged = false;
        for (const auto& sibling : parent->Children)
          if (sibling.get() != loggerNode)
            if (TBasicLogger* o = Tree.GetLoggerFromNode(sibling.get()); o && o->Setting.SettingChanged)
              otherChanged = true;
        if (!otherChanged) parent->Changed = false;
      }
      // Cleared before the node is deleted, so that Selected is not left pointing to it.
      Tree.Selected = nullptr;
      Tree.DeleteNode(loggerNode);
    }
    // The logger goes last: until here the tree could still find the siblings' loggers, and l was
    // valid under the lock that RemoveFromCollection holds.
    collection.RemoveSingleLogger(l);
    removed = true;
  });
  return removed;
}

void TMainWindowStart::RestartSearch(bool Complete) {
  // The loggers are removed as Remove Logger removes them: never while a
  // download reads one of them.
  TLoggerSystemCollection* systems = DownloadRunning ? nullptr : Comm.Systems();
  if (systems) {
    std::vector<TObjectId> unknown;
    {
      auto lock = systems->Lock();
      // Ids are collected first and the loggers removed afterwards, because a removal changes the
      // counts and numbers these loops run on. Systems and loggers are numbered from 1.
      for (int s = systems->Count(); s >= 1; --s) {
        TLoggerSystem* system = systems->GetLoggerSystem(s);
        if (!system) continue;
        for (int i = system->LoggerAnzahl(); i >= 1; --i) {
          TBasicLogger* l = system->GetLogger(i);
          // Compared in upper case, so a name such as "Logger_0x21" or "unknown device" is found
          // in any spelling.
          const std::string name = platform::Cp1252UpperText(l->Setting.LoggerSetting.Name);
          if (name.find("_0X") != std::string::npos || name.find("UNKNOWN") != std::string::npos)
            unknown.push_back(LoggerObjectId(*systems, *l));
        }
      }
    }
    for (const TObjectId& id : unknown) {
      TTreeNode* node = Tree.FindNodeByData(id);
      if (node) {
        Tree.Selected = node;
        view_->SelectNode(node);
        // May ask about unsent changes. Cancel keeps this logger, and the loop goes on with the
        // next one.
        RemoveLoggerOfNode(node);
      } else {
        // A logger without a node of its own goes the same way.
        RemoveFromCollection([&](TLoggerSystemCollection& collection) {
          if (TBasicLogger* l = ResolveLogger(collection, id)) collection.RemoveSingleLogger(l);
        });
      }
    }
  }
  // Reached also without a collection and during a download; only the removal is left out then.
  Comm.RestartSearch(Complete);
}

// Views and editors are released even if no communication runs. The tree lets go of the systems
// before Comm.Stop, so that it does not reach into a collection that is being taken down.
void TMainWindowStart::StopCommunication() {
  TLoggerViews::CloseAll();
  view_->ReleaseEditors();
  if (!CommunicationStarted) return;
  Tree.SetSystems(nullptr);
  view_->TreeChanged();
  Comm.Stop();
  CommunicationStarted = false;
}

void TMainWindowStart::RestartCommunication() {
  StopCommunication();
  ComPortScanCount = 0;
  StartCommunication(true);
  // The thread is asked for after the start, so the pause is taken off the one that exists then.
  PopSearchSuspend(CurrentSearchThread());
}

void TMainWindowStart::EndProgram(int ExitCode) {
  // Stored before Terminate, so the code is in place whatever Terminate sets off.
  SetProcessExitCode(ExitCode);
  view_->Terminate();
}

void TMainWindowStart::UpdateStatusBar() {
  std::string mode;
  if (Comm.Systems()) {
    const bool autoUpdate = Comm.Systems()->AutoUpdate();
    // Download mode with auto-update shows text 1004001 followed by " / Auto-Update", auto-update
    // alone shows "Auto-Update", and without systems the mode stays empty.
    if (AutoDownloadMode) mode = MainWindowStartT(1004001) + (autoUpdate ? " / Auto-Update" : "");
    else if (autoUpdate) mode = "Auto-Update";
  }
  const std::string ports =
      PortStatusText(ParamHandler && ParamHandler->IniFile ? ParamHandler->IniFile->ReadString("COM", "WINCOM_PORT", "") : "",
                     PresentPorts(), GetSerialCommunication(), GetTCPCommunication());
  // Panel 1 is left out on purpose of this method's values: only 0, 2 and 3 are worked out here,
  // so a text standing in panel 1 is kept.
  StatusPanels[0] = FirstPanelText(GetFullLogIn(), ports, mode);
  StatusPanels[2] = EventPanelText(platform::PathToText(EventFolder), {});
  StatusPanels[3] = "Mastername: " + MasterName;
  view_->SetStatusPanel(0, StatusPanels[0]);
  view_->SetStatusPanel(2, StatusPanels[2]);
  view_->SetStatusPanel(3, StatusPanels[3]);
  // In download mode the caption belongs to event 7001, which blinks it, and must not be wiped
  // here.
  if (!AutoDownloadMode) view_->SetApplyPanelCaption("");
}

void TMainWindowStart::SaveLayout(const TWindowLayout& Layout, bool ShowDeviceGraphic) {
  if (!ParamHandler || !ParamHandler->IniFile) return;
  TSharedProtIniDatei& ini = *ParamHandler->IniFile;
  ini.BeginUpdate();
  ini.WriteInteger("Appearance", "Splitter", Layout.TreeWidth);
  // By internal column: a width moves with its column when the order changes.
  for (int i = 0; i < kGridColumnCount; ++i)
    if (Layout.ColOrder[static_cast<std::size_t>(i)] >= 0)
      ini.WriteInteger("Appearance", "GridColWidth" + IntToText(i), Layout.Widths[static_cast<std::size_t>(i)]);
  // The prefix makes the keys: "VarToolbar" gives "VarToolbarDocked", "VarToolbarTop" and so on.
  // LoadLayout spells the same keys out, so a change here needs one there.
  const struct {
    const char* prefix;
    const TToolbarPlace& place;
  } bars[] = {{"Toolbar", Layout.Main}, {"VarToolbar", Layout.Var}};
  for (const auto& b : bars) {
    const std::string p = b.prefix;
    ini.WriteBool("Appearance", p + "Docked", b.place.Docked);
    // A docked bar writes no place, so the place it last floated at stays in the file for the next
    // time it is undocked.
    if (b.place.Docked) continue;
    ini.WriteInteger("Appearance", p + "Top", b.place.Top);
    ini.WriteInteger("Appearance", p + "Left", b.place.Left);
    ini.WriteInteger("Appearance", p + "Width", b.place.Width);
  }
  ini.WriteBool("Appearance", "ShowDeviceGraphic", ShowDeviceGraphic);
  ini.EndUpdate();
}

TWindowLayout TMainWindowStart::LoadLayout(int DesignedTreeWidth, int ScreenWidth) const {
  TWindowLayout out;
  out.TreeWidth = LoadTreeWidth(DesignedTreeWidth);
  out.ColOrder = GridColumnOrder(ReadGridColumns());
  for (int i = 0; i < kGridColumnCount; ++i) out.Widths[static_cast<std::size_t>(i)] = GridColumnWidth(i);
  TSharedProtIniDatei* ini = ParamHandler ? ParamHandler->IniFile : nullptr;
  // Without an ini file each read returns its default, so the window still gets a complete layout.
  auto readInt = [&](const std::string& key, int def) { return ini ? ini->ReadInteger("Appearance", key, def) : def; };
  auto readBool = [&](const std::string& key, bool def) { return ini ? ini->ReadBool("Appearance", key, def) : def; };
  out.Main.Docked = readBool("ToolbarDocked", true);
  out.Main.Top = readInt("ToolbarTop", 0);
  out.Main.Left = readInt("ToolbarLeft", 0);
  out.Main.Width = readInt("ToolbarWidth", 800);
  out.Var.Docked = readBool("VarToolbarDocked", true);
  out.Var.Top = readInt("VarToolbarTop", 0);
  out.Var.Width = readInt("VarToolbarWidth", 100);
  // Read after the width, because the default puts the bar against the right edge: on a screen
  // 1920 wide with a width of 100 it starts at 1820.
  out.Var.Left = readInt("VarToolbarLeft", ScreenWidth - out.Var.Width);
  return out;
}

TMenuStates TMainWindowStart::MenuStates() const {
  TMenuStates m;
  m.Polling = Comm.PollingRunning();
  m.AutoUpdate = Comm.Systems() && Comm.Systems()->AutoUpdate();
  m.AutoDownload = AutoDownloadMode;
  m.ApplyVisible = !AutoDownloadMode;
  m.FilterDown = FilterActive;
  m.FullLogIn = GetFullLogIn();
  m.EmptySystemVisible = GetEmptyLoggerAfterDownload();
  // Group view and standard sort are opposites; ToggleGroupView sets StandardSort from the button
  // the same way round.
  m.GroupView = !Tree.StandardSort;
  m.TreeEditable = GetActAsKitSystem();
  // Both converters of the A2L import must be beside the program.
  const std::string folder = Translator ? Translator->AppPath() : std::string();
  // Looks beside the program for the bare name and for the name with ".exe", in any case. When the
  // program's folder is unknown nothing counts as present, and the import stays hidden.
  auto present = [&](const std::string& name) {
    if (folder.empty()) return false;
    for (const std::string& n : {name, name + ".exe"})
      if (FileExistsText(platform::PathToText(platform::ResolvePathNoCase(platform::NativePath(folder) + "/" + n))))
        return true;
    return false;
  };
  m.Asap2Visible = present("Ferrago") && present("Lisbane");
  return m;
}

void TMainWindowStart::UpdateMenus() { view_->ApplyMenuStates(MenuStates()); }

int TMainWindowStart::SidePanelWidth(int ClientWidth, int NotebookMinWidth, int SplitterWidth, int TreeWidth) const {
  // What is left after notebook, tree, two splitters and a margin of 10: 1200 - 500 - 2 * 4 - 200
  // - 10 gives 482. In a narrow window this can be negative; the line below returns no width under
  // 0.
  const int free = ClientWidth - NotebookMinWidth - 2 * SplitterWidth - TreeWidth - 10;
  return std::max(0, GetProtocolWidth(free));
}

bool TMainWindowStart::DockProtocolWindow(int Width, int Height, std::int64_t PanelHandle) {
  const platform::WindowHandle log = platform::FindWindowInProcess("TfProtZorqMain");
  if (!log) return false;
  // Help and log share one panel, so docking the log ends the help's place there. Nothing is
  // changed when no log window is found, as the method has returned by then.
  HelpDocked = false;
  SetHelpPanelActive(false);
  ProtocolDocked = true;
  if (ParamHandler && ParamHandler->IniFile) ParamHandler->IniFile->WriteBool("Appearance", "ProtocolDocked", true);
  // Both sizes share one argument, the width below and the height from bit 16 up: 300 by 400 gives
  // 300 + 400 * 65536 = 26214700. The height is widened to 64 bits before the multiplication, so
  // the product cannot overflow an int.
  platform::PostWindowMessage(log, 2023, Width + static_cast<std::int64_t>(Height) * 65536, PanelHandle);
  return true;
}

void TMainWindowStart::UndockProtocolWindow(std::int64_t PanelHandle) {
  const platform::WindowHandle log = platform::FindWindowInProcess("TfProtZorqMain");
  // The flag and the ini entry change only when the log is docked and its window can be told, so
  // they keep matching what the log window was last asked to do.
  if (!ProtocolDocked || !log) return;
  ProtocolDocked = false;
  if (ParamHandler && ParamHandler->IniFile) ParamHandler->IniFile->WriteBool("Appearance", "ProtocolDocked", false);
  platform::PostWindowMessage(log, 2024, 0, PanelHandle);
}

void TMainWindowStart::ProtocolPanelResized(int Width, int Height) {
  if (!ProtocolDocked && !HelpDocked) return;
  // Stored for the help panel as well, since both use the same width. Only a docked log window is
  // sent the new size.
  if (ParamHandler && ParamHandler->IniFile) ParamHandler->IniFile->WriteInteger("Appearance", "ProtocolWidth", Width);
  if (const platform::WindowHandle log = platform::FindWindowInProcess("TfProtZorqMain"); log && ProtocolDocked)
    platform::PostWindowMessage(log, 2025, Width + static_cast<std::int64_t>(Height) * 65536, 0);
}

int TMainWindowStart::LoadTreeWidth(int Designed) const {
  const int w = ParamHandler && ParamHandler->IniFile ? ParamHandler->IniFile->ReadInteger("Appearance", "Splitter", Designed)
                                                      : Designed;
  // Widths under 50 become 50, so a stored 0 does not open the window with an invisible tree.
  return w < 50 ? 50 : w;
}

// Asks the loggers' own flags and not the marks in the tree, as a logger may have no node of its
// own. Stops at the first changed one.
bool TMainWindowStart::AnyLoggerChanged() const {
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!systems) return false;
  auto lock = systems->Lock();
  for (int s = 1; s <= systems->Count(); ++s)
    if (TLoggerSystem* system = systems->GetLoggerSystem(s))
      for (const auto& l : system->LoggerImSystem)
        if (l->Setting.SettingChanged) return true;
  return false;
}

// Refuses during a start, a pending pause, a download and a search. On true it has already paused
// the search and handled the waiting messages, so a caller that goes on working instead of
// closing, as the two search buttons do, has to deal with that pause.
bool TMainWindowStart::CloseQuery() {
  const bool downloading = DownloadRunning.load();
  if (!Initialized || SuspendPending || downloading || InSearch) return false;
  if (AnyLoggerChanged()) {
    switch (platform::Ui().AskYesNoCancel(MainWindowStartT(1300002), platform::Answer::Yes)) {
      case platform::Answer::Cancel:
        return false;
      case platform::Answer::Yes:
        // Only settings that reached their devices let the window close; a
        // logger that kept its changes keeps the window open with its marks.
        view_->ApplyButtonClick();
        if (AnyLoggerChanged()) return false;
        break;
      case platform::Answer::No:
        break;
    }
  }
  PushSearchSuspend(CurrentSearchThread());
  ProcessMainThreadMessages();
  return true;
}

void TMainWindowStart::HandleDeviceChange(std::int64_t WParam, std::int64_t LParam) {
  if (!Comm.Systems() || InSearch || TeleServerRunning || TeleServerStarting || inDeviceChange_) return;
  // Only the value that the log line below calls DBT_DEVNODES_CHANGES is handled.
  if (WParam != 7) return;
  // Messages may be handled while this method runs, and a further report must not start it a
  // second time. Both ways out below set the flag back.
  inDeviceChange_ = true;
  ProtWrite("DBT_DEVNODES_CHANGES received! " + IntToText(GetMilliseconds()) + " LParam: " + IntToText(LParam));
  // StartSearchTimerTick counts from this moment, so each further report puts the new search off
  // again.
  DeviceChangeReceiveTime = GetMilliseconds();
  bool restartSearch = false, restartDownload = false;
  PushSearchSuspend(CurrentSearchThread());
  TPortSet lost, added;
  int count = 0;
  CheckComPortChanges(PresentPorts(), GetSearchOnBlueTooth() ? TPortSet() : BluetoothPorts(), lost, count, added);
  // Lists the ports for the log: ports 3 and 7 give "3, 7".
  auto numbers = [](const TPortSet& set) {
    std::string out;
    for (std::size_t i = 0; i < set.size(); ++i)
      if (set.test(i)) out += (out.empty() ? "" : ", ") + IntToText(static_cast<int>(i));
    return out;
  };
  // The serial data sources with their port numbers.
  auto serialSources = [&] {
    // The port number is made of all digits in the name: "COM12" gives 12. Sources without a port,
    // without a digit or with "TCP" in the name are left out. The lock ends with the return; the
    // pointers are used below while the search is paused.
    std::vector<std::pair<TLoggerDataSource*, int>> out;
    TLoggerSystemCollection* systems = Comm.Systems();
    auto lock = systems->Lock();
    for (int i = 1; i <= systems->DataSourceCount(); ++i) {
      auto* ds = dynamic_cast<TLDataSourceComm*>(systems->GetLoggerDataSource(i));
      const std::string name = ds && ds->Comm() ? ds->Comm()->CommName : std::string();
      if (!ds || name.find("TCP") != std::string::npos) continue;
      std::string digits;
      for (char c : name)
        if (c >= '0' && c <= '9') digits += c;
      if (!digits.empty()) out.emplace_back(ds, TextToInt(digits));
    }
    return out;
  };
  bool terminate = false;
  if (lost.any()) {
    ProtWrite("A port was released! COM: " + numbers(lost));
    if (GetSerialCommunication()) {
      for (auto [ds, n] : serialSources()) {
        // The number is checked before the set is asked about a port it has no place for.
        if (n < 0 || n > 255 || !lost.test(static_cast<std::size_t>(n))) continue;
        if (GetTerminateOnUSBRemoval()) {
          ProtWrite("Terminate on surprise USB removal: terminating!");
          terminate = true;
          break;
        }
        // The lost port is let go at once; taking up polling and automatic download again is left
        // to RestartAutoDLTimerTick.
        restartDownload = true;
        ds->ReleaseComInterface();
      }
    }
    UpdateStatusBar();
  }
  if (!terminate && added.any()) {
    NotWorkingCOM.clear();
    UpdateStatusBar();
    ProtWrite("A new port is created! COM: " + numbers(added));
    for (auto [ds, n] : serialSources()) {
      if (n < 0 || n > 255 || !added.test(static_cast<std::size_t>(n))) continue;
      if (Comm.PollingRunning()) ds->ReAssignComInterface();
      // A returned port whose source already serves a system needs only its interface back. One
      // that serves none may have a new device on it, which only a search can find.
      bool used = false;
      TLoggerSystemCollection* systems = Comm.Systems();
      auto lock = systems->Lock();
      for (int s = 1; s <= systems->Count() && !used; ++s)
        used = systems->GetLoggerSystem(s)->LoggerDataSource() == ds;
      if (!used) restartSearch = true;
    }
  }
  PopSearchSuspend(CurrentSearchThread());
  if (terminate) {
    inDeviceChange_ = false;
    EndProgram(1);
    return;
  }
  // Only flags are set here. The timer ticks do the work later, when this message is finished and
  // the ports have settled.
  if (restartSearch && !AutoDownloadMode) StartSearchTimerEnabled = true;
  if (restartDownload) {
    RestartAutoDLPending = true;
    RestartAutoDLTimerEnabled = true;
  }
  GetAllComPorts(true);
  inDeviceChange_ = false;
}

void TMainWindowStart::StartSearchTimerTick() {
  if (!StartSearchTimerEnabled) return;
  ProtWrite("StartSearchTimer");
  // Until more than 2000 ms have passed since the last report, the tick returns with the flag
  // still set: a tick at 1500 ms does nothing and a later one starts the search.
  if (GetMilliseconds() - DeviceChangeReceiveTime <= 2000) return;
  StartSearchTimerEnabled = false;
  RestartSearch(false);
  view_->SetPollingShown(Comm.PollingRunning());
  LoggerTreeChange();
}

void TMainWindowStart::RestartAutoDLTimerTick() {
  if (!RestartAutoDLTimerEnabled) return;
  RestartAutoDLTimerEnabled = false;
  const bool downloading = DownloadRunning.load();
  if (!RestartAutoDLPending || downloading) return;
  RestartAutoDLPending = false;
  CloseMessageNotModal();
  // Posted, so the restart of the communication that event 1004 does begins after this tick has
  // ended.
  if (AutoDownloadMode) Post(kMsgEvent, 1004, 0);
  // ThreadButtonClick serves here to switch polling on and elsewhere to switch it off, so the
  // state is asked first.
  if (!Comm.PollingRunning()) {
    Comm.ThreadButtonClick();
    view_->SetPollingShown(Comm.PollingRunning());
  }
}

void TMainWindowStart::ReleaseComTimerTick() {
  // During a search the flag stays set, and a later tick does the work.
  if (!ReleaseComTimerEnabled || InSearch) return;
  ReleaseComTimerEnabled = false;
  ProtWrite("ReleaseComTimerTimer");
  Comm.ThreadButtonClick();
  view_->SetPollingShown(Comm.PollingRunning());
}

void TMainWindowStart::ScanTimerTick() {
  if (!ScanTimerEnabled) return;
  ScanTimerEnabled = false;
  // StartCommunication scans only when this entry is blank. Callers that want the old ports back
  // have to save them before, as SearchSerialButtonClick does.
  if (ParamHandler && ParamHandler->IniFile) ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "");
  StopCommunication();
  if (!Comm.PollingRunning()) Comm.ThreadButtonClick();
  // The scan runs even when one ran at the start.
  ComPortScanCount = 0;
  StartCommunication(true);
  PopSearchSuspend(CurrentSearchThread());
  view_->SetPollingShown(Comm.PollingRunning());
}

void TMainWindowStart::AutoTeleServerTimerTick() {
  if (!AutoTeleServerTimerEnabled) return;
  // Returning before the flag is cleared is what makes the next tick try again.
  if (InSearch) {
    ProtWrite("Teleserver not started, search for devices in progress. Trying again in one second!");
    return;
  }
  ProtWrite("Teleservertimer started teleserver!");
  AutoTeleServerTimerEnabled = false;
  // With this flag set TeleServerCommand ends the program once the server has returned.
  AutoStartTeleServerFlag = true;
  TeleServerCommand();
}

void TMainWindowStart::AutoUpdateCommand() {
  if (TLoggerSystemCollection* systems = Comm.Systems()) {
    const bool on = !systems->AutoUpdate();
    systems->SetAutoUpdate(on);
    // Set only when switching on, so turning auto-update off leaves a complete update that was
    // asked for as it is.
    if (on) systems->CompleteLoggerUpdate = true;
  }
  // Also done without systems: the click has toggled the menu's check mark already, and the states
  // put it back to off.
  UpdateStatusBar();
  UpdateMenus();
}

void TMainWindowStart::AutoDownloadCommand() {
  if (!AutoDownloadMode) {
    if (!platform::Ui().AskYesNo(MainWindowStartT(1003001))) {
      UpdateMenus();  // the button goes up again
      return;
    }
    // The clock comes only after a Yes, and only if it is wanted. Create does the same when the
    // mode is chosen on the command line.
    if (GetShowTimer()) ShowDockedClock();
    AutoDownloadMode = true;
  } else {
    view_->HideDockedClock();
    ClockDocked = false;
    AutoDownloadMode = false;
  }
  // Both directions start the communication anew, with a port scan allowed. The mode is changed
  // before, so the start and the status bar see the new one.
  StopCommunication();
  ComPortScanCount = 0;
  StartCommunication(true);
  PopSearchSuspend(CurrentSearchThread());
  UpdateStatusBar();
}

void TMainWindowStart::TeleServerCommand() {
  PushSearchSuspend(CurrentSearchThread());
  // The server takes over the ports, so the search is paused and Comm lets go of them first. They
  // are assigned again once StartTelemetryServer has returned.
  Comm.ReleasePorts();
  if (StartTelemetryServer) StartTelemetryServer();
  if (AutoStartTeleServerFlag) {
    // After an automatic start the program ends together with the server and keeps an exit code
    // that was set earlier.
    EndProgram(ProcessExitCode());
    return;
  }
  AutoStartTeleServerFlag = false;
  Comm.ReAssignPorts();
  if (view_) view_->RemoveAllSystems();
  PopSearchSuspend(CurrentSearchThread());
}

void TMainWindowStart::ToggleGroupView(bool GroupDown) {
  Tree.StandardSort = !GroupDown;
  // Holds LoggerTreeChange back while the selection moves to the root and the branches are
  // emptied; one call at the end then fills the page.
  Tree.IgnoreChange = true;
  if (!Tree.Roots.empty()) {
    TTreeNode* first = Tree.Roots.front().get();
    Tree.Selected = first;
    const std::function<void(TTreeNode&)> collapse = [&](TTreeNode& n) {
      n.Expanded = false;
      for (auto& c : n.Children) collapse(*c);
    };
    collapse(*first);
  }
  // The branches are collected before any is emptied, as deleting nodes inside ForEach would
  // change the tree it is walking through.
  std::vector<TTreeNode*> branches;
  Tree.ForEach([&](TTreeNode& n) {
    if (n.Kind == nodekind::Channels && n.HasChildren()) branches.push_back(&n);
  });
  // Only the channels are taken out. The message posted for each system below leads to
  // UpdateLoggerTree, which fills them in again by the new sorting.
  for (TTreeNode* b : branches) Tree.DeleteChildren(b);
  Tree.IgnoreChange = false;
  view_->TreeChanged();
  if (TLoggerSystemCollection* systems = Comm.Systems())
    for (int s = 1; s <= systems->Count(); ++s) Post(kMsgSystemChangedStart, s, 4);
  UpdateMenus();
  LoggerTreeChange();
}

void TMainWindowStart::SearchSerialButtonClick() {
  if (!CloseQuery()) return;
  Tree.Clear();
  view_->TreeChanged();
  SearchModeOverrideActive = true;
  // 0 stands for the serial search, and SearchTCPButtonClick sets 1. The override lasts until
  // SettingsCommand ends it.
  SearchModeOverride = 0;
  TSharedProtIniDatei* ini = ParamHandler ? ParamHandler->IniFile : nullptr;
  // The configured port and address are kept here, replaced for one search and written back at the
  // end.
  const std::string port = ini ? ini->ReadString("COM", "WINCOM_PORT", "") : "";
  const std::string address = ini ? ini->ReadString("COM", "SearchAdress", "0,") : "0,";
  if (ini) ini->WriteString("COM", "SearchAdress", "0,");
  // Sets the count to exactly 1 whatever CloseQuery added, so that the single pop in ScanTimerTick
  // lets the search run.
  SetSearchSuspendCount(1);
  // ScanTimerTick does nothing without this flag. It is called directly and not left to the timer,
  // so the restart is over before the old entries are written back.
  ScanTimerEnabled = true;
  ScanTimerTick();
  if (ini) {
    ini->WriteString("COM", "WINCOM_PORT", port);
    ini->WriteString("COM", "SearchAdress", address);
  }
}

void TMainWindowStart::SearchTCPButtonClick() {
  if (!CloseQuery()) return;
  SearchModeOverrideActive = true;
  SearchModeOverride = 1;
  TSharedProtIniDatei* ini = ParamHandler ? ParamHandler->IniFile : nullptr;
  const std::string usage = ini ? ini->ReadString("COM", "TCP Usage", kTCPUsageDefault) : "";
  const std::string address = ini ? ini->ReadString("COM", "SearchAdress", "0,") : "0,";
  if (ini) {
    // All eight entries are set for this one search. The start reads them from the ini file, so
    // the user's own list may come back only after StartCommunication.
    ini->WriteString("COM", "TCP Usage", "1,1,1,1,1,1,1,1,");
    ini->WriteString("COM", "SearchAdress", "0,");
  }
  StopCommunication();
  SetSearchSuspendCount(1);
  StartCommunication(true);
  PopSearchSuspend(CurrentSearchThread());
  view_->SetPollingShown(Comm.PollingRunning());
  if (ini) {
    ini->WriteString("COM", "TCP Usage", usage);
    ini->WriteString("COM", "SearchAdress", address);
  }
}

// Asks only when there is something to lose: without a collection or with an empty one the answer
// is yes and no box appears.
bool TMainWindowStart::AskDropSystems() {
  TLoggerSystemCollection* systems = Comm.Systems();
  return !systems || systems->Count() == 0 || platform::Ui().AskYesNo(MainWindowStartT(3050003));
}

void TMainWindowStart::ScanComPortsCommand() {
  if (!AskDropSystems()) return;
  PushSearchSuspend(CurrentSearchThread());
  StopCommunication();
  Tree.Clear();
  view_->TreeChanged();
  // The blank entry is what lets StartCommunication scan. Unlike in SearchSerialButtonClick the
  // old list is not written back, so what the scan stores remains.
  if (ParamHandler && ParamHandler->IniFile) ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "");
  // A scan at the start counted already; this one must run all the same.
  ComPortScanCount = 0;
  StartCommunication(true);
  PopSearchSuspend(CurrentSearchThread());
  view_->SetPollingShown(Comm.PollingRunning());
}

void TMainWindowStart::SearchTcpCommand() {
  if (!AskDropSystems()) return;
  PushSearchSuspend(CurrentSearchThread());
  const bool wasPolling = Comm.PollingRunning();
  // Polling rests while the search window is open and is taken up again only if it ran before.
  if (wasPolling) Comm.ThreadButtonClick();
  view_->SetPollingShown(Comm.PollingRunning());
  ShowTCPSearch();
  if (wasPolling && !Comm.PollingRunning()) Comm.ThreadButtonClick();
  StopCommunication();
  Tree.Clear();
  view_->TreeChanged();
  ComPortScanCount = 0;
  StartCommunication(true);
  PopSearchSuspend(CurrentSearchThread());
  view_->SetPollingShown(Comm.PollingRunning());
}

void TMainWindowStart::SettingsCommand() {
  PushSearchSuspend(CurrentSearchThread());
  // The sizes on screen go into the ini file before the dialog and are read back at the end, so
  // they survive while entries changed in between take effect.
  view_->SaveLayout();
  const bool wasPolling = Comm.PollingRunning();
  if (wasPolling) Comm.ThreadButtonClick();
  // Only a dialog that returns true restarts the communication. Otherwise polling is just switched
  // back on and the view refreshed.
  if (OpenCommParamsDialog()) {
    // The settings just chosen count from now on and no longer the search mode forced by one of
    // the search buttons.
    SearchModeOverrideActive = false;
    Tree.ActAsKitSystem = GetActAsKitSystem();
    StopCommunication();
    ComPortScanCount = 0;
    StartCommunication(true);
    ReadStartValues();
  }
  UpdateMenus();
  if (wasPolling && !Comm.PollingRunning()) Comm.ThreadButtonClick();
  PopSearchSuspend(CurrentSearchThread());
  view_->SetPollingShown(Comm.PollingRunning());
  view_->LoadLayout();
  UpdateStatusBar();
  LoggerTreeChange();
}

void TMainWindowStart::WaitForBluetooth(TBasicLogger& Logger) {
  OpenStatusWindow(MainWindowStartT(1000003), 1);
  ShowStatusLine(1, "Bluetooth operation in progress...");
  TLoggerDataSource* ds = Logger.LoggerDataSource();
  int wait = ds ? ds->ReadBluetoothMSecsToWait(Logger.Setting) : 0;
  const std::uint32_t start = GetMilliseconds();
  // Each round waits for the time the device names and then asks again; 0 ends the wait. An answer
  // of 5000 keeps messages running for five seconds before the next question. Without a data
  // source there is no round at all.
  while (wait > 0 && ds) {
    const std::uint32_t round = GetMilliseconds();
    while (GetMilliseconds() - round <= static_cast<std::uint32_t>(wait)) {
      ProcessMainThreadMessages();
      std::this_thread::yield();
      // This break leaves only the inner loop; the same test behind it leaves the outer one. The
      // wait thus ends soon after 60 seconds in all, however much time the device asks for.
      if (GetMilliseconds() - start > 60000) break;
    }
    if (GetMilliseconds() - start > 60000) {
      ProtError("Leaving Bluetooth wait cycle due to exceeded maximum time: 60000ms!");
      break;
    }
    wait = ds->ReadBluetoothMSecsToWait(Logger.Setting);
  }
  // The interface settings are read after a timeout as well, so that what the device has by then
  // is shown.
  if (ds) ds->ReadInterfaceSetting(Logger.Setting);
  CloseStatusWindow();
}

void TMainWindowStart::Close() {
  StopCommunication();
  // The log is closed last, so that the stop can still write to it.
  ProtClose();
}

std::int64_t TMainWindowStart::HandleWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t LParam) {
  switch (Msg) {
    case kMsgEvent:
      HandleMainEvent(WParam, LParam);
      return 0;
    case kMsgReReadMivo:
      Message1028();
      return 0;
    case kMsgAutoDownload:
      StartAutoDownload();
      return 0;
    case kMsgRefreshTexts:
      Tree.RefreshNodeTexts();
      view_->TreeChanged();
      return 0;
    case kMsgSystemChangedStart:
      // A request that comes while the tree is being updated is dropped, not queued.
      if (Tree.InUpdate) return 0;
      // When the program was started to empty a logger, the first system that can be emptied ends
      // it, so its tree is not built any more.
      if (EmptyAfterFind && EmptyFirstSystem(static_cast<int>(WParam))) return 0;
      if (Tree.UpdateLoggerTree(static_cast<int>(WParam))) view_->TreeChanged();
      AskFixDuplicateAddresses(static_cast<int>(WParam));
      // Posted and not called, so the page is refreshed after the tree is complete and messages
      // already waiting are done.
      Post(kMsgAfterSystemChanged, WParam, 0);
      return 0;
    case kMsgLiveValues:
      // Acting as kit system the kit page shows the values.
      if (GetActAsKitSystem()) {
        if (ActivePage == "KitSeite") view_->RefreshKitValues();
      } else {
        view_->RefreshLiveValues();
      }
      return 0;
    case kMsgMainRate:
      Message1050(LParam);
      return 0;
    case kMsgAfterSystemChanged:
      Message1053(WParam);
      return 0;
    case kMsgPictureElement:
      Message1054();
      return 0;
    case kMsgFormulaError:
      Message1055();
      return 0;
    case kMsgDecompressor:
      Message1056(WParam, LParam);
      return 0;
    case kMsgSettingCheck:
      // A result that arrives during a search is put on the stack; MessageStackTick posts it again
      // later. Its boxes would otherwise open in the middle of the search.
      if (InSearch) {
        MessageStack.Push({Msg, WParam, LParam});
        return 0;
      }
      Message1057(WParam, LParam);
      return 0;
    case kMsgReloadSettings:
      if (ParamHandler && ParamHandler->IniFile) ParamHandler->IniFile->LoadFromFile(ParamHandler->IniFile->FileName());
      return 0;
    case kMsgRestoreApplication:
      view_->RestoreApplication();
      return 0;
    case 537:
      HandleDeviceChange(WParam, LParam);
      return 0;
    default:
      return 0;
  }
}

bool TMainWindowStart::MessageStackTick() {
  // The messages are posted and not handled here, so they pass through HandleWindowMessage again
  // and are put back if another search has begun.
  return MessageStack.Tick(InSearch, [this](const TMessageForStack& m) { Post(m.Msg, m.WParam, m.LParam); });
}

// The tree is told first, because LoggerTreeChange reads the new node from Tree.Selected. Callers
// must not hold the collection, since LoggerTreeChange may pause the search.
void TMainWindowStart::Select(TTreeNode* Node) {
  Tree.Selected = Node;
  view_->SelectNode(Node);
  LoggerTreeChange();
}

void TMainWindowStart::MarkChanged(const TObjectId& Id, bool WholeSubtree) {
  // An empty Id means the selected node. Apply is enabled even if no node is found; only the marks
  // need one.
  ApplyEnabled = true;
  view_->EnableApply(true);
  TTreeNode* node = Id.Empty() ? Tree.Selected : Tree.FindNodeByData(Id);
  if (!node) return;
  if (WholeSubtree) TLoggerTree::MarkSubtree(node, true);
  else TLoggerTree::MarkNodeAndParents(node, true);
  // The marks in the tree are for the eye. This flag is the one that AnyLoggerChanged and the
  // question before a removal read.
  if (TLoggerSystemCollection* systems = Comm.Systems()) {
    auto lock = systems->Lock();
    if (TBasicLogger* l = Tree.GetLoggerFromNode(node)) l->Setting.SettingChanged = true;
  }
  view_->TreeChanged();
}

void TMainWindowStart::KitSelectionChanged() {
  TLoggerSystemCollection* systems = Comm.Systems();
  TTreeNode* node = Tree.Selected;
  if (!systems || !node) return;
  // The kit frame walks the system and reads devices: the search thread
  // pauses first, then the system is held.
  TSuspendGuard suspend;
  auto lock = systems->Lock();
  TBasicLogger* logger = Tree.GetLoggerFromNode(node);
  if (!logger) return;
  if (ActivePage == "KitSeite") view_->KitFrameGetData();
  view_->ShowLoggerButtons(logger->Setting.LoggerSetting.TimeRec.GotTimeRec, logger->IsTireModule());
  const int k = node->Kind;
  // Nodes of other kinds leave the page as it is; the logger's buttons have been set by then.
  if (!((k >= 12 && k <= 16) || k == 18 || k == 39 || k == 47)) return;
  const int address = logger->LoggerAdresse();
  if (AutoDownloadMode) {
    ActivePage = "LeerSeite";
    view_->ShowPage(ActivePage);
  } else {
    // Read before ActivePage changes: the page needs KitRefresh only if it was not the one on
    // show.
    const bool shown = ActivePage == "KitSeite";
    view_->KitShowSystem(systems->GetLoggerSystem(systems->LoggerToSystemID(logger)), address, SystemWasUpdated);
    // Reset once the view has been told, so that the next selection does not count as an update
    // again.
    SystemWasUpdated = false;
    if (!shown) view_->KitRefresh();
    ActivePage = "KitSeite";
    view_->ShowPage(ActivePage);
  }
  if (address == 33 || address == view_->KitDisplayAddress()) view_->KitSendTransmitList(*logger);
  if (!node->Data.Empty()) view_->KitSetPageByAdress(address);
}

void TMainWindowStart::LoggerTreeChange() {
  // Programmed changes of the selection and a pending pause must not store editors or read
  // devices.
  if (Tree.IgnoreChange || SuspendPending) return;
  view_->DevicePictureFollowSelection();
  if (Tree.ActAsKitSystem) {
    KitSelectionChanged();
    return;
  }
  // The interface editor stays when its node is selected again (after a
  // re-read or Apply), else it closes with its data stored.
  // The pages are filled from the collection while the search runs: what
  // they find to say is shown once the collection is let go.
  platform::HeldMessages held;
  view_->StoreEditors(Tree.Selected != nullptr && Tree.Selected == lastShownNode_);
  Tree.RefreshNodeTexts();
  TTreeNode* node = Tree.Selected;
  // Remembered for the comparison at the next call. The pointer is only compared and not followed,
  // and RemoveFromCollection clears it when nodes may go.
  lastShownNode_ = node;
  TLoggerSystemCollection* systems = Comm.Systems();
  // Only a page of live values keeps a logger active (the search reads its
  // values instead of making its pass): any other selection ends that.
  if (systems) systems->SetActiveLogger(nullptr);
  // The default for a kind of node that none of the tests below takes. The page is named first and
  // shown at the very end, after the view has filled it.
  std::string page = "LeerSeite";
  // A logger that replays has its replay state read when its page shows,
  // with the search paused: the pause comes before the collection is held,
  // else the search waits for the collection and the pause for the search.
  bool replaying = false;
  if (node && systems && IsLoggerNodeKind(node->Kind)) {
    auto lock = systems->Lock();
    const TBasicLogger* logger = Tree.GetLoggerFromNode(node);
    replaying = logger && (logger->Setting.LoggerSetting.Status.SubTyp & 0x400) != 0;
  }
  // The optional keeps the guard alive to the end of the method, so the pause begins before the
  // lock below is taken and outlasts it.
  std::optional<TSuspendGuard> pause;
  if (replaying) pause.emplace();
  TObjectId liveLogger;
  int liveChannelNr = 0;
  if (node && systems) {
    auto lock = systems->Lock();
    TBasicLogger* logger = Tree.GetLoggerFromNode(node);
    if (logger) view_->ShowLoggerButtons(logger->Setting.LoggerSetting.TimeRec.GotTimeRec, logger->IsTireModule());
    const int k = node->Kind;
    // A grid shows live values, so a logger on the line becomes the active one. One read from a
    // file has nothing to poll and does not.
    auto grid = [&](TGridRequest r) {
      page = "KanalGruppenSeite";
      view_->ShowGrid(logger, r);
      if (logger && logger->Connected() == TConnected::Via_Comm) systems->SetActiveLogger(logger);
    };
    auto masked = [&](int mask, int sub, int exclude) {
      TGridRequest r;
      r.What = TGridRequest::Kind::Masked;
      r.Mask = mask;
      r.SubType = sub;
      r.ExcludeSubType = exclude;
      grid(r);
    };
    if (logger && IsLoggerNodeKind(k) && k != nodekind::Lost) {
      page = "LoggerSeite";
      view_->ShowLogger(logger);
    } else if (logger && IsSingleChannelKind(k) && (!node->HasChildren() || k == nodekind::Pid2First) &&
               node->Data.Kind == TObjectKind::Channel) {
      page = "EinzelKanalSeite";
      T_Channel* channel = ResolveChannel(*systems, node->Data);
      view_->ShowChannel(logger, channel);
      // The page shows the channel's live value: the logger is read as the
      // active one, and a device sends only this channel's record.
      if (channel && !(logger->IsDisplay() && logger->Setting.LoggerSetting.Memory.Compression < 2) &&
          logger->Connected() == TConnected::Via_Comm) {
        systems->SetActiveLogger(logger);
        auto* ds = dynamic_cast<TLDataSourceComm*>(logger->LoggerDataSource());
        if (ds && ds->Comm() && ds->Comm()->Connected()) {
          // Only the id and the channel number leave this block. The sending waits until the
          // collection is let go, as SendChannelTransmitList makes its own pause.
          liveLogger = LoggerObjectId(*systems, *logger);
          liveChannelNr = channel->Data.User.ChannelNr;
        }
      }
    } else if (logger && node->HasChildren() &&
               ((k >= 3 && k <= 10) || k == 23 || (k >= 25 && k <= 31) || k == 36 || k == 49 || (k >= 53 && k <= 56) ||
                k == 58)) {
      // Kinds 4 and 53 share mask 1, kinds 55 and 54 share mask 2. In each pair the first excludes
      // sub-type 4096 and the second asks for it, so the two grids part the channels of one type.
      // Mask 12 joins the bits 4 and 8.
      switch (k) {
        case 3: masked(2, 0, 0); break;
        case 4: masked(1, 0, 4096); break;
        case 5: masked(128, 0, 0); break;
        case 6: masked(16, 0, 0); break;
        case 8: masked(32, 0, 0); break;
        case 9: case 10: masked(12, 0, 0); break;
        case 23: masked(256, 0, 0); break;
        case 36: masked(1024, 0, 0); break;
        case 49: masked(2048, 0, 0); break;
        case 53: masked(1, 4096, 0); break;
        case 54: masked(2, 4096, 0); break;
        case 55: masked(2, 0, 4096); break;
        case 56: masked(4096, 0, 0); break;
        case 58: masked(8192, 0, 0); break;
        default: masked(64, 0, 0); break;  // 7, 25..31
      }
    } else if (logger && k == nodekind::Channels) {
      if (node->HasChildren()) {
        TGridRequest r;
        r.What = TGridRequest::Kind::AllChannels;
        grid(r);
      }
    } else if (logger && (k == 21 || k == 22 || k == 37 || k == 50 || k == 52 || k == 57 || (k >= 61 && k <= 63))) {
      // page is not changed here: the interface editor is shown by the view while the page name
      // stays "LeerSeite".
      view_->ShowInterface(logger, node->Data.Index);
    } else if (logger && k == nodekind::Page && node->HasChildren()) {
      TGridRequest r;
      r.What = TGridRequest::Kind::DisplayPage;
      // Reads the number behind the first blank: "Page 12" gives 12. In a text without a blank,
      // npos + 1 is 0 and the whole text is read.
      r.Number = TextToInt(node->Text.substr(node->Text.find(' ') + 1));
      grid(r);
    } else if (logger && (k == 33 || k == 34 || k == 35 || k == 46) && node->Data.Kind == TObjectKind::Table) {
      page = "TabellenSeite";
      view_->ShowTable(logger, ResolveTable(*systems, node->Data));
    } else if (logger && (k == nodekind::CanInterfaceUsed || k == nodekind::CanInterfaceUnused) && node->HasChildren()) {
      TGridRequest r;
      r.What = TGridRequest::Kind::CanPort;
      r.Number = node->Number;
      grid(r);
    } else if (logger && k >= nodekind::GroupBase && k <= nodekind::GroupBase + 32) {
      TGridRequest r;
      r.What = TGridRequest::Kind::Group;
      // The group is coded in the kind itself: GroupBase gives 0 and GroupBase + 32 gives 32.
      r.Number = k - nodekind::GroupBase;
      grid(r);
    }
  }
  // Not in the middle of a search (a pause would end it) nor while a
  // download has the line: the device's own list then still holds the record.
  if (liveChannelNr > 0 && !InSearch && !DownloadRunning) SendChannelTransmitList(liveLogger, liveChannelNr);
  ActivePage = page;
  view_->ShowPage(page);
}

void TMainWindowStart::SendChannelTransmitList(const TObjectId& LoggerId, int ChannelNr) {
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!systems) return;
  // The exchange runs with the search paused and the collection let go;
  // only this thread changes the logger meanwhile.
  TSuspendGuard pause;
  TBasicLogger* logger = nullptr;
  {
    auto lock = systems->Lock();
    // Looked up again by id, as the logger may have gone since LoggerTreeChange let go of the
    // collection.
    logger = ResolveLogger(*systems, LoggerId);
    if (!logger || logger->Connected() != TConnected::Via_Comm) return;
    // Emptied first, so that the list holds this one channel and the device sends no record of an
    // earlier selection.
    logger->ClearTransmitList();
    logger->AddChannelNrToTransmitList(static_cast<std::uint16_t>(ChannelNr));
  }
  TLoggerDataSource* ds = logger->LoggerDataSource();
  if (ds && !ds->SetTransmitList(logger->Setting, logger->TransmitList))
    ProtWrite("Channel: could not send the transmit list to " + logger->LoggerName());
}

// Fills the channel page again from the collection without storing its fields. Events 7000 and
// 6003 need this, because their change was made elsewhere and the fields on screen are the older
// ones.
void TMainWindowStart::ReloadChannelEditor() {
  if (ActivePage != "EinzelKanalSeite") return;
  TTreeNode* node = Tree.Selected;
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!node || !systems || node->Data.Kind != TObjectKind::Channel) return;
  // Declared before the lock and so destroyed after it: a message raised while the page is filled
  // is shown with the collection free.
  platform::HeldMessages held;
  auto lock = systems->Lock();
  if (TBasicLogger* logger = Tree.GetLoggerFromNode(node))
    if (T_Channel* channel = ResolveChannel(*systems, node->Data)) view_->ShowChannel(logger, channel);
}

void TMainWindowStart::RefreshEditors() {
  if (ActivePage == "LoggerSeite") view_->ReloadShownEditors();
  view_->ReloadInterfaceEditor();
  ReloadChannelEditor();
}

void TMainWindowStart::HandleMainEvent(std::int64_t code, std::int64_t arg) {
  // Some codes cannot be handled in the middle of a search. They wait on the stack, and
  // MessageStackTick posts them again.
  if (InSearch && TMessageStack::IsDeferredCode(code)) {
    MessageStack.Push({kMsgEvent, code, arg});
    return;
  }
  // Read in advance for all codes, but it means something only for those that send an id. Others
  // use arg as an address, a number or a pair of numbers.
  const TObjectId id = TObjectId::FromMessageArgument(arg);
  switch (code) {
    case 2:
      OpenStatusWindow(MainWindowStartT(1000003), 1);
      ShowStatusLine(1, arg != 0 ? MainWindowStartT(1000004) + " 0x" + MainWindowStartHex2(arg) : MainWindowStartT(1000004));
      break;
    case 3:
      CloseStatusWindow();
      break;
    case 4:
      // What was posted before (an edit, a calibration) is handled first, so
      // that this Apply sends it.
      view_->PauseProcessingEvents(10);
      view_->ApplyButtonClick();
      break;
    case 6: {
      const std::string detail = TakeLastErrorDetail();
      // The number decides the kind of log entry: 2000000 to 2999999 is an error, 3000000 to
      // 3999999 a warning, 4000000 to 4999999 a plain line. Numbers outside these ranges are not
      // written.
      const std::string text = MainWindowStartT(static_cast<int>(arg)) + (detail.empty() ? "" : " " + detail);
      if (arg >= 2000000 && arg <= 2999999) ProtError(text);
      else if (arg >= 3000000 && arg <= 3999999) ProtWarning(text);
      else if (arg >= 4000000 && arg <= 4999999) ProtWrite(text);
      break;
    }
    case 7:
      view_->NextChannel(static_cast<int>(arg));
      break;
    case 8:
      view_->PrevChannel(static_cast<int>(arg));
      break;
    case 9:
      OpenStatusWindow(MainWindowStartT(1006001), 1);
      break;
    case 10: case 12: case 13:
      ShowStatusLine(1, MainWindowStartT(code == 10 ? 1006003 : code == 12 ? 1006002 : 1006004) + " " +
                            DeviceNameOfAddress(static_cast<int>(arg)));
      break;
    case kEventStartCommunication:
      StartCommunication(true);
      Comm.ThreadButtonClick();
      view_->SetPollingShown(Comm.PollingRunning());
      break;
    case 14:
      Event14();
      break;
    case 15:
      OpenStatusWindowWithButton(MainWindowStartT(1008001), 1);
      break;
    case 16:
      ShowStatusLine(1, MainWindowStartT(1008002) + " " + IntToText(arg));
      break;
    case kEventStartWithFiles:
      StartCommunication(false);
      break;
    case 18:
      ShowText(MainWindowStartT(3050006) + IntToHexText(static_cast<int>(arg), 2));
      if (AutoDownloadMode) RestartCommunication();
      break;
    case 19:
      ShowStatusLine(1, MainWindowStartT(1030003));
      // Only remembered here. AskFixDuplicateAddresses asks the user when a system on this data
      // source reaches the tree.
      DuplicateAdressesFound = true;
      DuplicateDataSource = static_cast<int>(arg);
      break;
    case 999:
      MarkChanged(id);
      break;
    case 1000: case 7000:
      // The two codes differ in which side is newer: with 1000 the edited field is stored, with
      // 7000 the editor is loaded again. An arg of 0 marks the selected node.
      MarkChanged(arg == 0 ? TObjectId{} : id);
      if (code == 1000) {
        view_->StoreEdit();
        if (ActivePage == "KitSeite") view_->KitRefresh();
      } else {
        // Changed elsewhere: the editor shows the change; its fields are
        // not written over it.
        ReloadChannelEditor();
      }
      Tree.RefreshNodeTexts();
      view_->TreeChanged();
      if (TBasicLogger* l = Tree.GetLoggerFromNode(Tree.Selected)) {
        int vector = 0, maxSeconds = 0, recorded = 0;
        const int a = l->LoggerAdresse();
        const int compression = l->Setting.LoggerSetting.Memory.Compression;
        // Checks only addresses whose low four bits are 1, such as 33 (0x21), not read from a file
        // and with a compression outside 4 to 11.
        if ((a & 15) == 1 && l->Connected() != TConnected::Via_File && (compression < 4 || compression > 11)) {
          DownloadService().GetRecordingTimes(*l, vector, maxSeconds, recorded);
          // A vector of exactly 512 is still left alone.
          if (vector > 512) DownloadService().FitVectorIntoSector(*l);
        }
      }
      break;
    case 1001:
      view_->ExecuteEmptyButtonClick(false, false, true, false);
      break;
    case 1002:
      Event1002();
      break;
    case 1007:
      Tree.ResortCanNodes();
      view_->TreeChanged();
      view_->SelectNode(Tree.Selected);
      break;
    case 2001: case 2002:
      if (ActivePage == "EinzelKanalSeite") SelectNeighbourChannel(code == 2001);
      break;
    case 8003:
      view_->BeginTreeUpdate();
      break;
    case 8004:
      view_->EndTreeUpdate();
      break;
    case 8012:
      view_->DevicePictureClosed();
      break;
    case 8100:
      view_->ClickLoggerDownload();
      break;
    case 10000:
      view_->KitCopyCalibratedFormulas(id);
      break;
    case 12000:
      Event12000(static_cast<int>(arg));
      break;
    case 1003:
      Tree.RefreshNodeTexts();
      view_->TreeChanged();
      break;
    case 1004:
      view_->RestoreApplication();
      // Switches the download mode on like AutoDownloadCommand, but without a question and without
      // the way back: a second event 1004 just restarts the communication.
      AutoDownloadMode = true;
      StopCommunication();
      ComPortScanCount = 0;
      StartCommunication(true);
      if (GetShowTimer()) view_->ShowDockedClock();
      PopSearchSuspend(CurrentSearchThread());
      break;
    case 1005:
      MarkChanged(id, true);
      break;
    case 1008:
      view_->ExecuteEmptyButtonClick(false, true, false, true);
      break;
    case 4001:
      ShowText(MainWindowStartT(2000023) + " 0x" + IntToHexText(static_cast<int>(arg), 2) + "!");
      break;
    case 5001:
      ShowStatusLine(1, MainWindowStartT(1010001));
      break;
    case 6001:
      Event6001(arg);
      break;
    case 6003:
      MarkChanged(id);
      ReloadChannelEditor();
      view_->RefreshGrid();
      break;
    case 6004:
      ShowText(MainWindowStartT(1080001));
      break;
    case 6005:
      Event6005();
      break;
    case 7001:
      if (AutoDownloadMode) {
        BlinkOn = !BlinkOn;
        view_->SetApplyPanelCaption(BlinkOn ? MainWindowStartT(1100101) : "");
      }
      break;
    case 7010:
      if (GetCheckFirmwareVersions() && !FirmwareNoticeShown) {
        // Set before the box opens, because the box runs a loop in which the same event may arrive
        // again.
        FirmwareNoticeShown = true;
        ShowText(MainWindowStartT(1100017));
      }
      break;
    case 8000:
      Comm.ReplaceUnresponsiveThread(SuspendWaitLimitMs());
      view_->SetPollingShown(Comm.PollingRunning());
      break;
    case 8002:
      ShowText(MainWindowStartT(3000101) + "\r\r" + MainWindowStartT(3000102));
      break;
    case 8005:
      Rebuild8005(id);
      break;
    case 8006:
      SelectNodeOfAddress(static_cast<int>(arg));
      break;
    case 8007: {
      // The copy's list of missing tables, each name followed by ", ": shown
      // once, then emptied for the next copy.
      std::string text;
      text.swap(CopyRunState().MissingTables);
      // Cuts off the last ", ": "A, B, " becomes "A, B". A text shorter than that gives the empty
      // text, so the subtraction cannot run below zero.
      text = text.size() >= 2 ? text.substr(0, text.size() - 2) : std::string();
      ShowText(MainWindowStartT(3040010) + " " + text);
      break;
    }
    case 8008: {
      TLoggerSystemCollection* systems = Comm.Systems();
      if (!systems) break;
      auto lock = systems->Lock();
      // arg holds the system number above the low 16 bits and the logger number in them: 131075 is
      // system 2, logger 3.
      TLoggerSystem* system = systems->GetLoggerSystem(static_cast<int>(arg / 65536));
      TBasicLogger* l = system ? system->GetLogger(static_cast<int>(arg % 65536)) : nullptr;
      if (!l) break;
      const std::string name = l->Setting.LoggerSetting.Name;
      // The name has been copied, so the lock can go before the box; else the search would wait
      // until somebody closes it.
      lock.unlock();
      ShowText(Translator ? Translator->GetStringConstantWithPlaceHolders(3100100, name) : MainWindowStartT(3100100) + " " + name);
      break;
    }
    case 8010: {
      RememberedStatusLines.assign(StatusWindowState().Lines.begin(), StatusWindowState().Lines.end());
      ShowStatusLine(1, std::string(arg == 0 ? "Reading file " : "Writing file ") + platform::PathToText(LastShadowFileName()));
      break;
    }
    case 8011:
      for (std::size_t i = 0; i < RememberedStatusLines.size(); ++i)
        ShowStatusLine(static_cast<int>(i) + 1, RememberedStatusLines[i]);
      break;
    case 9000: {
      const std::string list = TakeRenamedChannelsReport();
      if (!AutoDownloadMode && !list.empty()) ShowText(MainWindowStartT(4008000) + "\r" + list);
      break;
    }
    case 9001:
      ShowText(MainWindowStartT(4009300) + "\r\r" + MainWindowStartT(4009301));
      break;
    case 11000:
      // The kit frame reports the page it shows; its node being selected
      // already, selecting it again would show the page again and so on.
      if (TTreeNode* n = Tree.FindNodeByData(id); n && n != Tree.Selected) Select(n);
      break;
    case 13000: {
      TLoggerSystemCollection* systems = Comm.Systems();
      TBasicLogger* l = systems ? Tree.GetLoggerFromNode(Tree.Selected) : nullptr;
      if (!l || !l->IsBluetoothLogger() || !l->LoggerDataSource()) break;
      // The pause covers only the command itself. WaitForBluetooth runs after it is taken back and
      // keeps messages going.
      PushSearchSuspend(CurrentSearchThread());
      const bool accepted = l->LoggerDataSource()->SendBtStartScan(l->Setting);
      PopSearchSuspend(CurrentSearchThread());
      if (!accepted) ShowText("Device " + l->Setting.LoggerSetting.Name + " did not accept the BlueTooth scan command!");
      else WaitForBluetooth(*l);
      break;
    }
    default:
      break;  // other codes (7020, 7021 among them) are ignored
  }
}

void TMainWindowStart::Event14() {
  const std::string ports = ParamHandler && ParamHandler->IniFile ? ParamHandler->IniFile->ReadString("COM", "WINCOM_PORT", "") : "";
  // The error counts only while as many ports have failed as are configured: with "3,4" configured
  // and only port 3 failed the flag is cleared, and the question below may come.
  if (static_cast<std::size_t>(WordCount(ports, ",")) != NotWorkingCOM.size()) WriteErrorInSearch = false;
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!WriteErrorInSearch && !AutoStartTeleServerFlag && !IsStatusWindowOpen() && systems) {
    bool serial = false, tcp = false, change = false;
    if (AskReSearch(nullptr, serial, tcp, change, systems->DataSourceCount() == 0)) {
      if (serial || tcp) {
        PushSearchSuspend(CurrentSearchThread());
        StopCommunication();
        // The devices found over TCP become addresses of the communication.
        if (tcp) ShowTCPSearch();
        if (serial && ParamHandler && ParamHandler->IniFile) {
          // The old list is copied to a second key before it is blanked for the scan.
          ParamHandler->IniFile->WriteString("COM", "WINCOM_PORTTemporary", ports);
          ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "");
          ParamHandler->IniFile->WriteBool("COM", "Serial Communication", true);
        }
        StartCommunication(true);
        if (Comm.Systems()) Comm.Systems()->KompletteSuche = true;
        PopSearchSuspend(CurrentSearchThread());
      } else if (change) {
        SettingsCommand();
      } else {
        RestartSearch(false);
        view_->SetPollingShown(Comm.PollingRunning());
      }
    }
  }
  // Cleared whatever the answer was, so the next search starts without an old error.
  WriteErrorInSearch = false;
}

void TMainWindowStart::Event6001(std::int64_t port) {
  // An event without a usable port number is ignored before it can set the error flag.
  if (port > 255 || port < 0) return;
  WriteErrorInSearch = true;
  PortNr = static_cast<int>(port);
  // Each port is listed once, because Event14 and Event6005 compare the length of this list with
  // the number of configured ports.
  if (std::find(NotWorkingCOM.begin(), NotWorkingCOM.end(), PortNr) == NotWorkingCOM.end())
    NotWorkingCOM.push_back(PortNr);
  UpdateStatusBar();
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!CommunicationStarted || GetTCPCommunication() || !systems) return;
  // One serial source whose port has not failed is enough to clear this. Sources over TCP are not
  // counted, and without any serial source nothing is stopped.
  bool allFailed = true;
  int serialSources = 0;
  {
    auto lock = systems->Lock();
    for (int i = 1; i <= systems->DataSourceCount(); ++i) {
      auto* ds = dynamic_cast<TLDataSourceComm*>(systems->GetLoggerDataSource(i));
      if (!ds) continue;
      const std::string name = ds->Comm() ? ds->Comm()->CommName : std::string();
      if (name.find("TCP") != std::string::npos) continue;
      ++serialSources;
      std::string digits;
      for (char c : name)
        if (c >= '0' && c <= '9') digits += c;
      // A name without digits gives -1. As only 0 to 255 are ever listed, such a source counts as
      // not failed and keeps the polling alive.
      const int n = digits.empty() ? -1 : TextToInt(digits);
      if (std::find(NotWorkingCOM.begin(), NotWorkingCOM.end(), n) == NotWorkingCOM.end()) allFailed = false;
    }
  }
  if (!allFailed || serialSources == 0 || !Comm.PollingRunning()) return;
  // While no system is known, the ports are let go and taken again for another try. With systems
  // in the tree polling is switched off instead.
  if (systems->Count() == 0) {
    Comm.ReleasePorts();
    Comm.ReAssignPorts();
  } else {
    ProtWrite("Communication stoped!");
    Comm.ThreadButtonClick();
    view_->SetPollingShown(Comm.PollingRunning());
  }
}

void TMainWindowStart::Event6005() {
  TSharedProtIniDatei* ini = ParamHandler ? ParamHandler->IniFile : nullptr;
  const std::string ports = ini ? ini->ReadString("COM", "WINCOM_PORT", "") : "";
  if (static_cast<std::size_t>(WordCount(ports, ",")) == NotWorkingCOM.size() && !NotWorkingCOM.empty() &&
      !GetTCPCommunication()) {
    // Every configured port failed: when the ports present now are others,
    // a scan may find the device on one of them.
    TPortSet failed;
    std::string list;
    for (int n : NotWorkingCOM) {
      if (n >= 0 && n < static_cast<int>(failed.size())) failed.set(static_cast<std::size_t>(n));
      list += IntToText(n) + ",";
    }
    // Drops the comma behind the last number: "3,4," becomes "3,4". The list cannot be empty here,
    // as NotWorkingCOM was tested above.
    list.pop_back();
    if (failed != PresentPorts()) {
      bool scan = GetAutoScanPortsWanted();
      if (!scan)
        scan = platform::Ui().AskYesNo(MainWindowStartT(2000003) + " " + list + "!\r" + MainWindowStartT(2000027) + "\r" + MainWindowStartT(1000201) + "\r\r" +
                                       MainWindowStartT(2600004));
      if (scan && ini) {
        ini->WriteString("COM", "WINCOM_PORTTemporary", ports);
        ini->WriteString("COM", "WINCOM_PORT", "");
        // The scan is left to the timer, so it starts after this event has ended and InSearch is
        // false.
        ScanTimerEnabled = true;
      }
    }
  }
  // Done on each way through: the timers, CloseQuery and the deferred messages wait for it.
  InSearch = false;
}

void TMainWindowStart::Event1002() {
  if (GetActAsKitSystem()) {
    if (ActivePage == "KitSeite") view_->RefreshKitValues();
    return;
  }
  if (ActivePage == "LoggerSeite") view_->RedrawMemoryBar();
  // Not bound to a page, because the interface editor is open while ActivePage is "LeerSeite".
  view_->ReloadInterfaceEditor();
}

void TMainWindowStart::SelectNeighbourChannel(bool Next) {
  TTreeNode* n = Tree.Selected;
  if (!n) return;
  // Nodes with children are passed over, so the step ends on a leaf, even if that lies in another
  // branch.
  do n = Next ? Tree.NextNode(n) : Tree.PrevNode(n);
  while (n && n->HasChildren());
  // Past either end of the tree the selection stays.
  if (n) Select(n);
}

void TMainWindowStart::Event12000(int Button) {
  TTreeNode* tables = TLoggerTree::FindChildByKind(Tree.Selected, nodekind::Tables);
  TTreeNode* gap = nullptr;
  // The two kinds of table are searched in turn, and the first table with GAP as its first or
  // second word wins, in any case: "3 Gap" matches, "3 my gap" does not.
  for (int kind : {34, 35}) {
    TTreeNode* branch = TLoggerTree::FindChildByKind(tables, kind);
    if (!branch || gap) continue;
    for (const auto& t : branch->Children) {
      const std::string first = platform::Cp1252UpperText(ExtractWord(1, t->Text, " "));
      const std::string second = platform::Cp1252UpperText(ExtractWord(2, t->Text, " "));
      if (first == "GAP" || second == "GAP") {
        gap = t.get();
        break;
      }
    }
  }
  if (!gap) return;
  Select(gap);
  // The table page was selected just now; these two rounds of event handling let it come up before
  // one of its buttons is clicked.
  view_->PauseProcessingEvents(100);
  view_->PauseProcessingEvents(100);
  if (Button < 1 || Button > 3) return;
  view_->ClickTableFrameButton(Button);
  // The table frame's logger, by id: the button may have run a nested loop.
  Post(kMsgEvent, 11000, Tree.LoggerIdOfNode(Tree.Selected).ToMessageArgument());
}

void TMainWindowStart::Message1028() {
  bool ok = false;
  // The message can arrive while another program still works on the file, so up to five attempts
  // are made. What follows runs even when all of them fail and then uses the values held so far.
  for (int attempt = 1; attempt <= 5 && !ok; ++attempt) {
    ok = Translator && Translator->IniFile && Translator->IniFile->LoadFromFile(MivoIniFileName);
    if (ok) ProtWrite("Mivo.ini reread successfully in try " + IntToText(attempt));
    else ProtError("Unable to read Mivo.ini after ReRead-message! Try " + IntToText(attempt));
  }
  ReadEventAndMaster();
  UpdateStatusBar();
  CheckDataDirectory(DataDirWarned);
  const int index = Translator && Translator->IniFile ? Translator->IniFile->ReadInteger("All", "LastUserIndex", 0) : 0;
  // LastUserIndex is not brought up to date here, so the index goes on differing; the flag alone
  // keeps the notice to one showing.
  if (index != LastUserIndex && (GetReadFromAnalyzer() || GetWriteToAnalyzer()) && !UserIndexNoticeShown) {
    UserIndexNoticeShown = true;
    ShowText(MainWindowStartT(4080000) + "\r" + MainWindowStartT(4080001) + "\r\r" + MainWindowStartT(4080002));
  }
}

void TMainWindowStart::Message1050(std::int64_t rate) {
  // A main rate of 0 or less would make later rate ratios divide by zero.
  if (rate <= 0) return;
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!systems) return;
  auto lock = systems->Lock();
  TBasicLogger* l = Tree.GetLoggerFromNode(Tree.Selected);
  if (!l || !l->Channels()) return;
  T_Channels& list = *l->Channels();
  for (int i = 0; i < list.Count(); ++i) {
    TStatus& st = list[i]->Data.Status;
    // A channel without a main rate has no ratio to keep and would be divided by 0.
    if (st.MainSampling <= 0) continue;
    // Keeps each channel's ratio to the main rate: 50 at a main rate of 100 becomes 100 when the
    // rate goes to 200. It is reckoned in double and stored as float.
    st.Sampling = static_cast<float>(st.Sampling * (static_cast<double>(rate) / st.MainSampling));
    st.MainSampling = static_cast<std::int32_t>(rate);
  }
}

void TMainWindowStart::Message1053(std::int64_t systemId) {
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!systems) return;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = Tree.GetLoggerFromNode(Tree.Selected);
    if (l && l->Connected() == TConnected::Via_Comm) l->ClearTransmitList();
  }
  // With a grid on show only the tree is updated, since LoggerTreeChange would fill the grid anew.
  // In all other cases, kit system apart, the page is chosen and filled again.
  if (ActivePage == "KanalGruppenSeite") {
    if (Tree.UpdateLoggerTree(static_cast<int>(systemId))) view_->TreeChanged();
  } else if (!GetActAsKitSystem()) {
    LoggerTreeChange();
  }
}

void TMainWindowStart::Message1054() {
  int number = 0;
  const int kind = TextToElementKind(TakeMainWindowText(TMainWindowText::PictureElement), number);
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!systems || kind == 0) return;
  auto lock = systems->Lock();
  TBasicLogger* l = Tree.GetLoggerFromNode(Tree.Selected);
  if (!l) return;
  TTreeNode* loggerNode = Tree.FindNodeByData(LoggerObjectId(*systems, *l));
  TTreeNode* target = nullptr;
  if (kind == 1) {
    // Pages are found by the text of their node, anywhere below the logger, depth first. A change
    // of that text in the tree would have to be made here too.
    const std::string wanted = "Page " + IntToText(number);
    const std::function<TTreeNode*(TTreeNode*)> find = [&](TTreeNode* n) -> TTreeNode* {
      for (auto& c : n->Children) {
        if (c->Text == wanted) return c.get();
        if (TTreeNode* d = find(c.get())) return d;
      }
      return nullptr;
    };
    if (loggerNode) target = find(loggerNode);
  } else if (kind >= 2 && kind <= 4 && l->Channels()) {
    // The type bits are those of the matching grids in LoggerTreeChange: 64, 2 and 1. The number
    // counts the matching channels from 1, so "ANALOG_3" is the third channel with bit 2, whatever
    // channels lie between.
    const int bit = kind == 2 ? 64 : kind == 3 ? 2 : 1;
    int seen = 0;
    for (int i = 0; i < l->Channels()->Count() && !target; ++i)
      if (((*l->Channels())[i]->Data.Status.Typ & bit) && ++seen == number)
        target = Tree.FindNodeByData(ChannelObjectId(*systems, *l, i));
  } else if (kind == 5) {
    int seen = 0;
    for (std::size_t i = 0; i < l->Setting.InterfaceSetting.size() && !target; ++i) {
      const int t = l->Setting.InterfaceSetting[i].Data.Typ;
      // seen rises only for interfaces of type 1 or 6, so "CANINT_2" is the second of these and
      // not the second interface.
      if ((t == 1 || t == 6) && ++seen == number)
        target = Tree.FindNodeByData(InterfaceObjectId(*systems, *l, static_cast<int>(i)));
    }
  }
  // Select leads to LoggerTreeChange, which may pause the search and locks by itself, so the lock
  // must be gone before.
  lock.unlock();
  if (target) Select(target);
}

void TMainWindowStart::Message1055() {
  if (ActivePage != "EinzelKanalSeite") return;
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!systems || !Tree.Selected) return;
  auto lock = systems->Lock();
  T_Channel* c = ResolveChannel(*systems, Tree.Selected->Data);
  if (!c || c->Data.Status.ErrorCode == 0) return;
  // Both numbers are copied under the lock; the channel may change or go while the box is open.
  const int code = c->Data.Status.ErrorCode;
  const int pos = c->Data.Status.ErrorPos;
  lock.unlock();
  const std::string head = Translator ? Translator->GetStringConstantWithPlaceHolders(4001010, IntToText(code), IntToText(pos))
                                      : MainWindowStartT(4001010);
  // The text of an error stands at 5000000 plus its code: code 12 gives 5000012.
  ShowText(head + "\r\r" + MainWindowStartT(5000000 + code));
  view_->ShowFormulaError(pos);
}

void TMainWindowStart::Message1056(std::int64_t step, std::int64_t value) {
  const std::string text = TakeMainWindowText(TMainWindowText::DecompressorText);
  switch (step) {
    case 1: OpenProgressBarWindow(text); break;
    case 2: OpenProgressWindow(text); break;
    case 3: CloseProgressWindow(); break;
    case 4: SetProgressMax(value); break;
    case 5: SetProgressValue(value); break;
    case 6: StepProgress(); break;
    // Only the low byte of value counts, so 258 opens a window with 2 lines. Step 8 reads its line
    // number the same way.
    case 7: OpenStatusWindow(text, static_cast<int>(value & 255)); break;
    case 8: ShowStatusLine(static_cast<int>(value & 255), text); break;
    case 9: CloseStatusWindow(); break;
    case 10: ShowText(text); break;
    default: break;
  }
}

void TMainWindowStart::Message1057(std::int64_t code, std::int64_t loggerArgument) {
  ShowText("Setting checker found a problem!");
  TLoggerSystemCollection* systems = Comm.Systems();
  std::string name;
  std::int32_t minVersion = 0, compression = 0, banks = 0;
  bool found = false;
  if (systems) {
    // All that the boxes below need is copied under the lock, so an open box does not hold up the
    // search, and it does not matter if the logger goes meanwhile.
    auto lock = systems->Lock();
    if (TBasicLogger* l = ResolveLogger(*systems, TObjectId::FromMessageArgument(loggerArgument))) {
      found = true;
      name = l->Setting.LoggerSetting.Name;
      minVersion = l->Setting.LoggerSetting.Version.MinTelvanover;
      compression = l->Setting.LoggerSetting.Memory.Compression;
      banks = l->Setting.LoggerSetting.Memory.AktBank;
    }
  }
  if (!found) return;  // the logger has gone meanwhile
  switch (code) {
    case 1:
      if (!AutoDownloadMode && !UpdateNoticeShown) {
        // Set before the box, so that the notice and the update check come once even if several
        // loggers report.
        UpdateNoticeShown = true;
        const std::string head = Translator ? Translator->GetStringConstantWithPlaceHolders(4010000, name, MinVersionText(minVersion))
                                            : MainWindowStartT(4010000);
        ShowText(head + "\r\r" + MainWindowStartT(4010001));
        view_->StartUpdateCheck();
      }
      break;
    case 7020: case 7021:
      ShowText(MainWindowStartT(3200100) + " " + name + "\r\r" + MainWindowStartT(3200101) + " " + IntToText(compression) + "\r\r" +
               MainWindowStartT(code == 7020 ? 3200102 : 3200103));
      break;
    case 7030: {
      // 100 percent stands for 65536 banks: 131072 banks give 6553600 / 131072 = 50. A count under
      // 1 would divide by zero or give a negative share, so it is shown as 100.
      const int p = banks < 1 ? 100 : static_cast<int>(platform::DelphiRound(6553600.0 / banks));
      ShowText("The logger " + name + " has an invalid number of recorded memory blocks: " + IntToText(banks) +
               "\r\r" + "Only " + IntToText(p) + " percent of the logger memory can be downloaded!");
      break;
    }
    default:
      break;
  }
}

void TMainWindowStart::Rebuild8005(const TObjectId& id) {
  TLoggerSystemCollection* systems = Comm.Systems();
  TTreeNode* node = Tree.FindNodeByData(id);
  if (!systems || !node) return;
  std::vector<TObjectId> marked;
  TTreeNode* branch = node;
  while (branch && branch->Kind != nodekind::Channels) branch = branch->Parent;
  if (!branch) return;
  // Only changed leaves are remembered, by id, since their nodes are about to be deleted.
  // MarkNodeAndParents later brings back the marks above them as well.
  const std::function<void(TTreeNode&)> remember = [&](TTreeNode& n) {
    if (n.Children.empty() && n.Changed) marked.push_back(n.Data);
    for (auto& c : n.Children) remember(*c);
  };
  remember(*branch);
  // Asked while the branch still hangs in the tree; after DeleteNode there is no way up to the
  // logger.
  const TObjectId loggerId = Tree.LoggerIdOfNode(branch);
  int systemId = 0;
  {
    auto lock = systems->Lock();
    if (TBasicLogger* l = ResolveLogger(*systems, loggerId)) systemId = systems->LoggerToSystemID(l);
  }
  Tree.DeleteNode(branch);
  // A systemId of 0 means that the logger is gone, and then the branch is only removed.
  if (systemId > 0) Tree.UpdateLoggerTree(systemId);
  for (const TObjectId& m : marked)
    if (TTreeNode* n = Tree.FindNodeByData(m)) TLoggerTree::MarkNodeAndParents(n, true);
  view_->TreeChanged();
}

void TMainWindowStart::AskFixDuplicateAddresses(int SystemID) {
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!DuplicateAdressesFound || !systems) return;
  TObjectId system;
  {
    auto lock = systems->Lock();
    TLoggerSystem* s = systems->GetLoggerSystem(SystemID);
    // Event 19 named a data source, so the question waits for a system on that source. Other
    // systems leave the flags as they are.
    if (!s || systems->DataSourceId(s->LoggerDataSource()) != DuplicateDataSource) return;
    system = SystemObjectId(*systems, *s);
  }
  // Cleared before the box opens, because a system message handled in its loop would otherwise ask
  // a second time.
  DuplicateAdressesFound = false;
  DuplicateDataSource = 0;
  if (platform::Ui().AskYesNo(MainWindowStartT(2600001))) {
    // The id and not the pointer is kept, as the system may go before the timer ticks.
    DuplicateSys = system;
    FixAdressTimerEnabled = true;
  }
}

void TMainWindowStart::FixAdressTimerTick() {
  if (!FixAdressTimerEnabled) return;
  FixAdressTimerEnabled = false;
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!systems) return;
  PushSearchSuspend(CurrentSearchThread());
  TLoggerSystem* system = nullptr;
  {
    auto lock = systems->Lock();
    system = ResolveSystem(*systems, DuplicateSys);
  }
  // A system gone meanwhile is not asked about.
  if (system) ShowUserAdressChange(system);
  // The search goes on only after the dialog has closed, so it does not meet addresses that are
  // half changed.
  PopSearchSuspend(CurrentSearchThread());
  for (int s = 1; s <= systems->Count(); ++s) Tree.UpdateLoggerTree(s);
  view_->TreeChanged();
}

bool TMainWindowStart::EmptyFirstSystem(int SystemID) {
  TLoggerSystemCollection* systems = Comm.Systems();
  if (!systems) return false;
  TBasicLogger* main = nullptr;
  {
    auto lock = systems->Lock();
    TLoggerSystem* system = systems->GetLoggerSystem(SystemID);
    main = system ? system->GetLogger(-1) : nullptr;
  }
  // False lets the normal handling go on. EmptyAfterFind is still set then, so the next system
  // message tries again.
  if (!main || !main->LoggerDataSource()) return false;
  // Cleared before the device is touched, so that a message handled meanwhile does not start the
  // emptying again.
  EmptyAfterFind = false;
  PushSearchSuspend(CurrentSearchThread());
  main->LoggerDataSource()->LeereSpeicher(main->Setting);
  PopSearchSuspend(CurrentSearchThread());
  EndProgram(0);
  return true;
}

void TMainWindowStart::SelectNodeOfAddress(int address) {
  TTreeNode* found = nullptr;
  // The walk cannot be stopped, so the test for found keeps the first hit in tree order. The
  // selection waits until the walk is over, as it may change the tree.
  Tree.ForEach([&](TTreeNode& n) {
    if (!found && IsLoggerNodeKind(n.Kind) && n.Data.Kind == TObjectKind::Logger && n.Data.Address == address) found = &n;
  });
  if (found) Select(found);
}

void TMainWindowStart::StartAutoDownload() {
  ProtWrite("StartAutoDownload");
  CloseStatusWindow();
  view_->SetStatusPanel(1, "");
  view_->SetPollingShown(false);
  PushSearchSuspend(CurrentSearchThread());
  InSearch = false;
  bool downloaded = false;
  std::vector<TObjectId> toDownload;
  if (TLoggerSystemCollection* systems = Comm.Systems()) {
    auto lock = systems->Lock();
    for (int s = 1; s <= systems->Count(); ++s) {
      TLoggerSystem* system = systems->GetLoggerSystem(s);
      TBasicLogger* main = system ? system->GetLogger(-1) : nullptr;
      // Systems with nothing recorded, pointer and bank both 0, are left out. Ids are collected
      // under the lock, and the downloads run after it is let go.
      if (main && (main->Setting.LoggerSetting.Memory.Pointer > 0 || main->Setting.LoggerSetting.Memory.AktBank > 0))
        toDownload.push_back(SystemObjectId(*systems, *system));
    }
  }
  for (const TObjectId& system : toDownload) {
    // The first failure ends the row, and the systems behind it are not tried. downloaded stays
    // true if an earlier one came through.
    if (!DownloadService().DownloadLoggerSystem(system, SearchSuspendStack.Suspended())) break;
    downloaded = true;
  }
  view_->SetPollingShown(true);
  if (GetTerminate()) {
    int code = 0;
    // After at least one download the code is 0. Otherwise a code set earlier is kept, and 3 says
    // that nothing was downloaded.
    if (!downloaded) code = ProcessExitCode() == 0 ? 3 : ProcessExitCode();
    EndProgram(code);
    return;
  }
  // Goes back to normal work with a fresh start. ComPortScanCount is not reset, so no second port
  // scan runs if one was made before.
  if (GetAutoDLReturn()) {
    view_->HideDockedClock();
    AutoDownloadMode = false;
    StopCommunication();
    StartCommunication(true);
    PopSearchSuspend(CurrentSearchThread());
  }
  view_->ShowAutoSendWindow();
}
