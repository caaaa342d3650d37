// Where the board puts, moves and resizes instruments, which cursor shows
// where, and the per-channel counts behind the transmit list.
#include <gtest/gtest.h>

#include <vector>

#include "live/BoardEditRules.h"
#include "live/TransmitCounts.h"

namespace BoardEditRulesTestFile {


using C = TBoardCursor;

TEST(BoardDrop, SnapsPositionAndSizeWithAMinimumHeight) {
  struct Row {
    int x, y, w, h;
    TBounds expected;
  };
  const Row rows[] = {
      {70, 40, 255, 159, {64, 48, 256, 160}},  // a 120° meter after its factory
      {7, 7, 10, 10, {0, 0, 16, 32}},          // below half a cell: down; height at least 32
      {8, 8, 8, 40, {16, 16, 16, 48}},         // half a cell: up
      {0, 0, 100, 31, {0, 0, 96, 32}},
  };
  for (const Row& r : rows)
    EXPECT_EQ(PlaceDroppedInstrument(r.x, r.y, r.w, r.h), r.expected) << r.x << "," << r.y;
}

// A point in two bands gets a diagonal cursor, as at (95, 5). The pairs 10/11, 89/90 and 39/40 pin
// the limits of the bands. The points at x = 100 and x = -1 lie outside the instrument, whose
// pixels run from 0 to 99, and get the plain hand although a bare comparison with the band limits
// would match them.
TEST(BoardCursor, BandsOfTenPixels) {
  struct Row {
    int x, y;
    C expected;
  };
  // Instrument of 100 × 50: left band x <= 10, right x >= 90, top y <= 10, bottom y >= 40.
  const Row rows[] = {
      {5, 5, C::SizeNWSE},   {5, 45, C::SizeNESW},  {5, 25, C::SizeWE},    {95, 5, C::SizeNESW},
      {95, 45, C::SizeNWSE}, {95, 25, C::SizeWE},   {50, 5, C::SizeNS},    {50, 45, C::SizeNS},
      {50, 25, C::HandPoint}, {10, 25, C::SizeWE},  {11, 25, C::HandPoint}, {90, 25, C::SizeWE},
      {89, 25, C::HandPoint}, {50, 40, C::SizeNS},  {50, 39, C::HandPoint}, {100, 25, C::HandPoint},
      {-1, 25, C::HandPoint},
  };
  for (const Row& r : rows) EXPECT_EQ(CursorInInstrument(r.x, r.y, 100, 50), r.expected) << r.x << "," << r.y;
  EXPECT_TRUE(IsSizingCursor(C::SizeNESW));
  EXPECT_FALSE(IsSizingCursor(C::Drag));
  EXPECT_FALSE(IsSizingCursor(C::HandPoint));
}

TEST(BoardMove, StopsWhereItWouldOverlapTheOtherShrunkByFifteen) {
  struct Row {
    const char* what;
    TBounds b;
    int cx, cy, x, y;
    std::vector<TBounds> others;
    TBounds expected;
  };
  // The new corner is the old one plus the mouse travel from (cx, cy) to (x, y), then snapped. In
  // the second row the travel of 80 would put the right edge at 144, past the other's shrunk left
  // edge at 128 + 15 = 143, so the instrument stays at 0. The last two rows fit adding 8 and
  // dividing by 16 with truncation: 32 - 60 = -28 gives -16, and 32 - 50 = -18 gives 0.
  const Row rows[] = {
      {"free move", {0, 0, 64, 64}, 10, 10, 74, 10, {{128, 0, 128, 64}}, {64, 0, 64, 64}},
      {"into the other's inner part", {0, 0, 64, 64}, 10, 10, 90, 10, {{128, 0, 128, 64}}, {0, 0, 64, 64}},
      {"over the other's outer 15 pixels", {0, 0, 64, 64}, 10, 10, 74, 10, {{120, 0, 128, 64}},
       {64, 0, 64, 64}},
      {"diagonal past the other", {0, 0, 64, 64}, 10, 10, 90, 210, {{128, 0, 128, 64}}, {80, 208, 64, 64}},
      {"less than half a cell", {0, 0, 64, 64}, 10, 10, 17, 17, {{128, 0, 128, 64}}, {0, 0, 64, 64}},
      {"no others", {32, 32, 64, 64}, 10, 10, -50, 10, {}, {-16, 32, 64, 64}},
      {"snap toward zero", {32, 32, 64, 64}, 10, 10, -40, 10, {}, {0, 32, 64, 64}},
  };
  for (const Row& r : rows) {
    std::vector<TRect> others;
    for (const TBounds& o : r.others) others.push_back(BoundsRectOf(o));
    EXPECT_EQ(MoveBounds(r.b, r.cx, r.cy, r.x, r.y, others), r.expected) << r.what;
  }
}

TEST(BoardResize, EdgesFollowTheMouseAndShrinkingIsAllowedWhileOverlapping) {
  struct Row {
    const char* what;
    TBounds b;
    C cursor;
    int cx, cy, x, y;
    std::vector<TBounds> others;
    TBounds expected;
    // The expected press point after the step, from which the next mouse move is measured. When
    // the right or bottom edge is dragged it becomes the snapped mouse position, so 124 gives 128
    // and 118 gives 112. A refused growth leaves it alone, and so does a drag of the left or top
    // edge, where the instrument's origin moves along with the mouse.
    int ecx, ecy;
  };
  const Row rows[] = {
      {"right edge grows", {0, 0, 64, 64}, C::SizeWE, 60, 30, 124, 30, {{128, 0, 128, 64}}, {0, 0, 128, 64}, 128,
       30},
      {"right edge grows into the other", {0, 0, 64, 64}, C::SizeWE, 60, 30, 140, 30, {{128, 0, 128, 64}},
       {0, 0, 64, 64}, 60, 30},
      {"right edge shrinks while overlapping", {0, 0, 160, 64}, C::SizeWE, 150, 30, 118, 30, {{128, 0, 128, 64}},
       {0, 0, 128, 64}, 112, 30},
      {"bottom edge shrinks while overlapping", {0, 0, 64, 160}, C::SizeNS, 30, 150, 30, 118, {{0, 128, 64, 128}},
       {0, 0, 64, 128}, 30, 112},
      {"bottom edge grows into the other", {0, 0, 64, 160}, C::SizeNS, 30, 150, 30, 182, {{0, 128, 64, 128}},
       {0, 0, 64, 160}, 30, 150},
      {"bottom edge stays while overlapping, the press point follows", {0, 0, 64, 160}, C::SizeNS, 30, 150, 30, 154,
       {{0, 128, 64, 128}}, {0, 0, 64, 160}, 30, 160},
      {"top edge", {0, 64, 64, 64}, C::SizeNS, 30, 5, 30, -27, {}, {0, 32, 64, 96}, 30, 5},
      {"left edge", {64, 0, 64, 64}, C::SizeWE, 5, 30, -27, 30, {}, {32, 0, 96, 64}, 5, 30},
      {"north-south leaves the width", {0, 0, 64, 64}, C::SizeNS, 60, 60, 92, 92, {}, {0, 0, 64, 96}, 60, 96},
      {"diagonal moves both", {0, 0, 64, 64}, C::SizeNWSE, 60, 60, 92, 92, {}, {0, 0, 96, 96}, 96, 96},
  };
  for (const Row& r : rows) {
    std::vector<TRect> others;
    for (const TBounds& o : r.others) others.push_back(BoundsRectOf(o));
    const TResizeResult res = ResizeBounds(r.b, r.cursor, r.cx, r.cy, r.x, r.y, others);
    EXPECT_EQ(res.Bounds, r.expected) << r.what;
    EXPECT_EQ(res.ClickedX, r.ecx) << r.what;
    EXPECT_EQ(res.ClickedY, r.ecy) << r.what;
  }
}

// Add returns true when a channel's count goes from 0 to 1, and Remove when it goes from 1 to 0,
// which are the moments the list of channels changes. Removing a channel that is not counted
// returns false and must not push its count below zero. Channel 5 is still counted before Clear,
// hence the check that the list is not yet empty.
TEST(TransmitCounts, AChannelLeavesOnlyWithItsLastInstrument) {
  TTransmitCounts t;
  EXPECT_TRUE(t.Add(3));
  EXPECT_FALSE(t.Add(3));
  EXPECT_TRUE(t.Add(5));
  EXPECT_EQ(t.Count(3), 2);
  EXPECT_FALSE(t.Remove(3));
  EXPECT_EQ(t.Count(3), 1);
  EXPECT_TRUE(t.Remove(3));
  EXPECT_EQ(t.Count(3), 0);
  EXPECT_FALSE(t.Remove(3));  // not counted any more
  EXPECT_FALSE(t.Remove(9));
  EXPECT_FALSE(t.Empty());
  t.Clear();
  EXPECT_TRUE(t.Empty());
}


}  // namespace BoardEditRulesTestFile
