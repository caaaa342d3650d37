// Telvano's start without its windows: the hand-over bytes, the command
// line, the first activation, the hand-over of files, starting
// communication and the close query.
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "app/start/CommandLine.h"
#include "app/start/MainWindowStart.h"
#include "app/start/ProgramStart.h"
#include "comm/ComPortScan.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(HandOver, ArgumentsAreJoinedWithSemicolonsAndTheClosingZeroCounts) {
  const std::string bytes = JoinHandOverArguments({"abcde", "fghij"});
  EXPECT_EQ(bytes.size(), 13u);
  EXPECT_EQ(bytes, std::string("abcde;fghij;\0", 13));
  // Bytes travel unchanged, whatever they are.
  EXPECT_EQ(JoinHandOverArguments({"\xC3\xA4 x.LDD"}), std::string("\xC3\xA4 x.LDD;\0", 10));
  EXPECT_EQ(SplitHandOverText(bytes), (std::vector<std::string>{"abcde", "fghij"}));
  EXPECT_EQ(SplitHandOverText(std::string("a;;b;\0c;", 8)), (std::vector<std::string>{"a", "b"}));
}

TEST(HandOver, SlashMInAnyCaseAllowsAFurtherInstance) {
  EXPECT_TRUE(AllowsFurtherInstance({"x.LDD", "/M"}));
  EXPECT_TRUE(AllowsFurtherInstance({"/m"}));
  EXPECT_FALSE(AllowsFurtherInstance({"/MX", "M", "x.LDD"}));
  EXPECT_FALSE(AllowsFurtherInstance({}));
}

TEST(HandOver, TheGuardIsNamedAfterTheApplicationWindowsText) {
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
class MainStartTest : public ::testing::Test {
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
    CommunicationHooks() = {};
    CommunicationHooks().Start = [this](bool scanned) { starts.push_back(scanned); };
    CommunicationHooks().Stop = [this] { ++stops; };
    CommunicationHooks().OpenFileLogger = [](const std::string&) { return true; };
    SetComPortScanWindow([this](TComPortScan&) { ++scans; });
  }
  void TearDown() override {
    SetComPortScanWindow({});
    CommunicationHooks() = {};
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

  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  std::vector<bool> starts;
  int stops = 0;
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
  testsupport::WriteFile(home.Path("m/Run1.MES/Run1.DDD"), "[100]\r\n");
  testsupport::WriteFile(home.Path("a.LDD"), "[100]\r\n");
  TMainWindowStart start(window->Handle(), {home.Path("m/Run1.MES"), "/DL", home.Path("a.LDD")});
  ASSERT_TRUE(start.Create());
  start.Activate();
  EXPECT_EQ(start.OpenedFiles, (std::vector<std::string>{home.Path("m/Run1.MES/Run1.DDD"), home.Path("a.LDD")}));
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 1);
  SetSearchSuspendCount(0);
  EXPECT_FALSE(Posted(kEventStartCommunication));
  // Event 17 came first: communication started without a port scan.
  EXPECT_EQ(starts, std::vector<bool>{false});
  EXPECT_EQ(scans, 0);
  EXPECT_TRUE(start.Initialized);
  EXPECT_TRUE(AutoDownloadMode);
  AutoDownloadMode = false;
}

TEST_F(MainStartTest, HandedOverFilesOpenOnceAndAMissingOneIsReported) {
  testsupport::WriteFile(home.Path("a.LDD"), "x");
  testsupport::WriteFile(home.Path("b.LDD"), "x");
  TMainWindowStart start(window->Handle(), {});
  const std::string text = home.Path("a.LDD") + ";" + home.Path("b.LDD") + ";";
  start.HandleCopyData(std::string(text + '\0'));
  EXPECT_EQ(start.OpenedFiles.size(), 2u);
  start.HandleCopyData(std::string(text + '\0'));
  EXPECT_EQ(start.OpenedFiles.size(), 2u);

  ui.ExpectMessage(home.Path("c.LDD"));
  start.HandleCopyData(home.Path("c.LDD") + ";/DL;");
  EXPECT_EQ(start.OpenedFiles.size(), 2u);
  EXPECT_EQ(ui.Pending(), 0u);

  // While a download runs the hand-over is ignored.
  testsupport::WriteFile(home.Path("d.LDD"), "x");
  CommunicationHooks().DownloadRunning = [] { return true; };
  start.HandleCopyData(home.Path("d.LDD") + ";");
  EXPECT_EQ(start.OpenedFiles.size(), 2u);
}

TEST_F(MainStartTest, RelativeNamesAreTakenInTheSendersWorkingFolder) {
  testsupport::WriteFile(home.Path("sender/x.LDD"), "x");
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
  EXPECT_EQ(start.OpenedFiles, std::vector<std::string>{home.Path("sender/x.LDD")});
}

TEST_F(MainStartTest, TheComPortScanRunsOnlyWhenNoPortIsConfiguredAndNoScanRanBefore) {
  TMainWindowStart start(window->Handle(), {});
  start.HandleEvent(kEventStartCommunication, 0);
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(ComPortScanCount, 1);
  start.HandleEvent(kEventStartCommunication, 0);
  EXPECT_EQ(scans, 1);
  ComPortScanCount = 0;
  ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "3,");
  start.HandleEvent(kEventStartCommunication, 0);
  EXPECT_EQ(scans, 1);
  ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "");
  ParamHandler->IniFile->WriteBool("COM", "Serial Communication", false);
  start.HandleEvent(kEventStartCommunication, 0);
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(starts, (std::vector<bool>{true, false, false, false}));
}

TEST_F(MainStartTest, ClosingWaitsForCommunicationAndStopsItOnce) {
  TMainWindowStart start(window->Handle(), {});
  EXPECT_FALSE(start.CloseQuery());
  start.Close();
  EXPECT_EQ(stops, 0);  // never started: nothing to stop
  ParamHandler->IniFile->WriteBool("COM", "Serial Communication", false);
  start.StartCommunication(true);
  for (auto* flag : {&SuspendPending, &InSearch}) {
    *flag = true;
    EXPECT_FALSE(start.CloseQuery());
    *flag = false;
  }
  bool downloading = true;
  CommunicationHooks().DownloadRunning = [&] { return downloading; };
  EXPECT_FALSE(start.CloseQuery());
  downloading = false;
  EXPECT_TRUE(start.CloseQuery());
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);  // no search thread to pause
  SetSearchSuspendCount(0);
  start.Close();
  start.Close();
  EXPECT_EQ(stops, 1);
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

TEST(MainCaption, ProgramNameInItsOwnSpellingAndTheVersion) {
  EXPECT_EQ(TMainWindowStart::MainCaption("telvano", "1.0.0.0"), "Telvano 1.0.0.0");
  EXPECT_EQ(TMainWindowStart::MainCaption("HALVEX", "1.0.0.0"), "Halvex 1.0.0.0");
  EXPECT_EQ(TMainWindowStart::MainCaption("zorqtool", "2.1.0.0"), "zorqtool 2.1.0.0");
}

}  // namespace
