// Telvano's start without its windows: the hand-over bytes, the command
// line, the first activation, the hand-over of files, starting
// communication and the close query.
#include "frame/ParamHandler.h"
#include "settings/ChannelValues.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "app/CommandLine.h"
#include "app/MainWindowStart.h"
#include "app/ProgramStart.h"
#include "app/StartValues.h"
#include "comm/DeviceProtocol.h"
#include "comm/LiveValueDecoder.h"
#include "comm/ComPortScan.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"

#include "tests/comm/SimFixture.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/app/ProcessState.h"

namespace ProgramStartTestFile {

// The smallest whole setting file: one section and its checksum line
// (the byte sum of "[100]" CR LF is 0x160).
constexpr const char* kWholeSetting = "[100]\r\n0160";


TEST(HandOver, ArgumentsAreJoinedWithSemicolonsAndTheClosingZeroCounts) {
  const std::string bytes = JoinHandOverArguments({"abcde", "fghij"});
  EXPECT_EQ(bytes.size(), 13u);
  EXPECT_EQ(bytes, std::string("abcde;fghij;\0", 13));
  // Bytes travel unchanged, whatever they are.
  EXPECT_EQ(JoinHandOverArguments({"\xC3\xA4 x.LDD"}), std::string("\xC3\xA4 x.LDD;\0", 10));
  EXPECT_EQ(SplitHandOverText(bytes), (std::vector<std::string>{"abcde", "fghij"}));
  EXPECT_EQ(SplitHandOverText(std::string("a;;b;\0c;", 8)), (std::vector<std::string>{"a", "b"}));
}

// The title the program's windows show: the program's own spelling,
// whatever the letter case of its file.
TEST(ApplicationTitle, TelvanoUnlessTheProgramIsHalvex) {
  const std::pair<const char*, const char*> rows[] = {
      {"telvano", "Telvano"}, {"TELVANO", "Telvano"}, {"halvex", "Halvex"}, {"HalVex", "Halvex"},
      {"zorqtool", "Telvano"}, {"", "Telvano"}};
  for (const auto& [file, title] : rows) EXPECT_EQ(ApplicationTitleOf(file), title) << file;
}

TEST(HandOver, SlashMInAnyCaseAllowsAFurtherInstance) {
  EXPECT_TRUE(AllowsFurtherInstance({"x.LDD", "/M"}));
  EXPECT_TRUE(AllowsFurtherInstance({"/m"}));
  EXPECT_FALSE(AllowsFurtherInstance({"/MX", "M", "x.LDD"}));
  EXPECT_FALSE(AllowsFurtherInstance({}));
}

TEST(HandOver, TheGuardIsNamedAfterTheApplicationWindowsText) {
  apptest::ProcessStateGuard restore;
  platform::SetExecutablePathForTesting("/opt/zorq/Telvano.exe");
  EXPECT_EQ(MakeInstanceMutexName(), "PREVINST:Telvano");
  SetApplicationTitle("Halvex");
  EXPECT_EQ(MakeInstanceMutexName(), "PREVINST:Halvex");
  SetApplicationTitle("");
  platform::SetExecutablePathForTesting("");
  EXPECT_EQ(ProgramSettingsFileName("/data/"), "/data/test_app.Ini");
}

TEST(CommandLine, SwitchesAreReadInAnyCaseAndTrimmed) {
  const auto s = EvaluateCommandLine({" /dl ", "/TeleServer", "/Event: /data/Run 1 ", "/mastername:Anna",
                                      "/empty", "/REC", "file.LDD"});
  EXPECT_TRUE(s.AutoDownload);
  EXPECT_TRUE(s.AutoStartTeleServer);
  EXPECT_TRUE(s.EventGiven);
  EXPECT_EQ(s.Event, "/data/Run 1");
  EXPECT_TRUE(s.MasterGiven);
  EXPECT_EQ(s.Master, "Anna");
  EXPECT_TRUE(s.Empty);
  EXPECT_EQ(s.StartType, 2);
  for (const auto& [arg, type] : std::vector<std::pair<std::string, int>>{
           {"/ALL", 1}, {"/REC", 2}, {"/NODES", 3}, {"/display", 4}, {"/ALLX", 0}}) {
    EXPECT_EQ(EvaluateCommandLine({arg}).StartType, type) << arg;
  }
  EXPECT_FALSE(EvaluateCommandLine({"/EVENT:  "}).EventGiven);
}

TEST(CommandLine, SettingFilesNamedByArguments) {
  struct Case {
    std::string arg;
    std::optional<std::string> file;
  };
  for (const auto& c : std::vector<Case>{{"/m/a.LDD", "/m/a.LDD"},
                                         {"b.ddd", "b.ddd"},
                                         {"/m/Run1.MES", "/m/Run1.MES/Run1.DDD"},
                                         {"/m/Run1.mes/", "/m/Run1.mes/Run1.DDD"},
                                         {"C:\\M\\Run1.MES", "C:/M/Run1.MES/Run1.DDD"},
                                         {"/m/notes.TXT", std::nullopt},
                                         {"/m.LDD/file", std::nullopt},
                                         {"/DL", std::nullopt}}) {
    EXPECT_EQ(SettingFileOfArgument(c.arg), c.file) << c.arg;
  }
}

// A program folder with "Mivo.ini" beside the program, so that the
// translator, the program settings and the event folders are the test's.
class MainStartTest : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
    testsupport::WriteFile(home.Path("prog/Mivo.ini"), "[ALL]\r\nDATA_DRV=" + home.Path("data") + "\r\n");
    testsupport::WriteFile(home.Path("prog/LANDIR/TelvanoENG.LAN"),
                           testsupport::ReadFile(std::string(TELVANO_BIN_DIR) + "/LANDIR/TelvanoENG.LAN"));
    platform::SetUi(&ui);
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(home.Path("prog/telvano.Ini"));
    SetPortEnumerator([] { return std::vector<TFoundPort>{}; });
    SetPortMap({});
    GetAllComPorts(true);
    ComPortScanCount = 0;
    SetComPortScanWindow([this](TComPortScan&) { ++scans; });
  }
  void TearDown() override {
    SetComPortScanWindow({});
    SetPortEnumerator({});
    delete ParamHandler;
    ParamHandler = nullptr;
    delete Translator;
    Translator = nullptr;
    platform::SetUi(nullptr);
    platform::SetExecutablePathForTesting("");
  }

  std::vector<platform::WindowMessage> received;
  std::unique_ptr<platform::MessageWindow> window = std::make_unique<platform::MessageWindow>(
      "TestMarvekMain", [this](const platform::WindowMessage& m) {
        received.push_back(m);
        return 0;
      });
  bool Posted(std::int64_t code) {
    testsupport::ProcessEventsUntil([&] { return false; }, 50);
    for (const auto& m : received)
      if (m.Msg == kMsgEvent && m.WParam == code) return true;
    return false;
  }

  // A hand-over as the window gets it, and the names opened from the loop.
  static void HandOver(TMainWindowStart& start, const std::string& bytes) {
    start.HandleCopyData(bytes);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return start.QueuedFileCount() == 0; }));
  }

  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  int scans = 0;
};

