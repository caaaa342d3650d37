#pragma once
// The numbers of the two-channel mini trend, without any widget: how wide a
// grid division is, how often the picture scrolls, the time-per-division
// text and the row of a curve.
#include <cstdint>
#include <string>

struct TMiniTrendGrid {
  int PixelNo = 1;       // pixels scrolled per tick
  int GridX_Pixel = 100;  // width of one of the ten divisions
};

// The divisions of a picture `width` pixels wide: two pixels per tick for a
// time scale of one minute, else one; ten divisions fill the width.
TMiniTrendGrid MiniTrendGrid(int width, int timeScale);
// The tick interval in ms at which the ten divisions span `timeScale`
// minutes; 0 (nothing to apply) for a picture without divisions.
std::int32_t MiniTrendInterval(const TMiniTrendGrid& grid, int timeScale);
// Seconds per division as "1min30s/div".
std::string MiniTrendTimeDiv(const TMiniTrendGrid& grid, std::int32_t interval);
// The row of a value in a picture `height` pixels high (the bottom row is
// the scale's start). A value far outside the scale, or one that cannot be
// scaled, gives the row just outside the picture on its side.
int MiniTrendRow(float value, float valueFrom, float totalValue, int height);
// The time label written at a vertical time line.
std::string MiniTrendTimeLabel(const std::string& timeDiv, double now);
