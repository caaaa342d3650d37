/*
 * Computes the mini trend's grid, scroll timing, labels and curve rows. MiniTrendGrid comes first,
 * its result feeds MiniTrendInterval, and both go into MiniTrendTimeDiv, whose text
 * MiniTrendTimeLabel wraps. For width 400 and time scale 15 the division is 40 pixels, the
 * interval 2250 ms and the text "1min30s/div".
 */
#include "gauges/MiniTrendLogic.h"

#include <cmath>

#include "gauges/GaugeMath.h"
#include "settings/TextHelpers.h"

TMiniTrendGrid MiniTrendGrid(int width, int timeScale) {
  TMiniTrendGrid g;
  g.PixelNo = timeScale == 1 ? 2 : 1;
  // Subtracting 0.49 before rounding acts as rounding down, so ten divisions never exceed the
  // width: 319 pixels at 2 per tick give 15.95 - 0.49 = 15.46, hence 15 and a division of 30.
  const std::int32_t n = RoundOr(static_cast<double>(width) / (10.0 * g.PixelNo) - 0.49, 0);
  g.GridX_Pixel = g.PixelNo * (n > 0 ? n : 0);
  return g;
}

std::int32_t MiniTrendInterval(const TMiniTrendGrid& grid, int timeScale) {
  if (grid.GridX_Pixel <= 0) return 0;
  return RoundOr(static_cast<double>(grid.PixelNo) * timeScale * 60000.0 / (grid.GridX_Pixel * 10.0), 0);
}

std::string MiniTrendTimeDiv(const TMiniTrendGrid& grid, std::int32_t interval) {
  const std::int32_t s = RoundOr(static_cast<double>(grid.GridX_Pixel) * interval / 1000.0 / grid.PixelNo, 0);
  std::string text;
  if (s / 3600 > 0) text += std::to_string(s / 3600) + "h";
  if ((s / 60) % 60 > 0) text += std::to_string((s / 60) % 60) + "min";
  if (s % 60 > 0) text += std::to_string(s % 60) + "s";
  return text + "/div";
}

int MiniTrendRow(float value, float valueFrom, float totalValue, int height) {
  // Single precision as the channel's scaling keeps it.
  const float p = 1000.0f / totalValue * (value - valueFrom);
  // Height 101 and a value a quarter up the scale give 101 - 25 - 1 = row 75.
  const double y = height - std::nearbyint((height - 1) / 1000.0 * p) - 1;
  // A zero totalValue ends up here as infinity or NaN; NaN fails p > 0 and goes below the picture.
  // The limits are tested in double because casting an out-of-range value to int is undefined.
  if (!std::isfinite(y)) return p > 0 ? -1 : height;
  if (y < -1) return -1;
  if (y > height) return height;
  return static_cast<int>(y);
}

std::string MiniTrendTimeLabel(const std::string& timeDiv, double now) {
  return " " + timeDiv + " - " + FormatDateTime("hh:nn:ss", now) + ">";
}