TEST_F(MainStartTest, WithoutFilesTheFirstActivationStartsCommunication) {
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"/DL"}, {home.Path("notes.TXT")}}) {
    received.clear();
    TMainWindowStart start(window->Handle(), args);
    ASSERT_TRUE(start.Create());
    start.Activate();
    EXPECT_FALSE(start.First);
    EXPECT_TRUE(Posted(kEventStartCommunication));
    start.Activate();  // later activations do nothing
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(start.OpenedFiles.empty());
  }
  AutoDownloadMode = false;
}

TEST_F(MainStartTest, FilesOnTheCommandLineOpenAndKeepTheSearchPaused) {
  testsupport::WriteFile(home.Path("m/Run1.MES/Run1.DDD"), kWholeSetting);
  testsupport::WriteFile(home.Path("a.LDD"), kWholeSetting);
  TMainWindowStart start(window->Handle(), {home.Path("m/Run1.MES"), "/DL", home.Path("a.LDD")});
  ASSERT_TRUE(start.Create());
  start.Activate();
  EXPECT_EQ(start.OpenedFiles, (std::vector<std::string>{home.Path("m/Run1.MES/Run1.DDD"), home.Path("a.LDD")}));
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 1);
  SetSearchSuspendCount(0);
  EXPECT_FALSE(Posted(kEventStartCommunication));
  // Event 17 came first: communication started without a port scan.
  EXPECT_TRUE(start.CommunicationStarted);
  ASSERT_NE(start.Comm.Systems(), nullptr);
  EXPECT_FALSE(start.Comm.Systems()->KompletteSuche);
  EXPECT_EQ(scans, 0);
  // The files are loggers of that collection.
  EXPECT_EQ(start.Comm.Systems()->Count(), 2);
  EXPECT_TRUE(start.Initialized);
  EXPECT_TRUE(AutoDownloadMode);
  AutoDownloadMode = false;
}

