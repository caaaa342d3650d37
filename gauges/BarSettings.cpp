/*
 * Turns a scale position in per mille into a bar, LED row or point and draws it at BarRect. Layout
 * does the geometry, BarImage fills it and XORs the value text over it, and the paint methods size
 * and place the result. BarRect, Value, ValueUnit, SectorCol and ppt0 are plain inputs that must
 * be set before painting.
 */
#include "gauges/BarSettings.h"

#include <algorithm>

#include "gauges/GaugeDrawing.h"
#include "gauges/GaugeMath.h"

TBarSettings::TBarSettings() {
  FFont.SetColor(clBtnHighlight);
  FBevel.SetStyle(TBevelStyle::bsLowered);
  FBevel.SetSpacing(0);
  FBevel.SetBevelLine(TBevelLine::blNone);
  FBevel.SetWidth(1);
  FBevel.SetColor(clBtnFace);
  // Hooked up after the defaults, so that setting those does not reach ChangeObject during
  // construction.
  FFont.OnChange = [this](TAbObject*) { ChangeObject(this); };
  FBevel.OnChange = [this](TAbObject*) { ChangeObject(this); };
}

TBarLayout TBarSettings::Layout(int W, int H, std::int32_t PPT) const {
  TBarLayout l;
  l.Horizontal = H < W;
  const double ppt = PPT;
  if (FStyle == TBarStyle::bsBar) {
    const int end = RoundOr(ppt * (l.Horizontal ? W : H) / 1000.0, 0);
    // With opBidir the bar starts at ppt0 and can grow either way: W 200, ppt0 500 and PPT 250
    // give start 100 and end 50, which a and b sort to light 50 to 100.
    const int start = (FOptions & opBidir) ? RoundOr(static_cast<double>(ppt0) * (l.Horizontal ? W : H) / 1000.0, 0) : 0;
    const int a = std::min(start, end), b = std::max(start, end);
    l.Lit = l.Horizontal ? TRect{a, 0, b, H} : TRect{0, H - b, W, H - a};
  } else if (FStyle == TBarStyle::bsPoint) {
    if (l.Horizontal) {
      // Scaled over W - 3 so that the marker stays inside at full scale: W 100 and PPT 1000 give
      // 97 to 100.
      const int x = RoundOr(ppt * (W - 3) / 1000.0, 0);
      l.Lit = TRect{x, 0, x + 3, H};
    } else {
      const int y = H - RoundOr(ppt * (H - 3) / 1000.0, 0);
      l.Lit = TRect{0, y - 3, W, y};
    }
  } else if (l.Horizontal) {
    l.Slots = RoundOr(W / 4.0, 0);
    // The last slot needs no gap after it, hence the + 1: W 103 gives 26 slots and margin 0, the
    // last segment ending at 103.
    l.Margin = (W - 4 * l.Slots + 1) / 2;
    l.LitCount = RoundOr(ppt * W / 4000.0, 0);
    if (l.LitCount > 0) l.Lit = TRect{l.Margin, 0, l.Margin + 4 * l.LitCount, H};
    for (int i = 1; i <= l.Slots; ++i) {
      const TRect seg{l.Margin + 4 * (i - 1), 0, l.Margin + 4 * i - 1, H};
      l.SlotRects.push_back(seg);
      if (i <= l.LitCount) l.Segments.push_back(seg);
    }
  } else {
    l.Slots = RoundOr(H / 4.0, 0);
    l.Margin = (H - 4 * l.Slots) / 2;
    l.LitCount = RoundOr(ppt * H / 4000.0, 0);
    const int base = H - l.Margin;
    if (l.LitCount > 0) l.Lit = TRect{0, base - 4 * l.LitCount, W, base};
    for (int j = 0; j < l.Slots; ++j) {
      // The bottom segment reaches the lit area's bottom; the others lie
      // between two separator lines.
      const TRect seg = j == 0 ? TRect{0, base - 4, W, base} : TRect{0, base - 4 * j - 4, W, base - 4 * j - 1};
      l.SlotRects.push_back(seg);
      if (j < l.LitCount) l.Segments.push_back(seg);
    }
  }
  return l;
}

QImage TBarSettings::ValueTextImage(int W, int H) const {
  // Black is neutral under XOR, so only the text's pixels change the bar beneath.
  QImage img = NewGaugeImage(W, H, clBlack);
  TGaugeCanvas can(img);
  can.Font.AssignFrom(FFont);
  can.Font.SetColor(clBtnHighlight);
  can.Brush.Style = TBrushStyle::bsClear;
  const bool horizontal = H < W;
  if (horizontal) {
    const std::string text = (FOptions & opUnit) ? Value + " " + ValueUnit : Value;
    TextOutAligned(can, W / 2, H / 2, 4, text);
  } else if (FOptions & opUnit) {
    TextOutAligned(can, W / 2, H / 2, 7, Value);
    TextOutAligned(can, W / 2, H / 2, 1, ValueUnit);
  } else {
    TextOutAligned(can, W / 2, H / 2, 4, Value);
  }
  return img;
}

QImage TBarSettings::BarImage(int W, int H, std::int32_t PPT) const {
  QImage img = NewGaugeImage(W, H, FBkColor);
  {
    TGaugeCanvas can(img);
    const TBarLayout l = Layout(W, H, PPT);
    can.Brush.Color = BarColor();
    can.FillRect(l.Lit);
    if (FStyle == TBarStyle::bsLED_Bar && l.LitCount > 0) {
      can.Brush.Color = FBkColor;
      if (l.Horizontal) {
        for (int i = 1; i <= l.LitCount; ++i) {
          const int x = l.Margin + 4 * i - 1;
          can.FillRect(TRect{x, 0, x + 1, H});
        }
      } else {
        for (int i = 0; i < l.LitCount; ++i) {
          // The bottom segment is 4 pixels high, the others 3: with H 40 and margin 0 the first
          // line is row 35, between rows 36 to 39 and 32 to 34.
          const int y = H - l.Margin - 4 * i - 5;
          can.FillRect(TRect{0, y, W, y + 1});
        }
      }
    }
    if (FOptions & opValue) can.DrawXor(0, 0, ValueTextImage(W, H));
  }
  return img;
}

void TBarSettings::PaintBar(TGaugeCanvas& can, std::int32_t PPT) {
  w = BarRect.Width();
  h = BarRect.Height();
  if (h < w) PaintHBar(can, PPT);
  else PaintVBar(can, PPT);
}

void TBarSettings::PaintHBar(TGaugeCanvas& can, std::int32_t PPT) {
  w = BarRect.Width();
  h = BarRect.Height();
  if (w <= 0 || h <= 0) return;
  can.Draw(BarRect.Left, BarRect.Top, BarImage(w, h, PPT));
}

// BarImage picks the direction from the size, so both directions share one path.
void TBarSettings::PaintVBar(TGaugeCanvas& can, std::int32_t PPT) { PaintHBar(can, PPT); }

void TBarSettings::ListFonts(TFontRegistry& registry) { registry.Add("Font", FFont); }

// Live state such as Value, BarRect, SectorCol and ppt0 is not copied.
void TBarSettings::AssignFrom(const TBarSettings& s) {
  FStyle = s.FStyle;
  FFont.AssignFrom(s.FFont);
  FOptions = s.FOptions;
  FColor = s.FColor;
  FBkColor = s.FBkColor;
  FBevel.AssignFrom(s.FBevel);
  FMinHeight = s.FMinHeight;
  FMinWidth = s.FMinWidth;
  Change();
}
