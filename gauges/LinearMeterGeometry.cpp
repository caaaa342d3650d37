/*
 * Converts per-mille scale positions and strip rectangles into the pixel shapes of linear meters.
 * LinearScalePixel yields the coordinate that the pointer and marker functions take as their y or
 * x. The band functions read three sectors through Sectors, skip those that Drawn rejects, clip
 * the rest to 0..1000 and scale them to the band. Results depend on the arguments alone, and rows
 * count downwards.
 */
#include "gauges/LinearMeterGeometry.h"

#include <algorithm>

#include "gauges/GaugeMath.h"

// ppt is not clamped, so off-scale positions land beyond the ends. With pos0 200 and pos100 0, ppt
// 250 gives 200 - 50 = 150; a scale running upwards needs no case of its own.
int LinearScalePixel(int pos0, int pos100, int ppt) {
  const float k = static_cast<float>(pos100 - pos0) / 1000.0f;
  return pos0 + RoundOr(static_cast<double>(ppt) * k, 0);
}

std::vector<TPoint> VMeterPointer(int y, int flatX, int L1, bool posLeftTop) {
  const int tip = posLeftTop ? flatX - L1 : flatX + L1;
  return {{flatX, y - L1 / 2}, {flatX, y + L1 / 2}, {tip, y}};
}

// With flatX 50, L1 10 and posLeftTop, the pointer's tip is at 40 and the marker runs from 44 to
// 34.
std::vector<TPoint> VMeterMarker(int y, int flatX, int L1, bool posLeftTop, bool maxMarker) {
  // From the end at the pointer to the end away from it, where the right
  // angle is.
  const int nearX = posLeftTop ? flatX - L1 + 4 : flatX + L1 - 4;
  const int farX = posLeftTop ? flatX - 2 * L1 + 4 : flatX + 2 * L1 - 4;
  const int h = maxMarker ? -(L1 / 2) : L1 / 2;
  return {{nearX, y}, {farX, y}, {farX, y + h}};
}

namespace {
struct Sector {
  int from, to;
  TColor color;
};
std::vector<Sector> Sectors(const TSectorSettings& s) {
  return {{s.Sector1From(), s.Sector1To(), s.Sector1Color()},
          {s.Sector2From(), s.Sector2To(), s.Sector2Color()},
          {s.Sector3From(), s.Sector3To(), s.Sector3Color()}};
}
// Drops empty, reversed and wholly off-scale sectors; the 64-bit difference keeps extreme limits
// from overflowing int.
bool Drawn(const Sector& x) { return static_cast<long long>(x.to) - x.from > 0 && x.to > 0 && x.from < 1000; }
}  // namespace

std::vector<TSectorBand> VMeterSectorBands(const TSectorSettings& s, const TRect& band) {
  std::vector<TSectorBand> out;
  const double step = band.Height() / 1000.0;
  int i = 0;
  for (const Sector& x : Sectors(s)) {
    // Counted before the skip, so a band keeps its sector's own number when an earlier one is not
    // drawn.
    ++i;
    if (!Drawn(x)) continue;
    const int bottom = band.Bottom - RoundOr(std::max(x.from, 0) * step, 0);
    const int top = band.Bottom - RoundOr(std::min(x.to, 1000) * step, 0);
    out.push_back(TSectorBand{i, x.color, TRect{band.Left, top, band.Right, bottom}});
  }
  return out;
}

std::vector<TPoint> HMeterPointer(int x, const TRect& strip, int L1, bool posLeftTop) {
  if (posLeftTop) {
    const int flat = strip.Bottom - 2;
    return {{x - L1 / 2, flat}, {x + L1 / 2, flat}, {x, flat - L1}};
  }
  return {{x - L1 / 2, strip.Top}, {x + L1 / 2, strip.Top}, {x, strip.Top + L1}};
}

std::vector<TPoint> HMeterMarker(int x, const TRect& strip, int L1, bool posLeftTop, bool maxMarker) {
  const int dx = maxMarker ? L1 / 2 : -(L1 / 2);
  if (posLeftTop) {
    // With strip.Top 20 and L1 10, the short side lies on row 12 and the tip reaches row 22, just
    // inside the strip.
    const int o = strip.Top - L1 / 2 - 3;
    return {{x, o}, {x + dx, o}, {x, o + L1}};
  }
  const int m = strip.Bottom + L1 / 2 + 3;
  return {{x, m}, {x + dx, m}, {x, m - L1}};
}

std::vector<TSectorBand> HMeterSectorBands(const TSectorSettings& s, const TRect& band) {
  std::vector<TSectorBand> out;
  const double k = band.Width() / 1000.0;
  int i = 0;
  for (const Sector& x : Sectors(s)) {
    ++i;
    if (!Drawn(x)) continue;
    const int left = band.Left + RoundOr(std::max(x.from, 0) * k, 0);
    // The extra pixel makes adjoining sectors overlap: on a band 200 wide starting at 0, 0..500
    // ends at 101 and 500..1000 starts at 100.
    const int right = band.Left + RoundOr(std::min(x.to, 1000) * k, 0) + 1;
    out.push_back(TSectorBand{i, x.color, TRect{left, band.Top, right, band.Bottom}});
  }
  return out;
}
