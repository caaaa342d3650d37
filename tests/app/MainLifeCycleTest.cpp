// The main window's close with changed settings, device changes with
// injected ports and clock, the search-again question, the automatic
// download with a download double, the search buttons and the settings
// command, and the Bluetooth wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "app/MainWindowStart.h"
#include "app/StartValues.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/ComPortScan.h"
#include "comm/DownloadService.h"
#include "comm/LinkHelpers.h"
#include "comm/SuspendStack.h"
#include "editors/logger/CommParamsDialog.h"
#include "editors/logger/ReSearch.h"
#include "frame/ParamHandler.h"
#include "frame/ProcessExitCode.h"
#include "platform/UiService.h"
#include "settings/ChannelValues.h"
#include "tests/comm/SimFixture.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace MainLifeCycleTestFile {


struct View : TMainWindowView {
  std::function<void()> apply;
  int terminated = 0, autoSend = 0, updateChecks = 0;
  void ApplyButtonClick() override {
    if (apply) apply();
  }
  void Terminate() override { ++terminated; }
  void ShowAutoSendWindow() override { ++autoSend; }
};

// The injected clock runs with real time (the device link's time-outs need
// it to move) plus what a test adds.
std::atomic<std::uint32_t> g_now{100000};
std::uint32_t Now() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(ms) + g_now.load();
}

class MainLifeCycle : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    platform::SetUi(&ui);
    // The machine's serial ports stay out of the tests' searches.
    SetPortEnumerator([] { return std::vector<TFoundPort>{}; });
    SetSearchSuspendCount(0);
    SetProcessExitCode(0);
    AutoDownloadMode = false;
    InSearch = false;
    start.SetView(&view);
    SetMillisecondClock(&Now);
    SetComPortScanWindow([](TComPortScan&) {});
  }
  void TearDown() override {
    start.Close();
    SetComPortScanWindow({});
    SetMillisecondClock(nullptr);
    SetDownloadService(nullptr);
    SetAskReSearchAnswer({});
    SetCommParamsDialog({});
    SetCommEventSink({});
    delete ParamHandler;
    ParamHandler = nullptr;
    SetPortEnumerator({});
    SetPortMap({});
    PresentPorts().reset();
    TeleServerRunning = false;
    AutoDownloadMode = false;
    InSearch = false;
    SetProcessExitCode(0);
    platform::SetUi(nullptr);
  }
  void Settings(const std::string& ini) {
    testsupport::WriteFile(home.Path("Telvano.Ini"), ini);
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  }
  // One recording logger in an adopted collection, changed or not.
  TBasicLogger* AdoptLogger(bool changed, int pointer = 0) {
    auto c = std::make_unique<TLoggerSystemCollection>(TLoggerSystemCollection::Empty{});
    c->AddDataSource(std::make_unique<TLoggerDataSource>());
    auto l = std::make_unique<TBasicLogger>(c->GetLoggerDataSource(1), 0x11, false);
    l->Setting.LoggerSetting.Comm.Adresse = 0x11;
    l->Setting.SettingChanged = changed;
    l->Setting.LoggerSetting.Memory.Pointer = pointer;
    TBasicLogger* kept = nullptr;
    c->AddSingleLogger(std::move(l), &kept);
    start.Comm.Adopt(std::move(c));
    start.Initialized = true;
    return kept;
  }

  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string&) {}};
  View view;
  TMainWindowStart* startPtr = nullptr;
  std::unique_ptr<platform::MessageWindow> window = std::make_unique<platform::MessageWindow>(
      "TestMainLifeCycle", [this](const platform::WindowMessage& m) {
        return startPtr ? startPtr->HandleWindowMessage(m.Msg, m.WParam, m.LParam) : 0;
      });
  TMainWindowStart start{window->Handle(), {}};
  bool hooked = [this] {
    startPtr = &start;
    return true;
  }();
  // Events of the search thread reach the window as in the program.
  void RouteEvents() {
    SetCommEventSink([h = window->Handle()](std::uint32_t m, std::int64_t w, std::int64_t l) {
      platform::PostWindowMessage(h, m, w, l);
    });
  }
};

