// Seven-segment display and digital clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gauges/DigitalClock.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace DigitalTestFile {


// Checks the seven-segment display from its character table up to painted pixels, then the digital
// clock. The first three tests call free functions with fixed numbers; the fixture tests drive a
// TDigital or TDigitalClock through its setters, and read back its text, timer state, layout
// rectangles or single pixels. The outlines and the dot rectangle checked first are used again
// later to find the pixels to probe. Time moves only when a clock test changes the fixture's
// clock, and a clock display follows when the test calls ClockTick.
TEST(SevenSegment, SegmentsOfEveryCharacter) {
  struct Row {
    const char* chars;
    std::uint8_t segments;
  };
  const std::uint8_t A = segA, B = segB, C = segC, D = segD, E = segE, F = segF, G = segG;
  // All characters of one string share a row's pattern, so "Aa" covers both cases of the letter.
  // The last row lists characters that light nothing, among them the underscore that pads short
  // values.
  const Row rows[] = {
      {"0", A | B | C | D | E | F}, {"1", B | C},         {"2", A | B | D | E | G},     {"3", A | B | C | D | G},
      {"4", B | C | F | G},         {"5", A | C | D | F | G}, {"6", A | C | D | E | F | G}, {"7", A | B | C},
      {"8", A | B | C | D | E | F | G}, {"9", A | B | C | D | F | G}, {"Aa", A | B | C | E | F | G},
      {"Bb", C | D | E | F | G},    {"Cc", A | D | E | F}, {"Dd", B | C | D | E | G}, {"Ee", A | D | E | F | G},
      {"Ff", A | E | F | G},        {"-", G},              {"_ xGz", 0},
  };
  for (const Row& r : rows) {
    for (const char* c = r.chars; *c; ++c) {
      const TCharSegments s = SegmentsOf(*c);
      EXPECT_EQ(s.Segments, r.segments) << *c;
      EXPECT_FALSE(s.Dot) << *c;
    }
  }
  for (char c : std::string(".,:")) {
    EXPECT_EQ(SegmentsOf(c).Segments, 0) << c;
    EXPECT_TRUE(SegmentsOf(c).Dot) << c;
    EXPECT_EQ(SegmentsOf(c).Colon, c == ':') << c;
  }
}

TEST(SevenSegment, OutlinesOfACell) {
  const auto s = SevenSegmentOutlines(40, 110);  // q/10 = 4, q/3.33 = 12.01, h/11 = 10, h/5.5 = 20
  EXPECT_EQ(s[0], (std::vector<TPoint>{{5, 10}, {35, 10}, {26, 20}, {13, 20}}));
  EXPECT_EQ(s[1], (std::vector<TPoint>{{36, 11}, {36, 54}, {28, 49}, {28, 21}}));
  // The middle bar has six corners, not four, and starts at half the cell's height, 110 / 2 = 55.
  EXPECT_EQ(s[6].size(), 6u);
  EXPECT_EQ(s[6][0], (TPoint{6, 55}));
  // Top is 100 and Bottom 90, so the vertical edges come in reverse order. Averaging them still
  // gives the middle of the dot.
  EXPECT_EQ(DotRect(40, 110, false), Rect(15, 100, 25, 90));
}

TEST(SevenSegment, ValueTextsByMode) {
  EXPECT_EQ(DigitalCellCount("##0.0", 100), 5);
  // 5.25 is exact in binary, so this pins the rounding of a half: up to 5.3, where halves to even
  // would give 5.2. Underscores then fill the text to five cells.
  EXPECT_EQ(DigitalValueText(TDigitalMode::dmFloat, 5.25f, 0, "##0.0", 100), "__5.3");
  // The hex number has at least four digits, 00FF, before the padding to five cells.
  EXPECT_EQ(DigitalValueText(TDigitalMode::dmHex, 0, 255, "##0.0", 100), "_00FF");
  EXPECT_EQ(DigitalValueText(TDigitalMode::dmDigit, 0, 42, "##0.0", 100), "___42");
  EXPECT_EQ(DigitalValueText(TDigitalMode::dmFloat, -100, 0, "##0.0", 100), "-100.0");  // longer: cut when drawn
}

struct Digital : ::testing::Test {
  ManualGaugeClock clock;
};

