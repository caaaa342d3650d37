// The value grids: colour state and level bar of the value cell, alarm
// sounds once per excursion (also while hidden), row removal, column widths
// and the trend column.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QTableWidget>

#include "gauges/ValueGrid.h"
#include "settings/Channel.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace ValueGridTestFile {


// Builds settings with a value range of 0 to 100 and the given borders. The MinAlarmTime of -1
// lets an alarm sound at the first value outside the range; tests of the delay set their own time.
TInstrumentenParameterOneChannel Limits(double alarmFrom, double alarmTo, double warnFrom, double warnTo) {
  TInstrumentenParameterOneChannel p;
  p.ValueFrom = 0;
  p.ValueTo = 100;
  p.AlarmFrom = alarmFrom;
  p.AlarmTo = alarmTo;
  p.WarnFrom = warnFrom;
  p.WarnTo = warnTo;
  p.LowAlarmSoundFileName = "low.wav";
  p.HighAlarmSoundFileName = "high.wav";
  p.MinAlarmTime = -1;
  return p;
}

TEST(ValueGridLogic, StateColoursAndLevel) {
  // The alarm range encloses the warning range, so 150 and -20 are outside both and show that
  // alarm wins over warning.
  const TInstrumentenParameterOneChannel p = Limits(0, 100, 10, 90);
  struct Row {
    double v;
    TValueCellState state;
    // TColor keeps red in the lowest byte, so 0x18BDF3 is an orange and 0x0000D0 a dark red.
    TColor cell, bar;
    double fraction;
  } rows[] = {
      {5, TValueCellState::vcsWarning, clYellow, 0x18BDF3, 0.05},
      {95, TValueCellState::vcsWarning, clYellow, 0x18BDF3, 0.95},
      {150, TValueCellState::vcsAlarm, clRed, 0x0000D0, 1.0},
      {50, TValueCellState::vcsNormal, clWhite, clLime, 0.5},
      {-20, TValueCellState::vcsAlarm, clRed, 0x0000D0, 0.0},
      {10, TValueCellState::vcsNormal, clWhite, clLime, 0.1},  // borders belong inside
  };
  for (const Row& r : rows) {
    const TValueCellState s = ValueCellState(p, r.v);
    EXPECT_EQ(s, r.state) << r.v;
    EXPECT_EQ(ValueCellColor(s), r.cell) << r.v;
    EXPECT_EQ(ValueBarColor(s), r.bar) << r.v;
    // The fraction is held within 0 and 1: 150 gives 1.0 and -20 gives 0.0, so a bar cannot leave
    // its cell.
    EXPECT_DOUBLE_EQ(ValueLevelFraction(p, nullptr, r.v), r.fraction) << r.v;
  }
  // Equal borders switch that colouring off.
  EXPECT_EQ(ValueCellState(Limits(50, 50, 10, 90), 150), TValueCellState::vcsWarning);
  EXPECT_EQ(ValueCellState(Limits(50, 50, 10, 10), 150), TValueCellState::vcsNormal);
}

TEST(ValueGridLogic, LevelFallsBackThroughTheRanges) {
  TInstrumentenParameterOneChannel p = Limits(20, 60, -10, 10);
  // An empty value range makes the level fall back to the alarm range, and after that to the
  // warning range.
  p.ValueFrom = p.ValueTo = 0;
  EXPECT_DOUBLE_EQ(ValueLevelFraction(p, nullptr, 30), 0.25);  // (30 − 20) / 40
  p.AlarmFrom = p.AlarmTo = 0;
  // The passed 30 must not count here: over -10 to 10 it would be held at 1.0, whereas 0 gives (0
  // + 10) / 20 = 0.5.
  p.IsCalcChannel = true;  // raw 0 over the warning range
  EXPECT_DOUBLE_EQ(ValueLevelFraction(p, nullptr, 30), 0.5);
  p.WarnFrom = p.WarnTo = 0;
  EXPECT_DOUBLE_EQ(ValueLevelFraction(p, nullptr, 30), 0.0);  // no channel
}