struct DownloadDouble : TDownloadService {
  std::vector<bool> results;
  std::vector<TObjectId> systems;
  bool DownloadLoggerSystem(const TObjectId& system, bool) override {
    systems.push_back(system);
    const bool ok = systems.size() <= results.size() ? results[systems.size() - 1] : false;
    return ok;
  }
};


TEST_F(MainLifeCycle, CloseWithChangedSettings) {
  struct Row {
    const char* name;
    platform::Answer answer;
    bool applyClears;
    bool closes;
  } rows[] = {
      {"Cancel keeps it open", platform::Answer::Cancel, true, false},
      {"No closes without applying", platform::Answer::No, false, true},
      {"Yes with a logger still changed keeps it open", platform::Answer::Yes, false, false},
      {"Yes with all applied closes", platform::Answer::Yes, true, true},
  };
  for (const Row& r : rows) {
    TBasicLogger* l = AdoptLogger(true);
    int applied = 0;
    view.apply = [&] {
      ++applied;
      if (r.applyClears) l->Setting.SettingChanged = false;
    };
    ui.ExpectQuestion(r.answer, "Text 1300002");
    EXPECT_EQ(start.CloseQuery(), r.closes) << r.name;
    EXPECT_EQ(applied, r.answer == platform::Answer::Yes ? 1 : 0) << r.name;
    EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0) << r.name;  // no thread to pause here
    EXPECT_TRUE(ui.Unexpected().empty()) << r.name;
  }
  // Nothing changed: no question.
  AdoptLogger(false);
  EXPECT_TRUE(start.CloseQuery());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(MainLifeCycle, CloseIsRefusedSilentlyWhileADownloadRuns) {
  AdoptLogger(false);
  DownloadRunning = true;
  EXPECT_FALSE(start.CloseQuery());
  DownloadRunning = false;
  InSearch = true;
  EXPECT_FALSE(start.CloseQuery());
  InSearch = false;
  EXPECT_TRUE(start.CloseQuery());
  EXPECT_TRUE(ui.History().empty());
}

