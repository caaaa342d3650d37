/*
 * Draws a horizontal bar gauge with a value box, minimum and maximum markers, overflow arrows and
 * range texts. PaintStatic measures the texts, lays out the control, paints the fixed parts and
 * saves a copy of the strip above the bar. PaintMoving starts from that copy and draws the
 * markers, bar and texts at the positions PaintStatic left in rBar, rBuffer, pos0 and pos100. It
 * is reached from PaintDynamic in a full redraw and from RedrawMoving after a value change;
 * painting_ keeps the second from running inside the first.
 */
#include "gauges/AbHBar.h"

#include <algorithm>

#include "gauges/ColorFunctions.h"
#include "gauges/FlashTimer.h"
#include "gauges/GaugeDrawing.h"
#include "gauges/GaugeMath.h"
#include "gauges/RMeterGeometry.h"

std::string BarMarkerText(const std::string& valueFormat, double value) { return RMeterValueText(valueFormat, value); }

namespace {
TLinearGaugeLook HBarLook() {
  TLinearGaugeLook look;
  look.Orientation = TGaugeOrientation::Horizontal;
  look.Bits = TLinearGaugeBits{THBarOption::opBevelInner, THBarOption::opBevelOuter, THBarOption::opValue,
                               THBarOption::opName1,      THBarOption::opName2,      THBarOption::opUnit,
                               THBarOption::opOverflow};
  look.Options = kAllHBarOptions;
  look.ValueFontSize = 8;
  look.ValueFontColor = clLime;
  look.InnerSpacing = 0;
  look.MinMaxOnlyNotifies = true;  // changing MinMax alone tells OnMinMaxChange and redraws nothing
  return look;
}
}  // namespace

TAbHBar::TAbHBar(QWidget* parent) : TAbLinearGauge(parent, HBarLook()) {
  BeginUpdate();  // closed by Loaded; a bar built in code keeps it open
  setGeometry(0, 0, 80, 144);
  // With the ratio free, RatioWidth returns the width it is given, so a resize can change width
  // and height independently.
  FixWidthHeightRatio = false;
  FBarSettings.SetminWidth(100);
  FBarSettings.SetminHeight(9);
  FBarSettings.Bevel().SetSpacing(1);
  FBarSettings.Bevel().SetColor(clBlack);
  // A strip one pixel wide stands for "no strip": PaintMoving draws markers only when the buffer
  // is wider than that.
  BmpBuffer = NewGaugeImage(1, 1);
}

// Leaves the flash timer while the bar is still whole; the base destructor's own removal runs only
// after this class's members are gone.
TAbHBar::~TAbHBar() { FlashTimerRemove(this); }

void TAbHBar::ListFonts(TFontRegistry& registry) {
  TAbLinearGauge::ListFonts(registry);
  registry.Descend(FBarSettings);
}

// Does not ask UpdateCount, so a direct call marks a redraw even inside an open bracket.
void TAbHBar::ParamChange(TAbObject* Sender) {
  TAnalogValueModel::ParamChange(Sender);
  FBarSettings.ppt0 = SignalSettings().GetPPT(0);
  Invalidate();
}

void TAbHBar::CalcLayout() {
  // The font limits need a controller, which the first base call creates. The base call at the end
  // then finds it and scales the fonts within these limits, also on the very first layout.
  if (!FontSizeController()) TAbGraphicState::CalcLayout();
  FontSizeController()->SetMinFontSize(4);
  FontSizeController()->SetMaxFontSize(18);
  TAbGraphicState::CalcLayout();
}

