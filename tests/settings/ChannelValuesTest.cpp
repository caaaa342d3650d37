/*
 * Checks the way from a channel's raw digits to its physical value, display text and mask, and the
 * way back from a value to digits. Most tests build a channel with Plain, change the few fields
 * that matter, store digits with SetValue or pass them directly, and compare the result.
 * TestSettingsServices stands in for the surroundings where a test needs an owning setting or a
 * folder for files. FilterActive is shared by the whole program, so the test that switches it on
 * has to switch it off again. The last tests cover the bytes of saved value files and the text for
 * error flags.
 */
#include "settings/ChannelValues.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>

#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Setting.h"
#include "tests/settings/TestSettingsServices.h"

namespace ChannelValuesTestFile {


// Builds a channel from the parts that decide its value. The calibration {M1, M2, D1, D2} gives
// (M1 * x + M2) / (D1 * x + D2), so the default {1, 0, 0, 1} returns the digits unchanged. Data
// type 0 is unsigned, 1 signed and 2 a float's bit pattern; GotDataType is set for the last two.
T_Channel Plain(int resolution, TCalibration calibration = {1, 0, 0, 1}, int dataType = 0) {
  T_Channel ch;
  ch.Data.Status.Resolution = resolution;
  ch.Data.Calc.Calibration = calibration;
  ch.Data.Calc.DataType = dataType;
  ch.Data.Calc.GotDataType = dataType != 0;
  // Pre counts the whole width with point and decimals: {1, 5} is "###.#".
  ch.Data.Format.Format = {1, 5};  // Post 1, Pre 5
  return ch;
}


TEST(SignedChannelDigits, WidthRules) {
  // Signed digits are extended from a width that depends on the channel. Without CAN it is the
  // resolution: 0xFFF in 12 bits is -1. A CAN channel takes the length in the high byte of P2:
  // 0x200 in 10 bits is 0x200 - 0x400 = -512. With mode 0x100 and a mask other than zero, the
  // mask's set bits count: 0x0FFF and 0xFFF0 both give 12 bits, so 0x800 is -2048. Fixpoint digits
  // stay unsigned; with sub-type 0x8000 the mode bit 0x8000 alone decides that, otherwise the
  // formula flag.
  struct Case {
    const char* what;
    int typ, subTyp, mode, resolution, p2, mask, dataType;
    bool gotFix;
    std::uint32_t digits;
    std::int64_t expected;
  } cases[] = {
      {"unsigned", 0, 0, 0, 12, 0, 0, 0, false, 0xFFF, 0xFFF},
      {"signed 12-bit", 0, 0, 0, 12, 0, 0, 1, false, 0xFFF, -1},
      {"signed 12-bit positive", 0, 0, 0, 12, 0, 0, 1, false, 0x7FF, 0x7FF},
      {"fixpoint by mode", 0, 0x8000, 0x8000, 12, 0, 0, 1, false, 0xFFF, 4095},
      {"fixpoint by formula", 0, 0, 0, 12, 0, 0, 1, true, 0xFFF, 4095},
      {"sub-type decides: no fixpoint", 0, 0x8000, 0, 12, 0, 0, 1, true, 0xFFF, -1},
      {"CAN signal length", 4, 0, 0, 16, 10 << 8, 0, 1, false, 0x200, -512},
      {"CAN low mask", 4, 0, 0x100, 16, 16 << 8, 0x0FFF, 1, false, 0x800, -2048},
      {"CAN high mask", 4, 0, 0x100, 16, 16 << 8, 0xFFF0, 1, false, 0x800, -2048},
      {"CAN zero mask: signal length", 4, 0, 0x100, 16, 10 << 8, 0, 1, false, 0x200, -512},
      {"CAN complement 0: 16 bits", 4, 0, 0x100, 16, 16 << 8, 0xFFFF, 1, false, 0x8000, -32768},
      {"CAN 32-bit low mask", 4, 0, 0x100, 32, 32 << 8, 0x00FFFFFF, 1, false, 0x800000, -8388608},
      {"CAN 32-bit high mask", 4, 0, 0x100, 32, 32 << 8, static_cast<int>(0xFFF00000), 1, false, 0x800, -2048},
      {"CAN 32-bit complement 0", 4, 0, 0x100, 32, 32 << 8, -1, 1, false, 0xFFFFFFFF, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    T_Channel ch = Plain(c.resolution, {1, 0, 0, 1}, c.dataType);
    ch.Data.Status.Typ = c.typ;
    ch.Data.Status.SubTyp = c.subTyp;
    ch.Data.Status.Mode = c.mode;
    ch.Data.Params.P2 = c.p2;
    ch.Data.Calc.MaskValue = c.mask;
    ch.Data.FixFormula.GotFixFormula = c.gotFix;
    EXPECT_EQ(SignedChannelDigits(c.digits, ch), c.expected);
  }
}

TEST(ChannelValues, PhysicalValuesByDataType) {
  TestSettingsServices services;
  T_Channel u = Plain(12, {2, 1, 0, 1});
  u.SetValue(100);
  EXPECT_DOUBLE_EQ(GetChannelValue(&u), 201);

  T_Channel s = Plain(12, {2, 1, 0, 1}, 1);
  s.SetValue(0xFFF);
  EXPECT_DOUBLE_EQ(GetChannelValue(&s), -1);  // (2 * -1 + 1)

  T_Channel f = Plain(32, {2, 1, 1, 3}, 2);
  f.SetValue(std::bit_cast<std::uint32_t>(1.0f));
  EXPECT_DOUBLE_EQ(GetChannelValue(&f), 3.0 / 4.0);  // (M1 + M2) / (D1 + D2)
  // The result is 0 and not an infinity, so a pole in the calibration never reaches the display.
  f.Data.Calc.Calibration = {1, 0, -1, 1};            // denominator 0 at 1.0
  EXPECT_EQ(GetChannelValue(&f), 0);

  const std::uint32_t bits = std::bit_cast<std::uint32_t>(-2.5f);
  // -2.5f is 0xC0200000, stored here as 0x0000C020. The words are put back only if SwapWords is
  // set and the type has bit 4 or 8; otherwise the swapped pattern itself is read as a float.
  const std::uint32_t swapped = (bits << 16) | (bits >> 16);
  struct Swap { const char* what; int typ, resolution; bool swapWords; double value; } swaps[] = {
      {"CAN in: its two words come swapped", 4, 32, true, -2.5},
      {"CAN out likewise", 8, 32, true, -2.5},
      {"CAN in and out", 0xC, 32, true, -2.5},
      {"no CAN channel: no swap", 0x10, 32, true, std::bit_cast<float>(swapped)},
      {"swap switched off", 8, 32, false, std::bit_cast<float>(swapped)},
  };
  for (const auto& c : swaps) {
    SCOPED_TRACE(c.what);
    T_Channel w = Plain(c.resolution, {1, 0, 0, 1}, 2);
    w.Data.Status.Typ = c.typ;
    w.Data.SwapWords = c.swapWords;
    w.SetValue(swapped);
    EXPECT_DOUBLE_EQ(GetChannelValue(&w), c.value);
    // The value of given digits is taken without the swap.
    EXPECT_FLOAT_EQ(GetChannelValueOfDigits(&w, bits), -2.5f);
  }

  EXPECT_EQ(GetChannelValue(nullptr), 0);
  EXPECT_EQ(GetChannelValueAsString(nullptr), "");
  T_Channel cellless = Plain(12);
  // LastValue points to the cell that holds the digits; without it the channel reads as 0, like a
  // null channel.
  cellless.Data.Status.LastValue = nullptr;
  EXPECT_EQ(GetChannelValue(&cellless), 0);
  EXPECT_EQ(GetChannelDigitsAfterTable(&cellless), 0);
}

TEST(ChannelValues, FilteredValuesWhileTheSwitchIsOn) {
  T_Channel ch = Plain(12);
  ch.Data.Status.Sampling = 10;
  ch.SetValue(0);
  ch.SetValue(10);
  EXPECT_EQ(GetChannelValue(&ch), 10);
  // Both values were stored while the switch was off, yet the filter knows them: the same channel
  // now gives 5, midway between 0 and 10.
  FilterActive = true;
  EXPECT_EQ(GetChannelValue(&ch), 5);
  // The checks above are EXPECT and not ASSERT, so this line is reached even when one fails and
  // later tests read unfiltered values.
  FilterActive = false;
}

TEST(ChannelValues, GapTablesAndSwitchedOffTablesAreCalibrated) {
  TestSettingsServices services;
  TSetting setting;
  setting.TableSetting.resize(2);
  setting.TableSetting[0].Name = "gap";
  setting.TableSetting[1].Name = "GEAR";
  setting.TableSetting[1].Typ = 0x200;
  // Only the address of this variable counts: it is the key under which the services find the
  // setting for MyLogger.
  int logger = 0;
  services.Loggers[&logger] = &setting;

  T_Channel ch = Plain(8, {3, 0, 0, 1});
  ch.Data.MyLogger = &logger;
  ch.Data.Status.Mode = 1;
  ch.SetValue(4);
  EXPECT_FALSE(ChannelUsesTable(&ch));  // table "GAP"
  // A gap table does not replace the calibration: 4 * 3 = 12. Its name is written in small letters
  // here and is recognised all the same.
  EXPECT_DOUBLE_EQ(GetChannelValue(&ch), 12);

  ch.Data.Format.TabNr = 1;
  EXPECT_TRUE(ChannelUsesTable(&ch));
  EXPECT_TRUE(ChannelUsesStringTable(&ch));
  // Bit 0 is still set, but 0x10000 overrules it although TabNr points to a real table.
  ch.Data.Status.Mode = 0x10001;  // internal linearisation: no table
  EXPECT_FALSE(ChannelUsesTable(&ch));
  ch.Data.Format.TabNr = 7;       // outside the tables: the table by name
  ch.Data.Status.Mode = 1;
  EXPECT_TRUE(ChannelUsesTable(&ch));
  EXPECT_FALSE(ChannelUsesStringTable(&ch));
  ch.Data.MyLogger = nullptr;     // no owning setting
  EXPECT_TRUE(ChannelUsesTable(&ch));
}

TEST(ChannelValues, DisplayTextWidensTheMaskUpTo20Characters) {
  T_Channel ch = Plain(32, {1, 0, 0, 1}, 2);
  ch.Data.Format.Format = {1, 3};  // "#.#"
  ch.SetValue(std::bit_cast<std::uint32_t>(1234.5f));
  const std::string wide = GetChannelValueAsString(&ch);
  // Only the digits are checked, since padding and the decimal separator are not what this test
  // fixes.
  EXPECT_EQ(wide.find('*'), std::string::npos) << wide;
  EXPECT_NE(wide.find("1234"), std::string::npos) << wide;

  // 1e30 needs 31 places before the point, more than the limit of 20, so the stars stay.
  ch.SetValue(std::bit_cast<std::uint32_t>(1e30f));
  const std::string stars = GetChannelValueAsString(&ch);
  EXPECT_EQ(stars.size(), 20u);
  EXPECT_EQ(stars.find_first_not_of("*,"), std::string::npos) << stars;
}

TEST(ChannelValues, ValueMaskCoversTheRange) {
  EXPECT_EQ(ChannelValueMask(nullptr), "#####.#");
  // The mask has room for both ends of the digit range after calibration, with the sign as one
  // place: 4095 needs four, -32768 needs six.
  T_Channel u = Plain(12);  // 0 .. 4095
  EXPECT_EQ(ChannelValueMask(&u), "####.#");
  T_Channel s = Plain(16, {1, 0, 0, 1}, 1);  // -32768 .. 32767
  EXPECT_EQ(ChannelValueMask(&s), "######.#");
  // The slope is negative, so the highest digits give the lowest value: 255 becomes -255. Without
  // the exchange the width would be taken from the wrong ends.
  T_Channel n = Plain(8, {-1, 0, 0, 1});  // -255 .. 0, ends exchanged
  EXPECT_EQ(ChannelValueMask(&n), "####.#");
  // The widened format is for the returned mask only and must not be written back to the channel.
  EXPECT_EQ(n.Data.Format.Format, (TFrmtRec{1, 5}));  // the channel keeps its format
  // A float channel's digits are bit patterns, not a range: its own format.
  T_Channel f = Plain(32, {1, 0, 0, 1}, 2);
  EXPECT_EQ(ChannelValueMask(&f), "###.#");
  T_Channel u32 = Plain(32);  // 0 .. 4294967295: ten digits
  EXPECT_EQ(ChannelValueMask(&u32), "##########.#");
}

// The text a field shows reads back as the digits it was made from: seven
// significant digits where they do, more where they would not.
TEST(ChannelValues, FieldTextReadsBackAsItsDigits) {
  // With seven significant digits 12345678 would become 12345680, the text of its neighbour, so
  // one more is needed. In the last row 0xFFF6 is -10 and 0.1f is slightly more than 0.1; seven
  // digits give "-1", which still reads back as -10.
  const struct Row {
    const char* what;
    int resolution;
    TCalibration calibration;
    int dataType;
    std::int64_t digits;
    const char* text;
  } rows[] = {
      {"eight digits of a 32-bit count", 32, {1, 0, 0, 1}, 0, 12345678, "12345678"},
      {"its even neighbour", 32, {1, 0, 0, 1}, 0, 12345680, "12345680"},
      {"seven digits", 32, {1, 0, 0, 1}, 0, 1234567, "1234567"},
      // 0.5 * 100 + 10.
      {"half units over 10", 16, {0.5f, 10, 0, 1}, 0, 100, "60"},
      // 1234 digits over an offset of ten million.
      {"eight digits by the offset", 16, {1, 10000000, 0, 1}, 0, 1234, "10001234"},
      {"signed", 16, {0.1f, 0, 0, 1}, 1, 0xFFF6, "-1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    T_Channel ch = Plain(r.resolution, r.calibration, r.dataType);
    EXPECT_EQ(ChannelValueFieldText(&ch, r.digits), r.text);
  }
}

TEST(ChannelValues, DigitsOfValues) {
  T_Channel ch = Plain(12, {2, 0, 0, 1});
  EXPECT_EQ(GetDigitsOfChannelValue(&ch, 7), 4);  // 3.5 rounds to even
  EXPECT_EQ(GetDigitsOfChannelValue(&ch, 5), 2);  // 2.5 too
  ch.SetValue(9);
  // No table is in use here, so the stored digits come back as they are.
  EXPECT_EQ(GetChannelDigitsAfterTable(&ch), 9);

  // Digits in the channel's own range; unsigned 32-bit digits above
  // Integer travel as their bit pattern.
  struct Case { const char* what; int dataType; float value; std::int32_t digits; } cases[] = {
      {"unsigned: 3e9 is 0xB2D05E00", 0, 3e9f, static_cast<std::int32_t>(0xB2D05E00u)},
      {"unsigned: 0xFFFFFF00", 0, 4294967040.0f, -256},
      {"unsigned: beyond 2^32 - 1", 0, 4294967296.0f, 0},
      {"unsigned: 2^31 - 128", 0, 2147483520.0f, 2147483520},
      {"signed: 3e9 does not fit", 1, 3e9f, 0},
      {"signed: -2^31", 1, -2147483648.0f, std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The calibration leaves values unchanged, so only the range matters. 4294967040 is 2^32 - 256
    // and returns as -256 in the signed result; a value outside the channel's range gives 0.
    T_Channel wide = Plain(32, {1, 0, 0, 1}, c.dataType);
    EXPECT_EQ(GetDigitsOfChannelValue(&wide, c.value), c.digits);
  }
}

TEST(AdjustFixOffset, MovesTheOffsetWithinSixteenBits) {
  T_Channel ch = Plain(16, {1, 0, 0, 1});
  ch.Data.Calc.Multi = 1;
  ch.Data.Calc.Divi = 1;
  ch.Data.FixFormula.FixOffset = 100;
  // The offset moves by the difference of the two values, here with a step of 1: 100 + (30 - 10) =
  // 120. TempFixOffset has to follow.
  EXPECT_TRUE(AdjustFixOffset(ch, 10, 30));  // 20 more
  EXPECT_EQ(ch.Data.FixFormula.FixOffset, 120);
  EXPECT_EQ(ch.Data.FixFormula.TempFixOffset, 120);

  // 120 + 39880 exceeds 32767. A refused move leaves both offsets as they were, so the next step
  // starts from 120 again.
  EXPECT_FALSE(AdjustFixOffset(ch, 0, 39880));  // would move it to 40000
  EXPECT_EQ(ch.Data.FixFormula.FixOffset, 120);
  EXPECT_EQ(ch.Data.FixFormula.TempFixOffset, 120);

  ch.Data.Calc.Multi = 0;  // the calibration gives the step
  ch.Data.Calc.Calibration = {2, 0, 0, 1};
  EXPECT_TRUE(AdjustFixOffset(ch, 0, 10));  // 10 / 2
  EXPECT_EQ(ch.Data.FixFormula.FixOffset, 125);
}

TEST(RecalcDigitsAfterFormulaChange, KeepsThePhysicalValue) {
  const TCalibration old{2, 0, 0, 1}, now{4, 0, 0, 1};
  // 10 digits meant 2 * 10 = 20 before, and 20 / 4 = 5 digits mean the same now.
  EXPECT_EQ(RecalcDigitsAfterFormulaChange(10, old, now), 5);
  EXPECT_EQ(RecalcDigitsAfterFormulaChange(10, old, {0, 0, 0, 0}), 0);  // degenerate: 0
  // Failures keep the old digits: an infinite value, and digits beyond Integer.
  EXPECT_EQ(RecalcDigitsAfterFormulaChange(10000, {1e38f, 0, 0, 1}, now), 10000);
  // 1000 / 1e-9 is 1e12, far above 2147483647.
  EXPECT_EQ(RecalcDigitsAfterFormulaChange(1000, {1, 0, 0, 1}, {1e-9f, 0, 0, 1}), 1000);
  // Large digits keep every unit: the same value under a changed form.
  struct Case { std::int32_t digits; TCalibration from, to; std::int32_t expected; } cases[] = {
      {100000001, {1, 0, 0, 1}, {2, 0, 0, 2}, 100000001},
      {2147483583, {1, 0, 0, 1}, {2, 0, 0, 2}, 2147483583},
      {-2147483583, {1, 0, 0, 1}, {2, 0, 0, 2}, -2147483583},
      {100000001, {2, 0, 0, 1}, {1, 0, 0, 1}, 200000002},
  };
  // A float holds 24 significant bits, so 100000001 would turn into 100000000 in single precision.
  // {2, 0, 0, 2} is the same line as {1, 0, 0, 1} and must return the digits exactly.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(RecalcDigitsAfterFormulaChange(c.digits, c.from, c.to), c.expected);
  }

  TSetting before, after;
  before.ChannelSetting.emplace().SetLength(2);
  // One channel more than before: the third has no old calibration to convert from.
  after.ChannelSetting.emplace().SetLength(3);
  for (int i = 0; i < 2; ++i) {
    auto& o = before.ChannelSetting->GetObject(i)->Data;
    o.Calc.Calibration = old;
    o.Params.MinWarn = 10;
    o.Params.MaxWarn = 20;
    // Differs from the old limit on purpose: channel 0 must get 5, computed from the old 10 and
    // not from this 1, while channel 1 keeps the 1 because its calibration did not change.
    after.ChannelSetting->GetObject(i)->Data.Params.MinWarn = 1;
  }
  after.ChannelSetting->GetObject(0)->Data.Calc.Calibration = now;
  after.ChannelSetting->GetObject(1)->Data.Calc.Calibration = old;  // unchanged
  RecalcWarnLimits(before, after);
  EXPECT_EQ(after.ChannelSetting->GetObject(0)->Data.Params.MinWarn, 5);
  EXPECT_EQ(after.ChannelSetting->GetObject(0)->Data.Params.MaxWarn, 10);
  EXPECT_EQ(after.ChannelSetting->GetObject(1)->Data.Params.MinWarn, 1);
}

TEST(SaveValuesToFile, HeaderThenValues) {
  TestSettingsServices services;
  Kanal_Werte_Ptr v;
  KP_Alloc(v, 2, -4);
  const std::int32_t stamps[2] = {0x01020304, -1};
  // KP_Alloc has to come first, as it gives the buffer its room: two values of four bytes, 8 in
  // all.
  std::memcpy(v.Buffer.data(), stamps, 8);
  const std::string file = services.Root.File("run.LAP");
  EXPECT_TRUE(SaveValuesToFile(v, file, 250));
  // The header is three 32-bit numbers, low byte first: the count 2, the 250 passed in (0xFA) and
  // 0. The values follow. The length 20 is given because the text would otherwise end at its first
  // zero byte.
  EXPECT_EQ(ReadBytes(file), std::string("\x02\0\0\0\xFA\0\0\0\0\0\0\0\x04\x03\x02\x01\xFF\xFF\xFF\xFF", 20));
}

TEST(SaveValuesToFile, NarrowValuesAreWidenedToUnsigned32Bits) {
  TestSettingsServices services;
  Kanal_Werte_Ptr v;
  KP_Alloc(v, 2, 2);
  // Two bytes for each value, low byte first. In the file 0xFFFF must become FF FF 00 00; extended
  // with its sign it would read as -1.
  v.Buffer = {0xFF, 0xFF, 0x34, 0x12};  // 65535, 0x1234
  const std::string file = services.Root.File("run.SEC");
  EXPECT_TRUE(SaveValuesToFile(v, file, 100));
  EXPECT_EQ(ReadBytes(file),
            std::string("\x02\0\0\0\x64\0\0\0\0\0\0\0\xFF\xFF\0\0\x34\x12\0\0", 20));
}

TEST(SaveValuesToFile, AFailureIsFalseWithAReasonAndNoBox) {
  TestSettingsServices services;
  Kanal_Werte_Ptr v;
  KP_Alloc(v, 1, -4);
  platform::ScriptedUi ui;  // any box would fail the test
  platform::ScopedUi scoped(ui);
  std::string reason;
  // The folder does not exist, so the file cannot be created. The caller learns why through the
  // last argument, which the other tests leave out.
  EXPECT_FALSE(SaveValuesToFile(v, services.Root.File("no/such/folder/run.LAP"), 250, &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(ui.History().empty());
}

// Without a flag the fixed sentence is the whole result; the name passed in does not appear in it.
TEST(ErrorFlagsText, NoFlagSet) { EXPECT_EQ(ErrorFlagsText("ERRORS", 0), "*  No error bit set!  *"); }

}  // namespace ChannelValuesTestFile
