// Every hook of the program's main window is set where the program builds
// the window: the window's own, its commands', its editor frames' and the
// services it installs. A hook left empty is a step the program skips, or a
// step that only a test ever performed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/MainCommands.h"
#include "app/MainWindowWiring.h"
#include "comm/AddressDialogs.h"
#include "comm/BasicLogger.h"
#include "comm/BluetoothPortTest.h"
#include "comm/ComPortScan.h"
#include "comm/DownloadService.h"
#include "comm/LDataSourceFile.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/MainThreadPump.h"
#include "comm/PermanentFile.h"
#include "comm/SingleParameter.h"
#include "comm/TcpSearch.h"
#include "comm/forms/ScanAdd.h"
#include "editors/channel/BeepSampling.h"
#include "editors/channel/CalDlg.h"
#include "editors/channel/CanPortPrompt.h"
#include "editors/channel/ChannelDef.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/channel/ChannelGraphData.h"
#include "editors/channel/CopyPrompts.h"
#include "editors/channel/FixCalDlg.h"
#include "editors/channel/MinMaxSampling.h"
#include "editors/channel/ValuePrompts.h"
#include "editors/channel/ZeroAndCalibration.h"
#include "editors/interface/CanFrame.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/interface/Sio2CanDialogs.h"
#include "live/TeleServerCore.h"
#include "recorded/AfterDownload.h"
#include "recorded/BankDownload.h"
#include "recorded/CalFile.h"
#include "recorded/MeasurementFolders.h"
#include "recorded/SpecSheet.h"
#include "recorded/ZerteilerThread.h"
#include "settings/ChannelFunctions.h"
#include "tests/road/UserInput.h"
#include "tests/support/TestSupport.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/logger/EditCommParams.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/TableFrame.h"
#include "recorded/LoggerDownload.h"
#include "tests/support/ProgramWindow.h"

