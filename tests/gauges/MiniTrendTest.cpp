// The mini trend: divisions, interval and division text, curve rows, the
// first short pulse, and the curve steps it draws on flash-timer ticks.
#include <gtest/gtest.h>

#include <memory>

#include "gauges/AbMiniTrend.h"
#include "gauges/FlashTimer.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace MiniTrendTestFile {


TEST(MiniTrendLogic, DivisionsIntervalAndText) {
  struct Row {
    int width, timeScale, pixelNo, gridX, interval;
    const char* text;
  } rows[] = {
      {400, 5, 1, 40, 750, "30s/div"},  // 5 min over 10 × 40 px
      {400, 1, 2, 40, 300, "6s/div"},   // two pixels per tick
      {400, 10, 1, 40, 1500, "1min/div"},
      {400, 15, 1, 40, 2250, "1min30s/div"},
      {405, 5, 1, 40, 750, "30s/div"},  // 40.01 rounds down
      {300, 60, 1, 30, 12000, "6min/div"},
  };
  for (const Row& r : rows) {
    const TMiniTrendGrid g = MiniTrendGrid(r.width, r.timeScale);
    EXPECT_EQ(g.PixelNo, r.pixelNo) << r.width << " " << r.timeScale;
    EXPECT_EQ(g.GridX_Pixel, r.gridX) << r.width << " " << r.timeScale;
    const std::int32_t interval = MiniTrendInterval(g, r.timeScale);
    EXPECT_EQ(interval, r.interval) << r.width << " " << r.timeScale;
    EXPECT_EQ(MiniTrendTimeDiv(g, interval), r.text) << r.width << " " << r.timeScale;
  }
  // One hour and one second per division.
  EXPECT_EQ(MiniTrendTimeDiv(TMiniTrendGrid{1, 40}, 90025), "1h1s/div");
  // A picture too narrow for divisions has no interval to apply.
  EXPECT_EQ(MiniTrendInterval(MiniTrendGrid(5, 5), 5), 0);
}

TEST(MiniTrendLogic, CurveRowsAreClampedJustOutsideThePicture) {
  struct Row {
    float value;
    float total;
    int row;
  } rows[] = {
      {0, 100, 299},     // bottom row
      {100, 100, 0},     // top row
      {50, 100, 149},    // 300 − round(149.5) − 1, halves to even
      {25, 100, 224},    // 300 − round(74.75) − 1
      {1e9f, 100, -1},   // far above: just above the picture
      {-1e9f, 100, 300}, // far below: just below it
      {50, 0, -1},       // no span: infinite per-mille, above
  };
  for (const Row& r : rows) EXPECT_EQ(MiniTrendRow(r.value, 0, r.total, 300), r.row) << r.value;
}

struct MiniTrend : ::testing::Test {
  ManualGaugeClock clock;
  void SetUp() override { ResetFlashTimer(); }
  void TearDown() override { ResetFlashTimer(); }
  static const TGaugeFlashEntry* EntryOf(TFlashReceiver* c) {
    for (const TGaugeFlashEntry& e : FlashTimerEntries())
      if (e.Control == c) return &e;
    return nullptr;
  }
  void Advance(int ms) {
    clock.ms += static_cast<std::uint64_t>(ms);
    FlashTimerTick();
  }
};

TEST_F(MiniTrend, BareCurveAreaOf400PixelsHas40PixelDivisions) {
  auto t = std::make_unique<TAbMiniTrend>();
  t->SetOptions(TMiniTrendOption::opGrid | TMiniTrendOption::opTimeLine);
  const TRenderedGauge r = RenderGauge(*t);
  EXPECT_EQ(r.Layout.Rects.at("Curves"), (TRect{0, 0, 400, 300}));
  EXPECT_EQ(t->GridX_Pixel(), 40);
  EXPECT_EQ(t->PixelNo(), 1);
  EXPECT_EQ(t->Interval(), 750);
  EXPECT_EQ(t->TimeDiv(), "30s/div");
  t->SetTimeScale(1);
  EXPECT_EQ(t->PixelNo(), 2);
  // 0 and negative time scales leave it unchanged.
  t->SetTimeScale(0);
  t->SetTimeScale(-3);
  EXPECT_EQ(t->TimeScale(), 1);
  EXPECT_EQ(t->PixelNo(), 2);
}

TEST_F(MiniTrend, FirstTickAfter200MsThenAtTheInterval) {
  auto t = std::make_unique<TAbMiniTrend>();
  const TGaugeFlashEntry* e = EntryOf(t.get());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Interval, 200);
  EXPECT_TRUE(t->FirstPuls());
  Advance(200);
  e = EntryOf(t.get());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Interval, t->Interval());
  EXPECT_FALSE(t->FirstPuls());
}

