/*
 * Holds the state of one bar and the layout arithmetic for a stack of them. MultiBarPitch gives
 * the bar height, MultiBarTop the first row and MultiBarColumns the text area; MultiBarRect
 * combines these into a bar's rectangle. MultiBarStripShown, MultiBarMarkerX and MultiBarHit then
 * work on such rectangles or their widths. The layout functions keep no state, so the same inputs
 * must be passed on consistently from one to the next.
 */
#include "gauges/MultiBarLogic.h"

#include <cmath>

#include "gauges/GaugeMath.h"

TBar::TBar() {
  BarSettings.SetBkColor(clBlack);
  BarSettings.SetColor(clMaroon);
  BarSettings.SetminHeight(2);
  BarSettings.SetminWidth(2);
  BarSettings.SetOptions(0);
  BarSettings.SetStyle(TBarStyle::bsBar);
  BarSettings.Bevel().SetStyle(TBevelStyle::bsLowered);
  BarSettings.Bevel().SetWidth(1);
  BarSettings.Bevel().SetSpacing(0);
  BevelOuter.SetStyle(TBevelStyle::bsRaised);
  BevelOuter.SetWidth(1);
  BevelOuter.SetSpacing(0);
  BevelValue.SetStyle(TBevelStyle::bsRaised);
  BevelValue.SetWidth(2);
  BevelValue.SetSpacing(0);
  SignalSettings.Recompute();
}

void TBar::SetValue(float v) {
  if (v == FValue) return;
  FValue = v;
  ValueChanged = true;
  // Two separate tests, because the first value has to replace both starting extremes: 5 is below
  // 1.0e8 and above -1.0e8.
  if (v < MinVal) MinVal = v;
  if (v > MaxVal) MaxVal = v;
}

void TBar::SetHighlighted(bool v) {
  // The flag is raised on a change and is not lowered here when the highlight flips back; drawing
  // the bar clears it.
  if (v != FHighlighted) HighlightChanged = true;
  FHighlighted = v;
}

TMultiBarPitch MultiBarPitch(int rectHeight, int barCount, bool autoReSize, int defaultMinHeight, int minBarHeight,
                             int maxBarHeight, int barDistance) {
  TMultiBarPitch p;
  // One extra row is reserved for the scale: 90 pixels and 3 bars give 90 / 4 = 22, and a distance
  // of 4 leaves bars 18 high. The minimum is applied last and so wins over the maximum.
  int P = autoReSize ? rectHeight / (barCount + 1) : defaultMinHeight;
  if (P > maxBarHeight) P = maxBarHeight;
  if (P < minBarHeight) P = minBarHeight;
  p.Pitch = P;
  p.Height = P - barDistance;
  if (!autoReSize) p.MinHeight = (barDistance + p.Height) * (barCount + 3);
  return p;
}

int MultiBarTop(const TRect& r, int barCount, int barDistance, int barHeight) {
  // Bars too tall for the rectangle give a negative offset, so the first one starts above r.Top.
  return r.Top + (r.Height() - (barDistance + barHeight) * (barCount + 1)) / 2;
}

TMultiBarColumns MultiBarColumns(const TRect& r, int width0000, int width0, int valueWidth, int unitWidth,
                                 int nameWidth) {
  TMultiBarColumns c;
  // The width of four digits pays for the gaps between columns, which use up two and a half
  // digits. With Right 400, digits 8 wide and texts of 40, 10 and 60, TextArea is 142 and the
  // columns start at 266, 310 and 328.
  c.TextArea = width0000 + valueWidth + unitWidth + nameWidth;
  c.ValueWidth = valueWidth;
  c.UnitWidth = unitWidth;
  c.ValueStart = r.Right - c.TextArea + width0;
  c.UnitStart = c.ValueStart + width0 / 2 + valueWidth;
  c.NameStart = c.UnitStart + width0 + unitWidth;
  return c;
}

TRect MultiBarRect(const TRect& r, const TMultiBarColumns& c, int top0, int index, int barDistance, int barHeight) {
  // An index equal to the bar count is valid and gives the row under the last bar.
  const int top = top0 + index * (barDistance + barHeight);
  return TRect{r.Left, top, r.Right - c.TextArea, top + barHeight};
}

bool MultiBarStripShown(const TRect& bar, int barHeight, const TRect& r) {
  const int originY = bar.Top - 3;
  return originY > 0 && originY + barHeight + 4 <= r.Bottom;
}

int MultiBarMarkerX(float value, float valueFrom, float valueTo, int barWidth) {
  // For a scale of 0 to 100 on 200 pixels the factor is 2, so value 25 lands on column 50.
  const double factor = barWidth / std::fabs(static_cast<double>(valueTo) - valueFrom);
  const std::int32_t x = RoundOr((static_cast<double>(value) - valueFrom) * factor, value < valueFrom ? 0 : barWidth);
  return ClampTo(x, 0, barWidth);
}

int MultiBarHit(const std::vector<TRect>& outer, int x, int y, int controlWidth) {
  for (std::size_t i = 0; i < outer.size(); ++i) {
    const TRect& b = outer[i];
    // Edges count as hits, and the row extends over the text columns up to a right margin as wide
    // as the left one: Left 9 in a control 400 wide accepts x from 9 to 391.
    if (y >= b.Top && y <= b.Bottom && x >= b.Left && x <= controlWidth - b.Left) return static_cast<int>(i);
  }
  return -1;
}
