/*
 * Paints a round meter in two layers. PaintStatic draws bevels, names, scale, sector ring and
 * unit, then stores the background under the pointer and the pointer's shape at the start angle.
 * From these, PaintPointer builds a fresh picture for each position, in PaintDynamic during a full
 * paint or in PaintMoving on a value change or flash tick. PaintStatic therefore has to run first;
 * isToSmall and the one-pixel start image hold the pointer back until there is room and a
 * background. The three classes at the end choose angles, size and MeterType.
 */
#include "gauges/AbRMeter.h"

#include <QPainter>
#include <QPainterPath>

#include "gauges/FlashTimer.h"
#include "gauges/GaugeMath.h"

TAbRMeter::TAbRMeter(QWidget* parent) : TAbAnalogGControl(parent) {
  FBevelInner.SetStyle(TBevelStyle::bsLowered);
  FBevelInner.SetSpacing(5);
  FBevelInner.SetWidth(2);
  FBevelInner.SetBevelLine(TBevelLine::blInner);
  FBevelOuter.SetStyle(TBevelStyle::bsRaised);
  FBevelOuter.SetSpacing(0);
  FBevelOuter.SetWidth(2);
  FBevelOuter.SetBevelLine(TBevelLine::blOuter);
  // One pixel stands for no background yet; PaintPointer and ValueChange test for a width above 1.
  BmpPointerArea = NewGaugeImage(1, 1);
}

TAbRMeter::~TAbRMeter() { FlashTimerRemove(this); }

void TAbRMeter::SetAutoSize(bool v) {
  FAutoSize = v;
  if (UpdateCount() == 0) Invalidate();
}

void TAbRMeter::SetFontUnit(const TGaugeFont& f) {
  FFontUnit.AssignFrom(f);
  if (UpdateCount() == 0) Invalidate();
}

void TAbRMeter::SetOptions(TRMeterOptions v) {
  FOptions = v;
  if (UpdateCount() == 0) Invalidate();
}

void TAbRMeter::Loaded() {
  TNotifyEvent toParamChange = [this](TAbObject* Sender) { ParamChange(Sender); };
  FArrowSettings.OnChange = toParamChange;
  FFontUnit.OnChange = toParamChange;
  FBevelInner.OnChange = toParamChange;
  FBevelOuter.OnChange = toParamChange;
  FScaleSettings.OnChange = toParamChange;
  TAnalogValueModel::Loaded();
  EndUpdate();
}

void TAbRMeter::ListFonts(TFontRegistry& registry) {
  TAbAnalogGControl::ListFonts(registry);
  registry.Add("FontUnit", FFontUnit);
  registry.Descend(FScaleSettings);
}

void TAbRMeter::CalcLayout() {
  TAbGraphicState::CalcLayout();
  sName1 = MeasureText(FFont, SignalSettings().Name1());
  sName2 = MeasureText(FFont, SignalSettings().Name2());
  sUnit = MeasureText(FFontUnit, SignalSettings().ValueUnit());
  FScaleSettings.LogScale = LogScale();
  FScaleSettings.CalcRSize(SignalSettings().ValueFrom(), SignalSettings().ValueTo());
}

void TAbRMeter::ParamChange(TAbObject* Sender) { TAbAnalogGControl::ParamChange(Sender); }

void TAbRMeter::LogScaleChange() {
  FScaleSettings.LogScale = LogScale();
  if (UpdateCount() == 0) Invalidate();
}

// The distance of the corner texts from the edge. With the constructor's bevels it is 2 + 0 + 2 +
// 5 = 9 pixels, and it counts both bevels even when the options hide them.
int TAbRMeter::TextInset() {
  return FBevelOuter.Width() + FBevelOuter.Spacing() + FBevelInner.Width() + FBevelInner.Spacing();
}

