// Bar gauges: arrows, markers and labels, growth to the minimum size, and
// the bar's XOR value text, probed at the layout's positions.
#include <gtest/gtest.h>

#include <memory>

#include "gauges/AbHBar.h"
#include "gauges/AbVBar.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace BarTestFile {


// The third colour argument belongs to the high end and the fourth to the low end. Only the
// exceeded end gets its colour; the other gets clBtnFace, the colour of an arrow that is off.
TEST(BarGeometry, ArrowColoursAndMarkerTexts) {
  const TArrowColors below = BarArrowColors(0, 1, clYellow, clRed);
  EXPECT_EQ(below.Low, clRed);
  EXPECT_EQ(below.High, clBtnFace);
  const TArrowColors above = BarArrowColors(1000, 0, clYellow, clRed);
  EXPECT_EQ(above.Low, clBtnFace);
  EXPECT_EQ(above.High, clYellow);
  // "##0.0" becomes "###.#" (shown with the picture's decimal comma).
  EXPECT_EQ(BarMarkerText("##0.0", 12.5), "12,5");
  EXPECT_EQ(BarMarkerText("##0.0", 100), "100,0");
}

// The limits lie far outside the values used here. They do not decide about the arrows: -10 and
// 150 are within them and still count as exceeded, because the bar's own range ends at 0 and 100.
// So a value of 50 fills half the bar.
std::unique_ptr<TAbHBar> MakeBar(float value, int w = 220, int h = 150) {
  auto b = std::make_unique<TAbHBar>();
  b->resize(w, h);
  b->SetLimitLower(-1000);
  b->SetLimitUpper(1000);
  b->ParamChange(b.get());
  b->SetValue(value);
  b->SetValue(value);
  return b;
}

// The flash timer's entries are shared by all gauges of the process, and the tests count them.
// They are cleared before and after each test so that no entry of another test is counted. The
// vertical bar's tests use this fixture too.
struct HBar : ::testing::Test {
  ManualGaugeClock clock;
  void SetUp() override { ResetFlashTimer(); }
  void TearDown() override { ResetFlashTimer(); }
};

TEST_F(HBar, BuiltInCodeItKeepsItsUpdateBracketOpenAndStillPaints) {
  auto b = MakeBar(50);
  // The count of 1 means that one update bracket is still open; painting must not wait for it to
  // close.
  EXPECT_EQ(b->UpdateCount(), 1);
  const TRenderedGauge r = RenderGauge(*b);
  AddToGallery(r.Picture, "abhbar-normal");
  const TRect bar = r.Layout.Rects.at("Bar");
  // Half the bar lit in its colour, the other half in the background.
  EXPECT_EQ(PixelAt(r.Picture, {bar.Left + bar.Width() / 8, bar.Top + 1}), clLime);
  EXPECT_EQ(PixelAt(r.Picture, {bar.Right - bar.Width() / 8, bar.Top + 1}), clBlack);
}

// Painting itself resizes the widget, so the sizes are read after RenderGauge. The second bar
// keeps auto size on and shows the starting size, 80 x 144, which the first one must exceed.
TEST_F(HBar, WithoutAutoSizeASmallBarGrowsOnItsFirstPaint) {
  auto grows = std::make_unique<TAbHBar>();
  grows->SetAutoSize(false);
  RenderGauge(*grows);
  const TTextSize need = grows->MinimumSize();
  EXPECT_GE(grows->width(), need.cx);
  EXPECT_GE(grows->height(), need.cy);
  EXPECT_GT(grows->width(), 80);
  auto keeps = std::make_unique<TAbHBar>();
  RenderGauge(*keeps);
  EXPECT_EQ(keeps->width(), 80);
  EXPECT_EQ(keeps->height(), 144);
}

