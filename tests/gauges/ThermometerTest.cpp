// The thermometer: column, mirrored scales, markers and value box.
#include <gtest/gtest.h>

#include <memory>

#include "gauges/AbThermometer.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace ThermometerTestFile {


// Loaded() is not called here, so the update bracket is still open on return. A test that relies
// on a settings change causing a redraw has to call Loaded() itself.
std::unique_ptr<TAbThermometer> MakeThermometer(float value) {
  auto t = std::make_unique<TAbThermometer>();
  t->SetLimitLower(-1000);
  t->SetLimitUpper(1000);
  t->ParamChange(t.get());
  t->SetValue(value);
  t->SetValue(value);
  return t;
}

// The clock is a fixture member, so it exists before a test body creates its gauge and outlives
// that gauge.
struct Thermometer : ::testing::Test {
  ManualGaugeClock clock;
};

TEST_F(Thermometer, StartsAtMinusFortyToSixtyDegrees) {
  auto t = MakeThermometer(10);
  EXPECT_EQ(t->width(), 108);
  EXPECT_EQ(t->height(), 176);
  EXPECT_FLOAT_EQ(t->SignalSettings().ValueFrom(), -40.0f);
  EXPECT_FLOAT_EQ(t->SignalSettings().ValueTo(), 60.0f);
  EXPECT_EQ(t->SignalSettings().ValueUnit(), "\xB0" "C");
  // 10 lies halfway along the scale: (10 + 40) / 100 of 1000 is 500.
  EXPECT_EQ(t->PPT, 500);
  EXPECT_EQ(t->UpdateCount(), 1);  // built in code: the bracket stays open
}

TEST_F(Thermometer, ColumnRisesToTheValueBetweenTwoScales) {
  auto t = MakeThermometer(10);
  t->resize(120, 260);
  t->SetValue(10);
  const TRenderedGauge r = RenderGauge(*t);
  AddToGallery(r.Picture, "abthermometer-normal");
  const TRect bar = r.Layout.Rects.at("Bar");
  const TPoint level = r.Layout.Points.at("Level");
  // Just below the level the column is filled; near its top it still shows the empty colour.
  EXPECT_EQ(PixelAt(r.Picture, {level.X, level.Y + 3}), clBlue);
  EXPECT_EQ(PixelAt(r.Picture, {level.X, bar.Top + 2}), ColorToRGB(clBtnFace));
  // Labels on both sides of the column, the first of each at the top.
  ASSERT_EQ(r.Layout.Labels.size(), 12u);
  EXPECT_EQ(r.Layout.Labels[0].Text, "60");
  // The twelve labels are two runs of six: index 0 starts the left scale and index 6 the right
  // one.
  EXPECT_LT(r.Layout.Labels[0].Box.Right, bar.Left);
  EXPECT_GT(r.Layout.Labels[6].Box.Left, bar.Right);
  ASSERT_EQ(r.Layout.Points.count("MinMarker"), 1u);
}

TEST_F(Thermometer, HiddenMarkersKeepColumnAndScales) {
  auto t = MakeThermometer(10);
  t->resize(120, 260);
  t->SetValue(10);
  t->MinMax().SetMinVisible(false);
  t->MinMax().SetMaxVisible(false);
  // The bracket is still open, so the test asks for the repaint itself and does not count on the
  // two setters for it.
  t->Invalidate();
  const TRenderedGauge r = RenderGauge(*t);
  EXPECT_EQ(r.Layout.Points.count("MinMarker"), 0u);
  EXPECT_EQ(r.Layout.Points.count("MaxMarker"), 0u);
  EXPECT_EQ(r.Layout.Labels.size(), 12u);
  const TPoint level = r.Layout.Points.at("Level");
  EXPECT_EQ(PixelAt(r.Picture, {level.X, level.Y + 3}), clBlue);
}

TEST_F(Thermometer, TooSmallDrawsFramesCaptionsAndValueBoxOnly) {
  auto t = MakeThermometer(10);
  t->resize(108, 60);
  const TRenderedGauge r = RenderGauge(*t);
  AddToGallery(r.Picture, "abthermometer-too-small");
  EXPECT_TRUE(t->isToSmall);
  // The missing "Column" entry shows that the column was skipped, while the value box is still
  // laid out.
  EXPECT_EQ(r.Layout.Rects.count("Column"), 0u);
  EXPECT_EQ(r.Layout.Rects.count("ValueText"), 1u);
  EXPECT_TRUE(r.Layout.Labels.empty());
}

TEST_F(Thermometer, AValueUpdateRepaintsNoStaticLayer) {
  auto t = MakeThermometer(10);
  RenderGauge(*t);
  // 80 lies above the scale's end of 60, so a value off the scale must not cost a static repaint
  // either.
  for (float v : {-30.0f, 55.0f, 80.0f}) t->SetValue(v);
  RenderGauge(*t);
  EXPECT_EQ(t->StaticPaintCount(), 1);
  t->Loaded();  // once wired, a settings change redraws once
  t->ScaleSettings().SetSteps(4);
  RenderGauge(*t);
  // The second render must reuse the layer: one settings change and two renders add just one to
  // the count.
  RenderGauge(*t);
  EXPECT_EQ(t->StaticPaintCount(), 2);
  t->SetChannelPresent(false);
  AddToGallery(RenderGauge(*t).Picture, "abthermometer-missing-channel");
}


}  // namespace ThermometerTestFile
