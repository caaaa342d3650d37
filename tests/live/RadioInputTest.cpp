/*
 * Feeds hand-built radio packages to TRadioInput and checks the channel values, package counters,
 * log lines and link status that come out. A test fills a channel list, hands it to SetChannels
 * with the channel count and the vector size in bytes, and then sends packages. They go straight
 * into CheckRadioPackage, or as a byte stream through a ring that ProcessRingBuffer empties. The
 * decoded numbers end up in the channels of the same list, which is where the tests read them.
 */
#include "live/RadioInput.h"

#include <gtest/gtest.h>

#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "tests/live/RadioPackages.h"
#include "tests/settings/LogCapture.h"

namespace RadioInputTestFile {

struct Ch {
  const char* name;
  float sampling;
  int resolution;
};
// Gives each channel a fresh state and switches it on. A sampling below mainRate means fewer
// values per package: at 100, a channel of 10 comes once for ten values of a channel of 100.
void Fill(T_Channels& list, std::initializer_list<Ch> chans, int mainRate = 100) {
  list.SetLength(static_cast<int>(chans.size()));
  int i = 0;
  for (const Ch& c : chans) {
    T_Channel& ch = *list.GetObject(i);
    ClearChannel(ch, mainRate);
    ch.Data.Name.Name = c.name;
    ch.Data.Status.Sampling = c.sampling;
    ch.Data.Status.MainSampling = mainRate;
    ch.Data.Status.Resolution = c.resolution;
    ch.SetSwitchedOn(true);
    // Positions go up in steps of two bytes whatever the resolution; the joining test expects its
    // positions from this.
    list.RaPosOfChannels[static_cast<std::size_t>(i)] = i * 2;
    ++i;
  }
}
bool HasLine(const LogCapture& log, const std::string& text) {
  for (const auto& l : log.Lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Four 16-bit channels of one rate make a vector of 8 bytes and, with 7 header bytes and 2 check
// bytes, a package of 17. The list is declared before the radio input that works on it, so it is
// destroyed after it.
class RadioPackages : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(list, {{"A", 100, 16}, {"B", 100, 16}, {"C", 100, 16}, {"D", 100, 16}});
    radio.SetChannels(list, 4, 8);
  }
  std::uint32_t V(int k) { return list.GetObject(k)->Value(); }
  T_Channels list;
  TRadioInput radio;
  TKomRingPuffer ring{65536, TRingBufferRates{}};
};

// Each bad row breaks one thing only. RadioPackage works out the check word over the altered
// header, so the rows with length 9 and ident 1F carry a matching check word and are refused for
// their own reason. A fresh input per row lets the counters start at zero.
TEST_F(RadioPackages, PackageTable) {
  const std::string vec = RadioVector({0x1111, 0x2222, 0x3333, 0x4444});
  struct Row {
    const char* what;
    std::string package;
    bool good;
    const char* line;
  } rows[] = {
      {"good", RadioPackage(500, vec), true, nullptr},
      {"length differs", RadioPackage(500, vec, 0, 9), false, "Received package with data length <> vector length! 9"},
      {"ident", RadioPackage(500, vec, 0x1F), false, "Received package with ident 1F"},
      {"check word off by one", WithCheckOffBy(RadioPackage(500, vec), 1), false, "CRC in Datapackage wrong!"},
  };
  for (const Row& r : rows) {
    LogCapture log;
    TRadioInput fresh;
    T_Channels l;
    Fill(l, {{"A", 100, 16}, {"B", 100, 16}, {"C", 100, 16}, {"D", 100, 16}});
    fresh.SetChannels(l, 4, 8);
    EXPECT_EQ(fresh.CheckRadioPackage(r.package), r.good) << r.what;
    EXPECT_EQ(fresh.OKPackages, r.good ? 1 : 0) << r.what;
    EXPECT_EQ(fresh.BadPackages, r.good ? 0 : 1) << r.what;
    // The last channel is looked at because its value sits at the end of the vector; a refused
    // package leaves it at 0.
    EXPECT_EQ(l.GetObject(3)->Value(), r.good ? 0x4444u : 0u) << r.what;
    if (r.line) {
      EXPECT_TRUE(HasLine(log, r.line)) << r.what;
    }
  }
}

TEST_F(RadioPackages, GarbageBeforeAPackageIsDropped) {
  const std::string vec = RadioVector({1, 2, 3, 4});
  // The garbage starts like a real header, 2D with length 8 and ident 0, but 17 bytes further on
  // there is no start byte, so it is not taken for a package. The length 7 is given because the
  // text contains zero bytes.
  ring.EnQueue(std::string("\x2d\x00\x08\x00\x01\x2d\x99", 7) + RadioPackage(1, vec) + RadioPackage(2, vec));
  // Only the first package is taken; the second has no follower yet to confirm where it ends.
  EXPECT_EQ(radio.ProcessRingBuffer(ring), 1);
  EXPECT_EQ(radio.DroppedBytes, 7u);
  EXPECT_EQ(radio.OKPackages, 1);
  EXPECT_EQ(radio.BadPackages, 0);
  EXPECT_EQ(V(0), 1u);
  EXPECT_EQ(radio.PackageLength, 17);
}

TEST_F(RadioPackages, PackageNumbersRestartAndOlder) {
  LogCapture log;
  EXPECT_TRUE(radio.CheckRadioPackage(RadioPackage(500, RadioVector({5, 0, 0, 0}))));
  EXPECT_TRUE(radio.CheckRadioPackage(RadioPackage(501, RadioVector({6, 0, 0, 0}))));
  // A number far below the last one, 3 after 501, is still taken, with a log line naming both. One
  // just below, 499 after 500, is counted but leaves the values alone.
  EXPECT_TRUE(radio.CheckRadioPackage(RadioPackage(3, RadioVector({7, 0, 0, 0}))));
  EXPECT_EQ(V(0), 7u);
  EXPECT_TRUE(HasLine(log, "Package: 3  Last: 501"));
  EXPECT_TRUE(radio.CheckRadioPackage(RadioPackage(500, RadioVector({8, 0, 0, 0}))));
  EXPECT_TRUE(radio.CheckRadioPackage(RadioPackage(499, RadioVector({9, 0, 0, 0}))));
  EXPECT_EQ(V(0), 8u);  // 499 counted good, its values not taken
  EXPECT_EQ(radio.OKPackages, 5);
}

// The slow channel is sent once per package and the fast one 100 / 10 = 10 times, so the vector
// holds 11 words or 22 bytes. OvrCount is the main rate divided by the channel's own: 1 for the
// fast channel, 10 for the slow one.
TEST(RadioInput, OversamplingTenFastValuesOneSlow) {
  T_Channels list;
  Fill(list, {{"Fast", 100, 16}, {"Slow", 10, 16}});
  TRadioInput radio;
  radio.SetChannels(list, 2, 22);
  EXPECT_EQ(radio.OvrCount, (std::vector<int>{1, 10}));
  EXPECT_EQ(radio.MaxOversampling, 10);
  EXPECT_EQ(LayoutVectorSize(list), 22);
  std::vector<std::uint32_t> words{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 77};
  std::vector<std::uint32_t> seen;
  // Value() keeps just the last of the ten, so the callback, set before the package is decoded,
  // collects them all in order.
  list.GetObject(0)->SetChannelValueChangedProc([&](T_Channel& c) { seen.push_back(c.Value()); });
  ASSERT_TRUE(radio.CheckRadioPackage(RadioPackage(1, RadioVector(words))));
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(list.GetObject(0)->Value(), 10u);
  EXPECT_EQ(list.GetObject(1)->Value(), 77u);
}

// RpmHI and RpmLO become one 32-bit channel RPM at the position of the first, 2, and Y stays at 6.
// The names must match in case: RpmHI and rpmLO remain two channels.
TEST(RadioInput, HiLoJoining) {
  struct Row {
    bool intel;
    const char* lo;
    std::vector<std::string> names;
    std::vector<int> resolutions;
    std::vector<int> positions;
  } rows[] = {
      {true, "RpmLO", {"X", "RPM", "Y"}, {16, 32, 16}, {0, 2, 6}},
      {false, "RpmLO", {"X", "RPM", "Y"}, {16, 32, 16}, {0, 2, 6}},
      {true, "rpmLO", {"X", "RpmHI", "rpmLO", "Y"}, {16, 16, 16, 16}, {0, 2, 4, 6}},
  };
  for (const Row& r : rows) {
    T_Channels list;
    Fill(list, {{"X", 100, 16}, {"RpmHI", 100, 16}, {r.lo, 100, 16}, {"Y", 100, 16}});
    list.GetObject(2)->Data.Calc.Multi = 42;
    MergeRadioHiLoChannels(list, r.intel, 6);
    ASSERT_EQ(list.Count(), static_cast<int>(r.names.size()));
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_EQ(list.GetObject(i)->Data.Name.Name.str(), r.names[static_cast<std::size_t>(i)]);
      EXPECT_EQ(list.GetObject(i)->Data.Status.Resolution, r.resolutions[static_cast<std::size_t>(i)]);
      EXPECT_EQ(list.RaPosOfChannels[static_cast<std::size_t>(i)], r.positions[static_cast<std::size_t>(i)]);
    }
    if (r.names.size() == 3) {
      // The joined channel takes its further settings from the low half, which was given 42 above.
      EXPECT_EQ(list.GetObject(1)->Data.Calc.Multi, 42);
      EXPECT_EQ(list.GetObject(1)->Data.SwapWords, !r.intel);  // compression 6 in Motorola order
    }
  }
}

