#include "gauges/Digital.h"

#include <algorithm>
#include <cmath>

#include "gauges/GaugeDrawing.h"
#include "gauges/GaugeMath.h"
#include "settings/CustomIniFile.h"
#include "settings/TextHelpers.h"

TDigital::TDigital(QWidget* parent) : TAbAnalogGControl(parent) {
  BeginUpdate();  // closed by Loaded; a display built in code keeps it open
  FixWidthHeightRatio = false;
  FDimensionFont.SetStyle(fsBold);
  FBevelInner.SetStyle(TBevelStyle::bsLowered);
  FBevelInner.SetSpacing(2);
  FBevelInner.SetWidth(2);
  FBevelInner.SetBevelLine(TBevelLine::blInner);
  FBevelOuter.SetStyle(TBevelStyle::bsRaised);
  FBevelOuter.SetSpacing(0);
  FBevelOuter.SetWidth(2);
  FBevelOuter.SetBevelLine(TBevelLine::blOuter);
  FBevelValue.SetStyle(TBevelStyle::bsLowered);
  FBevelValue.SetWidth(0);
  FBevelValue.SetSpacing(0);
  FBevelValue.SetColor(clBtnFace);
  SignalSettings().SetName1("");
  SignalSettings().SetName2("");
  SignalSettings().SetValueUnit("");
  setGeometry(0, 0, 100, 40);
  CanvasBuf = NewGaugeImage(100, 40, FBevelValue.Color());
  SetDigits(4);
  DrawWert("___0");
  FDimension.clear();
}

void TDigital::SetZiffern(int n) {
  SetDigits(n);
  Invalidate();
}

void TDigital::SetySpace(std::uint8_t v) {
  FySpace = v;
  Invalidate();
}

void TDigital::SetDimension(const std::string& v) {
  FDimension = v;
  SignalSettings().SetValueUnit(v);
  Invalidate();
}

void TDigital::SetDimension_Font(const TGaugeFont& f) {
  FDimensionFont.AssignFrom(f);
  Invalidate();
}

void TDigital::SetDimension_AutoSize(bool v) {
  FDimensionAutoSize = v;
  Invalidate();
}

void TDigital::SetDimension_SizeFaktor(double v) {
  FDimensionSizeFaktor = v;
  Invalidate();
}

void TDigital::SetAutoSize(bool v) {
  FAutoSize = v;
  DoChange();
}

void TDigital::SetOptions(TValueIndOptions v) {
  FOptions = v;
  DoChange();
}

void TDigital::SetFloatValue(float v) { DrawWert(IniText::FormatFloat(v)); }

void TDigital::SetHexValue(std::int32_t v) { DrawWert(IntToHexText(v, std::max(1, AnzZiffer))); }

void TDigital::SetIntValue(std::int32_t v) { DrawWert(std::to_string(v)); }

void TDigital::SetDigits(int count) {
  AnzZiffer = count <= 0 ? 1 : count;
  ZiffLen = std::max(0, rValue.Width() - UnitBeside) / AnzZiffer;
  // In an area higher than the cells are wide a digit keeps its shape: at
  // most twice as high as wide (as high as the area would squeeze it to a
  // sliver), standing in the middle of the height.
  const int high = rValue.Height() - FySpace;
  ZiffHigh = std::min(high, 2 * ZiffLen);
  ZiffTop = std::max(0, (high - ZiffHigh) / 2);
}

TColor TDigital::SegmentColor() const {
  if ((FOptions & TValueIndOption::opUseSectorCol) && FMode == TDigitalMode::dmFloat) {
    if (InSector1) return const_cast<TDigital*>(this)->SectorSettings().Sector1Color();
    if (InSector2) return const_cast<TDigital*>(this)->SectorSettings().Sector2Color();
    if (InSector3) return const_cast<TDigital*>(this)->SectorSettings().Sector3Color();
  }
  return FDigitColor;
}

void TDigital::DrawWert(const std::string& Wert) {
  if (CanvasBuf.isNull()) return;
  const auto outlines = SevenSegmentOutlines(ZiffLen, ZiffHigh);
  TGaugeCanvas can(CanvasBuf);
  can.Brush.Style = TBrushStyle::bsSolid;
  can.Brush.Color = SegmentColor();
  can.Pen.Color = ColorToRGB(clBtnFace) == clBlack ? clWhite : clBlack;
  for (std::size_t i = 0; i < Wert.size(); ++i) {
    const int x0 = static_cast<int>(i) * ZiffLen;
    if (x0 >= CanvasBuf.width()) break;  // past the last cell: cut off
    const TCharSegments c = SegmentsOf(Wert[i]);
    for (int s = 0; s < 7; ++s) {
      if (!(c.Segments & (1 << s))) continue;
      std::vector<TPoint> poly = outlines[static_cast<std::size_t>(s)];
      for (TPoint& p : poly) {
        p.X += x0;
        p.Y += ZiffTop;
      }
      can.Polygon(poly);
    }
    auto dot = [&](bool upper) {
      TRect r = DotRect(ZiffLen, ZiffHigh, upper);
      if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);  // given from bottom to top
      r.Left += x0;
      r.Right += x0;
      r.Top += ZiffTop;
      r.Bottom += ZiffTop;
      can.Ellipse(r);
    };
    if (c.Dot) dot(false);
    if (c.Colon) dot(true);
  }
  SLastOutput = Wert;
}

