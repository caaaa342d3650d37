#pragma once
// The process-wide state the program keeps between its parts: installed
// services, the running communication, program-wide flags and folders, the
// open windows. A test must leave it as it found it, or a later test of the
// same process meets a collection, a question or a hook that is not its own.
// A snapshot names each item with its value, so that a difference says what
// was left behind.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/KeyCommands.h"
#include "app/MainWindowStart.h"
#include "app/MarvekMain.h"
#include "app/ProgramStart.h"
#include "app/SmallDialogs.h"
#include "app/StartValues.h"
#include "comm/AddressDialogs.h"
#include "comm/BasicLogger.h"
#include "comm/BluetoothPortTest.h"
#include "comm/ComPortScan.h"
#include "comm/CommEvents.h"
#include "comm/CopyRunState.h"
#include "comm/DataCollectThread.h"
#include "comm/DeviceProtocol.h"
#include "comm/DeviceSettingText.h"
#include "comm/DownloadService.h"
#include "comm/PermanentFile.h"
#include "comm/LinkHelpers.h"
#include "comm/LiveValueDecoder.h"
#include "comm/LoggerSearchThread.h"
#include "comm/MainWindowTexts.h"
#include "comm/MessageNotModal.h"
#include "comm/PortDiscovery.h"
#include "comm/SettingDifferences.h"
#include "comm/SettingReadSteps.h"
#include "comm/ShadowSetting.h"
#include "comm/SingleParameter.h"
#include "comm/SuspendStack.h"
#include "comm/TcpSearch.h"
#include "editors/channel/CanPortPrompt.h"
#include "editors/channel/CopyPrompts.h"
#include "editors/logger/CommParamsDialog.h"
#include "editors/logger/DeviceGrafic.h"
#include "editors/logger/KitFrame.h"
#include "editors/logger/LoggerPages.h"
#include "editors/logger/ReSearch.h"
#include "frame/FormGeometry.h"
#include "frame/FrameWidgets.h"
#include "frame/HelperLibraries.h"
#include "frame/LanguageNames.h"
#include "frame/ParamHandler.h"
#include "frame/ProcessExitCode.h"
#include "frame/SettingsHelpers.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"
#include "platform/WindowMessages.h"
#include "recorded/LoggerDownload.h"
#include "settings/ChannelValues.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace apptest {

using ProcessSnapshot = std::vector<std::pair<std::string, std::string>>;

// The folders every part finds through the environment.
inline constexpr const char* kProcessEnvironment[] = {"HOME",           "TMPDIR",          "XDG_CONFIG_HOME",
                                                      "XDG_DATA_HOME",  "XDG_STATE_HOME",  "XDG_CACHE_HOME",
                                                      "XDG_RUNTIME_DIR"};

namespace detail {
template <typename T>
std::string Text(const T& value) {
  std::ostringstream s;
  if constexpr (std::is_pointer_v<T>) s << static_cast<const void*>(value);
  else s << value;
  return s.str();
}
inline std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "(unset)";
}
// A hook as the snapshot shows it: none, the function it calls when that is
// a plain function, or "installed" for a closure.
template <typename R, typename... A>
std::string HookText(const std::function<R(A...)>& hook) {
  if (!hook) return "none";
  if (auto* f = hook.template target<R (*)(A...)>()) {
    std::ostringstream s;
    s << std::hex << reinterpret_cast<std::uintptr_t>(*f);
    return s.str();
  }
  return "installed";
}
// Top-level widgets still alive; deleteLater() of the test's end counts as gone.
inline std::string TopLevelWidgets() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::vector<std::string> names;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Qt keeps some helper windows of its own (tool tips, the desktop).
    if (w->windowType() == Qt::Desktop || w->inherits("QTipLabel")) continue;
    names.push_back(std::string(w->metaObject()->className()) + (w->isVisible() ? "(shown)" : ""));
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += n + " ";
  return out;
}
}  // namespace detail

