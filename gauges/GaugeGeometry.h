#pragma once
// Points and rectangles as the instruments compute with them: a rectangle's
// Right and Bottom lie just outside it (width = Right − Left), and the small
// rectangle and rotation helpers every control uses.
#include <QPoint>
#include <QRect>

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
  QPoint ToQPoint() const { return QPoint(X, Y); }
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TRect&) const = default;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  static TRect FromQRect(const QRect& r) { return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

int MinOf(int a, int b);
int MaxOf(int a, int b);
// max(min(a, hi), lo).
int ClampTo(int a, int lo, int hi);
// r = the overlap of a and b; false when it is empty (Right < Left or
// Bottom < Top).
bool IntersectRects(const TRect& a, const TRect& b, TRect& r);
// Left ≤ X < Right and Top ≤ Y ≤ Bottom.
bool PointInRectangle(int x, int y, const TRect& r);
void ShrinkRect(TRect& r, int d);
void ShrinkRect4(TRect& r, int dLeft, int dTop, int dBottom, int dRight);
// (Left + width div 2, Top + height div 2).
TPoint RectCenter(const TRect& r);
// P turned about Center by Angle degrees; clockwise as the screen shows it
// (y down). A result beyond the integer range stays at P.
TPoint RotatePoint(TPoint p, TPoint center, bool clockwise, double angle);
