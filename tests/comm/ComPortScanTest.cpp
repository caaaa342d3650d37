// The COM-port scan against simulated loggers on pseudo-terminals: the
// rate change before the scan, the two passes, what is saved and when the
// baud question comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "frame/ParamHandler.h"
#include "comm/ComPortScan.h"
#include "platform/UiService.h"
#include "tests/comm/RuntimeFolder.h"
#include "tests/comm/SimFixture.h"
#include "tests/support/TempFolder.h"

namespace ComPortScanTestFile {


// Builds the enumerator entry through which a simulated logger is offered to the scan as a COM
// port. The tests pair it with a port map entry for the same path, because the enumerator says
// which devices exist and the map gives the path its COM number. The kind decides which search
// setting applies: a native port needs "SearchOnNativeSIO", a Bluetooth port "SearchOnBlueTooth".
TFoundPort PtyPort(const std::string& path, int kind) {
  TFoundPort p;
  p.DevicePath = path;
  p.Driver = "test";
  p.Kind = kind;
  return p;
}

// A logger of the basic fixture at a bus address and a line rate; the rate
// code goes into its logger section as the device keeps it.
std::string LddAt(int address, const std::string& rateCode) {
  // The fixture must contain exactly this text. If it were missing, pos would be npos and the
  // replace below would throw std::out_of_range.
  std::string ldd = simfix::Ldd("basic.LDD");
  const auto pos = ldd.find("5=11,2D00,");
  static const char hex[] = "0123456789ABCDEF";
  // The address becomes two hex digits, high nibble first: 0x21 with "9600" gives "5=21,9600,". In
  // these tests "9600" puts the logger at 38400, "2D00" at 115200 and "2D02" at 1152000.
  std::string line = std::string("5=") + hex[address >> 4] + hex[address & 15] + "," + rateCode + ",";
  // 10 is the length of "5=11,2D00,", so the rest of the section stays as it was.
  ldd.replace(pos, 10, line);
  return ldd;
}

// Gives each test a settings file of its own and resets the program-wide values a scan reads or
// changes. Everything the scan reports ends up in memo and baudQuestions, where the tests check
// it.
class ComPortScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ParamHandler = new TParamHandler(folder.File("telvano.Ini"));
    ParamHandler->IniFile->WriteBool("COM", "SearchOnNativeSIO", true);
    // These two are globals, so a value left by an earlier test would otherwise carry over into
    // the checks here.
    ComPortScanCount = 0;
    CheckOtherBaudOnce = false;
  }
  void TearDown() override {
    // The enumerator and the map are emptied before the port list is fetched again, so that no
    // later test meets pseudo-terminals whose simulators are gone.
    SetPortEnumerator({});
    SetPortMap({});
    GetAllComPorts(true);
    delete ParamHandler;
    ParamHandler = nullptr;
  }

  // Serves each logger on its own pseudo-terminal, port 7 upwards.
  void ServePorts(const std::vector<std::string>& ldds, int kind = kPortNative) {
    std::map<int, std::string> map;
    std::vector<TFoundPort> found;
    int port = 7;
    for (const auto& ldd : ldds) {
      auto sim = std::make_unique<loggersim::LoggerSim>();
      sim->AddLogger(ldd);
      const std::string path = sim->StartPty();
      map[port++] = path;
      found.push_back(PtyPort(path, kind));
      sims.push_back(std::move(sim));
    }
    SetPortMap(map);
    // The list is captured by value because the enumerator is called long after this method has
    // returned.
    SetPortEnumerator([found] { return found; });
    // Has to come after both setters, so that the list is built from the new ports.
    GetAllComPorts(true);
  }

  std::string Setting(const std::string& key) { return ParamHandler->IniFile->ReadString("COM", key, "<none>"); }

  TempFolder folder;
  ScopedRuntimeFolder runtime;  // the settings file's change notice looks for windows
  std::vector<std::unique_ptr<loggersim::LoggerSim>> sims;
  std::vector<std::string> memo;
  int baudQuestions = 0;

  // Both callbacks write into the fixture, so a scan must not outlive it. Lines from several scans
  // add up in memo unless the test clears it.
  std::unique_ptr<TComPortScan> MakeScan(std::uint8_t answer = kBaudAnswerCancel) {
    auto scan = std::make_unique<TComPortScan>([this](const std::string& line) { memo.push_back(line); });
    scan->AskBaudChange = [this, answer] {
      ++baudQuestions;
      return answer;
    };
    return scan;
  }
};

