// The operating point: tail size and interval bounds, the cross held on the
// plot edges, the missing-picture box and the tail buffer.
#include <gtest/gtest.h>

#include <memory>

#include "gauges/AbOperatingPoint.h"
#include "gauges/FlashTimer.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace OperatingPointTestFile {


// Sizes are held to 2 to 100: -5 gives 2 and 500 gives 100. The rows share one tail, so the 100
// expected for 9000 is what 8189 left behind, and the row order matters.
TEST(OperatingPointLogic, TailSizeBounds) {
  struct Row {
    int set, size;
  } rows[] = {{1, 2}, {2, 2}, {50, 50}, {100, 100}, {500, 100}, {8189, 100}, {9000, 100}, {-5, 2}};
  TOperatingPointTail t;
  EXPECT_EQ(t.Size(), 20);
  t.SetSize(100);
  for (const Row& r : rows) {
    t.SetSize(r.set);
    EXPECT_EQ(t.Size(), r.size) << r.set;
  }
  // 9000 is ignored, not clamped: the size before it stays.
  t.SetSize(7);
  t.SetSize(9000);
  EXPECT_EQ(t.Size(), 7);
}

TEST(OperatingPointLogic, PerMilleAndPosition) {
  EXPECT_EQ(OperatingPointPPT(50, 0, 100), 500);
  EXPECT_EQ(OperatingPointPPT(-10, 0, 100), 0);
  EXPECT_EQ(OperatingPointPPT(1e9f, 0, 100), 1000);
  EXPECT_EQ(OperatingPointPPT(5, 0, 0), 1000);  // no span: the nearer end
  EXPECT_EQ(OperatingPointPPT(0, 0, 0), 0);
  // 111 × 111 working picture: (w − 11) / 1000 × ppt + 5.
  EXPECT_EQ(OperatingPointPosition(0, 0, 111, 111), (TPoint{5, 105}));
  EXPECT_EQ(OperatingPointPosition(1000, 1000, 111, 111), (TPoint{105, 5}));
  // The vertical axis is turned over, so 0 per mille lies at the bottom. X is 0.1 × 500 + 5 = 55,
  // and Y is 110 − (0.1 × 250 + 5) = 80.
  EXPECT_EQ(OperatingPointPosition(500, 250, 111, 111), (TPoint{55, 80}));
}

// Place sets the current point and MoveOn keeps it and goes on to the next, so the order is Place,
// read, MoveOn. After five rounds only three points are held, and placing 6 pushes out 3.
TEST(OperatingPointLogic, TailKeepsNewestFirstUpToItsSize) {
  TOperatingPointTail t;
  t.SetSize(3);
  for (int i = 1; i <= 5; ++i) {
    t.Place(TPoint{i, i});
    const std::vector<TPoint> drawn = t.TailPoints();
    if (!drawn.empty()) {
      EXPECT_EQ(drawn.front(), (TPoint{i, i}));
    }
    t.MoveOn();
  }
  EXPECT_EQ(t.PointAnz(), 3);
  t.Place(TPoint{6, 6});
  EXPECT_EQ(t.TailPoints(), (std::vector<TPoint>{{6, 6}, {5, 5}, {4, 4}}));
}

// The flash timer's entries are shared by all tests, so they are reset before and after each one
// to keep a gauge from seeing another's registration.
struct OperatingPoint : ::testing::Test {
  ManualGaugeClock clock;
  void SetUp() override { ResetFlashTimer(); }
  void TearDown() override { ResetFlashTimer(); }
  // Null means the control is not registered. Look the entry up again after a change of interval
  // instead of keeping the pointer.
  static const TGaugeFlashEntry* EntryOf(TFlashReceiver* c) {
    for (const TGaugeFlashEntry& e : FlashTimerEntries())
      if (e.Control == c) return &e;
    return nullptr;
  }
  static QImage Map() {
    QImage m = NewGaugeImage(220, 180, clWhite);
    return m;
  }
  // The map is plain white, so cross and tail pixels stand out against it, and the control takes
  // its 220 × 180 size.
  std::unique_ptr<TAbOperatingPoint> Make() {
    auto p = std::make_unique<TAbOperatingPoint>();
    p->Loaded();
    p->SetCharacteristicBMP(Map());
    return p;
  }
  // Moves the clock on by exactly one interval first; without that the timer tick would not find
  // the gauge due.
  void Tick(TAbOperatingPoint& p) {
    clock.ms += static_cast<std::uint64_t>(p.Interval());
    FlashTimerTick();
  }
};

