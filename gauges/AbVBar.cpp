/*
 * Draws an upright bar gauge in two stages. PaintStatic lays out and paints the frame, names,
 * value box, arrows and bar bevel, and leaves behind the rectangles and the background copy that
 * PaintMoving needs, so it has to run first. PaintMoving then puts the min/max markers, range
 * texts, bar and value text on top. It is reached from PaintDynamic during a full paint, and from
 * ValueChange through RedrawMoving between paints; painting_ keeps the two paths from nesting. An
 * empty rBar means there is no bar to draw and stops both.
 */
#include "gauges/AbVBar.h"

#include <algorithm>

#include "gauges/ColorFunctions.h"
#include "gauges/FlashTimer.h"
#include "gauges/GaugeDrawing.h"
#include "gauges/GaugeMath.h"

namespace {
// Maps the shared linear gauge's features to this gauge's option bits and sets its defaults. It is
// a free function because its result is an argument to the base constructor, which runs before any
// member of TAbVBar exists.
TLinearGaugeLook VBarLook() {
  TLinearGaugeLook look;
  look.Orientation = TGaugeOrientation::Vertical;
  look.Bits = TLinearGaugeBits{TVBarOption::opBevelInner, TVBarOption::opBevelOuter, TVBarOption::opValue,
                               TVBarOption::opName1,      TVBarOption::opName2,      TVBarOption::opUnit,
                               TVBarOption::opOverflow};
  look.Options = kAllHBarOptions;
  look.ValueFontSize = 8;
  look.ValueFontColor = clLime;
  look.InnerSpacing = 2;
  look.MinMaxOnlyNotifies = true;
  return look;
}
}  // namespace

TAbVBar::TAbVBar(QWidget* parent) : TAbLinearGauge(parent, VBarLook()) {
  BeginUpdate();  // closed by Loaded; a bar built in code keeps it open
  setGeometry(0, 0, 67, 220);
  FixWidthHeightRatio = false;
  FBarSettings.SetminWidth(9);
  FBarSettings.SetminHeight(100);
  FBarSettings.Bevel().SetSpacing(1);
  FBarSettings.Bevel().SetColor(clBlack);
  // A one-pixel placeholder: PaintMoving skips the markers while the width is 1, until PaintStatic
  // stores a real background copy.
  BmpBuffer = NewGaugeImage(1, 1);
}

// Leaves the flash timer so that no later tick reaches a destroyed gauge.
TAbVBar::~TAbVBar() { FlashTimerRemove(this); }

void TAbVBar::ListFonts(TFontRegistry& registry) {
  TAbLinearGauge::ListFonts(registry);
  registry.Descend(FBarSettings);
}

// ppt0 is where the value 0 lies on the signal's scale, so it is taken again after each parameter
// change, once the base has handled it.
void TAbVBar::ParamChange(TAbObject* Sender) {
  TAnalogValueModel::ParamChange(Sender);
  FBarSettings.ppt0 = SignalSettings().GetPPT(0);
  Invalidate();
}

// Gives a black copy at 80 percent of the source size, kept within 4 and maxSize: size 14 becomes
// 11, and size 4 stays 4 rather than dropping to 3. maxSize must be at least 4 for the clamp to be
// valid.
TGaugeFont TAbVBar::SmallFont(const TGaugeFont& from, int maxSize) const {
  TGaugeFont f(from);
  const int s = RoundOr(from.Size() * 0.8, from.Size());
  f.SetSize(std::clamp(s, 4, maxSize));
  f.SetColor(clBlack);
  return f;
}

