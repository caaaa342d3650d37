/*
 * Paints a frame of nested one-pixel 3-D lines, with optional pen lines around and inside it, and
 * hands back the room left within. A changed setting passes through Change, which renews
 * TotalWidth and then notifies. Layout derives its insets from TotalWidth, while PaintFilledBevel
 * reaches the same ones by shrinking its rectangle step by step, so a change to one must be
 * matched in the other.
 */
#include "gauges/AbSBevel.h"

#include "gauges/GaugeDrawing.h"

TAbSBevel::TAbSBevel() {
  FOffset.OnChange = [this](TAbObject* s) { ParamChange(s); };
  FSurfaceGrad.OnChange = [this](TAbObject* s) { ParamChange(s); };
  ComputeTotalWidth();
}

void TAbSBevel::ComputeTotalWidth() {
  TotalWidth = FSpacing + FWidth;
  if (FBevelLine == TBevelLine::blOuter || FBevelLine == TBevelLine::blInner) TotalWidth += 1;
  if (FBevelLine == TBevelLine::blBoth) TotalWidth += 2;
}

void TAbSBevel::Change() {
  // Comes before the base class notifies, so that a listener which lays itself out again reads the
  // new width.
  ComputeTotalWidth();
  if (isRound && !RoundBmpCreated) {
    RoundBmp = GradientImage(30, 30, FColorShadowFrom, TGradientStyle::gsTopLeft, FColorShadowTo);
    RoundBmpCreated = true;
  }
  TAbPersistent::Change();
}

TBevelLayout TAbSBevel::Layout(const TRect& outer) const {
  TBevelLayout l;
  l.Outer = outer;
  const int lines = TotalWidth - FSpacing;
  l.Surface = TRect{outer.Left + lines, outer.Top + lines, outer.Right - lines, outer.Bottom - lines};
  TRect r = l.Surface;
  ShrinkRect(r, FSpacing);
  l.Client = FOffset.SetOffset(r);
  return l;
}

TColor TAbSBevel::FrameTopLeft(int k) const {
  // A lowered bevel swaps the colour pairs of the two edges and also runs each blend in reverse.
  return FStyle == TBevelStyle::bsRaised ? BlendColor(FColorHighLightFrom, FColorHighLightTo, FWidth, k)
                                         : BlendColor(FColorShadowTo, FColorShadowFrom, FWidth, k);
}

TColor TAbSBevel::FrameBottomRight(int k) const {
  return FStyle == TBevelStyle::bsRaised ? BlendColor(FColorShadowFrom, FColorShadowTo, FWidth, k)
                                         : BlendColor(FColorHighLightTo, FColorHighLightFrom, FWidth, k);
}

void TAbSBevel::PaintFilledBevel(TGaugeCanvas& can, TRect& r) {
  const TRect outer = r;
  can.Brush.Style = TBrushStyle::bsSolid;
  can.Brush.Color = FColor;
  can.Pen.Width = 1;
  can.FillRect(r);
  const bool outerLine = FBevelLine == TBevelLine::blOuter || FBevelLine == TBevelLine::blBoth;
  const bool innerLine = FBevelLine == TBevelLine::blInner || FBevelLine == TBevelLine::blBoth;
  if (outerLine) ShrinkRect(r, 1);
  // Computed from the untouched outer rectangle, because r is already one pixel smaller when there
  // is an outer line.
  const TBevelLayout layout = Layout(outer);
  // 3-D frames from the outside inwards: top and left in one colour, right
  // and bottom in the other.
  for (int k = 1; k <= FWidth && !r.IsEmpty(); ++k) {
    can.Brush.Color = FrameTopLeft(k);
    can.FillRect(TRect{r.Left, r.Top, r.Right - 1, r.Top + 1});
    can.FillRect(TRect{r.Left, r.Top, r.Left + 1, r.Bottom - 1});
    can.Brush.Color = FrameBottomRight(k);
    // The right and bottom strips run their full length, so the top-right and bottom-left corner
    // pixels belong to them.
    can.FillRect(TRect{r.Right - 1, r.Top, r.Right, r.Bottom});
    can.FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom});
    ShrinkRect(r, 1);
  }
  if (FSurfaceGrad.Visible()) {
    GradientRect(can, layout.Surface, FSurfaceGrad.ColorFrom(), FSurfaceGrad.Style(), FSurfaceGrad.ColorTo());
  }
  can.Pen.Color = FPenColor;
  can.Brush.Style = TBrushStyle::bsClear;
  if (innerLine) {
    can.Rectangle(r);
    ShrinkRect(r, 1);
  }
  if (outerLine) can.Rectangle(outer);
  can.Brush.Style = TBrushStyle::bsSolid;
  ShrinkRect(r, FSpacing);
  r = FOffset.SetOffset(r);
}

void TAbSBevel::AssignFrom(const TAbSBevel& s) {
  FOffset.AssignFrom(s.FOffset);
  FStyle = s.FStyle;
  FSpacing = s.FSpacing;
  FBevelLine = s.FBevelLine;
  FWidth = s.FWidth;
  FColor = s.FColor;
  FColorShadowFrom = s.FColorShadowFrom;
  FColorShadowTo = s.FColorShadowTo;
  FColorHighLightFrom = s.FColorHighLightFrom;
  FColorHighLightTo = s.FColorHighLightTo;
  FPenColor = s.FPenColor;
  FSurfaceGrad.AssignFrom(s.FSurfaceGrad);
  // The plain fields were copied past their setters, so this call brings TotalWidth in line and
  // notifies.
  Change();
}