TEST_F(MainLifeCycle, DeviceChangesWithInjectedPortsAndClock) {
  loggersim::LoggerSim sim;
  const std::string pty = sim.StartPty();
  SetPortMap({{7, pty}});
  Settings("[COM]\r\nSerial Communication=1\r\nTCP Communication=0\r\nWINCOM_PORT=7\r\nCHARSENDDELAY=0\r\n");
  PresentPorts().reset();
  PresentPorts().set(7);
  RouteEvents();
  start.StartCommunication(false);
  ASSERT_EQ(start.Comm.Systems()->DataSourceCount(), 1);
  LogCapture log;
  auto logged = [&](const std::string& text) {
    for (const auto& line : log.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  };

  // Ignored during a search pass and while the telemetry server runs.
  SetPortMap({});
  InSearch = true;
  start.HandleDeviceChange(7, 0);
  InSearch = false;
  TeleServerRunning = true;
  start.HandleDeviceChange(7, 0);
  TeleServerRunning = false;
  start.HandleDeviceChange(3, 0);  // not a device-node change
  EXPECT_FALSE(logged("DBT_DEVNODES_CHANGES received!"));

  // The port goes: released, the download restarted 2000 ms later.
  start.HandleDeviceChange(7, 0);
  EXPECT_TRUE(logged("A port was released! COM: 7"));
  EXPECT_TRUE(start.RestartAutoDLTimerEnabled);
  EXPECT_FALSE(PresentPorts().test(7));
  start.RestartAutoDLTimerTick();
  EXPECT_FALSE(start.RestartAutoDLTimerEnabled);
  EXPECT_TRUE(start.Comm.PollingRunning());  // polling started again

  // It comes back: searched 2000 ms after the last change.
  SetPortMap({{7, pty}});
  start.Comm.ThreadButtonClick();  // polling stopped meanwhile
  InSearch = false;                // the paused thread is between its search loops
  start.HandleDeviceChange(7, 0);
  EXPECT_TRUE(logged("A new port is created! COM: 7"));
  EXPECT_TRUE(start.StartSearchTimerEnabled);
  g_now += 1500;
  start.StartSearchTimerTick();
  EXPECT_TRUE(start.StartSearchTimerEnabled);
  g_now += 600;
  start.StartSearchTimerTick();
  EXPECT_FALSE(start.StartSearchTimerEnabled);
  EXPECT_TRUE(start.Comm.PollingRunning());
  EXPECT_TRUE(start.Comm.Systems()->SuchFlag);

  // With "TerminateOnUSBRemoval" a lost port ends the program with exit code 1.
  ParamHandler->IniFile->WriteBool("Special", "TerminateOnUSBRemoval", true);
  SetPortMap({});
  start.Comm.ThreadButtonClick();
  InSearch = false;
  start.HandleDeviceChange(7, 0);
  EXPECT_TRUE(logged("Terminate on surprise USB removal: terminating!"));
  EXPECT_EQ(view.terminated, 1);
  EXPECT_EQ(ProcessExitCode(), 1);
  sim.Stop();
}

TEST_F(MainLifeCycle, TheSearchAgainQuestionTakesEachBranch) {
  Settings("[COM]\r\nSerial Communication=0\r\nTCP Communication=0\r\nWINCOM_PORT=3\r\n");
  struct Row {
    const char* name;
    bool answer, serial, tcp, change;
  } rows[] = {{"No", false, false, false, false},
              {"AgainWithoutScan", true, false, false, false},
              {"ComScan", true, true, false, false},
              {"ChangeSettings", true, false, false, true}};
  // A restart makes a new collection, which starts without automatic
  // update: the switch set on the one before marks it.
  auto mark = [&] {
    ASSERT_NE(start.Comm.Systems(), nullptr);
    start.Comm.Systems()->SetAutoUpdate(true);
  };
  auto restarted = [&] { return start.Comm.Systems() && !start.Comm.Systems()->AutoUpdate(); };
  int scans = 0;
  std::string keptAtScan;  // the ports the scan may add to what it finds
  SetComPortScanWindow([&](TComPortScan&) {
    ++scans;
    keptAtScan = ParamHandler->IniFile->ReadString("COM", "WINCOM_PORTTemporary", "");
  });
  for (const Row& r : rows) {
    start.StartCommunication(false);
    scans = 0;
    int asked = 0, dialogs = 0;
    bool preset = false;
    SetAskReSearchAnswer([&](bool& s, bool& t, bool& c, bool p) {
      ++asked;
      preset = p;
      s = r.serial;
      t = r.tcp;
      c = r.change;
      return r.answer;
    });
    SetCommParamsDialog([&] {
      ++dialogs;
      return false;
    });
    mark();
    start.HandleMainEvent(14, 0);
    EXPECT_EQ(asked, 1) << r.name;
    EXPECT_TRUE(preset) << r.name;  // the collection has no data source
    EXPECT_EQ(dialogs, r.change ? 1 : 0) << r.name;
    if (r.serial) {
      // Restarted with the port scan on every port, the ports kept aside.
      EXPECT_TRUE(restarted()) << r.name;
      EXPECT_NE(start.Comm.SearchThread(), nullptr) << r.name;
      EXPECT_EQ(scans, 1) << r.name;
      EXPECT_EQ(keptAtScan, "3") << r.name;
      EXPECT_TRUE(ParamHandler->IniFile->ReadBool("COM", "Serial Communication", false)) << r.name;
      EXPECT_TRUE(start.Comm.Systems()->KompletteSuche) << r.name;
      ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "3");
      ParamHandler->IniFile->WriteBool("COM", "Serial Communication", false);
    } else if (!r.change) {
      EXPECT_FALSE(restarted()) << r.name;
    }
    if (r.answer && !r.serial && !r.change) {
      EXPECT_TRUE(start.Comm.PollingRunning()) << r.name;
      EXPECT_TRUE(start.Comm.Systems()->SuchFlag) << r.name;
    }
    if (start.Comm.PollingRunning()) start.Comm.ThreadButtonClick();
  }
  // A write error in the search (every port failed): no question.
  int asked = 0;
  SetAskReSearchAnswer([&](bool&, bool&, bool&, bool) { return ++asked, false; });
  start.NotWorkingCOM = {};
  start.WriteErrorInSearch = true;
  ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "");
  start.HandleMainEvent(14, 0);
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(start.WriteErrorInSearch);
}

