#include "live/TrendSlots.h"

#include <climits>
#include <cmath>
#include <cstdlib>

TColor TrendContrastColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  const double brightness = (GetRValue(rgb) * 0.25 + GetGValue(rgb) * 0.625 + GetBValue(rgb) * 0.125) / 256.0;
  return brightness >= 0.5 ? clBlack : clWhite;
}

TColor TrendCurveColor(TColor channelColor) {
  return channelColor == clBlack ? TrendContrastColor(channelColor) : channelColor;
}

std::string TrendValueFormat(int pre, int post) {
  return std::string(static_cast<std::size_t>(std::max(pre, 0)), '#') + "." +
         std::string(static_cast<std::size_t>(std::max(post, 0)), '#');
}

double TrendDigitSpan(int resolution) { return std::ldexp(1.0, std::abs(resolution)); }

int TrendDigitSpanClamped(int resolution) {
  const double span = TrendDigitSpan(resolution);
  return span >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(span);
}
