// The protocol layer of the device data source against the simulated
// logger, over TCP and over a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "SimFixture.h"
#include "comm/LinkHelpers.h"
#include "frame/ParamHandler.h"
#include "comm/CommEvents.h"
#include "comm/DeviceProtocol.h"
#include "comm/LDataSourceComm.h"
#include "comm/Serial.h"
#include "comm/TcpCom.h"
#include "settings/SettingTextReader.h"

namespace ProtocolTestFile {

using loggersim::Fault;
using loggersim::FaultKind;
using loggersim::LoggerSim;
using loggersim::SimLogger;


// Runs each parameterized test twice, once over TCP and once over a pseudo-terminal, so that both
// links must behave alike. Start loads the simulated loggers, opens the link and hands it to the
// data source; it has to come first, because the tests work through ds. A test then usually plants
// a fault in the logger, sends a command and compares the result with the logger's counters and
// the error codes caught by the event sink. Two tests at the end build their own setup, for
// reopening a serial port and for the stored answer of the QQ probe.
enum class LinkKind { Tcp, Pty };

class Protocol : public ::testing::TestWithParam<LinkKind> {
 protected:
  void Start(std::initializer_list<const char*> ldds, int ptyRate = 115200) {
    for (const char* f : ldds) sim.AddLogger(simfix::Ldd(f));
    std::unique_ptr<TComm> comm;
    if (GetParam() == LinkKind::Tcp) {
      comm = std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0)));
    } else {
      simfix::MapPort(7, sim.StartPty());
      comm = std::make_unique<TSerial>("COM7", ptyRate, 0, 0);
      ASSERT_TRUE(comm->CommOK);
    }
    ds = std::make_unique<TLDataSourceComm>(std::move(comm));
    // Only events with w == 6 are kept; their last argument is the error code that the tests
    // compare.
    SetCommEventSink([this](std::uint32_t msg, std::int64_t w, std::int64_t l) {
      if (msg == kMsgCommEvent && w == 6) errors.push_back(l);
    });
  }
  void TearDown() override {
    SetCommEventSink({});
    SetPortEnumerator({});
    // Tests change these globals, so they are put back here for whichever test runs next.
    IgnoreChecksumErrors = false;
    AckTimeOut = 1500;
    DataWaitTime = 100;
  }
  SimLogger& Logger(int i = 0) { return sim.Logger(static_cast<std::size_t>(i)); }
  TSetting SettingAt(int address) {
    TSetting s;
    s.LoggerSetting.Comm.Adresse = address;
    return s;
  }

  // Declared before ds and so destroyed after it: the link is closed while the simulator still
  // exists.
  LoggerSim sim;
  std::unique_ptr<TLDataSourceComm> ds;
  std::vector<std::int64_t> errors;
};

TEST_P(Protocol, FramesReachTheLoggerAsBuilt) {
  Start({"basic.LDD"});
  ASSERT_TRUE(ds->WriteCommand(0x11, "SP", "2 5", true, false));
  // The write returns without waiting for the logger, so the frame may still be under way.
  ASSERT_TRUE(sim.WaitUntil([&] { return !sim.ReceivedFrames().empty(); }));
  // The frame is 0x04, the address as two hex digits, the command, 0x02, the parameter and 0x03.
  // The literal is split because a hex escape would otherwise swallow the digits that follow it.
  EXPECT_EQ(sim.ReceivedFrames()[0].Raw, std::string("\x04" "11SP\x02" "2 5\x03"));
}

TEST_P(Protocol, AcknowledgeForms) {
  Start({"basic.LDD"});
  EXPECT_TRUE(ds->WriteDataAcknowledged(0x11, "AE", "", false, false));
  // 0xFC has to be accepted as an acknowledge just like the usual 0x06.
  Logger().Knobs()->AckByte = static_cast<char>(0xFC);
  EXPECT_TRUE(ds->WriteDataAcknowledged(0x11, "AA", "", false, false));
  Logger().Knobs()->AckByte = 0x06;
  // Refused three times: three attempts, then failure.
  Logger().AddFault({FaultKind::Refuse, "AE", 0, 3});
  EXPECT_FALSE(ds->WriteDataAcknowledged(0x11, "AE", "", false, false));
  EXPECT_EQ(ds->GetError(), 5);
  // Answered on the second attempt only.
  Logger().ResetCounters();
  Logger().AddFault({FaultKind::AnswerOnAttempt, "AA", 2, 1});
  AckTimeOut = 300;
  EXPECT_TRUE(ds->WriteDataAcknowledged(0x11, "AA", "", false, false));
  EXPECT_EQ(Logger().CommandCount("AA"), 2);
  // Silence.
  Logger().AddFault({FaultKind::NoAnswer, "AE", 0, -1});
  Logger().ResetCounters();
  EXPECT_FALSE(ds->WriteDataAcknowledged(0x11, "AE", "", false, false));
  EXPECT_EQ(Logger().CommandCount("AE"), 3);
  EXPECT_TRUE(errors.empty());  // no report from the acknowledged write
}