TEST_F(MainLifeCycle, AutomaticDownloadEndsOrReturnsAsTheSettingsSay) {
  struct Row {
    const char* name;
    const char* special;
    std::vector<bool> results;
    int presetCode;
    int terminated, exitCode;
    bool autoModeAfter;
  } rows[] = {
      {"TerminateAfterSuccess", "Terminate=1\r\n", {true}, 0, 1, 0, true},
      {"TerminateNothingDownloaded", "Terminate=1\r\n", {false}, 0, 1, 3, true},
      {"TerminateKeepsASetCode", "Terminate=1\r\n", {false}, 5, 1, 5, true},
      {"ReturnToSettingMode", "Terminate=0\r\nAutoDLReturn=1\r\n", {true}, 0, 0, 0, false},
      {"WaitForTheNextRestart", "Terminate=0\r\n", {true}, 0, 0, 0, true},
  };
  for (const Row& r : rows) {
    delete ParamHandler;
    Settings(std::string("[COM]\r\nSerial Communication=0\r\nTCP Communication=0\r\n[Special]\r\n") + r.special);
    view.terminated = 0;
    SetProcessExitCode(r.presetCode);
    AutoDownloadMode = true;
    AdoptLogger(false, 100);
    DownloadDouble download;
    download.results = r.results;
    SetDownloadService(&download);
    start.StartAutoDownload();
    ASSERT_EQ(download.systems.size(), 1u) << r.name;
    EXPECT_EQ(download.systems[0].Kind, TObjectKind::System) << r.name;
    EXPECT_EQ(view.terminated, r.terminated) << r.name;
    EXPECT_EQ(ProcessExitCode(), r.exitCode) << r.name;
    EXPECT_EQ(AutoDownloadMode.load(), r.autoModeAfter) << r.name;
    SetDownloadService(nullptr);
    start.StopCommunication();
    start.Tree.SetSystems(nullptr);  // the tree must not outlive the collection it shows
    start.Comm.Stop();
    SetSearchSuspendCount(0);
  }
}

TEST_F(MainLifeCycle, TheSearchButtonsRestoreTheSettingsTheyChange) {
  Settings("[COM]\r\nSerial Communication=0\r\nTCP Communication=0\r\nWINCOM_PORT=4,5\r\nSearchAdress=17,\r\n"
           "TCP Usage=1,0,0,0,0,0,0,0,\r\n");
  start.StartCommunication(false);
  start.SearchSerialButtonClick();
  EXPECT_TRUE(SearchModeOverrideActive);
  EXPECT_EQ(SearchModeOverride, 0);
  EXPECT_EQ(ParamHandler->IniFile->ReadString("COM", "WINCOM_PORT", ""), "4,5");
  EXPECT_EQ(ParamHandler->IniFile->ReadString("COM", "SearchAdress", ""), "17,");
  // As a user: the TCP search is refused while the serial one runs, so it
  // is clicked once that search has ended (not merely not yet begun).
  ASSERT_TRUE(testsupport::ProcessEventsUntil(
      [&] { return start.Comm.Systems() && !start.Comm.Systems()->SuchFlag && !InSearch; }));
  start.SearchTCPButtonClick();
  EXPECT_EQ(SearchModeOverride, 1);
  EXPECT_EQ(ParamHandler->IniFile->ReadString("COM", "TCP Usage", ""), "1,0,0,0,0,0,0,0,");
  EXPECT_EQ(ParamHandler->IniFile->ReadString("COM", "SearchAdress", ""), "17,");
  // "&Settings" with stored changes restarts communication, reads the start
  // values again and ends the override.
  ParamHandler->IniFile->WriteBool("Appearance", "FilterActive", true);
  SetCommParamsDialog([] { return true; });
  // A restart makes a new collection, which starts without automatic
  // update: the switch set on the one before marks it.
  auto mark = [&] {
    ASSERT_NE(start.Comm.Systems(), nullptr);
    start.Comm.Systems()->SetAutoUpdate(true);
  };
  auto restarted = [&] { return start.Comm.Systems() && !start.Comm.Systems()->AutoUpdate(); };
  mark();
  start.SettingsCommand();
  EXPECT_FALSE(SearchModeOverrideActive);
  EXPECT_TRUE(FilterActive);
  EXPECT_TRUE(restarted());
  // Without stored changes nothing restarts.
  mark();
  SetCommParamsDialog([] { return false; });
  start.SettingsCommand();
  EXPECT_FALSE(restarted());
  FilterActive = false;
  SearchModeOverrideActive = false;
}

