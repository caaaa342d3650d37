// Rule-of-three and fixpoint calibration of a channel: the dialogs' models
// driven directly, the windows answered by installed functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editors/channel/CalDlg.h"
#include "editors/channel/ChannelGraphData.h"
#include "editors/channel/FixCalDlg.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

namespace ChannelCalibrationTestFile {


// Channel number 5 and the name end up in the dialog caption ("05 Pressure"). Two decimals make
// the dialog work with 2 + 3 = 5 significant digits. The calibration stays as a new record has it,
// so a test that needs value = digits has to call Identity first.
T_Channel MakeChannel(int resolution, int typ = ChTypAnalog) {
  T_Channel ch;
  ch.Data.Status.Typ = typ;
  ch.Data.Status.Resolution = resolution;
  ch.Data.Name.Name = "Pressure";
  ch.Data.Name.Dimension = "bar";
  ch.Data.User.ChannelNr = 5;
  ch.Data.Format.Format.Post = 2;
  return ch;
}

// The four numbers are M1, M2, D1, D2 of value = (M1 · x + M2) / (D1 · x + D2), so {1, 0, 0, 1}
// gives value = x.
void Identity(TLoggerChannel& rec) { rec.Calc.Calibration = {1, 0, 0, 1}; }

// Supplies scripted message boxes, recorded posts and a temporary home directory. A test installs
// a window function, calls the calibration, and the function plays the user: it edits the model
// and returns m.TryOk() for OK or false for Cancel.
class CalibrationTest : public ::testing::Test {
 protected:
  // Only the path is prepared here. A test that needs stored parameters creates ParamHandler from
  // it; the others run with the pointer null.
  void SetUp() override { paramsFile = home.Path("Telvano.Ini"); }
  // The window functions are global and capture locals of the test by reference, so they must be
  // gone before the next test runs. ParamHandler is global too: it is deleted here, while the
  // temporary home still exists, and set to null so that the next test starts without stored
  // units.
  void TearDown() override {
    SetCalDlgWindow(nullptr);
    SetFixCalDlgWindow(nullptr);
    SetChannelGraphWindow(nullptr);
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  // Counts posts of message 1046 whose first value is `code`. The posts add up over a whole test,
  // so a test that loops over rows sees the sum of its rows.
  int Posted(std::int64_t code) const {
    int n = 0;
    for (const auto& [msg, w, l] : services.Posted) n += (msg == 1046 && w == code);
    return n;
  }

  testsupport::TempHome home;
  std::string paramsFile;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  // Must stay declared after `ui`: it refers to it, and members are destroyed in reverse order, so
  // the scope ends while `ui` is still alive.
  platform::ScopedUi scope{ui};
};

// `p2` carries the CAN width in bits 8..14, and `canWidth` tells whether the caller wants that
// width respected. `dataType` 1 means signed, 0 unsigned.
struct RangeRow {
  const char* what;
  int typ, resolution, p2, dataType;
  bool canWidth;
  std::int64_t min, max;
};

// An unsigned width of n bits gives 0 .. 2^n - 1 and a signed one -2^(n-1) .. 2^(n-1) - 1. For a
// CAN channel with P2 = 10 << 8, n is 10 and the top 1023, although Resolution says 16; with
// `canWidth` false Resolution 12 counts and the top is 4095.
TEST_F(CalibrationTest, DigitRangeOfTheChannelWidth) {
  const RangeRow rows[] = {
      {"12-bit unsigned", ChTypAnalog, 12, 0, 0, true, 0, 4095},
      {"16-bit signed", ChTypAnalog, 16, 0, 1, true, -32768, 32767},
      {"width 0 offers 0..1", ChTypAnalog, 0, 0, 0, true, 0, 1},
      {"CAN width from P2 bits 8..14", ChTypCanIn, 16, 10 << 8, 0, true, 0, 1023},
      {"CAN output too", ChTypCanOut, 16, 8 << 8, 0, true, 0, 255},
      {"CAN width 127 bounded to 32 bits", ChTypCanIn, 8, 127 << 8, 0, true, 0, 4294967295LL},
      {"fixpoint dialog ignores the CAN width", ChTypCanIn, 12, 10 << 8, 0, false, 0, 4095},
      {"32-bit signed", ChTypAnalog, 32, 0, 1, true, -2147483648LL, 2147483647LL},
  };
  for (const auto& r : rows) {
    TLoggerChannel rec;
    rec.Status.Typ = r.typ;
    rec.Status.Resolution = r.resolution;
    rec.Params.P2 = r.p2;
    // Unsigned rows leave the data type marked as not given, so they also check that a record
    // without one counts as unsigned.
    rec.Calc.GotDataType = r.dataType != 0;
    rec.Calc.DataType = r.dataType;
    // No row expects -7, so an output that the function leaves unset makes the row fail.
    std::int64_t lo = -7, hi = -7;
    ChannelDigitRange(rec, r.canWidth, lo, hi);
    EXPECT_EQ(lo, r.min) << r.what;
    EXPECT_EQ(hi, r.max) << r.what;
  }
}

// P1 picks the range of an analog input: 0 gives index 0, 16 index 1 and 3 index 2. Mode bit 0x800
// makes it bipolar, and there P1 = 16 gives index 0, -5 .. 5. The digital row has the same P1 and
// mode as the bipolar one, yet keeps 0 .. 5.
TEST_F(CalibrationTest, RangePreselectionOfAnalogInputs) {
  struct Row {
    int typ, p1, mode, subTyp;
    int index;
    bool bipolar;
    double minVolt, maxVolt;
  } rows[] = {
      {ChTypAnalog, 0, 0, 0, 0, false, 0, 5},      {ChTypAnalog, 16, 0, 0, 1, false, 0, 10},
      {ChTypAnalog, 3, 0, 0, 2, false, 0, 20},     {ChTypAnalog, 16, 0x800, 0, 0, true, -5, 5},
      {ChTypDigital, 16, 0x800, 0, 0, false, 0, 5},
  };
  for (const auto& r : rows) {
    TLoggerChannel rec;
    rec.Status.Typ = r.typ;
    rec.Params.P1 = r.p1;
    rec.Status.Mode = r.mode;
    TVoltRange range;
    PreselectVoltRange(rec, range);
    EXPECT_EQ(range.RangeIndex, r.index) << r.p1;
    EXPECT_EQ(range.Bipolar, r.bipolar) << r.p1;
    EXPECT_EQ(range.MinVolt, r.minVolt);
    EXPECT_EQ(range.MaxVolt, r.maxVolt);
  }
  // The offered texts follow the Bipolar flag at the time of the call: the upper ends 5, 10 and 20
  // stay, and the lower end changes from 0 to the negative of the upper.
  TVoltRange r;
  EXPECT_EQ(r.Texts(), (std::vector<std::string>{"0 .. 5", "0 .. 10", "0 .. 20"}));
  r.Bipolar = true;
  EXPECT_EQ(r.Texts(), (std::vector<std::string>{"-5 .. 5", "-10 .. 10", "-20 .. 20"}));
}

// Digits and volts are mapped end to end, so 5 V is digit 4095, not 4096, and 2.5 V is 2.5 / 5 ·
// 4095 = 2047.5 before rounding. The factor text is digit span over volt span, or "1" while the
// points are entered in digits.
TEST_F(CalibrationTest, ConversionsBetweenDigitsAndVolts) {
  TCalDlgModel m;
  m.MinDigits = 0;
  m.MaxDigits = 4095;
  EXPECT_EQ(m.VoltToDigits(2.5), 2048) << "round(2047.5) goes to the even neighbour";
  EXPECT_EQ(m.VoltToDigits(5.0), 4095);
  EXPECT_DOUBLE_EQ(m.DigitsToVolt(4095), 5.0);
  EXPECT_DOUBLE_EQ(m.DigitsToVolt(0), 0.0);
  m.InDigits = false;
  EXPECT_EQ(m.FactorText(), "4095/5");
  m.InDigits = true;
  EXPECT_EQ(m.FactorText(), "1");

  TCalDlgModel b;  // bipolar signed 16 bit on "-5 .. 5"
  b.MinDigits = -32768;
  b.MaxDigits = 32767;
  // SetBipolar also moves the lower volt end, here to -5. The span then is 10 V for 65535 digit
  // steps, and -5 V lands on the lowest digit -32768 instead of on 0.
  b.SetBipolar(true);
  EXPECT_EQ(b.Range.MinVolt, -5.0);
  EXPECT_EQ(b.VoltToDigits(-5.0), -32768);
  EXPECT_EQ(b.VoltToDigits(5.0), 32767);
  b.InDigits = false;
  EXPECT_EQ(b.FactorText(), "65535/10");
}

// Two equal digits have no slope, so division by zero is avoided with slope 0 and the second value
// as offset: (7, 1) and (7, 9) give 0 and 9. Equal values at different digits are an ordinary flat
// line.
TEST_F(CalibrationTest, LineThroughTwoPoints) {
  struct Row {
    std::int64_t x1, x2;
    double y1, y2, slope, offset;
  } rows[] = {
      {0, 4095, 0, 100, 100.0 / 4095, 0},
      {10, 20, 5, 5, 0, 5},
      {7, 7, 1, 9, 0, 9},  // equal digits: slope 0
      {1, 3, 1, 3, 1, 0},
      {1, 3, 1 + 1e-12, 3 + 1e-12, 1, 0},  // offset below 1e-10 is 0
  };
  for (const auto& r : rows) {
    double s = -1, o = -1;
    // The slope comes back in the third argument and the offset in the last, with the two physical
    // values between them. Swapped arguments would still compile, since they are all doubles.
    LineFromTwoPoints(r.x1, r.x2, s, r.y1, r.y2, o);
    EXPECT_NEAR(s, r.slope, 1e-12) << r.x1 << " " << r.x2;
    EXPECT_NEAR(o, r.offset, 1e-12) << r.x1 << " " << r.x2;
  }
}

// SelectDigits converts the numbers already entered, so it must be called where a user switches;
// setting InDigits directly leaves them alone. Digit 2048 becomes 2048 · 5 / 4095 = 2.5006 V, and
// 2.5 V goes back to 2048 by rounding 2047.5.
TEST_F(CalibrationTest, UnitSwitchConvertsTheEntries) {
  TCalDlgModel m;
  m.MaxDigits = 4095;
  m.LowerPoint = 0;
  m.UpperPoint = 2048;
  m.SelectDigits(false);
  EXPECT_TRUE(m.VoltControlsEnabled());
  EXPECT_DOUBLE_EQ(m.LowerPoint, 0);
  EXPECT_NEAR(m.UpperPoint, 2.5006105, 1e-6);
  m.UpperPoint = 2.5;
  m.SelectDigits(true);
  EXPECT_EQ(m.UpperPoint, 2048);
  EXPECT_FALSE(m.VoltControlsEnabled());
  m.SelectDigits(false);
  // Choosing another volt range does not convert the points: they are set to the ends of the new
  // range, 0 and 10.
  m.SelectRange(1);
  EXPECT_EQ(m.LowerPoint, 0);
  EXPECT_EQ(m.UpperPoint, 10);
  EXPECT_EQ(m.FactorText(), "4095/10");
}

// The function opens the dialog with the digits passed in as points. After OK it writes the line
// as M1 = 100 / 4095 with M2 = 0, D1 = 0 and D2 = 1, and posts code 7000 once.
TEST_F(CalibrationTest, OkAfterDigitsGivesTheLineAndPosts7000) {
  T_Channel ch = MakeChannel(12);
  ch.Data.Params.MinWarn = 100;
  ch.Data.Params.MaxAlarm = 4000;
  std::string caption;
  double lowPhys = -1, upPhys = -1;
  SetCalDlgWindow([&](TCalDlgModel& m) {
    caption = m.Caption;
    lowPhys = m.LowerPhys;
    upPhys = m.UpperPhys;
    EXPECT_EQ(m.SignificantDigits, 5);
    EXPECT_EQ(m.LowerPoint, 0);
    EXPECT_EQ(m.UpperPoint, 4095);
    m.UpperPhys = 100;
    return m.TryOk();
  });
  ASSERT_TRUE(RuleOfThreeCalibration(ch, 0, 4095, false));
  EXPECT_EQ(caption, "T1000501 05 Pressure");
  EXPECT_EQ(lowPhys, 0) << "an empty calibration opens with 0 and 100";
  EXPECT_EQ(upPhys, 100);
  const TCalibration& c = ch.Data.Calc.Calibration;
  EXPECT_FLOAT_EQ(c.M1, 100.0f / 4095.0f);
  EXPECT_EQ(c.M2, 0);
  EXPECT_EQ(c.D1, 0);
  EXPECT_EQ(c.D2, 1);
  EXPECT_EQ(Posted(7000), 1);
}

// Thresholds are stored in digits but stand for physical values, so a new calibration must move
// them. MinWarn 100 meant the value 100; with value = 2 · digits that value is at digit 50. The
// other three are halved in the same way.
TEST_F(CalibrationTest, OkReexpressesThresholdsInTheNewDigits) {
  T_Channel ch = MakeChannel(12);
  Identity(ch.Data);  // value = digits
  ch.Data.Params.MinWarn = 100;
  ch.Data.Params.MaxWarn = 200;
  ch.Data.Params.MinAlarm = 50;
  ch.Data.Params.MaxAlarm = 400;
  SetCalDlgWindow([&](TCalDlgModel& m) {
    EXPECT_EQ(m.LowerPhys, 0);
    EXPECT_EQ(m.UpperPhys, 1000);
    m.UpperPhys = 2000;  // value = 2 · digits
    return m.TryOk();
  });
  ASSERT_TRUE(RuleOfThreeCalibration(ch, 0, 1000, false));
  EXPECT_FLOAT_EQ(ch.Data.Calc.Calibration.M1, 2.0f);
  EXPECT_EQ(ch.Data.Params.MinWarn, 50);
  EXPECT_EQ(ch.Data.Params.MaxWarn, 100);
  EXPECT_EQ(ch.Data.Params.MinAlarm, 25);
  EXPECT_EQ(ch.Data.Params.MaxAlarm, 200);
}

// The line is calculated on digits even when the points are entered in volts: 2.5 V counts as
// 2048, and the value 2048 there gives a slope of 1. Taken as 2.5 the slope would be 819.2.
TEST_F(CalibrationTest, OkInVoltsReadsThePointsAsDigits) {
  T_Channel ch = MakeChannel(12);
  SetCalDlgWindow([&](TCalDlgModel& m) {
    m.SelectDigits(false);
    m.LowerPoint = 0;
    m.UpperPoint = 2.5;  // 2048 digits
    m.LowerPhys = 0;
    m.UpperPhys = 2048;
    return m.TryOk();
  });
  ASSERT_TRUE(RuleOfThreeCalibration(ch, 0, 4095, false));
  EXPECT_FLOAT_EQ(ch.Data.Calc.Calibration.M1, 1.0f);
}

// Trimming happens on the way into the record, so blanks typed around title and unit do not reach
// the channel.
TEST_F(CalibrationTest, TitleAndUnitAreTrimmedAndKeptOnOk) {
  T_Channel ch = MakeChannel(12);
  SetCalDlgWindow([&](TCalDlgModel& m) {
    m.Title = "  Oil  ";
    m.Dimension = " mbar ";
    return m.TryOk();
  });
  ASSERT_TRUE(RuleOfThreeCalibration(ch, 0, 4095, false));
  EXPECT_EQ(ch.Data.Name.Name.str(), "Oil");
  EXPECT_EQ(ch.Data.Name.Dimension.str(), "mbar");
}

// Two equal physical values are refused just like two equal points, although the first would be a
// valid flat line. TryOk then shows the message and returns false, which keeps the dialog open.
TEST_F(CalibrationTest, EqualPointsKeepTheDialogOpenWith3020200) {
  TCalDlgModel m;
  m.MaxDigits = 4095;
  struct Row {
    double lp, up, lphys, uphys;
    bool ok;
  } rows[] = {{0, 10, 1, 1, false}, {5, 5, 1, 2, false}, {0, 10, 1, 2, true}};
  for (const auto& r : rows) {
    if (!r.ok) ui.ExpectMessage("T3020200");
    m.LowerPoint = r.lp;
    m.UpperPoint = r.up;
    m.LowerPhys = r.lphys;
    m.UpperPhys = r.uphys;
    EXPECT_EQ(m.TryOk(), r.ok);
  }
  // Nothing pending means both refused rows showed their message; nothing unexpected means the
  // accepted row showed none.
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

// The window edits the model only, and the record is written on OK. The whole record is compared,
// so a field changed early by mistake would show even if it is not named here.
TEST_F(CalibrationTest, CancelLeavesTheRecordAsItWasAndPostsNothing) {
  T_Channel ch = MakeChannel(12);
  Identity(ch.Data);
  ch.Data.Params.MinWarn = 100;
  const TLoggerChannel before = ch.Data;
  SetCalDlgWindow([&](TCalDlgModel& m) {
    m.Title = "Other";
    m.Dimension = "mm";
    m.UpperPhys = 55;
    return false;
  });
  EXPECT_FALSE(RuleOfThreeCalibration(ch, 0, 4095, true));
  EXPECT_TRUE(ch.Data == before);
  EXPECT_EQ(ch.Data.Name.Name.str(), "Pressure");
  EXPECT_TRUE(services.Posted.empty());
}

TEST_F(CalibrationTest, DigitsFixedReachesTheWindow) {
  T_Channel ch = MakeChannel(12);
  bool fixed = false;
  SetCalDlgWindow([&](TCalDlgModel& m) {
    fixed = m.DigitsFixed;
    return false;
  });
  // The fourth argument selects the dialog, false for rule of three and true for fixpoint. The
  // fifth is the flag that reaches the model as DigitsFixed.
  CalibrateChannel(ch, 1, 2, false, true);
  EXPECT_TRUE(fixed);
}

// What the dialog does with its entries, as its window does: each entry
// shows the text the model offers and is read back; `typed` replaces the
// text of one entry.
void AnswerEntries(TCalEntries& m, TCalEntry typedEntry = TCalEntry::LowerPhys, const char* typed = nullptr) {
  // Offer has to come before Take: Take compares the text with the one last offered, and the same
  // text leaves the exact number in place. Without a `typed` text this loop therefore changes no
  // entry.
  for (TCalEntry e : {TCalEntry::LowerPhys, TCalEntry::UpperPhys, TCalEntry::LowerPoint, TCalEntry::UpperPoint}) {
    const std::string shown = m.Offer(e);
    m.Take(e, typed && e == typedEntry ? std::string(typed) : shown);
  }
}

// A physical value, slope or offset shows the channel's decimals + 3
// significant digits: s = Post + 3, at most 7 (what a single holds: the
// single 0.00001 * 65535 is 0.65534997); a value of n >= 1 integer digits
// gets s - n decimals (none when n >= s), one below 1 gets
// trunc(|log10 v|) + s decimals; trailing zeros go.
TEST_F(CalibrationTest, PhysicalValuesShowTheDecimalsPlusThreeSignificantDigits) {
  struct Row {
    const char* what;
    double value;
    int post;
    const char* text;
  } rows[] = {
      {"0.00001 * 65535 in single precision", static_cast<double>(1e-5f) * 65535, 5, "0.65535"},
      {"0.001 * 4095 in single precision", static_cast<double>(0.001f) * 4095, 3, "4.095"},
      {"eight digits of 0.65535", 0.65535, 5, "0.65535"},
      {"three digits of 0.65535", 0.65535, 0, "0.655"},
      {"100 with five digits", 100, 2, "100"},
      {"below a tenth: 6 decimals", 0.0123456, 2, "0.012346"},
      {"negative", -12.25, 1, "-12.25"},
      {"more integer digits than significant", 123456, 0, "123456"},
      {"rounded to whole", 32777.25, 2, "32777"},
      {"zero", 0, 5, "0"},
      {"a slope of 0.00001", 1e-5, 5, "0.00001"},
      {"no more digits than a single holds", 0.1, 15, "0.1"},
  };
  // Two rows traced: 0.0123456 with 2 decimals has s = 5 and trunc(1.9) = 1, so 6 decimals and
  // "0.012346". 32777.25 has s = 5 and five integer digits, so no decimals are left and it shows
  // "32777".
  for (const Row& r : rows) {
    TCalDlgModel m;
    m.SignificantDigits = r.post + 3;
    EXPECT_EQ(m.ValueText(r.value), r.text) << r.what;
  }
}

// The shown text is rounded: the number is 0.65534997, the text "0.65535". Take returns false for
// an unchanged text and keeps the number, so opening the dialog and pressing OK loses no
// precision. A different text returns true and replaces both the number and the text compared next
// time.
TEST_F(CalibrationTest, AnEntryLeftAsOfferedKeepsItsNumber) {
  TCalDlgModel m;
  m.SignificantDigits = 8;
  m.UpperPhys = static_cast<double>(1e-5f) * 65535;
  const double exact = m.UpperPhys;
  EXPECT_EQ(m.Offer(TCalEntry::UpperPhys), "0.65535");
  EXPECT_FALSE(m.Take(TCalEntry::UpperPhys, "0.65535"));
  EXPECT_EQ(m.UpperPhys, exact) << "not the number of the text";
  EXPECT_TRUE(m.Take(TCalEntry::UpperPhys, "0.7"));
  EXPECT_EQ(m.UpperPhys, 0.7);
  EXPECT_FALSE(m.Take(TCalEntry::UpperPhys, "0.7")) << "the typed text is the entry's now";
  // Points: digits whole, volts in full.
  m.UpperPoint = 65535;
  EXPECT_EQ(m.Offer(TCalEntry::UpperPoint), "65535");
  // The flag is set directly, without SelectDigits, so the point is not converted and can be given
  // as volts in the next line.
  m.InDigits = false;
  m.UpperPoint = 2.5;
  EXPECT_EQ(m.Offer(TCalEntry::UpperPoint), "2.5");
}

// OK with the entries as offered: the calibration, the integer form and
// the thresholds stay as they were (rebuilt from the two singles they would
// move, and a rational or divided calibration would become a line); title
// and unit are taken.
TEST_F(CalibrationTest, OkWithTheEntriesAsOfferedKeepsTheCalibration) {
  // The rows cover forms that two points cannot carry, such as (2x + 1) / (0.01x + 1) and (3x -
  // 12) / 7: a line through two of their values would lose the curve or the divisor.
  struct Row {
    const char* what;
    int resolution;
    TCalibration cal;
    int post;
    const char* upperShown;  // nullptr: not looked at
    std::int32_t maxAlarm = 4000;
  } rows[] = {
      {"0.00001 on 16 bits", 16, {1e-5f, 0, 0, 1}, 5, "0.65535"},
      {"slope and offset", 12, {0.0123f, -3.7f, 0, 1}, 2, nullptr},
      {"rational", 12, {2, 1, 0.01f, 1}, 2, nullptr},
      {"divided (old form)", 12, {3, -12, 0, 7}, 1, nullptr},
      // x / (x + 1) is 0.999999999 at 10^9: converted there and back the
      // threshold would move by the rounding.
      {"nearly flat", 12, {1, 0, 1, 1}, 2, nullptr, 1000000000},
  };
  for (const Row& r : rows) {
    T_Channel ch = MakeChannel(r.resolution);
    ch.Data.Calc.Calibration = r.cal;
    ch.Data.Format.Format.Post = static_cast<std::uint8_t>(r.post);
    // Multi and Divi are set to numbers unrelated to the row's calibration, so an integer form
    // calculated anew would be noticed.
    ch.Data.Calc.Multi = 3;
    ch.Data.Calc.Divi = 7;
    ch.Data.Params.MinWarn = 100;
    ch.Data.Params.MaxAlarm = r.maxAlarm;
    const TLoggerChannel before = ch.Data;
    std::string upperShown;
    SetCalDlgWindow([&](TCalDlgModel& m) {
      AnswerEntries(m);
      upperShown = m.Offer(TCalEntry::UpperPhys);
      // The changed title shows that OK was carried out: the calibration stays because its entries
      // are untouched, not because the whole dialog was ignored.
      m.Title = "Velo";
      return m.TryOk();
    });
    // The highest digit of the width: 12 bits give 4095 and 16 bits 65535.
    const int up = (1 << r.resolution) - 1;
    ASSERT_TRUE(RuleOfThreeCalibration(ch, 0, up, false)) << r.what;
    if (r.upperShown) {
      EXPECT_EQ(upperShown, r.upperShown) << r.what;
    }
    EXPECT_EQ(ch.Data.Calc.Calibration, before.Calc.Calibration) << r.what;
    EXPECT_EQ(ch.Data.Calc.Multi, 3) << r.what;
    EXPECT_EQ(ch.Data.Calc.Divi, 7) << r.what;
    EXPECT_EQ(ch.Data.Params.MinWarn, 100) << r.what;
    EXPECT_EQ(ch.Data.Params.MaxAlarm, r.maxAlarm) << r.what;
    EXPECT_EQ(ch.Data.Name.Name.str(), "Velo") << r.what;
  }
  EXPECT_EQ(Posted(7000), 5) << "OK is reported all the same";
}

// A typed value takes effect, the entries left as offered keep theirs
// (lower 0 at 0 digits, upper 0.65535 at 65535 digits):
//  - upper value 1.3107: M1 = 1.3107 / 65535 = 0.00002, M2 = 0;
//  - upper point 32767: M1 = 0.65535 / 32767, M2 = 0.
TEST_F(CalibrationTest, ATypedValueOrPointStillTakesEffect) {
  // One entry is typed per row and the other three are answered as offered, so the new line must
  // run through the exact number of the untouched entries and the typed one.
  struct Row {
    TCalEntry entry;
    const char* typed;
    float m1;
  } rows[] = {
      {TCalEntry::UpperPhys, "1.3107", 2e-5f},
      {TCalEntry::UpperPoint, "32767", static_cast<float>(0.65535 / 32767)},
  };
  for (const Row& r : rows) {
    T_Channel ch = MakeChannel(16);
    ch.Data.Calc.Calibration = {1e-5f, 0, 0, 1};
    ch.Data.Format.Format.Post = 5;
    SetCalDlgWindow([&](TCalDlgModel& m) {
      AnswerEntries(m, r.entry, r.typed);
      return m.TryOk();
    });
    ASSERT_TRUE(RuleOfThreeCalibration(ch, 0, 65535, false)) << r.typed;
    EXPECT_FLOAT_EQ(ch.Data.Calc.Calibration.M1, r.m1) << r.typed;
    EXPECT_EQ(ch.Data.Calc.Calibration.M2, 0) << r.typed;
  }
}

// --- fixpoint ---

T_Channel MakeFixChannel(int resolution) {
  // Fix... is the formula in force and TempFix... the pending one that OK writes. Both start as 1
  // / 1 + 0, so fixpoint digits equal raw digits until a test changes them.
  T_Channel ch = MakeChannel(resolution);
  Identity(ch.Data);
  TFixFormula& f = ch.Data.FixFormula;
  f.GotFixFormula = true;
  f.FixMulti = f.TempFixMulti = 1;
  f.FixDivi = f.TempFixDivi = 1;
  f.FixOffset = f.TempFixOffset = 0;
  return ch;
}

// No ParamHandler exists here, so no unit can be stored and the dialog falls back to volts.
// Fixpoint digit 4095 is raw 4095 and therefore opens as 5 V.
TEST_F(CalibrationTest, FixpointDialogOpensInVoltsForANewName) {
  T_Channel ch = MakeFixChannel(12);
  double low = -1, up = -1;
  int unit = -1;
  SetFixCalDlgWindow([&](TFixCalDlgModel& m) {
    unit = m.UnitSelection;
    low = m.LowerPoint;
    up = m.UpperPoint;
    return false;
  });
  EXPECT_FALSE(CalibrateChannel(ch, 0, 4095, true, false));
  EXPECT_EQ(unit, TFixCalDlgModel::Volts);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(up, 5);
}

// The unit is remembered per channel name. The window always answers Cancel here, so storing it
// does not depend on OK. The second opening finds Digits for "Pressure" and shows 4000 itself,
// while the name "Fresh" has no entry and opens in volts.
TEST_F(CalibrationTest, FixpointDialogOpensInTheUnitStoredForTheName) {
  ParamHandler = new TParamHandler(paramsFile);
  T_Channel ch = MakeFixChannel(12);
  std::vector<int> units;
  std::vector<double> uppers;
  SetFixCalDlgWindow([&](TFixCalDlgModel& m) {
    units.push_back(m.UnitSelection);
    uppers.push_back(m.UpperPoint);
    m.SelectUnit(TFixCalDlgModel::Digits);
    return false;
  });
  FixpointCalibration(ch, 0, 4095, false);
  EXPECT_EQ(GetCalibrationType("Pressure"), 1) << "the unit is stored on closing";
  EXPECT_EQ(GetCalibrationType("PRESSURE"), 1) << "names compare without case";
  FixpointCalibration(ch, 0, 4000, false);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0], TFixCalDlgModel::Volts);
  EXPECT_EQ(uppers[0], 5);
  EXPECT_EQ(units[1], TFixCalDlgModel::Digits);
  EXPECT_EQ(uppers[1], 4000) << "the start volts converted into digits on showing";
  T_Channel other = MakeFixChannel(12);
  other.Data.Name.Name = "Fresh";
  FixpointCalibration(other, 0, 4095, false);
  EXPECT_EQ(units[2], TFixCalDlgModel::Volts);
}

// A start point within 0.0001 of the span, 0.0005 V at 5 V, is shown as the whole volt. 65532 of
// 65535 is 0.00023 V short of 5 and snaps; 65500 is 0.0027 V short and stays, rounded to single
// precision as the expected value is.
TEST_F(CalibrationTest, FixpointStartVoltsSnapToWholeVolts) {
  struct Row {
    int resolution;
    std::int32_t fix;
    double volts;
  } rows[] = {
      {12, 4095, 5.0},
      {16, 65532, 5.0},  // 4.99977 V: closer than 0.0001 of the span
      {16, 65500, static_cast<float>(5.0 * 65500 / 65535)},
      {12, 2048, static_cast<float>(5.0 * 2048 / 4095)},
  };
  for (const auto& r : rows) {
    T_Channel ch = MakeFixChannel(r.resolution);
    double up = -1;
    SetFixCalDlgWindow([&](TFixCalDlgModel& m) {
      up = m.UpperPoint;
      return false;
    });
    FixpointCalibration(ch, 0, r.fix, false);
    EXPECT_DOUBLE_EQ(up, r.volts) << r.fix;
  }
}

// Changing units goes through raw digits with the formula in force; TempFix... is left at 1 / 1
// here. 8200 fixpoint digits are (8200 - 10) / 2 = 4095 raw, which is 5 V. Back from 2.5 V, raw
// 2048 gives 2 · 2048 + 10 = 4106.
TEST_F(CalibrationTest, FixpointUnitsConvertThroughRawDigits) {
  T_Channel ch = MakeFixChannel(12);
  ch.Data.FixFormula.FixMulti = 2;
  ch.Data.FixFormula.FixOffset = 10;  // fix = 2 · raw + 10
  TFixCalDlgModel m(ch);
  m.MaxDigits = 4095;
  m.UnitSelection = TFixCalDlgModel::FixDigits;
  m.LowerPoint = 10;
  m.UpperPoint = 8200;
  m.SelectUnit(TFixCalDlgModel::Digits);
  EXPECT_EQ(m.LowerPoint, 0);
  EXPECT_EQ(m.UpperPoint, 4095);
  m.SelectUnit(TFixCalDlgModel::Volts);
  EXPECT_FLOAT_EQ(m.UpperPoint, 5.0f);
  EXPECT_TRUE(m.VoltControlsEnabled());
  m.UpperPoint = 2.5;  // round(2047.5) = 2048 raw
  m.SelectUnit(TFixCalDlgModel::FixDigits);
  EXPECT_EQ(m.UpperPoint, 2 * 2048 + 10);
  EXPECT_EQ(m.LowerPoint, 10);
  EXPECT_FALSE(m.VoltControlsEnabled());
  // UpperFixDigits gives the point in fixpoint digits whatever unit is selected, so it stays 4106
  // after the switch to volts below.
  EXPECT_EQ(m.UpperFixDigits(), 4106);
  m.SelectUnit(TFixCalDlgModel::Volts);
  EXPECT_EQ(m.UpperFixDigits(), 4106);
}

// The calibration itself is not touched: it reads fixpoint digits, so the formula has to deliver
// the digit that belongs to the typed value. The value 2047 at raw 4094 needs digit 2047, hence a
// factor of 0.5. It goes into the pending fields and the formula in force stays.
TEST_F(CalibrationTest, FixpointOkStoresThePendingFormula) {
  T_Channel ch = MakeFixChannel(12);
  SetFixCalDlgWindow([&](TFixCalDlgModel& m) {
    m.SelectUnit(TFixCalDlgModel::FixDigits);
    m.LowerPoint = 0;
    m.UpperPoint = 4094;
    m.LowerPhys = 0;
    m.UpperPhys = 2047;  // with M1 = 1: fixpoint digits 0 and 2047 at raw 0 and 4094
    return m.TryOk();
  });
  ASSERT_TRUE(FixpointCalibration(ch, 0, 4095, false));
  const TFixFormula& f = ch.Data.FixFormula;
  EXPECT_EQ(f.FixMulti, 1) << "the formula in force stays";
  EXPECT_EQ(f.TempFixOffset, 0);
  // The quotient is compared because 1 / 2 and 2 / 4 are the same formula.
  EXPECT_EQ(static_cast<double>(f.TempFixMulti) / f.TempFixDivi, 0.5);
  EXPECT_EQ(Posted(7000), 1);
}

// OK with the entries as offered leaves the pending formula as it was:
// recomputed it would follow the rounded values (4.1 instead of 4.095 gives
// 820/819), name an equal formula otherwise (2/2 becomes 1/1), or take a
// start volt rounded to a whole volt for the last digit (65534 -> 5 V ->
// 65535).
TEST_F(CalibrationTest, FixpointOkWithTheEntriesAsOfferedKeepsThePendingFormula) {
  struct Row {
    const char* what;
    int resolution;
    std::int32_t multi, divi;
    std::int32_t lowerFix, upperFix;
    const char* upperShown;
    const char* upperPointShown;
  } rows[] = {
      {"identity, 12 bits", 12, 1, 1, 0, 4095, "4.095", "5"},
      {"2/2, 12 bits", 12, 2, 2, 0, 4095, "4.095", "5"},
      {"the last digit but one, 16 bits", 16, 1, 1, 0, 65534, "65.534", "5"},
  };
  for (const Row& r : rows) {
    T_Channel ch = MakeFixChannel(r.resolution);
    ch.Data.Calc.Calibration = {0.001f, 0, 0, 1};
    ch.Data.Format.Format.Post = 3;
    TFixFormula& f = ch.Data.FixFormula;
    f.FixMulti = f.TempFixMulti = r.multi;
    f.FixDivi = f.TempFixDivi = r.divi;
    const TLoggerChannel before = ch.Data;
    std::string upperShown, pointShown;
    std::int64_t upperFix = -1, upperFixAsShown = -1;
    SetFixCalDlgWindow([&](TFixCalDlgModel& m) {
      AnswerEntries(m);
      // Read while volts are selected, after the entries were answered: the model must still know
      // digit 65534 although the entry shows "5".
      upperFixAsShown = m.UpperFixDigits();
      upperShown = m.Offer(TCalEntry::UpperPhys);
      pointShown = m.Offer(TCalEntry::UpperPoint);
      // Switching the unit there and back must not count as an edit either. The points get new
      // texts with each switch, so the entries are answered again before OK.
      m.SelectUnit(TFixCalDlgModel::FixDigits);
      upperFix = static_cast<std::int64_t>(m.UpperPoint);
      m.SelectUnit(TFixCalDlgModel::Volts);
      AnswerEntries(m);
      return m.TryOk();
    });
    ASSERT_TRUE(FixpointCalibration(ch, r.lowerFix, r.upperFix, false)) << r.what;
    EXPECT_EQ(upperShown, r.upperShown) << r.what;
    EXPECT_EQ(pointShown, r.upperPointShown) << r.what;
    EXPECT_EQ(upperFixAsShown, r.upperFix) << r.what << ": the point is its digits, not the whole volt it shows";
    EXPECT_EQ(upperFix, r.upperFix) << r.what << ": shown in fixpoint digits";
    EXPECT_EQ(ch.Data.FixFormula, before.FixFormula) << r.what;
    EXPECT_EQ(ch.Data.Calc.Calibration, before.Calc.Calibration) << r.what;
  }
}

// 4.1 typed at fixpoint digit 4095: the calibration puts 4.1 at 4100, so
// the formula takes raw 4095 to 4100: 4100/4095 = 820/819, offset 0.
TEST_F(CalibrationTest, FixpointTypedValueStillTakesEffect) {
  T_Channel ch = MakeFixChannel(12);
  ch.Data.Calc.Calibration = {0.001f, 0, 0, 1};
  ch.Data.Format.Format.Post = 3;
  SetFixCalDlgWindow([&](TFixCalDlgModel& m) {
    AnswerEntries(m, TCalEntry::UpperPhys, "4.1");
    return m.TryOk();
  });
  ASSERT_TRUE(FixpointCalibration(ch, 0, 4095, false));
  // 4100 / 4095 is reduced by the common divisor 5 to 820 / 819.
  EXPECT_EQ(ch.Data.FixFormula.TempFixMulti, 820);
  EXPECT_EQ(ch.Data.FixFormula.TempFixDivi, 819);
  EXPECT_EQ(ch.Data.FixFormula.TempFixOffset, 0);
}

// `textStart` is only the beginning of the message, and `code` is the error code of the rejection
// the row provokes.
struct RejectRow {
  const char* what;
  double upperPhys;
  int code;
  std::string textStart;
};

// After a rejected OK the user sees the message and is then asked T3100200. No brings the dialog
// back with the entries just typed, so the window function runs twice: the first time it enters
// the bad values, the second time it cancels.
TEST_F(CalibrationTest, RejectedFormulaMessagesByCode) {
  const RejectRow rows[] = {
      {"value range", 100000, 1, "T3020000\r\rMultiplicator (-32768 to 32767):\t"},
      {"too few fixpoint digits", 10, 2, "T3050010\r\rT3050011\rT3050012"},
      {"arithmetic failure", 1e30, 3, "An exception occured during formula calculation!"},
  };
  for (const auto& r : rows) {
    T_Channel ch = MakeFixChannel(12);
    const TFixFormula inForce = ch.Data.FixFormula;
    int shows = 0;
    std::vector<double> uppersShown;
    TFixFormula duringGraph;
    SetChannelGraphWindow([&](T_Channel& c) { duringGraph = c.Data.FixFormula; });
    SetFixCalDlgWindow([&](TFixCalDlgModel& m) {
      ++shows;
      uppersShown.push_back(m.UpperPhys);
      if (shows == 1) {
        m.SelectUnit(TFixCalDlgModel::FixDigits);
        m.LowerPoint = 0;
        m.UpperPoint = 4095;
        m.LowerPhys = 0;
        m.UpperPhys = r.upperPhys;
        return m.TryOk();
      }
      return false;  // cancelled after the rejection
    });
    ui.ExpectMessage(r.textStart).ExpectQuestion(platform::Answer::No, "T3100200");
    const TLoggerChannel before = ch.Data;
    EXPECT_FALSE(FixpointCalibration(ch, 0, 4095, false)) << r.what;
    ASSERT_EQ(shows, 2) << r.what << ": No shows the dialog again";
    EXPECT_EQ(uppersShown[1], r.upperPhys) << r.what << ": with the same entries";
    EXPECT_TRUE(ch.Data == before) << r.what << ": Cancel after a rejection changes nothing";
    EXPECT_EQ(ch.Data.FixFormula, inForce) << r.what;
    EXPECT_EQ(Posted(7000), 0);
    const auto history = ui.History();
    ASSERT_GE(history.size(), 2u);
    // The question is the last item in the history and the message the one before it. Counting
    // from the end is needed because the history keeps the items of earlier rows.
    EXPECT_EQ(history[history.size() - 2].text.rfind(r.textStart, 0), 0u) << history[history.size() - 2].text;
    // Code 3 means that the calculation itself failed, so this row expects nothing of the formula
    // seen by the graph.
    if (r.code != 3) {
      EXPECT_NE(duringGraph, inForce) << r.what << ": the graph shows the rejected formula";
    }
  }
  EXPECT_TRUE(ui.Unexpected().empty());
}

// Yes takes the formula in spite of the error. It becomes the pending one, the formula in force
// stays 1 / 1, and 7000 is posted as after an ordinary OK.
TEST_F(CalibrationTest, RejectedFormulaAcceptedWithYesBecomesPending) {
  T_Channel ch = MakeFixChannel(12);
  SetFixCalDlgWindow([&](TFixCalDlgModel& m) {
    m.SelectUnit(TFixCalDlgModel::FixDigits);
    m.LowerPoint = 0;
    m.UpperPoint = 4095;
    m.LowerPhys = 0;
    m.UpperPhys = 100000;
    return m.TryOk();
  });
  ui.ExpectMessage("T3020000").ExpectQuestion(platform::Answer::Yes, "T3100200");
  TFixpointResult expected;
  TLoggerChannel probe = ch.Data;
  // False means rejected, but the result is filled in all the same. It is calculated on a copy of
  // the record, so the channel under test is unchanged when its dialog opens.
  ASSERT_FALSE(CalcFixpointFormula(probe, 0, 100000, 0, 4095, expected));
  ASSERT_TRUE(FixpointCalibration(ch, 0, 4095, false));
  EXPECT_EQ(ch.Data.FixFormula.TempFixMulti, expected.Multi);
  EXPECT_EQ(ch.Data.FixFormula.TempFixDivi, expected.Divi);
  EXPECT_EQ(ch.Data.FixFormula.TempFixOffset, expected.Offset);
  EXPECT_EQ(ch.Data.FixFormula.FixMulti, 1);
  EXPECT_EQ(Posted(7000), 1);
}

// The range numbers fit the formula at the ends of 12 bits: 25 · 0 - 3 = -3 and 25 · 4095 - 3 =
// 102372. Both lie outside 0 .. 65535, which adds the paragraph about the usable range.
TEST_F(CalibrationTest, Code1MessageListsTheValuesAndTheUsableRange) {
  T_Channel ch = MakeFixChannel(12);
  TFixpointResult r;
  r.ErrorCode = 1;
  r.Multi = 25;
  r.Divi = 1;
  r.Offset = -3;
  r.FixFrom = 0;
  r.FixTo = 100000;
  r.RangeFrom = -3;
  r.RangeTo = 102372;
  const std::string text = FixCalibrationErrorText(ch, r);
  const std::string head =
      "T3020000\r\rMultiplicator (-32768 to 32767):\t25\rDivisor (0 to 65535):\t\t1\r"
      "Offset (-32768 to 32767):\t-3\rFixed digits from (0 to 65535):\t0\r"
      "Fixed digits to (0 to 65535):\t100000\rRange from (0 to 65535):\t-3\r"
      "Range to (0 to 65535):\t\t102372\r\r\r\r"
      "With this calibration the channel would not work correctly in the full voltage range!\r"
      "The usable range would be from ";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find(" bar to "), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 4), " bar") << "trimmed at the end";
  r.RangeFrom = 0;
  r.RangeTo = 65535;
  // FixTo is still 100000 here, so the paragraph depends on the range alone and not on the fixed
  // digits.
  EXPECT_EQ(FixCalibrationErrorText(ch, r).find("With this"), std::string::npos);
}

