// Round meters: pointer angles and sector pies without drawing, and their
// pictures probed at the positions of their own layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "gauges/AbRMeter.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace RMeterTestFile {


TEST(RMeterGeometry, PointerAnglesOfTheThreeMeters) {
  EXPECT_DOUBLE_EQ(RMeterPointerAngle(225, 270, 0), 225.0);   // lower left
  EXPECT_DOUBLE_EQ(RMeterPointerAngle(225, 270, 1000), 495.0);  // 135°: lower right
  EXPECT_DOUBLE_EQ(RMeterPointerAngle(270, 180, 0), 270.0);   // 9 o'clock
  EXPECT_DOUBLE_EQ(RMeterPointerAngle(270, 180, 1000), 450.0);  // 3 o'clock
  EXPECT_DOUBLE_EQ(RMeterPointerAngle(300, 120, 500), 360.0);
}

TEST(RMeterGeometry, SectorPiesOfTheDefaultsAndTheEdgeCases) {
  TSectorSettings s;
  auto pies = RMeterSectorPies(s, 225, 270);
  ASSERT_EQ(pies.size(), 3u);
  EXPECT_EQ(pies[0].AlphaFrom, 225);
  EXPECT_EQ(pies[0].Alpha, 90);  // 333 × 0.27 = 89.91
  EXPECT_EQ(pies[1].AlphaFrom, 315);
  EXPECT_EQ(pies[1].Alpha, 90);  // 332 × 0.27 = 89.64
  EXPECT_EQ(pies[2].AlphaFrom, 405);
  EXPECT_EQ(pies[2].Color, clRed);

  struct Row {
    int from, to;
    bool painted;
    double alphaFrom, alpha;
  };
  const Row rows[] = {
      {0, 3, false, 0, 0},         // a span of 3 is not painted
      {0, 4, false, 0, 0},         // nor of 4
      {0, 5, true, 225, 1},
      {-50, 0, false, 0, 0},       // To ≤ 0
      {1000, 1100, false, 0, 0},   // From ≥ 1000
      {667, 1200, true, 405, 90},  // to the scale's end
      {-100, 1200, true, 225, 270},
  };
  for (const Row& r : rows) {
    TSectorSettings one;
    one.SetSector1From(r.from);
    one.SetSector1To(r.to);
    one.SetSector2From(2000);  // the others out of the way
    one.SetSector3From(2000);
    one.SetSector2To(2000);
    one.SetSector3To(2000);
    const auto p = RMeterSectorPies(one, 225, 270);
    ASSERT_EQ(p.size(), r.painted ? 1u : 0u) << r.from << ".." << r.to;
    if (r.painted) {
      EXPECT_EQ(p[0].AlphaFrom, r.alphaFrom) << r.from << ".." << r.to;
      EXPECT_EQ(p[0].Alpha, r.alpha) << r.from << ".." << r.to;
    }
  }
}

TEST(RMeterGeometry, MarksFlashingAndValueText) {
  EXPECT_EQ(RMeterMarkTriangle(50, 10, false), (std::vector<TPoint>{{50, 16}, {50, 1}, {44, 1}}));
  EXPECT_EQ(RMeterMarkTriangle(50, 10, true), (std::vector<TPoint>{{50, 16}, {50, 1}, {56, 1}}));
  const TRMeterOptions both = TRMeterOption::opOverflow | TRMeterOption::opLimit;
  EXPECT_TRUE(RMeterFlashing(both, 1001, false, false));
  EXPECT_TRUE(RMeterFlashing(both, -1, false, false));
  EXPECT_FALSE(RMeterFlashing(TRMeterOption::opLimit, 1001, false, false));
  EXPECT_TRUE(RMeterFlashing(TRMeterOption::opLimit, 500, true, false));
  EXPECT_FALSE(RMeterFlashing(both, 1000, false, false));
  EXPECT_EQ(RMeterFlashColor(1, clYellow, clRed), clRed);
  EXPECT_EQ(RMeterFlashColor(0, clYellow, clRed), clYellow);
  // Every "0" of the format is a "#" of the picture.
  // The picture's "." shows as the decimal comma ("###.#" with 12.34 is " 12,3").
  EXPECT_EQ(RMeterValueText("##0.0", 42), "42,0");
  EXPECT_EQ(RMeterValueText("##0.0", 100), "100,0");
  EXPECT_EQ(RMeterValueText("#0", 7), "7");
  // Shape 9 is shape 0.
  EXPECT_EQ(BuildArrowShape(9, Rect(0, 0, 80, 80)).Outline(), BuildArrowShape(0, Rect(0, 0, 80, 80)).Outline());
}

