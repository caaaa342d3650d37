// Look settings: bevels, bars and scales.
#include <gtest/gtest.h>

#include <string>

#include "gauges/AbSBevel.h"
#include "gauges/BarSettings.h"
#include "gauges/ScaleSettings.h"

namespace LookSettingsTestFile {


// Returns a plain RGB value, so expected system colours such as clBtnFace have to go through
// ColorToRGB before they are compared.
TColor Px(const QImage& img, int x, int y) { return FromQColor(img.pixelColor(x, y)); }

TEST(Bevel, TotalWidthAndIgnoredWidths) {
  TAbSBevel b;
  EXPECT_EQ(b.TotalWidth, 7);  // spacing 5 + width 2
  int changes = 0;
  b.OnChange = [&](TAbObject*) { ++changes; };
  // Each line adds one pixel to the width of 7: both give 9, a single one 8 on either side. Every
  // one of these three writes changes the setting and reports once.
  b.SetBevelLine(TBevelLine::blBoth);
  EXPECT_EQ(b.TotalWidth, 9);
  b.SetBevelLine(TBevelLine::blOuter);
  EXPECT_EQ(b.TotalWidth, 8);
  b.SetBevelLine(TBevelLine::blInner);
  EXPECT_EQ(b.TotalWidth, 8);
  EXPECT_EQ(changes, 3);
  // A negative width is dropped without a report, so listeners do not redraw for a write that
  // changed nothing.
  b.SetWidth(-1);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(changes, 3);
  b.Offset().SetLeft(3);  // the offset's change is the bevel's
  EXPECT_EQ(changes, 4);
  b.SurfaceGrad().SetVisible(true);
  EXPECT_EQ(changes, 5);
}

TEST(Bevel, PaintsFramesLinesAndReturnsTheClientRectangle) {
  TAbSBevel b;
  b.SetBevelLine(TBevelLine::blBoth);
  QImage img = NewGaugeImage(40, 30, clWhite);
  TRect r = Rect(0, 0, 40, 30);
  {
    // The block destroys the canvas before the image's pixels are read.
    TGaugeCanvas can(img);
    b.PaintFilledBevel(can, r);
  }
  EXPECT_EQ(r, Rect(9, 9, 31, 21));
  // Layout computes the same client area without painting, so controls can place their parts by
  // it.
  EXPECT_EQ(b.Layout(Rect(0, 0, 40, 30)).Client, r);
  const TColor shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
  EXPECT_EQ(Px(img, 0, 0), clBlack);    // outer line
  EXPECT_EQ(Px(img, 39, 29), clBlack);
  EXPECT_EQ(Px(img, 1, 5), light);      // frame 1, left edge (raised)
  EXPECT_EQ(Px(img, 5, 1), light);      // frame 1, top edge
  EXPECT_EQ(Px(img, 38, 5), shadow);    // frame 1, right edge
  EXPECT_EQ(Px(img, 5, 28), shadow);    // frame 1, bottom edge
  EXPECT_EQ(Px(img, 1, 28), shadow);    // the bottom row takes the corner
  EXPECT_EQ(Px(img, 2, 5), light);      // frame 2
  EXPECT_EQ(Px(img, 3, 5), clBlack);    // inner line
  EXPECT_EQ(Px(img, 4, 5), ColorToRGB(clBtnFace));  // surface in the bevel's colour
}

TEST(Bevel, LoweredSwapsTheEdgesAndTheSurfaceTakesItsGradient) {
  // This bevel has no lines, so its first frame is at x = 0 and the second at x = 1, one pixel
  // further out than in the test above.
  TAbSBevel b;
  b.SetStyle(TBevelStyle::bsLowered);
  b.SetColorShadowFrom(RGBColor(100, 100, 100));
  b.SetColorShadowTo(RGBColor(50, 50, 50));
  b.SurfaceGrad().SetVisible(true);
  QImage img = NewGaugeImage(40, 30, clWhite);
  TRect r = Rect(0, 0, 40, 30);
  {
    TGaugeCanvas can(img);
    b.PaintFilledBevel(can, r);
  }
  // Lowered: top-left from ColorShadowTo towards ColorShadowFrom, frame 1 of 2
  // halfway (75), frame 2 at ColorShadowFrom.
  EXPECT_EQ(Px(img, 0, 5), RGBColor(75, 75, 75));
  EXPECT_EQ(Px(img, 1, 5), RGBColor(100, 100, 100));
  EXPECT_EQ(Px(img, 39, 5), ColorToRGB(clBtnHighlight));
  const TBevelLayout l = b.Layout(Rect(0, 0, 40, 30));
  EXPECT_EQ(Px(img, l.Surface.Left, l.Surface.Top), RGBColor(226, 226, 226));
  EXPECT_EQ(Px(img, l.Surface.Left, l.Surface.Bottom - 1), RGBColor(143, 143, 143));
}

TEST(Bar, LedBarOf101PixelsHas25SlotsMargin1And13LitAtHalfScale) {
  TBarSettings bar;
  bar.SetStyle(TBarStyle::bsLED_Bar);
  // A slot takes 4 pixels, 3 of colour and 1 of separator: 101 / 4 gives 25 slots, and 500 * 101 /
  // 4000 = 12.625 of them are lit. The last slot covers 97 to 99, so one dark column remains at
  // each end.
  const TBarLayout l = bar.Layout(101, 12, 500);
  EXPECT_TRUE(l.Horizontal);
  EXPECT_EQ(l.Slots, 25);
  EXPECT_EQ(l.Margin, 1);
  EXPECT_EQ(l.LitCount, 13);  // Round(12.625)
  ASSERT_EQ(l.SlotRects.size(), 25u);
  EXPECT_EQ(l.SlotRects[0], Rect(1, 0, 4, 12));  // 3 pixels at a pitch of 4
  EXPECT_EQ(l.SlotRects[1], Rect(5, 0, 8, 12));
  const QImage img = bar.BarImage(101, 12, 500);
  for (std::size_t i = 0; i < l.SlotRects.size(); ++i) {
    const TRect& s = l.SlotRects[i];
    const TColor expected = i < 13 ? clLime : clBlack;
    // The middle column of the three is probed, away from the separators.
    EXPECT_EQ(Px(img, s.Left + 1, 6), expected) << "slot " << i;
  }
  EXPECT_EQ(Px(img, 4, 6), clBlack);  // separator between slots 1 and 2
  EXPECT_EQ(Px(img, 0, 6), clBlack);  // margin
}

TEST(Bar, VerticalLedBarAndOtherStyles) {
  TBarSettings bar;
  bar.SetStyle(TBarStyle::bsLED_Bar);
  const TBarLayout v = bar.Layout(12, 101, 500);
  EXPECT_FALSE(v.Horizontal);
  EXPECT_EQ(v.Slots, 25);
  EXPECT_EQ(v.Margin, 0);
  EXPECT_EQ(v.LitCount, 13);
  // A vertical bar fills from the bottom: 13 lit slots of 4 pixels are 52 rows, which leaves the
  // top of the lit area at 49.
  EXPECT_EQ(v.Lit, Rect(0, 101 - 52, 12, 101));
  const QImage vi = bar.BarImage(12, 101, 500);
  EXPECT_EQ(Px(vi, 6, 100), clLime);
  EXPECT_EQ(Px(vi, 6, 96), clBlack);  // the first separator: H − margin − 5
  EXPECT_EQ(Px(vi, 6, 40), clBlack);  // above the lit area

  bar.SetStyle(TBarStyle::bsBar);
  // A plain bar is not rounded to slots: 200 * 250 / 1000 = 50 pixels, from the left when
  // horizontal and from the bottom when vertical.
  EXPECT_EQ(bar.Layout(200, 10, 250).Lit, Rect(0, 0, 50, 10));
  EXPECT_EQ(bar.Layout(10, 200, 250).Lit, Rect(0, 150, 10, 200));
  bar.SetOptions(opBidir);
  bar.ppt0 = 500;
  // With opBidir the bar spans from the zero point ppt0 to the value: 500 lies at pixel 100 and
  // 250 at pixel 50. The rectangle is ordered even though the value is below the zero point.
  EXPECT_EQ(bar.Layout(200, 10, 250).Lit, Rect(50, 0, 100, 10));
  bar.SetStyle(TBarStyle::bsPoint);
  // The point is 3 pixels wide and at full scale ends at the bar's edge, 200 to 203, so it stays
  // visible as a whole.
  EXPECT_EQ(bar.Layout(203, 10, 1000).Lit, Rect(200, 0, 203, 10));
  bar.SetOptions(opUseSectorCol);
  bar.SectorCol = clRed;
  EXPECT_EQ(bar.BarColor(), clRed);
  EXPECT_EQ(bar.minHeight(), 5);
  bar.SetminHeight(0);  // ignored
  EXPECT_EQ(bar.minHeight(), 5);
}

TEST(Bar, XorTextShowsTheInverseOverALitAndAnUnlitSlot) {
  TBarSettings bar;
  bar.SetStyle(TBarStyle::bsLED_Bar);
  bar.SetOptions(opValue | opUnit);
  bar.Font().SetName("Arial");
  bar.Font().SetSize(12);
  bar.Font().SetStyle(fsBold);
  bar.Value = "50.0";
  bar.ValueUnit = "%";
  const int W = 101, H = 20;
  // 400 * 101 / 4000 = 10.1 gives 10 lit slots, and 1 + 10 * 4 = 41 is where they end. The text
  // comes from Value and ValueUnit as set above, not from this level.
  const TBarLayout l = bar.Layout(W, H, 400);  // lit up to x = 41, the text runs across
  const QImage text = bar.ValueTextImage(W, H);
  const QImage img = bar.BarImage(W, H, 400);
  int overLit = 0, overUnlit = 0;
  for (std::size_t i = 0; i < l.SlotRects.size(); ++i) {
    const TRect& s = l.SlotRects[i];
    for (int x = s.Left; x < s.Right; ++x) {
      for (int y = 0; y < H; ++y) {
        // Smoothed edge pixels are mixed colours whose inverse is not a pure one, so only pure
        // white counts.
        if (FromQColor(text.pixelColor(x, y)) != clWhite) continue;  // a fully covered text pixel
        if (i < static_cast<std::size_t>(l.LitCount)) {
          EXPECT_EQ(Px(img, x, y), clFuchsia) << x << "," << y;  // inverse of lime
          ++overLit;
        } else {
          EXPECT_EQ(Px(img, x, y), clWhite) << x << "," << y;  // inverse of black
          ++overUnlit;
        }
      }
    }
  }
  // Both counters must have moved; a text lying over lit slots only, or not drawn at all, would
  // otherwise pass unchecked.
  EXPECT_GT(overLit, 0);
  EXPECT_GT(overUnlit, 0);
}

TEST(Scale, StepsAndSubStepsOutsideTheirRangeAreIgnored) {
  TScaleSettings s;
  // Values out of range are dropped, not cut to the nearest bound: 21 leaves the default of 5 and
  // does not become 20.
  s.SetSteps(0);
  s.SetSteps(21);
  EXPECT_EQ(s.Steps(), 5);
  s.SetSteps(20);
  EXPECT_EQ(s.Steps(), 20);
  s.SetSubSteps(0);
  s.SetSubSteps(11);
  EXPECT_EQ(s.SubSteps(), 2);
  s.SetSubSteps(10);
  EXPECT_EQ(s.SubSteps(), 10);
  EXPECT_EQ(s.Font().Name(), "Arial");
  EXPECT_EQ(s.Font().Size(), 10);
  EXPECT_EQ(s.ValueFormat(), "##0");
  EXPECT_EQ(s.ValueFormatLog(), "0e-0");
}

TEST(Scale, LogLabelsAndTheirSteps) {
  TScaleSettings s;
  s.LogScale = true;
  // 0.01 is 10 to the power of -2 and 1000 is 10 to the power of 3, so there are 5 decades and 6
  // labels, one at each end of every decade. Each label is closed by a semicolon, the last one
  // too.
  s.CalcHSize(0.01f, 1000.0f);
  EXPECT_EQ(s.exp1, -2);
  EXPECT_EQ(s.exp2, 3);
  EXPECT_EQ(s.LogSteps, 5);
  EXPECT_EQ(s.Text, "1e-2;1e-1;1e0;1e1;1e2;1e3;");
  s.CalcHSize(1.0f, 1000.0f);
  EXPECT_EQ(s.LogSteps, 3);
  EXPECT_EQ(s.Text, "1e0;1e1;1e2;1e3;");
  s.CalcSize(1.0f, 1000.0f);  // vertical: from the top down
  EXPECT_EQ(s.Text, "1e3;1e2;1e1;1e0;");
  // An empty range spans no decade but still counts as one step.
  s.CalcHSize(10.0f, 10.0f);
  EXPECT_EQ(s.LogSteps, 1);
}

TEST(Scale, LinearLabelsAndTheWidestLabelLast) {
  TScaleSettings s;
  s.SetSteps(4);
  s.CalcHSize(0, 1000);
  EXPECT_EQ(s.Text, "0;250;500;750;1000;");
  // TextW is the width of the widest label, here "1000", wherever it stands in the list.
  EXPECT_EQ(s.TextW, MeasureText(s.Font(), "1000").cx);
  EXPECT_GT(s.TextW, MeasureText(s.Font(), "750").cx);
  s.CalcSize(0, 1000);
  EXPECT_EQ(s.Text, "1000;750;500;250;0;");
  // The width a vertical scale needs: the widest label, the long tick and the gap between them,
  // which is a third of the text height in whole pixels.
  EXPECT_EQ(s.TotalWidth, s.TextW + s.sl1 + s.Spacing);
  EXPECT_EQ(s.Spacing, s.TextH / 3);
  EXPECT_EQ(s.minHeight, s.TextH * 4);
}

TEST(Scale, HorizontalLayoutPutsTicksAtTheStepsAndLabelsUnderThem) {
  TScaleSettings s;
  s.SetSteps(4);
  // CalcHSize has to come first: it prepares the label texts and the tick and gap sizes that the
  // layout uses.
  s.CalcHSize(0, 100);
  const TScaleLayout l = s.HorizLayout(Rect(10, 5, 210, 60));
  // The layout also stores the pixels of the scale's two ends in pos0 and pos100, from which the
  // meters place their pointers.
  EXPECT_EQ(s.pos0, 10);
  EXPECT_EQ(s.pos100, 210);
  int mains = 0;
  for (const TScaleLine& t : l.Ticks) {
    if (!t.Main) continue;
    EXPECT_EQ(t.A.X, 10 + 50 * mains);
    EXPECT_EQ(t.A.Y, 5);
    EXPECT_EQ(t.B.Y, 5 + s.sl1);
    ++mains;
  }
  EXPECT_EQ(mains, 5);
  // 5 main ticks bound 4 intervals, and each interval adds 2 sub ticks with the default SubSteps:
  // 13 in all.
  EXPECT_EQ(l.Ticks.size(), 5u + 4u * 2u);  // sub ticks at every sub-step
  ASSERT_EQ(l.Labels.size(), 5u);
  EXPECT_EQ(l.Labels[4].Text, "100");
  EXPECT_EQ(l.Labels[4].Box.Top, 5 + s.sl1 + s.Spacing);
  // Labels are centred on their tick, so half of the last one reaches past the rectangle's right
  // edge at 210.
  EXPECT_EQ(l.Labels[4].Box.Left + l.Labels[4].Box.Width() / 2, 210);
  ASSERT_TRUE(l.BaseLine.has_value());
  s.SetDrawLine(false);
  EXPECT_FALSE(s.HorizLayout(Rect(10, 5, 210, 60)).BaseLine.has_value());
}

TEST(Scale, VerticalLayoutHasTheFirstLabelAtTheTop) {
  TScaleSettings s;
  s.SetSteps(2);
  s.CalcSize(0, 100);
  const TScaleLayout l = s.VertiLayout(Rect(0, 10, 50, 110));
  // Pixel rows count downwards, so the scale's start has the larger number here: 110 for 0 and 10
  // for 100.
  EXPECT_EQ(s.pos0, 110);
  EXPECT_EQ(s.pos100, 10);
  ASSERT_EQ(l.Labels.size(), 3u);
  EXPECT_EQ(l.Labels[0].Text, "100");
  EXPECT_EQ(l.Labels[0].Anchor.Y, 10);
  EXPECT_EQ(l.Labels[2].Text, "0");
  EXPECT_EQ(l.Labels[2].Anchor.Y, 110);
}

TEST(Scale, RoundLayoutOmitsTheLastLabelOfAFullCircle) {
  TScaleSettings s;
  s.SetSteps(4);
  s.CalcRSize(0, 100);
  TRect r = Rect(0, 0, 200, 200);
  // At 360 degrees the end falls on the start, and the label "100" would be written over "0". Of
  // the 5 labels that 4 steps give, the last is left out.
  const TScaleLayout full = s.RoundLayout(r, 0, 360);
  EXPECT_EQ(full.Labels.size(), 4u);
  int mains = 0;
  for (const TScaleLine& t : full.Ticks) mains += t.Main ? 1 : 0;
  EXPECT_EQ(mains, 5);  // the last main tick is always drawn
  TRect r2 = Rect(0, 0, 200, 200);
  // Angles count clockwise from 12 o'clock. The arc starts at -135 and ends at -135 + 270 = 135,
  // so the middle label is at 0, straight up. The fresh rectangle keeps this call independent of
  // what the first did with its own.
  const TScaleLayout arc = s.RoundLayout(r2, -135, 270);
  EXPECT_EQ(arc.Labels.size(), 5u);
  // The first label sits at 225° (lower left), the last at 135° (lower right).
  EXPECT_LT(arc.Labels[0].Anchor.X, arc.Centre.X);
  EXPECT_GT(arc.Labels[0].Anchor.Y, arc.Centre.Y);
  EXPECT_GT(arc.Labels[4].Anchor.X, arc.Centre.X);
  EXPECT_EQ(arc.Labels[2].Anchor.X, arc.Centre.X);  // the middle at 12 o'clock
  EXPECT_LT(arc.Labels[2].Anchor.Y, arc.Centre.Y);
}


}  // namespace LookSettingsTestFile