// Averages the corners and moves the result from cell to picture coordinates. The top bar of the
// 40 x 110 cell gives x = 79 / 4 = 19 and y = 60 / 4 = 15. The outline must not be empty, since
// its size is the divisor.
TPoint Centroid(const std::vector<TPoint>& poly, const TRect& cell) {
  int x = 0, y = 0;
  for (const TPoint& p : poly) {
    x += p.X;
    y += p.Y;
  }
  const int n = static_cast<int>(poly.size());
  return TPoint{cell.Left + x / n, cell.Top + y / n};
}

TEST_F(Digital, OneLightsBAndCOnlyAndEightAllSevenSegments) {
  TDigital d;
  d.resize(300, 100);
  d.SignalSettings().SetValueFormat("0");
  // The cells follow the widest value, not the format alone: "0" is one character, but 8888 needs
  // four cells.
  d.SignalSettings().SetValueTo(8888);
  d.ParamChange(&d);
  d.SetValue(18);
  d.SetValue(18);
  const TRenderedGauge r = RenderGauge(d);
  AddToGallery(r.Picture, "digital-normal");
  EXPECT_EQ(d.SLastOutput, "__18");
  const auto& cells = r.Layout.RectLists.at("Cells");
  ASSERT_EQ(cells.size(), 4u);
  const auto outlines = SevenSegmentOutlines(d.ZiffLen, d.ZiffHigh);
  // A system colour has to be resolved first, because a painted pixel holds plain RGB.
  const TColor background = ColorToRGB(d.BevelValue().Color());
  for (int s = 0; s < 7; ++s) {
    // Outlines are indexed in the order A to G, so 1 and 2 are B and C.
    const bool inOne = s == 1 || s == 2;
    EXPECT_EQ(PixelAt(r.Picture, Centroid(outlines[s], cells[2])), inOne ? clGreen : background) << "1, segment " << s;
    EXPECT_EQ(PixelAt(r.Picture, Centroid(outlines[s], cells[3])), clGreen) << "8, segment " << s;
    EXPECT_EQ(PixelAt(r.Picture, Centroid(outlines[s], cells[0])), background) << "_, segment " << s;
  }
}

TEST_F(Digital, FloatHexAndATooLongTextCutAtTheRight) {
  TDigital d;
  d.resize(300, 100);
  d.ParamChange(&d);
  d.SetValue(5.25f);
  d.SetValue(5.25f);
  RenderGauge(d);
  EXPECT_EQ(d.SLastOutput, "__5.3");
  EXPECT_EQ(d.Ziffern(), 5);
  d.SetMode(TDigitalMode::dmHex);
  // Nothing is rendered before the next check, so the setter itself has to bring the text up to
  // date.
  d.SetDigit(255);
  EXPECT_EQ(d.SLastOutput, "_00FF");
  d.SetMode(TDigitalMode::dmFloat);
  d.SetValue(-100);
  const TRenderedGauge r = RenderGauge(d);
  EXPECT_EQ(d.SLastOutput, "-100.0");
  // The fifth cell holds the point; the last "0" has no cell.
  const auto& cells = r.Layout.RectLists.at("Cells");
  ASSERT_EQ(cells.size(), 5u);
  const auto outlines = SevenSegmentOutlines(d.ZiffLen, d.ZiffHigh);
  // The top bar tells the two cases apart: it would be lit if the final "0" had been drawn in this
  // cell.
  EXPECT_EQ(PixelAt(r.Picture, Centroid(outlines[0], cells[4])), ColorToRGB(d.BevelValue().Color()));
  EXPECT_EQ(PixelAt(r.Picture, Centroid(outlines[6], cells[0])), clGreen);  // the minus
  const TRect dot = DotRect(d.ZiffLen, d.ZiffHigh, false);
  EXPECT_EQ(PixelAt(r.Picture, {cells[4].Left + (dot.Left + dot.Right) / 2, cells[4].Top + (dot.Top + dot.Bottom) / 2}),
            clGreen);  // the point of "-100." in the last cell
}