TEST_F(HBar, TheArrowOfTheExceededEndBlinks) {
  auto b = MakeBar(50);
  RenderGauge(*b);
  b->SetValue(-10);
  // A bar outside its range has exactly one entry in the flash timer, which the tests use as the
  // sign of an alarm.
  ASSERT_EQ(FlashTimerEntries().size(), 1u);
  // The flash message is delivered by hand, so the arrow's phase does not depend on a running
  // timer.
  b->WMFlash(16, 1);
  TRenderedGauge r = RenderGauge(*b);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("LowArrow")), clRed);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("HighArrow")), ColorToRGB(clBtnFace));
  AddToGallery(r.Picture, "abhbar-alarm");
  // The bar goes straight from below its range to above it, so the low arrow must go out while the
  // high one lights up.
  b->SetValue(150);
  b->WMFlash(32, 0);
  r = RenderGauge(*b);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("LowArrow")), ColorToRGB(clBtnFace));
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("HighArrow")), clYellow);
  // Back in range, the entry is gone at once, and the next paint shows the arrow off without
  // another flash message.
  b->SetValue(50);
  EXPECT_TRUE(FlashTimerEntries().empty());
  r = RenderGauge(*b);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("HighArrow")), ColorToRGB(clBtnFace));
}

TEST_F(HBar, SwitchingOverflowOffAndOnDuringAnOverflow) {
  auto b = MakeBar(150);
  ASSERT_EQ(FlashTimerEntries().size(), 1u);
  // Taking the option away ends a running alarm, and giving it back starts it again, both without
  // a new value.
  b->SetOptions(kAllHBarOptions & ~THBarOption::opOverflow);
  EXPECT_TRUE(FlashTimerEntries().empty());
  b->SetOptions(kAllHBarOptions);
  EXPECT_EQ(FlashTimerEntries().size(), 1u);
}

TEST_F(HBar, MarkerLabelsShowMinimumAndMaximum) {
  auto b = MakeBar(20);
  // The first value was 20, so minimum and maximum are now 20 and 80, and the minimum's label must
  // stand further left.
  b->SetValue(80);
  const TRenderedGauge r = RenderGauge(*b);
  ASSERT_EQ(r.Layout.Rects.count("MinLabel"), 1u);
  ASSERT_EQ(r.Layout.Rects.count("MaxLabel"), 1u);
  EXPECT_LT(r.Layout.Rects.at("MinLabel").Left, r.Layout.Rects.at("MaxLabel").Left);
  // The max label is filled in its sector's colour (80 % is in sector 3).
  const TRect max = r.Layout.Rects.at("MaxLabel");
  // Probed three pixels inside the right edge, to meet the label's fill and not its text.
  EXPECT_EQ(PixelAt(r.Picture, {max.Right - 3, max.Top + max.Height() / 2}), clRed);
}

TEST_F(HBar, AMinMaxChangeAloneRedrawsNothing) {
  auto b = MakeBar(50);
  b->Loaded();
  const QImage before = RenderGauge(*b).Picture;
  // Read after the first rendering, so the paint that belongs to it is already counted.
  const int paints = b->StaticPaintCount();
  b->MinMax().SetMaxColor(clBlue);
  b->MinMax().SetMinVisible(false);
  const QImage after = RenderGauge(*b).Picture;
  EXPECT_EQ(b->StaticPaintCount(), paints);
  // The picture stays the same to the pixel: the new colour and the hidden minimum do not show
  // through these calls alone.
  EXPECT_TRUE(before == after);
}