TEST_F(MainStartTest, HandedOverFilesOpenOnceAndAMissingOneIsReported) {
  testsupport::WriteFile(home.Path("a.LDD"), kWholeSetting);
  testsupport::WriteFile(home.Path("b.LDD"), kWholeSetting);
  TMainWindowStart start(window->Handle(), {});
  const std::string text = home.Path("a.LDD") + ";" + home.Path("b.LDD") + ";";
  HandOver(start, std::string(text + '\0'));
  EXPECT_EQ(start.OpenedFiles.size(), 2u);
  HandOver(start, std::string(text + '\0'));
  EXPECT_EQ(start.OpenedFiles.size(), 2u);
  // The same names in another letter case are open already.
  HandOver(start, home.Path("A.ldd") + ";");
  EXPECT_EQ(start.OpenedFiles.size(), 2u);

  ui.ExpectMessage(home.Path("c.LDD"));
  HandOver(start, home.Path("c.LDD") + ";/DL;");
  EXPECT_EQ(start.OpenedFiles.size(), 2u);
  EXPECT_EQ(ui.Pending(), 0u);

  // While a download runs the hand-over is ignored.
  testsupport::WriteFile(home.Path("d.LDD"), kWholeSetting);
  DownloadRunning = true;
  HandOver(start, home.Path("d.LDD") + ";");
  DownloadRunning = false;
  EXPECT_EQ(start.OpenedFiles.size(), 2u);
}