// Paints whole pies but lets just their rims show: the clip is the outer ellipse less the inner
// one. A 200-pixel square with WidthOffset 0 gives a ring of 20.
void TAbRMeter::PaintSectorRing(TGaugeCanvas& can, const TRect& rect) {
  if (rect.IsEmpty()) return;
  const int ring = rect.Width() / 10 + SectorSettings().WidthOffset();
  TRect inner = rect;
  ShrinkRect(inner, ring);
  QPainterPath clip;
  clip.addEllipse(rect.ToQRect());
  QPainterPath hole;
  hole.addEllipse(inner.ToQRect());
  can.SetClipPath(clip.subtracted(hole));
  for (const TSectorPie& p : RMeterSectorPies(SectorSettings(), StartAngle, RotAngle)) {
    can.Pen.Color = p.Color;
    can.Pen.Width = 1;
    can.Brush.Style = TBrushStyle::bsSolid;
    can.Brush.Color = p.Color;
    can.Pie(rect, p.AlphaFrom, p.Alpha);
  }
  // Without this the scale line and the texts drawn next would be cut to the ring.
  can.ClearClip();
  layout_.Rects["Ring"] = rect;
  layout_.Points["RingWidth"] = TPoint{ring, ring};
}

void TAbRMeter::PaintStatic(TGaugeCanvas& can) {
  layout_ = TGaugeLayout{};
  isToSmall = false;
  if (UpdateCount() > 0) return;  // nothing while an update bracket is open
  CalcLayout();
  PPTOld = -1;
  // The static picture holds no text of the moving layer.
  LastValueRect = LastMinRect = LastMaxRect = TRect{};
  TRect r{0, 0, width(), height()};
  int hs = 0;
  if (FOptions & TRMeterOption::opBevelOuter) {
    FBevelOuter.PaintFilledBevel(can, r);
    hs = FBevelOuter.Spacing() / 2;
  }
  can.Brush.Style = TBrushStyle::bsClear;
  can.Font.AssignFrom(FFont);
  if (FOptions & TRMeterOption::opName2) {
    // Names are stacked from the bottom up, Name2 lowest, and each takes its height from r. With
    // two 14-pixel lines a bottom at 160 moves to 146 and then to 132.
    r.Bottom -= sName2.cy;
    TextOutAligned(can, r.Left + r.Width() / 2, r.Bottom + hs, 1, SignalSettings().Name2());
  }
  if (FOptions & TRMeterOption::opName1) {
    r.Bottom -= sName1.cy;
    TextOutAligned(can, r.Left + r.Width() / 2, r.Bottom + hs, 1, SignalSettings().Name1());
  }
  if (FOptions & TRMeterOption::opBevelInner) FBevelInner.PaintFilledBevel(can, r);
  InnerRect = r;
  layout_.Rects["Inner"] = InnerRect;
  if (r.Width() < 2 || r.Height() < 2) {
    isToSmall = true;
    return;
  }
  // The scale, and the pointer's area: the scale circle's square, for the
  // 120° and 180° meters reaching down to the inner bevel.
  if (MeterType == TMeterType::Ab120Meter) {
    const int d = r.Width() / 20;
    r.Left -= d;
    r.Right += d;
  }
  const int pointerBottom = r.Bottom + FBevelInner.Spacing();
  const TScaleLayout scale = FScaleSettings.RoundLayout(r, StartAngle, RotAngle);
  FScaleSettings.DrawLayout(can, scale);
  layout_.Labels = scale.Labels;
  if (MeterType == TMeterType::Ab120Meter || MeterType == TMeterType::Ab180Meter) {
    rPointer = TRect{r.Left, r.Top, r.Right, pointerBottom};
  } else {
    rPointer = r;
  }
  layout_.Rects["PointerArea"] = rPointer;
  layout_.Points["Centre"] = scale.Centre;

  if (FOptions & TRMeterOption::opSector) {
    const int outer = scale.Radius - FScaleSettings.Spacing;
    TRect ringRect{scale.Centre.X - outer, scale.Centre.Y - outer, scale.Centre.X + outer, scale.Centre.Y + outer};
    ShrinkRect(ringRect, FScaleSettings.sl1 + SectorSettings().Offset());
    PaintSectorRing(can, ringRect);
    if (FScaleSettings.DrawLine()) {
      QPainter& p = can.Painter();
      QPen pen(ToQColor(FScaleSettings.Color()));
      pen.setWidth(std::max(1, FScaleSettings.PenW1));
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      const TRect arc = FScaleSettings.LinePos.Arc;
      // Qt counts from three o'clock, counter-clockwise, in sixteenths of a degree, whereas
      // StartAngle runs clockwise from the top. For 225° and 270° the start is (90 - 225) * 16 =
      // -2160 and the span -4320.
      p.drawArc(QRect(arc.Left, arc.Top, arc.Width() - 1, arc.Height() - 1), RoundOr((90.0 - StartAngle) * 16, 0),
                RoundOr(-RotAngle * 16.0, 0));
    }
    // A negative offset lets the ring reach into the scale marks, so the scale is drawn again on
    // top.
    if (SectorSettings().Offset() < 0) FScaleSettings.DrawLayout(can, scale);
  }

  if (FOptions & TRMeterOption::opUnit) {
    can.Font.AssignFrom(FFontUnit);
    can.Brush.Style = TBrushStyle::bsClear;
    const std::string& unit = SignalSettings().ValueUnit();
    const TTextSize s = can.TextExtent(unit);
    const int th = FScaleSettings.TextH, tw = FScaleSettings.TextW;
    // With a width of 256 and 16 for both TextW and TextH, the 270° meter puts the unit at 240 /
    // 1.18 - 16, rounded to 187. The others place it a third of r's width below r.Top, less half a
    // text height.
    const int y = MeterType == TMeterType::Ab270Meter ? RoundOr((width() - tw) / 1.18 - th, 0)
                                                      : r.Top + RoundOr(r.Width() / 3.0 - th / 2.0, 0);
    const int x = r.Left + r.Width() / 2 - s.cx / 2;
    can.TextOut(x, y, unit);
    rUnit = TRect{x, y, x + s.cx, y + s.cy};
    layout_.Rects["Unit"] = rUnit;
  }

  // The pointer and the marks at rest, in the pointer area's coordinates.
  const TRect local{0, 0, rPointer.Width(), rPointer.Height()};
  const TArrowShape base = BuildArrowShape(FArrowSettings.Shape(), local);
  ArrowStartPos = RotateArrowShape(base, StartAngle, true);
  // Taken after the scale and the unit, so they reappear behind the pointer; anything static drawn
  // into this area later would be lost at the next pointer paint.
  BmpPointerArea = CopyBackground(can, rPointer);
  const int px = base.Pivot.X;
  auto rotated = [&](std::vector<TPoint> pts) {
    for (TPoint& p : pts) p = RotatePoint(p, base.Pivot, true, StartAngle);
    return pts;
  };
  minPointerStart = rotated(RMeterMarkTriangle(px, FScaleSettings.sl1, false));
  maxPointerStart = rotated(RMeterMarkTriangle(px, FScaleSettings.sl1, true));
  layout_.Points["Pivot"] = TPoint{base.Pivot.X + rPointer.Left, base.Pivot.Y + rPointer.Top};
}

