// The value model of the one-signal instruments, driven without widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gauges/AnalogValueModel.h"
#include "gauges/ChSettings.h"
#include "GaugeTestClock.h"

#include "settings/Channel.h"

namespace ValueModelTestFile {


// A model at a fixed place whose first write (the geometry record) is done.
struct Model : ::testing::Test {
  // Declared before the model, so it is in place when the model is built and goes after it. Its
  // milliseconds start at 1000, which the alarm tests count from.
  ManualGaugeClock clock;
  TAnalogValueModel m;
  std::vector<std::string> played;
  std::vector<std::int32_t> overflows;
  int valueChanges = 0;

  void SetUp() override {
    m.SetBounds(10, 20, 200, 100);
    // The factors start at 0 until the scaling is first computed, as the
    // board's writes of the signal settings do.
    m.ParamChange(&m);
    // Written before the callbacks are attached, so the recorders start empty and a test's first
    // write is already processed in full.
    m.SetDigit(500);
    m.PlayAlarmCallBack = [this](const std::string& file) { played.push_back(file); };
    m.OnOverflow = [this](TAbObject*, std::int32_t ppt) { overflows.push_back(ppt); };
    m.OnValueChange = [this](TAbObject*) { ++valueChanges; };
    m.LowAlarmFileName = "low.wav";
    m.HighAlarmFileName = "high.wav";
  }
};

TEST(ValueModelDefaults, StartsAsTheControlIsBuilt) {
  TAnalogValueModel m;
  EXPECT_EQ(m.Digit(), 500);
  EXPECT_FLOAT_EQ(m.Value(), 50.0f);
  EXPECT_FLOAT_EQ(m.LimitUpper(), 90.0f);
  EXPECT_FLOAT_EQ(m.LimitLower(), 10.0f);
  EXPECT_EQ(m.HintOptions(), 0xFF);
  EXPECT_FALSE(m.ULimit);  // recomputed from 50 within 10 … 90
  EXPECT_FALSE(m.LLimit);
  EXPECT_EQ(m.PPT, 500);
  // Limits are also kept in thousandths of the scale: 90 on 0 … 100 gives 900.
  EXPECT_EQ(m.ULimitPPT, 900);
  EXPECT_EQ(m.LLimitPPT, 100);
  EXPECT_EQ(m.cAlarm0, clYellow);
  EXPECT_EQ(m.cAlarm1, clRed);
  EXPECT_EQ(m.MinAlarmDuration, 100);
  EXPECT_EQ(m.AlarmState, TAlarmState::alsNone);
  EXPECT_TRUE(m.ChannelPresent);
  EXPECT_TRUE(m.FixWidthHeightRatio);
  EXPECT_EQ(m.Font().Name(), "Arial");
  EXPECT_EQ(m.Font().Size(), 8);
  // The minimum starts far above the maximum, so the first processed value becomes both.
  EXPECT_FLOAT_EQ(m.MinMax().Min(), 9999999.0f);
  EXPECT_FLOAT_EQ(m.MinMax().Max(), -9999999.0f);
  const TSignalSettings& s = m.SignalSettings();
  EXPECT_EQ(s.Name1(), "SignalName1");
  EXPECT_EQ(s.Name2(), "SignalName2");
  EXPECT_EQ(s.ValueFormat(), "##0.0");
  EXPECT_EQ(s.ValueUnit(), "%");
  EXPECT_EQ(s.DigitalTo(), 1000);
  const TSectorSettings& sec = m.SectorSettings();
  EXPECT_EQ(sec.Sector1Color(), clYellow);
  EXPECT_EQ(sec.Sector2Color(), clGreen);
  EXPECT_EQ(sec.Sector3Color(), clRed);
  EXPECT_EQ(sec.Sector1To(), 333);
  EXPECT_EQ(sec.Sector2From(), 334);
  EXPECT_EQ(sec.Sector3From(), 667);
}

TEST(ValueModelGeometry, FirstWriteAfterConstructionAndAfterAResizeOnlyRecordsTheGeometry) {
  ManualGaugeClock clock;
  TAnalogValueModel m;
  int posChanged = 0, valueChanged = 0, minMaxChanged = 0;
  m.OnPosChanged = [&](TAbObject*) { ++posChanged; };
  m.OnValueChange = [&](TAbObject*) { ++valueChanged; };
  m.OnMinMaxChange = [&](TAbObject*) { ++minMaxChanged; };
  m.SetBounds(10, 20, 200, 100);
  m.SetDigit(100);
  // The recording write reports the new position and the min/max, but no value change.
  EXPECT_EQ(posChanged, 1);
  EXPECT_EQ(minMaxChanged, 1);
  EXPECT_EQ(valueChanged, 0);
  EXPECT_EQ(m.PPT, 500);  // not processed
  EXPECT_FALSE(m.InSector1);
  // The digit is the same as before, yet this write is the one that is processed: the model does
  // not compare it with the last one.
  m.SetDigit(100);
  EXPECT_EQ(valueChanged, 1);
  EXPECT_EQ(m.PPT, 100);
  EXPECT_TRUE(m.InSector1);
  m.SetBounds(10, 20, 300, 150);
  // The resize makes the next write a recording one again, so the position stays at 100 until 900
  // is written a second time.
  m.SetDigit(900);
  EXPECT_EQ(posChanged, 2);
  EXPECT_EQ(valueChanged, 1);
  EXPECT_EQ(m.PPT, 100);
  m.SetDigit(900);
  EXPECT_EQ(m.PPT, 900);
  EXPECT_EQ(valueChanged, 2);
}

// Repeated values are not filtered out. The alarm tests depend on this: they move the clock and
// write the same digit again to let the duration run out.
TEST_F(Model, TheSameValueTwiceRunsTheRoutineTwice) {
  m.SetValue(20);
  m.SetValue(20);
  EXPECT_EQ(valueChanges, 2);
}

TEST_F(Model, SectorBoundariesWithTheDefaultSectors) {
  struct Row {
    std::int32_t digit;
    bool in1, in2, in3;
    TColor col;
  };
  // Written in this order: the colour is kept where the value is in no sector.
  const Row rows[] = {
      {332, true, false, false, clYellow}, {333, false, false, false, clYellow},
      {334, false, true, false, clGreen},  {666, false, true, false, clGreen},
      {667, false, false, false, clGreen}, {668, false, false, true, clRed},
      {1000, false, false, true, clRed},   {0, true, false, false, clYellow},
  };
  // The inner edges differ by sector: 333 is already outside sector 1 and 667 not yet inside
  // sector 3, while sector 2 includes both 334 and 666. The two gaps keep the colour of the row
  // before, yellow at 333 and green at 667, so reordering the rows would change the expected
  // colours.
  for (const Row& r : rows) {
    m.SetDigit(r.digit);
    EXPECT_EQ(m.PPT, r.digit);
    EXPECT_EQ(m.InSector1, r.in1) << r.digit;
    EXPECT_EQ(m.InSector2, r.in2) << r.digit;
    EXPECT_EQ(m.InSector3, r.in3) << r.digit;
    EXPECT_EQ(m.ActSectorCol, r.col) << r.digit;
  }
}

TEST_F(Model, SectorEventsTellEntryAndExit) {
  std::vector<std::string> events;
  // Each event is noted as the sector's number with + for entry or - for exit; a call that names
  // no sector would show as "?".
  m.OnSectorChange = [&](TAbObject*, bool s1, bool s2, bool s3, bool enter) {
    events.push_back(std::string(s1 ? "1" : s2 ? "2" : s3 ? "3" : "?") + (enter ? "+" : "-"));
  };
  m.SetDigit(500);  // sector 2 entered
  m.SetDigit(700);
  m.SetDigit(100);
  // The sectors report in the order 1, 2, 3, whichever way the value moves. Going up from 2 to 3
  // the exit comes first, going down from 3 to 1 the entry does, so a handler must not expect the
  // old sector to be left before the new one is entered.
  EXPECT_EQ(events, (std::vector<std::string>{"2+", "2-", "3+", "1+", "3-"}));
}

// The outer sectors are open towards the ends of the scale: 100 counts as sector 1 although it
// starts at 200, and 900 as sector 3 although it ends at 800. CheckSectorColor, tested further
// down, does respect these two bounds.
TEST_F(Model, SectorOneIgnoresItsFromAndSectorThreeItsTo) {
  m.SectorSettings().SetSector1From(200);
  m.SectorSettings().SetSector3To(800);
  m.SetDigit(100);
  EXPECT_TRUE(m.InSector1);
  m.SetDigit(900);
  EXPECT_TRUE(m.InSector3);
}

TEST_F(Model, AValueBelowTheScaleOverflowsOnceAndComesBack) {
  m.SetDigit(-5);
  // The event carries the position as computed, -5, while PPT is held at the end of the scale, 0.
  // The sector follows the held position.
  EXPECT_EQ(overflows, std::vector<std::int32_t>{-5});
  EXPECT_EQ(m.PPT, 0);
  EXPECT_TRUE(m.LOverflow);
  EXPECT_FALSE(m.UOverflow);
  EXPECT_TRUE(m.InSector1);
  m.SetDigit(-7);
  EXPECT_EQ(overflows.size(), 1u);  // still the same overflow
  // Coming back into the scale is reported through the same event, with an ordinary position, so a
  // handler must look at the number or the flags to tell the two apart.
  m.SetDigit(400);
  EXPECT_EQ(overflows, (std::vector<std::int32_t>{-5, 400}));
  EXPECT_FALSE(m.LOverflow);
  m.SetDigit(1200);
  EXPECT_EQ(overflows.back(), 1200);
  EXPECT_TRUE(m.UOverflow);
  EXPECT_EQ(m.PPT, 1000);
  // A change of side is a new overflow, even with no value inside the scale in between.
  m.SetDigit(-1);  // straight from above to below the scale
  EXPECT_EQ(overflows.back(), -1);
  EXPECT_TRUE(m.LOverflow);
  EXPECT_FALSE(m.UOverflow);
}

// The widget's OverflowChange sees the position before it is clamped.
struct OverflowWatcher : TAnalogValueModel {
  std::vector<std::int32_t> seen;
  // Packs the argument and the member PPT into one number, so one entry shows both. At 1100 it is
  // 11001100; had PPT been clamped before the call, it would be 11001000.
  void OverflowChange(std::int32_t ppt) override { seen.push_back(ppt * 10000 + PPT); }
};

TEST(ValueModelOverflow, OverflowChangeSeesTheUnclampedPosition) {
  ManualGaugeClock clock;
  OverflowWatcher m;
  m.SetDigit(500);
  m.SetDigit(1100);
  ASSERT_EQ(m.seen.size(), 1u);
  EXPECT_EQ(m.seen[0], 1100 * 10000 + 1100);
  EXPECT_EQ(m.PPT, 1000);
}

TEST_F(Model, HighAlarmPlaysOnceAfterTheMinimumDuration) {
  m.SetDigit(800);  // enters sector 3 at T
  EXPECT_EQ(m.AlarmState, TAlarmState::alsHigh);
  EXPECT_EQ(m.InAlarmRangeStartTime, 1000u);
  // The elapsed time must exceed the minimum duration of 100 ms: exactly 100 does not play, 101
  // does.
  clock.ms = 1100;  // T + 100: not yet
  m.SetDigit(800);
  EXPECT_TRUE(played.empty());
  clock.ms = 1101;  // T + 101
  m.SetDigit(800);
  EXPECT_EQ(played, std::vector<std::string>{"high.wav"});
  EXPECT_EQ(m.AlarmState, TAlarmState::alsHighPlayed);
  clock.ms = 5000;
  m.SetDigit(850);
  // 667 lies in no sector, so the alarm stays marked as played. A value that flutters around the
  // sector's edge therefore does not sound again; only the visit to sector 2 below re-arms it.
  m.SetDigit(667);  // into the gap and back: no repeat
  m.SetDigit(850);
  EXPECT_EQ(played.size(), 1u);
  m.SetDigit(500);  // sector 2 re-arms
  EXPECT_EQ(m.AlarmState, TAlarmState::alsNone);
  // The duration starts afresh at 5000, so the second sound comes at 5101.
  m.SetDigit(900);
  clock.ms = 5101;
  m.SetDigit(900);
  EXPECT_EQ(played, (std::vector<std::string>{"high.wav", "high.wav"}));
}

TEST_F(Model, NegativeDurationPlaysOnTheFirstUpdateAndLowUsesItsFile) {
  // Zero elapsed milliseconds already exceed -1, so the write that enters the sector also plays.
  m.MinAlarmDuration = -1;
  m.SetDigit(100);
  EXPECT_EQ(played, std::vector<std::string>{"low.wav"});
  EXPECT_EQ(m.AlarmState, TAlarmState::alsLowPlayed);
  // Having played the low alarm does not block the high one: changing the range starts a new alarm
  // without passing sector 2.
  m.SetDigit(900);  // straight into the other alarm range
  EXPECT_EQ(played, (std::vector<std::string>{"low.wav", "high.wav"}));
}

TEST_F(Model, NoCallbackNoStateChangeToPlayed) {
  m.PlayAlarmCallBack = nullptr;
  m.SetDigit(100);
  clock.ms = 2000;
  m.SetDigit(100);
  // The duration has long passed, 1000 ms against 100, but the state says played only when a
  // callback was really called.
  EXPECT_EQ(m.AlarmState, TAlarmState::alsLow);
}

TEST_F(Model, AlarmDurationAcrossTheTickCountWrap) {
  clock.ms = 0xFFFFFFF0ull;
  m.SetDigit(900);
  // The step is 16 ms up to the wrap and 100 after it. Unsigned 32-bit subtraction still yields
  // 116; comparing the two times directly would put the second before the first and play nothing.
  clock.ms = 0x100000000ull + 100;  // 116 ms later, after the 32-bit wrap
  m.SetDigit(900);
  EXPECT_EQ(played, std::vector<std::string>{"high.wav"});
}

TEST_F(Model, LinearValueAndDigitFollowEachOther) {
  m.SignalSettings().SetDigitalFrom(100);
  // 4000 digits over 200 units make 20 digits per unit, with digit 100 standing for -20.
  m.SignalSettings().SetDigitalTo(4100);
  m.SignalSettings().SetValueFrom(-20);
  m.SignalSettings().SetValueTo(180);
  // The settings of a model built in code do not report their changes to it, so the factors must
  // be recomputed by hand before the next write.
  m.ParamChange(&m);
  m.SetValue(30);  // (30 + 20) × 4000 / 200 + 100
  EXPECT_EQ(m.Digit(), 1100);
  // The position counts from DigitalFrom: (1100 - 100) / 4000 is 250 thousandths.
  EXPECT_EQ(m.PPT, 250);
  m.SetDigit(2100);
  // (2100 - 100) / 20 - 20 gives 80.
  EXPECT_FLOAT_EQ(m.Value(), 80.0f);
  m.SetValue(30.0125f);  // 1100.25 rounds to 1100
  EXPECT_EQ(m.Digit(), 1100);
}

// Neither NaN nor 1e30 times ten digits per unit fits a 64-bit digit, and C++ leaves such a
// conversion undefined, so the digit of the last good value is kept.
TEST_F(Model, ANonFiniteValueLeavesTheDigit) {
  m.SetValue(std::nanf(""));
  EXPECT_EQ(m.Digit(), 500);
  m.SetValue(1e30f);
  EXPECT_EQ(m.Digit(), 500);
}

TEST_F(Model, LogScaleSnapsToDecadesAndIgnoresNonPositiveValues) {
  m.SignalSettings().SetValueFrom(0.3f);
  m.SignalSettings().SetValueTo(700);
  // Each end goes to the decade nearest by its logarithm: log10(0.3) is about -0.52 and becomes
  // -1, log10(700) about 2.85 and becomes 3. The current value of 50 is kept and its digit
  // recomputed.
  m.SetLogScale(true);
  EXPECT_FLOAT_EQ(m.SignalSettings().ValueFrom(), 0.1f);
  EXPECT_FLOAT_EQ(m.SignalSettings().ValueTo(), 1000.0f);
  EXPECT_NEAR(m.LogFactor1, 250.0, 1e-4);  // 1000 digits over four decades
  EXPECT_NEAR(m.LogFactor2, 1.0, 1e-6);
  EXPECT_EQ(m.Digit(), 675);  // log10(50 / 0.1) × 250 = 674.74
  const int before = valueChanges;
  m.SetValue(-1);
  EXPECT_FLOAT_EQ(m.Value(), 50.0f);
  EXPECT_EQ(m.Digit(), 675);
  // A value without a logarithm is turned away before the routine runs, so neither the digit nor
  // the event moves.
  EXPECT_EQ(valueChanges, before);
  m.SetValue(10);
  EXPECT_EQ(m.Digit(), 500);
  EXPECT_EQ(m.PPT, 500);
  // 750 digits are three decades of 250 above 0.1, which is 100.
  m.SetDigit(750);
  EXPECT_NEAR(m.Value(), 100.0f, 1e-3);
  // Switched on, the scale's ends snap also when written later.
  m.SignalSettings().SetValueTo(30);
  // 30 goes down, not up, because log10(30) is about 1.48.
  EXPECT_FLOAT_EQ(m.SignalSettings().ValueTo(), 10.0f);
}

TEST_F(Model, LogScaleWithBothEndsInOneDecadeDividesByNoZero) {
  m.SignalSettings().SetValueFrom(0.3f);
  // Both ends snap to 0.1, which leaves zero decades to spread the digits over. The factor then
  // falls back to the whole digit span, as if there were one decade.
  m.SignalSettings().SetValueTo(0.2f);
  m.SetLogScale(true);
  EXPECT_EQ(m.LogFactor1, 1000.0);  // TotalDigit
  // Recomputing the already snapped scale must take the same fallback.
  m.ParamChange(&m);
  EXPECT_EQ(m.LogFactor1, 1000.0);
  EXPECT_TRUE(std::isfinite(m.LogFactor2));
  // The digit may lie far beyond the scale's end of 1000; it is not clamped as the position is.
  EXPECT_EQ(m.Digit(), 2699);  // log10(50 / 0.1) × 1000
  m.SetValue(0.5f);
  EXPECT_EQ(m.Digit(), 699);
}

TEST_F(Model, LogScaleReplacesANonPositiveValue) {
  // Allowed while the scale is linear. Switching to the logarithmic scale must then replace it,
  // since -3 has no logarithm.
  m.SetValue(-3);
  m.SetLogScale(true);
  EXPECT_FLOAT_EQ(m.Value(), 0.001f);
  EXPECT_FLOAT_EQ(m.SignalSettings().ValueFrom(), 0.001f);  // 0 is no decade
}

// Sections are separated by a semicolon, and the one with more characters wins wherever it stands,
// so that room is reserved for the longest text.
TEST(SignalSettings, ValueFormatOfTheWidestSection) {
  EXPECT_EQ(TSignalSettings::AbGetValueFormat("0.0;#0.00"), "#0.00");
  EXPECT_EQ(TSignalSettings::AbGetValueFormat("#0.00;0.0"), "#0.00");
  EXPECT_EQ(TSignalSettings::AbGetValueFormat("##0.0"), "##0.0");
  EXPECT_EQ(TSignalSettings::AbGetValueFormat("ab;cd"), "cd");  // a tie: the second
}

TEST(SignalSettings, SpansByCasesOfSign) {
  struct Row {
    float from, to;
    float total;
  };
  const Row rows[] = {{-50, -10, 40}, {-20, 30, 50}, {10, 60, 50}, {10, -5, 100} /* kept */, {0, 0, 100} /* kept */};
  for (const Row& r : rows) {
    TSignalSettings s;
    // Both ends are given in one call, so a new end is not paired with an old one on the way. The
    // reversed and the empty range then keep the default span of 100 and leave no zero or negative
    // divisor.
    s.StoreValueRange(r.from, r.to);
    s.Recompute();
    EXPECT_FLOAT_EQ(s.TotalValue, r.total) << r.from << " " << r.to;
  }
  TSignalSettings s;
  s.SetDigitalFrom(-100);
  s.SetDigitalTo(100);
  EXPECT_EQ(s.TotalDigit, 200);
  s.SetDigitalFrom(INT32_MIN);
  s.SetDigitalTo(INT32_MAX);  // beyond an Integer: digits are wide
  // INT32_MAX - INT32_MIN is 2^32 - 1, which needs the 64-bit span.
  EXPECT_EQ(s.TotalDigit, 4294967295LL);
  s.SetDigitalFrom(INT64_MIN);
  s.SetDigitalTo(INT64_MAX);  // beyond the digits' range: kept
  // The distance no longer fits 64 signed bits, already after the first of the two writes, so both
  // leave the last valid span standing.
  EXPECT_EQ(s.TotalDigit, 4294967295LL);
}

TEST(SignalSettings, ValueFromIgnoresEitherEndAndKeepsZeroAsAMillionth) {
  TSignalSettings s;
  int changes = 0;
  s.OnChange = [&](TAbObject*) { ++changes; };
  // Accepting this would make the range empty, so the write is dropped without an event.
  s.SetValueFrom(100);  // equal to ValueTo
  EXPECT_FLOAT_EQ(s.ValueFrom(), 0.0f);
  EXPECT_EQ(changes, 0);
  s.SetValueFrom(5);
  // A written zero is stored as 1e-6, so code that compares with exactly 0 will not find it; the
  // untouched default is a true 0.
  s.SetValueFrom(0);
  EXPECT_FLOAT_EQ(s.ValueFrom(), 1e-6f);
  EXPECT_EQ(changes, 2);
  s.SetName1("SignalName1");  // unchanged: no Change
  EXPECT_EQ(changes, 2);
}

TEST(SignalSettings, GetPPT) {
  TSignalSettings s;  // factors not computed yet: GetPPT computes them
  EXPECT_EQ(s.GetPPT(25), 250);
  // 0.25 and 0.75 are exact in binary, so these are real ties and show the rounding mode.
  EXPECT_EQ(s.GetPPT(0.25f), 2);  // 2.5 rounds to even
  EXPECT_EQ(s.GetPPT(0.75f), 8);  // 7.5 rounds to even
  EXPECT_EQ(s.GetPPT(1e30f), 0);  // no Integer: the failing case's 0
}

TEST(SectorSettings, CheckSectorColorUsesBothBoundsOfEverySector) {
  TSectorSettings s;
  // Lowered from the end of the scale, so that a position above all the sectors can be tried.
  s.SetSector3To(900);
  struct Row {
    int ppt;
    bool found;
    TColor col;
  };
  const Row rows[] = {{-1, false, clBlue}, {0, true, clYellow},  {333, true, clYellow}, {334, true, clGreen},
                      {667, true, clRed},  {900, true, clRed}, {901, false, clBlue}};
  for (const Row& r : rows) {
    // Blue belongs to no sector here, so it shows that a failed search leaves the caller's colour
    // alone. Unlike the model's own flags, this search includes 333 and 667.
    TColor c = clBlue;
    EXPECT_EQ(s.CheckSectorColor(r.ppt, c), r.found) << r.ppt;
    EXPECT_EQ(c, r.col) << r.ppt;
  }
}

TEST_F(Model, LimitLowerZeroIsStoredAsATenThousandth) {
  m.SetLimitLower(0);
  EXPECT_FLOAT_EQ(m.LimitLower(), 0.0001f);
  // The stored 0.0001 is only 0.001 thousandths of the scale, which rounds to 0, so the mark still
  // stands at the very bottom.
  EXPECT_EQ(m.LLimitPPT, 0);
  m.SetLimitUpper(75);
  EXPECT_EQ(m.ULimitPPT, 750);
}

TEST_F(Model, LimitsReportEachChange) {
  std::vector<std::pair<bool, bool>> seen;
  m.OnLimit = [&](TAbObject*, bool lower, bool upper) { seen.emplace_back(lower, upper); };
  m.SetValue(95);
  m.SetValue(96);
  m.SetValue(5);
  m.SetValue(50);
  // 96 adds no entry because the upper limit was already passed. Falling from 96 to 5 clears one
  // limit and sets the other in a single call, and 50 reports both as cleared.
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}, {false, false}}));
  // 50 now lies above the limit, and the flag shows it without a new value being written.
  m.SetLimitUpper(40);  // the limit accessor runs the routine
  EXPECT_TRUE(m.ULimit);
}

