// Linear meters: pointer, markers and sector bands without drawing, and the
// pictures of the vertical and horizontal meter probed at their layout.
#include <gtest/gtest.h>

#include <memory>

#include "gauges/AbHMeter.h"
#include "gauges/AbVMeter.h"
#include "gauges/LinearMeterGeometry.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace LinearMeterTestFile {


// Sector limits are in thousandths of the scale. A vertical band counts up from the bottom edge,
// so 0 to 333 on a height of 1000 covers rows 667 up to, but not including, 1000. Limits outside 0
// to 1000 are cut to the band.
TEST(LinearMeterGeometry, SectorBandsTable) {
  struct Row {
    int from, to;
    bool drawn;
    int top, bottom;  // of a band 0 … 1000 high: one pixel a step
  };
  const Row rows[] = {
      {0, 333, true, 667, 1000},
      {500, 400, false, 0, 0},    // From ≥ To
      {500, 500, false, 0, 0},
      {-100, 0, false, 0, 0},     // To ≤ 0
      {1000, 1200, false, 0, 0},  // From ≥ 1000
      {-100, 1200, true, 0, 1000},  // fills the band
  };
  for (const Row& r : rows) {
    TSectorSettings s;
    s.SetSector1From(r.from);
    s.SetSector1To(r.to);
    // Sectors 2 and 3 start and end at the same value, which makes them empty, so a band in the
    // result can only come from sector 1.
    s.SetSector2From(5000);
    s.SetSector2To(5000);
    s.SetSector3From(5000);
    s.SetSector3To(5000);
    const auto v = VMeterSectorBands(s, Rect(0, 0, 10, 1000));
    ASSERT_EQ(v.size(), r.drawn ? 1u : 0u) << r.from << ".." << r.to;
    if (r.drawn) {
      EXPECT_EQ(v[0].Rect, Rect(0, r.top, 10, r.bottom)) << r.from << ".." << r.to;
      const auto h = HMeterSectorBands(s, Rect(0, 0, 1000, 10));
      ASSERT_EQ(h.size(), 1u);
      // The horizontal band runs from left to right and its right edge lies one pixel further than
      // the plain conversion: 0 to 333 gives left 0 and right 334.
      EXPECT_EQ(h[0].Rect, Rect(1000 - r.bottom, 0, 1000 - r.top + 1, 10));
    }
  }
}

TEST(LinearMeterGeometry, PointerMarkersAndScalePixels) {
  // Linear interpolation between the pixel of the scale's start and that of its end: 200 + (10 -
  // 200) * 500 / 1000 = 105. The start may be the larger pixel, as on a vertical scale.
  EXPECT_EQ(LinearScalePixel(200, 10, 500), 105);
  EXPECT_EQ(LinearScalePixel(10, 210, 1000), 210);
  // The base is as long as the pointer is deep, 14 pixels, so it reaches 7 to each side of row
  // 100. The tip lies 14 further at x = 24; the mirrored form points the other way, from 40 to 26.
  EXPECT_EQ(VMeterPointer(100, 10, 14, false), (std::vector<TPoint>{{10, 93}, {10, 107}, {24, 100}}));
  EXPECT_EQ(VMeterPointer(100, 40, 14, true), (std::vector<TPoint>{{40, 93}, {40, 107}, {26, 100}}));
  // A marker is half a pointer with its tip 10 pixels from the given edge: 10 + 10 = 20, and its
  // back at 20 + 14 = 34. The last flag decides on which side of the value's row the third corner
  // lies, 107 or 93.
  EXPECT_EQ(VMeterMarker(100, 10, 14, false, false), (std::vector<TPoint>{{20, 100}, {34, 100}, {34, 107}}));
  EXPECT_EQ(VMeterMarker(100, 10, 14, false, true), (std::vector<TPoint>{{20, 100}, {34, 100}, {34, 93}}));
  EXPECT_EQ(VMeterMarker(100, 40, 14, true, false), (std::vector<TPoint>{{30, 100}, {16, 100}, {16, 107}}));
  const TRect strip = Rect(0, 20, 200, 34);
  EXPECT_EQ(HMeterPointer(50, strip, 14, false), (std::vector<TPoint>{{43, 20}, {57, 20}, {50, 34}}));
  // Mirrored, the base lies 2 pixels inside the strip's bottom edge, 34 - 2 = 32, and the tip ends
  // at 32 - 14 = 18, above the strip's top.
  EXPECT_EQ(HMeterPointer(50, strip, 14, true), (std::vector<TPoint>{{43, 32}, {57, 32}, {50, 18}}));
  EXPECT_EQ(HMeterMarker(50, strip, 14, false, true), (std::vector<TPoint>{{50, 44}, {57, 44}, {50, 30}}));
  EXPECT_EQ(HMeterMarker(50, strip, 14, true, false), (std::vector<TPoint>{{50, 10}, {43, 10}, {50, 24}}));
}