// Adds up the heights of the stacked parts and takes the widest row as width. It relies on hMinMax
// and the text sizes, so PaintStatic must set those first. Overflow arrows take precedence over
// the marker's extra bar height, as they do in the layout.
TTextSize TAbHBar::MinimumSize() {
  auto tw = [](const TAbSBevel& b) { return b.TotalWidth; };
  const bool outer = FOptions & THBarOption::opBevelOuter;
  const bool inner = FOptions & THBarOption::opBevelInner;
  const bool value = FOptions & THBarOption::opValue;
  const bool marker = MarkerVisible();
  int h = 2 * tw(FBarSettings.Bevel()) + FBarSettings.minHeight();
  if (outer) h += 2 * tw(FBevelOuter);
  if (FOptions & THBarOption::opOverflow) h += FBarSettings.minHeight() + 6;
  else if (marker) h += hMinMax;
  if (FOptions & THBarOption::opName1) h += sName1.cy;
  if (FOptions & THBarOption::opName2) h += sName2.cy;
  if (inner) h += 2 * tw(FBevelInner);
  if (value) h += sSize.cy + 2 * tw(FBevelValue) + tw(FBevelInner) - sSize.cy / 6;
  if (marker) h += hMinMax + 26;
  const int frames = (outer ? 2 * tw(FBevelOuter) : 0) + (inner ? 2 * tw(FBevelInner) : 0);
  int w = FBarSettings.minWidth() + (outer ? 2 * tw(FBevelOuter) : 0);
  if (FOptions & THBarOption::opName1) w = std::max(w, sName1.cx + frames);
  if (FOptions & THBarOption::opName2) w = std::max(w, sName2.cx + frames);
  if (value) w = std::max(w, sSize.cx + sUnit.cx + 2 * tw(FBevelValue) + sSize.cy / 3 + frames);
  return TTextSize{w, h};
}

void TAbHBar::PaintStatic(TGaugeCanvas& can) {
  layout_ = TGaugeLayout{};
  pUOverflow.clear();
  pLOverflow.clear();
  // Fonts are scaled before any text is measured; sizes taken earlier would belong to the old
  // fonts.
  CalcLayout();
  hMinMax = FBarSettings.minHeight() + 2 * FBarSettings.Bevel().Spacing();
  sName1 = MeasureText(FFont, SignalSettings().Name1());
  sName2 = MeasureText(FFont, SignalSettings().Name2());
  sSize = MeasureText(FFontValue, SignalSettings().ValueSizeStr);
  sUnit = MeasureText(FFontValue, SignalSettings().ValueUnit());
  if (!(FOptions & THBarOption::opUnit)) sUnit.cx = 0;
  FBarSettings.ValueUnit = SignalSettings().ValueUnit();
  const TTextSize need = MinimumSize();
  // FullPaint sees that the image no longer matches the control and runs PaintStatic a second time
  // at the new size.
  if (!FAutoSize && (width() < need.cx || height() < need.cy)) {
    // Grows to its minimum size; the picture follows with the next paint.
    resize(std::max(width(), need.cx), std::max(height(), need.cy));
    return;
  }
  TRect r{0, 0, width(), height()};
  const int hs = PaintOuterBevel(can, r);
  InnerRect = r;
  PaintNames(can, r, hs);
  if (FOptions & THBarOption::opBevelInner) {
    FBevelInner.PaintFilledBevel(can, r);
    InnerRect = r;
  }
  int stripTop = r.Top;
  if (FOptions & THBarOption::opValue) {
    PaintValueBox(can, r, sSize, sSize.cy / 6);
    r.Top += rValue.Height() + FBevelInner.Spacing();
    stripTop = rValue.Bottom + 1;
    layout_.Rects["ValueText"] = rValueText;
  }
  const int e = 2 * FBarSettings.Bevel().TotalWidth + FBarSettings.minHeight();
  const int f = r.Height() - e;
  const bool marker = MarkerVisible();
  // f is the height left over beside the bar. Without markers the bar is centred; with them it
  // starts a third of the way down, and unless arrows are shown it moves down by another hMinMax
  // below. With f 40 and hMinMax 11 that is 17 + 11 = 28 instead of 20.
  const int top = r.Top + (marker ? (f + hMinMax) / 3 : f / 2);
  rBar = TRect{r.Left, top, r.Right, top + e};
  if (FOptions & THBarOption::opOverflow) {
    // Each end gives up half the bar height plus a gap for its arrow. With e 15, d is 10 and m is
    // 14: the left tip lands at rBar.Left - 3 - 7, exactly the old left edge, and the right tip at
    // rBar.Right + 2 + 7, the last pixel inside the old right edge.
    const int d = (e - 1 + 6) / 2;
    rBar.Left += d;
    rBar.Right -= d;
    const int m = e - 1, t = rBar.Top;
    pUOverflow = {{rBar.Left - 3, t}, {rBar.Left - 3, t + m}, {rBar.Left - 3 - m / 2, t + m / 2}, {rBar.Left - 3, t}};
    pLOverflow = {{rBar.Right + 2, t}, {rBar.Right + 2, t + m}, {rBar.Right + 2 + m / 2, t + m / 2}, {rBar.Right + 2, t}};
    PaintArrows(can, clBtnFace, clBtnFace);
    layout_.Points["LowArrow"] = TPoint{rBar.Left - 3 - m / 4, t + m / 2};
    layout_.Points["HighArrow"] = TPoint{rBar.Right + 2 + m / 4, t + m / 2};
  } else if (marker) {
    rBar.Left += hMinMax;
    rBar.Right -= hMinMax;
    rBar.Top += hMinMax;
    rBar.Bottom += hMinMax;
  }
  TRect inside = rBar;
  FBarSettings.Bevel().PaintFilledBevel(can, inside);
  FBarSettings.BarRect = inside;
  pos0 = inside.Left;
  pos100 = inside.Right;
  // The strip reaches hMinMax beyond the bar on both sides, so that markers at the ends of the
  // range fit. It is copied after the bevels and the value box are painted and before any marker
  // is, so it holds pure background.
  rBuffer = TRect{rBar.Left - hMinMax, stripTop, rBar.Right + hMinMax, rBar.Top - 1};
  BmpBuffer = rBuffer.IsEmpty() ? NewGaugeImage(1, 1) : CopyBackground(can, rBuffer);
  layout_.Rects["Bar"] = inside;
  layout_.Rects["Buffer"] = rBuffer;
  layout_.Rects["Inner"] = InnerRect;
}