TEST_F(Model, MinMaxFollowsTheValuesWithTimeStamps) {
  clock.now = 45000.25;
  m.SetValue(30);
  clock.now = 45000.75;
  // The first value set both ends at the earlier time; 70 moves only the maximum, so the minimum
  // must keep its older stamp.
  m.SetValue(70);
  EXPECT_FLOAT_EQ(m.MinMax().Min(), 30.0f);
  EXPECT_FLOAT_EQ(m.MinMax().Max(), 70.0f);
  EXPECT_DOUBLE_EQ(m.MinMax().MinDateTime(), 45000.25);
  EXPECT_DOUBLE_EQ(m.MinMax().MaxDateTime(), 45000.75);
  EXPECT_EQ(m.MinPPT, 300);
  EXPECT_EQ(m.MaxPPT, 700);
  int minMaxChanges = 0;
  m.OnMinMaxChange = [&](TAbObject*) { ++minMaxChanges; };
  // Both ends restart from the current value, 70, and not from the out-of-range start values. The
  // event comes once for the pair.
  m.ResetMinMax();
  EXPECT_FLOAT_EQ(m.MinMax().Min(), 70.0f);
  EXPECT_FLOAT_EQ(m.MinMax().Max(), 70.0f);
  EXPECT_EQ(m.MinPPT, 700);
  EXPECT_EQ(minMaxChanges, 1);
}

