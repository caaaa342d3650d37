#pragma once
// What the main window does from its creation to its close before its
// pages, tree and menus exist: the command line, the first activation
// (files to open, or the start of communication), the hand-over of a
// further start, event 11 and 17, and the close steps. The window's widget
// (TfMarvekMain) forwards to this class; tests drive it directly.
//
// Communication (the logger system collection and the search thread) is
// TMainCommunication. The tree is TLoggerTree, the deferred events
// TMessageStack; what the widgets and editors do is asked of a
// TMainWindowView.
#include <cstdint>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "frame/GridColumns.h"

class QObject;
#include "app/LoggerTree.h"
#include "app/MainCommunication.h"
#include "app/MainWindowView.h"
#include "app/MessageStack.h"
#include "platform/WindowMessages.h"

constexpr std::uint32_t kMsgEvent = 1046;  // event message with a code
constexpr std::int64_t kEventStartCommunication = 11;
constexpr std::int64_t kEventStartWithFiles = 17;

// The kind of a device-picture element text (word "_" number): "PAGE" 1,
// "OUT" 2, "ANALOG" 3, "DIGITAL" 4, "CANINT" 5, anything else 0; Number is
// the number after the last "_" (0 when there is none).
int TextToElementKind(const std::string& Text, int& Number);

// Where a toolbar is: docked, or floating at Top/Left with Width.
struct TToolbarPlace {
  bool Docked = true;
  int Top = 0, Left = 0, Width = 0;
  bool operator==(const TToolbarPlace&) const = default;
};

// The layout kept in the program settings ("Appearance").
struct TWindowLayout {
  int TreeWidth = 0;             // "Splitter", at least 50
  TGridColumns ColOrder{};       // grid column of each internal column, -1 hidden
  TGridColumns Widths{};         // "GridColWidth" + internal column
  TToolbarPlace Main, Var;       // "Toolbar..." and "VarToolbar..."
};

class TCustomIniFile;
// The changes callback of "Mivo.ini": message 1028 to each window of the
// family's programs that read it ("TFrmMivo", "TFAnalyzer",
// "TfHandleZorqStickMain", "TfDecompressZorqMain").
void TellSiblingsMivoChanged(TCustomIniFile* Sender);

class TMainWindowStart {
 public:
  TMainWindowStart(platform::WindowHandle window, std::vector<std::string> args);
  ~TMainWindowStart();

  // The caption: the program file's name ("Telvano" or "Halvex" in their
  // own spelling), a blank and the program version.
  static std::string MainCaption(const std::string& programBaseName, const std::string& version);