TEST_F(Digital, UnitWithoutAutoSizeIsPlacedInsideTheValueArea) {
  TDigital d;
  d.resize(300, 100);
  d.SetDimension("km/h");
  d.SetDimension_AutoSize(false);
  d.ParamChange(&d);
  d.SetValue(50);
  d.SetValue(50);
  const TRenderedGauge r = RenderGauge(d);
  AddToGallery(r.Picture, "digital-unit");
  const TRect value = r.Layout.Rects.at("Value");
  const TRect unit = r.Layout.Rects.at("Unit");
  EXPECT_FALSE(unit.IsEmpty());
  EXPECT_GE(unit.Left, value.Left);
  EXPECT_LE(unit.Right, value.Right - 9);
  EXPECT_LE(unit.Bottom, value.Bottom - 3);
  // Without auto-size the unit keeps the height of its own font, so measuring with that font must
  // give the same number.
  EXPECT_EQ(unit.Height(), MeasureText(d.Dimension_Font(), "km/h").cy);
}

// A display with its two captions at the size the board places it (100 x
// 40 on its 16-pixel grid, 111 x 47) has a low value area: its digits take
// at least two thirds of it and the unit stands inside it beside them. A
// tall display keeps the unit below the digits, a tenth of the area high
// and at least 10 pixels.
TEST_F(Digital, TheValueAndItsUnitStayReadableAtTheBoardsSize) {
  struct Case {
    const char* name;
    int width, height;
    bool beside;
  };
  for (const Case& c : {Case{"board", 111, 47, true}, Case{"tall", 300, 160, false}}) {
    SCOPED_TRACE(c.name);
    TDigital d;
    d.resize(c.width, c.height);
    d.SignalSettings().SetName1("Speed");
    d.SignalSettings().SetName2("Simkart");
    d.SetDimension("km/h");
    d.ParamChange(&d);
    d.SetValue(50);
    d.SetValue(50);
    const TRenderedGauge r = RenderGauge(d);
    AddToGallery(r.Picture, std::string("digital-unit-") + c.name);
    const TRect value = r.Layout.Rects.at("Value");
    const TRect unit = r.Layout.Rects.at("Unit");
    const auto& cells = r.Layout.RectLists.at("Cells");
    // With no cells the overlap loop below would pass without having checked anything.
    ASSERT_FALSE(cells.empty());
    ASSERT_FALSE(unit.IsEmpty());
    // Two thirds is compared in whole numbers to avoid a division: an area 30 high needs digits of
    // at least 20.
    EXPECT_GE(3 * d.ZiffHigh, 2 * value.Height()) << "digit height " << d.ZiffHigh << " of " << value.Height();
    EXPECT_GE(unit.Left, value.Left);
    EXPECT_LE(unit.Right, value.Right);
    EXPECT_GE(unit.Top, value.Top);
    EXPECT_LE(unit.Bottom, value.Bottom);
    // No digit cell under the unit: beside them on the board's low area;
    // below them on a tall one, in a font d = max(10, Round(height x 0.1))
    // high, its whole line (from its text's top to the bottom edge) kept
    // free of digits.
    for (const TRect& cell : cells) {
      EXPECT_FALSE(Overlap(cell, unit)) << "a digit cell under the unit";
    }
    if (!c.beside) {
      // The minimum takes over on areas under about 100 pixels: a height of 80 gives 8, raised to
      // 10, while 140 gives 14.
      const int d10 = std::max(10, static_cast<int>(std::nearbyint(value.Height() * 0.1)));
      EXPECT_EQ(d.UnitFontHeight, d10);
      EXPECT_GE(d.ySpace(), d10);
      EXPECT_EQ(d.ZiffHigh, value.Height() - d.ySpace());
    }
  }
}

TEST_F(Digital, AValueUpdateRepaintsNoStaticLayerAndAMissingChannelIsCrossedOut) {
  TDigital d;
  d.resize(200, 80);
  d.ParamChange(&d);
  RenderGauge(d);
  // Three different values between two renders: the first render paints the static layer, and the
  // count must still be 1 after the second.
  for (float v : {1.0f, 22.5f, 99.9f}) d.SetValue(v);
  RenderGauge(d);
  EXPECT_EQ(d.StaticPaintCount(), 1);
  d.SetChannelPresent(false);
  const TRenderedGauge r = RenderGauge(d);
  AddToGallery(r.Picture, "digital-missing-channel");
  EXPECT_EQ(GetGValue(PixelAt(r.Picture, {d.width() / 2, d.height() / 2})), 0);
}