TEST_F(Model, HintWithEveryOption) {
  m.SignalSettings().SetName1("Oil");
  m.SignalSettings().SetName2("bar");
  // 42.25 is exact in binary and is shown as 42.3, so the text rounds a tie away from zero, while
  // GetPPT rounds ties to even.
  m.SetValue(42.25f);
  EXPECT_EQ(m.Hint(),
            "Value= 42.3 %\rMIN= 42.3 % 15.03.2023 12:00:00\rMAX= 42.3 % 15.03.2023 12:00:00\rOil\rbar");
  // The parts keep their fixed order and are joined by a carriage return; an option left out takes
  // its separator with it.
  m.SetHintOptions(hoAutoHint | hoValue | hoName2);
  m.SetValue(10);
  EXPECT_EQ(m.Hint(), "Value= 10.0 %\rbar");
  m.SetHintOptions(hoAutoHint | hoMin | hoMinMaxTime | hoName1);
  m.SignalSettings().SetName1("");
  m.SetValue(11);
  // The minimum is still the 10 written before, not the current 11, and its stamp shrinks to the
  // time alone.
  EXPECT_EQ(m.Hint(), "MIN= 10.0 % 12:00:00");  // an empty part adds no line
  m.SetHintOptions(hoValue);                     // without the automatic hint: kept
  m.SetValue(12);
  EXPECT_EQ(m.Hint(), "MIN= 10.0 % 12:00:00");
}