TEST_F(MainStartTest, RelativeNamesAreTakenInTheSendersWorkingFolder) {
  testsupport::WriteFile(home.Path("sender/x.LDD"), kWholeSetting);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t sender = ::fork();
  ASSERT_GE(sender, 0);
  if (sender == 0) {
    if (::chdir(home.Path("sender").c_str()) != 0) ::_exit(1);
    [[maybe_unused]] auto n = ::write(ready[1], "r", 1);
    ::pause();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  TMainWindowStart start(window->Handle(), {});
  start.HandleCopyData(std::string("x.LDD;\0", 7), sender);
  ::kill(sender, SIGKILL);
  ::waitpid(sender, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // The sender has ended before its names open: its folder was taken at once.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return start.QueuedFileCount() == 0; }));
  EXPECT_EQ(start.OpenedFiles, std::vector<std::string>{home.Path("sender/x.LDD")});
}

TEST_F(MainStartTest, TwentyThousandHandedOverNamesOpenWhileTheWindowKeepsAnswering) {
  // Every name is a real setting file; each of the 200 files is named a
  // hundred times, as a sender may repeat itself: a logger of every file,
  // a name open already is passed over (a logger holds its whole setting,
  // twenty thousand of them would fill the memory).
  constexpr int kNames = 20000, kFiles = 200;
  std::filesystem::create_directories(home.Path("many"));
  const std::string setting = simfix::Ldd("basic.LDD");
  for (int i = 0; i < kFiles; ++i) testsupport::WriteFile(home.Path("many/f" + std::to_string(i) + ".LDD"), setting);
  std::string text;
  for (int i = 0; i < kNames; ++i) text += home.Path("many/f" + std::to_string(i % kFiles) + ".LDD") + ";";
  text.push_back('\0');
  TMainWindowStart start(window->Handle(), {});
  int done = 0;
  start.OnQueuedFilesOpened = [&] { ++done; };
  QElapsedTimer clock;
  clock.start();
  start.HandleCopyData(text);
  // The sender is answered before any name opens.
  EXPECT_EQ(start.QueuedFileCount(), static_cast<std::size_t>(kNames));
  EXPECT_TRUE(start.OpenedFiles.empty());
  // A posted event is handled while names are still queued: the names open
  // in turns of the event loop, not in one go.
  int answeredWhileQueued = 0;
  while (start.QueuedFileCount() > 0 && clock.elapsed() < 120000) {
    bool handled = false;
    QTimer::singleShot(0, [&] {
      handled = true;
      if (start.QueuedFileCount() > 0) ++answeredWhileQueued;
    });
    // One pass of the loop at a time, as the window's own loop turns.
    QElapsedTimer turn;
    turn.start();
    while (!handled && turn.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents);
    ASSERT_TRUE(handled) << "the event posted while names are queued was not handled within 20 s";
  }
  // At most 200 names a turn: at least 100 turns, each followed by the
  // event posted while it ran.
  EXPECT_GE(answeredWhileQueued, kNames / 200 - 1);
  EXPECT_EQ(start.QueuedFileCount(), 0u);
  EXPECT_EQ(start.OpenedFiles.size(), static_cast<std::size_t>(kFiles));
  ASSERT_NE(start.Comm.Systems(), nullptr);
  EXPECT_EQ(start.Comm.Systems()->Count(), kFiles);
  EXPECT_EQ(done, 1);
}

TEST_F(MainStartTest, TheComPortScanRunsOnlyWhenNoPortIsConfiguredAndNoScanRanBefore) {
  // One search loop over one address: a start stops the search of the one
  // before without waiting for a search of several loops to end.
  ParamHandler->IniFile->WriteString("COM", "SearchAdress", "17,");
  ParamHandler->IniFile->WriteInteger("COM", "SearchLoops", 1);
  TMainWindowStart start(window->Handle(), {});
  // Whether the collection of each start was told that a scan ran before it.
  std::vector<bool> scanned;
  auto startCommunication = [&] {
    start.HandleEvent(kEventStartCommunication, 0);
    ASSERT_NE(start.Comm.Systems(), nullptr);
    scanned.push_back(start.Comm.Systems()->KompletteSuche);
    // The search's pass (over no port) ends before the next start stops it.
    testsupport::ProcessEventsUntil([] { return !InSearch; });
  };
  startCommunication();
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(ComPortScanCount, 1);
  startCommunication();
  EXPECT_EQ(scans, 1);
  ComPortScanCount = 0;
  ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "3,");
  startCommunication();
  EXPECT_EQ(scans, 1);
  ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "");
  ParamHandler->IniFile->WriteBool("COM", "Serial Communication", false);
  startCommunication();
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(scanned, (std::vector<bool>{true, false, false, false}));
  start.Close();
}

