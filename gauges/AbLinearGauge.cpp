/*
 * Holds the painting and wiring that the linear gauges have in common, steered by the look each
 * control passes in. Option bits are tested through Has, so a part whose bit is 0 is skipped. The
 * frame helpers cut the rectangle they are given down to what is left for the next step, and they
 * use text sizes measured beforehand. The arrow methods tie the overflow flags to the flash timer
 * and draw straight onto the visible layer between full repaints.
 */
#include "gauges/AbLinearGauge.h"

#include "gauges/FlashTimer.h"
#include "gauges/GaugeDrawing.h"

// The end that is not blinking gets clBtnFace, so a jump from one end to the other also clears the
// old arrow. A PPT of 999 blinks the low arrow, 1000 the high one.
TArrowColors BarArrowColors(std::int32_t ppt, std::int32_t lParam, TColor alarm0, TColor alarm1) {
  const TColor blink = lParam != 0 ? alarm1 : alarm0;
  if (ppt < 1000) return TArrowColors{blink, clBtnFace};
  return TArrowColors{clBtnFace, blink};
}

// look_ is declared last in the class, so look is moved from after the other members have read it.
TAbLinearGauge::TAbLinearGauge(QWidget* parent, TLinearGaugeLook look)
    : TAbAnalogGControl(parent), FAutoSize(look.AutoSize), FFontValue(look.ValueFontFace, look.ValueFontSize, look.ValueFontColor), FOptions(look.Options), look_(std::move(look)) {
  FBevelInner.SetStyle(TBevelStyle::bsLowered);
  FBevelInner.SetSpacing(look_.InnerSpacing);
  FBevelInner.SetWidth(2);
  FBevelInner.SetBevelLine(TBevelLine::blInner);
  FBevelOuter.SetSpacing(0);
  FBevelOuter.SetWidth(2);
  FBevelOuter.SetBevelLine(TBevelLine::blOuter);
  FBevelValue.SetStyle(TBevelStyle::bsLowered);
  FBevelValue.SetColor(look_.ValueBevelColor);
  FBevelValue.SetWidth(2);
  FBevelValue.SetSpacing(0);
}

void TAbLinearGauge::SetAutoSize(bool v) {
  FAutoSize = v;
  LookChanged();
}

void TAbLinearGauge::SetFontValue(const TGaugeFont& f) {
  FFontValue.AssignFrom(f);
  LookChanged();
}

void TAbLinearGauge::SetOptions(std::uint16_t v) {
  // Runs while FOptions still holds the old word, so the hook can see both words.
  OptionsChanging(v);
  FOptions = v;
  LookChanged();
}

void TAbLinearGauge::Loaded() {
  TAnalogValueModel::Loaded();
  // The handlers are attached here and not in the constructor, so changes made to these objects
  // before loading do not reach ParamChange through them.
  TNotifyEvent toParamChange = [this](TAbObject* Sender) { ParamChange(Sender); };
  FFontValue.OnChange = toParamChange;
  FBevelInner.OnChange = toParamChange;
  FBevelOuter.OnChange = toParamChange;
  FBevelValue.OnChange = toParamChange;
  for (TAbPersistent* s : OwnSettings()) s->OnChange = toParamChange;
  // The qualified call goes past a control's own MinMaxChange override, so its redraw is not run.
  if (look_.MinMaxOnlyNotifies)
    MinMax().OnChange = [this](TAbObject* Sender) { TAnalogValueModel::MinMaxChange(Sender); };
  EndUpdate();
}

void TAbLinearGauge::ListFonts(TFontRegistry& registry) {
  TAbAnalogGControl::ListFonts(registry);
  registry.Add(look_.ValueFontName, FFontValue);
}

int TAbLinearGauge::PaintOuterBevel(TGaugeCanvas& can, TRect& r) {
  if (!Has(look_.Bits.BevelOuter)) return 0;
  FBevelOuter.PaintFilledBevel(can, r);
  return FBevelOuter.Spacing() / 2;
}

void TAbLinearGauge::PaintNames(TGaugeCanvas& can, TRect& r, int hs) {
  can.Font.AssignFrom(FFont);
  can.Brush.Style = TBrushStyle::bsClear;
  // Name2 goes first because captions are stacked from the bottom up. With r.Bottom 100, both
  // heights 14 and hs 2, Name2 is drawn at 88 and Name1 at 74, and r ends at 72.
  if (Has(look_.Bits.Name2)) {
    r.Bottom -= sName2.cy;
    TextOutAligned(can, r.Left + r.Width() / 2, r.Bottom + hs, 1, SignalSettings().Name2());
  }
  if (Has(look_.Bits.Name1)) {
    r.Bottom -= sName1.cy;
    TextOutAligned(can, r.Left + r.Width() / 2, r.Bottom + hs, 1, SignalSettings().Name1());
  }
}