TEST(ValueModelHint, SwitchingTheAutomaticHintOnRunsTheRoutine) {
  ManualGaugeClock clock;
  TAnalogValueModel m;
  m.SetValue(20);  // geometry already equal: processed
  m.SetHintOptions(0);
  int changes = 0;
  m.OnValueChange = [&](TAbObject*) { ++changes; };
  // Options changed while the automatic hint is off do not run the routine; only switching it on
  // does, so that the hint is built from the current value at once.
  m.SetHintOptions(hoValue);
  EXPECT_EQ(changes, 0);
  m.SetHintOptions(hoAutoHint | hoValue);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(m.Hint(), "Value= 20.0 %");
}

TEST_F(Model, DesignStateRoutesWritesToParamChange) {
  m.SetDesignState(true);
  int settings = 0;
  m.OnSettingsChange = [&](TAbObject*) { ++settings; };
  // In the design state a written value counts as an edit of the settings: one settings event and
  // no value event.
  m.SetValue(70);
  EXPECT_EQ(settings, 1);
  EXPECT_EQ(valueChanges, 0);
}

TEST_F(Model, LoadedWiresTheSettingsToParamChange) {
  int settings = 0;
  m.OnSettingsChange = [&](TAbObject*) { ++settings; };
  // Sets the scale without the model hearing of it.
  m.SignalSettings().SetValueTo(200);
  EXPECT_EQ(settings, 0);  // built in code: not wired
  m.Loaded();
  m.SignalSettings().SetValueTo(400);
  EXPECT_EQ(settings, 1);
  // Once wired, the new end makes the model recompute by itself: 50 / 400 of 1000 digits.
  EXPECT_EQ(m.Digit(), 125);  // 50 of 0 … 400
  // Recomputing the digit does not enter 50 as a measured minimum.
  EXPECT_FLOAT_EQ(m.MinMax().Min(), 9999999.0f);
}