TEST(ValueGridLogic, AlarmPlaysOncePerExcursionAfterTheMinimumTime) {
  TInstrumentenParameterOneChannel p = Limits(0, 100, 0, 0);
  p.MinAlarmTime = 2000;
  // The record carries the excursion's state from call to call, so the calls below depend on their
  // order. The last argument is the time in milliseconds.
  TAlarmRec rec;
  EXPECT_EQ(AdvanceValueAlarm(rec, p, 150, 1000), "");
  EXPECT_EQ(rec.AlarmState, TAlarmState::alsHigh);
  EXPECT_EQ(AdvanceValueAlarm(rec, p, 150, 3000), "");  // exactly 2000: not yet
  // The wait has to be exceeded, not just reached: 3001 - 1000 = 2001 is the first time above
  // 2000.
  EXPECT_EQ(AdvanceValueAlarm(rec, p, 150, 3001), "high.wav");
  // The played state keeps the rest of the excursion silent, however long it lasts. Only a value
  // back inside the range, as at 9100, clears it.
  EXPECT_EQ(AdvanceValueAlarm(rec, p, 150, 9000), "");
  EXPECT_EQ(rec.AlarmState, TAlarmState::alsHighPlayed);
  EXPECT_EQ(AdvanceValueAlarm(rec, p, 50, 9100), "");
  EXPECT_EQ(rec.AlarmState, TAlarmState::alsNone);
  // Straight from high to low starts a low excursion.
  EXPECT_EQ(AdvanceValueAlarm(rec, p, -5, 9200), "");
  EXPECT_EQ(rec.AlarmState, TAlarmState::alsLow);
  // The low excursion counts from its own start: 11201 - 9200 = 2001.
  EXPECT_EQ(AdvanceValueAlarm(rec, p, -5, 11201), "low.wav");
  // Equal alarm borders: no sound at all.
  TAlarmRec off;
  // With no minimum time set, a delay cannot be the reason for the silence; the equal borders
  // alone must cause it.
  p.MinAlarmTime = -1;
  p.AlarmTo = p.AlarmFrom;
  EXPECT_EQ(AdvanceValueAlarm(off, p, 500, 1000), "");
  EXPECT_EQ(off.AlarmState, TAlarmState::alsNone);
}

// A setting out of range is replaced by its default and not moved to the nearest bound: 5000
// becomes 20, not 1000. The rows with 2 and 10 and with 1000 and 10000 show that these values are
// still accepted.
TEST(ValueGridLogic, TrendGridHistorySettings) {
  struct Row {
    int count, time, usedCount, usedTime;
    std::vector<std::string> warnings;
  } rows[] = {
      {20, 500, 20, 500, {}},
      {2, 10, 2, 10, {}},
      {1000, 10000, 1000, 10000, {}},
      {5000, 500, 20, 500, {"[TrendGrid] HystereseCount=5000 out of range, 20 used"}},
      {1, 9, 20, 500,
       {"[TrendGrid] HystereseCount=1 out of range, 20 used", "[TrendGrid] HystereseTime=9 out of range, 500 used"}},
  };
  for (const Row& r : rows) {
    const TTrendGridHistory h = CheckTrendGridHistory(r.count, r.time);
    EXPECT_EQ(h.Count, r.usedCount) << r.count;
    EXPECT_EQ(h.Time, r.usedTime) << r.time;
    EXPECT_EQ(h.Warnings, r.warnings);
  }
}

TEST(ValueGridLogic, TrendRisesFallsAndIgnoresCloseSamples) {
  TRowInfo r = NewRowInfo(20);
  std::uint32_t t = 1000;
  // Steps of 501 ms just exceed the spacing of 500, so each sample enters the history. The last
  // one is taken at 3004 and t ends at 3505.
  for (int i = 1; i <= 5; ++i, t += 501) TrendSample(r, static_cast<float>(10 * i), t, 500);
  EXPECT_TRUE(r.IsRising);
  EXPECT_FALSE(r.IsStable);
  const int filled = r.FilledTo;
  // The time works out as 3505 - 501 + 100 = 3104, only 100 ms after the last stored sample.
  EXPECT_FALSE(TrendSample(r, 1000, t - 501 + 100, 500));  // too close
  EXPECT_EQ(r.FilledTo, filled);
  // A sample that comes too early still becomes the last value; only the history leaves it out.
  EXPECT_EQ(r.LastValue, 1000);
  // Falling values fill and then roll the history.
  for (int i = 0; i < 30; ++i, t += 501) TrendSample(r, static_cast<float>(-i), t, 500);
  EXPECT_TRUE(r.IsFalling);
  EXPECT_TRUE(r.Initialized);
  // FilledTo is the index of the last used entry, so a full history of 20 stays at 19 while older
  // values roll out.
  EXPECT_EQ(r.FilledTo, 19);
  // A constant value: every step equal, stable.
  TRowInfo c = NewRowInfo(20);
  c.OldValues.assign(20, 7.0f);
  // The history is written directly here, so FilledTo has to be set by hand before the trend is
  // evaluated.
  c.FilledTo = 19;
  EvaluateTrend(c);
  EXPECT_TRUE(c.IsStable);
  EXPECT_FALSE(c.IsRising || c.IsFalling);
}

