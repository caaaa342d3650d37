/*
 * Works out instrument rectangles and mouse cursors while a board is edited, keeping no state
 * between calls. The cursor tells ResizeBounds which axes to change, the press point which edge.
 * Moves and resizes snap the wanted place to the grid, test it against the other instruments, then
 * accept or hold each axis on its own.
 */
#include "live/BoardEditRules.h"

#include <algorithm>
#include <cstdint>

#include "gauges/ColorFunctions.h"
#include "live/InstrumentTypes.h"

TBounds PlaceDroppedInstrument(int x, int y, int width, int height) {
  height = std::max(height, 32);
  return TBounds{SnapToGrid16(x), SnapToGrid16(y), SnapToGrid16(width), SnapToGrid16(height)};
}

TBoardCursor CursorInInstrument(int x, int y, int w, int h) {
  if (x < 0 || y < 0 || x >= w || y >= h) return TBoardCursor::HandPoint;
  // Left is asked before right, so it wins where the bands overlap in a narrow instrument. At
  // width 100 the bands are 0 to 10 and 90 to 99.
  const bool left = x <= kSizingBand, right = x >= w - kSizingBand;
  const bool top = y <= kSizingBand, bottom = y >= h - kSizingBand;
  if (left) {
    if (top) return TBoardCursor::SizeNWSE;
    if (bottom) return TBoardCursor::SizeNESW;
    return TBoardCursor::SizeWE;
  }
  if (right) {
    if (top) return TBoardCursor::SizeNESW;
    if (bottom) return TBoardCursor::SizeNWSE;
    return TBoardCursor::SizeWE;
  }
  if (top || bottom) return TBoardCursor::SizeNS;
  return TBoardCursor::HandPoint;
}

bool IsSizingCursor(TBoardCursor c) {
  return c == TBoardCursor::SizeWE || c == TBoardCursor::SizeNS || c == TBoardCursor::SizeNWSE ||
         c == TBoardCursor::SizeNESW;
}

int CollectOverlapEdges(const TRect& r, const std::vector<TRect>& others) {
  int edges = 0;
  for (const TRect& o : others) {
    std::uint8_t e = 0;
    if (RectOverlapEdges(r, o, e, kOverlapMargin)) edges |= e;
  }
  return edges;
}

TBounds MoveBounds(const TBounds& b, int clickedX, int clickedY, int x, int y, const std::vector<TRect>& others) {
  const int l = SnapToGrid16(b.Left + x - clickedX);
  const int t = SnapToGrid16(b.Top + y - clickedY);
  if (l == b.Left && t == b.Top) return b;
  const int edges = CollectOverlapEdges(TRect{l, t, l + b.Width - 1, t + b.Height - 1}, others);
  TBounds out = b;
  // An instrument blocked sideways can still slide up or down, and the other way round.
  if (!(edges & (1 | 2))) out.Left = l;
  if (!(edges & (4 | 8))) out.Top = t;
  return out;
}

TResizeResult ResizeBounds(const TBounds& b, TBoardCursor cursor, int clickedX, int clickedY, int x, int y,
                           const std::vector<TRect>& others) {
  const int l = SnapToGrid16(b.Left + x - clickedX);
  const int t = SnapToGrid16(b.Top + y - clickedY);
  const int w = SnapToGrid16(b.Width + x - clickedX);
  const int h = SnapToGrid16(b.Height + y - clickedY);
  const int edges = CollectOverlapEdges(TRect{l, t, l + b.Width - 1, t + b.Height - 1}, others);
  TResizeResult r{b, clickedX, clickedY};
  TBounds& o = r.Bounds;
  const bool vertical = cursor == TBoardCursor::SizeNS || cursor == TBoardCursor::SizeNWSE ||
                        cursor == TBoardCursor::SizeNESW;
  const bool horizontal = cursor == TBoardCursor::SizeWE || cursor == TBoardCursor::SizeNWSE ||
                          cursor == TBoardCursor::SizeNESW;
  // An overlap blocks growing and any pull at the top edge, but the bottom edge may still be drawn
  // in. The horizontal test below is the same rule turned round.
  if (vertical && (!(edges & (4 | 8)) || (h <= b.Height && clickedY > kSizingBand))) {
    if (clickedY > kSizingBand) {
      o.Height = h;
      // Top stays while the bottom edge moves, so the press point must follow; otherwise the next
      // call would add the same distance again.
      r.ClickedY = SnapToGrid16(y);
    } else {
      o.Top = t;
      // Keeps the bottom edge in place: Top 32 and Height 96 with a new Top of 16 give Height 112.
      o.Height = b.Height + b.Top - o.Top;
    }
  }
  if (horizontal && !((edges & (1 | 2)) && (w > b.Width || clickedX <= kSizingBand))) {
    if (clickedX > kSizingBand) {
      o.Width = w;
      r.ClickedX = SnapToGrid16(x);
    } else {
      o.Left = l;
      o.Width = b.Width + b.Left - o.Left;
    }
  }
  return r;
}
