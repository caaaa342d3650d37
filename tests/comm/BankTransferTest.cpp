// The transfer of memory banks against the simulated logger: every bank
// kind byte for byte, the block check and the bank number with the
// device's ACK / NAK, TCP without block check, and a link dropped mid-bank.
#include <gtest/gtest.h>

#include <memory>

#include "SimFixture.h"
#include "comm/BankTransfer.h"
#include "comm/DataCollectThread.h"
#include "comm/DeviceProtocol.h"
#include "comm/LDataSourceComm.h"
#include "comm/Serial.h"
#include "comm/TcpCom.h"

namespace BankTransferTestFile {

using loggersim::Fault;
using loggersim::FaultKind;
using loggersim::LoggerSim;


struct BankCase {
  const char* name;
  int kind;
  int bankSize;
  int vectorSize;
};

// The simulator's logger with the memory layout of the case.
std::string LoggerText(const BankCase& c, int rate = 115200, int subTyp = 0) {
  loggersim::SettingStore s;
  s.Load(simfix::Ldd("basic.LDD"));
  s.SetHexField("200", "3", 5, static_cast<std::uint32_t>(c.bankSize));
  s.SetHexField("200", "3", 7, static_cast<std::uint32_t>(c.kind));
  s.SetHexField("200", "2", 1, static_cast<std::uint32_t>(subTyp));
  s.SetHexField("200", "5", 1, loggersim::RateCodeOf(rate));
  return s.PartText(0);
}

TSetting ProgramSetting(const BankCase& c, int subTyp = 0) {
  TSetting s;
  s.LoggerSetting.Comm.Adresse = 0x11;
  s.LoggerSetting.Memory.Compression = c.kind;
  s.LoggerSetting.Memory.BankSize = c.bankSize;
  s.LoggerSetting.Status.SubTyp = subTyp;
  s.LoggerVectorSize = c.vectorSize;
  return s;
}

// What the program must hold after the bank: the device's bytes, blocks
// shorter than 512 moved to their 512-byte slots.
std::vector<std::uint8_t> ExpectedBank(LoggerSim& sim, const BankCase& c, int bank, bool tcp = true) {
  std::vector<std::uint8_t> data = sim.Logger(0).BankData(bank);
  const TBankLayout l = BankLayoutOf(ProgramSetting(c), tcp);
  if (l.Respace) data = RespaceBlocks(data.data(), data.size(), l.BlockLength);
  return data;
}

std::vector<std::uint8_t> Bytes(const Kanal_Werte_Ptr& k) {
  return std::vector<std::uint8_t>(k.Buffer.begin(), k.Buffer.begin() + k.Count);
}

class BankLink {
 public:
  // The simulator's logger on TCP, or on a pseudo-terminal at rate.
  BankLink(const BankCase& c, bool tcp, int rate = 1152000, int subTyp = 0) {
    sim.AddLogger(LoggerText(c, rate, subTyp)).Knobs()->VectorSize = c.vectorSize;
    std::unique_ptr<TComm> comm;
    if (tcp) {
      comm = std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0)));
    } else {
      simfix::MapPort(7, sim.StartPty());
      comm = std::make_unique<TSerial>("COM7", rate, 0, 0);
    }
    ds = std::make_unique<TLDataSourceComm>(std::move(comm));
    CreateDataCollectThread(ds->fComm.get());
  }
  ~BankLink() {
    FreeDataCollectThread();
    ds.reset();
    sim.Stop();
    SetPortEnumerator({});
  }
  // Through the data source interface, as the download calls it.
  int Read(TSetting& s, Kanal_Werte_Ptr& data, int bank, int& errors) {
    TLoggerDataSource& source = *ds;
    return source.ReadBank(s, data, static_cast<std::uint16_t>(bank), errors);
  }
  loggersim::SimLogger& Logger() { return sim.Logger(0); }
  // The device's answers to banks as counted once the last one arrived.
  bool Answered(int acks, int naks) {
    return sim.WaitUntil([&] {
      const auto c = Logger().Counters();
      return c.BankAcks == acks && c.BankNaks == naks;
    }, 3000);
  }
  LoggerSim sim;
  std::unique_ptr<TLDataSourceComm> ds;
};