// What can be read cheaply and without side effects.
inline ProcessSnapshot TakeProcessSnapshot() {
  using detail::Text;
  ProcessSnapshot s;
  auto add = [&s](const char* name, std::string value) { s.emplace_back(name, std::move(value)); };
  // Services and hooks installed for everyone.
  add("UI service", Text(&platform::Ui()));
  add("settings services", Text(&SettingsServices()));
  add("download service", Text(&DownloadService()));
  add("frame widgets", Text(FrameWidgets()));
  // The communication dialogs the program installs once at its start.
  add("communication dialogs", detail::HookText(CurrentComPortScanWindow()) + " " +
                                   detail::HookText(CurrentAskBaudChangeDialog()) + " " +
                                   detail::HookText(CurrentBluetoothCheckWindow()) + " " +
                                   detail::HookText(CurrentTcpSearchWindow()) + " " +
                                   detail::HookText(CurrentSingleParameterDialog()) + " " +
                                   detail::HookText(CurrentFixAdressWindow()) + " " +
                                   detail::HookText(CurrentUserAdressChangeWindow()));
  // The running communication and the objects of a program's run.
  add("logger collection", Text(CurrentLoggerSystems()));
  add("search thread", Text(CurrentSearchThread()));
  add("data collect thread", Text(DataCollectThread()));
  add("search suspensions", Text(SearchSuspendStack.SuspendCount()));
  add("suspend wait limit", Text(SuspendWaitLimitMs()));
  add("program settings", Text(ParamHandler));
  add("translator", Text(Translator));
  add("main window", Text(fMarvekMain));
  add("message window shown", Text(MessageWindowVisible()));
  add("status window open", Text(IsStatusWindowOpen()));
  // Program folders and program-wide switches.
  add("program path", platform::ExecutablePath());
  add("working folder", std::filesystem::current_path().string());
  for (const char* var : kProcessEnvironment) add(var, detail::Env(var));
  add("product-family file", MivoIniFileName);
  add("event", EventName + "|" + EventFolder + "|" + MasterName);
  add("language", Text(CurrentLanguageIndex));
  add("last user", Text(LastUserIndex));
  add("data folder missing", Text(DataDirMissing.load()));
  add("search flags", Text(InSearch.load()) + Text(SuspendPending.load()) + Text(TeleServerRunning.load()) +
                          Text(DownloadRunning.load()) + Text(DownloadSystem.load()));
  add("start mode", Text(AutoDownloadMode.load()) + Text(StartType.load()) + Text(EmptyAfterFind.load()) +
                        Text(SearchModeOverrideActive.load()) + Text(SearchModeOverride.load()));
  add("kit full login", Text(KitFullLoginAddresses.Get().size()));
  add("device link", Text(PacketOverhead.load()) + "," + Text(AckTimeOut.load()) + "," +
                         Text(DefaultAckTimeout.load()) + "," + Text(DataWaitTime.load()) + "," +
                         Text(UseSpecialBufferSize.load()) + "," + Text(SpecialBufferSize.load()) + "," +
                         Text(IgnoreChecksumErrors.load()));
  add("port scan", Text(ComPortScanCount.load()) + Text(CheckOtherBaudOnce.load()));
  add("key switches", Text(CcpEntryFieldsUnlocked.load()) + Text(KitPropertiesUnlocked.load()) +
                          Text(SetToValueUnlocked.load()) + Text(MemoryDumpMode.load()) +
                          Text(WriteSettingDifferenceFile.load()) + Text(LogLiveValueBytes.load()) +
                          Text(TeleServerLogActive.load()));
  add("value filter", Text(FilterActive.load()) + "," + Text(FilterDepth.load()) + "," +
                          Text(TrendHystereseCount.load()) + "," + Text(TrendHystereseTime.load()));
  add("status cancel", Text(StatusCancelPressed.load()));
  add("log open", Text(ProtIsOpen()));
  add("this thread logs", Text(ProtThreadLogging()));
  add("routing changeable", Text(RoutingChangeable));
  add("exit code", Text(ProcessExitCode()));
  add("main form handle", Text(GetMainFormHandle()));
  add("port map", Text(GetPortMap().size()));
  add("layout template", Geometries[0].geoName);
  add("application name", QCoreApplication::applicationName().toStdString());
  add("kit frame", Text(TKitFrame::KitRefreshOnly) + "," + Text(TKitFrame::KitMasterAddress));
  // What is on screen, and the program's windows that other parts find by class.
  add("top-level widgets", detail::TopLevelWidgets());
  std::string windows;
  for (const char* name : {"TfMarvekMain", "TfMarvekSidePanel", "TfProtZorqMain", "TfDeviceGrafic", "TApplication"})
    if (platform::FindWindowInProcess(name)) windows += std::string(name) + " ";
  add("message windows", windows);
  add("modal widget", Text(QApplication::activeModalWidget()));
  add("override cursor", Text(QApplication::overrideCursor() != nullptr));
  return s;
}