void TAbHBar::PaintMoving(TGaugeCanvas& can) {
  const std::string& fmt = SignalSettings().ValueFormat();
  if (BmpBuffer.width() > 1) {
    // Markers are drawn on a copy, which then replaces the whole strip; this wipes the old markers
    // and keeps BmpBuffer clean for the next value.
    QImage img = BmpBuffer.copy();
    const int H = img.height();
    // Pixels per thousandth of the range. With pos0 30, pos100 230 and rBuffer.Left 18, a MaxPPT
    // of 750 gives 30 + 150 - 18 = 162 in strip coordinates.
    const double k = (pos100 - pos0) / 1000.0;
    const int xmin = pos0 + RoundOr(MinPPT * k, 0) - rBuffer.Left;
    const int xmax = pos0 + RoundOr(MaxPPT * k, 0) - rBuffer.Left;
    {
      TGaugeCanvas pc(img);
      const TGaugeFont labelFont;  // a new bitmap's font
      pc.Font.AssignFrom(labelFont);
      struct TMark {
        bool Shown = false;
        bool IsMax = false;
        int X = 0;
        TColor Colour = 0;
        std::string Text;
        TRect Label;
        int TextX = 0;
      };
      const int top = H - hMinMax;
      auto mark = [&](bool isMax, int x, int ppt, TColor own, bool visible) {
        TMark m;
        if (!visible) return m;
        m.Shown = true;
        m.IsMax = isMax;
        m.X = x;
        m.Colour = own;
        if (MinMax().UseSectorCol()) SectorSettings().CheckSectorColor(ppt, m.Colour);
        m.Text = BarMarkerText(fmt, isMax ? MinMax().Max() : MinMax().Min());
        const TTextSize s = pc.TextExtent(m.Text);
        const int tw = s.cx + 3;
        // The maximum's label extends to the left of its position and the minimum's to the right,
        // so close values make them collide.
        m.Label = isMax ? TRect{x - tw + 5, top - s.cy - 3, x + 9, top}
                        : TRect{x - hMinMax / 2 - 3, top - s.cy - 3, x - hMinMax / 2 + tw + 4, top};
        m.TextX = isMax ? x - tw + 7 : x - 4;
        return m;
      };
      TMark low = mark(false, xmin, MinPPT, MinMax().MinColor(), MinMax().MinVisible());
      TMark high = mark(true, xmax, MaxPPT, MinMax().MaxColor(), MinMax().MaxVisible());
      if (low.Shown && high.Shown && low.Label.Right >= high.Label.Left) {
        // A minimum and maximum close together: the labels, which reach
        // towards each other, are pushed apart (within the strip) so that
        // neither covers the other's value.
        const int overlap = low.Label.Right - high.Label.Left + 2;
        // Each label takes half the shift, limited by its room to the strip's edge, and the other
        // takes up the rest. Labels at 2..42 and 32..72 in a strip 200 wide overlap by 12: left is
        // 2, right is 10, giving 0..40 and 42..82. If both sides run out of room, some overlap
        // stays.
        int left = std::min((overlap + 1) / 2, std::max(0, low.Label.Left));
        int right = std::min(overlap - left, std::max(0, img.width() - high.Label.Right));
        left = std::min(overlap - right, std::max(0, low.Label.Left));
        low.Label.Left -= left;
        low.Label.Right -= left;
        low.TextX -= left;
        high.Label.Left += right;
        high.Label.Right += right;
        high.TextX += right;
      }
      auto draw = [&](const TMark& m) {
        if (!m.Shown) return;
        pc.Pen.Color = clBlack;
        pc.Brush.Style = TBrushStyle::bsSolid;
        pc.Brush.Color = m.Colour;
        // The tip touches the strip's bottom edge exactly at the value; the body leans outwards,
        // left for the minimum and right for the maximum.
        pc.Polygon({{m.X, top}, {m.X, H}, {m.IsMax ? m.X + hMinMax / 2 : m.X - hMinMax / 2, top}});
        PaintLabelBox(pc, m.Label, m.Colour);
        pc.Font.SetColor(AdjustColor(m.Colour, clBlack, 5, 0, 96));
        pc.Brush.Style = TBrushStyle::bsClear;
        TextOutAligned(pc, m.TextX, top - 2, 6, m.Text);
        layout_.Rects[m.IsMax ? "MaxLabel" : "MinLabel"] = TRect{m.Label.Left + rBuffer.Left, m.Label.Top + rBuffer.Top,
                                                                   m.Label.Right + rBuffer.Left, m.Label.Bottom + rBuffer.Top};
      };
      // Removed first, so that a marker no longer shown leaves no old rectangle in the layout.
      layout_.Rects.erase("MinLabel");
      layout_.Rects.erase("MaxLabel");
      draw(low);
      draw(high);
    }
    can.Draw(rBuffer.Left, rBuffer.Top, img);
  }
  FBarSettings.Value = ValueStr;
  const bool inSector = InSector1 || InSector2 || InSector3;
  FBarSettings.SectorCol =
      ((FBarSettings.Options() & opUseSectorCol) && inSector) ? ActSectorCol : FBarSettings.Color();
  FBarSettings.PaintBar(can, PPT);
  // Range texts on the inner background, so that redrawing them leaves no trace.
  can.Font.AssignFrom(FFont);
  can.Brush.Style = TBrushStyle::bsSolid;
  can.Brush.Color = FBevelInner.Color();
  const int two = (FOptions & THBarOption::opBevelOuter) ? FBevelOuter.TotalWidth : 0;
  const int h = std::max((FOptions & THBarOption::opName1) ? sName1.cy : 0, (FOptions & THBarOption::opName2) ? sName2.cy : 0);
  const int row = height() - two - h - 4;
  TextOutAligned(can, width() - two - 6, row, 8, BarMarkerText(fmt, SignalSettings().ValueTo()));
  TextOutAligned(can, two + 6, row, 6, BarMarkerText(fmt, SignalSettings().ValueFrom()));
  if (FOptions & THBarOption::opValue) PaintValueText(can);
}

void TAbHBar::PaintDynamic(TGaugeCanvas& can) {
  if (!ChannelPresent || rBar.IsEmpty()) return;
  // The value is recomputed in the middle of a full redraw. The flag makes RedrawMoving return at
  // once, so no second canvas is opened on the image being painted.
  painting_ = true;
  TAnalogValueModel::ValueChange();
  painting_ = false;
  PaintMoving(can);
}

void TAbHBar::RedrawMoving() {
  // A stale static layer is left to the next full redraw, which recomputes the value itself in
  // PaintDynamic.
  if (painting_ || !StaticValid() || !ControlVisible() || rBar.IsEmpty()) return;
  {
    TGaugeCanvas can(VisibleLayer());
    PaintMoving(can);
  }
  update();
}

void TAbHBar::ValueChange() {
  if (!ChannelPresent) return;
  TAnalogValueModel::ValueChange();
  RedrawMoving();
}

void TAbHBar::OverflowChange(std::int32_t) { ArrowOverflowChange(painting_); }

void TAbHBar::WMFlash(std::int32_t, std::int32_t LParam) { ArrowFlash(LParam); }
