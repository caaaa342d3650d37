/*
 * Scales measured values to per mille, turns those into pixels of a working picture and buffers
 * recent pixels for a tail. A cycle places the new point, draws, then moves the buffer on. Origin
 * marks are computed independently from axis ranges and the plot rectangle.
 */
#include "gauges/OperatingPointLogic.h"

#include <algorithm>
#include <cmath>

#include "gauges/GaugeMath.h"

std::int16_t OperatingPointPPT(float value, float valueFrom, float totalValue) {
  const float p = 1000.0f / totalValue * (value - valueFrom);
  // A zero total gives infinity, which the bounds below turn into 0 or 1000. Infinity times a zero
  // difference is NaN, which would slip past both comparisons into the cast.
  if (std::isnan(p)) return 0;
  if (p <= 0) return 0;
  if (p >= 1000) return 1000;
  return static_cast<std::int16_t>(std::nearbyint(p));
}

TPoint OperatingPointPosition(std::int16_t pptX, std::int16_t pptY, int w, int h) {
  return TPoint{RoundOr((w - 11) / 1000.0 * pptX, 0) + 5, RoundOr((h - 11) / 1000.0 * (1000 - pptY), 0) + 5};
}

void TOperatingPointTail::SetSize(int n) {
  if (n > 8189) return;
  FSize = std::clamp(n, 2, 100);
  FArray.assign(static_cast<std::size_t>(FSize) + 2, TPoint{});
  FPointAnz = 0;
}

void TOperatingPointTail::Place(TPoint p) { FArray[0] = p; }

void TOperatingPointTail::MoveOn() {
  // Copies from the back so that no point is overwritten before it has moved. With a full tail
  // this writes index FSize, which the two extra slots make room for.
  for (int i = FPointAnz; i >= 1; --i) FArray[static_cast<std::size_t>(i)] = FArray[static_cast<std::size_t>(i - 1)];
  if (FPointAnz < FSize) ++FPointAnz;
}

std::vector<TPoint> TOperatingPointTail::TailPoints() const {
  return std::vector<TPoint>(FArray.begin(), FArray.begin() + FPointAnz);
}

TOriginMarks OperatingPointOriginMarks(const TRect& r, float fromX, float toX, float fromY, float toY) {
  TOriginMarks m;
  const int W = r.Width(), H = r.Height();
  const double qx = std::fabs(static_cast<double>(fromX) / (static_cast<double>(toX) - fromX));
  const double qy = std::fabs(static_cast<double>(fromY) / (static_cast<double>(toY) - fromY));
  // An axis without a span has no origin to mark.
  if (!std::isfinite(qx) || !std::isfinite(qy) || W <= 0 || H <= 0 || qx > 1e6 || qy > 1e6) return m;
  // An x axis from -50 to 150 on a rectangle from 0 to 200 gives qx = 0.25 and sx = 0 + 1 + 50 =
  // 51.
  const int sx = r.Left + 1 + RoundOr(qx * W, 0);
  const int sy = r.Bottom + 1 - RoundOr(qy * H, 0);
  const double fx = static_cast<double>(r.Right - sx) / W;
  const double fy = static_cast<double>(sy - r.Top) / H;
  const int hx = RoundOr(W * fx * 0.5, 0), hy = RoundOr(H * fy * 0.5, 0);
  const int ax = RoundOr(W * fx, 0), ay = RoundOr(H * fy, 0);
  m.Valid = true;
  m.Origin = TPoint{sx, sy};
  m.Circle = TRect{sx - 2, sy - 2, sx + 2, sy + 2};
  m.Half = TRect{sx - hx, sy - hy + 2, sx + hx, sy + hy - 2};
  m.Full = TRect{sx - ax, sy - ay + 2, sx + ax, sy + ay - 2};
  return m;
}
