// The live trend's trend, curve colours, value format and digit range,
// free of widgets.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "live/TrendSlots.h"

namespace TrendSlotsTestFile {


// Checks the slot list, colour choice, value format and digit span behind the live trend by
// calling each directly and comparing with worked-out results. Slot is the element type stored in
// the list: the removal predicates look for its channel, while its settings are a second number
// that must travel along, so a shift that moved just one of the two would show.
struct Slot {
  int channel = 0;     // 0: none
  int settings = 0;    // stands for the trend channel's settings
};

TEST(TrendSlots, RemovingSlotOneMovesTheOthersDownWithTheirSettings) {
  TTrendSlots<Slot> trend;
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(trend.Add({c, 100 * c}), c - 1);
  // Remove answers with the index the matching slot had, here 0, and with -1 when the predicate
  // matches nothing, which leaves the count alone.
  EXPECT_EQ(trend.Remove([](const Slot& s) { return s.channel == 1; }), 0);
  ASSERT_EQ(trend.Count(), 2);
  EXPECT_EQ(trend.At(0)->channel, 2);
  EXPECT_EQ(trend.At(0)->settings, 200);
  EXPECT_EQ(trend.At(1)->channel, 3);
  EXPECT_EQ(trend.At(1)->settings, 300);
  EXPECT_EQ(trend.At(2), nullptr);
  EXPECT_EQ(trend.Remove([](const Slot& s) { return s.channel == 9; }), -1);
  EXPECT_EQ(trend.Count(), 2);
}

TEST(TrendSlots, TheNinthChannelChangesNothing) {
  TTrendSlots<Slot> trend;
  for (int c = 1; c <= 8; ++c) trend.Add({c, c});
  EXPECT_TRUE(trend.Full());
  // A successful Add returns an index from 0 to 7, so -1 cannot be mistaken for a slot.
  EXPECT_EQ(trend.Add({9, 9}), -1);
  EXPECT_EQ(trend.Count(), 8);
  EXPECT_EQ(trend.At(7)->channel, 8);
  EXPECT_EQ(trend.Remove([](const Slot& s) { return s.channel == 9; }), -1);
}

TEST(TrendColors, ContrastAndCurveColour) {
  // Hand-derived brightness = (R/4 + G*5/8 + B/8) / 256.
  const struct {
    TColor color, contrast, curve;
  } rows[] = {
      {clBlack, clWhite, clWhite},      // 0 -> white; black drawn white
      {clWhite, clBlack, clWhite},      // 255/256 -> black; white kept
      {clRed, clWhite, clRed},          // 63.75/256
      {clLime, clBlack, clLime},        // 159.4/256
      {clBlue, clWhite, clBlue},        // 31.9/256
      {0x808080, clBlack, 0x808080},    // exactly 0.5 -> black
      {0x7F7F7F, clWhite, 0x7F7F7F},    // 127/256
  };
  for (const auto& r : rows) {
    // For 0x808080 the sum is 32 + 80 + 16 = 128, and 128/256 sits exactly on the threshold, which
    // counts as bright.
    EXPECT_EQ(TrendContrastColor(r.color), r.contrast) << std::hex << r.color;
    EXPECT_EQ(TrendCurveColor(r.color), r.curve) << std::hex << r.color;
  }
}

TEST(TrendFormat, HashesAroundThePoint) {
  EXPECT_EQ(TrendValueFormat(3, 2), "###.##");
  EXPECT_EQ(TrendValueFormat(1, 0), "#.");
  // The point stays even with no digits on either side.
  EXPECT_EQ(TrendValueFormat(0, 0), ".");
}

TEST(TrendDigits, SpanOfTheResolution) {
  // 2^|resolution| whole, also where it passes an Integer.
  const struct {
    // The span needs 64 bits from 31 on, and INT_MIN has no positive counterpart in an int, so its
    // magnitude cannot be taken there.
    int resolution;
    std::int64_t span;
  } rows[] = {
      {12, 4096},
      {-16, 65536},
      {0, 1},
      {31, 2147483648LL},
      {32, 4294967296LL},
      {-32, 4294967296LL},
      {62, 4611686018427387904LL},
      {63, 4611686018427387904LL},       // held at 2^62
      {INT_MIN, 4611686018427387904LL},  // held at 2^62
  };
  for (const auto& r : rows) EXPECT_EQ(TrendDigitSpan(r.resolution), r.span) << r.resolution;
}


}  // namespace TrendSlotsTestFile
