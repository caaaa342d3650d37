// The picture harness on a control made of the shared look settings: rendered
// offscreen, probed at the positions of its own layout, added to the gallery.
#include <gtest/gtest.h>

#include <QApplication>

#include "gauges/GaugeDrawing.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"
#include "TestGauge.h"

namespace HarnessTestFile {


struct Harness : ::testing::Test {
  ManualGaugeClock clock;
  TTestGauge g;

  void SetUp() override {
    ResetFlashTimer();
    g.resize(360, 150);
    g.ParamChange(&g);  // the scaling, as the board's settings writes compute it
    g.SetValue(50);     // first write: the geometry only
    g.SetValue(50);
  }
  void TearDown() override { ResetFlashTimer(); }
};

// Probes the LED slotRects of the control's layout: lit slotRects in the bar colour,
// the others in the background, where no text pixel lies over them.
void ExpectLedSlots(TTestGauge& g, const TRenderedGauge& r) {
  const TRect bar = r.Layout.Rects.at("Bar");
  const auto& slotRects = r.Layout.RectLists.at("LedSlots");
  const std::size_t lit = r.Layout.RectLists.at("LedLit").size();
  const QImage text = g.Bar.ValueTextImage(bar.Width(), bar.Height());
  ASSERT_FALSE(slotRects.empty());
  int probed = 0;
  for (std::size_t i = 0; i < slotRects.size(); ++i) {
    const TPoint c = Centre(slotRects[i]);
    for (int y = slotRects[i].Top; y < slotRects[i].Bottom; ++y) {
      if (FromQColor(text.pixelColor(c.X - bar.Left, y - bar.Top)) != clBlack) continue;
      EXPECT_EQ(PixelAt(r.Picture, {c.X, y}), i < lit ? clLime : clBlack) << "slot " << i << " y " << y;
      ++probed;
      break;
    }
  }
  EXPECT_GT(probed, static_cast<int>(slotRects.size()) / 2);
}

TEST_F(Harness, RendersBevelGradientLedBarPointerAndScale) {
  const TRenderedGauge r = RenderGauge(g);
  AddToGallery(r.Picture, "foundation-test-gauge");
  ASSERT_EQ(r.Picture.size(), QSize(360, 150));
  EXPECT_EQ(g.PPT, 500);

  // Bevel: outer line, first raised frame, surface gradient from top to bottom.
  const TRect outer = r.Layout.Rects.at("Outer");
  const TRect surface = r.Layout.Rects.at("Surface");
  EXPECT_EQ(PixelAt(r.Picture, {outer.Left, outer.Top}), clBlack);
  EXPECT_EQ(PixelAt(r.Picture, {outer.Left + 1, outer.Top + 10}), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(r.Picture, {outer.Right - 2, outer.Top + 10}), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(r.Picture, {surface.Left, surface.Top}), RGBColor(226, 226, 226));
  EXPECT_EQ(PixelAt(r.Picture, {surface.Left, surface.Bottom - 1}), RGBColor(143, 143, 143));

  // LED bar: 13 of its slotRects lit at half scale for a 101-pixel bar; here as
  // many as its own layout says, 4 pixels a slot.
  const TRect bar = r.Layout.Rects.at("Bar");
  EXPECT_EQ(r.Layout.RectLists.at("LedLit").size(),
            static_cast<std::size_t>(RoundOr(500.0 * bar.Width() / 4000.0, 0)));
  ExpectLedSlots(g, r);

  // Pointer at 12 o'clock for half scale: the brush colour halfway to its tip.
  const TPoint pivot = r.Layout.Points.at("Pivot");
  const TPoint tip = r.Layout.Points.at("Tip");
  EXPECT_EQ(tip.X, pivot.X);
  EXPECT_LT(tip.Y, pivot.Y);
  EXPECT_EQ(PixelAt(r.Picture, {pivot.X, (pivot.Y + tip.Y) / 2}), clLime);
  EXPECT_EQ(PixelAt(r.Picture, {pivot.X, pivot.Y}), clBlack);  // the centre disc

  // Scale: every label box holds dark text pixels on the light surface.
  ASSERT_EQ(r.Layout.Labels.size(), 5u);
  EXPECT_EQ(r.Layout.Labels.front().Text, "0");
  EXPECT_EQ(r.Layout.Labels.back().Text, "100");
  for (const TScaleLabel& label : r.Layout.Labels) {
    int dark = 0;
    for (int x = label.Box.Left; x < label.Box.Right; ++x) {
      for (int y = label.Box.Top; y < label.Box.Bottom; ++y) {
        if (qGray(r.Picture.pixel(x, y)) < 80) ++dark;
      }
    }
    EXPECT_GT(dark, 0) << label.Text;
  }
}

TEST_F(Harness, APointerTurnsWithTheValue) {
  g.SetValue(0);
  const TRenderedGauge r = RenderGauge(g);
  const TPoint pivot = r.Layout.Points.at("Pivot");
  const TPoint tip = r.Layout.Points.at("Tip");
  // 225°: lower left of the pivot, on the diagonal.
  EXPECT_LT(tip.X, pivot.X);
  EXPECT_GT(tip.Y, pivot.Y);
  EXPECT_NEAR(pivot.X - tip.X, tip.Y - pivot.Y, 1);
  const TPoint half{(pivot.X + tip.X) / 2, (pivot.Y + tip.Y) / 2};
  EXPECT_EQ(PixelAt(r.Picture, half), clLime);
  AddToGallery(r.Picture, "foundation-test-gauge-zero");
}

TEST_F(Harness, AValueUpdateRepaintsNoStaticLayer) {
  RenderGauge(g);
  EXPECT_EQ(g.StaticPaintCount(), 1);
  g.SetValue(70);
  g.SetValue(80);
  const TRenderedGauge r = RenderGauge(g);
  EXPECT_EQ(g.StaticPaintCount(), 1);
  EXPECT_EQ(g.PPT, 800);
  ExpectLedSlots(g, r);
  EXPECT_EQ(r.Layout.RectLists.at("LedLit").size(),
            static_cast<std::size_t>(RoundOr(800.0 * r.Layout.Rects.at("Bar").Width() / 4000.0, 0)));
  g.resize(400, 160);
  RenderGauge(g);
  EXPECT_EQ(g.StaticPaintCount(), 2);
}

TEST_F(Harness, AMissingChannelIsCrossedOutInMaskMode) {
  g.SetChannelPresent(false);
  const TRenderedGauge r = RenderGauge(g);
  AddToGallery(r.Picture, "foundation-test-gauge-missing-channel");
  // On the line from the top-right to the bottom-left corner only the red of
  // what lies beneath is left.
  const TRect outer = r.Layout.Rects.at("Outer");
  for (int k = 1; k < 4; ++k) {
    const TPoint p{outer.Right - outer.Width() * k / 4, outer.Height() * k / 4};
    const TColor c = PixelAt(r.Picture, p);
    EXPECT_EQ(GetGValue(c), 0) << p.X << "," << p.Y;
    EXPECT_EQ(GetBValue(c), 0) << p.X << "," << p.Y;
  }
  g.SetChannelPresent(true);
  const TRenderedGauge back = RenderGauge(g);
  const TPoint mid{outer.Right - outer.Width() / 4, outer.Height() / 4};
  EXPECT_NE(GetGValue(PixelAt(back.Picture, mid)), 0);
}

TEST_F(Harness, FontsScaleWithTheControl) {
  RenderGauge(g);  // the first layout fixes the fonts' sizes
  ASSERT_NE(g.FontSizeController(), nullptr);
  EXPECT_EQ(g.FontSizeController()->FontList.size(), 3u);  // own, bar and scale fonts
  g.resize(720, 300);
  RenderGauge(g);
  EXPECT_EQ(g.Scale.Font().Size(), 20);
  EXPECT_EQ(g.Font().Size(), 16);
}

TEST_F(Harness, HintsBecomeToolTipsWithLineBreaks) {
  g.SignalSettings().SetName1("Oil");
  g.SetHintOptions(hoAutoHint | hoValue | hoName1);
  g.SetValue(20);
  EXPECT_EQ(g.toolTip().toStdString(), "Value= 20.0 %\nOil");
}

TEST_F(Harness, KeepsItsWidthToHeightRatioOnceKnown) {
  TTestGauge fixed;
  fixed.FixWidthHeightRatio = true;
  fixed.resize(200, 100);
  fixed.show();
  fixed.CalcLayout();  // ratio 2
  EXPECT_FLOAT_EQ(fixed.WidthHeightRatio, 2.0f);
  fixed.resize(300, 120);
  EXPECT_EQ(fixed.width(), 240);
}


}  // namespace HarnessTestFile