void TDigital::Loaded() {
  TAnalogValueModel::Loaded();
  TNotifyEvent toParamChange = [this](TAbObject* Sender) { ParamChange(Sender); };
  FFontValue.OnChange = toParamChange;
  FBevelInner.OnChange = toParamChange;
  FBevelOuter.OnChange = toParamChange;
  FBevelValue.OnChange = [this](TAbObject*) { ValueChange(); };
  EndUpdate();
}

void TDigital::ListFonts(TFontRegistry& registry) {
  TAbAnalogGControl::ListFonts(registry);
  registry.Add("Dimension_Font", FDimensionFont);
  registry.Add("FontValue", FFontValue);
}

void TDigital::ParamChange(TAbObject* Sender) {
  TAnalogValueModel::ParamChange(Sender);
  Invalidate();
}

int TDigital::ControlWidth() const { return placed_.isValid() ? placed_.width() : width(); }
int TDigital::ControlHeight() const { return placed_.isValid() ? placed_.height() : height(); }

TGaugeFont TDigital::NoLargerThanMade(const TGaugeFont& font) const {
  TGaugeFont f(font);
  if (!FontSizeController()) return f;
  const int made = FontSizeController()->InitialSize(font);
  if (std::abs(made) < std::abs(font.Size())) f.SetSize(made);
  return f;
}

// The layout reaches a fixed point: the fonts are scaled from the placed
// size, so the minimum size they give does not change when the display
// grows to it, and a display grows once and then stays.
void TDigital::CalcLayout() {
  if (size() != grownTo_) placed_ = size();
  TAbGraphicState::CalcLayout();
  sName1 = MeasureText(FFont, SignalSettings().Name1());
  sName2 = MeasureText(FFont, SignalSettings().Name2());
  // The value font only gives the minimum size (the digits are drawn as
  // segments): measured at most at the size it was made with, so that a
  // large display, whose fonts grow with it, is not grown past its place.
  const TGaugeFont valueFont = NoLargerThanMade(FFontValue);
  sValue = MeasureText(valueFont, SignalSettings().ValueSizeStr);
  sUnit = MeasureText(valueFont, SignalSettings().ValueUnit());
  if (!(FOptions & TValueIndOption::opUnit)) sUnit.cx = 0;
  const int wo = (FOptions & TValueIndOption::opBevelOuter) ? 2 * FBevelOuter.TotalWidth : 0;
  const int wi = (FOptions & TValueIndOption::opBevelInner) ? 2 * FBevelInner.TotalWidth : 0;
  const bool caption = (FOptions & (TValueIndOption::opName1 | TValueIndOption::opName2)) != 0;
  int h = wo + wi + sValue.cy + 2 * FBevelValue.TotalWidth;
  if (FOptions & TValueIndOption::opName1) h += sName1.cy;
  if (FOptions & TValueIndOption::opName2) h += sName2.cy;
  int w = wo + wi + sValue.cx + sUnit.cx + 2 * FBevelValue.TotalWidth + sValue.cy;
  if (FOptions & TValueIndOption::opName1) w = std::max(w, wo + sName1.cx);
  if (FOptions & TValueIndOption::opName2) w = std::max(w, wo + sName2.cx);
  if (FOptions & TValueIndOption::opBevelInner) w = std::max(w, wi + (caption ? wo : 0));
  min_h = static_cast<std::int16_t>(std::min(h, 32767));
  min_w = static_cast<std::int16_t>(std::min(w, 32767));
  const QSize target = FAutoSize ? QSize(min_w, min_h)
                                 : QSize(std::max<int>(placed_.width(), min_w), std::max<int>(placed_.height(), min_h));
  if (target != size()) {
    grownTo_ = target;
    resize(target);
  }
}

void TDigital::PaintStatic(TGaugeCanvas& can) {
  const QSize before = size();
  CalcLayout();
  if (size() != before) return;  // grown: painted again at the new size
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
  rValue = r;
  FBevelValue.PaintFilledBevel(can, rValue);
}

void TDigital::ClearBuffer() {
  CanvasBuf = NewGaugeImage(std::max(1, rValue.Width()), std::max(1, rValue.Height()), FBevelValue.Color());
}