// Limits of -1000 and 1000 lie far outside the 0 to 100 scale, so a test that sets no limit of its
// own sees only the alarm for leaving the scale. ParamChange comes before the values because it
// computes the scaling they are converted with. The value is written twice as the first write only
// settles the geometry.
template <class Meter>
std::unique_ptr<Meter> MakeMeter(float value) {
  auto m = std::make_unique<Meter>();
  m->SetLimitLower(-1000);
  m->SetLimitUpper(1000);
  m->ParamChange(m.get());
  m->SetValue(value);
  m->SetValue(value);
  return m;
}

// The flash timer's entries are shared between controls, so they are cleared on both sides of each
// test; an entry left over would break the counts below.
struct LinearMeter : ::testing::Test {
  ManualGaugeClock clock;
  void SetUp() override { ResetFlashTimer(); }
  void TearDown() override { ResetFlashTimer(); }
};

TEST_F(LinearMeter, VerticalPointerFollowsTheValueInItsColour) {
  auto m = MakeMeter<TAbVMeter>(50);
  EXPECT_EQ(m->width(), 98);
  EXPECT_EQ(m->height(), 273);
  TRenderedGauge r = RenderGauge(*m);
  AddToGallery(r.Picture, "abvmeter-normal");
  const TPoint p50 = r.Layout.Points.at("Pointer");
  EXPECT_EQ(PixelAt(r.Picture, p50), clLime);
  const TRect scale = r.Layout.Rects.at("Scale");
  // Half scale lies midway between the two end pixels; the tolerance of 1 allows for rounding.
  EXPECT_NEAR(p50.Y, (m->ScaleSettings().pos0 + m->ScaleSettings().pos100) / 2, 1);
  EXPECT_GE(p50.Y, scale.Top);
  m->SetValue(100);
  r = RenderGauge(*m);
  EXPECT_EQ(r.Layout.Points.at("Pointer").Y, m->ScaleSettings().pos100);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("Pointer")), clLime);
}

TEST_F(LinearMeter, OverflowBlinksBetweenTheAlarmColoursAndReturnsToThePointerColour) {
  auto m = MakeMeter<TAbVMeter>(50);
  RenderGauge(*m);
  m->SetValue(150);
  EXPECT_TRUE(m->Flashing);
  ASSERT_EQ(FlashTimerEntries().size(), 1u);
  // The second argument picks the colour of the blink: 1 shows cAlarm1, 0 shows cAlarm0. Calling
  // the handler directly makes the phase independent of real time.
  m->WMFlash(16, 1);
  TRenderedGauge r = RenderGauge(*m);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("Pointer")), m->cAlarm1);
  AddToGallery(r.Picture, "abvmeter-alarm");
  m->WMFlash(32, 0);
  r = RenderGauge(*m);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("Pointer")), m->cAlarm0);
  m->SetValue(50);
  EXPECT_FALSE(m->Flashing);
  EXPECT_TRUE(FlashTimerEntries().empty());
  r = RenderGauge(*m);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("Pointer")), m->ScaleSettings().PointerColor());
}

