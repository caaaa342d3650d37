// The value indicator: its colour per sector, its size and its repaints.
#include <gtest/gtest.h>

#include <memory>

#include "gauges/AbValueInd.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace ValueIndTestFile {


// Checks the value indicator on two levels: the plain function that picks a text colour when a
// sector is entered, and whole gauges that are written to, rendered and measured. MakeInd builds
// each gauge with its scaling computed, and the fixture puts a manual clock under it. The first
// value written only records the geometry, so tests that look at colours write twice.
// StaticPaintCount tells whether a render redrew the static layer or reused it.
TEST(ValueIndGeometry, ColourOnEnteringASector) {
  EXPECT_EQ(ValueIndSectorColor(true, false, false, true, clBlue), clYellow);
  EXPECT_EQ(ValueIndSectorColor(false, true, false, true, clBlue), clLime);
  EXPECT_EQ(ValueIndSectorColor(false, false, true, true, clBlue), clRed);
  EXPECT_EQ(ValueIndSectorColor(false, false, true, false, clBlue), clBlue);  // leaving: unchanged
}

std::unique_ptr<TAbValueInd> MakeInd() {
  auto v = std::make_unique<TAbValueInd>();
  v->ParamChange(v.get());
  return v;
}

struct ValueInd : ::testing::Test {
  ManualGaugeClock clock;
};

TEST_F(ValueInd, TextColourFollowsTheSectorsEntered) {
  auto v = MakeInd();
  v->SetValue(50);  // first write: the geometry
  struct Step {
    float value;
    TColor colour;
  };
  // The step from 90 to 10 skips the middle sector. The model reports entering sector 1 before
  // leaving sector 3, so yellow survives only because a leaving event does not touch the colour.
  const Step steps[] = {{50, clLime}, {90, clRed}, {50, clLime}, {90, clRed}, {10, clYellow}, {60, clLime}};
  for (const Step& s : steps) {
    v->SetValue(s.value);
    EXPECT_EQ(v->FontValue().Color(), s.colour) << s.value;
  }
  const TRenderedGauge r = RenderGauge(*v);
  AddToGallery(r.Picture, "abvalueind-normal");
}

TEST_F(ValueInd, AReplacedSectorHandlerKeepsTheLastColour) {
  auto v = MakeInd();
  v->SetValue(90);
  v->SetValue(90);
  EXPECT_EQ(v->FontValue().Color(), clRed);
  int calls = 0;
  // The colour is set through this event, so assigning another handler replaces the gauge's own
  // colouring: the event still fires, but the text stays red.
  v->OnSectorChange = [&](TAbObject*, bool, bool, bool, bool) { ++calls; };
  v->SetValue(10);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(v->FontValue().Color(), clRed);
}

TEST_F(ValueInd, MadeInCodeItKeepsItsSizeUntilFirstResizedThenGrowsToFit) {
  auto v = MakeInd();
  v->SetValue(42);
  v->SetValue(42);
  RenderGauge(*v);
  EXPECT_EQ(v->width(), 128);
  EXPECT_EQ(v->height(), 16);
  EXPECT_FALSE(v->BAllowResize);
  v->resize(130, 17);
  RenderGauge(*v);
  const TTextSize need = v->MinimumSize();
  EXPECT_EQ(v->width(), std::max(130, need.cx));
  EXPECT_EQ(v->height(), std::max(17, need.cy));
  // 17 pixels are too low for the content, so the height must come from MinimumSize and not from
  // the resize.
  EXPECT_GT(v->height(), 17);
  const TRenderedGauge r = RenderGauge(*v);
  AddToGallery(r.Picture, "abvalueind-grown");
  EXPECT_EQ(r.Picture.height(), v->height());
  // The value box holds the value on the box's colour.
  const TRect text = r.Layout.Rects.at("ValueText");
  EXPECT_EQ(PixelAt(r.Picture, {text.Left, text.Top}), clBlack);
}

TEST_F(ValueInd, AutoSizeFontValueAndOptionsRepaintAtOnce) {
  auto v = MakeInd();
  RenderGauge(*v);
  EXPECT_EQ(v->StaticPaintCount(), 1);
  // Each setter below must cost exactly one static repaint, seen at the next render.
  v->SetOptions(kAllValueIndOptions & ~TValueIndOption::opUnit);
  RenderGauge(*v);
  EXPECT_EQ(v->StaticPaintCount(), 2);
  v->SetAutoSize(true);
  RenderGauge(*v);
  EXPECT_EQ(v->StaticPaintCount(), 3);
  TGaugeFont f("Arial", 12, clAqua);
  v->SetFontValue(f);
  RenderGauge(*v);
  EXPECT_EQ(v->StaticPaintCount(), 4);
  EXPECT_EQ(v->FontValue().Size(), 12);
  // Value updates repaint no static layer.
  for (float x : {10.0f, 50.0f, 95.0f}) v->SetValue(x);
  RenderGauge(*v);
  EXPECT_EQ(v->StaticPaintCount(), 4);
}

TEST_F(ValueInd, AMissingChannelIsCrossedOut) {
  auto v = MakeInd();
  v->resize(160, 60);
  v->SetChannelPresent(false);
  const TRenderedGauge r = RenderGauge(*v);
  AddToGallery(r.Picture, "abvalueind-missing-channel");
  // The centre lies on the cross. Only green and blue are checked, which leaves the strength of
  // red open.
  const TColor c = PixelAt(r.Picture, {v->width() / 2, v->height() / 2});
  EXPECT_EQ(GetGValue(c), 0);
  EXPECT_EQ(GetBValue(c), 0);
}


}  // namespace ValueIndTestFile