// The items that differ, "name: before -> after" each.
inline std::vector<std::string> ProcessSnapshotDifferences(const ProcessSnapshot& before,
                                                           const ProcessSnapshot& after) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i].second != after[i].second)
      out.push_back(before[i].first + ": " + before[i].second + " -> " + after[i].second);
  }
  return out;
}

// Puts back, when it goes, what a test may change of the process: the
// services and hooks it installed, the objects it left installed (the
// program settings and the translator it made are deleted), the program
// folders and program-wide switches. The program's own dialogs (the
// communication dialogs, the copy prompts) are put back as they were, so
// that a later test meets the dialogs the test program installed; hooks
// that cannot be read back are emptied, as no test program installs them
// for good. Declared before anything the test installs, so that it goes
// last.
class ProcessStateGuard {
 public:
  ProcessStateGuard()
      : ui_(platform::SetUi(nullptr)),
        services_(&SettingsServices()),
        download_(&DownloadService()),
        frameWidgets_(FrameWidgets()),
        downloadHooks_(CurrentDownloadHooks()),
        systems_(CurrentLoggerSystems()),
        searchThread_(CurrentSearchThread()),
        suspensions_(SearchSuspendStack.SuspendCount()),
        waitLimit_(SuspendWaitLimitMs()),
        paramHandler_(ParamHandler),
        translator_(Translator),
        mainWindow_(fMarvekMain),
        programPath_(platform::ExecutablePath()),
        mivoIni_(MivoIniFileName),
        eventName_(EventName),
        eventFolder_(EventFolder),
        masterName_(MasterName),
        language_(CurrentLanguageIndex),
        lastUser_(LastUserIndex),
        exitCode_(ProcessExitCode()),
        mainFormHandle_(GetMainFormHandle()),
        portMap_(GetPortMap()),
        scanWindow_(CurrentComPortScanWindow()),
        baudDialog_(CurrentAskBaudChangeDialog()),
        bluetoothWindow_(CurrentBluetoothCheckWindow()),
        tcpSearchWindow_(CurrentTcpSearchWindow()),
        singleParameterDialog_(CurrentSingleParameterDialog()),
        fixAdressWindow_(CurrentFixAdressWindow()),
        userAdressWindow_(CurrentUserAdressChangeWindow()),
        copyDropWindow_(CurrentCopyDropWindow()),
        canPortWindow_(CurrentCanPortWindow()),
        routingChangeable_(RoutingChangeable),
        kitRefreshOnly_(TKitFrame::KitRefreshOnly),
        kitMasterAddress_(TKitFrame::KitMasterAddress),
        kitFullLogin_(KitFullLoginAddresses.Get()) {
    platform::SetUi(ui_);
    for (const char* var : kProcessEnvironment) {
      const char* value = std::getenv(var);
      environment_.emplace_back(var, value ? std::optional<std::string>(value) : std::nullopt);
    }
    for (int i = 0; i < 3; ++i) geometries_[i] = Geometries[i];
    SetSettingsServices(nullptr);
    defaultServices_ = &SettingsServices();
    SetSettingsServices(services_ == defaultServices_ ? nullptr : services_);
    SetDownloadService(nullptr);
    defaultDownload_ = &DownloadService();
    SetDownloadService(download_ == defaultDownload_ ? nullptr : download_);
    platform::SetExecutablePathForTesting("");
    realProgramPath_ = platform::ExecutablePath();
    platform::SetExecutablePathForTesting(programPath_ == realProgramPath_ ? "" : programPath_);
  }
  ~ProcessStateGuard() {
    // Windows and hooks first: they may still refer to what follows.
    if (MessageWindowVisible()) CloseMessageNotModal();
    if (IsStatusWindowOpen()) CloseStatusWindow();
    SetPortEnumerator({});
    SetPortMap(portMap_);
    SetFtdiFastPorts({});
    // The program's own dialogs stay installed where the test program installed them.
    SetComPortScanWindow(scanWindow_);
    SetAskBaudChangeDialog(baudDialog_);
    SetBluetoothCheckWindow(bluetoothWindow_);
    SetTcpSearchWindow(tcpSearchWindow_);
    SetSingleParameterDialog(singleParameterDialog_);
    SetFixAdressWindow(fixAdressWindow_);
    SetUserAdressChangeWindow(userAdressWindow_);
    SetCopyDropWindow(copyDropWindow_);
    SetCanPortWindow(canPortWindow_);
    // A copy run's answers and its list of missing tables end with the test.
    CopyRunState() = copyRun_;
    SetAskReSearchAnswer({});
    SetCommParamsDialog({});
    SetCommEventSink({});
    SetMillisecondClock(nullptr);
    SetShortDelay(nullptr);
    SetDocumentOpener({});
    SetUpdatePageOpener(nullptr);
    SetDesktopOpener({});
    SetDeviceDefIniFile({});
    SetContextHelpViewer(nullptr);
    SetHelpPanelActive(false);
    SetRenamedChannelsReport("");
    SetLastShadowFileName("");
    SetLastErrorDetail("");
    // A cancelled permanent-sheet question is not asked again in the run it
    // was cancelled in; the next test is another run.
    ForgetCancelledPermanentFile();
    SetApplicationTitle("");
    for (auto which : {TMainWindowText::PictureElement, TMainWindowText::DecompressorText})
      TakeMainWindowText(which);
    SetDownloadHooks(downloadHooks_);
    SetMainFormHandle(mainFormHandle_);
    SetProcessExitCode(exitCode_);
    // The running communication and the program's objects.
    SetCurrentLoggerSystems(systems_);
    SetCurrentSearchThread(searchThread_);
    SetSearchSuspendCount(suspensions_);
    SetSuspendWaitLimitMs(waitLimit_);
    if (ParamHandler != paramHandler_) {
      delete ParamHandler;
      ParamHandler = paramHandler_;
    }
    if (Translator != translator_) {
      delete Translator;
      Translator = translator_;
    }
    fMarvekMain = mainWindow_;
    InstallFrameWidgets(frameWidgets_);
    SetSettingsServices(services_ == defaultServices_ ? nullptr : services_);
    SetDownloadService(download_ == defaultDownload_ ? nullptr : download_);
    platform::SetUi(ui_);
    // Program folders and program-wide switches.
    for (const auto& [var, value] : environment_) {
      if (value) ::setenv(var, value->c_str(), 1);
      else ::unsetenv(var);
    }
    platform::SetExecutablePathForTesting(programPath_ == realProgramPath_ ? "" : programPath_);
    MivoIniFileName = mivoIni_;
    EventName = eventName_;
    EventFolder = eventFolder_;
    MasterName = masterName_;
    CurrentLanguageIndex = language_;
    LastUserIndex = lastUser_;
    for (int i = 0; i < 3; ++i) Geometries[i] = geometries_[i];
    RoutingChangeable = routingChangeable_;
    TKitFrame::KitRefreshOnly = kitRefreshOnly_;
    TKitFrame::KitMasterAddress = kitMasterAddress_;
    KitFullLoginAddresses.Clear();
    for (int a = 0; a < 256; ++a)
      if (kitFullLogin_[static_cast<std::size_t>(a)]) KitFullLoginAddresses.Include(a);
    for (auto& [flag, value] : flags_) flag->store(value);
    for (auto& [number, value] : numbers_) number->store(value);
    DownloadSystem = downloadSystem_;
  }
  ProcessStateGuard(const ProcessStateGuard&) = delete;
  ProcessStateGuard& operator=(const ProcessStateGuard&) = delete;