// 95 is inside the scale but above the limit of 90. Flashing therefore means that an alarm is on,
// not that the colour alternates: without opOverflow the pointer stays red even in the phase that
// would show cAlarm0.
TEST_F(LinearMeter, LimitAloneTurnsThePointerRedWithoutBlinking) {
  auto m = MakeMeter<TAbVMeter>(50);
  m->SetOptions(kAllVMeterOptions & ~TAbVMeterOption::opOverflow);
  m->SetLimitUpper(90);
  RenderGauge(*m);
  m->SetValue(95);
  EXPECT_TRUE(m->Flashing);
  m->WMFlash(16, 0);  // ignored without opOverflow
  const TRenderedGauge r = RenderGauge(*m);
  EXPECT_EQ(m->FlashColor, clRed);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("Pointer")), clRed);
}

TEST_F(LinearMeter, ATooSmallMeterDrawsFramesAndCaptionsOnlyAndNeverBlinks) {
  auto m = MakeMeter<TAbVMeter>(50);
  m->resize(60, 70);
  // The paint decides whether the meter is too small, so it has to run before isToSmall is read
  // and before the overflowing value arrives.
  RenderGauge(*m);
  EXPECT_TRUE(m->isToSmall);
  m->SetValue(150);
  m->SetValue(150);
  EXPECT_FALSE(m->Flashing);
  EXPECT_TRUE(FlashTimerEntries().empty());
  // A pointer that was not drawn has no entry in the layout, hence count instead of at, which
  // would throw.
  EXPECT_EQ(RenderGauge(*m).Layout.Points.count("Pointer"), 0u);
}

TEST_F(LinearMeter, AMissingChannelDrawsNothingOnUpdatesAndIsCrossedOut) {
  auto m = MakeMeter<TAbVMeter>(50);
  RenderGauge(*m);
  const std::vector<TPoint> before = m->PointerPoly;
  m->SetChannelPresent(false);
  // Without a channel the value is not turned into a new pointer polygon; the one for 50 stays.
  m->SetValue(90);
  EXPECT_EQ(m->PointerPoly, before);
  const TRenderedGauge r = RenderGauge(*m);
  AddToGallery(r.Picture, "abvmeter-missing-channel");
  // Both diagonals of the cross meet in the middle of the control. The cross masks out green and
  // blue there and leaves only the red of what lies beneath.
  const TColor c = PixelAt(r.Picture, {m->width() / 2, m->height() / 2});
  EXPECT_EQ(GetGValue(c), 0);
  EXPECT_EQ(GetBValue(c), 0);
}

TEST_F(LinearMeter, HiddenMinimumMarkerKeepsTheMaximumMarker) {
  auto m = MakeMeter<TAbVMeter>(20);
  // 20 followed by 80 pulls the minimum and the maximum apart, so the maximum marker stands at 80.
  m->SetValue(80);
  m->MinMax().SetMinVisible(false);
  m->Invalidate();
  const TRenderedGauge r = RenderGauge(*m);
  EXPECT_EQ(r.Layout.Points.count("MinMarker"), 0u);
  ASSERT_EQ(r.Layout.Points.count("MaxMarker"), 1u);
  // The max marker takes the colour of the sector its position lies in.
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("MaxMarker")), clRed);
}

TEST_F(LinearMeter, AValueUpdateRepaintsNoStaticLayer) {
  auto m = MakeMeter<TAbVMeter>(10);
  auto h = MakeMeter<TAbHMeter>(10);
  RenderGauge(*m);
  RenderGauge(*h);
  // 150 and -5 leave the scale at either end, so starting and ending an alarm is covered as well
  // as a plain move.
  for (float v : {20.0f, 150.0f, -5.0f, 60.0f}) {
    m->SetValue(v);
    h->SetValue(v);
  }
  RenderGauge(*m);
  RenderGauge(*h);
  EXPECT_EQ(m->StaticPaintCount(), 1);
  EXPECT_EQ(h->StaticPaintCount(), 1);
}

