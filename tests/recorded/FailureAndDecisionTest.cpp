// What a decompression does with bad memory and bad settings, the waits it
// makes through its clock, its buffer budget, and the rules that keep runs
// apart (fresh files per run, run-own state, bounded buffers).
#include <unistd.h>
#include <sys/stat.h>

#include "tests/live/StateGuards.h"
#include "tests/recorded/DecoderFixture.h"
#include "tests/settings/LogCapture.h"

namespace FailureAndDecisionTestFile {

using Bytes = std::vector<std::uint8_t>;
using dec::ChannelDef;
using dec::LayoutSpec;
using dec::Ch;
using dec::Layout;
using dec::Vectors;
using dec::Recording;

std::vector<std::string> LinesWith(const LogCapture& log, const std::string& part) {
  std::vector<std::string> hits;
  for (const std::string& line : log.Lines())
    if (line.find(part) != std::string::npos) hits.push_back(line);
  return hits;
}

void Truncate(const std::string& name, std::size_t size) { std::filesystem::resize_file(name, size); }

struct FailureCase {
  const char* name;
  LayoutSpec layout;
  std::int64_t vectors;
  std::function<void(Recording&)> spoil;
  bool throws;               // Zerteilen raises (the runner reports it)
  bool result;               // else: the kind's result
  const char* logLine;
  int messages;
};

TEST(DecompressFailures, EachGivesItsResultLogLineAndMessage) {
  const FailureCase cases[] = {
      {"ShortVectorBank", Layout(9, 100, {Ch(1, 16), Ch(2, 32)}, 0x1000), 1600,
       [](Recording& r) { Truncate(r.RawName() + ".003", 100); }, false, false, "Decompress-error: Text 2000005", 1},
      {"ShortSector", Layout(2, 100, {Ch(1, 16)}), 3000,
       [](Recording& r) { Truncate(r.RawName() + ".000", 1000); }, false, false, "Decompress-error: Text 2000005", 1},
      {"ShortBlock", Layout(3, 100, {Ch(1, 16)}), 3000,
       [](Recording& r) { Truncate(r.RawName() + ".000", 32767); }, false, false, "Decompress-error: Text 2000005", 1},
      {"WrongMark", Layout(1, 100, {Ch(1, 16), Ch(1, 16)}), 50,
       [](Recording& r) {
         std::fstream f(r.RawName() + ".000", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(3);
         f.put(static_cast<char>(121));
       },
       false, true, "Fatal decompress error! Wrong mark found!", 0},
      {"ThirtyHertzOnAHundredHertzLogger", Layout(9, 100, {Ch(1, 16), Ch(1, 16)}), 10,
       [](Recording& r) { r.logger->Channels()->GetObject(1)->Data.Status.Sampling = 30; }, true, false,
       "Channel with invalid samplingrate: Ch2", 0},
      {"Kind11WithoutGroupCounts", Layout(11, 100, {Ch(1, 16)}), 10,
       [](Recording& r) { r.logger->Setting.LoggerSetting.Memory.GotChannelCount = false; }, true, false,
       "Initializing decompressor.", 0},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Recording r(c.layout, Vectors(c.vectors));
    r.WriteBanks();
    c.spoil(r);
    dec::RecordingReporter reporter;
    TZerteiler z(r.logger.get(), r.RawName(), r.MeasName(), &reporter, &r.clock);
    z.Init();
    if (c.throws) {
      EXPECT_THROW(z.Zerteilen(), EZerteilerError);
    } else {
      EXPECT_EQ(z.Zerteilen(), c.result);
      z.Write(true);
    }
    EXPECT_EQ(LinesWith(log, c.logLine).size(), 1u);
    EXPECT_EQ(static_cast<int>(reporter.messages.size()), c.messages);
  }
}

TEST(DecompressFailures, InvalidRateAndMissingGroupCountsNameTheirCause) {
  Recording r(Layout(11, 100, {Ch(1, 16)}), Vectors(10));
  r.WriteBanks();
  r.logger->Setting.LoggerSetting.Memory.GotChannelCount = false;
  TZerteiler z(r.logger.get(), r.RawName(), r.MeasName(), nullptr, &r.clock);
  z.Init();
  try {
    z.Zerteilen();
    FAIL();
  } catch (const EZerteilerError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Decompress not possible! No values in setting for fast, half and quarter speed channels!\r\rIf the "
              "download is still running, it can be canceled!");
  }
}

TEST(DecompressFailures, ShortVectorKeepsTheValuesDecodedSoFar) {
  Recording r(Layout(9, 100, {Ch(1, 16)}, 0x1000), Vectors(4096));
  r.WriteBanks();
  Truncate(r.RawName() + ".001", 10);
  EXPECT_FALSE(r.Decode());
  // Bank 0 (2048 values) and the five whole values of bank 1.
  EXPECT_EQ(r.File(0).size(), 2048u * 2 + 10);
}

TEST(Decisions, ASecondDecompressionIntoTheSameFolderGivesTheSameFiles) {
  // Address 0x12 is no recording start: nothing is deleted first.
  LayoutSpec l = Layout(4, 100, {Ch(1, 16), Ch(2, 24)}, 0x8000);
  l.address = 0x12;
  Recording r(l, Vectors(9000));
  r.WriteBanks();
  ASSERT_TRUE(r.Decode());
  r.ExpectFilesAsEncoded();
  // The first run's file, also kept under another name (a hard link), is
  // replaced by a new file, not written over: the kept copy is untouched.
  const std::string first = r.MeasName() + "." + r.memory.Extensions.at(0);
  const std::string kept = r.folder.File("kept");
  ASSERT_EQ(::link(first.c_str(), kept.c_str()), 0);
  std::ofstream(kept, std::ios::binary | std::ios::app) << "earlier";
  const auto keptSize = std::filesystem::file_size(kept);
  ASSERT_TRUE(r.Decode());
  r.ExpectFilesAsEncoded();
  EXPECT_EQ(std::filesystem::file_size(kept), keptSize);
}

TEST(Decisions, DeltaCodedChannelAtPositionThirtyTwoEndsTheDecompression) {
  std::vector<ChannelDef> ch(33, Ch(1, 16));
  for (int i = 0; i < 32; ++i) ch[static_cast<std::size_t>(i)].on = false;
  LayoutSpec l = Layout(1, 100, ch);
  TempFolder folder;
  TBasicLogger logger(nullptr, 0x11, false);
  logger.Setting = dec::BuildSetting(l);
  std::ofstream(folder.File("DATA01.000"), std::ios::binary) << std::string(32768, '\0');
  TZerteiler z(&logger, folder.File("DATA01"), folder.File("MEAS"), nullptr, nullptr);
  z.Init();
  try {
    z.Zerteilen();
    FAIL();
  } catch (const EZerteilerError& e) {
    EXPECT_NE(std::string(e.what()).find("Ch33"), std::string::npos) << e.what();
  }
}

TEST(Decisions, VectorsLargerThan128KiBAndLargerThanTheBudget) {
  // Forty 32-bit channels at 1000 Hz and one at 1 Hz: 160004-byte vectors.
  std::vector<ChannelDef> ch(40, Ch(1, 32));
  ch.push_back(Ch(1000, 32));
  Recording r(Layout(9, 1000, ch, 0x10000), Vectors(3));
  r.WriteBanks();
  ASSERT_TRUE(r.Decode());
  EXPECT_EQ(r.vectorSize, 160004);
  r.ExpectFilesAsEncoded();
  TZerteiler z(r.logger.get(), r.RawName(), r.MeasName(), nullptr, &r.clock);
  z.MemoryBudget = 100000;
  try {
    z.Init();
    FAIL();
  } catch (const EZerteilerError& e) {
    EXPECT_EQ(std::string(e.what()), "Text 2000006 160004");
  }
}

TEST(Decisions, SmallBudgetFlushesBuffersSizedByRateAndNeverBelowSixteenBytes) {
  LogCapture log;
  // 1000, 500, 100, 10 and 1 Hz on a 1000 Hz logger.
  Recording r(Layout(9, 1000, {Ch(1, 16), Ch(2, 16), Ch(10, 32), Ch(100, 8), Ch(1000, 16)}, 0x4000), Vectors(20));
  r.WriteBanks();
  TZerteiler z(r.logger.get(), r.RawName(), r.MeasName(), nullptr, &r.clock);
  z.MemoryBudget = 4000;
  z.Init();
  std::vector<int> sizes;
  int sum = 0;
  for (const Kanal_Werte_Ptr& k : z.ChannelMemory) {
    sizes.push_back(k.ByteSize);
    sum += k.ByteSize;
  }
  // 4000 x 1 / 1611 = 2.48: the 1 Hz channel gets 16 bytes; the other
  // 3984 bytes are shared by 1610 Hz: 2475, 1237, 247, 25.
  EXPECT_EQ(sizes, (std::vector<int>{2475, 1237, 247, 25, 16}));
  EXPECT_LE(sum, 4000);
  ASSERT_TRUE(z.Zerteilen());
  z.Write(true);
  r.ExpectFilesAsEncoded();
  // 20000 values of 2 bytes through a 2483-byte buffer: flushes on the way.
  EXPECT_GE(LinesWith(log, "Writing decompressed channels").size(), 16u);
}

TEST(Decisions, RawBaseWithTheFirstBanksExtensionDecodesAllBanks) {
  Recording r(Layout(9, 100, {Ch(1, 16)}, 0x1000), Vectors(5000));
  r.WriteBanks();
  ASSERT_GT(r.memory.Files.size(), 2u);
  TZerteiler z(r.logger.get(), r.RawName() + ".000", r.MeasName(), nullptr, &r.clock);
  z.Init();
  ASSERT_TRUE(z.Zerteilen());
  z.Write(true);
  r.ExpectFilesAsEncoded();
}

TEST(Waits, AChannelFileThatWillNotOpenIsTriedFiveTimesASecondApartOnTheClock) {
  LogCapture log;
  // Not a recording start address: the old channel files stay.
  LayoutSpec l = Layout(9, 100, {Ch(1, 16)}, 0x1000);
  l.address = 0x12;
  Recording r(l, Vectors(10));
  r.WriteBanks();
  // A folder where the channel file should be.
  std::filesystem::create_directory(r.MeasName() + "." + r.memory.Extensions.at(0));
  TZerteiler z(r.logger.get(), r.RawName(), r.MeasName(), nullptr, &r.clock);
  z.Init();
  ASSERT_TRUE(z.Zerteilen());
  EXPECT_THROW(z.Write(true), EZerteilerError);
  EXPECT_EQ(LinesWith(log, "Failed to open file").size(), 5u);
  EXPECT_EQ(LinesWith(log, "Attempt: 5").size(), 1u);
  EXPECT_EQ(r.clock.Sleeps(), 4);
  EXPECT_EQ(r.clock.Slept(), 4000);
}

TEST(Threaded, BanksByNumberNoProgressAndAMissingFirstBankFailsWithoutRealWaits) {
  Recording r(Layout(9, 100, {Ch(1, 16), Ch(2, 16)}, 0x1000), Vectors(3000));
  r.WriteBanks();
  std::vector<std::string> sent;
  TThreadReporter reporter([&](const std::string& text) { sent.push_back(text); });
  {
    TZerteiler z(r.logger.get(), r.RawName(), r.MeasName(), &reporter, &r.clock);
    z.FThreaded = true;
    z.Init();
    EXPECT_EQ(z.BlockCount, static_cast<int>(r.memory.Files.size()));
    ASSERT_TRUE(z.Zerteilen());
    z.Write(true);
  }
  r.ExpectFilesAsEncoded();
  EXPECT_TRUE(sent.empty());
  // Bank 0 never comes while no download dialog is open: after 2 s of
  // polling (on the test clock) the run gives up and says so.
  std::filesystem::remove(r.RawName() + ".000");
  stateguard::Kept<std::atomic<bool>> succeeded(DecompressorSucceeded, true);
  stateguard::Kept<std::atomic<bool>> formActive(DownloadFormActive, false);
  TZerteiler z(r.logger.get(), r.RawName(), r.MeasName(), &reporter, &r.clock);
  z.FThreaded = true;
  z.Init();
  const std::int64_t before = r.clock.Slept();
  EXPECT_FALSE(z.Zerteilen());
  EXPECT_FALSE(DecompressorSucceeded);
  EXPECT_GE(r.clock.Slept() - before, 2000);
  EXPECT_LE(r.clock.Slept() - before, 2200);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], "Text 2000005");
}