TEST_F(HBar, XorValueTextShowsTheInverseOverTheLitBarAndTheBackground) {
  auto b = MakeBar(50);
  b->BarSettings().SetOptions(opValue);
  b->BarSettings().Font().SetSize(11);
  b->BarSettings().Font().SetStyle(fsBold);
  b->SetValue(50);
  const TRenderedGauge r = RenderGauge(*b);
  const TRect bar = r.Layout.Rects.at("Bar");
  // The text alone, drawn at the bar's size, serves as a mask: its pixel (x, y) lies at (bar.Left
  // + x, bar.Top + y) in the rendered gauge.
  const QImage text = b->BarSettings().ValueTextImage(bar.Width(), bar.Height());
  const int litEnd = bar.Left + bar.Width() / 2;
  int lit = 0, unlit = 0;
  for (int x = 0; x < bar.Width(); ++x) {
    for (int y = 0; y < bar.Height(); ++y) {
      // Only fully white pixels count; the blended ones at the edges of the letters would give
      // mixed colours.
      if (FromQColor(text.pixelColor(x, y)) != clWhite) continue;
      const TColor c = PixelAt(r.Picture, {bar.Left + x, bar.Top + y});
      // The columns litEnd - 1 and litEnd are left out, since rounding decides on which side of
      // the edge they fall.
      if (bar.Left + x < litEnd - 1) {
        // White XOR lime is 0xFFFFFF ^ 0x00FF00, which leaves red and blue, so fuchsia. Over the
        // black background white stays white.
        EXPECT_EQ(c, clFuchsia);
        ++lit;
      } else if (bar.Left + x > litEnd) {
        EXPECT_EQ(c, clWhite);
        ++unlit;
      }
    }
  }
  // Both counts must be above zero, or the loop could pass without having compared a pixel on that
  // side.
  EXPECT_GT(lit, 0);
  EXPECT_GT(unlit, 0);
}

TEST_F(HBar, AValueUpdateRepaintsNoStaticLayerAndAMissingChannelIsCrossedOut) {
  auto b = MakeBar(50);
  RenderGauge(*b);
  // The values include 150, so going into an overflow and out of it must leave the static layer
  // alone too. The single static paint counted below is that of the first rendering.
  for (float v : {10.0f, 90.0f, 150.0f, 40.0f}) b->SetValue(v);
  RenderGauge(*b);
  EXPECT_EQ(b->StaticPaintCount(), 1);
  b->SetChannelPresent(false);
  const TRenderedGauge r = RenderGauge(*b);
  AddToGallery(r.Picture, "abhbar-missing-channel");
  // The strokes that cross out the gauge meet in the middle of the widget, so the probe goes
  // there.
  const TColor c = PixelAt(r.Picture, {b->width() / 2, b->height() / 2});
  EXPECT_EQ(GetGValue(c), 0);
  EXPECT_EQ(GetBValue(c), 0);
}

// The upright counterpart of MakeBar, with the same limits and the same range from 0 to 100.
std::unique_ptr<TAbVBar> MakeVBar(float value) {
  auto b = std::make_unique<TAbVBar>();
  b->resize(110, 260);
  b->SetLimitLower(-1000);
  b->SetLimitUpper(1000);
  b->ParamChange(b.get());
  b->SetValue(value);
  b->SetValue(value);
  return b;
}

TEST_F(HBar, VerticalBarFillsFromTheBottomAndBlinksTheExceededEnd) {
  auto b = MakeVBar(50);
  EXPECT_EQ(b->UpdateCount(), 1);
  TRenderedGauge r = RenderGauge(*b);
  AddToGallery(r.Picture, "abvbar-normal");
  const TRect bar = r.Layout.Rects.at("Bar");
  // Pixel rows count downwards, so the lit part is probed an eighth of the height above Bottom and
  // the dark part an eighth below Top.
  EXPECT_EQ(PixelAt(r.Picture, {bar.Left + 1, bar.Bottom - bar.Height() / 8}), clLime);
  EXPECT_EQ(PixelAt(r.Picture, {bar.Left + 1, bar.Top + bar.Height() / 8}), clBlack);
  // As in the horizontal bar, one value on each side of the range: -5 lights the bottom arrow and
  // 120 the top one, while the other goes back to clBtnFace.
  b->SetValue(-5);
  b->WMFlash(16, 1);
  r = RenderGauge(*b);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("BottomArrow")), clRed);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("TopArrow")), ColorToRGB(clBtnFace));
  AddToGallery(r.Picture, "abvbar-alarm");
  b->SetValue(120);
  b->WMFlash(32, 0);
  r = RenderGauge(*b);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("TopArrow")), clYellow);
  EXPECT_EQ(PixelAt(r.Picture, r.Layout.Points.at("BottomArrow")), ColorToRGB(clBtnFace));
  ASSERT_EQ(r.Layout.Rects.count("MaxLabel"), 1u);
  b->SetChannelPresent(false);
  AddToGallery(RenderGauge(*b).Picture, "abvbar-missing-channel");
}