void TAbLinearGauge::PaintValueBox(TGaugeCanvas& can, const TRect& r, const TTextSize& size, int a) {
  const int tw = FBevelValue.TotalWidth;
  // Centres box and unit together. With r from 0 to 200, a text 40 wide, a unit 20 wide and a = 2,
  // left is 69 - 2 = 67.
  const int left = r.Left + (r.Width() - size.cx - sUnit.cx - a) / 2 - a;
  rValue = TRect{left, r.Top, left + size.cx + 2 * tw + 2 * a, r.Top + size.cy + 2 * tw};
  // The bevel shrinks the rectangle it is given, so it works on a copy and rValue keeps the outer
  // size.
  TRect box = rValue;
  FBevelValue.PaintFilledBevel(can, box);
  rValueText = rValue;
  ShrinkRect(rValueText, a);
  if (Has(look_.Bits.Unit)) {
    can.Font.AssignFrom(FFontValue);
    can.Font.SetColor(FFont.Color());
    can.Brush.Style = TBrushStyle::bsClear;
    can.TextOut(rValue.Right + a, rValue.Top, SignalSettings().ValueUnit());
  }
}

void TAbLinearGauge::PaintValueText(TGaugeCanvas& can) {
  can.Brush.Style = TBrushStyle::bsSolid;
  can.Brush.Color = FBevelValue.Color();
  // Filling first wipes the previous value, which may have been longer.
  can.FillRect(rValueText);
  can.Font.AssignFrom(FFontValue);
  can.Brush.Style = TBrushStyle::bsClear;
  const TTextSize s = can.TextExtent(ValueStr);
  can.TextOut(rValueText.Right - s.cx, rValueText.Top + (rValueText.Height() - s.cy) / 2, ValueStr);
  can.Brush.Style = TBrushStyle::bsSolid;
}

void TAbLinearGauge::PaintLabelBox(TGaugeCanvas& can, const TRect& r, TColor fill) {
  QPainter& p = can.Painter();
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(QColor(Qt::black));
  p.setBrush(ToQColor(fill));
  // A one pixel pen draws the frame one pixel beyond the given width and height, hence the - 1.
  p.drawRoundedRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1), 3.5, 3.5);
}

void TAbLinearGauge::PaintArrows(TGaugeCanvas& can, TColor first, TColor second) {
  if (pUOverflow.empty()) return;
  can.Pen.Color = clBtnShadow;
  can.Pen.Width = 1;
  can.Brush.Style = TBrushStyle::bsSolid;
  can.Brush.Color = first;
  can.Polygon(pUOverflow);
  can.Brush.Color = second;
  can.Polygon(pLOverflow);
}

void TAbLinearGauge::ArrowOptionsChanging(std::uint16_t v) {
  // Tests v because FOptions is not updated yet. Switching the option on during an overflow starts
  // the blinking at once.
  if (!(v & look_.Bits.Overflow)) FlashTimerRemove(this);
  else if (UOverflow || LOverflow) FlashTimerAdd(this, 4);
}

void TAbLinearGauge::ArrowOverflowChange(bool painting) {
  if (!Has(look_.Bits.Overflow)) return;
  if (UOverflow || LOverflow) {
    FlashTimerAdd(this, 4);
    return;
  }
  FlashTimerRemove(this);
  // The last tick may have left an arrow in its alarm colour, so both are reset. During a paint
  // this is skipped, as the painting itself is under way.
  if (ControlVisible() && StaticValid() && !painting) {
    {
      TGaugeCanvas can(VisibleLayer());
      PaintArrows(can, clBtnFace, clBtnFace);
    }
    update();
  }
}

void TAbLinearGauge::ArrowFlash(std::int32_t LParam) {
  if (!ControlVisible() || !StaticValid()) return;
  const TArrowColors c = BarArrowColors(PPT, LParam, cAlarm0, cAlarm1);
  {
    TGaugeCanvas can(VisibleLayer());
    // A standing bar has its high-value arrow first (at the top).
    if (look_.Orientation == TGaugeOrientation::Horizontal) PaintArrows(can, c.Low, c.High);
    else PaintArrows(can, c.High, c.Low);
  }
  // Requested after the canvas has closed, so the new colours are complete on the layer.
  update();
}