// A Bluetooth data source that always asks for more time.
struct SlowBluetooth : TLoggerDataSource {
  int asks = 0, interfaceReads = 0;
  int ReadBluetoothMSecsToWait(TSetting&) override {
    ++asks;
    g_now += 20000;  // each round of the wait passes 20 s of the injected clock
    return 100;
  }
  bool ReadInterfaceSetting(TSetting&) override { return ++interfaceReads, true; }
};

TEST_F(MainLifeCycle, TheBluetoothWaitEndsAfterSixtySeconds) {
  LogCapture log;
  SlowBluetooth ds;
  TBasicLogger logger(&ds, 1, false);
  start.WaitForBluetooth(logger);
  EXPECT_GE(ds.asks, 3);
  EXPECT_LE(ds.asks, 5);
  EXPECT_EQ(ds.interfaceReads, 1);
  bool seen = false;
  for (const auto& line : log.Lines())
    seen = seen || line.find("Leaving Bluetooth wait cycle due to exceeded maximum time: 60000ms!") != std::string::npos;
  EXPECT_TRUE(seen);
}

TEST_F(MainLifeCycle, TeleservStartsTheServerOnceNoSearchRuns) {
  LogCapture log;
  int serverStarts = 0;
  start.StartTelemetryServer = [&] { ++serverStarts; };
  start.AutoStartTeleServerFlag = true;
  start.StartCommunication(false);
  EXPECT_TRUE(start.AutoTeleServerTimerEnabled);
  InSearch = true;
  start.AutoTeleServerTimerTick();
  EXPECT_EQ(serverStarts, 0);
  InSearch = false;
  start.AutoTeleServerTimerTick();
  start.AutoTeleServerTimerTick();
  EXPECT_EQ(serverStarts, 1);
  EXPECT_FALSE(start.AutoTeleServerTimerEnabled);
  int waiting = 0, started = 0;
  for (const auto& line : log.Lines()) {
    waiting += line.find("Teleserver not started, search for devices in progress. Trying again in one second!") != std::string::npos;
    started += line.find("Teleservertimer started teleserver!") != std::string::npos;
  }
  EXPECT_EQ(waiting, 1);
  EXPECT_EQ(started, 1);
}

TEST_F(MainLifeCycle, TwoDevicesAtOneAddressAskOnceForTheAddressDialog) {
  AdoptLogger(false);
  start.Tree.SetSystems(start.Comm.Systems());
  const int source = start.Comm.Systems()->DataSourceId(start.Comm.Systems()->GetLoggerDataSource(1));
  // Reported for another data source: nothing asked.
  start.HandleMainEvent(19, source + 1000);
  start.HandleWindowMessage(1045, 1, 0);
  EXPECT_TRUE(ui.History().empty());
  EXPECT_TRUE(start.DuplicateAdressesFound);
  start.HandleMainEvent(19, source);
  ui.ExpectQuestion(platform::Answer::Yes, "Text 2600001");
  start.HandleWindowMessage(1045, 1, 0);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_FALSE(start.DuplicateAdressesFound);
  EXPECT_TRUE(start.FixAdressTimerEnabled);
  EXPECT_EQ(start.DuplicateSys.Kind, TObjectKind::System);
  start.HandleWindowMessage(1045, 1, 0);  // asked once
  EXPECT_EQ(ui.History().size(), 1u);
}

}  // namespace MainLifeCycleTestFile