// The min and max texts lie inside the background the pointer is drawn
// on: a pointer update afterwards keeps them, and a shorter text leaves
// nothing of a longer one.
TEST_F(LinearMeter, HorizontalMeterMinMaxTextsOutliveThePointerUpdate) {
  auto m = MakeMeter<TAbHMeter>(40);
  const TRenderedGauge before = RenderGauge(*m);
  // 243.2 needs more characters than 40 or 60, which gives the shorter texts later something to
  // leave behind. MinMaxChange is called by hand to bring the stored values into the drawing.
  m->MinMax().StoreValues(243.2f, 243.2f);
  m->MinMaxChange(m.get());
  const TRenderedGauge longer = RenderGauge(*m);
  const TRect minRect = longer.Layout.Rects.at("MinText"), maxRect = longer.Layout.Rects.at("MaxText");
  EXPECT_GT(DifferingPixels(before.Picture, longer.Picture, minRect), 0) << "the min text is drawn";
  EXPECT_GT(DifferingPixels(before.Picture, longer.Picture, maxRect), 0) << "the max text is drawn";
  m->SetValue(60);
  const TRenderedGauge moved = RenderGauge(*m);
  // The pointer must really have moved, otherwise unchanged text areas would prove nothing.
  EXPECT_NE(moved.Layout.Points.at("Pointer").X, longer.Layout.Points.at("Pointer").X);
  EXPECT_EQ(DifferingPixels(longer.Picture, moved.Picture, minRect), 0);
  EXPECT_EQ(DifferingPixels(longer.Picture, moved.Picture, maxRect), 0);

  // Shorter texts: the old areas hold only the new texts, as a picture
  // that had only them shows.
  m->MinMax().StoreValues(40, 60);
  m->MinMaxChange(m.get());
  const TRenderedGauge shorter = RenderGauge(*m);
  // The reference meter shows the same value, 60, so that its pointer matches and any difference
  // in the text areas comes from the texts.
  auto only = MakeMeter<TAbHMeter>(60);
  RenderGauge(*only);
  only->MinMax().StoreValues(40, 60);
  only->MinMaxChange(only.get());
  const TRenderedGauge alone = RenderGauge(*only);
  // The areas are those of the long texts. The shorter ones may have smaller rectangles, and
  // remains beside them would then go unnoticed.
  const TRect oldMin = moved.Layout.Rects.at("MinText"), oldMax = moved.Layout.Rects.at("MaxText");
  EXPECT_EQ(DifferingPixels(shorter.Picture, alone.Picture, oldMin), 0);
  EXPECT_EQ(DifferingPixels(shorter.Picture, alone.Picture, oldMax), 0);
}

TEST_F(LinearMeter, HorizontalMeterPointerAndBlinking) {
  auto m = MakeMeter<TAbHMeter>(0);
  EXPECT_EQ(m->width(), 263);
  EXPECT_EQ(m->height(), 118);
  TRenderedGauge r = RenderGauge(*m);
  AddToGallery(r.Picture, "abhmeter-normal");
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("Pointer")), clLime);
  EXPECT_EQ(r.Layout.Points.at("Pointer").X, m->ScaleSettings().pos0);
  // -10 is still above the lower limit of -1000, so this alarm comes from leaving the scale at its
  // lower end.
  m->SetValue(-10);
  EXPECT_TRUE(m->Flashing);
  m->WMFlash(16, 1);
  r = RenderGauge(*m);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("Pointer")), clRed);
  AddToGallery(r.Picture, "abhmeter-alarm");
  m->SetValue(100);
  r = RenderGauge(*m);
  // Exactly 100 is still on the scale: the end value itself is no overflow and ends the alarm.
  EXPECT_FALSE(m->Flashing);
  EXPECT_EQ(r.Layout.Points.at("Pointer").X, m->ScaleSettings().pos100);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("Pointer")), clLime);
  m->SetChannelPresent(false);
  AddToGallery(RenderGauge(*m).Picture, "abhmeter-missing-channel");
}


}  // namespace LinearMeterTestFile