TEST_F(ComPortScanTest, DeviceAtTheFastRateIsSwitchedToItsNormalRateAndFound) {
  // A logger left at 115200 after a download; its normal rate is 38400.
  ServePorts({LddAt(0x11, "2D00")});
  // The rate change is sent at this rate, so it has to match the logger's present one for the
  // command to be understood.
  ParamHandler->IniFile->WriteString("COM", "WINDTXBAUD7", "115200");
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);

  auto scan = MakeScan();
  scan->Run();

  EXPECT_EQ(sims[0]->Logger(0).LineRate(), 38400);
  const auto frames = sims[0]->ReceivedFrames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0].Command, "SB");
  EXPECT_EQ(frames[0].Param, "38400");
  // The command arrived at the old rate; only afterwards does the logger run at 38400.
  EXPECT_EQ(frames[0].PortRate, 115200);
  EXPECT_TRUE(scan->Found(7));
  EXPECT_EQ(scan->FoundListText(), "COM7");
  // "WINCOM_PORT" was empty: kept without a question; no rate mismatch.
  EXPECT_EQ(Setting("WINCOM_PORT"), "7,");
  EXPECT_EQ(baudQuestions, 0);
  EXPECT_TRUE(ui.History().empty());
  EXPECT_NE(std::find(memo.begin(), memo.end(), "Decoded adress 0x11"), memo.end());
}

TEST_F(ComPortScanTest, RateChangeGoesAsTheDevicesRateCode) {
  // Configured for 115200: the device is told so with the rate code 11520.
  ServePorts({LddAt(0x11, "2D02")});  // at 1152000
  ParamHandler->IniFile->WriteString("COM", "WINDTXBAUD7", "1152000");
  ParamHandler->IniFile->WriteString("COM", "WINCOMBAUD7", "115200");
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);

  auto scan = MakeScan();
  scan->Run();
  const auto frames = sims[0]->ReceivedFrames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0].Command, "SB");
  // 115200 is sent without its last zero, while 38400 in the test above goes out in full.
  EXPECT_EQ(frames[0].Param, "11520");
  EXPECT_EQ(sims[0]->Logger(0).LineRate(), 115200);
  EXPECT_TRUE(scan->Found(7));
  EXPECT_EQ(baudQuestions, 0);  // found at 115200, configured 115200
}

TEST_F(ComPortScanTest, NothingAnsweringShowsItsMessageAndKeepsTheConfiguredPorts) {
  ServePorts({LddAt(0x11, "2D00")});
  // The logger is present but silent, so the port itself can be opened and still counts as nothing
  // found.
  sims[0]->Logger(0).AddFault({loggersim::FaultKind::NoAnswer, "", 0, -1});
  // Port 3 is not among the scanned ones, so any overwriting of the setting would show.
  ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "3,");
  platform::ScriptedUi ui;
  ui.ExpectMessage("2600003");
  platform::ScopedUi scoped(ui);

  auto scan = MakeScan();
  scan->Run();
  EXPECT_FALSE(scan->Found(7));
  EXPECT_EQ(scan->FoundListText(), "None");
  EXPECT_EQ(Setting("WINCOM_PORT"), "3,");
  // Zero pending means the expected message really was shown.
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_NE(std::find(memo.begin(), memo.end(), "Nothing found  on COM7"), memo.end());
}

TEST_F(ComPortScanTest, ConfiguredPortsAreReplacedOnlyWhenTheUserSaysSo) {
  for (auto answer : {platform::Answer::No, platform::Answer::Yes}) {
    SCOPED_TRACE(answer == platform::Answer::Yes ? "Yes" : "No");
    // ServePorts appends, so the previous round's simulator is removed first.
    sims.clear();
    ServePorts({LddAt(0x11, "9600")});  // 38400
    // A stored list that differs from the found ports is what brings the question; with an empty
    // one, "7," would be saved without asking.
    ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "3,");
    platform::ScriptedUi ui;
    ui.ExpectQuestion(answer, "COM7");
    platform::ScopedUi scoped(ui);
    auto scan = MakeScan();
    scan->Run();
    EXPECT_EQ(Setting("WINCOM_PORT"), answer == platform::Answer::Yes ? "7," : "3,");
    EXPECT_EQ(ui.Pending(), 0u);
  }
}

