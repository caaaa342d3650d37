#include "gauges/AbVMeter.h"

#include "gauges/FlashTimer.h"
#include "gauges/GaugeDrawing.h"
#include "gauges/LinearMeterGeometry.h"

namespace {
std::vector<TPoint> Shifted(std::vector<TPoint> pts, int dx, int dy) {
  for (TPoint& p : pts) p = TPoint{p.X + dx, p.Y + dy};
  return pts;
}
}  // namespace

TAbVMeter::TAbVMeter(QWidget* parent) : TAbAnalogGControl(parent) {
  resize(98, 273);
  FixWidthHeightRatio = false;
  FBevelInner.SetStyle(TBevelStyle::bsLowered);
  FBevelInner.SetSpacing(5);
  FBevelInner.SetWidth(2);
  FBevelInner.SetBevelLine(TBevelLine::blInner);
  FBevelOuter.SetSpacing(0);
  FBevelOuter.SetWidth(2);
  FBevelOuter.SetBevelLine(TBevelLine::blOuter);
  FBevelValue.SetStyle(TBevelStyle::bsLowered);
  FBevelValue.SetWidth(2);
  FBevelValue.SetColor(clBlack);
  FBevelValue.SetSpacing(0);
  BmpBuffer = NewGaugeImage(1, 1);
}

TAbVMeter::~TAbVMeter() { FlashTimerRemove(this); }

void TAbVMeter::SetAutoSize(bool v) {
  FAutoSize = v;
  if (UpdateCount() == 0) Invalidate();
}

void TAbVMeter::SetFontValue(const TGaugeFont& f) {
  FFontValue.AssignFrom(f);
  if (UpdateCount() == 0) Invalidate();
}

void TAbVMeter::SetOptions(TAbVMeterOptions v) {
  FOptions = v;
  if (UpdateCount() == 0) Invalidate();
}

void TAbVMeter::Loaded() {
  TAnalogValueModel::Loaded();
  TNotifyEvent toParamChange = [this](TAbObject* Sender) { ParamChange(Sender); };
  FFontValue.OnChange = toParamChange;
  FBevelInner.OnChange = toParamChange;
  FBevelOuter.OnChange = toParamChange;
  FBevelValue.OnChange = toParamChange;
  FScaleSettings.OnChange = toParamChange;
  EndUpdate();
}

void TAbVMeter::ListFonts(TFontRegistry& registry) {
  TAbAnalogGControl::ListFonts(registry);
  registry.Add("FontValue", FFontValue);
  registry.Descend(FScaleSettings);
}

void TAbVMeter::LogScaleChange() {
  FScaleSettings.LogScale = LogScale();
  if (UpdateCount() == 0) Invalidate();
}

void TAbVMeter::CalcLayout() {
  TAbGraphicState::CalcLayout();
  sName1 = MeasureText(FFont, SignalSettings().Name1());
  sName2 = MeasureText(FFont, SignalSettings().Name2());
  sSize = MeasureText(FFontValue, SignalSettings().ValueSizeStr);
  sUnit = MeasureText(FFontValue, SignalSettings().ValueUnit());
  if (!(FOptions & TAbVMeterOption::opUnit)) sUnit.cx = 0;
  FScaleSettings.LogScale = LogScale();
  FScaleSettings.CalcSize(SignalSettings().ValueFrom(), SignalSettings().ValueTo());
}