// The range texts stand in a strip below the value box, which would cover
// the upper one, also at the size the board places a bar (67 x 220 on its
// 16-pixel grid, 79 x 223).
TEST_F(HBar, VerticalBarsValueBoxLeavesTheUpperRangeTextFree) {
  for (const TTextSize size : {TTextSize{79, 223}, TTextSize{110, 260}}) {
    SCOPED_TRACE(size.cx);
    auto b = MakeVBar(50);
    // MakeVBar always starts at 110 x 260, so the smaller size is set afterwards, before the first
    // rendering.
    b->resize(size.cx, size.cy);
    const TRenderedGauge r = RenderGauge(*b);
    AddToGallery(r.Picture, "abvbar-range-" + std::to_string(size.cx));
    ASSERT_EQ(r.Layout.Rects.count("RangeStrip"), 1u);
    const TRect strip = r.Layout.Rects.at("RangeStrip");
    EXPECT_FALSE(Overlap(strip, r.Layout.Rects.at("ValueBox")));
    // The text is checked apart from its box, because it has a rectangle of its own in the layout.
    EXPECT_FALSE(Overlap(strip, r.Layout.Rects.at("ValueText")));
    // The strip reaches from below the box down to the bar's bottom.
    EXPECT_LE(strip.Top, r.Layout.Rects.at("Bar").Top);
    EXPECT_GE(strip.Bottom, r.Layout.Rects.at("Bar").Bottom);
  }
}

// A minimum and maximum close together: their labels, which reach towards
// each other, do not overlap and stay in the strip above the bar.
TEST_F(HBar, MarkerLabelsOfCloseMinimumAndMaximumDoNotOverlap) {
  // The bar is at most 220 pixels wide for a range of 100, so 50.5 lies about one pixel from 50,
  // and 53 at most seven. With 50.0 minimum and maximum are the same, and the labels must still
  // stand side by side.
  for (const float second : {50.0f, 50.5f, 53.0f}) {
    SCOPED_TRACE(second);
    auto b = MakeBar(50);
    b->SetValue(second);
    const TRenderedGauge r = RenderGauge(*b);
    ASSERT_EQ(r.Layout.Rects.count("MinLabel"), 1u);
    ASSERT_EQ(r.Layout.Rects.count("MaxLabel"), 1u);
    const TRect low = r.Layout.Rects.at("MinLabel"), high = r.Layout.Rects.at("MaxLabel");
    EXPECT_FALSE(Overlap(low, high));
    EXPECT_LT(low.Left, high.Left);
    // Moving the labels apart must not push either of them over the side edges of the drawing
    // buffer.
    const TRect buffer = r.Layout.Rects.at("Buffer");
    EXPECT_GE(low.Left, buffer.Left);
    EXPECT_LE(high.Right, buffer.Right);
  }
}

TEST_F(HBar, VerticalBarGrowsWithoutAutoSizeAndKeepsItsSizeWithIt) {
  auto grows = std::make_unique<TAbVBar>();
  grows->SetAutoSize(false);
  // Smaller than the minimum in both directions, so width and height both have to grow.
  grows->resize(20, 50);
  RenderGauge(*grows);
  EXPECT_GE(grows->width(), grows->MinimumSize().cx);
  EXPECT_GE(grows->height(), grows->MinimumSize().cy);
  auto keeps = std::make_unique<TAbVBar>();
  RenderGauge(*keeps);
  // The starting size of a vertical bar, kept because auto size is on.
  EXPECT_EQ(keeps->width(), 67);
  EXPECT_EQ(keeps->height(), 220);
}


}  // namespace BarTestFile