class BankKinds : public ::testing::TestWithParam<BankCase> {};

TEST_P(BankKinds, EveryBankArrivesByteForByteOverTcp) {
  const BankCase c = GetParam();
  BankLink link(c, true);
  TSetting s = ProgramSetting(c);
  Kanal_Werte_Ptr data;
  int errors = 0;
  for (int bank : {0, 3}) {
    ASSERT_EQ(link.Read(s, data, bank, errors), 0) << "bank " << bank;
    EXPECT_EQ(Bytes(data), ExpectedBank(link.sim, c, bank)) << "bank " << bank;
    EXPECT_EQ(data.Count, BankLayoutOf(s, true).BankLength);
  }
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(link.Answered(2, 0));
}

INSTANTIATE_TEST_SUITE_P(
    , BankKinds,
    ::testing::Values(BankCase{"Kind0", 0, 0x8000, 8}, BankCase{"Kind1", 1, 0x8000, 7},
                      BankCase{"Kind2ShortBlocks", 2, 0x8000, 12}, BankCase{"Kind3", 3, 0x8000, 7},
                      BankCase{"Kind4Trailer", 4, 0x10000, 8}, BankCase{"Kind4SmallBank", 4, 0x4000, 8},
                      BankCase{"Kind5", 5, 0x8000, 7}, BankCase{"Kind6", 6, 0x6000, 6},
                      BankCase{"Kind11", 11, 0x3000, 6}, BankCase{"Kind12", 12, 0x8000, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BankLayout, ShortBlocksAreCollectedCompactAndDeliveredInSlots) {
  // Kind 2 with 12-byte vectors: 504-byte blocks, 32256 bytes on the wire.
  const TBankLayout l = BankLayoutOf(ProgramSetting({"", 2, 0x8000, 12}), false);
  EXPECT_EQ(l.BlockLength, 504);
  EXPECT_EQ(l.BytesCollected, 32256);
  EXPECT_EQ(l.BankLength, 32768);
  EXPECT_TRUE(l.BlockCheck && l.PerBlockCheck && l.Respace && !l.Trailer);
  // Kind 4 with the trailer: the bank number and the check follow the data.
  const TBankLayout k4 = BankLayoutOf(ProgramSetting({"", 4, 0x10000, 8}), false);
  EXPECT_EQ(k4.BytesCollected, 65540);
  EXPECT_EQ(k4.BankLength, 65536);
  EXPECT_TRUE(k4.Trailer && !k4.PerBlockCheck);
  // Without block check on TCP (sub-type bit 0x4000), but with it on a
  // serial port unless the program setting allows it.
  EXPECT_FALSE(BankLayoutOf(ProgramSetting({"", 4, 0x10000, 8}, 0x4000), true).BlockCheck);
  EXPECT_TRUE(BankLayoutOf(ProgramSetting({"", 4, 0x10000, 8}, 0x4000), false).BlockCheck);
}

TEST(BankLayout, ImplausibleBankSizesAreRefusedBeforeAnythingIsAllocated) {
  struct Case {
    int kind, bankSize;
    bool plausible;
  };
  for (const Case& c : {Case{4, 0x10000, true}, Case{4, 0, true}, Case{6, 0, false}, Case{0, -1, false},
                        Case{4, 0x7FFFFFFF, false}, Case{11, kMaxBankSize, true}}) {
    EXPECT_EQ(BankSizePlausible(ProgramSetting({"", c.kind, c.bankSize, 8})), c.plausible)
        << c.kind << " " << c.bankSize;
  }
  BankLink link({"", 6, 0x6000, 6}, true);
  TSetting s = ProgramSetting({"", 6, 0x7FFFFFFF, 6});
  Kanal_Werte_Ptr data;
  int errors = 0;
  EXPECT_EQ(link.Read(s, data, 0, errors), 2);
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(data.Buffer.empty());
  EXPECT_EQ(link.Logger().CommandCount("YK"), 0);
}

TEST(BankTransfer, AWrongBlockCheckIsRefusedCountedOnceAndTheNextRequestSucceeds) {
  const BankCase c{"", 0, 0x8000, 8};
  BankLink link(c, false);
  const int fault = link.Logger().AddFault({FaultKind::WrongBlockCheck, "YK", 0, 1});
  TSetting s = ProgramSetting(c);
  Kanal_Werte_Ptr data;
  int errors = 0;
  EXPECT_EQ(link.Read(s, data, 2, errors), 9);  // bytes came, the bank is not good
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(data.Count, 0);
  EXPECT_EQ(link.Logger().FaultHits(fault), 1);
  EXPECT_TRUE(link.Answered(0, 1));
  ASSERT_EQ(link.Read(s, data, 2, errors), 0);
  EXPECT_EQ(Bytes(data), ExpectedBank(link.sim, c, 2, false));
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(link.Answered(1, 1));
}

// A bank whose first byte comes late, or that pauses in the middle (a slow
// or busy device, a loaded machine), arrives whole as long as each wait
// stays within the collection's: 500 ms on the serial line at 1152000,
// 2000 ms on TCP.
TEST(BankTransfer, ABankBegunLateOrPausedWithinTheCollectionWaitArrivesWhole) {
  struct Case {
    bool tcp;
    FaultKind kind;
    int ms;
  };
  for (const Case& t : {Case{false, FaultKind::SlowAnswer, 250}, Case{true, FaultKind::SlowAnswer, 1000},
                        Case{true, FaultKind::SplitAnswer, 1000}}) {
    const BankCase c{"", 4, 0x10000, 8};
    BankLink link(c, t.tcp);
    const int fault = link.Logger().AddFault({t.kind, "YK", t.ms, 1});
    TSetting s = ProgramSetting(c);
    Kanal_Werte_Ptr data;
    int errors = 0;
    ASSERT_EQ(link.Read(s, data, 2, errors), 0) << t.tcp << " " << t.ms;
    EXPECT_EQ(Bytes(data), ExpectedBank(link.sim, c, 2, t.tcp));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(link.Logger().FaultHits(fault), 1);
    EXPECT_TRUE(link.Answered(1, 0));
  }
}

TEST(BankTransfer, AShortBlockBankArrivesWholeOnAPseudoTerminal) {
  const BankCase c{"", 2, 0x8000, 12};
  BankLink link(c, false);
  TSetting s = ProgramSetting(c);
  Kanal_Werte_Ptr data;
  int errors = 0;
  ASSERT_EQ(link.Read(s, data, 1, errors), 0);
  EXPECT_EQ(Bytes(data), ExpectedBank(link.sim, c, 1, false));
  EXPECT_TRUE(link.Answered(1, 0));
}

TEST(BankTransfer, OverTcpWithoutBlockCheckTheBankIsAskedWithDLAndNotAnswered) {
  // Short blocks without a check are taken too when the whole bank came.
  for (const BankCase& c : {BankCase{"", 4, 0x10000, 8}, BankCase{"", 2, 0x8000, 12}}) {
    BankLink link(c, true, 115200, 0x4000);
    TSetting s = ProgramSetting(c, 0x4000);
    Kanal_Werte_Ptr data;
    int errors = 0;
    ASSERT_EQ(link.Read(s, data, 3, errors), 0) << c.kind;
    EXPECT_EQ(Bytes(data), ExpectedBank(link.sim, c, 3, true)) << c.kind;
    EXPECT_EQ(link.Logger().CommandCount("DL"), 1);
    EXPECT_EQ(link.Logger().CommandCount("YK"), 0);
    const auto counters = link.Logger().Counters();
    EXPECT_EQ(counters.BankAcks + counters.BankNaks, 0);  // nothing answered
    EXPECT_EQ(errors, 0);
  }
}

TEST(BankTransfer, ABlockCheckDifferingAboveTheLowByteIsAcceptedOnlyForKinds1And3) {
  for (const BankCase& c : {BankCase{"", 1, 0x8000, 8}, BankCase{"", 3, 0x8000, 8}, BankCase{"", 0, 0x8000, 8}}) {
    BankLink link(c, true);
    // The high byte of the check comes first, right after the bank.
    link.Logger().AddFault({FaultKind::GarbleByte, "YK", 32768, 1});
    TSetting s = ProgramSetting(c);
    Kanal_Werte_Ptr data;
    int errors = 0;
    const bool lowByteOnly = c.kind != 0;
    EXPECT_EQ(link.Read(s, data, 0, errors), lowByteOnly ? 0 : 9) << c.kind;
    EXPECT_EQ(errors, lowByteOnly ? 0 : 1) << c.kind;
  }
}

TEST(BankTransfer, ATrailerNamingAnotherBankIsRefused) {
  const BankCase c{"", 4, 0x10000, 8};
  BankLink link(c, true);
  // The first trailer byte is changed; with checksum errors ignored only
  // the bank number can tell.
  link.Logger().AddFault({FaultKind::GarbleByte, "YK", 0x10000, 1});
  IgnoreChecksumErrors = true;
  TSetting s = ProgramSetting(c);
  Kanal_Werte_Ptr data;
  int errors = 0;
  const int result = link.Read(s, data, 5, errors);
  IgnoreChecksumErrors = false;
  EXPECT_EQ(result, 9);
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(link.Answered(0, 1));
}

TEST(BankTransfer, ALinkDroppedMidBankFailsCleanlyAndKeepsTheBanksAlreadyComplete) {
  for (bool tcp : {true, false}) {
    const BankCase c{"", 0, 0x8000, 8};
    BankLink link(c, tcp);
    TSetting s = ProgramSetting(c);
    Kanal_Werte_Ptr first, second;
    int errors = 0;
    ASSERT_EQ(link.Read(s, first, 0, errors), 0) << tcp;
    const std::vector<std::uint8_t> kept = Bytes(first);
    link.Logger().AddFault({FaultKind::DropLink, "YK", 10000, 1});
    EXPECT_EQ(link.Read(s, second, 1, errors), 9) << tcp;
    EXPECT_EQ(errors, 1) << tcp;
    EXPECT_EQ(second.Count, 0);
    EXPECT_EQ(Bytes(first), kept);
    // The link comes back for the next request (TCP reconnects).
    ASSERT_EQ(link.Read(s, second, 1, errors), 0) << tcp;
    EXPECT_EQ(Bytes(second), ExpectedBank(link.sim, c, 1, tcp));
  }
}


TEST(BankChecks, TheBlockCheckAndTheKind4TrailerOfAReceivedBank) {
  TBankLayout l;
  l.Kind = 4;  // 16-bit byte sum, low byte first
  l.Trailer = true;
  const std::uint8_t bank7[] = {1, 2, 3, 4, 7, 0, 0, 0};  // data, then the bank number 7
  struct Row {
    std::uint8_t crc[2];
    std::uint32_t bank;
    int count;
    std::string failure;
    int countAfter;
  };
  const std::vector<Row> rows = {
      {{17, 0}, 7, 8, "", 4},
      {{17, 0}, 8, 8, "Wrong block received! Expected: 8 Received: 7", 4},
      {{18, 0}, 7, 8, "Received wrong block-crc! Built CRC: 17 Block CRC: 18 Block: 8", 8},
      {{0, 17}, 7, 8, "Received wrong block-crc! Built CRC: 17 Block CRC: 4352 Block: 8", 8},
      {{7, 0}, 7, 4, "Did not receive enough data for a block 4", 4},
  };
  for (const auto& r : rows) {
    int count = r.count;
    EXPECT_EQ(CheckReceivedBank(l, bank7 + (r.count == 4 ? 4 : 0), count, r.crc, r.bank, false), r.failure);
    EXPECT_EQ(count, r.countAfter) << r.failure;
  }
  // Ignoring check errors still checks the trailer.
  int count = 8;
  const std::uint8_t wrong[2] = {0, 0};
  EXPECT_EQ(CheckReceivedBank(l, bank7, count, wrong, 7, true), "");
  count = 8;
  EXPECT_EQ(CheckReceivedBank(l, bank7, count, wrong, 6, true), "Wrong block received! Expected: 6 Received: 7");
}

}  // namespace BankTransferTestFile