TEST_F(OperatingPoint, IntervalBelow50IsIgnored) {
  auto p = Make();
  ASSERT_NE(EntryOf(p.get()), nullptr);
  EXPECT_EQ(EntryOf(p.get())->Interval, 1000);
  p->SetInterval(200);
  p->SetInterval(30);
  EXPECT_EQ(p->Interval(), 200);
  EXPECT_EQ(EntryOf(p.get())->Interval, 200);
}

TEST_F(OperatingPoint, CrossHeldOnThePlotEdges) {
  auto p = Make();
  EXPECT_EQ(p->width(), 220);
  EXPECT_EQ(p->IndRect().GetxyRect(), (TRect{4, 4, 216, 176}));
  struct Row {
    float x, y;
    bool left, top, bottom;
  } rows[] = {
      {-50, 30, true, false, false},   // X below its range: left edge
      {50, 500, false, true, false},   // Y above its range: top edge
      {50, -500, false, false, true},  // Y below: bottom edge
  };
  for (const Row& r : rows) {
    p->SetValueX(r.x);
    p->SetValueY(r.y);
    // New values reach the cross on a tick, so each row needs one before its picture is probed.
    Tick(*p);
    const TRenderedGauge g = RenderGauge(*p);
    const TRect plot = g.Layout.Rects.at("Plot");
    // Counted from the plot's own corner, whereas the layout's "Cross" point used below is in
    // picture coordinates.
    const TPoint c = p->CrossPosition();
    if (r.left) {
      EXPECT_EQ(c.X, 5) << r.x;
    }
    if (r.top) {
      EXPECT_EQ(c.Y, 5) << r.y;
    }
    if (r.bottom) {
      // The cross keeps 5 pixels from each edge, and the last row is the height less 1, hence less
      // 6: 105 for a height of 111.
      EXPECT_EQ(c.Y, plot.Height() - 6) << r.y;
    }
    EXPECT_EQ(PixelAt(g.Picture, g.Layout.Points.at("Cross")), clYellow) << r.x << " " << r.y;
  }
}

TEST_F(OperatingPoint, WithoutPictureShowsTheBoxAndTicksDrawNothing) {
  auto p = std::make_unique<TAbOperatingPoint>();
  p->Loaded();
  const TRenderedGauge g = RenderGauge(*p);
  EXPECT_EQ(PixelAt(g.Picture, {1, 1}), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(g.Picture, {0, 0}), clBlack);
  // Taken after the first drawing, so that a tick painting a cross or tail over the box would show
  // as a difference.
  const QImage before = p->VisibleImage();
  for (int i = 0; i < 3; ++i) Tick(*p);
  EXPECT_EQ(p->VisibleImage(), before);
  EXPECT_EQ(p->PointAnz(), 0);
}

TEST_F(OperatingPoint, TailBufferFillsAlsoWithTailOff) {
  auto p = Make();
  RenderGauge(*p);
  const int painted = p->PointAnz();
  p->SetTail(false);
  p->SetValueX(20);
  p->SetValueY(30);
  Tick(*p);
  // The point is copied out here, since the rendered gauge it comes from is gone after this line.
  const TPoint first = RenderGauge(*p).Layout.Points.at("Cross");
  p->SetValueX(80);
  p->SetValueY(30);
  for (int i = 0; i < 3; ++i) Tick(*p);
  TRenderedGauge g = RenderGauge(*p);
  // Four ticks have run with the tail off, one at the first position and three at the second, and
  // each must have added a point.
  EXPECT_GE(p->PointAnz(), painted + 4);
  const TPoint now = g.Layout.Points.at("Cross");
  // Both positions have the same Y value, so their midpoint lies on the straight line between them
  // and well clear of the cross at either end.
  const TPoint mid{(first.X + now.X) / 2, (first.Y + now.Y) / 2};
  EXPECT_EQ(PixelAt(g.Picture, mid), clWhite);  // no tail drawn
  // With the tail on, the line from the old position to the new one shows.
  p->SetTail(true);
  p->SetValueX(20);
  p->SetValueY(30);
  // This tick puts the old position into the buffer; without it the next one would have no line to
  // draw across the midpoint.
  Tick(*p);
  p->SetValueX(80);
  p->SetValueY(30);
  Tick(*p);
  g = RenderGauge(*p);
  EXPECT_EQ(PixelAt(g.Picture, mid), p->TailColor());
  AddToGallery(g.Picture, "operating-point");
}


}  // namespace OperatingPointTestFile
