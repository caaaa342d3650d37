/*
 * Shows a formatted value as text in a bevelled box and colours it by sector. CalcLayout measures
 * the texts, derives the smallest size that holds them and may enlarge the control, which is why
 * PaintStatic calls it first and draws nothing if the size has changed. The value routine raises
 * OnSectorChange, bound to SectorChange in the constructor, so the font colour is set before
 * PaintValue draws.
 */
#include "gauges/AbValueInd.h"

#include <algorithm>

#include <QResizeEvent>

#include "gauges/GaugeDrawing.h"

// The value routine reports one sector at a time, so an entry that is neither sector 1 nor sector
// 2 is sector 3 and gives red.
TColor ValueIndSectorColor(bool sector1, bool sector2, bool, bool enter, TColor current) {
  if (!enter) return current;
  if (sector1) return clYellow;
  if (sector2) return clLime;
  return clRed;
}

namespace {
TLinearGaugeLook ValueIndLook() {
  TLinearGaugeLook look;
  look.Bits = TLinearGaugeBits{TValueIndOption::opBevelInner, TValueIndOption::opBevelOuter, 0, TValueIndOption::opName1,
                               TValueIndOption::opName2,      TValueIndOption::opUnit,       0};
  look.Options = kAllValueIndOptions;
  look.ValueFontSize = 14;
  look.ValueFontColor = clLime;
  look.AutoSize = false;
  return look;
}
}  // namespace

TAbValueInd::TAbValueInd(QWidget* parent) : TAbLinearGauge(parent, ValueIndLook()) {
  BeginUpdate();  // closed by Loaded; an indicator built in code keeps it open
  resize(128, 16);
  knownSize_ = QSize(128, 16);
  FixWidthHeightRatio = false;
  // BAllowResize is still false, so this call only measures and sets minSize_; the control keeps
  // its 128 x 16.
  CalcLayout();
  OnSectorChange = [this](TAbObject* s, bool a, bool b, bool c, bool e) { SectorChange(s, a, b, c, e); };
}

void TAbValueInd::SectorChange(TAbObject*, bool Sector1, bool Sector2, bool Sector3, bool Enter) {
  FFontValue.SetColor(ValueIndSectorColor(Sector1, Sector2, Sector3, Enter, FFontValue.Color()));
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
  // The width is that of at most twelve figures "8", so a 15-character size string reserves room
  // for twelve. The height comes from the string itself.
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
  // The last sValue.cy is side room for the text. With bevel widths of 2 outer, 1 inner and 1
  // value, a value of 60 x 16 and a unit 20 wide, this gives 4 + 2 + 60 + 20 + 2 + 16 = 104.
  w = std::max(w, outerFrame + innerFrame + sValue.cx + sUnit.cx + 2 * FBevelValue.TotalWidth + sValue.cy);
  minSize_ = TTextSize{w, h};
  if (!BAllowResize) return;
  // Cleared during the resize, so that a nested CalcLayout returns after measuring instead of
  // resizing again.
  BAllowResize = false;
  if (!FAutoSize && (width() < w || height() < h)) {
    const QSize grown(std::max(width(), w), std::max(height(), h));
    // Set before resize, so that resizeEvent recognises the gauge's own growth by its size.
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
  const int hs = PaintOuterBevel(can, r);
  PaintNames(can, r, hs);
  if (FOptions & TValueIndOption::opBevelInner) FBevelInner.PaintFilledBevel(can, r);
  PaintValueBox(can, r, sValue, sValue.cy / 3);
  layout_.Rects["Value"] = rValue;
  layout_.Rects["ValueText"] = rValueText;
}

void TAbValueInd::PaintValue(TGaugeCanvas& can) {
  if (rValueText.IsEmpty()) return;
  PaintValueText(can);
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
  // The model is already up to date here; a hidden or not yet painted indicator skips only the
  // drawing.
  if (painting_ || !StaticValid() || !ControlVisible()) return;
  {
    TGaugeCanvas can(VisibleLayer());
    PaintValue(can);
  }
  update();
}