// A sampling of 0 counts as one value per package, so A still uses its two bytes and B is read
// from byte 2. C would need bytes 4 to 7 of a vector of 6; it keeps its 0 and the log says so.
TEST(RadioInput, ZeroSamplingAndShortVectorNeitherMisalignNorReadPast) {
  LogCapture log;
  T_Channels list;
  Fill(list, {{"A", 0, 16}, {"B", 100, 16}, {"C", 100, 32}});
  TRadioInput radio;
  radio.SetChannels(list, 3, 6);  // C's four bytes would pass the end
  EXPECT_EQ(radio.OvrCount, (std::vector<int>{1, 1, 1}));
  ASSERT_TRUE(radio.CheckRadioPackage(RadioPackage(1, RadioVector({0x0102, 0x0304, 0x0506}))));
  EXPECT_EQ(list.GetObject(0)->Value(), 0x0102u);
  EXPECT_EQ(list.GetObject(1)->Value(), 0x0304u);
  EXPECT_EQ(list.GetObject(2)->Value(), 0u);
  EXPECT_TRUE(HasLine(log, "too short"));
}

// The status value is twice the counter, plus 1 while the link is good: 2 * 108 + 1 = 217. Each
// tick takes one off the counter, so 31 ticks bring it from 108 to 77, where the 1 is gone. The
// next good package adds 8, giving 85.
TEST(RadioInput, FirstGoodPackageSetsTheLinkStatus) {
  T_Channels list;
  Fill(list, {{"A", 100, 16}});
  TRadioInput radio;
  radio.SetChannels(list, 1, 2);
  ASSERT_TRUE(radio.CheckRadioPackage(RadioPackage(1, RadioVector({1}))));
  EXPECT_EQ(radio.TeleTransmissionCounter, 108);
  EXPECT_EQ(radio.TeleStatusValue, 217);
  radio.CycleTick();
  EXPECT_EQ(radio.TeleStatusValue, 1 + 2 * 107);
  for (int i = 0; i < 30; ++i) radio.CycleTick();
  EXPECT_EQ(radio.TeleStatusValue, 2 * 77);  // below the OK border
  ASSERT_TRUE(radio.CheckRadioPackage(RadioPackage(2, RadioVector({1}))));
  EXPECT_EQ(radio.TeleTransmissionCounter, 85);
}

