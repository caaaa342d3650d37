// The device commands of the main window against the simulated logger:
// download (with a recording download service), empty, auto-zero, clock,
// recording start and stop, the login and memory-dump switches.
#include "tests/app/CommandFixture.h"

#include <stdexcept>

#include "comm/DownloadService.h"
#include "frame/ProcessExitCode.h"
#include "platform/WindowMessages.h"

namespace DeviceCommandsTestFile {

using namespace cmdtest;
using DeviceCommandsTest = CommandFixture;


// Stands in for the real download: it notes the arguments and reports success, so the command goes
// on as after a finished download.
struct RecordingDownload : TDownloadService {
  std::vector<TObjectId> systems;
  std::vector<bool> keepSuspended;
  // No call leaves the -1, which cannot be confused with a real count of 0.
  int suspendCountSeen = -1;
  bool DownloadLoggerSystem(const TObjectId& System, bool KeepSearchSuspended) override {
    systems.push_back(System);
    keepSuspended.push_back(KeepSearchSuspended);
    // Read during the call, because the command has ended the pause by the time the test can look.
    suspendCountSeen = SearchSuspendStack.SuspendCount();
    return true;
  }
};

// Declare it after the service it registers: locals are destroyed in reverse order, so the service
// is unregistered before it goes away.
struct ScopedDownload {
  explicit ScopedDownload(TDownloadService* s) { SetDownloadService(s); }
  ~ScopedDownload() { SetDownloadService(nullptr); }
};


TEST_F(DeviceCommandsTest, TheDownloadOfARecordingLoggerRunsWithTheThreadPausedAndUpdatesTheTree) {
  Start();
  RecordingDownload download;
  ScopedDownload scoped(&download);
  device.Hooks().EventPath = [] { return std::string("/data/Events/Race1/"); };
  device.DownloadButtonClick();
  ASSERT_EQ(download.systems.size(), 1u);
  EXPECT_EQ(download.systems[0].Kind, TObjectKind::System);
  // The service is told to leave the search paused, since the command ends the pause itself: the
  // count is 1 during the download and 0 after it.
  EXPECT_EQ(download.keepSuspended, (std::vector<bool>{true}));
  EXPECT_EQ(download.suspendCountSeen, 1);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "auto send window"), 1);
  EXPECT_TRUE(ui.History().empty());
}

// A download that fails with an exception is told to the user, and the
// window goes on as after any download: the search runs again and the tree
// is updated.
TEST_F(DeviceCommandsTest, ADownloadThatFailsWithAnExceptionIsToldAndTheSearchRunsAgain) {
  Start();
  struct FailingDownload : TDownloadService {
    // The text of the exception has to turn up unchanged behind the fixed beginning of the message
    // expected below.
    bool DownloadLoggerSystem(const TObjectId&, bool) override { throw std::runtime_error("No space left on device"); }
  } download;
  ScopedDownload scoped(&download);
  device.Hooks().EventPath = [] { return std::string("/data/Events/Race1/"); };
  ui.ExpectMessage("The download ended with an error: No space left on device");
  device.DownloadButtonClick();
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "auto send window"), 1);
}

TEST_F(DeviceCommandsTest, ALoggerThatIsNoRecordingLoggerIsNotDownloaded) {
  // 0x30 is 48 in decimal; with the default list "17," the search would not ask for this address.
  Start({}, 0x30, "48,");
  RecordingDownload download;
  ScopedDownload scoped(&download);
  device.Hooks().EventPath = [] { return std::string("/data/Events/Race1/"); };
  ui.ExpectMessage("Text 3002000\r\rText 3002001");
  // The search thread's own updates are held back so that only what the
  // command sends is counted.
  TSuspendGuard quiet;
  // Cleared after the pause has begun; the other way round, a frame of the search thread could
  // slip in between and be counted.
  sim.ClearReceivedFrames();
  device.DownloadButtonClick();
  EXPECT_TRUE(download.systems.empty());
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(sim.ReceivedFrames().size(), 0u);
}

