/*
 * Paints a horizontal linear meter in two layers. PaintStatic draws bevels, captions, unit, sector
 * bands and scale, then keeps that picture in BmpBuffer; PaintPointer sets the markers and the
 * pointer on a copy of it, so a new value needs no static repaint. Value changes and the end of
 * blinking get there through RedrawMoving, which also handles the min/max texts, while flash ticks
 * refill the stored PointerPoly. These paths rely on the rectangles, BmpBuffer and isToSmall that
 * PaintStatic sets, so it has to run first.
 */
#include "gauges/AbHMeter.h"

#include <algorithm>

#include "gauges/FlashTimer.h"
#include "gauges/GaugeDrawing.h"
#include "gauges/GaugeMath.h"
#include "gauges/LinearMeterGeometry.h"
#include "gauges/RMeterGeometry.h"

namespace {
TLinearGaugeLook HMeterLook() {
  TLinearGaugeLook look;
  look.Orientation = TGaugeOrientation::Horizontal;
  // The values follow the field order of TLinearGaugeBits. Value is 0 because this meter has no
  // value box, and Has(0) is false.
  look.Bits = TLinearGaugeBits{THMeterOption::opBevelInner, THMeterOption::opBevelOuter, 0, THMeterOption::opName1,
                               THMeterOption::opName2,      THMeterOption::opUnit,       THMeterOption::opOverflow};
  look.Options = kAllHMeterOptions;
  look.ValueFontSize = 10;
  look.ValueFontColor = clBlack;
  look.ValueFontName = "FontUnit";
  look.MinMaxOnlyNotifies = true;  // a change of MinMax itself only tells OnMinMaxChange
  return look;
}
}  // namespace

TAbHMeter::TAbHMeter(QWidget* parent) : TAbLinearGauge(parent, HMeterLook()) {
  resize(263, 118);
  FixWidthHeightRatio = false;
  // A 1x1 image means no background yet; PaintPointer skips it until PaintStatic stores a real
  // one.
  BmpBuffer = NewGaugeImage(1, 1);
}

// Leaving the flash timer here keeps it from ticking a destroyed control.
TAbHMeter::~TAbHMeter() { FlashTimerRemove(this); }

void TAbHMeter::ListFonts(TFontRegistry& registry) {
  TAbLinearGauge::ListFonts(registry);
  registry.Descend(FScaleSettings);
}

void TAbHMeter::LogScaleChange() {
  FScaleSettings.LogScale = LogScale();
  if (UpdateCount() == 0) Invalidate();
}

void TAbHMeter::CalcLayout() {
  TAbGraphicState::CalcLayout();
  sName1 = MeasureText(FFont, SignalSettings().Name1());
  sName2 = MeasureText(FFont, SignalSettings().Name2());
  sSize = MeasureText(FFontValue, SignalSettings().ValueSizeStr);
  sUnit = MeasureText(FFontValue, SignalSettings().ValueUnit());
  // Copied before CalcHSize, so the scale is sized for its current kind, linear or logarithmic.
  FScaleSettings.LogScale = LogScale();
  FScaleSettings.CalcHSize(SignalSettings().ValueFrom(), SignalSettings().ValueTo());
}