void TAbVBar::CalcLayout() {
  // The size limits below need a font size controller, so a first base layout runs when there is
  // none yet. The second base call then works with the limits in place.
  if (!FontSizeController()) TAbGraphicState::CalcLayout();
  FontSizeController()->SetMinFontSize(4);
  FontSizeController()->SetMaxFontSize(18);
  TAbGraphicState::CalcLayout();
  // With the constructor's bar width of 9 and spacing of 1, the marker size is 9 + 2 * 1 = 11.
  wMinMax = FBarSettings.minWidth() + 2 * FBarSettings.Bevel().Spacing();
  sName1 = MeasureText(FFont, SignalSettings().Name1());
  sName2 = MeasureText(FFont, SignalSettings().Name2());
  // The room is measured from the signal's size string, not from the current value, so the layout
  // does not shift as the value changes.
  sSize = MeasureText(FFontValue, SignalSettings().ValueSizeStr);
  sUnit = MeasureText(FFontValue, SignalSettings().ValueUnit());
  if (!(FOptions & TVBarOption::opUnit)) sUnit.cx = 0;
  FBarSettings.ValueUnit = SignalSettings().ValueUnit();

  const int twBar = FBarSettings.Bevel().TotalWidth;
  const bool outer = FOptions & TVBarOption::opBevelOuter;
  const bool inner = FOptions & TVBarOption::opBevelInner;
  const bool value = FOptions & TVBarOption::opValue;
  const bool marker = MarkerVisible();
  int h = 2 * twBar + FBarSettings.minHeight();
  if (outer) h += 2 * FBevelOuter.TotalWidth;
  if (FOptions & TVBarOption::opOverflow) h += FBarSettings.minWidth();
  else if (marker) h += wMinMax / 2;
  if (FOptions & TVBarOption::opName1) h += sName1.cy;
  if (FOptions & TVBarOption::opName2) h += sName2.cy;
  if (inner) h += 2 * FBevelInner.TotalWidth;
  if (value) h += sSize.cy + 2 * FBevelValue.TotalWidth + FBevelInner.TotalWidth;
  const int frames = (outer ? 2 * FBevelOuter.TotalWidth : 0) + (inner ? 2 * FBevelInner.TotalWidth : 0);
  int w0 = outer ? 2 * FBevelOuter.TotalWidth : FBarSettings.minWidth() + twBar;
  if (marker) {
    const TGaugeFont small = SmallFont(FFont, 16);
    const std::string& fmt = SignalSettings().ValueFormat();
    // The extra "0" leaves one digit of slack beside the longer range text.
    const int range = std::max(MeasureText(small, BarMarkerText(fmt, SignalSettings().ValueFrom()) + "0").cx,
                               MeasureText(small, BarMarkerText(fmt, SignalSettings().ValueTo()) + "0").cx);
    w0 += wMinMax + 6 + range;
  }
  // The rows compete for width rather than add up: the bar with its texts, each name and the value
  // box all have to fit, so the widest one decides.
  int w = w0;
  if (FOptions & TVBarOption::opName1) w = std::max(w, sName1.cx + 2 * FBevelOuter.TotalWidth);
  if (FOptions & TVBarOption::opName2) w = std::max(w, sName2.cx + 2 * FBevelOuter.TotalWidth);
  w = std::max(w, frames + 2 * twBar + FBarSettings.minWidth());
  if (value) w = std::max(w, frames + sSize.cx + sUnit.cx + 2 * FBevelValue.TotalWidth + sSize.cy);
  minSize_ = TTextSize{w, h};
}

