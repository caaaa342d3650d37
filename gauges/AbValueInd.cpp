#include "gauges/AbValueInd.h"

#include <algorithm>

#include <QResizeEvent>

#include "gauges/GaugeDrawing.h"

TColor ValueIndSectorColor(bool sector1, bool sector2, bool, bool enter, TColor current) {
  if (!enter) return current;
  if (sector1) return clYellow;
  if (sector2) return clLime;
  return clRed;
}

TAbValueInd::TAbValueInd(QWidget* parent) : TAbAnalogGControl(parent) {
  BeginUpdate();  // closed by Loaded; an indicator built in code keeps it open
  resize(128, 16);
  knownSize_ = QSize(128, 16);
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
  CalcLayout();
  OnSectorChange = [this](TAbObject* s, bool a, bool b, bool c, bool e) { SectorChange(s, a, b, c, e); };
}

void TAbValueInd::SectorChange(TAbObject*, bool Sector1, bool Sector2, bool Sector3, bool Enter) {
  FFontValue.SetColor(ValueIndSectorColor(Sector1, Sector2, Sector3, Enter, FFontValue.Color()));
}

// A changed look shows at once rather than after the next resize.
void TAbValueInd::SetAutoSize(bool v) {
  FAutoSize = v;
  DoChange();
  Invalidate();
}

void TAbValueInd::SetFontValue(const TGaugeFont& f) {
  FFontValue.AssignFrom(f);
  DoChange();
  Invalidate();
}

void TAbValueInd::SetOptions(TValueIndOptions v) {
  FOptions = v;
  DoChange();
  Invalidate();
}

void TAbValueInd::Loaded() {
  TAnalogValueModel::Loaded();
  TNotifyEvent toParamChange = [this](TAbObject* Sender) { ParamChange(Sender); };
  FFontValue.OnChange = toParamChange;
  FBevelInner.OnChange = toParamChange;
  FBevelOuter.OnChange = toParamChange;
  FBevelValue.OnChange = toParamChange;
  EndUpdate();
}

void TAbValueInd::ListFonts(TFontRegistry& registry) {
  TAbAnalogGControl::ListFonts(registry);
  registry.Add("FontValue", FFontValue);
}

void TAbValueInd::resizeEvent(QResizeEvent* event) {
  TAbGraphicControl::resizeEvent(event);
  // A resize event for the size the indicator was made with is no resize.
  if (size() != knownSize_) {
    knownSize_ = size();
    BAllowResize = true;
  }
}

void TAbValueInd::CalcLayout() {
  sName1 = MeasureText(FFont, SignalSettings().Name1());
  sName2 = MeasureText(FFont, SignalSettings().Name2());
  const std::size_t n = std::min<std::size_t>(SignalSettings().ValueSizeStr.size(), 12);
  sValue = TTextSize{MeasureText(FFontValue, std::string(n, '8')).cx,
                     MeasureText(FFontValue, SignalSettings().ValueSizeStr).cy};
  sUnit = MeasureText(FFontValue, SignalSettings().ValueUnit());
  if (!(FOptions & TValueIndOption::opUnit)) sUnit.cx = 0;
  const bool outer = FOptions & TValueIndOption::opBevelOuter;
  const bool inner = FOptions & TValueIndOption::opBevelInner;
  const int outerFrame = outer ? 2 * FBevelOuter.TotalWidth : 0;
  const int innerFrame = inner ? 2 * FBevelInner.TotalWidth : 0;
  int h = outerFrame + sValue.cy;
  if (FOptions & TValueIndOption::opName1) h += sName1.cy;
  if (FOptions & TValueIndOption::opName2) h += sName2.cy;
  if (inner) h += FBevelInner.TotalWidth;
  int w = outerFrame;
  if (FOptions & TValueIndOption::opName1) w = std::max(w, sName1.cx + 2 * FBevelOuter.TotalWidth);
  if (FOptions & TValueIndOption::opName2) w = std::max(w, sName2.cx + 2 * FBevelOuter.TotalWidth);
  if (inner) w = std::max(w, innerFrame + outerFrame);
  w = std::max(w, outerFrame + innerFrame + sValue.cx + sUnit.cx + 2 * FBevelValue.TotalWidth + sValue.cy);
  minSize_ = TTextSize{w, h};
  if (!BAllowResize) return;
  BAllowResize = false;
  if (!FAutoSize && (width() < w || height() < h)) {
    const QSize grown(std::max(width(), w), std::max(height(), h));
    knownSize_ = grown;
    resize(grown);
  }
  BAllowResize = true;
  TAbGraphicState::CalcLayout();
}