void TAbHMeter::PaintStatic(TGaugeCanvas& can) {
  layout_ = TGaugeLayout{};
  isToSmall = false;
  UnitTop = 0;
  CalcLayout();
  TRect r{0, 0, width(), height()};
  const int hs = PaintOuterBevel(can, r);
  InnerRect = r;
  PaintNames(can, r, hs);
  if (FOptions & THMeterOption::opBevelInner) FBevelInner.PaintFilledBevel(can, r);
  InnerRect = r;
  rBuffer = r;
  layout_.Rects["Buffer"] = rBuffer;
  const int L1 = FScaleSettings.sl1, L2 = FScaleSettings.sl2;
  // With under two pixels left there is no room for a scale. isToSmall then stops the pointer,
  // redraw and flash paths, which would otherwise work with a buffer from an earlier size.
  if (r.Width() < 2 || r.Height() < 2) {
    isToSmall = true;
    return;
  }
  // Half the larger of TextW and L1 stays free at both ends of the scale. With TextW 30 and L1 12,
  // h is 15, and r from 0 to 200 gives a scale from 15 to 184.
  const int h = std::max(FScaleSettings.TextW, L1) / 2;
  const bool unit = (FOptions & THMeterOption::opUnit) != 0;
  auto drawUnit = [&](int top) {
    can.Font.AssignFrom(FFontValue);
    can.Brush.Style = TBrushStyle::bsClear;
    can.TextOut(width() / 2 - sUnit.cx / 2, top, SignalSettings().ValueUnit());
    UnitTop = top;
    layout_.Rects["Unit"] = TRect{width() / 2 - sUnit.cx / 2, top, width() / 2 - sUnit.cx / 2 + sUnit.cx, top + sUnit.cy};
  };
  int top = r.Top + L1 / 2;
  if (FScaleSettings.PosLeftTop()) {
    rScale = TRect{r.Left + h, top, r.Right - h - 1, top + FScaleSettings.minHeight};
    // The strip reaches L1 / 2 past the scale on both sides, leaving the pointer room at the end
    // values. With L1 12 and a scale bottom of 50 it runs from 44 to 57.
    rPointer = TRect{rScale.Left - L1 / 2, rScale.Bottom - L1 / 2, rScale.Right + L1 / 2, rScale.Bottom - L1 / 2 + L1 + 1};
    rBand = TRect{rScale.Left, rScale.Bottom + 2 - L2, rScale.Right, rScale.Bottom + 1};
  } else {
    if (unit) {
      drawUnit(r.Top - sUnit.cy / 5);
      // The scale moves down to make room for the unit above it. With sUnit.cy 18 and L1 12 it
      // starts 10 + 6 + 1 = 17 pixels below r.Top.
      top = r.Top + RoundOr(sUnit.cy / 1.8, 0) + L1 / 2 + 1;
    }
    rScale = TRect{r.Left + h, top, r.Right - h - 1, top + FScaleSettings.minHeight};
    rPointer = TRect{rScale.Left - L1 / 2, top - L1 / 2 + 1, rScale.Right + L1 / 2, top - L1 / 2 + 1 + L1};
    rBand = TRect{rScale.Left, top, rScale.Right, top + L2};
  }
  if (FOptions & THMeterOption::opSector) {
    // The bands go down before the scale, so its lines and labels lie over the colours.
    for (const TSectorBand& b : HMeterSectorBands(SectorSettings(), rBand)) {
      can.Brush.Style = TBrushStyle::bsSolid;
      can.Brush.Color = b.Color;
      can.FillRect(b.Rect);
    }
  }
  const TScaleLayout sl = FScaleSettings.HorizLayout(rScale);
  FScaleSettings.DrawLayout(can, sl);
  layout_.Labels = sl.Labels;
  if (FScaleSettings.PosLeftTop() && unit) drawUnit(rPointer.Bottom - sUnit.cy / 5);
  layout_.Rects["Scale"] = rScale;
  layout_.Rects["Strip"] = rPointer;
  layout_.Rects["Band"] = rBand;
  // Taken last, so the copy holds the whole static picture, unit text included.
  BmpBuffer = CopyBackground(can, rBuffer);
}

void TAbHMeter::PaintPointer(TGaugeCanvas& can) {
  if (BmpBuffer.width() <= 1) return;
  // Starting from a fresh copy removes the old pointer and markers, and the finished picture
  // reaches the canvas in one Draw.
  QImage img = BmpBuffer.copy();
  const int L1 = FScaleSettings.sl1;
  const bool plt = FScaleSettings.PosLeftTop();
  auto xOf = [&](int ppt) { return LinearScalePixel(FScaleSettings.pos0, FScaleSettings.pos100, ppt); };
  std::vector<TPoint> pointer = HMeterPointer(xOf(PPT), rPointer, L1, plt);
  {
    TGaugeCanvas pc(img);
    const int dx = -rBuffer.Left, dy = -rBuffer.Top;
    // The image starts at rBuffer's corner, so points are shifted by it. They come in by value,
    // which leaves pointer in control coordinates for PointerPoly.
    auto local = [&](std::vector<TPoint> pts) {
      for (TPoint& p : pts) p = TPoint{p.X + dx, p.Y + dy};
      return pts;
    };
    pc.Pen.Color = clBlack;
    pc.Brush.Style = TBrushStyle::bsSolid;
    auto marker = [&](int ppt, bool visible, TColor own, bool isMax) {
      if (!visible) return;
      TColor c = own;
      if (MinMax().UseSectorCol()) SectorSettings().CheckSectorColor(ppt, c);
      pc.Brush.Color = c;
      pc.Polygon(local(HMeterMarker(xOf(ppt), rPointer, L1, plt, isMax)));
    };
    marker(MinPPT, MinMax().MinVisible(), MinMax().MinColor(), false);
    marker(MaxPPT, MinMax().MaxVisible(), MinMax().MaxColor(), true);
    // Drawn last, the pointer covers a marker at the same place. While blinking, PointerFill gives
    // the latest tick's colour, so a new value does not break the blinking.
    pc.Brush.Color = PointerFill();
    pc.Polygon(local(pointer));
  }
  can.Draw(rBuffer.Left, rBuffer.Top, img);
  PointerPoly = pointer;
  layout_.Points["Pointer"] = TPoint{pointer[2].X, pointer[0].Y + (pointer[2].Y - pointer[0].Y) / 3};
}

