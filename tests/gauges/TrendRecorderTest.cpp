// The trend recorder: record list, overflow drop, separators, scale and
// time labels, refused settings, curves at the computed rows and the values
// under the cursor.
#include <gtest/gtest.h>

#include <memory>

#include "gauges/AbTrend.h"
#include "gauges/FlashTimer.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace TrendRecorderTestFile {


SignRec Rec(double t, std::int16_t ch1) {
  SignRec r;
  r.Time = t;
  r.Ch[0] = ch1;
  return r;
}

TEST(TrendRecorderLogic, RecordListRules) {
  TTrendRecords list;
  TRecInfo info;
  list.Append(Rec(1.5, 10));
  list.UpdateInfo(info);
  EXPECT_EQ(info.TotalRecords, 0u);  // fewer than two: zeros
  EXPECT_EQ(info.FirstRecord, 0);
  list.Append(Rec(2.5, 20));
  list.UpdateInfo(info);
  EXPECT_EQ(info.TotalRecords, 2u);
  EXPECT_EQ(info.FirstRecord, 1.5);
  EXPECT_EQ(info.LastRecord, 2.5);
  EXPECT_FALSE(list.DeleteRecords(2));  // needs three
  for (int i = 0; i < 8; ++i) list.Append(Rec(3 + i, static_cast<std::int16_t>(30 + i)));
  // A separator at the last index: five records before it with the values
  // of the record before.
  ASSERT_TRUE(list.AddSeparator(9));
  ASSERT_EQ(list.Count(), 15);
  for (int i = 9; i < 14; ++i) {
    EXPECT_EQ(list[i].Time, kSeparatorTime) << i;
    EXPECT_EQ(list[i].Ch[0], 36) << i;
  }
  EXPECT_EQ(list[14].Ch[0], 37);
  EXPECT_FALSE(list.AddSeparator(15));
  EXPECT_FALSE(list.AddSeparator(0));
}

TEST(TrendRecorderLogic, OverflowDrop) {
  TTrendRecords list;
  for (int i = 0; i < 2001; ++i) list.Append(Rec(1, 0));
  EXPECT_EQ(list.OverflowDrop(true, 2000, 60), 60);  // 2000 + 60 − 2000
  EXPECT_EQ(list.OverflowDrop(false, 2000, 60), 0);
  list.DeleteRecords(1);
  EXPECT_EQ(list.OverflowDrop(true, 2000, 60), 0);   // last index 1999
}

TEST(TrendRecorderLogic, LabelsAndRows) {
  EXPECT_EQ(TrendScaleLabels(0, 100, "##0.#", 10),
            (std::vector<std::string>{"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"}));
  EXPECT_EQ(TrendScaleLabels(20, 50, "0.0", 5),
            (std::vector<std::string>{"70.0", "60.0", "50.0", "40.0", "30.0", "20.0"}));
  EXPECT_EQ(TrendRow(100, 500, 0.2f), 0);
  EXPECT_EQ(TrendRow(100, 250, 0.2f), 50);
  EXPECT_EQ(TrendRow(100, 30000, 0.2f), -1);   // held just above
  EXPECT_EQ(TrendRow(100, -30000, 0.2f), 101);  // held just below
  // A 32-bit channel's digit beyond an Integer: 3e9 of 2^32 is 698.49 of
  // 1000 rows.
  EXPECT_EQ(TrendRow(1000, 3000000000LL, 1000.0f / 4294967296.0f), 302);
  const double noon = 45000.5;  // 15.03.2023 12:00:00
  EXPECT_EQ(TrendTimeLabel(noon + 5.0 / 86400, ""), "12:00:05");
  EXPECT_EQ(TrendTimeLabel(noon + 5.0 / 86400, "nn:ss"), "00:05");
  EXPECT_EQ(TrendDateLabel(noon), "15.03.2023");
}

struct Trend : ::testing::Test {
  ManualGaugeClock clock;
  void SetUp() override { ResetFlashTimer(); }
  void TearDown() override { ResetFlashTimer(); }
  std::unique_ptr<TAbTrend> Make() {
    auto t = std::make_unique<TAbTrend>();
    t->Loaded();
    t->SetStartRecording(false);
    t->Caption = "Trend";
    RenderGauge(*t);
    return t;
  }
  void Add(TAbTrend& t, std::int64_t digit1) {
    clock.now += 1.0 / 86400;
    t.Channel(1).SetDigit(digit1);
    t.GetData();
  }
};