TEST_F(ComPortScanTest, DevicesAtBothRatesBringTheBaudQuestion) {
  ServePorts({LddAt(0x11, "9600"), LddAt(0x21, "2D00")});  // 38400 and 115200
  // 300 matches neither logger, so the rate change before the scan reaches none of them. COM7 then
  // answers only at 38400 and COM8 only at 115200.
  ParamHandler->IniFile->WriteString("COM", "WINDTXBAUD7", "300");
  ParamHandler->IniFile->WriteString("COM", "WINDTXBAUD8", "300");
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);

  auto scan = MakeScan(kBaudAnswerSearchOtherRates);
  scan->Run();
  EXPECT_TRUE(scan->Found(7));
  EXPECT_TRUE(scan->Found(8));
  // Asked once for the whole scan, not once per port.
  EXPECT_EQ(baudQuestions, 1);
  // The answer to search other rates is kept as a setting, so it lasts beyond this scan.
  EXPECT_TRUE(ParamHandler->IniFile->ReadBool("COM", "CheckDiffBaud", false));
  EXPECT_EQ(Setting("WINCOM_PORT"), "7,8,");
}

TEST_F(ComPortScanTest, DeviceAtAnotherRateThanConfiguredBringsTheBaudQuestion) {
  ServePorts({LddAt(0x11, "2D00")});  // 115200, configured 38400
  ParamHandler->IniFile->WriteString("COM", "WINDTXBAUD7", "300");
  // The logger answers at 115200 against a configured 38400; this mismatch on a single port is
  // enough for the question.
  ParamHandler->IniFile->WriteString("COM", "WINCOMBAUD7", "38400");
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  auto scan = MakeScan(kBaudAnswerChangeDevice);
  scan->Run();
  EXPECT_TRUE(scan->Found(7));
  EXPECT_EQ(baudQuestions, 1);
  // The answer to change the device sets this global, which SetUp clears for each test.
  EXPECT_TRUE(CheckOtherBaudOnce);
}

TEST_F(ComPortScanTest, APortAnsweringAtBothRatesBringsNoBaudQuestion) {
  // Two loggers on one bus, one at 38400 and one at 115200: the port answers
  // in both passes.
  auto sim = std::make_unique<loggersim::LoggerSim>();
  // Set up by hand because ServePorts would give each logger a port of its own. The differing
  // addresses keep the two apart on the shared bus.
  sim->AddLogger(LddAt(0x11, "9600"));
  sim->AddLogger(LddAt(0x21, "2D00"));
  const std::string path = sim->StartPty();
  sims.push_back(std::move(sim));
  SetPortMap({{7, path}});
  SetPortEnumerator([path] { return std::vector<TFoundPort>{PtyPort(path, kPortNative)}; });
  GetAllComPorts(true);
  ParamHandler->IniFile->WriteString("COM", "WINDTXBAUD7", "300");
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);

  auto scan = MakeScan(kBaudAnswerSearchOtherRates);
  scan->Run();
  EXPECT_TRUE(scan->Found(7));
  EXPECT_NE(std::find(memo.begin(), memo.end(), "Answering on both speeds: COM7"), memo.end());
  EXPECT_EQ(baudQuestions, 0);
  // The prepared answer would have set this to true, so false confirms that it was never used.
  EXPECT_FALSE(ParamHandler->IniFile->ReadBool("COM", "CheckDiffBaud", false));
}