void TAbHMeter::PaintMinMaxTexts(TGaugeCanvas& can, TPoint origin) {
  const std::string& fmt = SignalSettings().ValueFormat();
  can.Font.AssignFrom(FFontValue);
  can.Brush.Style = TBrushStyle::bsSolid;
  can.Brush.Color = FBevelInner.Color();
  const std::string minText = RMeterValueText(fmt, MinMax().Min());
  const std::string maxText = RMeterValueText(fmt, MinMax().Max());
  const int fw = can.TextWidth(fmt);
  const int h = can.TextHeight("8");
  const int top = UnitTop - origin.Y;
  // Both areas are cleared first, so a shorter text leaves nothing of a
  // longer one.
  const int minRight = InnerRect.Left + fw - origin.X;
  // A text wider than the format grows to the left, and the cleared area with it. With a left edge
  // of 10 and fw 40 the right end is 50; a text 46 wide then starts at 4.
  const int minLeft = std::min(InnerRect.Left - origin.X, minRight - can.TextWidth(minText));
  can.FillRect(TRect{minLeft, top, minRight, top + h});
  can.TextOut(minRight - can.TextWidth(minText), top, minText);
  const int right = InnerRect.Right - FBevelInner.Width() - FBevelInner.Spacing() - origin.X;
  const int maxLeft = std::min(right - fw, right - can.TextWidth(maxText));
  can.FillRect(TRect{maxLeft, top, right, top + h});
  can.TextOut(right - can.TextWidth(maxText), top, maxText);
  // Layout rectangles are in control coordinates, so a pass with a shifted origin leaves them
  // alone.
  if (origin.X == 0 && origin.Y == 0) {
    layout_.Rects["MinText"] = TRect{minLeft, top, minRight, top + h};
    layout_.Rects["MaxText"] = TRect{maxLeft, top, right, top + h};
  }
}

void TAbHMeter::PaintDynamic(TGaugeCanvas& can) {
  if (!ChannelPresent) return;
  // If the model's ValueChange leads back to BlinkDecision, painting_ makes RedrawMoving return,
  // so no second canvas is opened during this paint.
  painting_ = true;
  TAnalogValueModel::ValueChange();
  painting_ = false;
  if (!isToSmall) PaintPointer(can);
}

void TAbHMeter::RedrawMoving(bool minMax) {
  if (painting_ || !StaticValid() || isToSmall || !ControlVisible()) return;
  {
    TGaugeCanvas can(VisibleLayer());
    if (minMax) {
      PaintMinMaxTexts(can);
      // The texts lie inside the background the pointer is drawn on: they
      // go into it too, so the next pointer update keeps them.
      if (BmpBuffer.width() > 1) {
        TGaugeCanvas background(BmpBuffer);
        PaintMinMaxTexts(background, TPoint{rBuffer.Left, rBuffer.Top});
      }
    } else {
      PaintPointer(can);
    }
  }
  // The canvas closed with the block above, so the drawing is finished before the repaint is
  // requested.
  update();
}

void TAbHMeter::ValueChange() {
  if (!ChannelPresent) return;
  TAnalogValueModel::ValueChange();
  RedrawMoving(false);
}

void TAbHMeter::MinMaxChange(TAbObject* Sender) {
  TAnalogValueModel::MinMaxChange(Sender);
  if (Sender == this) RedrawMoving(true);
}

void TAbHMeter::BlinkDecision() {
  if (isToSmall) return;
  // Both ends count as in range: a PPT of 1000 is quiet, 1001 or -1 is an overflow.
  const bool overflow = (FOptions & THMeterOption::opOverflow) && (PPT < 0 || PPT > 1000);
  const bool limit = (FOptions & THMeterOption::opLimit) && (LLimit || ULimit);
  if (overflow || limit) {
    FlashTimerAdd(this, 4);
    Flashing = true;
  } else {
    // Cleared before the redraw because PointerFill reads it; otherwise the pointer would keep the
    // blink colour.
    Flashing = false;
    FlashTimerRemove(this);
    RedrawMoving(false);
  }
}

void TAbHMeter::WMFlash(std::int32_t, std::int32_t LParam) {
  if (isToSmall || !(FOptions & THMeterOption::opOverflow) || !ControlVisible()) return;
  // Stored before the next check, so a pointer painted later still takes this tick's colour.
  FlashColor = LParam != 0 ? cAlarm1 : cAlarm0;
  if (PointerPoly.empty() || !StaticValid()) return;
  {
    TGaugeCanvas can(VisibleLayer());
    can.Pen.Color = clBlack;
    can.Brush.Style = TBrushStyle::bsSolid;
    can.Brush.Color = FlashColor;
    can.Polygon(PointerPoly);
  }
  update();
}