template <class Meter>
std::unique_ptr<Meter> MakeMeter(float value) {
  auto m = std::make_unique<Meter>();
  // Limits out of the way: a value beyond one makes the pointer blink.
  m->SetLimitLower(-1000);
  m->SetLimitUpper(1000);
  m->ParamChange(m.get());  // the scaling, as the board's settings writes compute it
  m->SetValue(value);       // first write: the geometry only
  m->SetValue(value);
  return m;
}

TPoint Halfway(const TRenderedGauge& r) {
  const TPoint p = r.Layout.Points.at("Pivot");
  const TPoint t = r.Layout.Points.at("Tip");
  return TPoint{(p.X + t.X) / 2, (p.Y + t.Y) / 2};
}

struct RMeter : ::testing::Test {
  ManualGaugeClock clock;
  void SetUp() override { ResetFlashTimer(); }
  void TearDown() override { ResetFlashTimer(); }
};

TEST_F(RMeter, The270MeterPointsTo225AndTo135Degrees) {
  auto m = MakeMeter<TAb270Meter>(0);
  TRenderedGauge r = RenderGauge(*m);
  AddToGallery(r.Picture, "ab270meter-normal");
  EXPECT_EQ(m->width(), 256);
  EXPECT_EQ(m->height(), 240);
  TPoint pivot = r.Layout.Points.at("Pivot");
  TPoint tip = r.Layout.Points.at("Tip");
  EXPECT_LT(tip.X, pivot.X);
  EXPECT_GT(tip.Y, pivot.Y);
  EXPECT_NEAR(pivot.X - tip.X, tip.Y - pivot.Y, 2);  // on the diagonal
  EXPECT_EQ(PixelAt(r.Picture, Halfway(r)), clLime);
  m->SetValue(100);
  r = RenderGauge(*m);
  tip = r.Layout.Points.at("Tip");
  EXPECT_GT(tip.X, pivot.X);
  EXPECT_GT(tip.Y, pivot.Y);
  EXPECT_NEAR(tip.X - pivot.X, tip.Y - pivot.Y, 2);
  EXPECT_EQ(PixelAt(r.Picture, Halfway(r)), clLime);
}

TEST_F(RMeter, The180MeterSweepsFromNineToThreeOClock) {
  auto m = MakeMeter<TAb180Meter>(0);
  TRenderedGauge r = RenderGauge(*m);
  AddToGallery(r.Picture, "ab180meter-normal");
  const TPoint pivot = r.Layout.Points.at("Pivot");
  TPoint tip = r.Layout.Points.at("Tip");
  EXPECT_LT(tip.X, pivot.X);
  EXPECT_EQ(tip.Y, pivot.Y);
  EXPECT_EQ(PixelAt(r.Picture, Halfway(r)), clLime);
  m->SetValue(100);
  r = RenderGauge(*m);
  tip = r.Layout.Points.at("Tip");
  EXPECT_GT(tip.X, pivot.X);
  EXPECT_EQ(tip.Y, pivot.Y);
  EXPECT_EQ(PixelAt(r.Picture, Halfway(r)), clLime);
  auto m120 = MakeMeter<TAb120Meter>(50);
  AddToGallery(RenderGauge(*m120).Picture, "ab120meter-normal");
}

// The three meters of the subclasses table, each through the control: its
// angles, size, scale steps and type, and where its pointer points at the
// bottom, the middle and the top of the scale (degrees clockwise from 12
// o'clock, measured from the pivot to the tip on the drawn meter).
TEST_F(RMeter, EveryMeterOfTheSubclassesTable) {
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TAbRMeter>()> make;
    int start, rot, width, height, steps;
    TMeterType type;
  };
  const Row rows[] = {
      {"120", [] { return std::unique_ptr<TAbRMeter>(new TAb120Meter); }, 300, 120, 256, 160, 5, TMeterType::Ab120Meter},
      {"180", [] { return std::unique_ptr<TAbRMeter>(new TAb180Meter); }, 270, 180, 256, 176, 5, TMeterType::Ab180Meter},
      {"270", [] { return std::unique_ptr<TAbRMeter>(new TAb270Meter); }, 225, 270, 256, 240, 10, TMeterType::Ab270Meter},
  };
  const auto pointsTo = [](const TRenderedGauge& r) {
    const TPoint p = r.Layout.Points.at("Pivot");
    const TPoint t = r.Layout.Points.at("Tip");
    const double a = std::atan2(t.X - p.X, p.Y - t.Y) * 180.0 / M_PI;
    return a < 0 ? a + 360.0 : a;
  };
  // The smaller distance between two directions.
  const auto apart = [](double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::unique_ptr<TAbRMeter> m = r.make();
    EXPECT_EQ(m->StartAngle, r.start);
    EXPECT_EQ(m->RotAngle, r.rot);
    EXPECT_EQ(m->width(), r.width);
    EXPECT_EQ(m->height(), r.height);
    EXPECT_EQ(m->ScaleSettings().Steps(), r.steps);
    EXPECT_EQ(m->MeterType, r.type);
    m->SetLimitLower(-1000);
    m->SetLimitUpper(1000);
    m->ParamChange(m.get());
    // The scale runs 0 ... 100: the bottom, the middle and the top.
    for (float value : {0.0f, 50.0f, 100.0f}) {
      m->SetValue(value);
      m->SetValue(value);
      const TRenderedGauge picture = RenderGauge(*m);
      const double expected = std::fmod(r.start + r.rot * value / 100.0, 360.0);
      EXPECT_LE(apart(pointsTo(picture), expected), 3.0) << value << ": points to " << pointsTo(picture);
    }
  }
}

