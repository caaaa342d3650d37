// Faults of the device link that program and simulator together could let
// pass: secrets of a refused packet in the log, a split write failing
// without a report, garbled table contents taken silently, an identifier
// answered a little late, the alternative acknowledge of an address repair,
// the reset's buffer wait, and the quick download right after its probe.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DataSourceFixture.h"
#include "comm/DataCollectThread.h"
#include "comm/LDataSourceFile.h"
#include "platform/AtomicFile.h"
#include "settings/ChannelFunctions.h"
#include "comm/LinkHelpers.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tools/loggersim/SettingStore.h"

namespace DeviceLinkFaultsTestFile {

using loggersim::Fault;
using loggersim::FaultKind;
using loggersim::LoggerSim;
using loggersim::SimLogger;


class LinkFaults : public ::testing::TestWithParam<dsfix::LinkKind> {
 protected:
  SimLogger& Start(const std::string& ldd = simfix::Ldd("basic.LDD")) {
    SimLogger& lg = sim.AddLogger(ldd);
    ds = dsfix::Connect(sim, GetParam());
    return lg;
  }
  // The codes of the communication errors reported (event 6).
  std::vector<std::int64_t> ErrorCodes() {
    std::lock_guard lock(events.mutex);
    std::vector<std::int64_t> codes;
    for (const auto& e : events.events)
      if (e.Msg == kMsgCommEvent && e.W == 6) codes.push_back(e.L);
    return codes;
  }
  bool Reported(std::int64_t code) {
    const auto c = ErrorCodes();
    return std::find(c.begin(), c.end(), code) != c.end();
  }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  dsfix::EventLog events;
  LoggerSim sim;
  std::unique_ptr<TLDataSourceComm> ds;
};

const std::string kGsmText =
    "[101]\r\n1=7,0,0,0,0,0,0,GSM,\r\n2=1234,apn,user,secret,\r\n3=ftp,21,u,pwftp,/,f,\r\n";

TEST_P(LinkFaults, SecretsOfARefusedMiddlePacketNeverReachTheLog) {
  LogCapture log;
  SimLogger& lg = Start();
  // Frames of 40: the interface's three lines go in three packets; the
  // second one, holding the PIN and password, is refused once.
  ds->LoggerBufferSize = 40;
  const int refused = lg.AddFault({FaultKind::Refuse, "CW", 0, 1, 1});
  EXPECT_TRUE(ds->WriteDataAcknowledged(0x11, "CW", kGsmText, true, false));
  EXPECT_EQ(lg.FaultHits(refused), 1);
  EXPECT_EQ(dsfix::LinesWith(log, "ACK expected NACK received!").size(), 1u);
  for (const char* secret : {"1234", "secret", "pwftp"})
    EXPECT_TRUE(dsfix::LinesWith(log, secret).empty()) << secret;
  // The failed split is reported like a refused frame, after the missing
  // acknowledge.
  EXPECT_TRUE(Reported(kErrNoAck));
  EXPECT_TRUE(Reported(kErrFrameRefused));
}

TEST_P(LinkFaults, SecretsStayHiddenWhenEveryAttemptIsRefused) {
  LogCapture log;
  SimLogger& lg = Start();
  ds->LoggerBufferSize = 40;
  lg.AddFault({FaultKind::Refuse, "CW", 0, -1, 1});
  EXPECT_FALSE(ds->WriteDataAcknowledged(0x11, "CW", kGsmText, true, false));
  EXPECT_FALSE(dsfix::LinesWith(log, "Error writing in WriteDataAcknowledged!").empty());
  for (const char* secret : {"1234", "secret", "pwftp"})
    EXPECT_TRUE(dsfix::LinesWith(log, secret).empty()) << secret;
}

TEST_P(LinkFaults, LineThatCannotBeCutIsReportedAndNothingIsSent) {
  LogCapture log;
  Start();
  ds->LoggerBufferSize = 20;
  EXPECT_FALSE(ds->WriteCommand(0x11, "CW", "[200]\r\n1=" + std::string(80, 'x') + ",\r\n", true, false));
  EXPECT_EQ(ErrorCodes(), std::vector<std::int64_t>{kErrFrameRefused});
  EXPECT_EQ(dsfix::LinesWith(log, "does not fit its frame size 20").size(), 1u);
  EXPECT_EQ(GetLastErrorDetail(), "Loggeradress: 0x11");
  EXPECT_TRUE(sim.ReceivedFrames().empty());
}

TEST_P(LinkFaults, SplitWriteWithoutSumsAtTheLargestFrameOfThePackingRule) {
  SimLogger& lg = Start();  // buffer 0x100, no sums
  ds->LoggerBufferSize = 0x100;
  // Need = |CW| + |[200]| + 2 + 2 + 3 = 14 for the first line of a packet;
  // a line of 0x100 - 14 = 242 characters just fits and makes a frame of
  // 7 + |[200]| + 2 + 2 + 242 + 2 = 0x100 + 2 bytes.
  const std::string line = "1=" + std::string(239, 'x') + ",";
  ASSERT_EQ(line.size(), 242u);
  const std::string text = "[200]\r\n" + line + "\r\n2=5,\r\n";
  EXPECT_TRUE(ds->WriteDataAcknowledged(0x11, "CW", text, true, false));
  const auto frames = sim.ReceivedFrames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].Raw.size(), 0x102u);
  EXPECT_EQ(lg.Counters().OversizeFrames, 0);
  EXPECT_EQ(lg.Setting().Field("200", "1", 0), std::string(239, 'x'));
  EXPECT_EQ(lg.Setting().Field("200", "2", 0), "5");
}