TEST_F(DeviceCommandsTest, ADemoEventNeverDownloadsAndHandsOverToARunningAnalysisProgram) {
  Start();
  RecordingDownload download;
  ScopedDownload scoped(&download);
  device.Hooks().EventPath = [] { return std::string("/data/DemoData/"); };
  // A handle of 0 means that no analysis program is running, so the user gets the message and
  // nothing is handed over.
  device.Hooks().FindAnalysisWindow = [] { return std::int64_t{0}; };
  ui.ExpectMessage("Demo event selected!\r\rDownload not possible.\rPlease choose a different event in Palvane!");
  device.DownloadButtonClick();
  EXPECT_EQ(ui.Pending(), 0u);

  // With the analysis program listening: message 1081 to it, the program ends with 0.
  std::vector<platform::WindowMessage> got;
  // A window of the test plays the analysis program. Its message arrives through the event loop,
  // which is why the test processes events before it looks at the result.
  platform::MessageWindow mivo("TFrmMivo", [&](const platform::WindowMessage& m) {
    got.push_back(m);
    return 0;
  });
  device.Hooks().FindAnalysisWindow = [&] { return static_cast<std::int64_t>(mivo.Handle()); };
  // Any value other than 0 would do: it shows that the command itself sets the exit code to 0.
  SetProcessExitCode(5);
  device.DownloadButtonClick();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !got.empty(); }, 5000));
  EXPECT_EQ(got[0].Msg, 1081u);
  EXPECT_EQ(got[0].WParam, 0);
  EXPECT_EQ(got[0].LParam, 0);
  EXPECT_EQ(ProcessExitCode(), 0);
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "terminate"), 1);
  EXPECT_TRUE(download.systems.empty());
  // The exit code belongs to the process, so it must not carry over if the command left it at 5.
  SetProcessExitCode(0);
}

// Empty: the question, the setting that switches it off, and event 1001's
// form that clears the recording logger without asking.
TEST_F(DeviceCommandsTest, EmptyClearsTheMemoryAsTheCallerAsks) {
  Start([](loggersim::SettingStore& s) {
    s.SetHexField("200", "3", 0, 1);
    s.SetHexField("200", "3", 1, 5);
  });
  // One row is one call: setting goes to the ini file, an empty answer means that no question may
  // come, and the four flags after it are passed on in their order. clears is the expected number
  // of both RP and AA frames. In the first row the setting is off, so nothing is asked or sent
  // although the call wants the question.
  struct Row {
    const char* what;
    bool setting;
    bool ask;
    std::optional<platform::Answer> answer;
    bool ask_, selected, download, any;
    int clears;
  } rows[] = {
      {"switched off", false, true, std::nullopt, true, false, false, false, 0},
      {"No to the question", true, true, platform::Answer::No, true, false, false, false, 0},
      {"Yes to the question", true, true, platform::Answer::Yes, true, false, false, false, 1},
      {"event 1001 clears the recording logger", true, false, std::nullopt, false, false, true, false, 1},
      {"event 1008 clears the selected device", true, false, std::nullopt, false, true, false, true, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ParamHandler->IniFile->WriteBool("Special", "EmptyLoggerAfterDownload", r.setting);
    // Cleared for each row, or the clears of earlier rows would add up: the last row would see 3
    // instead of 1.
    sim.ClearReceivedFrames();
    // Scripted just for the rows with an answer. A question that was expected but never asked
    // stays pending and fails the check after the call.
    if (r.answer) ui.ExpectQuestion(*r.answer, "Text 1000801");
    device.ExecuteEmptyButtonClick(r.ask_, r.selected, r.download, r.any);
    EXPECT_EQ(ui.Pending(), 0u);
    EXPECT_EQ(Count("RP"), r.clears);
    EXPECT_EQ(Count("AA"), r.clears) << "recording stopped before the memory is cleared";
  }
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(DeviceCommandsTest, EmptyStartsPollingForTheCommandAndStopsItAgainLater) {
  Start();
  start.Comm.ThreadButtonClick();  // polling off
  ASSERT_FALSE(start.Comm.PollingRunning());
  // Entries from the start and from switching polling off are dropped, so front() is the first
  // thing the command itself did.
  view.calls.clear();
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1000801");
  device.EmptyButtonClick();
  EXPECT_EQ(Count("RP"), 1);
  EXPECT_EQ(view.calls.front(), "polling on");
  EXPECT_TRUE(start.ReleaseComTimerEnabled);
  // The command leaves polling on and arms the timer. The tick is called by hand, so the test need
  // not wait for it.
  start.ReleaseComTimerTick();
  EXPECT_FALSE(start.Comm.PollingRunning());
}

TEST_F(DeviceCommandsTest, TheClockOnTheFifthOfMarchIsStoredWithoutLeadingZerosAndApplied) {
  // Each part of this date differs from the one set below, so a field that was not sent would
  // show.
  Start([](loggersim::SettingStore& s) { s.SetField("200", "D", 0, "2024,1,1,0,0,0,"); });
  device.Hooks().Now = [] {
    // Local time, with no time zone conversion: 5 March 2027, 07:08:09. Month, day and all three
    // time parts have one digit, so a leading zero would be seen in each of them.
    return std::chrono::local_days{std::chrono::year{2027} / 3 / 5} + std::chrono::hours{7} +
           std::chrono::minutes{8} + std::chrono::seconds{9};
  };
  device.ClockButtonClick();
  const TLoggerTimeRec& t = Logger()->Setting.LoggerSetting.TimeRec;
  EXPECT_EQ(std::string(t.YearStr.view()), "2027");
  EXPECT_EQ(std::string(t.MonthStr.view()), "3");
  EXPECT_EQ(std::string(t.DayStr.view()), "5");
  EXPECT_EQ(std::string(t.HourStr.view()), "7");
  EXPECT_EQ(std::string(t.MinStr.view()), "8");
  EXPECT_EQ(std::string(t.SecStr.view()), "9");
  // The values are checked on both sides: first in the program's own setting, here in what the
  // device holds after the apply.
  const loggersim::SettingStore held = sim.Logger(0).Setting();
  const std::vector<std::string> fields = {held.Field("200", "D", 0), held.Field("200", "D", 1), held.Field("200", "D", 2),
                                           held.Field("200", "D", 3), held.Field("200", "D", 4), held.Field("200", "D", 5)};
  EXPECT_EQ(fields, (std::vector<std::string>{"2027", "3", "5", "7", "8", "9"}));
  EXPECT_FALSE(start.ApplyEnabled);
}

TEST_F(DeviceCommandsTest, RecordingStartAndStopReachTheDeviceAndTheLog) {
  Start();
  LogCapture log;
  device.StopRecButtonClick();
  EXPECT_FALSE(sim.Logger(0).Recording());
  device.StartRecButtonClick();
  EXPECT_TRUE(sim.Logger(0).Recording());
  std::vector<std::string> lines;
  // Other lines may be logged meanwhile; the wording shared by both messages picks out the two
  // that count, in their order.
  for (const auto& line : log.Lines())
    if (line.find("Recording of logger") != std::string::npos) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Recording of logger Simkart stopped by user!"), std::string::npos);
  EXPECT_NE(lines[1].find("Recording of logger Simkart started by user!"), std::string::npos);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
}

TEST_F(DeviceCommandsTest, AutoZeroSendsOnceAndGivingUpRemovesAllSystems) {
  Start([](loggersim::SettingStore& s) { s.SetHexField("300", "1", 2, 4); });  // channel 1 auto-zeroes
  device.AutoZeroButtonClick();
  EXPECT_EQ(sim.Logger(0).ZeroRequests().size(), 1u);
  EXPECT_TRUE(ui.History().empty());

  // The fault has to last through the repeated read, so that the second question comes as well; it
  // is removed at the end of the test.
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "CR", 0, -1});
  // Yes leads to another read, which is refused too, and No to the second question gives up.
  ui.ExpectQuestion(platform::Answer::Yes, "Could not read channels of Simkart after auto zero!\r\rTry again?");
  ui.ExpectQuestion(platform::Answer::No, "Could not read channels of Simkart after auto zero!");
  device.AutoZeroButtonClick();
  EXPECT_EQ(ui.Pending(), 0u);
  // One request from the first click and one from the second: trying again repeats the read, not
  // the zeroing.
  EXPECT_EQ(sim.Logger(0).ZeroRequests().size(), 2u);
  // Held to the end of the test, so the search thread cannot add a system between the two checks.
  auto lock = start.Comm.Systems()->Lock();
  EXPECT_EQ(start.Comm.Systems()->Count(), 0);
  EXPECT_TRUE(start.Tree.Roots.empty());
  sim.Logger(0).ClearFaults();
}