TColor TAbRMeter::PointerBrushColor() const { return Flashing ? FlashColor : FArrowSettings.ColorBrush(); }

TColor TAbRMeter::PointerPenColor() const {
  return (Flashing && (ArrowStartPos.Flag & 1)) ? FlashColor : FArrowSettings.ColorPen();
}

void TAbRMeter::PaintPointer(TGaugeCanvas& can) {
  if (isToSmall || BmpPointerArea.width() <= 1) return;
  QImage img = BmpPointerArea.copy();
  // Degrees per thousandth of the scale: the 270° meter has 0.27, so a PPT of 500 turns the
  // pointer by 135°.
  const double u = RotAngle / 1000.0;
  const TPoint pivot = ArrowStartPos.Pivot;
  {
    TGaugeCanvas pc(img);
    auto mark = [&](const std::vector<TPoint>& rest, int ppt, bool visible, TColor own, std::vector<TPoint>& out) {
      // Turning starts from the rest position each time, so rounding errors don't add up, and the
      // position is kept up to date for a hidden mark as well.
      out = rest;
      for (TPoint& p : out) p = RotatePoint(p, pivot, true, u * ppt);
      if (!visible) return;
      TColor c = own;
      if (MinMax().UseSectorCol()) SectorSettings().CheckSectorColor(ppt, c);
      pc.Pen.Color = c;
      pc.Brush.Color = c;
      pc.Brush.Style = TBrushStyle::bsSolid;
      pc.Polygon(out);
    };
    mark(minPointerStart, MinPPT, MinMax().MinVisible(), MinMax().MinColor(), minPointer);
    mark(maxPointerStart, MaxPPT, MinMax().MaxVisible(), MinMax().MaxColor(), maxPointer);
    pc.Pen.Color = PointerPenColor();
    pc.Brush.Color = PointerBrushColor();
    pc.Brush.Style = TBrushStyle::bsSolid;
    ArrowActPos = RotateArrowShape(ArrowStartPos, u * PPT, true);
    pc.Polygon(ArrowActPos.Outline());
    auto disc = [&](int radius, TColor pen, TColor brush) {
      if (radius == 0) return;
      pc.Pen.Color = pen;
      pc.Brush.Color = brush;
      // The extra pixel makes the box 2 * radius + 1 wide, 13 for a radius of 6, with the pivot in
      // its middle.
      pc.Ellipse(TRect{pivot.X - radius, pivot.Y - radius, pivot.X + radius + 1, pivot.Y + radius + 1});
    };
    disc(ArrowActPos.Disc1Radius, FArrowSettings.ColorCP1Pen(), FArrowSettings.ColorCP1Brush());
    disc(ArrowActPos.Disc2Radius, FArrowSettings.ColorCP2Pen(), FArrowSettings.ColorCP2Brush());
  }
  // PaintValueText of the 270° meter places its text below this row, so the pointer is painted
  // first.
  PointerMaxY = pivot.Y;
  can.Draw(rPointer.Left, rPointer.Top, img);
  const TPoint tip = ArrowActPos.Points[static_cast<std::size_t>(ArrowActPos.Count - 1)];
  layout_.Points["Tip"] = TPoint{tip.X + rPointer.Left, tip.Y + rPointer.Top};
}

