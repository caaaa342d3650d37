// Channel buffers that fill at awkward places: inside a vector, at the end
// of a batch of vectors, while the first values are still being dropped,
// inside a delta-coded block and before a kind-2 memory's last sector. The
// channel files stay byte-equal to what the simulated logger's encoder says
// a decoder must write, however often the buffers are flushed.
#include "tests/recorded/DecoderFixture.h"

namespace BufferEdgesTestFile {

using dec::ChannelDef;
using dec::LayoutSpec;
using dec::Ch;
using dec::Layout;
using dec::Vectors;
using dec::Recording;

LayoutSpec Kind11Small() {
  // Two oversampled channels, two fast, two half, two quarter, two slow.
  std::vector<ChannelDef> ch = {Ch(1, 16, true), Ch(1, 12, true), Ch(4, 16), Ch(4, 8), Ch(8, 16, true),
                                Ch(8, 16),       Ch(16, 32),      Ch(16, 16), Ch(32, 16), Ch(32, 12, true)};
  LayoutSpec l = Layout(11, 1000, ch, 0x3000);
  l.gotCounts = true;
  l.over = 2;
  l.fast = 2;
  l.half = 2;
  l.quarter = 2;
  l.overFactor = 4;
  return l;
}

struct EdgeCase {
  const char* name;
  LayoutSpec layout;
  loggersim::EncodeOptions options;
  std::int64_t budget;
  // Flushes during the run at least (each logs one line; the last write
  // adds one more).
  std::size_t flushes;
};

const EdgeCase kCases[] = {
    // 3010 bytes (a vector has 3002): the 1 Hz channel gets 16, the
    // 1000 Hz one 2994 x 1000 / 1500 = 1996, less than the 2000 bytes it
    // has in every vector: every vector is split by a flush.
    {"FlushInsideEveryVector", Layout(9, 1000, {Ch(1, 16), Ch(2, 16), Ch(1000, 16)}, 0x1000), Vectors(30), 3010, 30},
    // Seven channels of 2 bytes in about 214 bytes each: a flush every 107
    // vectors, inside the batches of whole vectors; vectors across banks.
    {"FlushBetweenVectorsOfABatch",
     Layout(8, 100, {Ch(1, 16), Ch(1, 16, true), Ch(1, 12, true), Ch(1, 16), Ch(1, 8), Ch(1, 16, true), Ch(1, 10, true)}, 0x1000),
     Vectors(3000), 1500, 20},
    // Kind 4 drops the first values of its slower channels, then decodes
    // whole vectors.
    {"DroppedValuesThenBatches", Layout(4, 100, {Ch(1, 16), Ch(4, 16, true), Ch(2, 12, true), Ch(2, 24)}, 0x1000),
     Vectors(4000), 600, 40},
    {"Kind11GroupsWithSmallBuffers", Kind11Small(), Vectors(300), 3000, 20},
    // Kind 2: 56 vectors per sector, the last one with 33 written vectors
    // and 23 the device never wrote. With 1511 bytes the buffers would fill
    // among those 23, whose values must still be taken back.
    {"Kind2SectorsAndEndVectors", Layout(2, 100, {Ch(1, 16), Ch(2, 8), Ch(1, 12, true)}), Vectors(3001), 1511, 10},
    // A delta-coded block gives each channel far more values than its
    // buffer holds: flushes inside the block.
    {"Kind1FlushesInsideABlock", Layout(1, 100, {Ch(1, 16), Ch(2, 12, true), Ch(1, 16, true)}), Vectors(12000), 3000, 10},
    // Room for one block's values but not two: a flush before a block.
    {"Kind3FlushBeforeABlock", Layout(3, 200, {Ch(1, 16), Ch(2, 16, true), Ch(4, 10)}), Vectors(40000), 160000, 2},
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class BufferEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BufferEdges, ChannelFilesAreByteEqualHoweverTheBuffersAreFlushed) {
  const EdgeCase& c = GetParam();
  Recording r(c.layout, c.options);
  ASSERT_FALSE(r.memory.Expected.empty());
  r.WriteBanks();
  dec::RecordingReporter reporter;
  EXPECT_TRUE(r.Decode(&reporter, c.budget));
  EXPECT_TRUE(reporter.messages.empty()) << reporter.messages.front();
  r.ExpectFilesAsEncoded();
  // The same run again, its flushes counted: the first channel is the
  // fastest and has values at every flush.
  dec::RecordingReporter quiet;
  TZerteiler z(r.logger.get(), r.RawName(), r.MeasName(), &quiet, &r.clock);
  z.MemoryBudget = c.budget;
  std::size_t writes = 0;
  z.FlushSink = [&](int index, const std::uint8_t*, std::size_t) { writes += index == 0 ? 1 : 0; };
  z.Init();
  EXPECT_TRUE(z.Zerteilen());
  z.Write(true);
  EXPECT_GE(writes, c.flushes + 1);
}

INSTANTIATE_TEST_SUITE_P(, BufferEdges, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

}  // namespace BufferEdgesTestFile