TEST_F(MainStartTest, ClosingWaitsForCommunicationAndStopsItOnce) {
  TMainWindowStart start(window->Handle(), {});
  EXPECT_FALSE(start.CloseQuery());
  start.Close();
  EXPECT_FALSE(start.CommunicationStarted);  // never started: nothing to stop
  ParamHandler->IniFile->WriteBool("COM", "Serial Communication", false);
  start.StartCommunication(true);
  ASSERT_NE(CurrentLoggerSystems(), nullptr);
  for (auto* flag : {&SuspendPending, &InSearch}) {
    *flag = true;
    EXPECT_FALSE(start.CloseQuery());
    *flag = false;
  }
  DownloadRunning = true;
  EXPECT_FALSE(start.CloseQuery());
  DownloadRunning = false;
  EXPECT_TRUE(start.CloseQuery());
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);  // no search thread to pause
  SetSearchSuspendCount(0);
  start.Close();
  EXPECT_FALSE(start.CommunicationStarted);
  EXPECT_EQ(start.Comm.Systems(), nullptr);
  EXPECT_EQ(CurrentLoggerSystems(), nullptr);
  start.Close();
  EXPECT_FALSE(start.CommunicationStarted);
}

TEST_F(MainStartTest, EventFolderAndMasterNameBecomeTheCurrentEvent) {
  // An event without a master name changes nothing.
  TMainWindowStart alone(window->Handle(), {"/EVENT:" + home.Path("data2/Run1/")});
  ASSERT_TRUE(alone.Create());
  EXPECT_EQ(Translator->IniFile->ReadString("Start", "Event", "<none>"), "<none>");

  TMainWindowStart start(window->Handle(), {"/EVENT:" + home.Path("data2/Run1/"), "/MASTERNAME:Anna"});
  ASSERT_TRUE(start.Create());
  EXPECT_TRUE(std::filesystem::is_directory(home.Path("data2/Run1")));
  EXPECT_EQ(Translator->IniFile->ReadString("All", "Data_DRV", ""), home.Path("data2/"));
  EXPECT_EQ(Translator->IniFile->ReadString("Start", "Event", ""), "Run1");
  EXPECT_EQ(EventName, "Run1");
  EXPECT_EQ(EventFolder, home.Path("data2/Run1/"));
  EXPECT_EQ(MasterName, "Anna");
  EXPECT_FALSE(ParamHandler->IniFile->ReadBool("Special", "AutoAnalyzer", true));

  // A folder that cannot be made ends the start.
  testsupport::WriteFile(home.Path("file"), "x");
  ui.ExpectMessage("passed as Event not found and could not create it!");
  TMainWindowStart bad(window->Handle(), {"/EVENT:" + home.Path("file/Run2"), "/MASTERNAME:Anna"});
  EXPECT_FALSE(bad.Create());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(MainStartTest, AutomaticDownloadDocksTheClockWhenTheTimerIsShown) {
  struct Case { std::vector<std::string> args; const char* showTimer; bool docked; } cases[] = {
      {{"/DL"}, nullptr, true},  // "ShowTimer" defaults to true
      {{" /dl "}, "1", true},
      {{"/DL"}, "0", false},
      {{}, "1", false},
      {{"/ALL"}, "1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args[0]);
    if (c.showTimer) ParamHandler->IniFile->WriteString("Special", "ShowTimer", c.showTimer);
    else ParamHandler->IniFile->DeleteKey("Special", "ShowTimer");
    int shown = 0;
    TMainWindowStart start(window->Handle(), c.args);
    start.OnShowDockedClock = [&] { ++shown; };
    ASSERT_TRUE(start.Create());
    EXPECT_EQ(start.ClockDocked, c.docked);
    EXPECT_EQ(shown, c.docked ? 1 : 0);
    AutoDownloadMode = false;
  }
}

TEST_F(MainStartTest, AMissingDataFolderIsFoundAtCreation) {
  Translator->IniFile->WriteString("ALL", "DATA_DRV", home.Path("nodata"));
  ui.ExpectMessage("not found!\rCould not read shadow settings! Download not possible!");
  TMainWindowStart start(window->Handle(), {});
  ASSERT_TRUE(start.Create());
  EXPECT_TRUE(DataDirMissing);
  EXPECT_TRUE(ui.Unexpected().empty());

  Translator->IniFile->WriteString("ALL", "DATA_DRV", home.Path("data"));
  TMainWindowStart again(window->Handle(), {});
  ASSERT_TRUE(again.Create());
  EXPECT_FALSE(DataDirMissing);
}

// Each window tells of a missing data folder once: a "Mivo.ini" read again
// does not repeat it, and what an earlier window of the process told does
// not keep a later one quiet.
TEST_F(MainStartTest, AMissingDataFolderIsToldOnceByEachWindow) {
  Translator->IniFile->WriteString("ALL", "DATA_DRV", home.Path("nodata"));
  ui.ExpectMessage("not found!");
  {
    TMainWindowStart start(window->Handle(), {});
    ASSERT_TRUE(start.Create());
    EXPECT_EQ(ui.Pending(), 0u);
    start.HandleWindowMessage(1028, 0, 0);  // "Mivo.ini" was written: read it again
    EXPECT_TRUE(DataDirMissing);
  }
  ui.ExpectMessage("not found!");
  TMainWindowStart later(window->Handle(), {});
  ASSERT_TRUE(later.Create());
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST(MainUnit, InitialisationReadsTheLastUserIndexAndTheStartValues) {
  apptest::ProcessStateGuard restore;
  testsupport::TempHome home;
  platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
  testsupport::WriteFile(home.Path("prog/Mivo.ini"),
                         "[All]\r\nLastUserIndex=3\r\nDATA_DRV=" + home.Path("data") + "\r\n");
  SetPortEnumerator([] { return std::vector<TFoundPort>{}; });
  SetPortMap({});
  struct Values { int hystCount, hystTime; bool filter; int depth; bool logBytes; int wait, ack; };
  auto read = [] {
    return Values{TrendHystereseCount, TrendHystereseTime, FilterActive, FilterDepth,
                  LogLiveValueBytes, DataWaitTime, DefaultAckTimeout};
  };
  auto same = [](const Values& a, const Values& b) {
    return a.hystCount == b.hystCount && a.hystTime == b.hystTime && a.filter == b.filter &&
           a.depth == b.depth && a.logBytes == b.logBytes && a.wait == b.wait && a.ack == b.ack;
  };
  struct Case { const char* file; Values expected; } cases[] = {
      {nullptr, {20, 500, false, 5, true, 500, 500}},  // no program settings: the defaults
      {"[TrendGrid]\r\nHystereseCount=30\r\nHystereseTime=700\r\n[Appearance]\r\nFilterActive=1\r\n"
       "FilterDepth=8\r\n[Telemetry]\r\nWriteErrorsToProtocol=0\r\n[COM]\r\nMaxWaitTime=750\r\n"
       "DefaultAckTimeout=900\r\n",
       {30, 700, true, 8, false, 750, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? "stored values" : "defaults");
    std::filesystem::remove(home.Path("prog/telvano.Ini"));  // the port bookkeeping wrote it
    if (c.file) testsupport::WriteFile(home.Path("prog/Telvano.Ini"), c.file);
    LastUserIndex = 0;
    MainUnitInitialization();
    EXPECT_EQ(LastUserIndex, 3);
    const Values got = read();
    EXPECT_TRUE(same(got, c.expected)) << got.hystCount << " " << got.hystTime << " " << got.filter << " "
                                       << got.depth << " " << got.logBytes << " " << got.wait << " " << got.ack;
    MainUnitFinalization();
  }
  ReadStartValues();  // without program settings: the defaults again
  SetPortEnumerator({});
  platform::SetExecutablePathForTesting("");
}

TEST(MainCaption, ProgramNameInItsOwnSpellingAndTheVersion) {
  EXPECT_EQ(TMainWindowStart::MainCaption("telvano", "1.0.0.0"), "Telvano 1.0.0.0");
  EXPECT_EQ(TMainWindowStart::MainCaption("HALVEX", "1.0.0.0"), "Halvex 1.0.0.0");
  EXPECT_EQ(TMainWindowStart::MainCaption("zorqtool", "2.1.0.0"), "zorqtool 2.1.0.0");
}


}  // namespace ProgramStartTestFile