// The graph reads the formula in force, so the rejected one is put there while the graph is open.
// It must come back out even when the window throws; otherwise the channel would keep a formula
// that nobody accepted.
TEST_F(CalibrationTest, FormulaInForceIsBackAfterTheGraphAlsoWhenItFails) {
  T_Channel ch = MakeFixChannel(12);
  TFixpointResult r;
  r.ErrorCode = 2;
  r.Multi = 3;
  r.Divi = 7;
  r.Offset = 11;
  SetChannelGraphWindow([](T_Channel& c) {
    EXPECT_EQ(c.Data.FixFormula.FixMulti, 3);
    EXPECT_EQ(c.Data.FixFormula.FixDivi, 7);
    EXPECT_EQ(c.Data.FixFormula.FixOffset, 11);
    throw std::runtime_error("no graph");
  });
  ui.ExpectMessage("T3050010");
  EXPECT_THROW(ShowFixCalibrationError(ch, r), std::runtime_error);
  EXPECT_EQ(ch.Data.FixFormula.FixMulti, 1);
  EXPECT_EQ(ch.Data.FixFormula.FixDivi, 1);
  EXPECT_EQ(ch.Data.FixFormula.FixOffset, 0);
}



struct GraphRow {
  const char* what;
  int resolution;
  TCalibration cal;
  std::size_t points;
};