void TAbVBar::PaintStatic(TGaugeCanvas& can) {
  layout_ = TGaugeLayout{};
  pUOverflow.clear();
  pLOverflow.clear();
  rBar = TRect{};
  CalcLayout();
  // Each side grows only if it is too small: 60 x 300 against a minimum of 67 x 220 becomes 67 x
  // 300. rBar is still empty at this return, so PaintDynamic draws nothing on the unfinished
  // layout.
  if (!FAutoSize && (width() < minSize_.cx || height() < minSize_.cy)) {
    resize(std::max(width(), minSize_.cx), std::max(height(), minSize_.cy));
    return;
  }
  TRect r{0, 0, width(), height()};
  const int hs = PaintOuterBevel(can, r);
  InnerRect = r;
  PaintNames(can, r, hs);
  if (FOptions & TVBarOption::opBevelInner) FBevelInner.PaintFilledBevel(can, r);
  InnerRect = r;
  if (FOptions & TVBarOption::opValue) {
    PaintValueBox(can, r, sSize, sSize.cy / 3);
    r.Top += rValue.Height() + FBevelOuter.Spacing();
    layout_.Rects["ValueText"] = rValueText;
    layout_.Rects["ValueBox"] = rValue;
  }
  // The range texts stand below the value box, which would cover the upper one.
  RangeTop = r.Top;
  const int twBar = FBarSettings.Bevel().TotalWidth;
  const int m = FBarSettings.minWidth() + 2 * twBar - 1;
  const bool marker = MarkerVisible();
  // Makes room above and below the bar for the arrows, which take precedence over the markers'
  // overhang. For m = 12 the bar gives up 9 rows at each end, and the upper arrow's tip at top - 3
  // - 6 lands exactly on the first of them.
  if (FOptions & TVBarOption::opOverflow) {
    r.Top += (m + 6) / 2;
    r.Bottom -= (m + 6) / 2;
  } else if (marker) {
    r.Top += wMinMax / 2;
    r.Bottom -= wMinMax / 2;
  }
  const int c = 2 * twBar + FBarSettings.minWidth();
  // With markers, bar and marker column are centred together: width 67, c = 13 and wMinMax = 11
  // put the bar at 1 + 43 / 2 = 22.
  const int left = marker ? 1 + (width() - c - wMinMax) / 2 : (width() - c) / 2;
  rBar = TRect{left, r.Top, left + c, r.Bottom};
  // Emptying rBar is the signal to PaintDynamic and RedrawMoving that no bar fits.
  if (rBar.Height() < 2) {
    rBar = TRect{};
    return;
  }
  if (FOptions & TVBarOption::opOverflow) {
    const int top = rBar.Top, bottom = rBar.Bottom;
    pUOverflow = {{left, top - 3}, {left + m, top - 3}, {left + m / 2, top - 3 - m / 2}};
    pLOverflow = {{left, bottom + 2}, {left + m, bottom + 2}, {left + m / 2, bottom + 2 + m / 2}};
    PaintArrows(can, clBtnFace, clBtnFace);
    layout_.Points["TopArrow"] = TPoint{left + m / 2, top - 3 - m / 4};
    layout_.Points["BottomArrow"] = TPoint{left + m / 2, bottom + 2 + m / 4};
  }
  TRect inside = rBar;
  FBarSettings.Bevel().PaintFilledBevel(can, inside);
  FBarSettings.BarRect = inside;
  pos0 = inside.Top;
  pos100 = inside.Bottom;
  // Half a marker plus one row is added at both ends, so a marker standing at 0 or 1000 is not cut
  // off. The copy is taken before any marker is drawn, which lets PaintMoving erase old markers by
  // starting from it.
  rBuffer = TRect{rBar.Right, rBar.Top - wMinMax / 2 - 1, rBar.Right + wMinMax + 1, rBar.Bottom + wMinMax / 2 + 1};
  BmpBuffer = CopyBackground(can, rBuffer);
  layout_.Rects["Bar"] = inside;
  layout_.Rects["Buffer"] = rBuffer;
}

