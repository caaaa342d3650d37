/*
 * Draws a vertical gauge in two stages. PaintStatic lays out bevels, captions, value box, sector
 * bands and scale, then keeps the finished picture of the pointer area in BmpBuffer. PaintMoving
 * draws markers and pointer on a copy of that picture, so a new value needs neither a full repaint
 * nor erasing of the old pointer. PaintDynamic, RedrawMoving and WMFlash rely on the rectangles,
 * buffer and PointerPoly left behind, so a static paint has to come first.
 */
#include "gauges/AbVMeter.h"

#include "gauges/FlashTimer.h"
#include "gauges/GaugeDrawing.h"
#include "gauges/LinearMeterGeometry.h"

namespace {
std::vector<TPoint> Shifted(std::vector<TPoint> pts, int dx, int dy) {
  for (TPoint& p : pts) p = TPoint{p.X + dx, p.Y + dy};
  return pts;
}

TLinearGaugeLook VMeterLook() {
  TLinearGaugeLook look;
  look.Orientation = TGaugeOrientation::Vertical;
  look.Bits = TLinearGaugeBits{TAbVMeterOption::opBevelInner, TAbVMeterOption::opBevelOuter, TAbVMeterOption::opValue,
                               TAbVMeterOption::opName1,      TAbVMeterOption::opName2,      TAbVMeterOption::opUnit,
                               TAbVMeterOption::opOverflow};
  look.Options = kAllVMeterOptions;
  look.ValueFontSize = 8;
  look.ValueFontColor = clLime;
  return look;
}
}  // namespace

TAbVMeter::TAbVMeter(QWidget* parent) : TAbLinearGauge(parent, VMeterLook()) {
  resize(98, 273);
  FixWidthHeightRatio = false;
  // The 1 x 1 image stands for "no background yet": PaintMoving draws no pointer while the width
  // is 1 or less.
  BmpBuffer = NewGaugeImage(1, 1);
}

// BlinkDecision registers this object with the flash timer, so the registration must end before
// the object does.
TAbVMeter::~TAbVMeter() { FlashTimerRemove(this); }

void TAbVMeter::ListFonts(TFontRegistry& registry) {
  TAbLinearGauge::ListFonts(registry);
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
  const int hs = PaintOuterBevel(can, r);
  PaintNames(can, r, hs);
  if (FOptions & TAbVMeterOption::opValue) {
    PaintValueBox(can, r, sSize, sSize.cy / 3);
    r.Top += rValue.Height() + FBevelOuter.Spacing();
    layout_.Rects["Value"] = rValue;
    layout_.Rects["ValueText"] = rValueText;
  }
  if (FOptions & TAbVMeterOption::opBevelInner) FBevelInner.PaintFilledBevel(can, r);
  rBuffer = r;
  layout_.Rects["Buffer"] = rBuffer;
  const int L1 = FScaleSettings.sl1, L2 = FScaleSettings.sl2;
  // Half a pointer is kept free at both ends, so the pointer still fits the buffer at 0 and 1000
  // per mille. With L1 = 10 and r from 40 to 240 the scale runs from 45 to 234, and rPointer
  // widens it back to 40 and 240.
  r.Top += L1 / 2;
  r.Bottom -= L1 / 2 + 1;
  if (r.Width() < 2 || r.Height() < 2) {
    isToSmall = true;
    return;
  }
  // Scale and overhanging half pointer are centred as one block. With a width of 98, TotalWidth 40
  // and L1 = 10, x0 is 26. Left-hand scales span 26 to 66 with the pointer at 61 to 71; otherwise
  // the scale spans 31 to 71 with the pointer at 26 to 36.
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
  // The copy comes last so that it holds the bands and the scale but no marker or pointer.
  BmpBuffer = CopyBackground(can, rBuffer);
}

void TAbVMeter::PaintMoving(TGaugeCanvas& can) {
  if (FOptions & TAbVMeterOption::opValue) PaintValueText(can);
  if (BmpBuffer.width() <= 1) return;
  QImage img = BmpBuffer.copy();
  const int L1 = FScaleSettings.sl1;
  const bool plt = FScaleSettings.PosLeftTop();
  const int flatX = (plt ? rPointer.Right - 1 : rPointer.Left) - rBuffer.Left;
  // LinearScalePixel works in control coordinates, while img starts at rBuffer.Top.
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
    // An invisible marker returns early, so its point from the previous paint has to be removed
    // first.
    layout_.Points.erase("MinMarker");
    layout_.Points.erase("MaxMarker");
    marker(MinPPT, MinMax().MinVisible(), MinMax().MinColor(), false);
    marker(MaxPPT, MinMax().MaxVisible(), MinMax().MaxColor(), true);
    pc.Brush.Color = PointerFill();
    pc.Polygon(pointer);
  }
  can.Draw(rBuffer.Left, rBuffer.Top, img);
  // WMFlash paints on the layer itself and not on the buffer copy, so it needs the polygon in
  // control coordinates.
  PointerPoly = Shifted(pointer, rBuffer.Left, rBuffer.Top);
  // Inside the pointer: a third of the way from the flat side to the tip.
  layout_.Points["Pointer"] = TPoint{PointerPoly[0].X + (PointerPoly[2].X - PointerPoly[0].X) / 3, PointerPoly[2].Y};
}

void TAbVMeter::PaintDynamic(TGaugeCanvas& can) {
  if (!ChannelPresent) return;
  // The value routine can reach RedrawMoving through OverflowChange or LimitChange and
  // BlinkDecision. The flag stops that nested drawing while can is still in use; PaintMoving below
  // does the work once.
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

// The value routine raises OverflowChange and LimitChange before it clamps PPT. A position of 1040
// is therefore still 1040 here and counts as overflow, though it is stored as 1000 afterwards.
void TAbVMeter::BlinkDecision() {
  if (isToSmall) return;
  const bool overflow = (FOptions & TAbVMeterOption::opOverflow) && (PPT < 0 || PPT > 1000);
  const bool limit = (FOptions & TAbVMeterOption::opLimit) && (LLimit || ULimit);
  if (overflow || limit) {
    FlashTimerAdd(this, 4);
    Flashing = true;
  } else {
    // Cleared before the redraw, because PointerFill would otherwise still return the flash
    // colour.
    Flashing = false;
    FlashTimerRemove(this);
    RedrawMoving();
  }
}

void TAbVMeter::WMFlash(std::int32_t, std::int32_t LParam) {
  if (isToSmall || !(FOptions & TAbVMeterOption::opOverflow) || !ControlVisible()) return;
  // Stored before the next check, so that a later PaintMoving also fills a flashing pointer with
  // the current phase.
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