TEST_P(LinkFaults, EmptyPartAnswerIsReadAsAnEmptyPart) {
  SimLogger& lg = Start();
  ASSERT_TRUE(lg.Setting().SectionText("305").empty());
  TSetting s;
  s.LoggerSetting.Comm.Adresse = 0x11;
  std::string answer;
  ASSERT_TRUE(ds->SendCommandAndReadAnswer(0x11, "CR", "5", answer));
  EXPECT_EQ(answer, "\r\n0017");  // an empty text with its sum line
  EXPECT_TRUE(ds->ReadSettingBlock("CR", s, "5"));
  EXPECT_FALSE(s.ChannelSetting && s.ChannelSetting->Count() > 0);
  EXPECT_FALSE(s.ChannelRead);
}

// The table as the simulator holds it, written as the program writes it.
std::string HeldTable(SimLogger& lg, int number) {
  TSetting held;
  ReadSettingText(lg.SettingText(), held);
  const TLoggerTable* t = nullptr;
  for (const TLoggerTable& x : held.TableSetting)
    if (x.Number == number) t = &x;
  return t ? BuildSingleTableCommmand(*t) : std::string();
}

std::string ReadTable(TLDataSourceComm& ds, int number, bool& ok) {
  TSetting s;
  s.LoggerSetting.Comm.Adresse = 0x11;
  TLoggerTable t;
  t.Number = number;
  s.TableSetting.push_back(t);
  ok = ds.ReadTablesContent(s, number);
  return BuildSingleTableCommmand(s.TableSetting[0]);
}

TEST_P(LinkFaults, GarbledTableAnswerIsReadAgainWithAWarning) {
  LogCapture log;
  SimLogger& lg = Start();
  lg.AddFault({FaultKind::GarbleByte, "TR", -1, 1});
  bool ok = false;
  EXPECT_EQ(ReadTable(*ds, 0, ok), HeldTable(lg, 0));
  EXPECT_TRUE(ok);
  EXPECT_EQ(lg.CommandCount("TR"), 2);
  EXPECT_EQ(dsfix::LinesWith(log, "Sum of table 0 from logger with adress 11 does not match").size(), 1u);
}

