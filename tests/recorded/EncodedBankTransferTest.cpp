// The encoder's memory served by the simulated logger: every bank arrives
// over TCP byte for byte as the bank file a download stores, so the
// download issues fetch realistic memory.
#include "comm/BankTransfer.h"
#include "comm/DataCollectThread.h"
#include "comm/LDataSourceComm.h"
#include "comm/TcpCom.h"
#include "tests/recorded/DecoderFixture.h"
#include "tools/loggersim/LoggerSim.h"
#include "tools/loggersim/SimLogger.h"

namespace EncodedBankTransferTestFile {


// Encodes a recording for a layout, hands its memory to a simulated logger and compares what comes
// back with the encoder's bytes. In the parameterized test a case passes through a layout and
// encode options into a Recording; the simulator serves that memory on a local TCP port, and
// ReadBank fetches it bank by bank while a collecting thread runs on the connection. The second
// test needs no connection: the simulated logger's own signal fills the banks, and their contents
// and fill level are checked directly.
struct TransferCase {
  const char* name;
  int kind;
  std::vector<int> dividers;
  int bankSize;
  std::int64_t vectors;
};

void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class EncodedBanks : public ::testing::TestWithParam<TransferCase> {};

TEST_P(EncodedBanks, ArriveAsTheBankFilesOverTcp) {
  const TransferCase& c = GetParam();
  dec::LayoutSpec l;
  l.kind = c.kind;
  l.rate = 100;
  l.bankSize = c.bankSize;
  for (int d : c.dividers) {
    dec::ChannelDef ch;
    ch.divider = d;
    // Mixed widths give vectors that do not fit the banks evenly: Kind9 with dividers 1 and 4 has
    // 4 x 2 + 3 = 11 bytes, so 4000 vectors fill three banks of 12288 bytes and part of a fourth.
    ch.resolution = d == 1 ? 16 : 24;
    l.channels.push_back(ch);
  }
  if (c.kind == 11) {
    l.gotCounts = true;
    l.fast = static_cast<int>(c.dividers.size());
    l.overFactor = 1;
  }
  loggersim::EncodeOptions o;
  o.Vectors = c.vectors;
  // The kind 7 case asks for 0 vectors; these 1999 frames are its content, on alternating buses
  // and with five IDs from 0x100 to 0x104.
  if (c.kind == 7) {
    for (int k = 1; k < 2000; ++k) {
      loggersim::StreamFrame f;
      f.Tick = 1000 * k;
      f.Bus = k % 2;
      f.Id = 0x100 + k % 5;
      f.Data = static_cast<std::uint64_t>(k) * 0x0101010101ull;
      o.Frames.push_back(f);
    }
  }
  dec::Recording r(l, o);
  ASSERT_GE(r.memory.Files.size(), 2u);

  loggersim::LoggerSim sim;
  loggersim::PutMemory(sim.AddLogger(r.store.PartText(0)), r.memory);
  auto ds = std::make_unique<TLDataSourceComm>(std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0))));
  // The thread works on the port object that ds owns, so it must be freed before ds is reset.
  CreateDataCollectThread(ds->fComm.get());
  TSetting& s = r.logger->Setting;
  s.LoggerVectorSize = r.memory.VectorSize;
  EXPECT_EQ(r.logger->BlocksToDownload(), static_cast<int>(r.memory.Files.size()));
  for (std::size_t b = 0; b < r.memory.Files.size(); ++b) {
    Kanal_Werte_Ptr data;
    int errors = 0;
    TLoggerDataSource& source = *ds;
    ASSERT_EQ(source.ReadBank(s, data, static_cast<std::uint16_t>(b), errors), 0) << "bank " << b;
    // Count limits the comparison to the bytes received, and the vector comparison also fails on a
    // different length. EXPECT_TRUE keeps a mismatch from printing two whole banks.
    EXPECT_TRUE(std::vector<std::uint8_t>(data.Buffer.begin(), data.Buffer.begin() + data.Count) == r.memory.Files[b])
        << "bank " << b;
  }
  FreeDataCollectThread();
  ds.reset();
  sim.Stop();
}

INSTANTIATE_TEST_SUITE_P(, EncodedBanks,
                         ::testing::Values(TransferCase{"Kind1", 1, {1, 2}, 0, 20000},
                                           TransferCase{"Kind2ShortBlocks", 2, {1, 2}, 0, 6000},
                                           TransferCase{"Kind4", 4, {1, 1, 2}, 0x8000, 12000},
                                           TransferCase{"Kind5", 5, {1, 2}, 0, 9000},
                                           TransferCase{"Kind7", 7, {1}, 0x2000, 0},
                                           TransferCase{"Kind9", 9, {1, 4}, 0x3000, 4000},
                                           TransferCase{"Kind11", 11, {1, 2}, 0x3000, 4000}),
                         [](const auto& info) { return std::string(info.param.name); });



TEST(RecordLoggerMemory, FillsTheSimulatedLoggersBanksFromItsSignal) {
  dec::LayoutSpec l;
  l.kind = 9;
  l.rate = 100;
  l.bankSize = 0x1000;
  l.channels.resize(2);
  l.channels[1].divider = 2;
  TSetting s = dec::BuildSetting(l);
  loggersim::LoggerSim sim;
  loggersim::SimLogger& logger = sim.AddLogger(dec::SettingText(s));
  const loggersim::EncodedMemory m = loggersim::RecordLoggerMemory(logger, 1000);
  // 1000 vectors of A A B (6 bytes): two banks, the second partly filled.
  ASSERT_EQ(m.Files.size(), 2u);
  EXPECT_EQ(logger.BankData(1), m.Wire[1]);
  // The fill level of the last bank, read as hexadecimal text: 6000 bytes less one full bank of
  // 4096 leave 1904.
  EXPECT_EQ(logger.Setting().HexField("200", "3", 1), 6000u - 4096u);
  EXPECT_EQ(m.Expected.at(1).size(), 1000u * 2);
  // The first channel's first value is the logger's signal at sample 0.
  const std::uint32_t v = logger.SignalValue(0, 0);
  // Values lie low byte first in kind 9, so the cast picks the byte expected at offset 0.
  EXPECT_EQ(m.Files[0][0], static_cast<std::uint8_t>(v));
}


}  // namespace EncodedBankTransferTestFile
