/*
 * Paints a gauge in two layers. PaintStatic draws bevel and scale and works out the rectangles;
 * PaintDynamic then draws the bar and pointer for the current PPT. Both write to layout_, which
 * the static pass clears and the dynamic pass reads and extends, so a static pass has to come
 * first. ValueChange restores the bar and pointer areas and repeats the dynamic pass alone.
 */
#include "TestGauge.h"

#include <algorithm>

#include "gauges/GaugeDrawing.h"

TTestGauge::TTestGauge() {
  Bevel.SetBevelLine(TBevelLine::blBoth);
  Bevel.SurfaceGrad().SetVisible(true);
  Bar.SetStyle(TBarStyle::bsLED_Bar);
  Bar.SetOptions(opValue | opUnit);
  Scale.SetSteps(4);
  FixWidthHeightRatio = false;
}

void TTestGauge::ListFonts(TFontRegistry& registry) {
  TAbAnalogGControl::ListFonts(registry);
  registry.Descend(Bar);
  registry.Descend(Scale);
}

void TTestGauge::PaintStatic(TGaugeCanvas& can) {
  CalcLayout();
  layout_ = TGaugeLayout{};
  TRect r{0, 0, width(), height()};
  const TBevelLayout bl = Bevel.Layout(r);
  Bevel.PaintFilledBevel(can, r);
  layout_.Rects["Outer"] = bl.Outer;
  layout_.Rects["Surface"] = bl.Surface;
  layout_.Rects["Client"] = r;

  // The pointer gets a square at the right: a 300 by 80 client area gives min(80, 100) = 80.
  const int side = std::min(r.Height(), r.Width() / 3);
  const TRect arrowArea{r.Right - side, r.Top, r.Right, r.Top + side};
  layout_.Rects["ArrowArea"] = arrowArea;

  const TRect left{r.Left, r.Top, arrowArea.Left - 4, r.Bottom};
  Scale.CalcHSize(SignalSettings().ValueFrom(), SignalSettings().ValueTo());
  // Half a label's width stays free at each end, so a label centred on an end position still fits.
  const TRect scaleRect{left.Left + Scale.TextW / 2 + 1, left.Top + 2, left.Right - Scale.TextW / 2 - 1, left.Bottom};
  const TScaleLayout sl = Scale.HorizLayout(scaleRect);
  Scale.DrawLayout(can, sl);
  layout_.Labels = sl.Labels;
  int labelsBottom = scaleRect.Top;
  for (const TScaleLabel& l : sl.Labels) labelsBottom = std::max(labelsBottom, l.Box.Bottom);
  // The bar shares the scale's end positions, so both read alike. It is 16 high, or less where the
  // client area ends sooner.
  Bar.BarRect = TRect{Scale.pos0, labelsBottom + 4, Scale.pos100, std::min(left.Bottom - 2, labelsBottom + 20)};
  layout_.Rects["Bar"] = Bar.BarRect;
}

void TTestGauge::PaintDynamic(TGaugeCanvas& can) {
  Bar.Value = ValueStr;
  Bar.ValueUnit = SignalSettings().ValueUnit();
  Bar.PaintBar(can, PPT);
  const TBarLayout bl = Bar.Layout(Bar.BarRect.Width(), Bar.BarRect.Height(), PPT);
  // Bar.Layout is given a size but no position, so its rectangles need moving to the bar's place.
  auto shift = [this](std::vector<TRect> rects) {
    for (TRect& s : rects) s = TRect{s.Left + Bar.BarRect.Left, s.Top + Bar.BarRect.Top, s.Right + Bar.BarRect.Left,
                                     s.Bottom + Bar.BarRect.Top};
    return rects;
  };
  layout_.RectLists["LedSlots"] = shift(bl.SlotRects);
  layout_.RectLists["LedLit"] = shift(bl.Segments);

  const TRect area = layout_.Rects["ArrowArea"];
  const TArrowShape shape = RotateArrowShape(BuildArrowShape(Arrow.Shape(), area), PointerAngle(PPT), true);
  can.Pen.Color = Arrow.ColorPen();
  can.Pen.Width = 1;
  can.Brush.Style = TBrushStyle::bsSolid;
  can.Brush.Color = Arrow.ColorBrush();
  can.Polygon(shape.Outline());
  can.Pen.Color = Arrow.ColorCP1Pen();
  can.Brush.Color = Arrow.ColorCP1Brush();
  const int d1 = shape.Disc1Radius;
  can.Ellipse(TRect{shape.Pivot.X - d1, shape.Pivot.Y - d1, shape.Pivot.X + d1 + 1, shape.Pivot.Y + d1 + 1});
  layout_.Points["Pivot"] = shape.Pivot;
  layout_.Points["Tip"] = shape.Points[static_cast<std::size_t>(shape.Count - 1)];
}

void TTestGauge::ValueChange() {
  TAnalogValueModel::ValueChange();
  // Without a valid static layer there is nothing to restore from, and the stored rectangles may
  // be missing or stale.
  if (!StaticValid()) return;
  RestoreStatic(layout_.Rects["Bar"]);
  RestoreStatic(layout_.Rects["ArrowArea"]);
  RepaintDynamic();
}