TEST_P(LinkFaults, TableAnswersThatDifferAndFailTheirSumAreNotTaken) {
  LogCapture log;
  SimLogger& lg = Start();
  lg.AddFault({FaultKind::GarbleByte, "TR", 20, 1});
  lg.AddFault({FaultKind::GarbleByte, "TR", 30, 1, 1});
  bool ok = true;
  ReadTable(*ds, 0, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(dsfix::LinesWith(log, "differ between two reads").size(), 1u);
}

TEST_P(LinkFaults, TableOfADeviceWhoseSumFollowsAnotherRuleIsTaken) {
  LogCapture log;
  SimLogger& lg = Start();
  lg.Knobs()->WrongSumAnswers = -1;  // every sum line off by one
  bool ok = false;
  EXPECT_EQ(ReadTable(*ds, 1, ok), HeldTable(lg, 1));
  EXPECT_TRUE(ok);
  EXPECT_EQ(lg.CommandCount("TR"), 2);
  EXPECT_EQ(dsfix::LinesWith(log, "does not match").size(), 1u);
}

TEST_P(LinkFaults, IdentifierAnsweredALittleAfterTheWaitIsTaken) {
  SimLogger& lg = Start();
  lg.AddFault({FaultKind::SlowAnswer, "SE", DataWaitTime.load() + 40, 1});
  std::string id;
  EXPECT_TRUE(ds->ReadLoggerIdentifier(0x11, id));
  EXPECT_EQ(id, "11h00001A2B");
  EXPECT_EQ(lg.CommandCount("SE"), 1);
}

TEST_P(LinkFaults, AddressRepairTakesTheAlternativeAcknowledge) {
  SimLogger& lg = Start();
  lg.Knobs()->RestartMs = 20;
  lg.Knobs()->AckByte = static_cast<char>(0xFC);
  EXPECT_TRUE(ds->FixLoggerAdress("1A2B", 0x12));
  EXPECT_EQ(lg.Address(), 0x12);
}

std::atomic<int> g_halfSecondWaits{0};
void CountHalfSeconds(int ms) {
  if (ms == 500) ++g_halfSecondWaits;
}

TEST_P(LinkFaults, ResetGivesPendingBytesNineSeconds) {
  Start();
  // Bytes that never stop: live records.
  ASSERT_TRUE(ds->WriteCommand(0x11, "RA", "0", false, false));
  ASSERT_TRUE(sim.WaitUntil([&] { return sim.Logger(0).Counters().LiveRecords > 2; }));
  ASSERT_TRUE(ds->WaitForData(19));
  g_halfSecondWaits = 0;
  SetShortDelay(CountHalfSeconds);
  const bool ok = ds->Reset(0x11, -1);
  SetShortDelay(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(g_halfSecondWaits.load(), 18);  // 19 checks, 500 ms apart
  ds->WriteCommand(0x11, "RA", "", false, false);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkFaults, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);

// A setting kept in a file keeps the sensor text, type and serial number of
// a channel whose flags are off: the short name line is the device's form.
TEST(FileLogger, SavedSettingKeepsTheLongNameLines) {
  dsfix::ProgramFolders program;
  TSetting s;
  s.LoggerSetting.ChannelCount = 1;
  s.LoggerRead = s.ChannelRead = true;
  s.ChannelSetting.emplace().SetLength(1);
  ClearChannel(*s.ChannelSetting->GetObject(0), 100);
  TName& n = s.ChannelSetting->GetObject(0)->Data.Name;
  n.Name = "Oil";
  n.SensorInfo = "PT100";
  n.SensorTyp = 3;
  n.SensorSerNum = "S7";
  n.GotSensorInfo = n.GotSensorTyp = n.GotSensorSerNum = false;
  const std::string path = program.File("kart.LDD");
  TLDataSourceFile file(path);
  ASSERT_TRUE(file.WriteLoggerSetting(s));
  std::string saved;
  ASSERT_TRUE(platform::ReadWholeFile(path, saved));
  EXPECT_NE(saved.find("4=Oil,\x7F,\x7F,0,\"PT100\",3,S7,\r\n"), std::string::npos) << saved;
}

// A reader held up longer than the probe's quiet time (a loaded machine)
// finds the bytes that came meanwhile in the queue: the line is not quiet
// yet, and the probe's bank 0 is read to its end before the probe returns.
std::atomic<bool> g_stallOnce{false};
void StallingDelay(int ms) {
  // The first look at an empty line while the answer is read until quiet
  // (the quiet wait polls at the transport's 3 ms read delay, the probe's
  // own wait at 10 ms) is held up 400 ms.
  if (ms == 3 && g_stallOnce.exchange(false)) ms = 400;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(QuickProbe, AReaderHeldUpLongerThanTheQuietTimeDoesNotTakeWaitingBytesForSilence) {
  constexpr int kRate = 1152000;
  loggersim::SettingStore store;
  store.Load(simfix::Ldd("basic.LDD"));
  store.SetHexField("200", "5", 1, loggersim::RateCodeOf(kRate));
  LoggerSim sim;
  SimLogger& logger = sim.AddLogger(store.PartText(0));
  logger.SetBank(0, std::vector<std::uint8_t>(131072, 0x5A));  // about 1.1 s on the line
  simfix::MapPort(7, sim.StartPty());
  TLDataSourceComm ds(std::make_unique<TSerial>("COM7", kRate, 10, 3));
  g_stallOnce = true;
  SetShortDelay(&StallingDelay);
  EXPECT_TRUE(ds.TestQQCommand(0x11));
  SetShortDelay(nullptr);
  EXPECT_FALSE(g_stallOnce.load());  // the reader was held up
  EXPECT_EQ(logger.Counters().BanksSent, 1);  // bank 0 went out whole before the probe returned
  EXPECT_EQ(logger.CommandCount("QQ"), 1);
  sim.Stop();
  SetPortEnumerator({});
}

// The quick download of a logger that knows the probe: the first bank after
// an accepted probe arrives whole at the default character send delay,
// whether the logger sends bank 0 for the probe or only acknowledges it, and
// whatever the moment its answers begin: at once, late but within the
// probe's 500 ms and the collection's 500 ms at this rate (as on a slow or
// instrumented machine), or after the probe's wait, when the probe is sent
// again and the late bank is dropped by the device for the new frame.
struct ProbeTiming {
  const char* name;
  bool probeOnlyAcknowledged;
  int lateMs;       // every "QQ" answered this late (slow answer fault)
  int lateTimes;    // -1: every answer, 1: the first only
  int probes;       // "QQ" frames the logger hears, the bank request included
  int banksDropped; // banks the logger gave up for a new frame
};

class QuickDownloadAfterProbe : public ::testing::TestWithParam<ProbeTiming> {};

TEST_P(QuickDownloadAfterProbe, FirstBankArrivesWhole) {
  const ProbeTiming t = GetParam();
  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  ParamHandler->IniFile->WriteBool("Special", "QuickPartlyDownload", true);
  constexpr int kRate = 1152000;
  constexpr int kBankSize = 131072;
  loggersim::SettingStore store;
  store.Load(simfix::Ldd("basic.LDD"));
  store.SetHexField("200", "3", 5, kBankSize);
  store.SetHexField("200", "3", 7, 4);
  store.SetHexField("200", "2", 1, 0x10000);
  store.SetHexField("200", "5", 1, loggersim::RateCodeOf(kRate));
  LoggerSim sim;
  SimLogger& logger = sim.AddLogger(store.PartText(0));
  logger.Knobs()->QQProbeAckOnly = t.probeOnlyAcknowledged;
  if (t.lateMs > 0) logger.AddFault({FaultKind::SlowAnswer, "QQ", t.lateMs, t.lateTimes});
  simfix::MapPort(7, sim.StartPty());
  auto ds = std::make_unique<TLDataSourceComm>(std::make_unique<TSerial>("COM7", kRate, 10, 1));
  CreateDataCollectThread(ds->fComm.get());

  TSetting s;
  TLoggerSetting& l = s.LoggerSetting;
  l.Comm.Adresse = 0x11;
  l.Memory.Compression = 4;
  l.Memory.BankSize = kBankSize;
  l.Status.SubTyp = 0x10000;
  l.Version.SerienNr = 0x1A2B;
  l.Version.FW_Name = "X_Q_BAG";
  Kanal_Werte_Ptr data;
  int errors = 0;
  TLoggerDataSource& source = *ds;
  EXPECT_EQ(source.ReadBank(s, data, 1, errors), 0);
  EXPECT_EQ(errors, 0);
  const std::vector<std::uint8_t> expected = logger.BankData(1);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data.Buffer.begin()) &&
              data.Count == static_cast<int>(expected.size()));
  EXPECT_EQ(logger.CommandCount("QQ"), t.probes);
  EXPECT_TRUE(sim.WaitUntil([&] { return logger.Counters().BankAcks == 1; }, 3000));
  EXPECT_EQ(logger.Counters().BanksAborted, t.banksDropped);
  FreeDataCollectThread();
  ds.reset();
  sim.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Loggers, QuickDownloadAfterProbe,
    ::testing::Values(ProbeTiming{"ProbeSendsBankZero", false, 0, 0, 2, 0},
                      ProbeTiming{"ProbeOnlyAcknowledged", true, 0, 0, 2, 0},
                      ProbeTiming{"BankZeroLateWithinTheWaits", false, 250, -1, 2, 0},
                      ProbeTiming{"AcknowledgeLateWithinTheWaits", true, 250, -1, 2, 0},
                      ProbeTiming{"BankZeroAfterTheProbesWait", false, 1500, 1, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });


}  // namespace DeviceLinkFaultsTestFile