TEST_P(Protocol, WaitForAckReportsARefusal) {
  Start({"basic.LDD"});
  Logger().AddFault({FaultKind::Refuse, "TS", 0, 1});
  ASSERT_TRUE(ds->WriteCommand(0x11, "TS", "", false, false));
  // Unlike the acknowledged write, this wait reports the failure to the sink, and a refusal
  // carries the same code as a missing acknowledge.
  EXPECT_FALSE(ds->WaitForAck(1500, true));
  EXPECT_EQ(errors, std::vector<std::int64_t>{kErrNoAck});
}

TEST_P(Protocol, FramedAnswersWithNoiseAndInPieces) {
  Start({"basic.LDD"});
  std::string name;
  ASSERT_TRUE(ds->SendCommandAndReadAnswer(0x11, "LN", "", name));
  EXPECT_EQ(name, "Sim Logger");
  Logger().AddFault({FaultKind::NoiseBefore, "LN", 3, 1});
  ASSERT_TRUE(ds->SendCommandAndReadAnswer(0x11, "LN", "", name));
  EXPECT_EQ(name, "Sim Logger");
  Logger().AddFault({FaultKind::SplitAnswer, "LR", 60, 1});
  std::string part;
  ASSERT_TRUE(ds->SendCommandAndReadAnswer(0x11, "LR", "", part));
  // The text still carries its sum trailer; this call hands it on, and ReadLoggerSetting is the
  // one that judges it.
  EXPECT_EQ(part, loggersim::WithSumTrailer(Logger().Setting().PartText('2')));
  Logger().AddFault({FaultKind::NoAnswer, "LN", 0, 1});
  EXPECT_FALSE(ds->SendCommandAndReadAnswer(0x11, "LN", "", name));  // after 2000 ms without data
  // Silence leaves error 2, whereas the refused write above left 5.
  EXPECT_EQ(ds->GetError(), 2);
}

TEST_P(Protocol, SettingBlocksAreSumCheckedAndRead) {
  Start({"basic.LDD"});
  TSetting s = SettingAt(0x11);
  ASSERT_TRUE(ds->ReadLoggerSetting(s));
  EXPECT_EQ(s.LoggerSetting.Name, "Sim Logger");
  EXPECT_EQ(s.LoggerSetting.Version.SerienNr, 0x1A2B);
  EXPECT_EQ(ds->LoggerBufferSize, 0x100);  // the logger's frame size from now on
  EXPECT_TRUE(s.LoggerRead);
  // Every answer now has a wrong sum, so the later success can only come from
  // IgnoreChecksumErrors.
  Logger().Knobs()->WrongSumAnswers = -1;
  Logger().ResetCounters();
  TSetting t = SettingAt(0x11);
  EXPECT_FALSE(ds->ReadLoggerSetting(t));
  EXPECT_EQ(Logger().CommandCount("LR"), 3);
  IgnoreChecksumErrors = true;
  EXPECT_TRUE(ds->ReadLoggerSetting(t));
  EXPECT_EQ(t.LoggerSetting.Name, "Sim Logger");
}