TEST_F(RadioPackages, BacklogIsWorkedOffToFivePackages) {
  std::string burst;
  for (int n = 1; n <= 20; ++n) burst += RadioPackage(n, RadioVector({static_cast<std::uint32_t>(n), 0, 0, 0}));
  ring.EnQueue(burst);
  radio.ProcessRingBuffer(ring);
  EXPECT_LE(ring.ByteAvailable(), 5 * 17);
  // Of 20 packages, 15 are taken in one call and 5, or 85 bytes, stay queued.
  EXPECT_EQ(V(0), 15u);
  while (radio.ProcessRingBuffer(ring) > 0) {
  }
  EXPECT_EQ(radio.OKPackages, 19);  // the last waits for its follower
  EXPECT_EQ(radio.BadPackages, 0);
}

// Taking just one package per cycle would let the queue grow by one each time, to about 200 at the
// end, so the input has to catch up whenever more than five are waiting.
TEST_F(RadioPackages, SteadyStreamAboveOnePackagePerCycleStaysWithinFivePackages) {
  int n = 1;
  for (int cycle = 0; cycle < 200; ++cycle) {
    // Two packages arrive per cycle, one is taken in the ordinary way.
    std::string two;
    for (int k = 0; k < 2; ++k, ++n) two += RadioPackage(n, RadioVector({static_cast<std::uint32_t>(n), 0, 0, 0}));
    ring.EnQueue(two);
    radio.ProcessRingBuffer(ring);
    ASSERT_LE(ring.ByteAvailable(), 5 * 17) << cycle;
  }
  EXPECT_EQ(radio.BadPackages, 0);
  // Every package is counted good or still queued.
  EXPECT_EQ(radio.OKPackages + ring.ByteAvailable() / 17, 400);
}

}  // namespace RadioInputTestFile