void TAbValueInd::PaintStatic(TGaugeCanvas& can) {
  layout_ = TGaugeLayout{};
  const QSize before = size();
  CalcLayout();
  if (size() != before) return;  // grown: the next paint shows it
  TRect r{0, 0, width(), height()};
  int hs = 0;
  if (FOptions & TValueIndOption::opBevelOuter) {
    FBevelOuter.PaintFilledBevel(can, r);
    hs = FBevelOuter.Spacing() / 2;
  }
  can.Font.AssignFrom(FFont);
  can.Brush.Style = TBrushStyle::bsClear;
  if (FOptions & TValueIndOption::opName2) {
    r.Bottom -= sName2.cy;
    TextOutAligned(can, r.Left + r.Width() / 2, r.Bottom + hs, 1, SignalSettings().Name2());
  }
  if (FOptions & TValueIndOption::opName1) {
    r.Bottom -= sName1.cy;
    TextOutAligned(can, r.Left + r.Width() / 2, r.Bottom + hs, 1, SignalSettings().Name1());
  }
  if (FOptions & TValueIndOption::opBevelInner) FBevelInner.PaintFilledBevel(can, r);
  const int a = sValue.cy / 3;
  const int tw = FBevelValue.TotalWidth;
  const int left = r.Left + (r.Width() - sValue.cx - sUnit.cx - a) / 2 - a;
  rValue = TRect{left, r.Top, left + sValue.cx + 2 * tw + 2 * a, r.Top + sValue.cy + 2 * tw};
  TRect box = rValue;
  FBevelValue.PaintFilledBevel(can, box);
  rValueText = rValue;
  ShrinkRect(rValueText, a);
  if (FOptions & TValueIndOption::opUnit) {
    can.Font.AssignFrom(FFontValue);
    can.Font.SetColor(FFont.Color());
    can.Brush.Style = TBrushStyle::bsClear;
    can.TextOut(rValue.Right + a, rValue.Top, SignalSettings().ValueUnit());
  }
  layout_.Rects["Value"] = rValue;
  layout_.Rects["ValueText"] = rValueText;
}

void TAbValueInd::PaintValue(TGaugeCanvas& can) {
  if (rValueText.IsEmpty()) return;
  can.Brush.Style = TBrushStyle::bsSolid;
  can.Brush.Color = FBevelValue.Color();
  can.FillRect(rValueText);
  can.Font.AssignFrom(FFontValue);
  can.Brush.Style = TBrushStyle::bsClear;
  const TTextSize s = can.TextExtent(ValueStr);
  can.TextOut(rValueText.Right - s.cx, rValueText.Top + (rValueText.Height() - s.cy) / 2, ValueStr);
  can.Brush.Style = TBrushStyle::bsSolid;
}

void TAbValueInd::PaintDynamic(TGaugeCanvas& can) {
  if (!ChannelPresent) return;
  painting_ = true;
  TAnalogValueModel::ValueChange();
  painting_ = false;
  PaintValue(can);
}

void TAbValueInd::ValueChange() {
  if (!ChannelPresent) return;
  TAnalogValueModel::ValueChange();
  if (painting_ || !StaticValid() || !ControlVisible()) return;
  {
    TGaugeCanvas can(VisibleLayer());
    PaintValue(can);
  }
  update();
}