TEST_F(Model, UpdateBracketsHoldTheChangeBack) {
  int settings = 0;
  m.OnSettingsChange = [&](TAbObject*) { ++settings; };
  m.BeginUpdate();
  // The brackets nest: the change made inside is held until the second EndUpdate and then reported
  // once.
  m.BeginUpdate();
  m.DoChange();
  m.EndUpdate();
  EXPECT_EQ(settings, 0);
  m.EndUpdate();
  EXPECT_EQ(settings, 1);
  // Were the count to fall to -1, the next BeginUpdate would only bring it to 0 and hold nothing
  // back.
  m.EndUpdate();  // not below 0
  EXPECT_EQ(m.UpdateCount(), 0);
}

// Builds the message's bytes field by field: the type word at 2, the number at 10, the kind at 18,
// then two texts, each behind a length byte. The unit has 16 characters, 20 to 35, before the
// caption's length at 36, so longer units would run into it. memcpy is used because the number's
// offset is not aligned.
std::vector<std::uint8_t> ValueRecord(std::uint8_t kind, std::uint16_t vt, double value, const std::string& unit,
                                      const std::string& caption) {
  std::vector<std::uint8_t> d(TGaugeValueRecordLayout::Size, 0);
  std::memcpy(d.data() + 2, &vt, 2);
  // Type 5 fills eight bytes with a double and type 3 four bytes with an integer; another type
  // leaves the number zero.
  if (vt == 5) std::memcpy(d.data() + 2 + 8, &value, 8);
  if (vt == 3) {
    const std::int32_t i = static_cast<std::int32_t>(value);
    std::memcpy(d.data() + 2 + 8, &i, 4);
  }
  d[18] = kind;
  d[19] = static_cast<std::uint8_t>(unit.size());
  std::memcpy(d.data() + 20, unit.data(), unit.size());
  d[36] = static_cast<std::uint8_t>(caption.size());
  std::memcpy(d.data() + 37, caption.data(), caption.size());
  return d;
}