void TAbRMeter::PaintValueText(TGaugeCanvas& can) {
  const std::string text = RMeterValueText(SignalSettings().ValueFormat(), Value());
  // The value is drawn in the unit font whatever was drawn last.
  can.Font.AssignFrom(FFontUnit);
  can.Brush.Style = TBrushStyle::bsSolid;
  can.Brush.Color = FBevelInner.Color();
  const TTextSize s = can.TextExtent(text);
  int x, y;
  if (MeterType == TMeterType::Ab270Meter) {
    x = rPointer.Left + rPointer.Width() / 2 - s.cx / 2;
    y = 3 * s.cy + PointerMaxY;
  } else {
    x = TextInset();
    y = InnerRect.Bottom - RoundOr(0.8 * s.cy, 0);
  }
  can.FillRect(LastValueRect);
  can.TextOut(x, y, text);
  SLastValue = text;
  LastValueRect = TRect{x, y, x + s.cx, y + s.cy - 2};
  layout_.Rects["ValueText"] = LastValueRect;
}

void TAbRMeter::PaintMinMaxTexts(TGaugeCanvas& can) {
  const int c = TextInset();
  const std::string& fmt = SignalSettings().ValueFormat();
  can.Font.AssignFrom(FFontUnit);
  can.Brush.Style = TBrushStyle::bsSolid;
  can.Brush.Color = FBevelInner.Color();
  // The texts drawn before are cleared first: a shorter text leaves no
  // characters of a longer one beside it.
  can.FillRect(LastMinRect);
  can.FillRect(LastMaxRect);
  const std::string minText = RMeterValueText(fmt, MinMax().Min()) + "  ";
  const TTextSize sMin = can.TextExtent(minText);
  can.TextOut(c, c, minText);
  LastMinRect = TRect{c, c, c + sMin.cx, c + sMin.cy};
  const std::string maxText = "  " + RMeterValueText(fmt, MinMax().Max());
  const TTextSize sMax = can.TextExtent(maxText);
  const int x = width() - sMax.cx - c;
  can.TextOut(x, c, maxText);
  LastMaxRect = TRect{x, c, x + sMax.cx, c + sMax.cy};
  layout_.Rects["MinText"] = LastMinRect;
  layout_.Rects["MaxText"] = LastMaxRect;
}

