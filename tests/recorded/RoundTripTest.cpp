// Every compression kind: memory encoded by the simulated logger from known
// signals, decoded by TZerteiler, channel files byte-equal to what the
// encoder says a decoder must write.
#include "tests/recorded/DecoderFixture.h"

namespace RoundTripTestFile {

using dec::ChannelDef;
using dec::LayoutSpec;
using dec::Ch;
using dec::Layout;
using dec::Vectors;
using dec::Recording;

// kCases fills these fields by position, so a change in their order has to be made in each row
// too.
struct RoundTrip {
  const char* name;
  LayoutSpec layout;
  loggersim::EncodeOptions options;
  // Left empty, the list goes to WriteBanks as it is. Otherwise it needs one number per encoded
  // bank file: {0, 1, 3, 1000} fits only a recording that fills exactly four.
  std::vector<int> bankNumbers;
};

// Resolution and canBits are set separately and need not agree: Can(8, 32, 12, true) has fewer CAN
// bits than its resolution, Can(1, 8, 20, false) has more.
ChannelDef Can(int divider, int resolution, int bits, bool isSigned) {
  ChannelDef c = Ch(divider, resolution, isSigned, ChTypCanIn);
  c.canBits = bits;
  c.p1 = 0x100;
  return c;
}

// The copies are identical, sign and divider included. n must not be negative, as the cast would
// turn it into a huge size.
std::vector<ChannelDef> Many(int n, ChannelDef c) { return std::vector<ChannelDef>(static_cast<std::size_t>(n), c); }

// The channels must be pushed group by group. analogRest sets only the size of the last group, so
// 5 gives 30 channels in all and 20 gives 45.
LayoutSpec Kind11Groups(int analogRest) {
  // 1000 Hz, oversampling factor 4: two oversampled channels at 1000 Hz,
  // fast ones at 250, half at 125, quarter at 62.5, the rest at 31.25.
  std::vector<ChannelDef> ch;
  for (int i = 0; i < 2; ++i) ch.push_back(Ch(1, 16, true));
  for (int i = 0; i < 3; ++i) ch.push_back(Ch(4, 16));
  // Even i is signed, so this one group holds five signed and five unsigned channels.
  for (int i = 0; i < 10; ++i) ch.push_back(Ch(8, 8, i % 2 == 0));
  for (int i = 0; i < 10; ++i) ch.push_back(Ch(16, 32));
  for (int i = 0; i < analogRest; ++i) ch.push_back(Ch(32, 16, true));
  LayoutSpec l = Layout(11, 1000, ch, 0x3000);
  // The four counts below repeat the loop bounds above and must change with them. The rest group
  // gets no count of its own.
  l.gotCounts = true;
  l.over = 2;
  l.fast = 3;
  l.half = 10;
  l.quarter = 10;
  l.overFactor = 4;
  return l;
}

LayoutSpec Kind5Groups() {
  std::vector<ChannelDef> ch;
  // Written out of group order on purpose: the device sorts them.
  ch.push_back(Ch(4, 8, false, ChTypDigital));
  ch.push_back(Can(8, 32, 12, true));
  ch.push_back(Ch(1, 16, true));
  ch.push_back(Ch(2, 24));
  ch.push_back(Can(2, 16, 16, false));
  ch.push_back(Ch(4, 16, false, ChTypCounter));
  ch.push_back(Ch(1, 8, false, ChTypDigital));
  return Layout(5, 100, ch);
}

LayoutSpec Kind6Groups() {
  std::vector<ChannelDef> ch;
  // Channels 0 to 7 run at divider 1, channels 8 and 9 at divider 2. Signed are 0, 3, 6 and 9, so
  // both rates get a signed channel.
  for (int i = 0; i < 10; ++i) ch.push_back(Ch(i < 8 ? 1 : 2, 16, i % 3 == 0));
  ch.push_back(Ch(4, 8, false, ChTypDigital));
  ch.push_back(Can(4, 32, 20, true));
  return Layout(6, 200, ch, 0x6000);
}

LayoutSpec Kind8Groups() {
  std::vector<ChannelDef> ch;
  // Sixteen channels at the full 100 Hz, then ten at 25 Hz, with signed and unsigned alternating
  // through both.
  for (int i = 0; i < 26; ++i) ch.push_back(Ch(i < 16 ? 1 : 4, 16, i % 2 == 1));
  return Layout(8, 100, ch, 0x4000);
}

// Channels 17 to 24 have a phase offset of -1 but no earlier tick to move to.
LayoutSpec Kind8FullRate() {
  std::vector<ChannelDef> ch = Many(26, Ch(1, 16));
  // One slower channel at the end keeps the layout from having a single rate.
  ch.push_back(Ch(2, 16));
  return Layout(8, 100, ch, 0x4000);
}

LayoutSpec Kind10Can() {
  std::vector<ChannelDef> ch;
  ch.push_back(Ch(1, 16));
  ch.push_back(Can(1, 16, 12, true));
  // This channel and the next differ only in sign, so the same 24 bits in a resolution of 32 are
  // covered both ways.
  ch.push_back(Can(2, 32, 24, true));
  ch.push_back(Can(2, 32, 24, false));
  ch.push_back(Can(4, 8, 5, true));
  return Layout(10, 100, ch, 0x2000);
}

LayoutSpec Kind4Memory() {
  std::vector<ChannelDef> ch = {Ch(1, 8), Ch(1, 16, true), Ch(2, 24), Ch(4, 32, true), Ch(2, 12, true)};
  ChannelDef mem = Ch(2, 16, true, ChTypMemory);
  // Set before the push_back, which stores a copy: a later change to mem would not reach the
  // layout.
  mem.p2 = 2;
  ch.push_back(mem);
  return Layout(4, 100, ch, 0x8000);
}

// Differs from Vectors(n) in one flag only, so Kind3AbsoluteValues and Kind3Deltas can run the
// same layout with and without it.
loggersim::EncodeOptions Absolute(std::int64_t n) {
  loggersim::EncodeOptions o = Vectors(n);
  o.AbsoluteValues = true;
  return o;
}

loggersim::EncodeOptions Ring(std::int64_t n, int banks) {
  loggersim::EncodeOptions o = Vectors(n);
  o.Ring = true;
  o.RingBanks = banks;
  return o;
}

// Each name becomes part of a test name, so it must be unique and made of letters and digits.
const RoundTrip kCases[] = {
    {"Kind1OneRate", Layout(1, 100, Many(4, Ch(1, 16))), Vectors(12000), {}},
    // Rows of one value per channel: more channels than one group of
    // eight, with absolute values, and with a narrow signed channel.
    {"Kind1OneRateElevenChannels", Layout(1, 100, Many(11, Ch(1, 16, true))), Vectors(7003), {}},
    {"Kind3OneRateAbsoluteValues", Layout(3, 200, Many(17, Ch(1, 16))), Absolute(4001), {}},
    {"Kind1OneRateNarrowSigned", Layout(1, 100, {Ch(1, 16), Ch(1, 12, true), Ch(1, 16), Ch(1, 8, true)}), Vectors(5000), {}},
    {"Kind1MixedRatesSigned", Layout(1, 100, {Ch(1, 16, true), Ch(2, 12, true), Ch(4, 8), Ch(4, 16, true)}), Vectors(9000), {}},
    {"Kind3AbsoluteValues", Layout(3, 200, {Ch(1, 16), Ch(2, 16, true), Ch(4, 10)}), Absolute(6000), {}},
    {"Kind3Deltas", Layout(3, 200, {Ch(1, 16), Ch(2, 16, true), Ch(4, 10)}), Vectors(9000), {}},
    {"Kind2OneRate", Layout(2, 100, Many(5, Ch(1, 16))), Vectors(4000), {}},
    {"Kind2WidthsAndRates", Layout(2, 100, {Ch(1, 8), Ch(2, 16, true), Ch(4, 24), Ch(4, 32, true), Ch(1, 12, true)}), Vectors(5001), {}},
    {"Kind0ReadAsKind2", Layout(0, 100, {Ch(1, 16), Ch(2, 8)}), Vectors(3000), {}},
    {"Kind12ReadAsKind2", Layout(12, 100, {Ch(1, 16), Ch(2, 8)}), Vectors(3000), {}},
    {"Kind4WidthsAcrossBanks", Kind4Memory(), Vectors(8000), {}},
    {"Kind4WholeBanks", Layout(4, 100, Many(4, Ch(1, 16))), Vectors(8192), {}},
    {"Kind5GroupsAndOffsets", Kind5Groups(), Vectors(3000), {}},
    {"Kind5CanAtTheLoggerRate", Layout(5, 100, {Ch(1, 16), Ch(2, 8), Ch(4, 32), Can(1, 8, 12, false), Can(1, 8, 20, false)}), Vectors(3000), {}},
    {"Kind5CanAtTheLoggerRateOnly", Layout(5, 100, {Can(1, 8, 12, false), Can(1, 8, 20, false)}), Vectors(3000), {}},
    {"Kind6GroupsAndOffsets", Kind6Groups(), Vectors(2500), {}},
    {"Kind6WrappedRing", Kind6Groups(), Ring(5000, 2), {}},
    {"Kind8PhaseOffsets", Kind8Groups(), Vectors(900), {}},
    {"Kind8PhaseOffsetsAtTheLoggerRate", Kind8FullRate(), Vectors(900), {}},
    {"Kind9MixedRates", Layout(9, 1000, {Ch(1, 16), Ch(10, 24), Ch(100, 32, true), Ch(1000, 8), Ch(2, 12)}, 0x1000), Vectors(30), {}},
    {"Kind9GapsAndFourDigits", Layout(9, 100, {Ch(1, 16), Ch(2, 32)}, 0x1000), Vectors(1600), {0, 1, 3, 1000}},
    {"Kind9WrappedRing", Layout(9, 100, {Ch(1, 16), Ch(2, 32, true)}, 0x1000), Ring(3000, 3), {}},
    {"Kind10CanWidths", Kind10Can(), Vectors(3000), {}},
    {"Kind11FourGroups", Kind11Groups(5), Vectors(300), {}},
    {"Kind11ShiftedAnalogInputs", Kind11Groups(20), Vectors(200), {}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTrip. Without it a parameter would be printed as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

// Empty because each test builds its own Recording, so no state passes from one row to the next.
class RoundTripTable : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTable, ChannelFilesAreByteEqualToTheEncodersExpectation) {
  const RoundTrip& c = GetParam();
  // The constructor already fills r.memory with the bank files and the expected output, which the
  // checks below rely on.
  Recording r(c.layout, c.options);
  ASSERT_FALSE(r.memory.Files.empty());
  // With nothing expected there would be nothing to compare, so the test stops here.
  ASSERT_FALSE(r.memory.Expected.empty());
  if (!c.bankNumbers.empty()) {
    ASSERT_EQ(r.memory.Files.size(), c.bankNumbers.size());
  }
  r.WriteBanks(c.bankNumbers);
  dec::RecordingReporter reporter;
  // EXPECT rather than ASSERT: after a failed decode the messages and the file comparison are
  // still reported.
  EXPECT_TRUE(r.Decode(&reporter));
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(reporter.messages.empty()) << reporter.messages.front();
  r.ExpectFilesAsEncoded();
}

// The empty first argument leaves out the instantiation prefix, and the lambda puts the row's name
// where GoogleTest would otherwise put its index.
INSTANTIATE_TEST_SUITE_P(, RoundTripTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace RoundTripTestFile