TEST_F(Model, CopyDataTakesTheRecordFromTheMessageBytes) {
  TWMCopyData msg;
  msg.Data = ValueRecord(0, 5, 77.0, "", "");
  m.WMCopyData(msg);
  EXPECT_FLOAT_EQ(m.Value(), 77.0f);
  // Kind 1 carries a raw digit, where kind 0 carried a value: 250 of 1000 digits is 25.
  msg.Data = ValueRecord(1, 3, 250, "", "");
  m.WMCopyData(msg);
  EXPECT_EQ(m.Digit(), 250);
  EXPECT_FLOAT_EQ(m.Value(), 25.0f);
  // Kind 2 carries only texts, so its type and number stay 0.
  msg.Data = ValueRecord(2, 0, 0, "km/h", "Speed");
  m.WMCopyData(msg);
  EXPECT_EQ(m.SignalSettings().ValueUnit(), "km/h");
  EXPECT_EQ(m.SignalSettings().Name1(), "Speed");
  msg.Data = ValueRecord(7, 5, 1.0, "", "");  // an unknown kind
  m.WMCopyData(msg);
  EXPECT_FLOAT_EQ(m.Value(), 25.0f);
}

TEST_F(Model, CopyDataShorterThanTheRecordChangesNothing) {
  TWMCopyData msg;
  msg.Data = ValueRecord(0, 5, 77.0, "", "");
  // One byte short is enough to refuse the whole record, even though the missing byte is not part
  // of the value.
  msg.Data.resize(TGaugeValueRecordLayout::Size - 1);
  m.WMCopyData(msg);
  EXPECT_FLOAT_EQ(m.Value(), 50.0f);
  msg.Data = ValueRecord(2, 0, 0, "km/h", "Speed");
  msg.Data[19] = 200;  // a unit length beyond its 16 characters is cut
  m.WMCopyData(msg);
  // The length byte is limited to the field, so the unit becomes "km/h" followed by the field's
  // twelve zero bytes, and the caption is not read into it.
  EXPECT_EQ(m.SignalSettings().ValueUnit().size(), 16u);
}