TEST_F(Trend, RefusedSettingsKeepTheirValues) {
  auto t = Make();
  t->SetMaxRecords(99);
  t->SetInterval(50);
  t->SetInterval2(99);
  t->SetGridXPixel(29);
  t->SetGridYSteps(11);
  t->SetGridYSteps(0);
  t->SetFillChannelNo(9);
  t->SetFillChannelNo(-1);
  t->SetAbsScaleCh(9);
  t->SetLeftScaleCh(-1);
  EXPECT_EQ(t->MaxRecords(), 2000);
  EXPECT_EQ(t->Interval(), 1000u);
  EXPECT_EQ(t->Interval2(), 250u);
  EXPECT_EQ(t->GridXPixel(), 60);
  EXPECT_EQ(t->GridYSteps(), 10);
  EXPECT_EQ(t->FillChannelNo(), 0);
  EXPECT_EQ(t->AbsScaleCh(), 1);
  EXPECT_EQ(t->LeftScaleCh(), 0);
  // The bounds themselves are accepted.
  t->SetMaxRecords(100);
  t->SetGridXPixel(30);
  t->SetGridYSteps(1);
  t->SetFillChannelNo(8);
  EXPECT_EQ(t->MaxRecords(), 100);
  EXPECT_EQ(t->GridXPixel(), 30);
  EXPECT_EQ(t->GridYSteps(), 1);
  EXPECT_EQ(t->FillChannelNo(), 8);
}

TEST_F(Trend, FewerThanTwoRecordsDrawNothing) {
  auto t = Make();
  const QImage empty = t->BmpTrend();
  Add(*t, 500);
  EXPECT_EQ(t->BmpTrend(), empty);
  EXPECT_EQ(t->RecordInfo.TotalRecords, 0u);
  Add(*t, 500);
  EXPECT_NE(t->BmpTrend(), empty);
  EXPECT_EQ(t->RecordInfo.TotalRecords, 2u);
}

TEST_F(Trend, OverflowWithFlowDropsAndRedrawsFromColumnZero) {
  auto t = Make();
  for (int i = 0; i < 2001; ++i) Add(*t, i % 1000);
  int countAtMax = -1;
  t->OnMaxRecords = [&](TAbObject*) { countAtMax = t->Records().Count(); };
  const int fullDraws = t->FullChartDraws();
  Add(*t, 5);
  EXPECT_EQ(countAtMax, 2001);
  EXPECT_EQ(t->DeleteTilRecord(), 60);
  EXPECT_EQ(t->Records().Count(), 2001 - 60 + 1);
  EXPECT_GT(t->FullChartDraws(), fullDraws);
  // Without Flow every record stays.
  auto keep = Make();
  keep->SetFlow(false);
  keep->SetMaxRecords(100);
  for (int i = 0; i < 150; ++i) Add(*keep, 1);
  EXPECT_EQ(keep->Records().Count(), 150);
}

TEST_F(Trend, StepLinesAtTheComputedRows) {
  auto t = Make();
  for (int i = 0; i < 5; ++i) Add(*t, 200);
  for (int i = 0; i < 5; ++i) Add(*t, 600);
  const TRenderedGauge r = RenderGauge(*t);
  AddToGallery(r.Picture, "trend-recorder");
  const TRect chart = r.Layout.Rects.at("Chart");
  const TColor lime = t->Channel(1).Color();
  const int y200 = t->RowOf(1, 200), y600 = t->RowOf(1, 600);
  ASSERT_LT(y600, y200);
  EXPECT_EQ(PixelAt(r.Picture, {chart.Left + 2, chart.Top + y200}), lime);
  EXPECT_EQ(PixelAt(r.Picture, {chart.Left + 7, chart.Top + y600}), lime);
  EXPECT_NE(PixelAt(r.Picture, {chart.Left + 7, chart.Top + y200}), lime);
  // The rise between them is a vertical line in column 5.
  EXPECT_EQ(PixelAt(r.Picture, {chart.Left + 5, chart.Top + (y200 + y600) / 2}), lime);
  // Nothing right of the last record.
  EXPECT_NE(PixelAt(r.Picture, {chart.Left + 20, chart.Top + y600}), lime);
}