void TAbVMeter::PaintStatic(TGaugeCanvas& can) {
  layout_ = TGaugeLayout{};
  isToSmall = false;
  CalcLayout();
  TRect r{0, 0, width(), height()};
  int hs = 0;
  if (FOptions & TAbVMeterOption::opBevelOuter) {
    FBevelOuter.PaintFilledBevel(can, r);
    hs = FBevelOuter.Spacing() / 2;
  }
  can.Font.AssignFrom(FFont);
  can.Brush.Style = TBrushStyle::bsClear;
  if (FOptions & TAbVMeterOption::opName2) {
    r.Bottom -= sName2.cy;
    TextOutAligned(can, r.Left + r.Width() / 2, r.Bottom + hs, 1, SignalSettings().Name2());
  }
  if (FOptions & TAbVMeterOption::opName1) {
    r.Bottom -= sName1.cy;
    TextOutAligned(can, r.Left + r.Width() / 2, r.Bottom + hs, 1, SignalSettings().Name1());
  }
  if (FOptions & TAbVMeterOption::opValue) {
    const int a = sSize.cy / 3;
    const int tw = FBevelValue.TotalWidth;
    const int left = r.Left + (r.Width() - sSize.cx - sUnit.cx - a) / 2 - a;
    rValue = TRect{left, r.Top, left + sSize.cx + 2 * tw + 2 * a, r.Top + sSize.cy + 2 * tw};
    TRect box = rValue;
    FBevelValue.PaintFilledBevel(can, box);
    rValueText = rValue;
    ShrinkRect(rValueText, a);
    if (FOptions & TAbVMeterOption::opUnit) {
      can.Font.AssignFrom(FFontValue);
      can.Font.SetColor(FFont.Color());
      can.Brush.Style = TBrushStyle::bsClear;
      can.TextOut(rValue.Right + a, rValue.Top, SignalSettings().ValueUnit());
    }
    r.Top += rValue.Height() + FBevelOuter.Spacing();
    layout_.Rects["Value"] = rValue;
    layout_.Rects["ValueText"] = rValueText;
  }
  if (FOptions & TAbVMeterOption::opBevelInner) FBevelInner.PaintFilledBevel(can, r);
  rBuffer = r;
  layout_.Rects["Buffer"] = rBuffer;
  const int L1 = FScaleSettings.sl1, L2 = FScaleSettings.sl2;
  r.Top += L1 / 2;
  r.Bottom -= L1 / 2 + 1;
  if (r.Width() < 2 || r.Height() < 2) {
    isToSmall = true;
    return;
  }
  int x0 = (width() - FScaleSettings.TotalWidth - L1 / 2) / 2;
  if (FScaleSettings.PosLeftTop()) {
    rScale = TRect{x0, r.Top, x0 + FScaleSettings.TotalWidth, r.Bottom};
    rPointer = TRect{rScale.Right - L1 / 2, r.Top - L1 / 2, rScale.Right - L1 / 2 + L1, r.Bottom + L1 / 2 + 1};
    rBand = TRect{rScale.Right - L2 + 1, r.Top, rScale.Right + 1, r.Bottom};
  } else {
    x0 += L1 / 2;
    rScale = TRect{x0, r.Top, x0 + FScaleSettings.TotalWidth, r.Bottom};
    rPointer = TRect{x0 - L1 / 2, r.Top - L1 / 2, x0 - L1 / 2 + L1, r.Bottom + L1 / 2 + 1};
    rBand = TRect{x0, r.Top, x0 + L2, r.Bottom};
  }
  layout_.Rects["Scale"] = rScale;
  layout_.Rects["Strip"] = rPointer;
  layout_.Rects["Band"] = rBand;
  if (FOptions & TAbVMeterOption::opSector) {
    can.Brush.Style = TBrushStyle::bsSolid;
    for (const TSectorBand& b : VMeterSectorBands(SectorSettings(), rBand)) {
      can.Brush.Color = b.Color;
      can.FillRect(b.Rect);
    }
  }
  const TScaleLayout sl = FScaleSettings.VertiLayout(rScale);
  FScaleSettings.DrawLayout(can, sl);
  layout_.Labels = sl.Labels;
  BmpBuffer = CopyBackground(can, rBuffer);
}