// The temporary list "4,x," contributes only port 4, as "x" is no number. With replacing off, 4
// and the found 7 are saved as "4,7,"; with it on or unset, only "7," is.
TEST_F(ComPortScanTest, TemporaryPortsJoinTheFoundOnesOnlyWhenPortsAreNotReplaced) {
  struct Case { const char* replace; const char* saved; } cases[] = {
      {nullptr, "7,"},  // "ReplacePortsOnScan" defaults to true
      {"1", "7,"},
      {"0", "4,7,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replace ? c.replace : "default");
    sims.clear();
    ServePorts({LddAt(0x11, "9600")});
    if (c.replace) ParamHandler->IniFile->WriteString("COM", "ReplacePortsOnScan", c.replace);
    else ParamHandler->IniFile->DeleteKey("COM", "ReplacePortsOnScan");
    ParamHandler->IniFile->WriteString("COM", "WINCOM_PORTTemporary", "4,x,");
    // The round before saved its result here. Without the key, each round saves without a
    // question, and the scripted UI expects none.
    ParamHandler->IniFile->DeleteKey("COM", "WINCOM_PORT");
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    auto scan = MakeScan();
    scan->Run();
    EXPECT_EQ(Setting("WINCOM_PORT"), c.saved);
    EXPECT_EQ(baudQuestions, 0);
  }
}

TEST_F(ComPortScanTest, BluetoothPortIsNeverOpenedAndOnlyScannedWhenWanted) {
  // A Bluetooth node that would block on opening: it is not even there.
  SetPortMap({{9, folder.File("rfcomm-missing")}});
  TFoundPort bt = PtyPort(folder.File("rfcomm-missing"), kPortBluetooth);
  SetPortEnumerator([bt] { return std::vector<TFoundPort>{bt}; });
  GetAllComPorts(true);
  // Port 9 exists because the enumerator reports it, even though its device node is missing.
  EXPECT_TRUE(ComPortExists(9));
  EXPECT_FALSE(ComPortExists(10));

  platform::ScriptedUi ui;
  // One message for each of the two runs, as neither finds anything.
  ui.ExpectMessage("2600003").ExpectMessage("2600003");
  platform::ScopedUi scoped(ui);
  auto scan = MakeScan();
  scan->Run();
  auto count = [&](const std::string& line) { return std::count(memo.begin(), memo.end(), line); };
  EXPECT_EQ(count("Scanning with 38400 baud!"), 0);

  ParamHandler->IniFile->WriteBool("COM", "SearchOnBlueTooth", true);
  // The counts below are meant for the second run alone.
  memo.clear();
  scan = MakeScan();
  scan->Run();
  // A wanted Bluetooth port gets the 38400 pass only, with neither the 115200 pass nor the
  // commands that switch the rate.
  EXPECT_EQ(count("Scanning with 38400 baud!"), 1);
  EXPECT_EQ(count("Scanning with 115200 baud!"), 0);
  EXPECT_EQ(count("Sending commands to switch to default speed..."), 0);
}

TEST_F(ComPortScanTest, PortChangesAreCountedAgainstTheKnownPorts) {
  ServePorts({LddAt(0x11, "9600")});
  // Port 8 is mapped but not enumerated, so it counts as gone; port 7 keeps its simulator's path.
  SetPortMap({{7, GetPortMap().at(7)}, {8, folder.File("gone")}});
  TPortSet known, ignore, lost, added;
  known.set(8);
  int count = 0;
  CheckComPortChanges(known, ignore, lost, count, added);
  // The count is a net change: minus one for port 8 and plus one for port 7 give 0. The known set
  // is updated in place, from {8} to {7}.
  EXPECT_EQ(count, 0);  // one lost, one added
  EXPECT_TRUE(lost.test(8));
  EXPECT_TRUE(added.test(7));
  EXPECT_TRUE(known.test(7));
  EXPECT_FALSE(known.test(8));

  // Port 7 is still there and no longer known, yet being ignored keeps it out of both the count
  // and the known set.
  ignore.set(7);
  known.reset();
  CheckComPortChanges(known, ignore, lost, count, added);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(known.none());
}

TEST_F(ComPortScanTest, RunComPortScanCountsAndDropsTheTemporaryPorts) {
  ParamHandler->IniFile->WriteString("COM", "WINCOM_PORTTemporary", "4,");
  int shown = 0;
  // Takes the place of the scan window and only counts its calls, so no port is scanned here.
  SetComPortScanWindow([&](TComPortScan&) { ++shown; });
  RunComPortScan();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(ComPortScanCount, 1);
  EXPECT_EQ(Setting("WINCOM_PORTTemporary"), "<none>");

  // With serial communication off, no window is shown and the scan count stays at 1, but the
  // temporary ports are dropped all the same.
  ParamHandler->IniFile->WriteBool("COM", "Serial Communication", false);
  ParamHandler->IniFile->WriteString("COM", "WINCOM_PORTTemporary", "4,");
  RunComPortScan();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(ComPortScanCount, 1);
  EXPECT_EQ(Setting("WINCOM_PORTTemporary"), "<none>");
  // The callback refers to the local counter, so it has to be removed before the test returns.
  SetComPortScanWindow({});
}


}  // namespace ComPortScanTestFile
