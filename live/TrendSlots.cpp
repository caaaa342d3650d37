/*
 * Derives the trend's colours, value mask and digit range in functions that keep no state.
 */
#include "live/TrendSlots.h"

#include <algorithm>
#include <cstdlib>

TColor TrendContrastColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  // Full green gives about 0.62 and so black; full red gives about 0.25 and so white.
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

std::int64_t TrendDigitSpan(int resolution) {
  // The range is tested before abs, which is undefined for the smallest int.
  const int bits = resolution < -62 || resolution > 62 ? 62 : std::abs(resolution);
  return std::int64_t{1} << bits;
}