// Calls the model's own ValueChange and MinMaxChange, not the overrides here, which would paint on
// the visible layer in the middle of a paint. painting_ also stops PaintMoving should the model
// call back.
void TAbRMeter::PaintDynamic(TGaugeCanvas& can) {
  if (UpdateCount() > 0 || !ChannelPresent) return;
  vChange = true;
  painting_ = true;
  TAnalogValueModel::ValueChange();
  painting_ = false;
  if (!isToSmall) {
    PaintPointer(can);
    PPTOld = static_cast<std::int16_t>(PPT);
    PaintValueText(can);
    TAnalogValueModel::MinMaxChange(this);
    PaintMinMaxTexts(can);
  }
  vChange = false;
}

void TAbRMeter::PaintMoving(bool minMaxOnly) {
  if (painting_ || !StaticValid() || isToSmall) return;
  {
    TGaugeCanvas can(VisibleLayer());
    if (!minMaxOnly) {
      PaintPointer(can);
      PPTOld = static_cast<std::int16_t>(PPT);
      PaintValueText(can);
    } else {
      PaintMinMaxTexts(can);
    }
  }
  update();
}

// The model takes in the new value first, then pointer and text follow it, and the extremes come
// last. vChange stays set throughout, so a flash tick in between paints nothing.
void TAbRMeter::ValueChange() {
  // A missing channel neither moves nor alarms.
  if (!ChannelPresent) return;
  vChange = true;
  TAnalogValueModel::ValueChange();
  if (!isToSmall && BmpPointerArea.width() > 1 && ControlVisible()) PaintMoving(false);
  MinMaxChange(this);
  vChange = false;
}

void TAbRMeter::MinMaxChange(TAbObject* Sender) {
  TAnalogValueModel::MinMaxChange(Sender);
  PaintMoving(true);
}

// Overflow and limit changes both end here, and the state is worked out afresh from the options,
// PPT and the two limits, so it doesn't matter which event came first.
void TAbRMeter::UpdateFlashing() {
  if (RMeterFlashing(FOptions, PPT, LLimit, ULimit)) {
    FlashTimerAdd(this, 4);
    Flashing = true;
  } else {
    Flashing = false;
    FlashTimerRemove(this);
  }
}

void TAbRMeter::OverflowChange(std::int32_t) { UpdateFlashing(); }

void TAbRMeter::LimitChange() { UpdateFlashing(); }

// The colour chosen from LParam takes effect through PointerBrushColor and PointerPenColor in the
// repaint that follows.
void TAbRMeter::WMFlash(std::int32_t, std::int32_t LParam) {
  if (!ControlVisible() || vChange || isToSmall) return;
  FlashColor = RMeterFlashColor(LParam, cAlarm0, cAlarm1);
  PaintMoving(false);
}

// 300 + 120 = 420, which is 60° past the top: the scale runs from 60° left to 60° right of it.
TAb120Meter::TAb120Meter(QWidget* parent) : TAbRMeter(parent) {
  StartAngle = 300;
  RotAngle = 120;
  resize(256, 160);
  ScaleSettings().SetSteps(5);
  MeterType = TMeterType::Ab120Meter;
}

// From 270, pointing left, through the top to 450, pointing right: a half circle.
TAb180Meter::TAb180Meter(QWidget* parent) : TAbRMeter(parent) {
  StartAngle = 270;
  RotAngle = 180;
  resize(256, 176);
  ScaleSettings().SetSteps(5);
  MeterType = TMeterType::Ab180Meter;
}

// From 225 to 495, so 90° stay open at the bottom; PaintStatic and PaintValueText read MeterType
// to place unit and value by rules of their own here.
TAb270Meter::TAb270Meter(QWidget* parent) : TAbRMeter(parent) {
  StartAngle = 225;
  RotAngle = 270;
  resize(256, 240);
  ScaleSettings().SetSteps(10);
  MeterType = TMeterType::Ab270Meter;
}
