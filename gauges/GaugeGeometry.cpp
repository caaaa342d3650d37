/*
 * Integer rectangle and point helpers live here; they keep no state, and the rectangle functions
 * write their result into the caller's TRect.
 */
#include "gauges/GaugeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/DelphiMath.h"

int MinOf(int a, int b) { return a < b ? a : b; }
int MaxOf(int a, int b) { return a > b ? a : b; }
// The lower bound wins when lo exceeds hi.
int ClampTo(int a, int lo, int hi) { return std::max(std::min(a, hi), lo); }

bool IntersectRects(const TRect& a, const TRect& b, TRect& r) {
  r.Left = std::max(a.Left, b.Left);
  r.Top = std::max(a.Top, b.Top);
  r.Right = std::min(a.Right, b.Right);
  r.Bottom = std::min(a.Bottom, b.Bottom);
  // Ranges 0 to 10 and 10 to 20 still count as overlapping, with zero width.
  return !(r.Right < r.Left || r.Bottom < r.Top);
}

bool PointInRectangle(int x, int y, const TRect& r) {
  return r.Left <= x && x < r.Right && r.Top <= y && y <= r.Bottom;
}

void ShrinkRect(TRect& r, int d) { ShrinkRect4(r, d, d, d, d); }

void ShrinkRect4(TRect& r, int dLeft, int dTop, int dBottom, int dRight) {
  r.Left += dLeft;
  r.Top += dTop;
  r.Bottom -= dBottom;
  r.Right -= dRight;
}

TPoint RectCenter(const TRect& r) { return TPoint{r.Left + r.Width() / 2, r.Top + r.Height() / 2}; }

TPoint RotatePoint(TPoint p, TPoint center, bool clockwise, double angle) {
  const double a = angle * std::numbers::pi / 180.0 * (clockwise ? 1.0 : -1.0);
  const double dx = p.X - center.X;
  const double dy = p.Y - center.Y;
  // With y pointing down, (0, -10) turned 90 degrees clockwise about the origin becomes (10, 0).
  const double x = center.X + std::nearbyint(dx * std::cos(a) - dy * std::sin(a));
  const double y = center.Y + std::nearbyint(dy * std::cos(a) + dx * std::sin(a));
  // This must precede the casts, which are undefined for NaN or values outside int.
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) return p;
  return TPoint{static_cast<int>(x), static_cast<int>(y)};
}