void TAbVMeter::PaintMoving(TGaugeCanvas& can) {
  if (FOptions & TAbVMeterOption::opValue) {
    can.Brush.Style = TBrushStyle::bsSolid;
    can.Brush.Color = FBevelValue.Color();
    can.FillRect(rValueText);
    can.Font.AssignFrom(FFontValue);
    can.Brush.Style = TBrushStyle::bsClear;
    const TTextSize s = can.TextExtent(ValueStr);
    can.TextOut(rValueText.Right - s.cx, rValueText.Top + (rValueText.Height() - s.cy) / 2, ValueStr);
    can.Brush.Style = TBrushStyle::bsSolid;
  }
  if (BmpBuffer.width() <= 1) return;
  QImage img = BmpBuffer.copy();
  const int L1 = FScaleSettings.sl1;
  const bool plt = FScaleSettings.PosLeftTop();
  const int flatX = (plt ? rPointer.Right - 1 : rPointer.Left) - rBuffer.Left;
  auto level = [&](int ppt) { return LinearScalePixel(FScaleSettings.pos0, FScaleSettings.pos100, ppt) - rBuffer.Top; };
  const std::vector<TPoint> pointer = VMeterPointer(level(PPT), flatX, L1, plt);
  {
    TGaugeCanvas pc(img);
    pc.Pen.Color = clBlack;
    pc.Brush.Style = TBrushStyle::bsSolid;
    auto marker = [&](int ppt, bool visible, TColor own, bool isMax) {
      if (!visible) return;
      TColor c = own;
      if (MinMax().UseSectorCol()) SectorSettings().CheckSectorColor(ppt, c);
      pc.Brush.Color = c;
      const std::vector<TPoint> m = VMeterMarker(level(ppt), flatX, L1, plt, isMax);
      pc.Polygon(m);
      layout_.Points[isMax ? "MaxMarker" : "MinMarker"] =
          TPoint{(m[0].X + m[1].X) / 2 + rBuffer.Left, m[0].Y + (m[2].Y - m[0].Y) / 3 + rBuffer.Top};
    };
    layout_.Points.erase("MinMarker");
    layout_.Points.erase("MaxMarker");
    marker(MinPPT, MinMax().MinVisible(), MinMax().MinColor(), false);
    marker(MaxPPT, MinMax().MaxVisible(), MinMax().MaxColor(), true);
    pc.Brush.Color = PointerFill();
    pc.Polygon(pointer);
  }
  can.Draw(rBuffer.Left, rBuffer.Top, img);
  PointerPoly = Shifted(pointer, rBuffer.Left, rBuffer.Top);
  // Inside the pointer: a third of the way from the flat side to the tip.
  layout_.Points["Pointer"] = TPoint{PointerPoly[0].X + (PointerPoly[2].X - PointerPoly[0].X) / 3, PointerPoly[2].Y};
}

void TAbVMeter::PaintDynamic(TGaugeCanvas& can) {
  if (!ChannelPresent) return;
  painting_ = true;
  TAnalogValueModel::ValueChange();
  painting_ = false;
  if (!isToSmall) PaintMoving(can);
}

void TAbVMeter::RedrawMoving() {
  if (painting_ || !StaticValid() || isToSmall || !ControlVisible()) return;
  {
    TGaugeCanvas can(VisibleLayer());
    PaintMoving(can);
  }
  update();
}

void TAbVMeter::ValueChange() {
  if (!ChannelPresent) return;
  TAnalogValueModel::ValueChange();
  RedrawMoving();
}

void TAbVMeter::BlinkDecision() {
  if (isToSmall) return;
  const bool overflow = (FOptions & TAbVMeterOption::opOverflow) && (PPT < 0 || PPT > 1000);
  const bool limit = (FOptions & TAbVMeterOption::opLimit) && (LLimit || ULimit);
  if (overflow || limit) {
    FlashTimerAdd(this, 4);
    Flashing = true;
  } else {
    Flashing = false;
    FlashTimerRemove(this);
    RedrawMoving();
  }
}

void TAbVMeter::WMFlash(std::int32_t, std::int32_t LParam) {
  if (isToSmall || !(FOptions & TAbVMeterOption::opOverflow) || !ControlVisible()) return;
  FlashColor = LParam != 0 ? cAlarm1 : cAlarm0;
  if (PointerPoly.empty() || !StaticValid()) return;
  {
    TGaugeCanvas can(VisibleLayer());
    can.Pen.Color = clBlack;
    can.Pen.Width = 1;
    can.Brush.Style = TBrushStyle::bsSolid;
    can.Brush.Color = FlashColor;
    can.Polygon(PointerPoly);
  }
  update();
}