TEST(ChSettings, DigitAndValueFollowEachOtherOnlyWhenChanged) {
  TChSettings c;
  c.SetDigitalFrom(100);
  c.SetDigitalTo(1100);
  int changes = 0;
  c.OnValueChange = [&](TAbObject*) { ++changes; };
  c.SetValue(25);
  // A quarter of 1000 digits is 250, counted from DigitalFrom; adding the 100 gives the raw digit.
  EXPECT_EQ(c.Digit(), 350);
  EXPECT_EQ(c.AbsDigit, 250);
  // Unlike the instrument's model, a channel drops a repeated value, so no second event comes.
  c.SetValue(25);
  EXPECT_EQ(changes, 1);
  c.SetDigit(600);
  EXPECT_FLOAT_EQ(c.Value(), 50.0f);
  // Takes a distance from DigitalFrom, not a raw digit: 100 of 1000 digits is 10.
  EXPECT_FLOAT_EQ(c.AbsDigitToValue(100), 10.0f);
  EXPECT_EQ(changes, 2);
}

// A trend channel's absolute digit is Digit − DigitalFrom also when the
// scale changes under a digit that stays (the next channel of a slot sends
// the raw value the last one sent).
TEST(ChSettings, AbsDigitFollowsTheScaleUnderADigitThatStays) {
  struct Row {
    std::int64_t digitalFrom, digit, newDigitalFrom, absDigit;
  } rows[] = {{0, 100, 50, 50}, {50, 100, 0, 100}, {100, 300, 0, 300}, {0, -20, -100, 80}};
  for (const Row& r : rows) {
    TChSettings c;
    c.SetDigitalFrom(r.digitalFrom);
    c.SetDigit(r.digit);
    int changes = 0;
    c.OnValueChange = [&](TAbObject*) { ++changes; };
    c.SetDigitalFrom(r.newDigitalFrom);
    // AbsDigit is read only after both calls, so either may bring it up to date. Skipping the
    // repeated digit entirely would fail if the scale's change had not done so: in the first row
    // it would stay 100 instead of 50.
    c.SetDigit(r.digit);  // the same digit: no value change
    EXPECT_EQ(c.AbsDigit, r.absDigit) << r.digitalFrom << " -> " << r.newDigitalFrom;
    EXPECT_EQ(changes, 0);
  }
}

