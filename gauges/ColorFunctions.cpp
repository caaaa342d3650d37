/*
 * Moves colours away from a reference or along the lightness scale, and reports which edges of one
 * rectangle another crosses. The functions keep no state; AdjustColor hands mode 5 to
 * ShiftLightness.
 */
#include "gauges/ColorFunctions.h"

#include <algorithm>
#include <cstdlib>

TColor AdjustColor(TColor color, TColor refColor, std::uint8_t mode, TColor tolerance, TColor delta, TColor,
                   float) {
  const TColor c = ColorToRGB(color);
  if (mode == 5) return ShiftLightness(c, static_cast<int>(delta));
  if (mode != 1) return c;
  const TColor ref = ColorToRGB(refColor);
  const TColor tol = ColorToRGB(tolerance);
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  // The comparison is strict, so a tolerance of 0 in one channel means no colour is near.
  const bool near = std::abs(r - GetRValue(ref)) < GetRValue(tol) && std::abs(g - GetGValue(ref)) < GetGValue(tol) &&
                    std::abs(b - GetBValue(ref)) < GetBValue(tol);
  if (!near) return c;
  // One direction serves all three channels: red 200 with delta 60 becomes 140, and a dark green
  // beside it also goes down.
  const int sign = (r > 127 || g > 127 || b > 127) ? -1 : 1;
  auto move = [&](int v, int d) { return std::clamp(v + sign * d, 0, 255); };
  return RGBColor(move(r, GetRValue(delta)), move(g, GetGValue(delta)), move(b, GetBValue(delta)));
}

TColor ShiftLightness(TColor color, int delta) {
  int h = 0, l = 0, s = 0;
  ColorRGBToHLS(ColorToRGB(color), h, l, s);
  int d = delta;
  // The flip works both ways: at hue 100 and lightness 100, a delta of 20 gives 80 and one of -20
  // gives 120.
  if ((h >= 32 && h <= 128 && (l + d > 208 || l > 95)) || l + d > 240 || l + d < 0) d = -d;
  return ColorHLSToRGB(h, l + d, s);
}

bool RectOverlapEdges(const TRect& a, const TRect& b, std::uint8_t& edges, int margin) {
  if (a == b) {
    edges = 15;
    return true;
  }
  const TRect s{b.Left + margin, b.Top + margin, b.Right - margin, b.Bottom - margin};
  edges = 0;
  const bool overlap = std::max(a.Left, s.Left) <= std::min(a.Right, s.Right) &&
                       std::max(a.Top, s.Top) <= std::min(a.Bottom, s.Bottom);
  if (!overlap) return false;
  // A narrower A starting right of B's left edge counts as crossing both sides, even when it
  // touches neither.
  if (a.Right - a.Left < b.Right - b.Left && a.Left > b.Left) {
    edges |= 1 | 2;
  } else {
    if (a.Left < s.Left && s.Left <= a.Right) edges |= 2;
    if (a.Left <= s.Right && s.Right < a.Right) edges |= 1;
  }
  if (a.Bottom - a.Top < b.Bottom - b.Top && a.Top > b.Top) {
    edges |= 4 | 8;
  } else {
    if (a.Top < s.Top && s.Top <= a.Bottom) edges |= 8;
    if (a.Top <= s.Bottom && s.Bottom < a.Bottom) edges |= 4;
  }
  return true;
}
