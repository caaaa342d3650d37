// The edge cases of the decompressor as byte goldens worked out by hand, on
// bank files written here; where a case describes memory, the simulated
// logger's encoder must produce the same bytes.
#include <cstring>

#include "tests/recorded/DecoderFixture.h"
#include "settings/OversamplingRule.h"
#include "tests/settings/LogCapture.h"

namespace EdgeCaseTestFile {

using dec::ChannelDef;
using dec::LayoutSpec;
using dec::Ch;
using dec::Layout;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> LinesWith(const LogCapture& log, const std::string& part) {
  std::vector<std::string> hits;
  for (const std::string& line : log.Lines())
    if (line.find(part) != std::string::npos) hits.push_back(line);
  return hits;
}

// A logger of a layout and bank files written byte by byte.
class Manual {
 public:
  explicit Manual(const LayoutSpec& l) : logger(nullptr, l.address, false) {
    logger.Setting = dec::BuildSetting(l);
  }
  TLoggerMemory& Memory() { return logger.Setting.LoggerSetting.Memory; }
  void Bank(int n, const Bytes& bytes) { WriteFile(folder.File("DATA01") + BankExtension(n), bytes); }
  static void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::unique_ptr<TZerteiler> Make() {
    auto z = std::make_unique<TZerteiler>(&logger, folder.File("DATA01"), folder.File("MEAS"), &reporter, &clock);
    return z;
  }
  bool Run() {
    auto z = Make();
    z->Init();
    const bool ok = z->Zerteilen();
    z->Write(true);
    return ok;
  }
  Bytes File(int channel) const {
    const std::string ext = logger.Setting.ChannelSetting->GetObject(channel)->Data.User.Extension.str();
    std::ifstream in(folder.File("MEAS." + ext), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  TempFolder folder;
  TBasicLogger logger;
  dec::RecordingReporter reporter;
  TManualWaitClock clock;
};

Bytes Block(const Bytes& rows, int cycles) {
  Bytes b(32768, 0);
  std::copy(rows.begin(), rows.end(), b.begin());
  b[32734] = static_cast<std::uint8_t>(cycles);
  b[32735] = static_cast<std::uint8_t>(cycles >> 8);
  return b;
}

TEST(BankFileList, TakesNumberedBanksInOrderAndNothingElse) {
  Manual m(Layout(9, 100, {Ch(1, 16)}));
  for (const char* ext : {".000", ".001", ".003", ".LDD", ".0x1", ".1000", ".01"})
    Manual::WriteFile(m.folder.File(std::string("DATA01") + ext), Bytes(4, 0));
  Manual::WriteFile(m.folder.File("DATA02.002"), Bytes(4, 0));
  TZerteiler z(&m.logger, m.folder.File("DATA01"), m.folder.File("MEAS"), &m.reporter, &m.clock);
  z.FillFileList();
  ASSERT_EQ(z.FileList.size(), 4u);
  EXPECT_EQ(z.FileList[0], m.folder.File("DATA01.000"));
  EXPECT_EQ(z.FileList[1], m.folder.File("DATA01.001"));
  EXPECT_EQ(z.FileList[2], m.folder.File("DATA01.003"));
  EXPECT_EQ(z.FileList[3], m.folder.File("DATA01.1000"));
  // A raw base given with the first bank's extension lists the same banks.
  TZerteiler withExt(&m.logger, m.folder.File("DATA01.000"), m.folder.File("MEAS"), &m.reporter, &m.clock);
  withExt.FillFileList();
  EXPECT_EQ(withExt.FileList, z.FileList);
  // A stray huge bank number is listed, not counted up to.
  Manual::WriteFile(m.folder.File("DATA01.2000000000"), Bytes(4, 0));
  z.FillFileList();
  EXPECT_EQ(z.FileList.size(), 5u);
  EXPECT_EQ(z.FileList.back(), m.folder.File("DATA01.2000000000"));
  // The folder search is announced with the status-window steps.
  EXPECT_GE(m.reporter.Count(7), 1);
  EXPECT_GE(m.reporter.Count(9), 1);
}

// Channels at 400/s and 300/s of 1200/s (oversamplings 3 and 4): the
// vector sized by steps of 3 ticks holds fewer values than the decoder of
// kind 9 meets in its 128 ticks, so the decompressor refuses the memory;
// the rule the rate-setting places share names the same two channels.
TEST(Layout, OversamplingsThatDoNotDivideAreRefusedByTheDecoderAndByTheRule) {
  Manual m(Layout(9, 1200, {Ch(3, 16), Ch(4, 16)}));
  m.Memory().Pointer = 0;
  m.Memory().AnzBank = 64;
  m.Bank(0, Bytes(32768, 0x11));
  EXPECT_FALSE(m.Run());
  ASSERT_FALSE(m.reporter.messages.empty());
  EXPECT_NE(m.reporter.messages.back().find("Vector layout runs past the vector"), std::string::npos)
      << m.reporter.messages.back();
  const TOversamplingClash clash = FindOversamplingClash(m.logger.Setting);
  ASSERT_TRUE(clash);
  EXPECT_EQ(clash.First, "Ch1");
  EXPECT_EQ(clash.Second, "Ch2");
  EXPECT_EQ(clash.FirstRate, 400);
  EXPECT_EQ(clash.SecondRate, 300);
}

TEST(Layout, VectorOfTwoRatesAndCommonOversampling) {
  Manual m(Layout(2, 100, {Ch(1, 16), Ch(4, 16)}));
  auto z = m.Make();
  z->SortChannels();
  z->ExamineChannels();
  EXPECT_EQ(z->ChannelOversampling, (std::vector<int>{1, 4}));
  EXPECT_EQ(z->MaxOversampling, 4);
  EXPECT_EQ(z->VectorSize, 10);
  EXPECT_EQ(z->VectorsPerSector, 51);
  struct Case {
    std::vector<int> values;
    int common;
  };
  for (const Case& c : {Case{{3, 4}, 128}, Case{{2, 4}, 4}, Case{{3, 6}, 6}, Case{{1}, 1}, Case{{5, 2}, 10}})
    EXPECT_EQ(CommonOversampling(c.values), c.common);
}

TEST(Layout, PhaseOffsetsOfTheGroups) {
  struct Case {
    int n, off56, off8;
  };
  for (const Case& c : {Case{1, -1, 0}, Case{8, -1, 0}, Case{9, 0, 0}, Case{17, -3, -1}, Case{25, -2, 0},
                        Case{33, -1, -1}, Case{41, 0, 0}, Case{49, -7, -3}, Case{57, -6, -2}, Case{65, -5, -1},
                        Case{81, -3, -7}, Case{96, -2, -6}, Case{113, -7, -3}}) {
    EXPECT_EQ(GroupPhaseOffset56(c.n), c.off56) << c.n;
    EXPECT_EQ(GroupPhaseOffset8(c.n), c.off8) << c.n;
  }
  // O=2 F=3 H=10 Q=10: oversampled, fast, half (-1 x8, 0 x2), quarter, rest.
  struct Case11 {
    int n, off;
  };
  for (const Case11& c : {Case11{1, 0}, Case11{2, 0}, Case11{3, 0}, Case11{5, 0}, Case11{6, -1}, Case11{13, -1},
                          Case11{14, 0}, Case11{16, -3}, Case11{23, -3}, Case11{24, -2}, Case11{25, -2},
                          Case11{26, -7}, Case11{33, -7}, Case11{34, -6}, Case11{89, 0}, Case11{90, -7}})
    EXPECT_EQ(GroupPhaseOffset11(c.n, 2, 3, 10, 10), c.off) << c.n;
}

TEST(DeltaBlocks, StartValueIsNotStoredAndDeltasFollowIt) {
  // One channel at position 0, oversampling 1, C = 2: 130 12 34 05 FB.
  Manual m(Layout(1, 100, {Ch(1, 16)}));
  m.Memory().AktBank = 0;
  const Bytes rows = {130, 0x12, 0x34, 5, 0xFB};
  m.Bank(0, Block(rows, 2));
  EXPECT_TRUE(m.Run());
  EXPECT_EQ(m.File(0), (Bytes{0x39, 0x12, 0x34, 0x12}));
  // The encoder writes the same rows for the same values.
  dec::Recording r(Layout(1, 100, {Ch(1, 16)}), [] {
    loggersim::EncodeOptions o;
    o.Vectors = 2;
    return o;
  }(), [](int, std::int64_t sample) -> std::uint64_t { return sample == 1 ? 0x1239 : 0x1234; });
  // The device primes its first block with its first sample.
  const Bytes& block = r.memory.Files.at(0);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 6), (Bytes{130, 0x12, 0x34, 5, 0xFB, 0}));
  EXPECT_EQ(block[32734], 2);
  EXPECT_EQ(r.memory.Expected.at(0), (Bytes{0x39, 0x12, 0x34, 0x12}));
}

TEST(DeltaBlocks, CountOneStoresOneValueAfterTheStart) {
  Manual m(Layout(3, 100, {Ch(1, 16)}));
  m.Bank(0, Block({10, 7}, 1));
  EXPECT_TRUE(m.Run());
  EXPECT_EQ(m.File(0), (Bytes{17, 0}));
}

TEST(DeltaBlocks, WrongMarkEndsTheBlockAndTheNextStartsFromZero) {
  LogCapture log;
  // Position 1's marker is 129; 130 there is a wrong mark.
  Manual m(Layout(1, 100, {Ch(1, 16), Ch(1, 16)}));
  m.Memory().AktBank = 1;
  m.Bank(0, Block({0, 0, 4, 5}, 1));
  m.Bank(1, Block({1, 2, 3, 130, 9, 9, 9, 9}, 3));
  EXPECT_TRUE(m.Run());
  // Block 1: channel 0 starts at 1 and stores 4 in the row of the wrong
  // mark; channel 1 starts at 2 and meets 130; the block ends there.
  EXPECT_EQ(m.File(0), (Bytes{4, 0, 4, 0}));
  EXPECT_EQ(m.File(1), (Bytes{5, 0}));
  EXPECT_EQ(LinesWith(log, "Fatal decompress error! Wrong mark found!").size(), 1u);
}

TEST(DeltaBlocks, KindOneReadsNoMoreBlocksThanTheMemorySays) {
  Manual m(Layout(1, 100, {Ch(1, 16)}));
  m.Memory().AktBank = 2;
  for (int b = 0; b < 5; ++b) m.Bank(b, Block({static_cast<std::uint8_t>(b), 1}, 1));
  auto z = m.Make();
  z->Init();
  EXPECT_EQ(z->BlockCount, 3);
  EXPECT_TRUE(z->Zerteilen());
  z->Write(true);
  EXPECT_EQ(m.File(0), (Bytes{1, 0, 2, 0, 3, 0}));
}

TEST(SectorVectors, ValueCodingsOfTheWidths) {
  // 8, 16, 24 and 32 bits, one vector: 1 + 2 + 3 + 4 = 10 bytes.
  Manual m(Layout(2, 100, {Ch(1, 8), Ch(1, 16), Ch(1, 24), Ch(1, 32)}));
  Bytes sector(512, 0);
  const Bytes v = {0xAA, 0x12, 0x34, 0x01, 0x02, 0x03, 0x11, 0x22, 0x33, 0x44};
  std::copy(v.begin(), v.end(), sector.begin());
  Bytes bank;
  for (int s = 0; s < 64; ++s) bank.insert(bank.end(), sector.begin(), sector.end());
  m.Memory().Pointer = 1;
  m.Bank(0, bank);
  auto z = m.Make();
  z->Init();
  EXPECT_EQ(z->VectorsPerSector, 51);
  EXPECT_EQ(z->SectorCount, 1);
  // Bytes 510 and 511 of the sector are not part of a vector: 51 vectors,
  // 50 of them zero.
  EXPECT_TRUE(z->Zerteilen());
  z->Write(true);
  const Bytes f2 = m.File(2);
  ASSERT_EQ(f2.size(), 51u * 4);
  EXPECT_EQ(Bytes(f2.begin(), f2.begin() + 4), (Bytes{0x01, 0x00, 0x03, 0x02}));
  const Bytes f0 = m.File(0), f1 = m.File(1), f3 = m.File(3);
  EXPECT_EQ(f0[0], 0xAA);
  EXPECT_EQ(Bytes(f1.begin(), f1.begin() + 2), (Bytes{0x34, 0x12}));
  EXPECT_EQ(Bytes(f3.begin(), f3.begin() + 4), (Bytes{0x22, 0x11, 0x44, 0x33}));
}

TEST(SectorVectors, EndVectorsTakeBackWhatTheyGaveEachChannel) {
  // 100 Hz and 50 Hz, 2 bytes each: a vector of 2 ticks holds A A B (6 bytes),
  // 85 per sector. The last sector holds 82 vectors and three end vectors.
  Manual m(Layout(2, 100, {Ch(1, 16), Ch(2, 16)}));
  Bytes sector(512, 0);
  for (int k = 0; k < 85; ++k) {
    Bytes v = {0, static_cast<std::uint8_t>(2 * k), 0, static_cast<std::uint8_t>(2 * k + 1), 1, static_cast<std::uint8_t>(k)};
    if (k >= 82) v = Bytes(6, 0xFE);
    std::copy(v.begin(), v.end(), sector.begin() + 6 * k);
  }
  Bytes bank = sector;
  bank.resize(32768, 0);
  m.Memory().Pointer = 1;
  m.Bank(0, bank);
  EXPECT_TRUE(m.Run());
  // A loses 2 x 3 values and B 1 x 3 (each vector gave A two values, B
  // one). A drops its first value (0) and is padded with its last (163).
  const Bytes a = m.File(0);
  ASSERT_EQ(a.size(), 164u * 2);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[a.size() - 2], 163);
  EXPECT_EQ(a[a.size() - 4], 163);
  EXPECT_EQ(a[a.size() - 6], 162);
  const Bytes b = m.File(1);
  ASSERT_EQ(b.size(), 82u * 2);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[b.size() - 2], 81);
}

