/*
 * Checks the calculations on channel records and the channel and container objects around them:
 * calibration, integer and fixpoint formulas, digit ranges, sorting, display masks, filtering,
 * lookup and naming. Small builders set up just the fields a formula reads, and tables of cases
 * pin the results at limits and rounding points. For the fixpoint inversion and overflow tests,
 * two slow reference searches try each digit value in turn, and the library's answers must agree
 * with them over random formulas. Several functions write into the record they are given, so the
 * order of calls within a test matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "settings/ChannelFunctions.h"
#include "tests/settings/LogCapture.h"

namespace ChannelFunctionsTestFile {

using ::testing::HasSubstr;


// Bit 0 of DataType marks signed values, and it decides both the 16-bit range and the neutral
// offset of the formula. The temporary formula fields are not set here; tests that need them set
// them themselves.
TLoggerChannel Fix(std::int32_t multi, std::int32_t divi, std::int32_t offset, std::int32_t resolution, bool isSigned) {
  TLoggerChannel c;
  c.Status.Resolution = resolution;
  c.Calc.DataType = isSigned ? 1 : 0;
  c.Calc.GotDataType = true;
  c.FixFormula.FixMulti = multi;
  c.FixFormula.FixDivi = divi;
  c.FixFormula.FixOffset = offset;
  return c;
}

// The search as the device software states it: every digit value in turn.
std::uint32_t InvertByWalking(TLoggerChannel c, std::int64_t value, bool useMax) {
  // The highest digit value, for example 4095 at 12 bits. The walk takes 2^Resolution steps, so
  // callers keep the resolution at 20 bits or below.
  const std::int64_t max = (std::int64_t{1} << c.Status.Resolution) - 1;
  for (std::int64_t i = 0; i <= max; ++i) {
    // Works on the by-value copy of the channel, because this call replaces a divisor of 0 by 1 in
    // the record.
    const std::uint16_t v = ApplyFixFormula16(c, static_cast<std::uint32_t>(i));
    // Signed channels compare the low 16 bits, so -1 matches 0xFFFF. Unsigned ones compare the
    // full number, so a negative value or one above 65535 finds no digit.
    if ((c.Calc.DataType & 1) ? v == (value & 0xFFFF) : v == value) return static_cast<std::uint32_t>(i & 0xFFFF);
  }
  return useMax ? static_cast<std::uint32_t>(max) : 0;
}

// The reference for FixFormulaOverflows: it uses the unwrapped 64-bit result, since the 16-bit
// variant would hide the overflow being looked for.
bool OverflowsByWalking(const TLoggerChannel& c) {
  const TFixFormula& f = c.FixFormula;
  const bool s = c.Calc.DataType & 1;
  // The neutral formula counts as free of overflow at any resolution. At 20 bits the walk itself
  // would reach 65536 and say otherwise, so this test has to come first.
  if (f.FixMulti == 1 && f.FixDivi == 1 && f.FixOffset == (s ? -0x8000 : 0)) return false;
  const std::int64_t max = (std::int64_t{1} << c.Status.Resolution) - 1;
  for (std::int64_t i = 0; i <= max; ++i) {
    const std::int64_t v = ApplyFixFormula(c, static_cast<std::uint32_t>(i));
    if (s ? (v > 0x7FFF || v < -0x8000) : (v > 0xFFFF || v < 0)) return true;
  }
  return false;
}

TLoggerChannel WithCalibration(float m1, float m2, float d1, float d2) {
  TLoggerChannel c;
  c.Calc.Calibration = {m1, m2, d1, d2};
  return c;
}


TEST(ChannelFunctions, ClearedRecordDefaults) {
  std::uint32_t cell = 0;
  TLoggerChannel c;
  // The pointer to the value cell must survive the clearing, or the record would lose its link to
  // its current value. P1 is set beforehand to show that ordinary fields do go back to their
  // defaults.
  c.Status.LastValue = &cell;
  c.Params.P1 = 5;
  ClearLoggerChannel(c, 250);
  EXPECT_EQ(c.Name.Name, "unknown ");
  EXPECT_EQ(c.Name.Name.size(), 8u);
  EXPECT_EQ(c.Status.Resolution, 12);
  EXPECT_EQ(c.Status.MainSampling, 250);
  EXPECT_EQ(c.Status.LastValue, &cell);
  EXPECT_EQ(c.User.Storage, 2);
  EXPECT_EQ(c.User.StorageType, "U");
  EXPECT_EQ(c.User.DummyStr, "Zorq");
  EXPECT_EQ(c.Format.Format.Pre, 5);
  EXPECT_EQ(c.Format.Format.Post, 1);
  EXPECT_EQ(c.Params.P1, 0);
  EXPECT_TRUE(CalibrationIsEmpty(c.Calc.Calibration));
}

// The type is a bit mask whose names are joined by blanks: 0x80C is 0x800 + 8 + 4 and gives three
// names. Bit 0x200 has no name and reads like an empty mask. Bits 0x1000 and 0x2000 together join
// without a blank.
TEST(ChannelFunctions, ChannelTypeText) {
  struct Case {
    std::int32_t typ;
    const char* text;
  } cases[] = {{0x200, "unknown type"}, {0, "unknown type"},     {0x3, "Digital Analog"}, {0x440, "Memory Output"},
               {0x3000, "PIDPID_2"},    {0x1100, "Calc PID"},      {0x80C, "CAN In CAN Out Alarm"}};
  for (const Case& c : cases) EXPECT_EQ(ChannelTypeText(c.typ), c.text) << c.typ;
}

TEST(ChannelFunctions, CalibratedAndUncalibratedValues) {
  // Forward: (2 x 7 + 1) / 4 = 3.75. Back: (3.75 x 4 - 1) / 2 = 7.
  const TCalibration c{2.0f, 1.0f, 0.0f, 4.0f};
  EXPECT_DOUBLE_EQ(CalibratedValue(c, 7), 15.0 / 4);
  EXPECT_DOUBLE_EQ(UncalibratedValue(c, 15.0 / 4), 7);
  EXPECT_FLOAT_EQ(CalibratedValueSingle(c, 7.0f), 3.75f);
  EXPECT_EQ(CalibratedValue({1, 1, 0, 0}, 3), 0.0) << "no division by zero";
  // With M1 at 0 each input gives the same result, so there is nothing to invert and 0 is
  // returned. Such a constant calibration still does not count as empty.
  EXPECT_EQ(UncalibratedValue({0, 1, 0, 1}, 3), 0.0);
  EXPECT_TRUE(CalibrationIsEmpty({0, 0, 1, 1}));
  EXPECT_TRUE(CalibrationIsEmpty({1, 1, 0, 0}));
  EXPECT_FALSE(CalibrationIsEmpty({0, 1, 0, 1}));
}

// The slope M1/D2 becomes the integer fraction Multi/Divi, and Offset is -M2/M1, taken off before
// multiplying: M1 2 and M2 -20 give 2/1 and offset 10. Slopes out of reach end at 32767/1 or
// 1/65535, and 1e-7 falls to 0/1. For 6, 3, 2 the offset would be -0.5 and becomes 0.
TEST(ChannelFunctions, CalibrationToMultiDivi) {
  struct Case {
    float m1, m2, d2;
    std::int32_t multi, divi, offset;
  } cases[] = {
      {2, 0, 1, 2, 1, 0},        {0.5f, 0, 1, 1, 2, 0},       {1e-7f, 5, 1, 0, 1, 0},     {-3, 0, 1, -3, 1, 0},
      {2, -20, 1, 2, 1, 10},     {1, 0, 0, 1, 1, 0},          {0.1f, 0, 1, 1, 10, 0},     {6, 6, 2, 3, 1, -1},      {6, 3, 2, 3, 1, 0},
      {1.5f, 0, 1, 3, 2, 0},     {100000, 0, 1, 32767, 1, 0}, {1e-5f, 0, 1, 1, 65535, 0},
  };
  for (const Case& k : cases) {
    TLoggerChannel c = WithCalibration(k.m1, k.m2, 0, k.d2);
    CalibrationToMultiDivi(c, false);
    EXPECT_EQ(c.Calc.Multi, k.multi) << k.m1 << "/" << k.d2;
    EXPECT_EQ(c.Calc.Divi, k.divi) << k.m1 << "/" << k.d2;
    EXPECT_EQ(c.Calc.Offset, k.offset) << k.m1 << "/" << k.d2;
    EXPECT_NE(c.Calc.Divi, 0);
  }
  // A calibration with D1 set has no integer form; nothing changes.
  TLoggerChannel d = WithCalibration(1, 0, 1, 1);
  // A marker that differs from the 1 a conversion would give, so an untouched record can be told
  // from a converted one.
  d.Calc.Multi = 7;
  CalibrationToMultiDivi(d, false);
  EXPECT_EQ(d.Calc.Multi, 7);
}

TEST(ChannelFunctions, UnreachableSlopesAndBigOffsetsAreLoggedNotDropped) {
  LogCapture log;
  std::vector<std::string> shown;
  SetUserMessageProc([&shown](std::string_view t) { shown.emplace_back(t); });
  TLoggerChannel tiny = WithCalibration(1e-5f, 0, 0, 1);
  tiny.Name.Name = "tiny";
  CalibrationToMultiDivi(tiny, false);
  TLoggerChannel steep = WithCalibration(-50000, 0, 0, 1);
  steep.Name.Name = "steep";
  CalibrationToMultiDivi(steep, false);
  EXPECT_EQ(steep.Calc.Multi, -32767);
  EXPECT_EQ(steep.Calc.Divi, 1);
  // Slope 1 with M2 40000 needs an offset of -40000, below the signed 16-bit minimum. The formula
  // then falls to 0/1, unlike a steep slope, which is only limited.
  TLoggerChannel offset = WithCalibration(1, 40000, 0, 1);
  offset.Name.Name = "offset";
  CalibrationToMultiDivi(offset, false);
  EXPECT_EQ(offset.Calc.Multi, 0);
  EXPECT_EQ(offset.Calc.Divi, 1);
  EXPECT_TRUE(shown.empty()) << "no message unless asked for";
  CalibrationToMultiDivi(offset, true);
  EXPECT_EQ(shown, (std::vector<std::string>{"The offset is too big for 16-bit calculation!\rUse a smaller offset."}));
  // The callback holds a reference to the local list, so it must be removed before the test ends.
  // Doing it ahead of the ASSERT also covers an early return from there.
  SetUserMessageProc(nullptr);
  const auto lines = log.Lines();
  // One line each for tiny and steep and two for offset, because its second call logs again in
  // addition to showing the message.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[0], HasSubstr("tiny"));
  EXPECT_THAT(lines[0], HasSubstr("1/65535"));
  EXPECT_THAT(lines[1], HasSubstr("32767/1"));
  EXPECT_THAT(lines[2], HasSubstr("offset"));
}

TEST(ChannelFunctions, MultiDiviToCalibrationAndOffsetCalibration) {
  TLoggerChannel c;
  c.Calc.Multi = 3;
  c.Calc.Divi = 2;
  c.Calc.Offset = 10;
  MultiDiviToCalibration(c);
  // (x - 10) x 3 / 2 equals (3x - 30) / 2, hence M2 = -30.
  EXPECT_EQ(c.Calc.Calibration, (TCalibration{3, -30, 0, 2}));

  T_Channel ch;
  ch.Data.Calc.Calibration = {2, 0, 0, 1};
  ch.SetValue(100);
  // The slope stays and only M2 moves: 2 x 100 + M2 = 50 gives -150, which is offset 75 in the
  // integer form, and (100 - 75) x 2 is 50 again.
  ASSERT_TRUE(CalibrateChannelOffset(ch, 50));
  EXPECT_DOUBLE_EQ(CalibratedValue(ch.Data.Calc.Calibration, 100), 50);
  EXPECT_EQ(ch.Data.Calc.Multi, 2);
  EXPECT_EQ(ch.Data.Calc.Offset, 75);
  ch.Data.Status.Mode = 2;
  EXPECT_FALSE(CalibrateChannelOffset(ch, 0));
  // Given the raw value directly, the adjustment works even in the mode that was just refused: 2 x
  // 10 + M2 = 0 gives M2 = -20.
  CalibrateChannelOffsetAt(ch.Data, 0, std::int64_t{10});
  EXPECT_DOUBLE_EQ(CalibratedValue(ch.Data.Calc.Calibration, 10), 0);
}

TEST(ChannelFunctions, FixFormulaArithmetic) {
  TLoggerChannel c = Fix(3, 2, -5, 16, false);
  // The division truncates before the offset is added: 21 / 2 = 10, then 10 - 5 = 5.
  EXPECT_EQ(ApplyFixFormula(c, 7), 7 * 3 / 2 - 5);
  // (5 + 5) x 2 / 3 truncates to 6, although 7 was the digit value that gave 5: forward and back
  // need not return to the start.
  EXPECT_EQ(InvertFixFormula(c, 5), 6u);
  // The 16-bit form multiplies by the slope scaled by 65536, here 1.5 x 65536 = 98304, and shifts
  // it back: 49152 - 5 = 49147.
  EXPECT_EQ(ApplyFixFormula16(c, 0x8000), (((0x8000ll * 98304) >> 16) - 5) & 0xFFFF);
  TLoggerChannel zero = Fix(0, 0, 4, 16, false);
  EXPECT_EQ(ApplyFixFormula(zero, 9), 0);
  EXPECT_EQ(InvertFixFormula(zero, 9), 0u);
  // This call repairs the divisor in the record itself, so the two checks for a divisor of 0 have
  // to run before it.
  ApplyFixFormula16(zero, 1);
  EXPECT_EQ(zero.FixFormula.FixDivi, 1) << "a divisor of 0 becomes 1";
  TLoggerChannel reset = Fix(5, 5, 5, 16, true);
  ResetFixFormula(reset);
  // An offset of -0x8000 maps the digits 0 to 65535 onto -32768 to 32767, the whole signed range,
  // so the reset formula cannot overflow at 16 bits.
  EXPECT_EQ(reset.FixFormula.FixOffset, -0x8000);
  EXPECT_EQ(reset.FixFormula.TempFixMulti, 1);
  EXPECT_FALSE(FixFormulaOverflows(reset));
}

// Compares the inversion with the walk for negative multipliers, the case that needs a search. The
// fixed seed keeps the random engine's sequence the same on each run.
TEST(ChannelFunctions, InvertFixFormulaAnyMatchesTheDigitWalkUpTo20Bits) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> multi(-40000, -1), divi(0, 70000), offset(-70000, 70000), res(0, 20), value(-70000, 70000);
  int matched = 0;
  for (int n = 0; n < 400; ++n) {
    TLoggerChannel c = Fix(multi(rng), divi(rng), offset(rng), res(rng), n % 2 == 0);
    std::int64_t v = value(rng);
    // Purely random targets would rarely be hit, so each third one is computed from a digit below
    // 1000. At low resolutions that digit may lie outside the channel's range, and then the
    // fallback is expected.
    if (n % 3 == 0) v = ApplyFixFormula16(c, static_cast<std::uint32_t>(rng() % 1000));  // a value that occurs
    const bool useMax = n % 5 == 0;
    // Separate copies keep anything one search writes into the record, such as a repaired divisor,
    // from reaching the other.
    TLoggerChannel a = c, b = c;
    const std::uint32_t expected = InvertByWalking(a, v, useMax);
    EXPECT_EQ(InvertFixFormulaAny(b, v, useMax), expected)
        << c.FixFormula.FixMulti << "/" << c.FixFormula.FixDivi << "/" << c.FixFormula.FixOffset << " res "
        << c.Status.Resolution << " value " << v;
    // Counts the cases whose answer differs from the fallback. A real hit on the fallback digit
    // itself is not counted, so the number is a lower bound.
    matched += expected != (useMax ? (1u << c.Status.Resolution) - 1 : 0u);
  }
  EXPECT_GT(matched, 100) << "the cases must include values that are found";
  // A non-negative multiplier inverts directly.
  TLoggerChannel p = Fix(2, 1, 0, 16, false);
  EXPECT_EQ(InvertFixFormulaAny(p, 10, true), 5u);
  // 32-bit channels are not walked.
  TLoggerChannel wide = Fix(-1, 1, 0, 32, false);
  // Digit 1 gives -1, which is 0xFFFF in 16 bits. Walking up to 2^32 digits would take far too
  // long in general.
  EXPECT_EQ(InvertFixFormulaAny(wide, 0xFFFF, false), 1u);
}

TEST(ChannelFunctions, FixFormulaOverflowsMatchesTheDigitWalkUpTo20Bits) {
  std::mt19937 rng(11);
  // The offsets reach past both ends of the signed and the unsigned range, so that overflow occurs
  // on either side. Divisors of 0 and below are included.
  std::uniform_int_distribution<int> multi(-5, 5), divi(-3, 8), offset(-0x9000, 0x11000), res(0, 20);
  int overflowing = 0;
  for (int n = 0; n < 300; ++n) {
    const TLoggerChannel c = Fix(multi(rng), divi(rng), offset(rng), res(rng), n % 2 == 1);
    EXPECT_EQ(FixFormulaOverflows(c), OverflowsByWalking(c))
        << c.FixFormula.FixMulti << "/" << c.FixFormula.FixDivi << "/" << c.FixFormula.FixOffset << " res "
        << c.Status.Resolution;
    overflowing += OverflowsByWalking(c);
  }
  // With both bounds, a function that gave the same answer for each of the 300 cases could not
  // pass.
  EXPECT_GT(overflowing, 50);
  EXPECT_LT(overflowing, 250);
  EXPECT_FALSE(FixFormulaOverflows(Fix(1, 1, 0, 16, false)));
  // Signed with offset 0, the digit 65535 exceeds 32767; the same formula is neutral for an
  // unsigned channel.
  EXPECT_TRUE(FixFormulaOverflows(Fix(1, 1, 0, 16, true)));
  EXPECT_TRUE(FixFormulaOverflows(Fix(1, 1, 1, 32, false)));
}

TEST(ChannelFunctions, CalcFixpointFormula) {
  TLoggerChannel c = Fix(1, 1, 0, 16, false);
  c.FixFormula.TempFixMulti = c.FixFormula.TempFixDivi = 1;
  c.Calc.Calibration = {2, 0, 0, 2};  // normalised to 1/0/0/1 first
  TFixpointResult r;
  // Digits 0 to 1000 shall show 100 to 600: the slope is 500 / 1000 = 1/2 and the offset 100, so
  // digit 1000 gives 500 + 100. The result also goes into the temporary formula fields.
  ASSERT_TRUE(CalcFixpointFormula(c, 100, 600, 0, 1000, r));
  EXPECT_EQ(c.Calc.Calibration, (TCalibration{1, 0, 0, 1}));
  EXPECT_EQ(r.ErrorCode, 0);
  EXPECT_EQ(r.Multi, 1);
  EXPECT_EQ(r.Divi, 2);
  EXPECT_EQ(r.Offset, 100);
  EXPECT_EQ(r.FixFrom, 100);
  EXPECT_EQ(r.FixTo, 600);
  EXPECT_EQ(r.RangeFrom, 100);
  EXPECT_EQ(r.RangeTo, 32768 + 100);  // 65535 / 2 = 32767.5 rounds to the even 32768
  EXPECT_EQ(c.FixFormula.TempFixMulti, 1);
  EXPECT_EQ(c.FixFormula.TempFixDivi, 2);
  EXPECT_EQ(c.FixFormula.TempFixOffset, 100);

  TLoggerChannel small = Fix(1, 1, 0, 8, false);
  small.FixFormula.TempFixMulti = small.FixFormula.TempFixDivi = 1;
  small.Calc.Calibration = {1, 0, 0, 1};
  // The slope 10 / 80 is 1/8, which leaves an 8-bit channel only 32 distinct results.
  EXPECT_FALSE(CalcFixpointFormula(small, 0, 10, 0, 80, r));
  EXPECT_EQ(r.ErrorCode, 2) << "256 / 8 steps are too few";
  EXPECT_EQ(small.FixFormula.TempFixDivi, 1) << "unchanged on failure";

  TLoggerChannel negative = Fix(1, 1, 0, 16, false);
  negative.FixFormula.TempFixMulti = negative.FixFormula.TempFixDivi = 1;
  negative.Calc.Calibration = {1, 0, 0, 1};
  // An unsigned channel cannot represent the lower limit -10, which gives a different error code
  // from too coarse a resolution.
  EXPECT_FALSE(CalcFixpointFormula(negative, -10, 600, 0, 1000, r));
  EXPECT_EQ(r.ErrorCode, 1);
}

TEST(ChannelFunctions, DigitsAndRanges) {
  TLoggerChannel c;
  c.Calc.DataType = 1;
  struct Case {
    std::int32_t res;
    std::uint32_t digits;
    std::int64_t value;
  } cases[] = {{8, 0xFF, -1}, {8, 0x7F, 127}, {12, 0xFFFF, -1}, {16, 0x8000, -32768}, {32, 0xFFFFFFFF, -1}, {0, 0xFF, 0xFF}};
  for (const Case& k : cases) {
    c.Status.Resolution = k.res;
    EXPECT_EQ(SignExtendDigits(c, k.digits), k.value) << k.res;
  }
  c.Calc.DataType = 0;
  EXPECT_EQ(SignExtendDigits(c, 0xFF), 0xFF);
  c.Status.Resolution = 12;
  EXPECT_EQ(ChannelMaxDigits(c), 4095);
  c.Status.Resolution = 32;
  EXPECT_EQ(ChannelMaxDigits(c), 0xFFFFFFFFll);
  for (auto [p1, range] : {std::pair{0x30, 20.0f}, {0x10, 10.0f}, {0x20, 5.0f}, {0, 5.0f}}) {
    c.Params.P1 = p1;
    EXPECT_EQ(AnalogInputRange(c), range);
  }
  // Mode and SubTyp are judged together: Mode 63 fails with SubTyp 64 but passes with SubTyp 63.
  c.Status.Mode = 64;
  c.Status.SubTyp = 64;
  EXPECT_TRUE(IsEditableChannel(c));
  c.Status.Mode = 63;
  EXPECT_FALSE(IsEditableChannel(c));
  c.Status.SubTyp = 63;
  EXPECT_TRUE(IsEditableChannel(c));
}

TEST(ChannelFunctions, CompensationTests) {
  TLoggerChannel c;
  c.TempCorrection = {0, 0xFFFF, 0, 0, true};
  EXPECT_TRUE(TempCorrectionIsUnset(c));
  c.TempCorrection.GotTempCorrection = false;
  EXPECT_FALSE(TempCorrectionIsUnset(c));
  // One component at 0xFFFF and the others at 0 is a unit axis; two at 0xFFFF are not.
  c.AccCompensation = {true, 0, 0xFFFF, 0};
  EXPECT_TRUE(AccCompensationIsUnitAxis(c));
  c.AccCompensation = {true, 0xFFFF, 0xFFFF, 0};
  EXPECT_FALSE(AccCompensationIsUnitAxis(c));

  T_Channels a, b;
  a.SetLength(2);
  b.SetLength(2);
  for (T_Channels* set : {&a, &b}) {
    (*set)[0]->Data.Status.Typ = ChTypAnalog;
    (*set)[1]->Data.Status.Typ = ChTypAnalog;
    (*set)[1]->Data.AccCompensation = {true, 1, 2, 3};
  }
  EXPECT_FALSE(AccCompensationChanged(a, b));
  b[1]->Data.AccCompensation.CompY = 5;
  EXPECT_TRUE(AccCompensationChanged(a, b));
  b[1]->Data.AccCompensation = {true, 0xFFFF, 0, 0};  // a unit axis is no calibration
  EXPECT_FALSE(AccCompensationChanged(a, b));
}

TEST(ChannelFunctions, SortChannelsWideFirstIsStable) {
  T_Channels ch;
  ch.SetLength(5);
  const std::int32_t res[] = {8, 32, 16, 24, 32};
  for (int i = 0; i < 5; ++i) ch[i]->Data.Status.Resolution = res[i];
  ch[4]->Data.Status.Typ = ChTypCanIn;
  ch[4]->Data.Params.P2 = 8 << 8;  // an 8-bit signal in a 32-bit channel
  TChannelArray array;
  // A type mask of 0 selects nothing, so the array is filled by hand below.
  CollectChannelsByTyp(ch, 0, array);
  EXPECT_TRUE(array.empty());
  for (int i = 0; i < 5; ++i) array.push_back(ch[i]);
  // Sorting works in place, so the second run needs a copy still in the original order.
  TChannelArray plain = array;
  // The result is the number of channels above 16 bits, now at the front: 32, 24 and 32. Both
  // groups keep their inner order. With true, the CAN input is judged by its 8-bit signal and
  // moves to the back, leaving two.
  EXPECT_EQ(SortChannelsWideFirst(plain, false), 3);
  EXPECT_EQ(plain, (TChannelArray{ch[1], ch[3], ch[4], ch[0], ch[2]}));
  EXPECT_EQ(SortChannelsWideFirst(array, true), 2);
  EXPECT_EQ(array, (TChannelArray{ch[1], ch[3], ch[0], ch[2], ch[4]}));
}

TEST(ChannelFunctions, PictureMasks) {
  struct Case {
    std::uint8_t pre, post;
    const char *hash, *zero;
  } cases[] = {{5, 1, "###.#", "##0.0"}, {3, 0, "###", "##0"}, {2, 3, "#.###", "0.000"}, {1, 0, "#", "0"}, {0, 0, "", "0"}};
  for (const Case& c : cases) {
    // The record takes Post before Pre. Pre is the whole width including the point, so 5 and 1
    // give three places, the point and one decimal. Too small a Pre still leaves one place before
    // the point, as 2 and 3 show.
    EXPECT_EQ(FormatToHashMask({c.post, c.pre}), c.hash) << int(c.pre) << "." << int(c.post);
    EXPECT_EQ(FormatToZeroMask({c.post, c.pre}), c.zero) << int(c.pre) << "." << int(c.post);
  }
  TFrmtRec f{1, 5};
  // Six digits before the point plus the point and one decimal need width 8. Without decimals 6 is
  // enough, and a later request for fewer digits does not shrink the width.
  EnsureFormatDigits(f, 6);
  EXPECT_EQ(f.Pre, 8);
  TFrmtRec g{0, 3};
  EnsureFormatDigits(g, 6);
  EXPECT_EQ(g.Pre, 6);
  EnsureFormatDigits(g, 2);
  EXPECT_EQ(g.Pre, 6);
}

TEST(ChannelFunctions, ChannelFileExtension) {
  struct Case {
    std::int32_t address, channel;
    const char* ext;
  } cases[] = {{1, 5, ".A05"},   {1, 40, ".A14"}, {2, 1, ".B01"},    {0, 5, ".A05"},  {15, 1, ".O01"},
               {0x11, 5, ".A05"}, {1, 36, ".A10"}, {1, 1295, ".AZZ"}, {1, 1296, ".B00"}, {1, 26 * 1296, ".000"}};
  // The channel number is written in two base-36 digits: 40 = 1 x 36 + 4 gives 14. From 1296 on it
  // carries into the letter, turning A into B, and past Z the letter becomes 0. Address 0 counts
  // as 1, and 0x11 gives the same letter as 1.
  for (const Case& c : cases) EXPECT_EQ(ChannelFileExtension(c.address, c.channel), c.ext) << c.address << "/" << c.channel;
}

TEST(ChannelFunctions, MovingAverageFilter) {
  TChannelFilter f(12, false, 5);
  for (std::uint32_t v : {1u, 2u, 3u}) f.SetNewValue(v);
  // Until the ring of five is full, the average covers only the values received: (1 + 2 + 3) / 3 =
  // 2.
  EXPECT_EQ(f.AktValue(), 2u);
  for (std::uint32_t v : {10u, 10u, 10u}) f.SetNewValue(v);  // ring: 10,2,3,10,10 -> 7
  EXPECT_EQ(f.AktValue(), 7u);
  TChannelFilter s(12, true, 2);
  s.SetNewValue(0xFFF);  // -1
  s.SetNewValue(0xFFD);  // -3
  // The average is kept as the signed number -2, while AktValue returns it as 12-bit digits,
  // 0xFFE.
  EXPECT_EQ(s.Wert, -2);
  EXPECT_EQ(s.AktValue(), 0xFFEu);
  TChannelFilter halves(8, false, 2);
  halves.SetNewValue(1);
  halves.SetNewValue(2);
  EXPECT_EQ(halves.AktValue(), 2u) << "1.5 rounds to the even 2";
  halves.SetNewValue(4);  // (4 + 2) / 2 = 3
  halves.SetNewValue(1);  // (4 + 1) / 2 = 2.5 -> 2
  EXPECT_EQ(halves.AktValue(), 2u);
  // A filter of length 0 keeps no values and must return 0 without dividing by its count.
  TChannelFilter none(8, false, 0);
  none.SetNewValue(5);
  EXPECT_EQ(none.AktValue(), 0u);
}

TEST(ChannelFunctions, ChannelObjectValueAndProperties) {
  T_Channel c;
  c.Data.Status.Resolution = 12;
  int calls = 0;
  c.SetChannelValueChangedProc([&calls](T_Channel&) { ++calls; });
  c.SetValue(7);
  EXPECT_EQ(*c.Data.Status.LastValue, 7u);
  EXPECT_FALSE(c.Filter) << "no filter without a sampling rate";
  c.Data.Status.Sampling = 10;
  // The filter is created by the first SetValue after a sampling rate is set. It starts with 9;
  // the earlier 7 is not part of its average.
  c.SetValue(9);
  ASSERT_TRUE(c.Filter);
  EXPECT_EQ(c.FilteredDigits(), 9u);
  EXPECT_EQ(calls, 2);

  T_Channel copy(c);
  EXPECT_EQ(copy.Data.Status.LastValue, &*copy.Data.Status.LastValue);
  EXPECT_NE(copy.Data.Status.LastValue, c.Data.Status.LastValue) << "a copy has its own value cell";
  copy.SetValue(1);
  EXPECT_EQ(c.Value(), 9u);
  EXPECT_EQ(calls, 2) << "observers do not follow a copy";

  c.SetSwitchedOn(true);
  EXPECT_EQ(c.Data.Status.Mode, 0x80);
  c.SetIsAlarm(true);
  EXPECT_FALSE(c.IsAlarm()) << "only where the sub-type allows alarms";
  c.Data.Status.SubTyp = 0x10;
  c.SetIsAlarm(true);
  EXPECT_TRUE(c.IsAlarm());
  // A calibration of 1/0/0/1 returns its input unchanged and so counts as unused; an M2 of 1 is
  // enough to make it count.
  c.Data.Calc.Calibration = {1, 0, 0, 1};
  EXPECT_FALSE(c.UseCalibration());
  c.Data.Calc.Calibration.M2 = 1;
  EXPECT_TRUE(c.UseCalibration());
  c.Data.FixFormula.GotFixFormula = true;
  EXPECT_TRUE(c.HasToBeCalibratedOverFixpoint());
  c.Data.Status.SubTyp = 0x8000;
  EXPECT_FALSE(c.HasToBeCalibratedOverFixpoint());
  // Group n is bit n - 1, so this mask holds groups 1 and 32. Numbers outside 1 to 32 are in no
  // group.
  c.Data.Diverse.InGruppen = static_cast<std::int32_t>(0x80000001u);
  EXPECT_TRUE(c.GetIsInGroup(1));
  EXPECT_TRUE(c.GetIsInGroup(32));
  EXPECT_FALSE(c.GetIsInGroup(2));
  EXPECT_FALSE(c.GetIsInGroup(0));
  EXPECT_FALSE(c.GetIsInGroup(33));
}

TEST(ChannelFunctions, ContainerNumbersAndPositions) {
  T_Channels ch;
  ch.SetLength(4);
  const std::int32_t res[] = {12, 1, 32, 0};
  for (int i = 0; i < 4; ++i) ch[i]->Data.Status.Resolution = res[i];
  ch.UpdateRaPositions();
  // Positions are byte offsets: 12 bits take 2 bytes, 1 bit takes 1 and 32 bits take 4, giving 0,
  // 2, 3 and 7. Channel numbers, in contrast, start at 1.
  EXPECT_EQ(ch.RaPosOfChannels, (std::vector<std::int32_t>{0, 2, 3, 7}));
  EXPECT_EQ(ch[3]->Data.User.ChannelNr, 4);
  EXPECT_EQ(ch[2]->Data.User.PosInRARecord, 3);
  EXPECT_EQ(ch.GetObject(4), nullptr);
  EXPECT_EQ(ch.GetObject(-1), nullptr);
  ch.InitChannelsFrom(2, 500);
  EXPECT_EQ(ch[2]->Data.User.Storage, -4);
  EXPECT_EQ(ch[3]->Data.Status.MainSampling, 500);
  EXPECT_EQ(ch[1]->Data.Status.MainSampling, 0);
  // The initialisation from index 2 on has reset this record, so the fields of a float channel can
  // only be set after it.
  ch[2]->Data.Status.Resolution = 32;
  ch[2]->Data.Calc.GotDataType = true;
  ch[2]->Data.Calc.DataType = 2;
  ch.MarkFloatChannels();
  EXPECT_EQ(ch[2]->Data.User.StorageType, "F");
  ValuePtr<T_Channels> target;
  // The empty pointer receives a new container whose channels have equal data but value cells of
  // their own, so the two sets do not share later values.
  ch.CopyChannelsTo(target);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->Count(), 4);
  EXPECT_EQ((*target)[2]->Data, ch[2]->Data);
  EXPECT_NE((*target)[2]->Data.Status.LastValue, ch[2]->Data.Status.LastValue);
  ch.SetLength(1);
  EXPECT_EQ(ch.Count(), 1);
  EXPECT_EQ(ch.RaPosOfChannels.size(), 1u);
}

TEST(ChannelFunctions, NameLookups) {
  T_Channels ch;
  ch.SetLength(4);
  const char* names[] = {"Speed", "speed", "Speed", " Oil "};
  const std::int32_t types[] = {ChTypAnalog, ChTypCanIn, ChTypDigital, ChTypAnalog};
  for (int i = 0; i < 4; ++i) {
    ch[i]->Data.Name.Name = names[i];
    ch[i]->Data.Status.Typ = types[i];
  }
  // The reference in P3 is a zero-based index: 3 is the analog channel " Oil ", which is why this
  // channel is found below for an analog reference.
  ch[1]->Data.Params.P3 = 0x10003;  // refers to channel 3 (low 16 bits)
  ch[2]->Data.Params.P3 = 2;        // to itself, a digital channel
  ch[1]->Data.User.PosInRARecord = 8;
  // With several equal names the last one wins, and case counts here: index 1 is passed over. The
  // lookups by type ignore case.
  EXPECT_EQ(ch.FindByName("Speed"), ch[2]);
  EXPECT_EQ(ch.FindByName("Spe", true), ch[2]);
  EXPECT_EQ(ch.FindByName("Spe"), nullptr);
  EXPECT_EQ(ch.FindByNameAndTyp("SPEED", ChTypAnalog | ChTypCanIn), ch[1]);
  EXPECT_EQ(ch.FindByNameAndTypAt("SPEED", ChTypAnalog | ChTypCanIn, 0), ch[0]);
  EXPECT_EQ(ch.FindByNameAndRefTyp("speed", -1, ChTypAnalog), ch[1]);
  EXPECT_EQ(ch.FindByNameAndRefTyp("speed", -1, ChTypDigital), ch[2]);
  EXPECT_EQ(ch.FindByNameAndRefTyp("speed", -1, ChTypCounter), nullptr);
  EXPECT_EQ(ch.FindByNameTypAndRaPos("SPEED", -1, 8), ch[1]);
  // No channel is at position 99, so the lookup falls back to the last one with that name. A type
  // of -1 has all bits set and admits each type here.
  EXPECT_EQ(ch.FindByNameTypAndRaPos("SPEED", -1, 99), ch[2]);
  EXPECT_EQ(ch.FindByNameAndSubTyp("Speed", 0), nullptr);
  // Unlike the object lookups, this one returns the first match. It also ignores case and outer
  // blanks, so "oil " finds " Oil ".
  EXPECT_EQ(ch.IndexOfName("speed"), 0);
  EXPECT_EQ(ch.IndexOfName("oil "), 3);
  EXPECT_EQ(ch.IndexOfName("none"), -1);
}

TEST(ChannelFunctions, MakeNamesUnique) {
  T_Channels ch;
  ch.SetLength(5);
  const char* names[] = {"EVENTTRG", "eventtrg", "Rpm", "RPM", "Rpm"};
  for (int i = 0; i < 5; ++i) {
    ch[i]->Data.Name.Name = names[i];
    ch[i]->Data.User.ChannelNr = i + 1;
    ch[i]->SetSwitchedOn(true);
  }
  ch[0]->Data.Status.Typ = ChTypEvent;
  ch[4]->SetSwitchedOn(false);  // switched-off channels keep their names
  std::string report;
  // Names are compared without regard to case. The first holder keeps its name and a later one
  // gets its channel number appended, so RPM, number 4, becomes RPM4.
  ch.MakeNamesUnique(report);
  EXPECT_EQ(ch[0]->Data.Name.Name, "EVENTTRG");
  EXPECT_EQ(ch[1]->Data.Name.Name, "eventtrg2");
  EXPECT_EQ(ch[2]->Data.Name.Name, "Rpm");
  EXPECT_EQ(ch[3]->Data.Name.Name, "RPM4");
  EXPECT_EQ(ch[4]->Data.Name.Name, "Rpm");
  EXPECT_EQ(report, "eventtrg -> eventtrg2\rRPM -> RPM4\r");
  ch[2]->Data.Name.Name = std::string(128, 'x') + "";
  ch[3]->Data.Name.Name = std::string(128, 'x');
  ch.MakeNamesUnique(report);
  // A long name is cut to 125 characters before the number is added, so the number is kept whole
  // and still tells the two apart.
  EXPECT_EQ(ch[3]->Data.Name.Name, std::string(125, 'x') + "4");
}

}  // namespace ChannelFunctionsTestFile