void TDigital::PlaceUnit() {
  UnitRect = TRect{};
  UnitBeside = 0;
  UnitFontHeight = 0;
  const std::string& unit = SignalSettings().ValueUnit();
  if (unit.empty() || !FDimensionAutoSize) return;
  const int h = rValue.Height();
  int d = std::max(10, RoundOr(h * FDimensionSizeFaktor, 10));
  TGaugeFont font;
  font.AssignFrom(FDimensionFont);
  font.SetSize(-d);
  // The unit's line reaches from its text's top to the bottom edge: the
  // digits end above it, so that the unit never covers the last digit.
  const int below = UnitInset() + 3 + MeasureText(font, unit).cy;
  if (below <= h / 3) {
    // Below the digits, which keep two thirds of the area at least.
    FySpace = static_cast<std::uint8_t>(std::min(below, 255));
    UnitFontHeight = d;
    return;
  }
  // A low value area (as a board gives a display with its captions): a
  // unit below the digits would leave digits of a few pixels and stand
  // partly outside the area. The digits take the whole height and the
  // unit stands beside them, as high as the area allows.
  d = std::max(1, std::min(d, h * 3 / 4));
  font.SetSize(-d);
  const TTextSize s = MeasureText(font, unit);
  FySpace = 0;
  UnitFontHeight = d;
  UnitBeside = s.cx + 6;
  const int right = rValue.Width() - 3;
  const int top = (h - s.cy) / 2;
  UnitRect = TRect{right - s.cx, top, right, top + s.cy};
}

int TDigital::UnitInset() const {
  return FBevelInner.Spacing() + FBevelInner.Width() + FBevelOuter.Spacing() + FBevelOuter.Width() +
         FBevelValue.Spacing() + FBevelValue.Width();
}

void TDigital::DrawUnit() {
  const std::string& unit = SignalSettings().ValueUnit();
  if (unit.empty() || CanvasBuf.isNull()) return;
  TGaugeCanvas can(CanvasBuf);
  can.Brush.Style = TBrushStyle::bsClear;
  can.Font.AssignFrom(FDimensionFont);
  if (UnitFontHeight > 0) can.Font.SetSize(-UnitFontHeight);
  if (UnitBeside > 0) {
    can.TextOut(UnitRect.Left, UnitRect.Top, unit);
    return;
  }
  // Measured in its font also without autosize, and placed the same way.
  const TTextSize s = can.TextExtent(unit);
  const int right = rValue.Width() - UnitInset() - 9;
  const int bottom = rValue.Height() - UnitInset() - 3;
  can.TextOut(right - s.cx, bottom - s.cy, unit);
  UnitRect = TRect{right - s.cx, bottom - s.cy, right, bottom};
}

void TDigital::ValueRoutine() {
  TAnalogValueModel::ValueChange();
  ClearBuffer();
  const std::string text = DigitalValueText(FMode, Value(), Digit(), SignalSettings().ValueFormat(),
                                            SignalSettings().ValueTo());
  PlaceUnit();
  SetDigits(DigitalCellCount(SignalSettings().ValueFormat(), SignalSettings().ValueTo()));
  DrawWert(text);
  DrawUnit();
}

void TDigital::PaintDynamic(TGaugeCanvas& can) {
  // The digits show also for an absent channel; the cross goes over them.
  const bool present = ChannelPresent;
  ChannelPresent = true;
  painting_ = true;
  ValueChange();
  painting_ = false;
  ChannelPresent = present;
  can.Draw(rValue.Left, rValue.Top, CanvasBuf);
}

void TDigital::ShowBuffer() {
  if (painting_ || !StaticValid() || rValue.IsEmpty()) return;
  {
    TGaugeCanvas can(VisibleLayer());
    can.Draw(rValue.Left, rValue.Top, CanvasBuf);
  }
  update();
}

void TDigital::ValueChange() {
  if (!ChannelPresent) return;
  if (!ControlVisible()) {
    TAnalogValueModel::ValueChange();
    return;
  }
  ValueRoutine();
  ShowBuffer();
}

TGaugeLayout TDigital::Layout() const {
  TGaugeLayout l;
  l.Rects["Value"] = rValue;
  std::vector<TRect> cells;
  for (int i = 0; i < AnzZiffer; ++i) {
    const int top = rValue.Top + ZiffTop;
    cells.push_back(TRect{rValue.Left + i * ZiffLen, top, rValue.Left + (i + 1) * ZiffLen, top + ZiffHigh});
  }
  l.RectLists["Cells"] = cells;
  l.Rects["Unit"] = TRect{UnitRect.Left + rValue.Left, UnitRect.Top + rValue.Top, UnitRect.Right + rValue.Left,
                          UnitRect.Bottom + rValue.Top};
  return l;
}