void TAbVBar::PaintMoving(TGaugeCanvas& can) {
  const std::string& fmt = SignalSettings().ValueFormat();
  const TGaugeFont small = SmallFont(FFontValue, 18);
  const bool marker = MarkerVisible();
  if (BmpBuffer.width() > 1) {
    const std::string minText = BarMarkerText(fmt, MinMax().Min());
    const std::string maxText = BarMarkerText(fmt, MinMax().Max());
    const int labelW = std::max(MeasureText(small, minText).cx, MeasureText(small, maxText).cx) + 3;
    QImage img = NewGaugeImage(BmpBuffer.width() + (marker ? labelW : 0), BmpBuffer.height(), clBtnFace);
    {
      TGaugeCanvas pc(img);
      pc.Draw(0, 0, BmpBuffer);
      pc.Font.AssignFrom(small);
      // Converts per mille to a row inside the buffer image, counted up from the bar's bottom.
      // With pos0 = 20 and pos100 = 119, k is 0.1, so 500 lies 50 rows above pos100, on control
      // row 69, less rBuffer.Top.
      const double k = (pos100 - pos0 + 1) / 1000.0;
      auto level = [&](int ppt) { return (pos100 - rBuffer.Top) - RoundOr(ppt * k, 0); };
      auto draw = [&](bool isMax, int ppt, TColor own, bool visible, const std::string& text) {
        if (!visible) return;
        TColor col = own;
        if (MinMax().UseSectorCol()) SectorSettings().CheckSectorColor(ppt, col);
        const int y = level(ppt);
        // The flat edge of the triangle marks the level; the maximum's body rises from it and the
        // minimum's hangs below, so the two stay apart even at equal values. For y = 40 and
        // wMinMax = 11 the corners are 35 and 45.
        const int corner = isMax ? y - wMinMax / 2 : y + wMinMax / 2;
        pc.Pen.Color = clBlack;
        pc.Brush.Style = TBrushStyle::bsSolid;
        pc.Brush.Color = col;
        pc.Polygon({{0, y}, {wMinMax, y}, {wMinMax, corner}});
        const TTextSize s = pc.TextExtent(text);
        const TRect label = isMax ? TRect{wMinMax + 1, corner - 3, s.cx + wMinMax + 4, corner - 3 + s.cy}
                                  : TRect{wMinMax + 1, corner + 3 - s.cy, s.cx + wMinMax + 4, corner + 3};
        PaintLabelBox(pc, label, col);
        pc.Font.SetColor(AdjustColor(col, clBlack, 5, 0, 96));
        pc.Brush.Style = TBrushStyle::bsClear;
        TextOutAligned(pc, wMinMax + 3, corner, isMax ? 0 : 6, text);
        layout_.Rects[isMax ? "MaxLabel" : "MinLabel"] = TRect{label.Left + rBuffer.Left, label.Top + rBuffer.Top,
                                                                 label.Right + rBuffer.Left, label.Bottom + rBuffer.Top};
      };
      // PaintMoving runs many times per PaintStatic, so the old entries go first; otherwise a
      // marker hidden since then would still report a label.
      layout_.Rects.erase("MinLabel");
      layout_.Rects.erase("MaxLabel");
      draw(false, MinPPT, MinMax().MinColor(), MinMax().MinVisible(), minText);
      draw(true, MaxPPT, MinMax().MaxColor(), MinMax().MaxVisible(), maxText);
    }
    can.Draw(rBuffer.Left, rBuffer.Top, img);
  }
  // Range texts on a strip left of the bar.
  const TRect& bar = FBarSettings.BarRect;
  // The strip starts two pixels inside InnerRect and ends one before the bar: edges at 4 and 24
  // give a width of 17, from 6 to 23. Without positive room the range texts are left out.
  const int stripW = bar.Left - InnerRect.Left - 3;
  const int stripH = InnerRect.Bottom - RangeTop;
  if (stripW > 0 && stripH > 0) {
    QImage strip = NewGaugeImage(stripW, stripH, marker ? clBtnFace : clWhite);
    {
      TGaugeCanvas sc(strip);
      sc.Font.AssignFrom(small);
      sc.Brush.Style = TBrushStyle::bsClear;
      TextOutAligned(sc, stripW - 4, 4, 2, BarMarkerText(fmt, SignalSettings().ValueTo()));
      TextOutAligned(sc, stripW - 4, stripH - 4, 8, BarMarkerText(fmt, SignalSettings().ValueFrom()));
    }
    can.Draw(bar.Left - 1 - stripW, RangeTop, strip);
    layout_.Rects["RangeStrip"] = TRect{bar.Left - 1 - stripW, RangeTop, bar.Left - 1, RangeTop + stripH};
  }
  FBarSettings.Value = ValueStr;
  const bool inSector = InSector1 || InSector2 || InSector3;
  FBarSettings.SectorCol =
      ((FBarSettings.Options() & opUseSectorCol) && inSector) ? ActSectorCol : FBarSettings.Color();
  FBarSettings.PaintBar(can, PPT);
  if (FOptions & TVBarOption::opValue) PaintValueText(can);
}

// painting_ is set while the model updates, so a RedrawMoving call triggered by it returns at
// once; PaintMoving then draws once on the canvas given here. The qualified call also bypasses
// this class's own ValueChange.
void TAbVBar::PaintDynamic(TGaugeCanvas& can) {
  if (!ChannelPresent || rBar.IsEmpty()) return;
  painting_ = true;
  TAnalogValueModel::ValueChange();
  painting_ = false;
  PaintMoving(can);
  TAnalogValueModel::MinMaxChange(this);
}

// Repaints the moving parts straight onto the visible layer, which requires a valid static picture
// beneath. The inner block ends the canvas before update() asks Qt for a repaint.
void TAbVBar::RedrawMoving() {
  if (painting_ || !StaticValid() || !ControlVisible() || rBar.IsEmpty()) return;
  {
    TGaugeCanvas can(VisibleLayer());
    PaintMoving(can);
  }
  update();
}

void TAbVBar::ValueChange() {
  if (!ChannelPresent) return;
  TAnalogValueModel::ValueChange();
  RedrawMoving();
}

void TAbVBar::OverflowChange(std::int32_t) { ArrowOverflowChange(painting_); }

void TAbVBar::WMFlash(std::int32_t, std::int32_t LParam) { ArrowFlash(LParam); }