// The digits of the width are plotted one by one, 2^12 = 4096 for 12 bits, and 65536 is the limit
// for wider channels and also for width 0. A constant channel gets two more points after its last
// digit, so 4098.
TEST(ChannelGraphTest, OnePointPerDigitUpTo65536) {
  const GraphRow rows[] = {
      {"12 bit", 12, {1, 0, 0, 1}, 4096},   {"16 bit", 16, {1, 0, 0, 1}, 65536},
      {"24 bit", 24, {1, 0, 0, 1}, 65536},  {"32 bit", 32, {1, 0, 0, 1}, 65536},
      {"width 0", 0, {1, 0, 0, 1}, 65536},  {"constant 12 bit", 12, {0, 7, 0, 1}, 4098},
  };
  for (const auto& r : rows) {
    T_Channel ch;
    ch.Data.Status.Resolution = r.resolution;
    ch.Data.Calc.Calibration = r.cal;
    ch.Data.Name.Name = "G";
    ch.Data.Name.Dimension = "mm";
    const TChannelGraphData d = ChannelGraphData(ch);
    ASSERT_EQ(d.Points.size(), r.points) << r.what;
    EXPECT_EQ(d.Points.front().X, 0) << r.what;
    EXPECT_EQ(d.Title, "G");
    EXPECT_EQ(d.LeftTitle, "Value [mm]");
  }
  T_Channel constant;
  constant.Data.Status.Resolution = 12;
  constant.Data.Calc.Calibration = {0, 7, 0, 1};
  const auto d = ChannelGraphData(constant);
  EXPECT_EQ(d.Points[4096].X, 4096);
  // The two extra points lie a tenth above and below the constant: 7 · 1.1 = 7.7 and 7 · 0.9 =
  // 6.3. For a constant 0 both are 0 again.
  EXPECT_FLOAT_EQ(static_cast<float>(d.Points[4096].Y), 7.7f);
  EXPECT_EQ(d.Points[4097].X, 4097);
  EXPECT_FLOAT_EQ(static_cast<float>(d.Points[4097].Y), 6.3f);
  constant.Data.Calc.Calibration = {0, 0, 0, 1};
  const auto flat = ChannelGraphData(constant);
  EXPECT_EQ(flat.Points[4096].Y, 0);
  EXPECT_EQ(flat.Points[4097].Y, 0) << "a constant 0 stays flat";
}

// GotFixFormula decides whether the formula counts: with the same numbers in the record, digit 100
// plots as 100 without the flag and as 2 · 100 + 5 = 205 with it.
TEST(ChannelGraphTest, FixpointChannelPlotsThroughItsFixFormula) {
  T_Channel ch;
  ch.Data.Status.Resolution = 12;
  ch.Data.Calc.Calibration = {1, 0, 0, 1};
  ch.Data.FixFormula.FixMulti = 2;
  ch.Data.FixFormula.FixDivi = 1;
  ch.Data.FixFormula.FixOffset = 5;
  const auto plain = ChannelGraphData(ch);
  EXPECT_EQ(plain.Points[100].Y, 100) << "without a fix formula in use, the digits themselves";
  ch.Data.FixFormula.GotFixFormula = true;
  const auto fix = ChannelGraphData(ch);
  TLoggerChannel probe = ch.Data;
  // Checked against the shared function and against the plain number, so an error made in both the
  // graph and the function would still be noticed.
  EXPECT_EQ(fix.Points[100].Y, ApplyFixFormula16(probe, 100));
  EXPECT_EQ(fix.Points[100].Y, 205);
}


}  // namespace ChannelCalibrationTestFile