// The trend's rule over the steps of the history: rising when falling + 1 <
// rising, falling when rising + 1 < falling, stable otherwise; the margin of
// one step either way.
TEST(ValueGridLogic, TrendNeedsTwoStepsMoreOneWayThanTheOther) {
  struct Row {
    std::vector<float> history;  // OldValues[0 ... FilledTo]
    bool rising, falling;
  } rows[] = {
      {{0, 1}, false, false},                // 1 up, 0 down: 0 + 1 < 1 fails
      {{0, 1, 2}, true, false},              // 2 up, 0 down
      {{0, 1, 0, 1, 0, 1}, false, false},    // 3 up, 2 down: 2 + 1 < 3 fails
      {{0, 1, 2, 1, 2}, true, false},        // 3 up, 1 down
      {{1, 0}, false, false},                // 1 down
      {{2, 1, 0}, false, true},              // 2 down
      {{1, 0, 1, 0, 1, 0}, false, false},    // 2 up, 3 down
      {{2, 1, 0, 1, 0}, false, true},        // 1 up, 3 down
      {{5, 5, 5, 6, 6, 6, 7}, true, false},  // 2 up among equal steps
      {{5, 5, 5, 6, 6, 6, 6}, false, false}, // 1 up among equal steps
  };
  for (const Row& r : rows) {
    TRowInfo row = NewRowInfo(20);
    // NewRowInfo makes 20 entries, so a history in this table must not be longer than that.
    // Entries beyond FilledTo must have no effect on the result.
    for (std::size_t i = 0; i < r.history.size(); ++i) row.OldValues[i] = r.history[i];
    row.FilledTo = static_cast<int>(r.history.size()) - 1;
    EvaluateTrend(row);
    std::string trace;
    for (float v : r.history) trace += std::to_string(static_cast<int>(v)) + " ";
    EXPECT_EQ(row.IsRising, r.rising) << trace;
    EXPECT_EQ(row.IsFalling, r.falling) << trace;
    // Exactly one of the three flags is expected to hold, so stable is derived from the other two
    // and has no column of its own.
    EXPECT_EQ(row.IsStable, !r.rising && !r.falling) << trace;
  }
}

// Alarm sounds are collected as file names in the order they are played, and the manual clock lets
// a test step through alarm and trend times without waiting.
struct ValueGrid : ::testing::Test {
  ManualGaugeClock clock;
  std::vector<std::string> played;
  // Works for either grid class. The callback keeps a pointer to the fixture, so the grid must not
  // outlive it; a grid held in a test body's local variable is gone before that.
  template <class G>
  std::unique_ptr<G> Make() {
    auto g = std::make_unique<G>();
    g->resize(330, 120);
    g->PlayAlarmCallBack = [this](const std::string& f) { played.push_back(f); };
    return g;
  }
};