TEST(VectorStreams, KindNineVectorHoldsAATickOneAndTwoThenB) {
  Manual m(Layout(9, 100, {Ch(1, 16), Ch(2, 16)}));
  // Banks of 9 bytes: the second vector ends in the second file.
  m.Memory().BankSize = 9;
  m.Memory().AktBank = 2;
  m.Memory().Pointer = 6;
  m.Bank(0, Bytes{1, 0, 2, 0, 9, 0, 3, 0, 4});
  m.Bank(1, Bytes{0, 8, 0, 5, 0, 6, 0, 7, 0});
  m.Bank(2, Bytes{0, 0, 0, 0, 0, 0});
  auto z = m.Make();
  z->Init();
  EXPECT_EQ(z->VectorSize, 6);
  EXPECT_EQ(z->MaxOversampling, 2);
  EXPECT_TRUE(z->Zerteilen());
  z->Write(true);
  EXPECT_EQ(m.File(0), (Bytes{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.File(1), (Bytes{9, 0, 8, 0, 7, 0, 0, 0}));
  // The encoder lays the vector out the same way.
  dec::Recording r(Layout(9, 100, {Ch(1, 16), Ch(2, 16)}), [] {
    loggersim::EncodeOptions o;
    o.Vectors = 1;
    return o;
  }(), [](int position, std::int64_t sample) -> std::uint64_t { return position == 0 ? sample + 1 : 9; });
  EXPECT_EQ(Bytes(r.memory.Files[0].begin(), r.memory.Files[0].begin() + 6), (Bytes{1, 0, 2, 0, 9, 0}));
}

TEST(VectorStreams, KindFiveDigitalInputOfOversamplingFourIsTakenAtTickThree) {
  // An analog input at 100 Hz and a digital one at 25 Hz: vector of 4 ticks,
  // A A A D A (the digital value after the third analog one).
  Manual m(Layout(5, 100, {Ch(1, 8), Ch(4, 8, false, ChTypDigital)}));
  m.Memory().BankSize = 10;
  m.Memory().AktBank = 0;
  m.Memory().Pointer = 10;
  m.Bank(0, Bytes{1, 2, 3, 0xD0, 4, 5, 6, 7, 0xD1, 8});
  EXPECT_TRUE(m.Run());
  EXPECT_EQ(m.File(0), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(m.File(1), (Bytes{0xD0, 0xD1}));
  dec::Recording r(Layout(5, 100, {Ch(1, 8), Ch(4, 8, false, ChTypDigital)}), [] {
    loggersim::EncodeOptions o;
    o.Vectors = 1;
    return o;
  }(), [](int position, std::int64_t sample) -> std::uint64_t { return position == 0 ? sample + 1 : 0xD0; });
  EXPECT_EQ(Bytes(r.memory.Files[0].begin(), r.memory.Files[0].begin() + 5), (Bytes{1, 2, 3, 0xD0, 4}));
}

TEST(VectorStreams, KindTenSignExtendsCanValues) {
  ChannelDef a = Ch(1, 16, true, ChTypCanIn);
  a.canBits = 12;
  a.p1 = 0x100;
  ChannelDef b = Ch(1, 32, true, ChTypCanIn);
  b.canBits = 24;
  b.p1 = 0x101;
  Manual m(Layout(10, 100, {a, b}));
  m.Memory().BankSize = 5;
  m.Memory().AktBank = 1;
  m.Bank(0, Bytes{0x00, 0x80, 0x01, 0x02, 0x83});
  EXPECT_TRUE(m.Run());
  EXPECT_EQ(m.File(0), (Bytes{0x00, 0x80}));
  EXPECT_EQ(m.File(1), (Bytes{0x01, 0x02, 0x83, 0xFF}));
}

TEST(VectorStreams, KindFourIsMostSignificantFirstAndPointerCutsTheLastBank) {
  Manual m(Layout(4, 100, {Ch(1, 24)}));
  m.Memory().BankSize = 32768;
  Bytes bank0(32768, 0);
  for (std::size_t i = 0; i + 3 <= bank0.size(); i += 3) {
    bank0[i] = 0x12;
    bank0[i + 1] = 0x34;
    bank0[i + 2] = 0x56;
  }
  m.Bank(0, bank0);
  m.Bank(1, Bytes(32768, 0x77));
  // Pointer 0: whole banks (65536 bytes, 21845 vectors).
  m.Memory().AktBank = 2;
  m.Memory().Pointer = 0;
  EXPECT_TRUE(m.Run());
  Bytes f = m.File(0);
  ASSERT_EQ(f.size(), 21845u * 4);
  EXPECT_EQ(Bytes(f.begin(), f.begin() + 4), (Bytes{0x56, 0x34, 0x12, 0x00}));
  // Pointer 100: the last bank gives 100 bytes (32868 bytes, 10956 vectors).
  m.Memory().AktBank = 1;
  m.Memory().Pointer = 100;
  EXPECT_TRUE(m.Run());
  EXPECT_EQ(m.File(0).size(), 10956u * 4);
  dec::Recording r(Layout(4, 100, {Ch(1, 24)}), [] {
    loggersim::EncodeOptions o;
    o.Vectors = 1;
    return o;
  }(), [](int, std::int64_t) -> std::uint64_t { return 0x123456; });
  EXPECT_EQ(Bytes(r.memory.Files[0].begin(), r.memory.Files[0].begin() + 3), (Bytes{0x12, 0x34, 0x56}));
}

TEST(VectorStreams, WrappedRingReadsStopAddressBanksLessASectorLessTwoVectors) {
  Manual m(Layout(9, 100, {Ch(1, 16)}));
  m.Memory().BankSize = 1024;
  m.Memory().StopAdresse = 3;
  m.Memory().SpeicherLaeufe = 1;
  m.Memory().AnzBank = 3;
  m.logger.Setting.LoggerSetting.Status.Mode = 0x8000;
  for (int b = 0; b < 3; ++b) m.Bank(b, Bytes(1024, static_cast<std::uint8_t>(b)));
  EXPECT_TRUE(m.Run());
  // (3 x 1024 - 512) div 2 - 2 = 1278 values.
  EXPECT_EQ(m.File(0).size(), 1278u * 2);
}

}  // namespace EdgeCaseTestFile