// Time values count in days, so a second is 1/86400.
constexpr double kSecond = 1.0 / 86400.0;

TEST_F(Digital, AlarmTimeInTheFutureShowsTheTimeOfDayAndStopsThen) {
  TDigitalClock c;
  c.resize(300, 80);
  RenderGauge(c);
  // A positive value is a moment in time. Setting it also selects the alarm mode and absolute
  // time, without further calls.
  c.SetAlarmTime(clock.now + 10 * kSecond);
  EXPECT_EQ(c.ClockMode(), TClockMode::cmAlarm);
  EXPECT_TRUE(c.AbsoluteTime());
  c.SetEnabled(true);
  EXPECT_TRUE(c.TimerRunning());
  clock.now += 5 * kSecond;
  c.ClockTick();
  // The output is the time of day, five seconds after a start at noon, and not the five seconds
  // still to go.
  EXPECT_EQ(c.SLastOutput, "12:00:05");
  EXPECT_TRUE(c.TimerRunning());
  clock.now += 5 * kSecond;
  c.ClockTick();
  EXPECT_FALSE(c.TimerRunning());  // the moment came
  AddToGallery(RenderGauge(c).Picture, "digitalclock-alarm");
}

TEST_F(Digital, NegativeAlarmTimeCountsDownAndContinuousRestarts) {
  TDigitalClock c;
  c.resize(300, 80);
  RenderGauge(c);
  // A negative value is a duration. After 20 of the 60 seconds the display shows the remaining 40.
  c.SetAlarmTime(-60 * kSecond);
  EXPECT_EQ(c.ClockMode(), TClockMode::cmCountDown);
  EXPECT_FALSE(c.AbsoluteTime());
  c.SetEnabled(true);
  clock.now += 20 * kSecond;
  c.ClockTick();
  EXPECT_EQ(c.SLastOutput, "00:00:40");
  EXPECT_TRUE(c.TimerRunning());
  clock.now += 40 * kSecond;
  c.ClockTick();
  EXPECT_FALSE(c.TimerRunning());
  c.SetContinuous(true);
  c.SetEnabled(true);
  const double start = clock.now;
  // This tick comes one second after the end of the run. The new run starts at the time of the
  // tick, not at start + 60 s, so the extra second is not carried over.
  clock.now += 61 * kSecond;
  c.ClockTick();
  EXPECT_TRUE(c.TimerRunning());  // restarted
  EXPECT_DOUBLE_EQ(c.StartTime, clock.now);
  EXPECT_GT(c.StartTime, start);
}

TEST_F(Digital, AnInvisibleClockStopsItsTimerUntilAnAccessorStartsIt) {
  TDigitalClock c;
  c.SetEnabled(true);
  EXPECT_TRUE(c.TimerRunning());
  c.hide();
  c.ClockTick();
  EXPECT_FALSE(c.TimerRunning());
  c.ClockTick();
  EXPECT_FALSE(c.TimerRunning());
  // Enabled was never set to false here, so the setter must start the timer even when the value it
  // gets is the one already set.
  c.SetEnabled(true);
  EXPECT_TRUE(c.TimerRunning());
}

TEST_F(Digital, LapTimeInTheDefaultAndTheBoardsFormat) {
  TDigitalClock c;
  c.resize(300, 80);
  RenderGauge(c);
  c.SetClockMode(TClockMode::cmLapTime);
  // 83.5 s is 1 min 23.5 s; the default format drops the half second.
  c.SetLapTimeInSeconds(83.5);
  EXPECT_EQ(c.SLastOutput, "00:01:23");
  c.SetFormat("n:ss.zzz");
  // A different value in between makes the following 83.5 a real change, so the check does not
  // depend on what setting an equal value does.
  c.SetLapTimeInSeconds(83.6);
  c.SetLapTimeInSeconds(83.5);
  EXPECT_EQ(c.SLastOutput, "1:23.500");
  // The colon and the point count as cells too: "1:23.500" has eight characters.
  EXPECT_EQ(c.Ziffern(), 8);
  AddToGallery(RenderGauge(c).Picture, "digitalclock-laptime");
}


}  // namespace DigitalTestFile