TEST_F(DeviceCommandsTest, TheLoginAndMemoryDumpSwitches) {
  Start();
  // The test works from whatever the switch is at the start, and the second click puts it back.
  const bool full = GetFullLogIn();
  device.LoginButtonClick();
  EXPECT_EQ(GetFullLogIn(), !full);
  // The old value is the default here, so a missing entry would read as the old value and fail the
  // check.
  EXPECT_EQ(ParamHandler->IniFile->ReadBool("Special", "FullLogIn", full), !full);
  EXPECT_EQ(TDeviceCommands::LoginButtonImage(true), 9);
  EXPECT_EQ(TDeviceCommands::LoginButtonImage(false), 10);
  device.LoginButtonClick();
  EXPECT_EQ(GetFullLogIn(), full);

  // A process-wide switch: set to a known state first and left off again at the end.
  MemoryDumpMode = false;
  ui.ExpectMessage("Next download will be memorydump!");
  device.SwitchMemoryDump(true);
  EXPECT_TRUE(MemoryDumpMode);
  EXPECT_EQ(TDeviceCommands::DownloadCaption(), "Memory&dump");
  device.SwitchMemoryDump(false);
  EXPECT_FALSE(MemoryDumpMode);
  EXPECT_EQ(TDeviceCommands::DownloadCaption(), "&Download");
  EXPECT_EQ(TDeviceCommands::MemoryDumpInfo(), "Next download will be normal!");
  // Switching on shows a message, switching off shows none.
  EXPECT_EQ(ui.History().size(), 1u);
}

}  // namespace DeviceCommandsTestFile