TEST_P(Protocol, LongSettingGoesInChecksummedPacketsEachAcknowledged) {
  Start({"kind4.LDD"});  // frame size 0x80, sums on every packet
  TSetting s = SettingAt(0x21);
  // Reading first matters: it sets LoggerBufferSize to the logger's 0x80, the size the write below
  // must keep to.
  ASSERT_TRUE(ds->ReadLoggerSetting(s));
  ASSERT_EQ(ds->LoggerBufferSize, 0x80);
  // The text has 195 bytes and cannot fit into one frame of 0x80 = 128.
  std::string text = "[300]\r\n4=Renamed0,V,\x7f,0,\"long sensor text\",0,\x7f,\r\n"
                     "[301]\r\n4=Renamed1,V,\x7f,0,\"another long sensor text\",0,\x7f,\r\n"
                     "[200]\r\n7=" + std::string("1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11,12,13,14,15,16,17,18,19,1A,1B,1C,1D,1E,1F,") + "\r\n";
  // Drops the frames of the read, so that the count below covers the write alone.
  sim.ClearReceivedFrames();
  ASSERT_TRUE(ds->WriteDataAcknowledged(0x21, "CW", text, true, true));
  EXPECT_GT(sim.ReceivedFrames().size(), 2u);
  loggersim::SettingStore held = Logger().Setting();
  EXPECT_EQ(held.Field("300", "4", 0), "Renamed0");
  // Fields count from 0: Renamed1, V, 0x7F, 0 and then the quoted text as number 4.
  EXPECT_EQ(held.Field("301", "4", 4), "\"another long sensor text\"");
  EXPECT_EQ(held.Values("200", "7").value(), "1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11,12,13,14,15,16,17,18,19,1A,1B,1C,1D,1E,1F,");
  EXPECT_EQ(Logger().Counters().SumErrors, 0);
  EXPECT_EQ(Logger().Counters().OversizeFrames, 0);
}

TEST_P(Protocol, AnUnansweredMiddlePacketFailsTheWrite) {
  Start({"kind4.LDD"});
  ds->LoggerBufferSize = 0x80;
  std::string text = "[300]\r\n4=A,\r\n[301]\r\n4=B,\r\n[302]\r\n4=C,\r\n[303]\r\n4=D,\r\n[304]\r\n4=E,\r\n";
  // The five short sections take 65 bytes and this one 113, together 178, so at least two packets
  // of 128 are needed.
  text += "[305]\r\n1=" + std::string(100, '7').insert(50, ",") + ",\r\n";
  Logger().AddFault({FaultKind::StopAnswering, "", 1, 1});  // the second packet is not heard
  EXPECT_FALSE(ds->WriteCommand(0x21, "CW", text, true, true));
  // The missing acknowledge, then the failed split write.
  EXPECT_EQ(errors, (std::vector<std::int64_t>{kErrNoAck, kErrFrameRefused}));
}

TEST_P(Protocol, FramingBytesInAParameterAreNeverSent) {
  Start({"basic.LDD"});
  // Sent as it stands, 0x03 would end the frame early and 0x04 would begin a second one with the
  // command RS for the same logger.
  EXPECT_FALSE(ds->WriteCommand(0x11, "PZ", std::string("Sp\x03\x04" "11RS\x05"), true, false));
  // That nothing arrives cannot be waited for, so a stray frame gets 100 ms to show up.
  ShortDelay(100);
  EXPECT_TRUE(sim.ReceivedFrames().empty());
  EXPECT_EQ(Logger().Counters().Resets, 0);
}

TEST_P(Protocol, FixedBlocksAndTheirErrors) {
  Start({"basic.LDD"});
  char buf[64];
  int count = 0;
  ASSERT_TRUE(ds->WriteCommand(0x11, "SE", "", false, false));
  ASSERT_TRUE(ds->ReadDataCount(11, count, buf));
  // 0x02, the letter h, eight hex digits of the serial number and 0x03 make 11 bytes.
  EXPECT_EQ(std::string(buf, 11), "\x02h00001A2B\x03");
  // Fewer bytes than wanted.
  ASSERT_TRUE(ds->WriteCommand(0x11, "SE", "", false, false));
  // 11 of 20 bytes arrive, hence the rest of 9. GetError stays 0; the shortfall shows in the
  // count, the detail text and the reported event.
  EXPECT_FALSE(ds->ReadDataCount(20, count, buf));
  EXPECT_EQ(count, 11);
  EXPECT_EQ(ds->GetError(), 0);
  EXPECT_EQ(GetLastErrorDetail(), "20 Rest: 9");
  EXPECT_EQ(errors, std::vector<std::int64_t>{kErrBlockIncomplete});
}