TEST_F(Trend, CursorReportsValuesAndSeparators) {
  auto t = Make();
  for (int i = 0; i < 10; ++i) Add(*t, 100 * i);
  t->AddSeparator(9);
  ASSERT_EQ(t->Records().Count(), 15);
  RenderGauge(*t);
  const TRect chart = t->ChartRect();
  const int y = chart.Top + 5;
  int moves = 0;
  t->OnNewCursorPos = [&](TAbObject*) { ++moves; };
  t->MoveCursor(chart.Left + 3, y);
  EXPECT_TRUE(t->ValueAtCursor.DataValid);
  EXPECT_EQ(t->ValueAtCursor.RecordNo, 3);
  EXPECT_FLOAT_EQ(t->ValueAtCursor.ValueCh[0], t->Channel(1).AbsDigitToValue(300));
  EXPECT_EQ(moves, 1);
  TRenderedGauge r = RenderGauge(*t);
  ASSERT_EQ(r.Layout.Points.count("Cursor"), 1u);
  t->MoveCursor(chart.Left + 3, y);  // same column: nothing
  EXPECT_EQ(moves, 1);
  t->MoveCursor(chart.Left + 11, y);  // a separator record
  EXPECT_FALSE(t->ValueAtCursor.DataValid);
  EXPECT_TRUE(t->InTrend());
  t->MoveCursor(chart.Left + 40, y);  // right of the last record
  EXPECT_FALSE(t->ValueAtCursor.DataValid);
  EXPECT_FALSE(t->InTrend());
  r = RenderGauge(*t);
  EXPECT_EQ(r.Layout.Points.count("Cursor"), 0u);  // no line
}

// The mouse rests on a column while records come in; channel 1 records a
// ramp (the record's index as its digit, 0.1 units a digit by default).
// The cursor reads the record under its line whenever another one comes
// under it: the chart scrolled a grid step on, old records were dropped,
// or the newest record reached the line.
TEST_F(Trend, RestingCursorReadsTheRecordThatComesUnderItsLine) {
  struct Row {
    const char* what;
    int maxRecords;
    int column;           // where the mouse rests
    int recordsAtRest;    // records taken when the mouse came to rest
    int recordsAfter;     // records taken in all; < 0: the chart's width + this
    int recordUnderLine;  // its digit, the index it was taken at
  } rows[] = {
      {"the chart scrolls a grid step (60) on", 2000, 10, 20, -2, 70},
      {"60 old records dropped at 100 records", 100, 10, 20, 102, 70},
      {"the newest record reaches the line", 2000, 30, 10, 31, 30},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto t = Make();
    t->SetMaxRecords(r.maxRecords);
    const int total = r.recordsAfter < 0 ? t->MaxVisRecords() - r.recordsAfter : r.recordsAfter;
    ASSERT_GT(t->MaxVisRecords(), 102);  // the drop row must not scroll
    int digit = 0;
    while (digit < r.recordsAtRest) Add(*t, digit++);
    const TRect chart = t->ChartRect();
    t->MoveCursor(chart.Left + r.column, chart.Top + 5);
    int reports = 0;
    t->OnNewCursorPos = [&](TAbObject*) { ++reports; };
    while (digit < total) Add(*t, digit++);
    EXPECT_GT(reports, 0);
    EXPECT_TRUE(t->ValueAtCursor.DataValid);
    EXPECT_FLOAT_EQ(t->ValueAtCursor.ValueCh[0], r.recordUnderLine * 0.1f);
  }
}

TEST_F(Trend, ZeroDigitSpanKeepsPixelPerDigit) {
  auto t = Make();
  const float before = t->Channel(2).PixelPerDigit;
  ASSERT_GT(before, 0);
  t->Channel(2).SetDigitalTo(5);
  t->Channel(2).SetDigitalFrom(5);
  t->Channel(2).Recompute();
  ASSERT_EQ(t->Channel(2).TotalDigit, 0);
  t->resize(t->width() + 50, t->height() + 50);
  RenderGauge(*t);
  EXPECT_EQ(t->Channel(2).PixelPerDigit, before);
  EXPECT_NE(t->Channel(1).PixelPerDigit, before);  // the others follow the new height
}

TEST_F(Trend, RecordsOnFlashTicksWhileRecording) {
  auto t = Make();
  int intervals = 0;
  t->OnInterval = [&](TAbObject*) { ++intervals; };
  t->SetStartRecording(true);
  for (int i = 0; i < 3; ++i) {
    clock.ms += t->Interval();
    FlashTimerTick();
  }
  EXPECT_EQ(intervals, 3);
  EXPECT_EQ(t->Records().Count(), 3);
  t->SetStartRecording(false);
  clock.ms += 5000;
  FlashTimerTick();
  EXPECT_EQ(t->Records().Count(), 3);
}


}  // namespace TrendRecorderTestFile
