// Colour functions, rectangle helpers, rotation, text placement, label lists,
// pointer outlines and gradients of the instruments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gauges/ColorFunctions.h"
#include "gauges/GaugeDrawing.h"
#include "gauges/GaugeMath.h"

namespace DrawingTestFile {


TEST(RectOverlapEdges, TableOfOverlapsAndCrossedEdges) {
  struct Row {
    TRect a, b;
    int margin;
    bool overlap;
    int edges;
  };
  const Row rows[] = {
      {Rect(5, 5, 20, 20), Rect(5, 5, 20, 20), 100, true, 15},  // equal, whatever the margin
      {Rect(0, 0, 10, 10), Rect(20, 0, 30, 10), 0, false, 0},
      {Rect(0, 0, 50, 50), Rect(40, 0, 100, 50), 15, false, 0},  // B' = (55, 15, 85, 35)
      {Rect(50, 20, 70, 30), Rect(40, 0, 100, 50), 0, true, 15},  // narrower and lower, inside
      {Rect(30, 10, 50, 40), Rect(40, 0, 100, 50), 0, true, 2 | 4 | 8},   // crosses the left edge
      {Rect(90, 0, 160, 50), Rect(40, 0, 100, 50), 0, true, 1},           // crosses the right edge
      {Rect(90, 0, 120, 50), Rect(40, 0, 100, 50), 0, true, 3},           // narrower, right of B's left edge
      {Rect(40, -10, 100, 20), Rect(40, 0, 100, 50), 0, true, 8},         // crosses the top edge
      {Rect(40, 40, 100, 100), Rect(40, 0, 100, 50), 0, true, 4},         // crosses the bottom edge
      {Rect(40, 40, 100, 70), Rect(40, 0, 100, 50), 0, true, 12},         // lower, below B's top
      {Rect(0, 0, 40, 50), Rect(40, 0, 100, 50), 0, true, 2},             // touching counts (inclusive)
  };
  for (const Row& r : rows) {
    std::uint8_t edges = 99;
    EXPECT_EQ(RectOverlapEdges(r.a, r.b, edges, r.margin), r.overlap) << r.a.Left << "," << r.a.Top;
    EXPECT_EQ(edges, r.edges) << r.a.Left << "," << r.a.Top;
  }
}

TEST(AdjustColor, ModeOneMovesANearColourAwayFromTheReference) {
  EXPECT_EQ(AdjustColor(clBlack, 0x101010, 1, 0x303030, 0x606060), 0x606060u);
  EXPECT_EQ(AdjustColor(0xF0F0F0, 0xE0E0E0, 1, 0x303030, 0x606060), 0x909090u);
  EXPECT_EQ(AdjustColor(clRed, 0x101010, 1, 0x303030, 0x606060), clRed);  // far: unchanged
  EXPECT_EQ(AdjustColor(0x202020, 0xF0F0F0, 1, 0x303030, 0x606060), 0x202020u);
  // Clamped at the channel ends.
  EXPECT_EQ(AdjustColor(0xFFFFC0, 0xFFFFFF, 1, 0x404040, 0xFFFFFF), 0x000000u);
  // One bright component is enough to darken all three: red 0xFF near the
  // reference's 0xF0, green and blue 0 near its 0x10 (all within 0x30):
  // red 0xFF - 0x60 = 0x9F, green and blue clamped at 0.
  EXPECT_EQ(AdjustColor(0x0000FF, 0x1010F0, 1, 0x303030, 0x606060), 0x00009Fu);
  // Only green bright (0x90): the same, green 0x90 - 0x60 = 0x30.
  EXPECT_EQ(AdjustColor(0x109010, 0x108010, 1, 0x303030, 0x606060), 0x003000u);
  // None above 127 (0x7F): all three are lightened.
  EXPECT_EQ(AdjustColor(0x7F7F7F, 0x707070, 1, 0x303030, 0x606060), 0xDFDFDFu);
  // A system colour is taken by its RGB value.
  EXPECT_EQ(AdjustColor(clBtnFace, 0xF0F0F0, 1, 0x303030, 0x606060), 0x909090u);
  // Mode 5 is the lightness shift.
  EXPECT_EQ(AdjustColor(clNavy, clBlack, 5, 0, 96), ShiftLightness(clNavy, 96));
}

TEST(ShiftLightness, LightensDarkBlueAndDarkensLightYellow) {
  // Navy: H 160, L 60, S 240; lightened to L 156.
  EXPECT_EQ(ShiftLightness(clNavy, 96), RGBColor(77, 77, 255));
  // Light yellow: H 40, L 210 lies in the yellow-to-cyan band: darkened to L 114.
  EXPECT_EQ(ShiftLightness(RGBColor(255, 255, 192), 96), RGBColor(242, 242, 0));
  // Green lies in the band: above lightness 95 it darkens by any delta.
  EXPECT_EQ(ShiftLightness(clLime, 20), RGBColor(0, 213, 0));
  // Beyond either end of the lightness scale the shift turns round.
  EXPECT_EQ(ShiftLightness(clWhite, 10), RGBColor(244, 244, 244));
  EXPECT_EQ(ShiftLightness(clBlack, -10), RGBColor(10, 10, 10));
  int h = 0, l = 0, s = 0;
  ColorRGBToHLS(RGBColor(77, 77, 255), h, l, s);
  EXPECT_EQ(h, 160);
  EXPECT_GT(l, 60);
}

TEST(HlsColours, KnownValuesOnThe240Scale) {
  struct Row {
    TColor c;
    int h, l, s;
    bool roundTrip;
  };
  const Row rows[] = {{clRed, 0, 120, 240, true},   {clLime, 80, 120, 240, true}, {clBlue, 160, 120, 240, true},
                      {clWhite, 160, 240, 0, true}, {clBlack, 160, 0, 0, true},   {clGray, 160, 120, 0, false}};
  for (const Row& r : rows) {
    int h = 0, l = 0, s = 0;
    ColorRGBToHLS(r.c, h, l, s);
    EXPECT_EQ(h, r.h) << std::hex << r.c;
    EXPECT_EQ(l, r.l) << std::hex << r.c;
    EXPECT_EQ(s, r.s) << std::hex << r.c;
    if (r.roundTrip) {
      EXPECT_EQ(ColorHLSToRGB(h, l, s), r.c) << std::hex << r.c;
    }
  }
}

TEST(BlendColor, StepsPerChannelWithHalvesToEven) {
  EXPECT_EQ(BlendColor(clBlack, clWhite, 4, 1), 0x404040u);  // 63.75
  EXPECT_EQ(BlendColor(clBlack, RGBColor(10, 0, 0), 4, 1), RGBColor(2, 0, 0));  // 2.5 to even
  EXPECT_EQ(BlendColor(clBlack, clWhite, 0, 1), clWhite);  // Count 0 counts as 1
  EXPECT_EQ(BlendColor(clBtnFace, clBtnFace, 3, 2), clBtnFace);  // the same colour itself
  EXPECT_EQ(BlendColor(clWhite, clBlack, 2, 2), clBlack);
}

TEST(SystemColours, ResolveThroughOneFixedTable) {
  EXPECT_EQ(ColorToRGB(clBtnFace), RGBColor(240, 240, 240));
  EXPECT_EQ(ColorToRGB(clBtnHighlight), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(0x004080FF), 0x004080FFu);  // plain colours stay 0x00BBGGRR
  EXPECT_EQ(ToQColor(0x004080FF), QColor(0xFF, 0x80, 0x40));
}

TEST(Geometry, RotationAndRectangleHelpers) {
  EXPECT_EQ(RotatePoint({0, -10}, {0, 0}, true, 90), (TPoint{10, 0}));
  EXPECT_EQ(RotatePoint({0, -10}, {0, 0}, false, 90), (TPoint{-10, 0}));
  EXPECT_EQ(RotatePoint({50, 40}, {50, 50}, true, 180), (TPoint{50, 60}));
  EXPECT_EQ(RotatePoint({3, 4}, {0, 0}, true, std::nan("")), (TPoint{3, 4}));  // no number: stays
  TRect r;
  EXPECT_TRUE(IntersectRects(Rect(0, 0, 10, 10), Rect(5, 5, 20, 20), r));
  EXPECT_EQ(r, Rect(5, 5, 10, 10));
  EXPECT_FALSE(IntersectRects(Rect(0, 0, 10, 10), Rect(11, 0, 20, 10), r));
  EXPECT_TRUE(PointInRectangle(0, 10, Rect(0, 0, 10, 10)));   // bottom inclusive
  EXPECT_FALSE(PointInRectangle(10, 0, Rect(0, 0, 10, 10)));  // right exclusive
  TRect s = Rect(0, 0, 10, 20);
  ShrinkRect4(s, 1, 2, 3, 4);
  EXPECT_EQ(s, Rect(1, 2, 6, 17));
  EXPECT_EQ(RectCenter(Rect(1, 1, 4, 6)), (TPoint{2, 3}));
  EXPECT_EQ(ClampTo(15, 0, 10), 10);
  EXPECT_EQ(ClampTo(-3, 0, 10), 0);
}

TEST(GaugeMath, DecadesAndRounding) {
  int e = 99;
  EXPECT_DOUBLE_EQ(RoundToDecade(0.3, e), 0.1);
  EXPECT_EQ(e, -1);
  EXPECT_DOUBLE_EQ(RoundToDecade(700, e), 1000);
  EXPECT_DOUBLE_EQ(RoundToDecade(-5, e), 1);  // ≤ 0 taken as 1
  EXPECT_EQ(e, 0);
  EXPECT_NEAR(Log10Of(1000), 3.0, 1e-12);
  EXPECT_NEAR(PowerOf(3, 2), 8.0, 1e-12);
  EXPECT_EQ(RoundOr(2.5, 7), 2);
  EXPECT_EQ(RoundOr(3.5, 7), 4);
  EXPECT_EQ(RoundOr(1e12, 7), 7);
  EXPECT_EQ(RoundOr(std::nan(""), 7), 7);
}

TEST(TextPlacement, AlignCodesAndTheFallback) {
  const TTextSize s{20, 10};
  struct Row {
    int align;
    TPoint origin;
  };
  const Row rows[] = {{0, {100, 50}}, {1, {90, 50}}, {2, {80, 50}}, {3, {100, 45}}, {4, {90, 45}},
                      {5, {80, 45}},  {6, {100, 40}}, {7, {90, 40}}, {8, {80, 40}}, {9, {0, 0}}, {-1, {0, 0}}};
  for (const Row& r : rows) EXPECT_EQ(AlignedTextOrigin(100, 50, r.align, s), r.origin) << r.align;

  QImage img = NewGaugeImage(200, 100, clWhite);
  TGaugeCanvas can(img);
  can.Font.AssignFrom(TGaugeFont("Arial", 10));
  can.Brush.Style = TBrushStyle::bsClear;
  EXPECT_EQ(TextOutAligned(can, 150, 80, 9, "Abc"), (TPoint{0, 0}));
}

TEST(TextLists, NextItemAndTheWidestItem) {
  std::string list = "1;22;333";
  EXPECT_EQ(NextListItem(list), "1");
  EXPECT_EQ(list, "22;333");
  EXPECT_EQ(NextListItem(list), "22");
  EXPECT_EQ(NextListItem(list), "333");
  EXPECT_EQ(list, "");
  const TGaugeFont font("Arial", 10);
  // The widest item decides, also when it is the last one.
  const TTextSize s = TextExtentOfList(font, "0;50;1000");
  EXPECT_EQ(s.cx, MeasureText(font, "1000").cx);
  EXPECT_GT(s.cx, MeasureText(font, "50").cx);
}

TEST(ScaleLabels, LinearAndLogarithmicLists) {
  EXPECT_EQ(LinearScaleLabels(5, "##0", 0, 100), "0;20;40;60;80;100;");
  EXPECT_EQ(LinearScaleLabels(4, "##0.0", 100, 0), "100.0;75.0;50.0;25.0;0.0;");
  EXPECT_EQ(LinearScaleLabels(0, "##0", 0, 10), "0;10;");  // no division by zero steps
  EXPECT_EQ(LogScaleLabels(-2, 3, 5, false, "0e-0"), "1e-2;1e-1;1e0;1e1;1e2;1e3;");
  EXPECT_EQ(LogScaleLabels(0, 4, 2, true, "0e-0"), "1e4;1e2;1e0;");
  EXPECT_EQ(LogScaleLabels(1, 1, 0, false, "##0"), "10;");
}

TEST(ArrowShapes, OutlinesOfTheShapesInAPointerArea) {
  const TRect area = Rect(0, 0, 100, 100);  // c = 50, d = 5, l = 3
  const TArrowShape s0 = BuildArrowShape(0, area);
  EXPECT_EQ(s0.Pivot, (TPoint{50, 50}));
  EXPECT_EQ(s0.Outline(), (std::vector<TPoint>{{45, 55}, {55, 55}, {50, 0}}));
  EXPECT_EQ(s0.Disc1Radius, 2);
  EXPECT_EQ(s0.Disc2Radius, 0);
  const TArrowShape s1 = BuildArrowShape(1, area);
  EXPECT_EQ(s1.Outline(), (std::vector<TPoint>{{47, 50}, {53, 50}, {50, 0}}));
  EXPECT_EQ(s1.Disc1Radius, 7);  // d + d div 2
  EXPECT_EQ(s1.Disc2Radius, 3);
  EXPECT_EQ(BuildArrowShape(4, area).Count, 7);
  const TArrowShape s6 = BuildArrowShape(6, area);
  EXPECT_EQ(s6.Outline(), (std::vector<TPoint>{{49, 60}, {51, 60}, {51, 0}, {49, 0}}));
  EXPECT_EQ(s6.Flag, 1);
  EXPECT_EQ(s6.Disc1Radius, 8);
  // Unknown shapes draw shape 0.
  EXPECT_EQ(BuildArrowShape(9, area).Outline(), s0.Outline());
  // Placed in the area and turned about the pivot.
  const TArrowShape moved = BuildArrowShape(0, Rect(10, 20, 110, 120));
  EXPECT_EQ(moved.Pivot, (TPoint{60, 70}));
  const TArrowShape turned = RotateArrowShape(s0, 90, true);
  EXPECT_EQ(turned.Points[2], (TPoint{100, 50}));  // the tip at 3 o'clock
}

TEST(Gradients, StepsAndTheFirstAndLastColoursOfEachStyle) {
  EXPECT_EQ(GradientStepCount(clBlack, RGBColor(8, 4, 2)), 8);
  EXPECT_EQ(GradientStepCount(clRed, clRed), 1);
  EXPECT_EQ(GradientStepColor(clBlack, RGBColor(8, 4, 2), 8, 4), RGBColor(4, 2, 1));

  const TColor from = clBlack, to = RGBColor(8, 4, 2);
  const int w = 40, h = 30;
  auto at = [&](TGradientStyle st, int x, int y) {
    return FromQColor(GradientImage(w, h, from, st, to).pixelColor(x, y));
  };
  using S = TGradientStyle;
  EXPECT_EQ(at(S::gsHorizontal1, 5, 0), from);
  EXPECT_EQ(at(S::gsHorizontal1, 5, h - 1), to);
  EXPECT_EQ(at(S::gsVertical1, 0, 5), from);
  EXPECT_EQ(at(S::gsVertical1, w - 1, 5), to);
  EXPECT_EQ(at(S::gsHorizontal2, 5, h / 2), from);
  EXPECT_EQ(at(S::gsHorizontal2, 5, 0), to);
  EXPECT_EQ(at(S::gsHorizontal2, 5, h - 1), to);
  EXPECT_EQ(at(S::gsVertical2, w / 2, 5), from);
  EXPECT_EQ(at(S::gsVertical2, 0, 5), to);
  EXPECT_EQ(at(S::gsVertical2, w - 1, 5), to);
  EXPECT_EQ(at(S::gsHorizontal3, 5, h / 3), from);
  EXPECT_EQ(at(S::gsVertical3, w / 3, 5), from);
  for (S st : {S::gsElliptic1, S::gsDiamond1}) {
    EXPECT_EQ(at(st, 0, 0), to) << static_cast<int>(st);
    EXPECT_EQ(at(st, w / 2, h / 2), from) << static_cast<int>(st);
  }
  EXPECT_EQ(at(S::gsElliptic2, w / 2, h / 2), from);
  EXPECT_EQ(at(S::gsDiamond2, w / 2, h / 2), from);
  EXPECT_NEAR(GetRValue(at(S::gsDiamond2, 0, 0)), GetRValue(to), 1);  // the corner lies in the largest diamonds
  EXPECT_EQ(at(S::gsElliptic3, w - 1, h - 1), to);
  EXPECT_EQ(at(S::gsElliptic3, w / 4 + 1, h / 4 + 1), from);  // the centre moved to the top-left
  EXPECT_EQ(at(S::gsRectangle, w / 2, h / 2), from);
  EXPECT_EQ(at(S::gsTopLeft, 0, 0), from);
  EXPECT_EQ(at(S::gsTopRight, w - 1, 0), from);
  const TColor corner = at(S::gsTopLeft, w - 1, h - 1);
  EXPECT_NEAR(GetRValue(corner), GetRValue(to), 1);
  // Equal colours give a plain fill.
  const QImage plain = GradientImage(w, h, clAqua, S::gsDiamond1, clAqua);
  EXPECT_EQ(FromQColor(plain.pixelColor(0, 0)), clAqua);
  EXPECT_EQ(FromQColor(plain.pixelColor(w / 2, h / 2)), clAqua);
}

TEST(Canvas, RectanglesCoverLeftToRightMinusOne) {
  QImage img = NewGaugeImage(20, 20, clWhite);
  {
    TGaugeCanvas can(img);
    can.Pen.Color = clBlack;
    can.Brush.Color = clRed;
    can.Rectangle(2, 3, 10, 12);
  }
  auto px = [&](int x, int y) { return FromQColor(img.pixelColor(x, y)); };
  EXPECT_EQ(px(2, 3), clBlack);
  EXPECT_EQ(px(9, 11), clBlack);
  EXPECT_EQ(px(10, 11), clWhite);
  EXPECT_EQ(px(9, 12), clWhite);
  EXPECT_EQ(px(5, 6), clRed);
}

TEST(Canvas, MaskPenKeepsOnlyTheRedOfWhatIsBeneath) {
  QImage img = NewGaugeImage(20, 20, RGBColor(200, 100, 50));
  {
    TGaugeCanvas can(img);
    can.Pen.Color = clRed;
    can.Pen.Width = 3;
    can.Pen.Mode = TPenMode::pmMask;
    can.MoveTo(0, 10);
    can.LineTo(20, 10);
  }
  EXPECT_EQ(FromQColor(img.pixelColor(10, 10)), RGBColor(200, 0, 0));
  EXPECT_EQ(FromQColor(img.pixelColor(10, 2)), RGBColor(200, 100, 50));
}

TEST(Canvas, CopyBackgroundTakesThePartUnderARectangle) {
  QImage img = NewGaugeImage(20, 20, clWhite);
  TGaugeCanvas can(img);
  can.Brush.Color = clBlue;
  can.FillRect(Rect(5, 5, 10, 10));
  const QImage part = CopyBackground(can, Rect(4, 4, 8, 8));
  EXPECT_EQ(part.size(), QSize(4, 4));
  EXPECT_EQ(FromQColor(part.pixelColor(0, 0)), clWhite);
  EXPECT_EQ(FromQColor(part.pixelColor(1, 1)), clBlue);
  // Outside the canvas nothing is copied.
  const QImage outside = CopyBackground(can, Rect(30, 30, 34, 34));
  EXPECT_EQ(outside.size(), QSize(4, 4));
}


}  // namespace DrawingTestFile
