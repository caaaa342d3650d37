// The minimum/maximum sampling window's rows, refresh buttons and OK passes,
// with the timed prompt and the calibration windows answered by installed
// functions.
#include <gtest/gtest.h>

#include <vector>

#include "editors/channel/BeepSampling.h"
#include "editors/channel/Beeper.h"
#include "editors/channel/CalDlg.h"
#include "editors/channel/FixCalDlg.h"
#include "editors/channel/MinMaxSampling.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

namespace MinMaxSamplingTestFile {


// Both calls do nothing, so a prompt run through Start, Tick and End makes no sound and does not
// wait in the sink.
class SilentSink : public TToneSink {
 public:
  void Tone(std::uint16_t, std::uint32_t) override {}
  void Pause(std::uint32_t) override {}
};

// Builds a 16-bit channel whose value is m1 · x, as the second and third calibration entries are
// 0. SubTyp 0x2 marks it as sampled: the first test sets it to 0 and the row can no longer be
// selected.
T_Channel Sampled(int nr, float m1 = 1) {
  T_Channel ch;
  ch.Data.Status.SubTyp = 0x2;
  ch.Data.Status.Resolution = 16;
  ch.Data.Calc.Calibration = {m1, 0, 0, 1};
  ch.Data.User.ChannelNr = nr;
  ch.Data.Name.Name = "Ch";
  return ch;
}

// Shared setup for the window tests. Messages to the main window are collected in services.Posted,
// message boxes go to the scripted ui, and the windows are replaced by functions that each test
// installs.
class MinMaxTest : public ::testing::Test {
 protected:
  MinMaxTest() {
    // The members are built before this body runs, so home already exists. It also outlives the
    // delete in the destructor, because members go only after the destructor body.
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    SetDefaultToneSink(std::make_shared<SilentSink>());
  }
  ~MinMaxTest() override {
    // The installed functions are global and often hold references to locals of the test that has
    // just ended. They are removed here so that a later test cannot call into a dead stack frame.
    SetBeepSamplerWindow(nullptr);
    SetMinMaxWindow(nullptr);
    SetCalDlgWindow(nullptr);
    SetFixCalDlgWindow(nullptr);
    SetDefaultToneSink(nullptr);
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  // Counts the posted messages 1046 with first parameter w. The default l of -1 accepts any second
  // parameter, so Posted(4) counts every Apply and Posted(4, 0) only those with 0 there.
  int Posted(std::int64_t w, std::int64_t l = -1) const {
    int n = 0;
    for (const auto& [msg, pw, pl] : services.Posted) n += (msg == 1046 && pw == w && (l < 0 || pl == l));
    return n;
  }
  // The timed prompt answered with the channels' present values.
  void AnswerSamplingWithPresentValues(std::vector<bool>* autoStarts = nullptr) {
    // The function runs later, when a refresh opens the prompt, so it samples what the channels
    // hold then and not what they held when it was installed. The pointer is captured by value, so
    // the vector behind it must outlive the prompts.
    SetBeepSamplerWindow([autoStarts](TBeepSampler& s) {
      // Noted before Start, while the flag is still as the window set it.
      if (autoStarts) autoStarts->push_back(s.AutoStart);
      s.Start();
      s.Tick();
      s.End();
      return true;
    });
  }
  testsupport::TempHome home;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  // Must stay below ui: members are built in this order and destroyed in reverse, so the scope
  // ends before the ui it refers to.
  platform::ScopedUi scope{ui};
};

TEST_F(MinMaxTest, RowsThatCannotBeSelected) {
  // One selectable channel and three that each fail for a different reason: not sampled,
  // calculated, or holding 32-bit data of a declared type.
  T_Channel ok = Sampled(1), notSampled = Sampled(2), calc = Sampled(3), floats = Sampled(4);
  notSampled.Data.Status.SubTyp = 0;
  calc.Data.Status.Typ = ChTypCalc;
  floats.Data.Status.Resolution = 32;
  floats.Data.Calc.GotDataType = true;
  floats.Data.Calc.DataType = 2;
  ok.Data.Name.Dimension = " bar ";
  TMinMaxSampling s(mmCalibrate);
  // Selection is requested for every row, yet the expectations below want Use set only where the
  // row is enabled.
  for (T_Channel* ch : {&ok, &notSampled, &calc, &floats}) s.AddChannel(ch, true);
  const bool enabled[] = {true, false, false, false};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.Rows[i].UseEnabled, enabled[i]) << i;
    EXPECT_EQ(s.Rows[i].Use, enabled[i]) << i;
  }
  // The number is padded to two digits and the blanks around the dimension are trimmed. A channel
  // without a dimension gets no brackets at all.
  EXPECT_EQ(s.Rows[0].Label, "01 Ch [bar]");
  EXPECT_EQ(s.Rows[1].Label, "02 Ch");
  // Row 0 was the only selected row, so inverting leaves nothing selected. That is the state the
  // refused refresh below needs.
  s.InvertSelection();
  EXPECT_FALSE(s.Rows[0].Use);
  EXPECT_FALSE(s.Rows[1].Use) << "a disabled box is not toggled";
  // Has to be announced before the call that shows it. Pending() being 0 at the end proves that
  // the message really came.
  ui.ExpectMessage("T4000050");
  EXPECT_FALSE(s.RefreshMinimum()) << "no row selected";
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(MinMaxTest, SingleRowStartsTheTimedPromptByItselfAndFreezesTheEnd) {
  T_Channel ch = Sampled(1);
  std::vector<bool> autoStarts;
  AnswerSamplingWithPresentValues(&autoStarts);
  TMinMaxSampling s(mmCalibrate);
  s.AddChannel(&ch, true);
  ch.SetValue(50);
  s.TimerTick();
  // No tick follows this change, so the 20 expected below can only come from the prompt's own
  // sample. The tick before had seen 50.
  ch.SetValue(20);
  ASSERT_TRUE(s.RefreshMinimum());
  EXPECT_EQ(s.Rows[0].Row.Minimum, 20);
  EXPECT_FALSE(s.Rows[0].Row.MinActive);
  // 5 is below 20 and would become the new minimum if that end were still active.
  ch.SetValue(5);
  s.TimerTick();
  EXPECT_EQ(s.Rows[0].Row.Minimum, 20) << "frozen";
  ASSERT_EQ(autoStarts.size(), 1u);
  EXPECT_TRUE(autoStarts[0]);
  // The same channel may be added twice and then fills two rows. The refresh of the maximum opens
  // one prompt for each, which brings the count from 1 to 3.
  s.AddChannel(&ch, true);
  s.RefreshMaximum();
  EXPECT_EQ(autoStarts.size(), 3u);
  EXPECT_FALSE(autoStarts[1]) << "with two rows each prompt waits for OK";
}

TEST_F(MinMaxTest, ZeroRefreshGoesToTheEndTheSignOfM1Names) {
  T_Channel up = Sampled(1, 2.0f), down = Sampled(2, -2.0f);
  AnswerSamplingWithPresentValues();
  // Both settings of the box must give the same ends. Each pass builds a new window, so no frozen
  // end carries over from the pass before.
  for (bool all : {false, true}) {
    TMinMaxSampling s(mmZeroSett);
    s.AddChannel(&up, true);
    s.AddChannel(&down, true);
    s.AllBox = all;
    up.SetValue(30);
    down.SetValue(40);
    ASSERT_TRUE(s.RefreshZero());
    EXPECT_EQ(s.Rows[0].Row.Minimum, 30) << all;
    EXPECT_FALSE(s.Rows[0].Row.MinActive) << all;
    // Only the end that was refreshed is frozen; the opposite end goes on following the ticks.
    EXPECT_TRUE(s.Rows[0].Row.MaxActive) << all;
    EXPECT_EQ(s.Rows[1].Row.Maximum, 40) << all;
    EXPECT_FALSE(s.Rows[1].Row.MaxActive) << all;
  }
}

// OK right after "&Reset", before the 1 ms tick sampled again: each row
// takes the channel's present value. The fault: the reset markers went on
// as the points (their low 32 bits -1 and 0; a zero at 2^63 - 1).
TEST_F(MinMaxTest, OkRightAfterResetTakesThePresentValue) {
  {
    // The tick sees 100, then the value moves to 300 and the window is reset without another tick.
    // Keeping the old minimum would give M2 = -100 instead of -300.
    T_Channel up = Sampled(1, 1.0f);
    TMinMaxSampling s(mmZeroSett);
    s.AddChannel(&up, true);
    up.SetValue(100);
    s.TimerTick();
    up.SetValue(300);
    s.Reset();
    s.Ok();
    // value = 1 · x + M2 is 0 at 300.
    EXPECT_FLOAT_EQ(up.Data.Calc.Calibration.M2, -300.0f);
  }
  {
    // Here the points offered to the calibration dialog are checked. The ends were 200 and 700
    // before the reset and the value becomes 450 only after it, so both points must be 450.
    T_Channel a = Sampled(1);
    std::vector<std::pair<double, double>> asked;
    SetCalDlgWindow([&](TCalDlgModel& m) {
      asked.push_back({m.LowerPoint, m.UpperPoint});
      // Cancels the dialog; only the points it was offered matter here.
      return false;
    });
    TMinMaxSampling s(mmCalibrate);
    s.AddChannel(&a, true);
    a.SetValue(200);
    s.TimerTick();
    a.SetValue(700);
    s.TimerTick();
    s.Reset();
    a.SetValue(450);
    s.Ok();
    EXPECT_EQ(asked, (std::vector<std::pair<double, double>>{{450, 450}}));
  }
}

TEST_F(MinMaxTest, ZeroWithoutRefreshUsesTheSmallestValueSeenAndEachChannelItsOwnEnd) {
  T_Channel up = Sampled(1, 1.0f), down = Sampled(2, -1.0f);
  std::vector<T_Channel*> channels{&up, &down};
  // Runs in place of the window, inside MinMaxSampleZeroSet, after the rows were added. It plays
  // the timer and the user.
  SetMinMaxWindow([&](TMinMaxSampling& s) {
    EXPECT_EQ(s.Instruction, "T1050001");
    EXPECT_EQ(s.Caption, "T1000306");
    EXPECT_TRUE(s.AllBoxVisible);
    // The smallest value comes in the middle and the largest first, so neither end is simply the
    // last value seen. The ends are 25 and 100.
    for (std::uint32_t v : {100u, 25u, 60u}) {
      up.SetValue(v);
      down.SetValue(v);
      s.TimerTick();
    }
    s.Ok();
    return true;
  });
  EXPECT_TRUE(MinMaxSampleZeroSet(channels));
  // value = M1 · x + M2 is 0 at the zero digits.
  EXPECT_FLOAT_EQ(up.Data.Calc.Calibration.M2, -25.0f) << "the minimum for a positive M1";
  // With M1 = -1 the zero lies at the maximum: -1 · 100 + M2 = 0 gives M2 = 100.
  EXPECT_FLOAT_EQ(down.Data.Calc.Calibration.M2, 100.0f) << "the maximum for a negative M1";
  EXPECT_EQ(Posted(1000), 2);
  EXPECT_EQ(Posted(4), 0) << "no fix-formula channel: nothing to apply";
}

// On working copies: each tick and each sample of the timed prompt brings
// the copies' values up first; the copies' owner reports the change, so the
// window posts nothing (not even Apply for a fix-formula channel).
TEST_F(MinMaxTest, OnCopiesTheValuesFollowBeforeEachLookAndNothingIsReported) {
  // live stands for the channel that receives data and copy for the one being edited. Only follow
  // carries a value from one to the other.
  T_Channel live = Sampled(1), copy = Sampled(1);
  live.Data.FixFormula.GotFixFormula = copy.Data.FixFormula.GotFixFormula = true;
  live.Data.FixFormula.FixMulti = live.Data.FixFormula.FixDivi = 1;
  copy.Data.FixFormula = live.Data.FixFormula;
  int follows = 0;
  const auto follow = [&] {
    ++follows;
    copy.SetValue(live.Value());
  };
  AnswerSamplingWithPresentValues();
  SetMinMaxWindow([&](TMinMaxSampling& s) {
    // Only live is set here. The row can reach 120 and 300 only if each tick calls follow before
    // it looks at the copy.
    for (std::uint32_t v : {300u, 120u}) {
      live.SetValue(v);
      s.TimerTick();
    }
    EXPECT_EQ(s.Rows[0].Row.Minimum, 120);
    EXPECT_EQ(s.Rows[0].Row.Maximum, 300);
    // No tick follows, so the 150 has to be fetched by the prompt itself. It replaces the 120 seen
    // earlier and leads to the offset -150, since 150 · 1 / 1 - 150 = 0.
    live.SetValue(150);
    s.RefreshZero();
    EXPECT_EQ(s.Rows[0].Row.Minimum, 150) << "the timed prompt sampled the followed value";
    s.Ok();
    return true;
  });
  EXPECT_TRUE(MinMaxSampleZeroSet({&copy}, follow));
  EXPECT_GE(follows, 4);
  EXPECT_EQ(copy.Data.FixFormula.FixOffset, -150);
  EXPECT_EQ(live.Data.FixFormula.FixOffset, 0) << "the window works on the copy";
  EXPECT_EQ(Posted(1000), 0);
  EXPECT_EQ(Posted(4), 0);
}

TEST_F(MinMaxTest, FixChannelZeroAppliesAndAFailedAdjustmentStillReportsTheChange) {
  T_Channel good = Sampled(1), bad = Sampled(2);
  // Multiplier and divisor 1 with offset 0 make the value equal to the digits, so the offset
  // needed for zero is the negated minimum.
  for (T_Channel* ch : {&good, &bad}) {
    ch->Data.FixFormula.GotFixFormula = true;
    ch->Data.FixFormula.FixMulti = ch->Data.FixFormula.FixDivi = 1;
  }
  TMinMaxSampling s(mmZeroSett);
  s.AddChannel(&good, true);
  s.AddChannel(&bad, true);
  good.SetValue(100);
  bad.SetValue(40000);  // the offset would have to become -40000
  s.TimerTick();
  ui.ExpectMessage("T3020001");
  s.Ok();
  EXPECT_EQ(good.Data.FixFormula.FixOffset, -100);
  EXPECT_EQ(bad.Data.FixFormula.FixOffset, 0);
  // One change message for each of the two channels, although the offset of bad stayed 0. Apply is
  // posted once for both together.
  EXPECT_EQ(Posted(1000), 2);
  EXPECT_EQ(Posted(4, 0), 1) << "the main window applies right after";
  EXPECT_TRUE(s.Changes);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(MinMaxTest, CalibrateOkAsksEachSelectedRowAndSkipsTheCancelledOne) {
  T_Channel a = Sampled(1), b = Sampled(2), fix = Sampled(3);
  fix.Data.FixFormula.GotFixFormula = true;
  fix.Data.FixFormula.FixMulti = fix.Data.FixFormula.FixDivi = 1;
  // A full copy of the record, so that the comparison after the cancelled dialog covers every
  // field that takes part in ==.
  const TLoggerChannel aBefore = a.Data;
  std::vector<std::pair<double, double>> asked;
  std::vector<bool> fixed;
  int calls = 0;
  SetCalDlgWindow([&](TCalDlgModel& m) {
    asked.push_back({m.LowerPoint, m.UpperPoint});
    fixed.push_back(m.DigitsFixed);
    if (++calls == 1) return false;  // the first channel is cancelled
    m.LowerPhys = 0;
    m.UpperPhys = 50;
    // The handler passes on the dialog's own verdict, so this row counts as accepted only if the
    // model takes the entered values.
    return m.TryOk();
  });
  int fixCalls = 0;
  // Channels with a fix formula are sent to this dialog instead of the plain one. It is cancelled
  // here and so adds no change message.
  SetFixCalDlgWindow([&](TFixCalDlgModel& m) {
    ++fixCalls;
    EXPECT_TRUE(m.DigitsFixed);
    return false;
  });
  TMinMaxSampling s(mmCalibrate);
  for (T_Channel* ch : {&a, &b, &fix}) s.AddChannel(ch, true);
  // Two ticks set both ends of all rows: 10 and 110 for a and fix, 20 and 220 for b. The doubled
  // values make the order of the dialogs visible in asked.
  for (std::uint32_t v : {10u, 110u}) {
    a.SetValue(v);
    b.SetValue(v * 2);
    fix.SetValue(v);
    s.TimerTick();
  }
  s.Ok();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], (std::pair<double, double>{10, 110}));
  EXPECT_EQ(asked[1], (std::pair<double, double>{20, 220}));
  EXPECT_TRUE(fixed[0] && fixed[1]);
  EXPECT_TRUE(a.Data == aBefore) << "cancelled: left as it was";
  // The digits 20 to 220 are mapped to 0 to 50, so M1 = 50 / 200 = 0.25.
  EXPECT_FLOAT_EQ(b.Data.Calc.Calibration.M1, 50.0f / 200.0f);
  EXPECT_EQ(fixCalls, 1);
  // Only b was changed, so there is one change message; a and fix were cancelled.
  EXPECT_EQ(Posted(1000), 1);
  EXPECT_EQ(Posted(7000), 1);
  EXPECT_EQ(Posted(4), 0);
}