TEST_P(Protocol, ABurstOfABankIsReadWithoutLoss) {
  Start({"basic.LDD"});
  DataWaitTime = 500;  // the program's setting
  std::vector<std::uint8_t> bank(33 * 1024);
  // Mixing in the high byte keeps neighbouring 256-byte blocks from being equal: byte 0 is 0 but
  // byte 256 is 1, so a shifted or swapped block is noticed.
  for (std::size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
  Logger().SetBank(0, bank);
  ASSERT_TRUE(ds->WriteCommand(0x11, "DL", "0", false, false));
  std::vector<std::uint8_t> got(bank.size());
  int count = 0;
  ASSERT_TRUE(ds->ReadDataCount(static_cast<int>(bank.size()), count, got.data()));
  EXPECT_EQ(got, bank);
}

TEST_P(Protocol, QQProbe) {
  Start({"basic.LDD"});
  EXPECT_TRUE(ds->TestQQCommand(0x11));  // bank data comes: accepted
  Logger().Knobs()->QQRefused = true;
  EXPECT_FALSE(ds->TestQQCommand(0x11));
  Logger().AddFault({FaultKind::NoAnswer, "QQ", 0, -1});
  EXPECT_TRUE(ds->TestQQCommand(0x11));  // silence counts as accepted when written
  // Three probes cost five commands, because silence is tried again before it counts as accepted.
  EXPECT_EQ(Logger().CommandCount("QQ"), 5);
}

TEST_P(Protocol, WriteErrorBlocksUntilThePortIsReleasedOrReassigned) {
  Start({"basic.LDD"});
  // Set by hand to stand for an earlier failed write; while it is set, WriteCommand refuses to
  // send.
  ds->ThereWasAWriteError = true;
  EXPECT_FALSE(ds->WriteCommand(0x11, "SE", "", false, false));
  ds->ReleaseComInterface();
  EXPECT_FALSE(ds->ThereWasAWriteError);
  ds->ReAssignComInterface();
  EXPECT_TRUE(ds->WriteCommand(0x11, "SE", "", false, false));
}

INSTANTIATE_TEST_SUITE_P(Links, Protocol, ::testing::Values(LinkKind::Tcp, LinkKind::Pty),
                         [](const auto& info) { return info.param == LinkKind::Tcp ? "Tcp" : "Pty"; });

// A serial write that the port refuses is reported, and the next write
// opens the port again.
TEST(ProtocolSerial, RefusedFrameIsReportedAndThePortReopened) {
  LoggerSim sim;
  sim.AddLogger(simfix::Ldd("basic.LDD"));
  simfix::MapPort(7, sim.StartPty());
  std::vector<std::int64_t> errors;
  SetCommEventSink([&](std::uint32_t, std::int64_t w, std::int64_t l) {
    if (w == 6) errors.push_back(l);
  });
  TLDataSourceComm ds(std::make_unique<TSerial>("COM7", 115200, 0, 0));
  ds.Comm()->DisConnect();  // the adapter went away
  EXPECT_FALSE(ds.WriteCommand(0x11, "SE", "", false, false));
  EXPECT_EQ(errors, std::vector<std::int64_t>{kErrFrameRefused});
  EXPECT_EQ(GetLastErrorDetail(), "Loggeradress: 0x11");
  EXPECT_TRUE(ds.WriteCommand(0x11, "SE", "", false, false));
  // The sink refers to the local error list and must be removed before the function returns.
  SetCommEventSink({});
  SetPortEnumerator({});
}

// The answer of the probe is kept per serial number in the program settings.
TEST(ProtocolSerial, QQAnswerIsCachedPerSerial) {
  // The process id keeps test runs at the same time out of each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qq" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ParamHandler = new TParamHandler((dir / "Telvano.Ini").string());
  LoggerSim sim;
  sim.AddLogger(simfix::Ldd("basic.LDD")).Knobs()->QQRefused = true;
  TLDataSourceComm ds(std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0))));
  TSetting s;
  s.LoggerSetting.Comm.Adresse = 0x11;
  // The answer is stored under this number, so it has to be set before the first question.
  s.LoggerSetting.Version.SerienNr = 0x1A2B;
  EXPECT_FALSE(ds.AcceptsQQCommand(s));
  EXPECT_FALSE(ds.AcceptsQQCommand(s));
  // The second question is answered from the stored result and sends nothing.
  EXPECT_EQ(sim.Logger(0).CommandCount("QQ"), 1);
  // The list holds the serial although the logger refused: it records who was asked, not who
  // accepted.
  EXPECT_TRUE(IsInQQTestList(0x1A2B));
  delete ParamHandler;
  // Cleared so that no later test meets a pointer to the deleted handler.
  ParamHandler = nullptr;
  std::filesystem::remove_all(dir);
}


}  // namespace ProtocolTestFile