// A 32-bit channel spans 2^32 digits, one unit each: its digits and values
// beyond an Integer stay whole.
TEST(ChSettings, WideDigitsOfA32BitChannel) {
  TChSettings c;
  c.SetDigitalTo(4294967296LL);
  c.SetValueTo(4294967296.0f);
  // Stops the test here if the span was cut to 32 bits, since the rows below depend on one digit
  // per unit.
  ASSERT_EQ(c.TotalDigit, 4294967296LL);
  struct Row {
    std::int64_t digit;
    float value;
  } rows[] = {{1000, 1000.0f}, {2147483647, 2147483648.0f}, {3000000000LL, 3000000000.0f},
              {4294967040LL, 4294967040.0f}};
  // A float holds 24 significant bits, so 2147483647 is expected as 2147483648. The last row, 2^32
  // - 256, is the largest float below the end of the scale.
  for (const Row& r : rows) {
    c.SetDigit(r.digit);
    EXPECT_EQ(c.AbsDigit, r.digit);
    EXPECT_FLOAT_EQ(c.Value(), r.value) << r.digit;
    EXPECT_FLOAT_EQ(c.AbsDigitToValue(c.AbsDigit), r.value) << r.digit;
  }
}

TEST(SettingsAssignment, CopiesBetweenObjectsOfOneClassAndRefusesOthers) {
  TSignalSettings a, b;
  a.SetName1("Boost");
  a.SetValueTo(250);
  int changes = 0;
  b.OnChange = [&](TAbObject*) { ++changes; };
  b.Assign(a);
  EXPECT_EQ(b.Name1(), "Boost");
  EXPECT_FLOAT_EQ(b.ValueTo(), 250.0f);
  EXPECT_GT(changes, 0);
  TSectorSettings s;
  // Any settings object compiles as the argument, so the mismatch shows only at run time, as an
  // exception.
  EXPECT_THROW(b.Assign(s), std::invalid_argument);
}




TEST(ChannelList, HoldsReferencesWithoutOwningThem) {
  // Declared before the list and the model, so they outlive both; a list that deleted its entries
  // would free stack objects here.
  T_Channel a, b, c;
  TChannelList list;
  EXPECT_EQ(list.Add(&a), 0);
  EXPECT_EQ(list.Add(&c), 1);
  list.Insert(1, &b);
  EXPECT_EQ(list.IndexOf(&b), 1);
  EXPECT_EQ(list[2], &c);
  // Remove returns the place the entry had, and -1 when it is not there.
  EXPECT_EQ(list.Remove(&a), 0);
  EXPECT_EQ(list.Remove(&a), -1);
  EXPECT_EQ(list.Count(), 2);
  // Replaces the entry, here b, and does not insert, so the count stays 2.
  list.SetItems(0, &a);
  EXPECT_EQ(list.GetItems(0), &a);
  EXPECT_THROW(list.GetItems(5), std::out_of_range);
  TAnalogValueModel m;
  m.SetChannels(list);
  EXPECT_EQ(m.Channels().Count(), 2);
  EXPECT_EQ(m.Channels()[1], &c);
}


}  // namespace ValueModelTestFile