 private:
  template <typename T>
  static std::vector<std::pair<std::atomic<T>*, T>> Saved(std::initializer_list<std::atomic<T>*> list) {
    std::vector<std::pair<std::atomic<T>*, T>> out;
    for (auto* a : list) out.emplace_back(a, a->load());
    return out;
  }

  platform::UiService* ui_;
  TSettingsServices* services_;
  TSettingsServices* defaultServices_ = nullptr;
  TDownloadService* download_;
  TDownloadService* defaultDownload_ = nullptr;
  TFrameWidgets* frameWidgets_;
  TDownloadHooks downloadHooks_;
  TLoggerSystemCollection* systems_;
  platform::PausableThread* searchThread_;
  int suspensions_;
  int waitLimit_;
  TParamHandler* paramHandler_;
  TTranslator* translator_;
  TfMarvekMain* mainWindow_;
  std::vector<std::pair<const char*, std::optional<std::string>>> environment_;
  std::string programPath_, realProgramPath_;
  std::string mivoIni_, eventName_, eventFolder_, masterName_;
  std::int16_t language_;
  int lastUser_;
  int exitCode_;
  std::int32_t mainFormHandle_;
  std::map<int, std::string> portMap_;
  std::function<void(TComPortScan&)> scanWindow_;
  std::function<std::uint8_t()> baudDialog_;
  std::function<void(TBluetoothTestWindow&)> bluetoothWindow_;
  std::function<void()> tcpSearchWindow_;
  std::function<bool(QWidget*, TSingleParameterFields&)> singleParameterDialog_;
  std::function<void(TFixAdress&)> fixAdressWindow_;
  std::function<void(TUserAdressChange&)> userAdressWindow_;
  TCopyDropWindow copyDropWindow_;
  TCanPortWindow canPortWindow_;
  TCopyRunState copyRun_ = CopyRunState();
  bool routingChangeable_;
  bool kitRefreshOnly_;
  int kitMasterAddress_;
  TAdressenSet kitFullLogin_;
  TGeometry geometries_[3];
  std::int64_t downloadSystem_ = DownloadSystem.load();
  std::vector<std::pair<std::atomic<bool>*, bool>> flags_ = Saved<bool>(
      {&DataDirMissing, &InSearch, &SuspendPending, &TeleServerRunning, &DownloadRunning, &AutoDownloadMode,
       &EmptyAfterFind, &SearchModeOverrideActive, &UseSpecialBufferSize, &IgnoreChecksumErrors,
       &CheckOtherBaudOnce, &CcpEntryFieldsUnlocked, &KitPropertiesUnlocked, &SetToValueUnlocked, &MemoryDumpMode,
       &WriteSettingDifferenceFile, &LogLiveValueBytes, &TeleServerLogActive, &FilterActive, &StatusCancelPressed});
  std::vector<std::pair<std::atomic<int>*, int>> numbers_ = Saved<int>(
      {&StartType, &SearchModeOverride, &PacketOverhead, &AckTimeOut, &DefaultAckTimeout, &DataWaitTime,
       &SpecialBufferSize, &ComPortScanCount, &FilterDepth, &TrendHystereseCount, &TrendHystereseTime});
};

// A test that leaves the process as it found it, however it ends: the
// guard is a base, so it goes after everything the fixture holds.
class ProcessStateTest : public ::testing::Test {
 private:
  ProcessStateGuard restore_;
};

}  // namespace apptest