TEST_F(ValueGrid, CellsShowStateColoursAndBars) {
  auto g = Make<TValueGrid>();
  T_Channel* none = nullptr;
  // Add returns the grid row, which is one more than the data index because row 0 is the header.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g->Add(none, "Ch" + std::to_string(i), "bar", Limits(0, 100, 10, 90)), i + 1);
  g->SetColWidth(1, 100);
  EXPECT_EQ(g->ColWidth(1), 100);
  const char* texts[] = {"5", "95", "150", "50"};
  // SetValueStrings counts data rows from 0, while CellRect and CellText count the header too: the
  // text for index 0 appears in row 1.
  for (int i = 0; i < 4; ++i) g->SetValueStrings(i, texts[i]);
  const TRenderedGauge r = RenderGauge(*g);
  AddToGallery(r.Picture, "value-grid");
  // Reads one pixel near the cell's bottom edge. A negative fx means just inside the left edge,
  // one above 1 means 3 pixels from the right, and others are a share of the width: 0.25 of 100 is
  // 25 pixels in.
  auto at = [&](int row, double fx, bool bottom = true) {
    const TRect c = g->CellRect(row, 1);
    const int x = fx < 0 ? c.Left + 1 : fx > 1 ? c.Right - 3 : c.Left + static_cast<int>(c.Width() * fx);
    return PixelAt(r.Picture, {x, bottom ? c.Bottom - 3 : c.Top + c.Height() / 2});
  };
  // 5: yellow cell with a 5 % orange bar.
  EXPECT_EQ(at(1, -1), 0x18BDF3u);
  EXPECT_EQ(at(1, 0.5), clYellow);
  // 95: orange most of the way, yellow at the end.
  EXPECT_EQ(at(2, 0.5), 0x18BDF3u);
  // In a cell about 100 wide this pixel is some 97 in, just past the end of the 95 % bar. A much
  // narrower column would leave too little room for this check.
  EXPECT_EQ(at(2, 2), clYellow);
  // 150: full dark red bar.
  EXPECT_EQ(at(3, -1), 0x0000D0u);
  EXPECT_EQ(at(3, 2), 0x0000D0u);
  // 50: half lime, the rest white.
  EXPECT_EQ(at(4, 0.25), clLime);
  EXPECT_EQ(at(4, 0.75), clWhite);
  // Other cells are white.
  const TRect name = g->CellRect(1, 0);
  EXPECT_EQ(PixelAt(r.Picture, {name.Right - 3, name.Bottom - 3}), clWhite);
  EXPECT_EQ(g->CellText(0, 1), "Value");
  EXPECT_EQ(g->CellText(1, 2), "bar");
  // Column 5 does not exist.
  EXPECT_EQ(g->ColWidth(5), 0);
  g->SetColWidth(5, 80);
  EXPECT_EQ(g->ColWidth(5), 0);
}

TEST_F(ValueGrid, CommaTextNamesAndMissingFormulaChannel) {
  auto g = Make<TValueGrid>();
  TInstrumentenParameterOneChannel p = Limits(0, 100, 10, 90);
  p.Name1 = "Oil";
  p.Name2 = "Temp";
  g->Add(nullptr, "Channel", "C", p);
  p.Name2 = "";
  g->Add(nullptr, "Channel", "C", p);
  p.Name1 = "";
  p.CalcChannelMissing = true;
  g->Add(nullptr, "Channel", "C", p);
  // The texts are read after p has been changed for later rows, so a row must not depend on the
  // caller's p. Two names are joined, one stands alone, and with none the name given to Add is
  // used.
  EXPECT_EQ(g->CellText(1, 0), "Oil - Temp");
  EXPECT_EQ(g->CellText(2, 0), "Oil");
  EXPECT_EQ(g->CellText(3, 0), "Channel");
  g->SetValueStrings(0, "12,5");
  // The comma is read as the decimal separator.
  EXPECT_DOUBLE_EQ(g->ValueCell(0).Value, 12.5);
  g->SetValueStrings(2, "12,5");
  // The message takes the place of the value that was written.
  EXPECT_EQ(g->CellText(3, 1), "Missing channel in formula!");
  g->SetValueStrings(3, "1");  // no such row
  EXPECT_EQ(g->DataRowCount(), 3);
}

TEST_F(ValueGrid, SoundPlaysOncePerExcursionAlsoWhileHidden) {
  auto g = Make<TValueGrid>();
  // The alarm must be driven by the values written and not by painting, so a hidden grid has to
  // sound as well.
  g->hide();
  TInstrumentenParameterOneChannel p = Limits(0, 100, 0, 0);
  p.MinAlarmTime = 2000;
  g->Add(nullptr, "a", "", p);
  g->Add(nullptr, "b", "", Limits(0, 100, 0, 0));  // MinAlarmTime −1
  g->SetValueStrings(1, "150");
  EXPECT_EQ(played, (std::vector<std::string>{"high.wav"}));  // at once
  g->SetValueStrings(1, "160");
  g->SetValueStrings(0, "-5");
  clock.ms += 1500;
  g->SetValueStrings(0, "-5");
  // Still one sound: 160 continues row 1's excursion, which has been played, and index 0 has been
  // low for only 1500 ms.
  EXPECT_EQ(played.size(), 1u);
  clock.ms += 600;  // 2100 ms in the range
  g->SetValueStrings(0, "-6");
  // This value belongs to the excursion that has just sounded, so it must not add another entry.
  g->SetValueStrings(0, "-7");
  EXPECT_EQ(played, (std::vector<std::string>{"high.wav", "low.wav"}));
  // Going back inside ends the excursion, so the next 150 counts as new and sounds at once.
  g->SetValueStrings(1, "50");
  g->SetValueStrings(1, "150");
  EXPECT_EQ(played.back(), "high.wav");
  EXPECT_EQ(played.size(), 3u);
}