namespace ProgramHooksTestFile {

// The names of the hooks found empty.
class HookList {
 public:
  // F is deduced from the std::function itself, so only a real std::function of any signature is
  // accepted; a bare lambda or function pointer would not compile here. The hook is tested for
  // having a callable and is never called, so checking has no side effects. A name is added once
  // per failing call, so a hook looked at by two checks can be listed twice.
  template <typename F>
  void Check(const std::string& name, const std::function<F>& hook) {
    // Counted before the test, so that the total tells how many hooks were looked at, not how many
    // were good.
    ++checked;
    if (!hook) empty.push_back(name);
  }
  // A hook whose command sets a stand-in that does nothing (or refuses) is
  // still that stand-in when its callable is of the stand-in's type.
  template <typename F>
  void Replaced(const std::string& name, const std::function<F>& hook, const std::function<F>& standIn) {
    ++checked;
    if (!hook) empty.push_back(name);
    else if (hook.target_type() == standIn.target_type()) empty.push_back(name + "(stand-in)");
  }
  // Joins the names with a space after each, so the result is "" exactly when nothing was found,
  // and a failed comparison with "" prints the whole list, for example "apply.CopySetting
  // tree.CopySetting ".
  std::string Empty() const {
    std::string all;
    for (const auto& n : empty) all += n + " ";
    return all;
  }
  // Both fields are public because CheckInstalledServices updates them directly for the things
  // that are not std::functions.
  int checked = 0;
  std::vector<std::string> empty;
};

// The owner is turned into text just as the caller spells it, so the caller's variable name
// becomes the prefix in the report: HOOK(l, apply, CopySetting) is reported as
// "apply.CopySetting". Renaming such a variable renames the report. The brackets let an owner such
// as *fInterfaceEdit be passed.
#define HOOK(list, owner, name) list.Check(#owner "." #name, (owner).name)
// The reported name comes from the program's owner alone; the bare owner only supplies the hook to
// compare with.
#define REPLACED(list, owner, bare, name) list.Replaced(#owner "." #name, (owner).name, (bare).name)

// The commands as their constructors leave them, outside a window.
struct BareCommands {
  // The members are built in the order written, and each needs those above it: the start takes the
  // window's handle, and the commands take the start. Moving a line up would hand an unbuilt
  // object to a constructor. They are destroyed in reverse, so the window goes last.
  platform::MessageWindow window{"ProgramHooksBare", [](const platform::WindowMessage&) { return 0; }};
  TMainWindowStart start{window.Handle(), {}};
  TApplyCommands apply{start};
  TDeviceCommands device{start, apply};
  TChannelCommands channels{start};
  // The tree editing gets a channel command object of its own, so that nothing its constructor
  // does to that object can alter the hooks of `channels`, which serve as the pattern for
  // comparison.
  TChannelCommands channelsOfTree{start};
  TTreeEditing tree{start, channelsOfTree};
  TSettingFiles files{start};
};

// Every hook that a command's constructor fills with a stand-in holds the
// program's own in the program's window.
void CheckStandInsReplaced(HookList& l, TfMarvekMain& main) {
  // Lives to the end of the function, because the bare hooks below are held by reference into it.
  // The 29 hooks compared here are also checked by CheckWindowAndCommands, so one that is empty
  // appears twice in the list.
  BareCommands bare;
  TMainCommands& c = main.Commands();
  const TApplyHooks& apply = c.Apply.Hooks();
  const TApplyHooks& bareApply = bare.apply.Hooks();
  REPLACED(l, apply, bareApply, DuplicateSetting);
  REPLACED(l, apply, bareApply, AskOpenFileName);
  REPLACED(l, apply, bareApply, ExcelSheetToSetting);
  REPLACED(l, apply, bareApply, ShowUpload);
  REPLACED(l, apply, bareApply, CopySetting);
  REPLACED(l, apply, bareApply, ChoosePreviousSettings);

  const TDeviceHooks& device = c.Device.Hooks();
  const TDeviceHooks& bareDevice = bare.device.Hooks();
  REPLACED(l, device, bareDevice, RemoveAllSystems);

  const TChannelHooks& channels = c.Channels.Hooks();
  const TChannelHooks& bareChannels = bare.channels.Hooks();
  REPLACED(l, channels, bareChannels, GridLogger);
  REPLACED(l, channels, bareChannels, GridSelection);
  REPLACED(l, channels, bareChannels, GridDestinations);
  REPLACED(l, channels, bareChannels, ShowLiveBars);
  REPLACED(l, channels, bareChannels, EditChannelGroups);
  REPLACED(l, channels, bareChannels, AskCanPort);
  REPLACED(l, channels, bareChannels, AskSamplingRate);
  REPLACED(l, channels, bareChannels, CopySetting);
  REPLACED(l, channels, bareChannels, ClearClipboard);
  REPLACED(l, channels, bareChannels, CompleteAllLoggers);
  REPLACED(l, channels, bareChannels, AskSendToDestination);
  REPLACED(l, channels, bareChannels, AskCanPortCopySource);
  REPLACED(l, channels, bareChannels, AskCanPortCopyDestination);
  REPLACED(l, channels, bareChannels, SendChannelsTo);
  // These two sit on the command object itself and not in its hook structure, so the objects are
  // passed in place of their Hooks().
  REPLACED(l, c.Channels, bare.channels, CopyNode);
  REPLACED(l, c.Channels, bare.channels, CutNode);

  const TTreeEditHooks& tree = c.Tree.Hooks();
  const TTreeEditHooks& bareTree = bare.tree.Hooks();
  REPLACED(l, tree, bareTree, CopySetting);
  REPLACED(l, tree, bareTree, ResetCopyState);

  const TSettingFileHooks& files = c.Files.Hooks();
  const TSettingFileHooks& bareFiles = bare.files.Hooks();
  REPLACED(l, files, bareFiles, AskOpenFileName);
  REPLACED(l, files, bareFiles, AskSaveFileName);
  REPLACED(l, files, bareFiles, AskFolderName);
  REPLACED(l, files, bareFiles, AskText);
}

void CheckWindowAndCommands(HookList& l, TfMarvekMain& main) {
  TMainWindowStart& w = main.Start();
  HOOK(l, w, StartTelemetryServer);
  HOOK(l, w, OnQueuedFilesOpened);
  HOOK(l, w, OnShowDockedClock);

  TMainCommands& c = main.Commands();
  const TApplyHooks& apply = c.Apply.Hooks();
  HOOK(l, apply, DuplicateSetting);
  HOOK(l, apply, AskOpenFileName);
  HOOK(l, apply, ExcelSheetToSetting);
  HOOK(l, apply, ShowUpload);
  HOOK(l, apply, CopySetting);
  HOOK(l, apply, ChoosePreviousSettings);
  HOOK(l, apply, ShowAutoSendWindow);
  HOOK(l, apply, WaitForBluetooth);
  HOOK(l, apply, PostApplyAgain);
  HOOK(l, apply, PrivateTempFolder);
  HOOK(l, apply, ProcessEvents);

  const TDeviceHooks& device = c.Device.Hooks();
  HOOK(l, device, Now);
  HOOK(l, device, EventPath);
  HOOK(l, device, FindAnalysisWindow);
  HOOK(l, device, RemoveAllSystems);

  const TChannelHooks& channels = c.Channels.Hooks();
  HOOK(l, channels, GridLogger);
  HOOK(l, channels, GridSelection);
  HOOK(l, channels, GridDestinations);
  HOOK(l, channels, ShowLiveBars);
  HOOK(l, channels, Calibrate);
  HOOK(l, channels, ZeroSet);
  HOOK(l, channels, AskRealValue);
  HOOK(l, channels, EditChannelGroups);
  HOOK(l, channels, AskCanPort);
  HOOK(l, channels, PostEvent);
  HOOK(l, channels, RefreshGrid);
  HOOK(l, channels, AskSamplingRate);
  HOOK(l, channels, CopySetting);
  HOOK(l, channels, ClearClipboard);
  HOOK(l, channels, CompleteAllLoggers);
  HOOK(l, channels, AskSendToDestination);
  HOOK(l, channels, AskCanPortCopySource);
  HOOK(l, channels, AskCanPortCopyDestination);
  HOOK(l, channels, SendChannelsTo);
  HOOK(l, channels, CheckVectorSize);
  HOOK(l, c.Channels, CopyNode);
  HOOK(l, c.Channels, CutNode);

  const TTreeEditHooks& tree = c.Tree.Hooks();
  HOOK(l, tree, CopySetting);
  HOOK(l, tree, ResetCopyState);

  const TSettingFileHooks& files = c.Files.Hooks();
  HOOK(l, files, AskOpenFileName);
  HOOK(l, files, AskSaveFileName);
  HOOK(l, files, AskFolderName);
  HOOK(l, files, AskText);
  HOOK(l, files, PrivateTempFolder);
  HOOK(l, files, TablePath);

  // A hook of the command collection itself, outside its groups, reported as "c.ChooseRows".
  HOOK(l, c, ChooseRows);
  const TMenuDispatcherHooks& menu = c.Menu.Hooks();
  HOOK(l, menu, PollingRunning);
  HOOK(l, menu, StartPolling);
  HOOK(l, menu, ReleasePollingLater);

  // The targets are read straight from the public member, while the groups around them are reached
  // through Hooks().
  const TMenuTargets& t = c.Targets;
  HOOK(l, t, AsciiWindow);
  HOOK(l, t, TextValueWindow);
  HOOK(l, t, TrendWindow);
  HOOK(l, t, NewBoard);
  HOOK(l, t, OpenBoard);
  HOOK(l, t, RebuildDashboardMenu);
  HOOK(l, t, Exit);
  HOOK(l, t, CountdownClock);
  HOOK(l, t, ManualDecompress);
  HOOK(l, t, DecompressFolder);
  HOOK(l, t, DecompressFile);
  HOOK(l, t, StreamOptions);
  HOOK(l, t, FixAdress);
  HOOK(l, t, CheckVectorSize);
  HOOK(l, t, ShowSpecSheet);
  HOOK(l, t, EditSelectedNodeText);
  HOOK(l, t, DevicePictureShown);
  HOOK(l, t, ShowDevicePicture);
  HOOK(l, t, ImportDbc);
  HOOK(l, t, ImportAsap2);
  HOOK(l, t, ImportCcp);
  HOOK(l, t, UpdateAsap2);
  HOOK(l, t, ExportIdentifiers);
  HOOK(l, t, BuildStreamUpload);
  HOOK(l, t, CopyGridText);
  HOOK(l, t, CopyGridChannelProperties);
  HOOK(l, t, Help);

  const TSiblingHooks& siblings = c.Siblings.Hooks();
  HOOK(l, siblings, ProgramFolder);
  HOOK(l, siblings, Start);
  HOOK(l, siblings, Resolve);
  HOOK(l, siblings, Status);
  HOOK(l, siblings, UserCanWrite);
  HOOK(l, siblings, ElevationPolicyFor);
  HOOK(l, siblings, ChooseMeasurementsEntry);
  HOOK(l, siblings, EventPath);
  HOOK(l, siblings, MainWindowAside);

  const TSupportMailHooks& mail = c.SupportMail.Hooks();
  HOOK(l, mail, SystemPath);
  HOOK(l, mail, AppDataPath);
  HOOK(l, mail, SaveLog);
  HOOK(l, mail, Send);

  const TFirmwareUpdateHooks& firmware = c.Firmware.Hooks();
  HOOK(l, firmware, ProgramFolder);
  HOOK(l, firmware, ProgramVersion);
  HOOK(l, firmware, Run);
  HOOK(l, firmware, ShowUpdateNotice);
  HOOK(l, firmware, RegistryFile);
  HOOK(l, firmware, Pause);
  HOOK(l, firmware, MinimiseWindow);

  const TFrameEventHooks& frames = c.Frames.Hooks();
  HOOK(l, frames, TireTableEditor);
}

// The frames are dereferenced without a test, so the window must already have created them: call
// this only with a fully built main window.
void CheckFrames(HookList& l, TfMarvekMain& main) {
  TLoggerSettingFrame& logger = *main.LoggerSettingFrame();
  HOOK(l, logger, UserPageChanged);
  // Static members have no owner object that HOOK could take, so the name is written out by hand
  // with the class in front.
  l.Check("TLoggerSettingFrame::RecordingTimes", TLoggerSettingFrame::RecordingTimes);
  l.Check("TLoggerSettingFrame::VectorSizeAndInterval", TLoggerSettingFrame::VectorSizeAndInterval);
  l.Check("TTableFrame::ShowTableProc", TTableFrame::ShowTableProc);
  l.Check("TTableFrame::RunProgramProc", TTableFrame::RunProgramProc);
  l.Check("TFEditCommParams::HotKeyText", TFEditCommParams::HotKeyText);
  l.Check("TFEditCommParams::AskHotKey", TFEditCommParams::AskHotKey);

  // A reference into the channel frame, so the hooks read are those the frame itself uses and not
  // copies. The alarm and LED parts below are members of this model and appear as
  // "m.AlarmFrame.Changed" and the like.
  TChannelSettModel& m = main.ChannelSettFrame()->Model;
  HOOK(l, m, CanFrameSetData);
  HOOK(l, m, CanFrameGetData);
  HOOK(l, m, OpenGraph);
  HOOK(l, m, OpenZero);
  HOOK(l, m, OpenRule);
  HOOK(l, m, CaretToEnd);
  HOOK(l, m, AskTableFile);
  HOOK(l, m, AskColour);
  HOOK(l, m, ShowMessage);
  HOOK(l, m, PostCalcError);
  HOOK(l, m, CanByteCaption);
  HOOK(l, m, SetCanByteMark);
  HOOK(l, m, CanFrameIds);
  TCanFrame& canFrame = *main.ChannelSettFrame()->CanFrame();
  HOOK(l, canFrame, ByteLabelClicked);
  HOOK(l, m.AlarmFrame, Changed);
  HOOK(l, m.AlarmFrame, SourceChanged);
  HOOK(l, m.LEDFrame, Changed);
  HOOK(l, m.LEDFrame, ShowMessage);

  TChannelGridFrame& grid = *main.ChannelGridFrame();
  HOOK(l, grid, EditChannel);
  HOOK(l, grid, Redraw);
  HOOK(l, grid, Refilled);
  HOOK(l, grid, CellChanged);
  HOOK(l, grid, EnableTransmitTimer);
  HOOK(l, grid, Beep);
  HOOK(l, grid, PostMainWindowCode);
}

// The download hooks belong to no window object; they are fetched from a process-wide getter, so
// this shows what is installed at the moment of the call.
void CheckServices(HookList& l) {
  const TDownloadHooks d = CurrentDownloadHooks();
  HOOK(l, d, DuplicateSetting);
  HOOK(l, d, RestoreSetting);
  HOOK(l, d, NeedsDbcImportCalc);
  HOOK(l, d, AddDbcImportInclude);
  HOOK(l, d, ShowTableAt);
  HOOK(l, d, UnmarkAllNodes);
  HOOK(l, d, SwitchMemoryDump);
}

// The functions the lower layers offer and the program installs at its
// start: its windows, questions and services. The ones the test's program
// window answers itself (the port scan, the search's "Nothing found", the
// port list) are not among them.
void CheckInstalledServices(HookList& l) {
  // Each getter is read while the program window is alive. The names are typed by hand, as there
  // is no owner to take them from; keep them in step with the getter when one is changed.
  l.Check("MainThreadMessagePump", CurrentMainThreadMessagePump());
  l.Check("BluetoothCheckWindow", CurrentBluetoothCheckWindow());
  l.Check("BluetoothPortCheck", CurrentBluetoothPortCheck());
  l.Check("FixAdressWindow", CurrentFixAdressWindow());
  l.Check("UserAdressChangeWindow", CurrentUserAdressChangeWindow());
  l.Check("AskBaudChangeDialog", CurrentAskBaudChangeDialog());
  l.Check("TcpSearchWindow", CurrentTcpSearchWindow());
  l.Check("SingleParameterDialog", CurrentSingleParameterDialog());
  l.Check("VectorSizeFunction", CurrentVectorSizeFunction());
  l.Check("ChoosePermanentFile", CurrentChoosePermanentFile());
  // The download service is an object and not a std::function, so it is counted and reported by
  // hand.
  ++l.checked;
  const auto& download = DownloadService();
  // typeid on a reference gives the type of the object behind it. If that is exactly the base
  // class, nothing was installed in its place; an object of a derived class compares unequal and
  // passes.
  if (typeid(download) == typeid(TDownloadService)) l.empty.push_back("DownloadService(stand-in)");

  l.Check("ChannelDefWindow", CurrentChannelDefWindow());
  l.Check("ChannelGraphWindow", CurrentChannelGraphWindow());
  l.Check("FixCalDlgWindow", CurrentFixCalDlgWindow());
  l.Check("CalDlgWindow", CurrentCalDlgWindow());
  l.Check("MinMaxWindow", CurrentMinMaxWindow());
  l.Check("ChannelIdProc", CurrentChannelIdProc());
  l.Check("BeepSamplerWindow", CurrentBeepSamplerWindow());
  l.Check("OverwriteWindow", CurrentOverwriteWindow());
  l.Check("CopyDropWindow", CurrentCopyDropWindow());
  l.Check("CopyConfirmWindow", CurrentCopyConfirmWindow());
  l.Check("CanPortWindow", CurrentCanPortWindow());
  // The interface editor the program creates with its main window.
  if (fInterfaceEdit) HOOK(l, *fInterfaceEdit, RefreshLogger);
  else l.empty.push_back("fInterfaceEdit");
  // The structure is kept in a local so that the three hooks come from one reading and the report
  // gets a readable prefix.
  const TChannelSettingWindowHooks channelWindow = CurrentChannelSettingWindowHooks();
  HOOK(l, channelWindow, Shown);
  HOOK(l, channelWindow, Apply);
  HOOK(l, channelWindow, CloseCancelled);
  l.Check("FixZeroSetWindow", CurrentFixZeroSetWindow());
  l.Check("FixCalibrationWindow", CurrentFixCalibrationWindow());
  l.Check("AddValueWindow", CurrentAddValueWindow());
  l.Check("RealValueWindow", CurrentRealValueWindow());
  l.Check("Sio2CanInterfaceIdMaker", CurrentSio2CanInterfaceIdMaker());
  l.Check("TeleServerVectorSize", CurrentTeleServerVectorSize());
  l.Check("UserMessageProc", CurrentUserMessageProc());

  l.Check("StreamOptionsFunction", CurrentStreamOptionsFunction());
  l.Check("OpenStreamReportFunction", CurrentOpenStreamReportFunction());
  l.Check("QuickInfoFunction", CurrentQuickInfoFunction());
  l.Check("ExclamationBeepFunction", CurrentExclamationBeepFunction());
  const TSiblingWindows siblings = CurrentSiblingWindows();
  HOOK(l, siblings, Exists);
  HOOK(l, siblings, Post);
  l.Check("AskMasterNameFunction", CurrentAskMasterNameFunction());
  l.Check("GetTableNameFunction", CurrentGetTableNameFunction());
  l.Check("BankDownloadDialogFunction", CurrentBankDownloadDialogFunction());
  l.Check("SpecSheetUserEntryFunction", CurrentSpecSheetUserEntryFunction());
  // Counted by hand again, because here the value the getter returns is itself what has to be set.
  ++l.checked;
  if (!ReadyWindowOwner()) l.empty.push_back("ReadyWindowOwner");
}

// What the window the hook opened showed: its object name and caption;
// Cancel closes it.
struct ShownWindow {
  // The filter accepts whatever QDialog shows, not just the expected one. A wrong window is thus
  // closed too, and its name ends up in the report. The handler stores this object's address
  // through `this`, so a ShownWindow must stay where it was built and not be copied.
  ShownWindow()
      : hand([](QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr; },
             [this](QWidget* w) {
               name = w->objectName().toStdString();
               caption = w->windowTitle().toStdString();
               // The cast needs no test, since the filter let only a QDialog through. Rejecting
               // ends the dialog as Cancel does, so a hook waiting for the answer can return.
               static_cast<QDialog*>(w)->reject();
             }) {}
  road::WhenShown hand;
  // Both stay empty when no dialog appeared, which makes the comparisons in WrongWindows fail just
  // as a wrong window does.
  std::string name, caption;
};

// The hooks that lead to a window of their own: the one the program means them to open,
// with what it is to show.
std::string WrongWindows(testsupport::ProgramWindow& program) {
  // Gathers one entry per hook that opened the wrong window or none; "" means both were right.
  // Each block has its own ShownWindow, so the watch of the first is gone before the second hook
  // runs.
  std::string wrong;
  {
    // The quick info of a new measurement edits its spec sheet.
    const std::string mes = program.DataFolder() + "Hooks01.MES";
    // The folder and its .HED file must exist before the hook is called with the folder's path;
    // the caption expected below names this file and its [Comment] section.
    std::filesystem::create_directories(mes);
    testsupport::WriteFile(mes + "/Hooks01.HED", "[Comment]\r\n0=Dry\r\n");
    // Set up before the call, because the handler has to be waiting when the dialog opens; set up
    // afterwards, it would come too late for a call that returns only once the dialog is closed.
    ShownWindow shown;
    // Calling an empty std::function throws, so an empty hook is skipped. It is still reported,
    // since the name then stays empty.
    if (auto fn = CurrentQuickInfoFunction()) fn(mes);
    if (shown.name != "FQuickInfo" || shown.caption != "Hooks01.HED / [Comment]")
      wrong += "QuickInfoFunction(" + shown.name + " \"" + shown.caption + "\") ";
  }
  {
    // The options of a stream logger's decompression: its window; Cancel
    // there is a No.
    TLDataSourceFile source(program.DataFolder() + "Hooks.LDD");
    // The logger is built on the source by pointer, so the source is declared first and outlives
    // it.
    TBasicLogger logger(&source, 0, false);
    logger.Setting.LoggerSetting.Memory.Compression = 7;
    ShownWindow shown;
    // Starts as true so that only an answer of false from the hook passes: a skipped hook leaves
    // it true and is reported, as is one that takes Cancel for a Yes.
    bool result = true;
    // The path is the measurement's base name without extension, inside the folder that the block
    // above created.
    if (auto fn = CurrentStreamOptionsFunction()) result = fn(logger, program.DataFolder() + "Hooks01.MES/Hooks01");
    if (shown.name != "fStreamOptions" || result) wrong += "StreamOptionsFunction(" + shown.name + ") ";
  }
  return wrong;
}

TEST(ProgramHooks, NoHookOfTheMainWindowItsCommandsFramesAndServicesIsLeftEmpty) {
  testsupport::ProgramWindowOptions options;
  // No simulated logger is linked and none is waited for: the hooks are set when the window is
  // built, so they can be read straight away.
  options.Link = testsupport::SimLink::None;
  testsupport::ProgramWindow program(options);
  HookList hooks;
  CheckWindowAndCommands(hooks, program.Main());
  CheckFrames(hooks, program.Main());
  CheckServices(hooks);
  CheckStandInsReplaced(hooks, program.Main());
  CheckInstalledServices(hooks);
  EXPECT_GE(hooks.checked, 210);
  EXPECT_EQ(hooks.Empty(), "");
  // Runs last, since it is the one step that calls hooks and opens windows; the checks before it
  // only read. The expectations do not stop the test, so one run reports all three results.
  EXPECT_EQ(WrongWindows(program), "");
}

// The communication windows as the program's start installs them
// (InstallProgramServices, which the program runs before its first window):
// from nothing, every one is there afterwards, and the port scan shows its
// own window. The fault: the test's program window puts them in place for
// every road itself (the port scan as a stand-in), so a start that
// installed none of them, or no scan window, passed every road.
TEST(ProgramHooks, TheProgramsStartInstallsTheCommunicationWindowsAndThePortScansWindow) {
  // `auto` makes a copy of each function, so the saved ones survive the clearing below. These
  // settings are shared by the whole process, and later tests in the same run depend on finding
  // them as they were.
  const auto scan = CurrentComPortScanWindow();
  const auto baud = CurrentAskBaudChangeDialog();
  const auto bluetooth = CurrentBluetoothCheckWindow();
  const auto tcp = CurrentTcpSearchWindow();
  const auto single = CurrentSingleParameterDialog();
  const auto fix = CurrentFixAdressWindow();
  const auto user = CurrentUserAdressChangeWindow();
  // Without the clearing, a function left over from an earlier program window would satisfy the
  // checks, even if the start installed nothing.
  SetComPortScanWindow({});
  SetAskBaudChangeDialog({});
  SetBluetoothCheckWindow({});
  SetTcpSearchWindow({});
  SetSingleParameterDialog({});
  SetFixAdressWindow({});
  SetUserAdressChangeWindow({});
  // Called directly, with no program window built in this test, so whatever is found afterwards in
  // the seven cleared places was put there by this call.
  InstallProgramServices();
  HookList l;
  l.Check("ComPortScanWindow", CurrentComPortScanWindow());
  l.Check("AskBaudChangeDialog", CurrentAskBaudChangeDialog());
  l.Check("BluetoothCheckWindow", CurrentBluetoothCheckWindow());
  l.Check("TcpSearchWindow", CurrentTcpSearchWindow());
  l.Check("SingleParameterDialog", CurrentSingleParameterDialog());
  l.Check("FixAdressWindow", CurrentFixAdressWindow());
  l.Check("UserAdressChangeWindow", CurrentUserAdressChangeWindow());
  // Held in a local because target() returns a pointer into the function object, which must still
  // exist when the pointer is read in the next lines.
  const auto installed = CurrentComPortScanWindow();
  // target() gives a pointer only if the stored callable is exactly of this function pointer type,
  // and null otherwise. The start therefore has to install ShowScanWindow itself: a lambda that
  // merely calls it would yield null and fail the test.
  const auto* shows = installed.target<void (*)(TComPortScan&)>();
  const bool scanWindow = shows && *shows == &ShowScanWindow;
  // The seven saved functions go back before the first expectation is evaluated; the results are
  // already in `l` and `scanWindow`, so the outcome does not depend on what is restored here.
  SetComPortScanWindow(scan);
  SetAskBaudChangeDialog(baud);
  SetBluetoothCheckWindow(bluetooth);
  SetTcpSearchWindow(tcp);
  SetSingleParameterDialog(single);
  SetFixAdressWindow(fix);
  SetUserAdressChangeWindow(user);
  EXPECT_EQ(l.Empty(), "");
  EXPECT_TRUE(scanWindow) << "the port scan runs without its window";
}

}  // namespace ProgramHooksTestFile