TEST_F(MiniTrend, FlowOffUnregistersAndFreezesThePicture) {
  auto t = std::make_unique<TAbMiniTrend>();
  t->SetOptions(0);
  RenderGauge(*t);
  t->SetFlow(false);
  EXPECT_EQ(EntryOf(t.get()), nullptr);
  const QImage before = t->TrendBmp();
  t->SetValueCh1(50);
  for (int i = 0; i < 5; ++i) Advance(1000);
  EXPECT_EQ(t->TrendBmp(), before);
  t->SetFlow(true);
  EXPECT_NE(EntryOf(t.get()), nullptr);
}

TEST_F(MiniTrend, SmallControlGrowsTo150) {
  auto t = std::make_unique<TAbMiniTrend>();
  t->resize(100, 100);
  RenderGauge(*t);
  EXPECT_EQ(t->width(), 150);
  EXPECT_EQ(t->height(), 150);
  t->resize(100, 400);
  RenderGauge(*t);
  EXPECT_EQ(t->width(), 150);
  EXPECT_EQ(t->height(), 400);
}

TEST_F(MiniTrend, TicksDrawStepsOfBothCurvesAtTheirRows) {
  auto t = std::make_unique<TAbMiniTrend>();
  t->SetOptions(TMiniTrendOption::opBevelOuter | TMiniTrendOption::opScaleCh1 | TMiniTrendOption::opScaleCh2);
  RenderGauge(*t);
  t->SetValueCh1(50);
  t->SetValueCh2(25);
  Advance(200);
  for (int i = 0; i < 3; ++i) Advance(t->Interval());
  const TRenderedGauge r = RenderGauge(*t);
  const TRect c = r.Layout.Rects.at("Curves");
  const int H = c.Height(), W = c.Width();
  const int y1 = MiniTrendRow(50, 0, 100, H), y2 = MiniTrendRow(25, 0, 100, H);
  ASSERT_NE(y1, y2);
  EXPECT_EQ(PixelAt(r.Picture, {c.Left + W - 2, c.Top + y1}), t->SignalColorCh1());
  EXPECT_EQ(PixelAt(r.Picture, {c.Left + W - 2, c.Top + y2}), t->SignalColorCh2());
  // Steps back (one pixel each) the curves were already there.
  EXPECT_EQ(PixelAt(r.Picture, {c.Left + W - 3, c.Top + y1}), t->SignalColorCh1());
  EXPECT_EQ(PixelAt(r.Picture, {c.Left + W - 3, c.Top + y2}), t->SignalColorCh2());
  // Between the curves and away from them: background.
  EXPECT_EQ(PixelAt(r.Picture, {c.Left + W - 2, c.Top + (y1 + y2) / 2}), t->BkColor());
  EXPECT_EQ(PixelAt(r.Picture, {c.Left + W - 20, c.Top + y1}), t->BkColor());
  AddToGallery(r.Picture, "mini-trend");

  // A value far above the scale steps up to the top edge at the last column.
  t->SetValueCh1(1e6f);
  Advance(t->Interval());
  const TRenderedGauge up = RenderGauge(*t);
  EXPECT_EQ(t->yLastPosCh1(), -1);
  EXPECT_EQ(PixelAt(up.Picture, {c.Left + W - 1, c.Top}), t->SignalColorCh1());
  EXPECT_EQ(PixelAt(up.Picture, {c.Left + W - 1, c.Top + y1 - 1}), t->SignalColorCh1());

  // A new size loses the recorded curves.
  t->resize(t->width() + 40, t->height());
  const TRenderedGauge resized = RenderGauge(*t);
  const TRect c2 = resized.Layout.Rects.at("Curves");
  EXPECT_EQ(PixelAt(resized.Picture, {c2.Right - 2, c2.Top + y1}), t->BkColor());
}

TEST_F(MiniTrend, FullDressForTheGallery) {
  auto t = std::make_unique<TAbMiniTrend>();
  t->SetCaption("Mini trend");
  RenderGauge(*t);
  for (int i = 0; i < 120; ++i) {
    t->SetValueCh1(50 + (i % 40) - 20);
    t->SetValueCh2(30 + (i % 20));
    Advance(t->FirstPuls() ? 200 : t->Interval());
  }
  const TRenderedGauge r = RenderGauge(*t);
  const TRect c = r.Layout.Rects.at("Curves");
  EXPECT_LT(c.Width(), 400);  // frames, scales and legends take their room
  EXPECT_GT(c.Left, 0);
  AddToGallery(r.Picture, "mini-trend-full");
}


}  // namespace MiniTrendTestFile
