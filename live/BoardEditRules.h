#pragma once
// Where the board puts, moves and resizes an instrument: the 16-pixel grid,
// and no instrument moved onto another one shrunk by 15 pixels on every
// side. Plain values in, plain values out; the panel applies the results.
#include <vector>

#include "gauges/GaugeGeometry.h"

constexpr int kOverlapMargin = 15;
constexpr int kSizingBand = 10;

// An instrument's bounds as left, top, width, height.
struct TBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TBounds&) const = default;
};

// The rectangle a control occupies (right and bottom exclusive), as the
// others are given to the overlap test.
inline TRect BoundsRectOf(const TBounds& b) { return TRect{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height}; }

enum class TBoardCursor { HandPoint, Drag, SizeWE, SizeNS, SizeNWSE, SizeNESW, Arrow };

// The bounds of a new instrument of the factory's size dropped at (X, Y) in
// panel coordinates: height at least 32, size and position snapped.
TBounds PlaceDroppedInstrument(int x, int y, int width, int height);

// The cursor over an instrument of W × H at (X, Y) with no button pressed.
TBoardCursor CursorInInstrument(int x, int y, int w, int h);
bool IsSizingCursor(TBoardCursor c);

// The union of the edge bits RectOverlapEdges reports for R against each
// rectangle of Others (margin 15).
int CollectOverlapEdges(const TRect& r, const std::vector<TRect>& others);

// The bounds after a move with the mouse at (X, Y) inside the instrument,
// pressed at (ClickedX, ClickedY): an axis keeps its place when the overlap
// test reports an edge on it.
TBounds MoveBounds(const TBounds& b, int clickedX, int clickedY, int x, int y, const std::vector<TRect>& others);

struct TResizeResult {
  TBounds Bounds;
  int ClickedX = 0, ClickedY = 0;
};

// The bounds after a resize with the given sizing cursor; the press point
// follows the moved edge.
TResizeResult ResizeBounds(const TBounds& b, TBoardCursor cursor, int clickedX, int clickedY, int x, int y,
                           const std::vector<TRect>& others);