TEST(Progress, VectorKindsReportTheirStepsAndDeltaKindsOpenNoWindowFromTheThread) {
  Recording r(Layout(9, 100, {Ch(1, 16)}, 0x1000), Vectors(5000));
  r.WriteBanks();
  dec::RecordingReporter reporter;
  ASSERT_TRUE(r.Decode(&reporter));
  // Progress window with its cancel button, maximum 100, one step per
  // percent, closed at the end.
  ASSERT_GE(reporter.steps.size(), 5u);
  EXPECT_EQ(reporter.Count(2), 1);
  EXPECT_EQ(reporter.Count(3), 1);
  EXPECT_EQ(reporter.Count(6), 101);
  auto it = std::find_if(reporter.steps.begin(), reporter.steps.end(), [](const auto& s) { return s.w == 2; });
  ASSERT_NE(it, reporter.steps.end());
  EXPECT_EQ(it->text, "Decompressing data...");
  EXPECT_EQ((it + 1)->w, 4);
  EXPECT_EQ((it + 1)->l, 100);
  EXPECT_EQ(reporter.steps.back().w, 3);

  // Delta blocks in the thread: nothing but messages.
  Recording d(Layout(3, 100, {Ch(1, 16)}), Vectors(3000));
  d.WriteBanks();
  dec::RecordingReporter thread(false);
  TZerteiler z(d.logger.get(), d.RawName(), d.MeasName(), &thread, &d.clock);
  z.FThreaded = true;
  z.Init();
  ASSERT_TRUE(z.Zerteilen());
  z.Write(true);
  EXPECT_TRUE(thread.steps.empty());
  d.ExpectFilesAsEncoded();
}

}  // namespace FailureAndDecisionTestFile