// OK on what the calibration dialogs offered, and a zero the channel has
// already, change no channel: the window reports no change, posts nothing
// and asks for no Apply. Rows: the window's ends 0 and 100 of a channel
// with M1 = 1 and M2 = 0 (plain, or over the fix formula 7, 3, 5, or 1, 1,
// 0 for the zero: its offset stays 0 - 0 = 0).
TEST_F(MinMaxTest, OkOnWhatTheDialogsOfferedReportsNoChange) {
  const struct {
    const char* name;
    TMinMaxType type;
    bool fix;
    int multi, divi, offset;
  } rows[] = {
      {"rule of three", mmCalibrate, false, 0, 0, 0},
      {"fixpoint", mmCalibrate, true, 7, 3, 5},
      {"zero", mmZeroSett, false, 0, 0, 0},
      {"fixpoint zero", mmZeroSett, true, 1, 1, 0},
  };
  int dialogs = 0;
  // Counts the call and accepts without touching the model, which is OK on exactly what was
  // offered. The comparison is true from the first call on.
  SetCalDlgWindow([&](TCalDlgModel&) { return ++dialogs > 0; });
  SetFixCalDlgWindow([&](TFixCalDlgModel&) { return ++dialogs > 0; });
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Posted messages pile up over the whole test, so each row starts with an empty list.
    services.Posted.clear();
    dialogs = 0;
    T_Channel ch = Sampled(1);
    // The integer form of M1 = 1, M2 = 0, as a logger holds it.
    ch.Data.Calc.Multi = ch.Data.Calc.Divi = 1;
    ch.Data.Calc.Offset = 0;
    if (r.fix) {
      ch.Data.FixFormula.GotFixFormula = true;
      // The temporary fields start equal to the stored ones, so copying either set over the other
      // leaves the record equal to before.
      ch.Data.FixFormula.FixMulti = ch.Data.FixFormula.TempFixMulti = r.multi;
      ch.Data.FixFormula.FixDivi = ch.Data.FixFormula.TempFixDivi = r.divi;
      ch.Data.FixFormula.FixOffset = ch.Data.FixFormula.TempFixOffset = r.offset;
    }
    const TLoggerChannel before = ch.Data;
    SetMinMaxWindow([&](TMinMaxSampling& s) {
      // The first value makes the minimum 0, so the zero rows ask for an offset of 0, which the
      // channel has already.
      for (std::uint32_t v : {0u, 100u}) {
        ch.SetValue(v);
        s.TimerTick();
      }
      s.Ok();
      EXPECT_FALSE(s.Changes);
      return true;
    });
    // The window function returned true, yet the result is false: it tells whether a channel
    // changed, not whether OK was pressed.
    EXPECT_FALSE(r.type == mmCalibrate ? MinMaxSampleCalibrate({&ch}) : MinMaxSampleZeroSet({&ch}));
    EXPECT_EQ(dialogs, r.type == mmCalibrate ? 1 : 0);
    EXPECT_TRUE(ch.Data == before) << "the channel changed";
    EXPECT_EQ(Posted(1000), 0);
    EXPECT_EQ(Posted(7000), 0);
    EXPECT_EQ(Posted(4), 0);
  }
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(MinMaxTest, EmptyListAndTheSimultaneousSetting) {
  // An empty list returns false; no window function is installed at this point.
  EXPECT_FALSE(MinMaxSampleCalibrate({}));
  T_Channel a = Sampled(1), b = Sampled(2);
  SetMinMaxWindow([](TMinMaxSampling& s) {
    EXPECT_FALSE(s.AllBox);
    // The box is ticked and the window then cancelled. With two channels the setting is stored all
    // the same, as GetSimultaneousSampling shows.
    s.AllBox = true;
    return false;
  });
  EXPECT_FALSE(MinMaxSampleCalibrate({&a, &b}));
  EXPECT_TRUE(GetSimultaneousSampling());
  SetMinMaxWindow([](TMinMaxSampling& s) {
    EXPECT_FALSE(s.AllBoxVisible);
    // One channel hides the box, so this change must not overwrite the setting stored by the
    // window before.
    s.AllBox = false;
    return true;
  });
  EXPECT_FALSE(MinMaxSampleCalibrate({&a})) << "OK without a change";
  EXPECT_TRUE(GetSimultaneousSampling()) << "not stored while the box is hidden";
}


}  // namespace MinMaxSamplingTestFile