TEST_F(ValueGrid, RemovingTheFirstRowKeepsTheOthers) {
  auto g = Make<TValueGrid>();
  std::vector<std::unique_ptr<T_Channel>> ch;
  for (int i = 0; i < 3; ++i) {
    ch.push_back(std::make_unique<T_Channel>());
    // The differing upper borders, 100, 101 and 102, show later which row's settings ended up
    // where.
    TInstrumentenParameterOneChannel p = Limits(0, 100 + i, 0, 0);
    p.Name1 = "N" + std::to_string(i);
    g->Add(ch.back().get(), "", "u" + std::to_string(i), p);
  }
  g->SetValueStrings(2, "500");  // row 3 is in its high alarm
  T_Channel stranger;
  // A channel that is not in the grid must leave the rows as they are.
  g->Remove(&stranger);
  EXPECT_EQ(g->DataRowCount(), 3);
  g->Remove(ch[0].get());
  ASSERT_EQ(g->DataRowCount(), 2);
  EXPECT_EQ(g->CellText(1, 0), "N1");
  EXPECT_EQ(g->CellText(2, 0), "N2");
  EXPECT_EQ(g->CellText(2, 2), "u2");
  EXPECT_EQ(g->ParamArray[0].AlarmTo, 101);
  EXPECT_EQ(g->ParamArray[1].AlarmTo, 102);
  EXPECT_EQ(g->AlarmRecArray[0].AlarmState, TAlarmState::alsNone);
  // The alarm state has to move up with its row, from index 2 to 1. Left behind, it would let the
  // same excursion sound a second time.
  EXPECT_EQ(g->AlarmRecArray[1].AlarmState, TAlarmState::alsHighPlayed);
  // Qt's row count leaves out the header, so it equals the number of data rows.
  EXPECT_EQ(g->Grid()->rowCount(), 2);
}

TEST_F(ValueGrid, TrendCellTurnsRedForARisingValue) {
  auto g = Make<TTrendValueGrid>();
  g->SetHistory(5000, 500);
  // 5000 is refused and the default of 20 applies.
  EXPECT_EQ(g->HistoryCount(), 20);
  g->Add(nullptr, "rising", "", Limits(0, 1000, 0, 0));
  g->Add(nullptr, "constant", "", Limits(0, 1000, 0, 0));
  for (int c = 0; c < 4; ++c) g->SetColWidth(c, 80);
  // Eight samples make seven rising steps for the first row and seven equal ones for the second,
  // which therefore counts as stable.
  for (int i = 1; i <= 8; ++i) {
    clock.ms += 501;
    g->SetValueStrings(0, std::to_string(10 * i));
    g->SetValueStrings(1, "0");
  }
  EXPECT_TRUE(g->RowInfo[0].IsRising);
  EXPECT_TRUE(g->RowInfo[1].IsStable);
  const TRenderedGauge r = RenderGauge(*g);
  AddToGallery(r.Picture, "trend-value-grid");
  // Column 3 is the trend column, which this class adds after name, value and unit.
  const TRect rising = g->CellRect(1, 3), constant = g->CellRect(2, 3);
  EXPECT_EQ(PixelAt(r.Picture, {rising.Right - 3, rising.Bottom - 3}), clRed);
  EXPECT_EQ(PixelAt(r.Picture, {constant.Right - 3, constant.Bottom - 3}), clWhite);
  // Writes closer than the spacing do not enter the history.
  const int filled = g->RowInfo[0].FilledTo;
  // Only 100 ms have passed since the last stored sample, well under the spacing of 500.
  clock.ms += 100;
  g->SetValueStrings(0, "5000");
  EXPECT_EQ(g->RowInfo[0].FilledTo, filled);
}


}  // namespace ValueGridTestFile
