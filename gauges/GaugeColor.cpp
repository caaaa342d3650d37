/*
 * Colours are converted here between system codes, plain RGB values, Qt colours and hue, lightness
 * and saturation. ColorToQColor-style conversions, the HLS split and the blend first resolve their
 * input with ColorToRGB, so a system code goes through the fixed table before its channels are
 * read. The HLS values are rounded integers, so a colour taken there and back can come out
 * slightly different.
 */
#include "gauges/GaugeColor.h"

#include <algorithm>
#include <cmath>

namespace {

// The system colours the instruments use, as a classic light desktop shows
// them.
TColor SystemColor(std::uint32_t index) {
  switch (index) {
    case 5: return RGBColor(255, 255, 255);   // window
    case 6: return RGBColor(100, 100, 100);   // window frame
    case 8: return RGBColor(0, 0, 0);         // window text
    case 13: return RGBColor(0, 120, 215);    // highlight
    case 15: return RGBColor(240, 240, 240);  // button face
    case 16: return RGBColor(160, 160, 160);  // button shadow
    case 17: return RGBColor(109, 109, 109);  // grey text
    case 18: return RGBColor(0, 0, 0);        // button text
    case 20: return RGBColor(255, 255, 255);  // button highlight
    case 21: return RGBColor(105, 105, 105);  // 3-D dark shadow
    case 22: return RGBColor(227, 227, 227);  // 3-D light
    case 23: return RGBColor(0, 0, 0);        // info text
    case 24: return RGBColor(255, 255, 225);  // info background
    default: return clBlack;
  }
}

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

int HueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  // Over the hue circle a channel climbs from n1 to n2 in the first sixth, stays at n2 up to the
  // half, falls back by two thirds and then rests at n1. Adding kHlsMax / 12, half the divisor,
  // rounds the ramps.
  if (hue < kHlsMax / 6) return n1 + (((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6));
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3) return n1 + (((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6));
  return n1;
}

int Channel(int v) { return std::clamp(v, 0, 255); }

}  // namespace

TColor ColorToRGB(TColor color) {
  if ((color & 0xFF000000u) == clSystemColor) return SystemColor(color & 0xFFu);
  // Dropping the top byte turns clNone into white, so callers that treat it as "no colour" must
  // test for it before converting.
  return color & 0x00FFFFFFu;
}

QColor ToQColor(TColor color) {
  const TColor c = ColorToRGB(color);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor FromQColor(const QColor& color) { return RGBColor(color.red(), color.green(), color.blue()); }

void ColorRGBToHLS(TColor color, int& hue, int& lightness, int& saturation) {
  const TColor c = ColorToRGB(color);
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  const int cMax = std::max({r, g, b});
  const int cMin = std::min({r, g, b});
  lightness = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
  if (cMax == cMin) {
    saturation = 0;
    hue = kHlsMax * 2 / 3;
    return;
  }
  // From here the channels differ, so span and both saturation divisors are above zero.
  const int span = cMax - cMin;
  if (lightness <= kHlsMax / 2) {
    saturation = (span * kHlsMax + (cMax + cMin) / 2) / (cMax + cMin);
  } else {
    saturation = (span * kHlsMax + (2 * kRgbMax - cMax - cMin) / 2) / (2 * kRgbMax - cMax - cMin);
  }
  const int rDelta = ((cMax - r) * (kHlsMax / 6) + span / 2) / span;
  const int gDelta = ((cMax - g) * (kHlsMax / 6) + span / 2) / span;
  const int bDelta = ((cMax - b) * (kHlsMax / 6) + span / 2) / span;
  // The strongest channel picks the base hue 0, 80 or 160, and the other two move it by at most
  // 40. Magenta gives 0 - 40 = -40, which wraps to 200.
  if (r == cMax) hue = bDelta - gDelta;
  else if (g == cMax) hue = kHlsMax / 3 + rDelta - bDelta;
  else hue = kHlsMax * 2 / 3 + gDelta - rDelta;
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
}

TColor ColorHLSToRGB(int hue, int lightness, int saturation) {
  lightness = std::clamp(lightness, 0, kHlsMax);
  saturation = std::clamp(saturation, 0, kHlsMax);
  if (saturation == 0) {
    // This division truncates: RGB grey 128 has lightness 120 and comes back as 127.
    const int v = lightness * kRgbMax / kHlsMax;
    return RGBColor(v, v, v);
  }
  // magic2 is the highest and magic1 the lowest channel level. Hue 0, lightness 120, saturation
  // 240 give 240 and 0, hence pure red.
  const int magic2 = lightness <= kHlsMax / 2
                         ? (lightness * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax
                         : lightness + saturation - (lightness * saturation + kHlsMax / 2) / kHlsMax;
  const int magic1 = 2 * lightness - magic2;
  const int r = (HueToRgb(magic1, magic2, hue + kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
  const int g = (HueToRgb(magic1, magic2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax;
  const int b = (HueToRgb(magic1, magic2, hue - kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
  return RGBColor(Channel(r), Channel(g), Channel(b));
}

TColor BlendColor(TColor colorFrom, TColor colorTo, int count, int step) {
  if (colorFrom == colorTo) return colorFrom;
  if (count == 0) count = 1;
  const TColor a = ColorToRGB(colorFrom);
  const TColor b = ColorToRGB(colorTo);
  auto mix = [&](int from, int to) {
    const double v = static_cast<double>(to - from) / count * step;
    // The limit of 512 keeps the integer cast in range for extreme steps without changing the
    // result, because Channel cuts such sums to 0 or 255 anyway.
    return Channel(from + static_cast<int>(std::nearbyint(std::clamp(v, -512.0, 512.0))));
  };
  return RGBColor(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}