  // The creation steps that apply: the port bookkeeping, the event names
  // and the command line. False when the start must end (exit code 2).
  bool Create();
  // The first activation (later ones do nothing): opens the setting files
  // of the command line, or posts event 11.
  void Activate();
  // Every message of the window's own (1028 .. 1125, 1046); its result.
  std::int64_t HandleWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t LParam);
  // Event message 1046 (HandleEvent is the same).
  void HandleMainEvent(std::int64_t Code, std::int64_t Argument);
  void HandleEvent(std::int64_t code, std::int64_t argument) { HandleMainEvent(code, argument); }
  // One tick of the 250 ms message-stack timer; false when it may stop.
  bool MessageStackTick();
  // The selection of the tree changed (or is to be evaluated again).
  // Acting as kit system the kit frame's handler takes it alone.
  void LoggerTreeChange();
  // Acting as kit system the kit frame handles the selection.
  void KitSelectionChanged();
  // A firmware update changed a system: the kit frame rebuilds its pages
  // when it shows the next one.
  bool SystemWasUpdated = false;
  // Marks the node of Id (empty: the selected node) and its parents as
  // changed, its logger's setting as changed, and enables Apply.
  void MarkChanged(const TObjectId& Id, bool WholeSubtree = false);
  // The channel editor on show loads its channel again (changed elsewhere).
  void ReloadChannelEditor();
  // A command changed the setting behind the editors on show: each shows
  // its data again, so that no later store (a change report, a new
  // selection, Apply) writes its old fields over the change.
  void RefreshEditors();
  void UpdateStatusBar();
  // Communication restarted: stop, start with a scan, resume.
  void RestartCommunication();
  // Message 1029: the automatic download of every system that recorded.
  void StartAutoDownload();
  // The program ends through its close steps with this exit code.
  void EndProgram(int ExitCode);
  // The layout kept in the program settings ("Appearance"): the tree width
  // ("Splitter", at least 50) and the channel grid's widths by internal
  // column ("GridColWidth" + i for the shown ones), written in one update;
  // "ShowDeviceGraphic" with them at the close.
  void SaveLayout(const TWindowLayout& Layout, bool ShowDeviceGraphic);
  // The stored layout: DesignedTreeWidth when none is stored; a floating
  // second toolbar without a stored left edge sits at the screen's right.
  TWindowLayout LoadLayout(int DesignedTreeWidth, int ScreenWidth) const;
  int LoadTreeWidth(int Designed) const;
  // The menu and toolbar states of the settings and mode now; UpdateMenus
  // hands them to the view (after a start of communication, the settings
  // command, a switch of the download mode).
  TMenuStates MenuStates() const;
  void UpdateMenus();
  // The log window docked into the side panel ("ProtocolDocked"); the
  // panel width for it or the help (ClientWidth etc. as the window has
  // them): "ProtocolWidth", by default what the notebook leaves free.
  bool ProtocolDocked = false;
  bool HelpDocked = false;
  int SidePanelWidth(int ClientWidth, int NotebookMinWidth, int SplitterWidth, int TreeWidth) const;
  // Only while a log window ("TfProtZorqMain") exists: 2023 to it with the
  // panel's size and handle; false when there is none.
  bool DockProtocolWindow(int Width, int Height, std::int64_t PanelHandle);
  void UndockProtocolWindow(std::int64_t PanelHandle);
  // The panel was resized (to at most the free width): "ProtocolWidth" and
  // 2025 to the log window.
  void ProtocolPanelResized(int Width, int Height);
  // Some logger of the collection has settings not yet applied.
  bool AnyLoggerChanged() const;

  // Message 537: serial ports came or went (wParam 7); lost ports are
  // released, new ones searched 2000 ms after the last change.
  void HandleDeviceChange(std::int64_t WParam, std::int64_t LParam);
  // Timer ticks (the window's timers call them; tests call them directly).
  void StartSearchTimerTick();
  void RestartAutoDLTimerTick();
  void ReleaseComTimerTick();
  void ScanTimerTick();
  void AutoTeleServerTimerTick();
  bool StartSearchTimerEnabled = false;
  bool RestartAutoDLTimerEnabled = false;
  bool RestartAutoDLPending = false;
  bool ReleaseComTimerEnabled = false;
  bool ScanTimerEnabled = false;
  bool FixAdressTimerEnabled = false;
  TObjectId DuplicateSys;  // the system whose addresses are to be fixed
  void FixAdressTimerTick();
  bool AutoTeleServerTimerEnabled = false;
  std::uint32_t DeviceChangeReceiveTime = 0;
  // Runs the telemetry server until its window closes (the window's
  // StartTeleServer with the collection; tests put a double here).
  std::function<void()> StartTelemetryServer;
  // "Start telemetrie server" (also "/TELESERV" through its timer): the
  // ports are released while the server runs; with "/TELESERV" the program
  // ends with it, otherwise the ports are taken again and the systems
  // removed (the search finds them again).
  void TeleServerCommand();
  // "&Autoupdate" (5002) and its button: the collection's automatic update
  // is switched over; switched on, every logger is read completely once.
  void AutoUpdateCommand();
  // "Auto-&Download" (5005) and its button: into the automatic download
  // mode after question 1003001, or back to the setting mode; either way
  // communication starts again with a port scan.
  void AutoDownloadCommand();

  // The search buttons: only when closing would be allowed; the settings
  // they change for the search are restored afterwards.
  // The group button (tag 500): channels by kind (up) or by channel group
  // (down); every channels branch is built again.
  void ToggleGroupView(bool GroupDown);
  void SearchSerialButtonClick();
  void SearchTCPButtonClick();
  // "&Scan COM-ports" (5007): after question 3050003 when systems exist,
  // communication starts again with an empty port list, so the port scan
  // runs and keeps the ports it found.
  void ScanComPortsCommand();
  // "Search devices over &TCP" (5014): after the same question, the TCP
  // search dialog (polling paused meanwhile); then communication starts
  // again with the addresses it may have added.
  void SearchTcpCommand();
  // "&Settings" (5004): the program settings dialog; when it stored
  // changes, communication restarts with the new settings.
  void SettingsCommand();
  // Waits while the logger's Bluetooth module asks for time (at most
  // 60000 ms), handling events meanwhile; then reads its interfaces.
  void WaitForBluetooth(TBasicLogger& Logger);
  // Copy data of a further start; relative names are taken relative to the
  // working folder of the sending program (0: this program's). The names
  // are queued, so that the sender gets its answer at once, and opened
  // from the event loop a chunk at a time: the window stays responsive
  // and a stop request is honoured however many names came.
  void HandleCopyData(std::string_view bytes, int senderPid = 0);
  // Opens up to `count` queued names; true while names are left.
  bool OpenQueuedFiles(std::size_t count);
  std::size_t QueuedFileCount() const { return queued_.size() - queuedDone_; }
  // Called when the queue has been worked off.
  std::function<void()> OnQueuedFilesOpened;
  // False when the file is open already or missing (message 4000600).
  // WasA2LImport marks the setting as made by an ASAP2 import.
  bool OpenSettingFile(const std::string& file, bool WasA2LImport = false);

  void StartCommunication(bool WithScan);
  void StopCommunication();
  // The one removal of loggers (every road that takes loggers out of the
  // collection comes here): whatever shows or points at a logger (the
  // editors, the grid, the kit page, the windows of their own) lets go
  // first; Remove then takes them out with the search thread paused and the
  // collection locked; Apply, the tree and the page follow what is left,
  // and OnLoggersRemoved forgets what was copied or cut.
  void RemoveFromCollection(const std::function<void(TLoggerSystemCollection&)>& Remove);
  std::function<void()> OnLoggersRemoved;
  // "Remove Logger" for the logger of Node: asks first when its setting is
  // changed (Yes applies, Cancel keeps it). True when it went.
  bool RemoveLoggerOfNode(TTreeNode* Node);
  // The same removal without the question (the caller asked already).
  bool RemoveLoggerOf(const TObjectId& id);
  // The 1300002 question before loggers go, when AnyChanged: false when
  // the removal must not go ahead (Cancel, or Yes with a write that failed).
  bool AskApplyFirst(const std::function<bool()>& AnyChanged);
  // Search again: the devices found but not identified ("_0x", "unknown"
  // in their names) are removed first (not while a download runs, as
  // Remove Logger), then the search thread searches.
  void RestartSearch(bool Complete);
  // Docks the countdown clock into the notebook. The clock itself comes with
  // the live views; until then the window's handler (when set) stands in
  // and ClockDocked records the request.
  void ShowDockedClock();

  // Closing is refused silently while communication has not been started,
  // a pause of the search thread is pending, or a download or a search
  // pass runs. When it goes ahead the search thread is paused.
  bool CloseQuery();
  // The close steps that apply now: communication stopped when it was
  // started, the log closed.
  void Close();

  TMainWindowView* View() const { return view_; }
  void SetView(TMainWindowView* View);

  TMainCommunication Comm;
  TLoggerTree Tree;
  TMessageStack MessageStack;
  std::string ActivePage = "LeerSeite";
  bool ApplyEnabled = false;
  bool WriteErrorInSearch = false;
  std::vector<int> NotWorkingCOM;
  int PortNr = 0;
  bool DuplicateAdressesFound = false;
  int DuplicateDataSource = 0;  // data-source id
  bool TeleServerStarting = false;
  // Once-per-run messages.
  bool UpdateNoticeShown = false;
  bool FirmwareNoticeShown = false;
  bool UserIndexNoticeShown = false;
  // The missing data folder is told once in the window's life.
  bool DataDirWarned = false;
  bool BlinkOn = false;
  // The status lines remembered by event 8010.
  std::vector<std::string> RememberedStatusLines;
  // The window's status panels as last computed.
  std::string StatusPanels[4];

  bool First = true;
  bool Initialized = false;
  bool CommunicationStarted = false;
  bool AutoStartTeleServerFlag = false;
  bool ClockDocked = false;
  std::function<void()> OnShowDockedClock;
  TCommandLineSwitches Switches;
  // The setting files opened (or, until file loggers exist, recorded).
  std::vector<std::string> OpenedFiles;

 private:
  void ScheduleQueuedFiles();

  // True when no system exists or the user lets them go (3050003).
  bool AskDropSystems();
  void Event14();
  void Event6001(std::int64_t Port);
  void Event6005();
  void Event1002();
  void Event12000(int Button);
  // Events 2001 / 2002: the next or previous channel node of the tree.
  void SelectNeighbourChannel(bool Next);
  void Message1028();
  void Message1050(std::int64_t Rate);
  void Message1053(std::int64_t SystemId);
  void Message1054();
  void Message1055();
  void Message1056(std::int64_t Step, std::int64_t Value);
  void Message1057(std::int64_t Code, std::int64_t LoggerArgument);
  void Rebuild8005(const TObjectId& Id);
  // The chosen channel's transmit list goes to its logger.
  void SendChannelTransmitList(const TObjectId& LoggerId, int ChannelNr);
  void SelectNodeOfAddress(int Address);
  // "/EMPTY": the memory of the first found system's main logger is cleared
  // and the program ends through its close steps. False when there is none.
  bool EmptyFirstSystem(int SystemID);
  // Two devices answered at one address on this system's data source: the
  // question 2600001, Yes starts the address dialog 500 ms later.
  void AskFixDuplicateAddresses(int SystemID);
  bool inDeviceChange_ = false;
  // The node whose editor the last selection showed; only compared, never
  // followed (it may be gone).
  const TTreeNode* lastShownNode_ = nullptr;
  void Select(TTreeNode* Node);
  void Post(std::uint32_t Msg, std::int64_t WParam, std::int64_t LParam);
  void ShowText(const std::string& Text);

  TMainWindowView* view_;
  platform::WindowHandle window_;
  std::vector<std::string> args_;
  // The opened files by their case-folded name (a look-up per name).
  std::unordered_set<std::string> openedKeys_;
  std::vector<std::string> queued_;
  std::size_t queuedDone_ = 0;
  std::unique_ptr<QObject> scheduler_;  // its timers end with this object
};