TEST_F(RMeter, OverflowBlinksRedAndYellowAndStopsBackInside) {
  auto m = MakeMeter<TAb270Meter>(50);
  RenderGauge(*m);
  m->SetValue(150);  // above the scale
  EXPECT_TRUE(m->Flashing);
  ASSERT_EQ(FlashTimerEntries().size(), 1u);
  EXPECT_EQ(FlashTimerEntries()[0].Interval, 4);
  m->WMFlash(16, 1);
  TRenderedGauge r = RenderGauge(*m);
  EXPECT_EQ(m->PointerBrushColor(), clRed);
  EXPECT_EQ(PixelAt(r.Picture, Halfway(r)), clRed);
  AddToGallery(r.Picture, "ab270meter-alarm");
  m->WMFlash(32, 0);
  r = RenderGauge(*m);
  EXPECT_EQ(PixelAt(r.Picture, Halfway(r)), clYellow);
  m->SetValue(50);
  EXPECT_FALSE(m->Flashing);
  EXPECT_TRUE(FlashTimerEntries().empty());
  r = RenderGauge(*m);
  EXPECT_EQ(PixelAt(r.Picture, Halfway(r)), clLime);
  // Without opOverflow nothing blinks.
  m->SetOptions(kAllRMeterOptions & ~(TRMeterOption::opOverflow | TRMeterOption::opLimit));
  m->SetValue(150);
  EXPECT_FALSE(m->Flashing);
}

TEST_F(RMeter, FlashTicksAreIgnoredWhileHidden) {
  auto m = MakeMeter<TAb270Meter>(150);
  RenderGauge(*m);
  m->hide();
  m->WMFlash(16, 1);
  EXPECT_EQ(m->FlashColor, clRed);  // unchanged from its start
  m->WMFlash(16, 0);
  EXPECT_EQ(m->FlashColor, clRed);
}

TPoint RingPoint(const TRenderedGauge& r, double angle) {
  const TRect ring = r.Layout.Rects.at("Ring");
  const int width = r.Layout.Points.at("RingWidth").X;
  const TPoint c{ring.Left + ring.Width() / 2, ring.Top + ring.Height() / 2};
  const int radius = ring.Width() / 2 - width / 2;
  return RotatePoint(TPoint{c.X, c.Y - radius}, c, true, angle);
}

TEST_F(RMeter, SectorRingPaintsSectorsOfMoreThanFourPerMille) {
  auto m = MakeMeter<TAb270Meter>(10);  // the pointer and the marks out of the probes' way
  m->ResetMinMax();
  m->SectorSettings().SetSector2From(334);
  m->SectorSettings().SetSector2To(337);  // span 3: not painted
  m->SectorSettings().SetSector3To(1200);  // up to the scale's end
  m->Invalidate();
  const TRenderedGauge r = RenderGauge(*m);
  EXPECT_EQ(PixelAt(r.Picture, RingPoint(r, 225 + 45)), clYellow);  // sector 1's middle
  EXPECT_EQ(PixelAt(r.Picture, RingPoint(r, 225 + 135)), ColorToRGB(m->BevelInner().Color()));  // no sector 2
  EXPECT_EQ(PixelAt(r.Picture, RingPoint(r, 495 - 2)), clRed);  // sector 3 reaches the end
}

TEST_F(RMeter, ValueTextIsDrawnInTheUnitFontAlsoWithoutTheUnit) {
  auto m = MakeMeter<TAb180Meter>(42);
  m->SetOptions(kAllRMeterOptions & ~TRMeterOption::opUnit);
  m->FontUnit().SetSize(14);
  m->Invalidate();
  const TRenderedGauge r = RenderGauge(*m);
  EXPECT_EQ(m->SLastValue, "42,0");
  EXPECT_EQ(&m->ValueTextFont(), &m->FontUnit());
  const TTextSize s = MeasureText(m->FontUnit(), "42,0");
  EXPECT_EQ(m->LastValueRect.Height(), s.cy - 2);
  EXPECT_EQ(m->LastValueRect.Width(), s.cx);
  EXPECT_EQ(r.Layout.Rects.count("Unit"), 0u);
}

// A min or max text shorter than the one before leaves nothing of it: the
// moving picture equals a fresh full drawing in the old texts' areas.
template <class Meter>
void ShorterMinMaxTextsClearTheLongerOnes(const char* name) {
  SCOPED_TRACE(name);
  auto m = MakeMeter<Meter>(3);
  RenderGauge(*m);
  m->MinMax().StoreValues(243.2f, 243.2f);
  m->MinMaxChange(m.get());
  const TRenderedGauge longer = RenderGauge(*m);
  const TRect oldMin = longer.Layout.Rects.at("MinText"), oldMax = longer.Layout.Rects.at("MaxText");
  m->MinMax().StoreValues(0, 5);
  m->MinMaxChange(m.get());
  const TRenderedGauge shorter = RenderGauge(*m);
  EXPECT_LT(shorter.Layout.Rects.at("MinText").Width(), oldMin.Width());
  EXPECT_LT(shorter.Layout.Rects.at("MaxText").Width(), oldMax.Width());
  m->Invalidate();
  const TRenderedGauge fresh = RenderGauge(*m);
  EXPECT_EQ(DifferingPixels(shorter.Picture, fresh.Picture, oldMin), 0);
  EXPECT_EQ(DifferingPixels(shorter.Picture, fresh.Picture, oldMax), 0);
  // The texts were drawn at all.
  EXPECT_GT(DifferingPixels(longer.Picture, fresh.Picture, oldMin), 0);
}

TEST_F(RMeter, ShorterMinMaxTextsClearTheLongerOnesBefore) {
  ShorterMinMaxTextsClearTheLongerOnes<TAb120Meter>("120");
  ShorterMinMaxTextsClearTheLongerOnes<TAb180Meter>("180");
  ShorterMinMaxTextsClearTheLongerOnes<TAb270Meter>("270");
}

TEST_F(RMeter, AValueUpdateRepaintsNoStaticLayer) {
  auto m = MakeMeter<TAb270Meter>(10);
  RenderGauge(*m);
  EXPECT_EQ(m->StaticPaintCount(), 1);
  for (float v : {20.0f, 95.0f, 150.0f, -20.0f, 50.0f}) m->SetValue(v);
  m->WMFlash(1, 1);
  RenderGauge(*m);
  EXPECT_EQ(m->StaticPaintCount(), 1);
  m->resize(300, 280);
  RenderGauge(*m);
  EXPECT_EQ(m->StaticPaintCount(), 2);
  m->Loaded();  // settings changes now redraw
  m->ScaleSettings().SetSteps(4);
  RenderGauge(*m);
  EXPECT_EQ(m->StaticPaintCount(), 3);
}

TEST_F(RMeter, AMissingChannelNeitherMovesNorAlarmsAndIsCrossedOut) {
  auto m = MakeMeter<TAb270Meter>(50);
  int valueChanges = 0;
  m->OnValueChange = [&](TAbObject*) { ++valueChanges; };
  m->SetChannelPresent(false);
  m->SetValue(150);
  EXPECT_EQ(valueChanges, 0);
  EXPECT_EQ(m->PPT, 500);
  EXPECT_FALSE(m->Flashing);
  const TRenderedGauge r = RenderGauge(*m);
  AddToGallery(r.Picture, "ab270meter-missing-channel");
  const TColor c = PixelAt(r.Picture, {m->width() / 2, m->height() / 2});
  EXPECT_EQ(GetGValue(c), 0);
  EXPECT_EQ(GetBValue(c), 0);
}

TEST_F(RMeter, TooSmallDrawsFramesAndCaptionsOnly) {
  auto m = MakeMeter<TAb270Meter>(50);
  m->FixWidthHeightRatio = false;
  m->resize(30, 45);
  RenderGauge(*m);
  EXPECT_TRUE(m->isToSmall);
  m->SetValue(150);
  EXPECT_TRUE(m->Flashing);
  m->WMFlash(16, 0);  // ignored
  EXPECT_EQ(m->FlashColor, clRed);
}


}  // namespace RMeterTestFile
