#include "settings/Tabelle.h"

#include <gtest/gtest.h>

#include <cstring>

namespace TabelleTestFile {


TTabelle NumericTable(int elementSize, std::initializer_list<std::int64_t> entries) {
  TTabelle t;
  KP_Alloc(t.KP, static_cast<std::int64_t>(entries.size()), elementSize);
  const int size = elementSize < 0 ? -elementSize : elementSize;
  int i = 0;
  for (std::int64_t e : entries) {
    std::memcpy(t.KP.Buffer.data() + size * i++, &e, static_cast<size_t>(size));  // little-endian
  }
  return t;
}


TEST(Tabelle, IndexRules) {
  TTabelle t = NumericTable(2, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
  struct Case { double multi, divi, offset; std::int32_t digits; float value; } cases[] = {
      {1, 1, 0, 0x1005, 50},   // no scaling: the low 12 bits select the entry
      {1, 1, 0, 5, 50},
      {1, 1, 0, 100, 90},      // beyond the last entry: the last entry
      {1, 0, 0, 0x2003, 30},   // Divi 0: no scaling either
      {1, 2, 0, 5, 20},        // 2.5 rounds to the even 2
      {1, 2, 0, 7, 40},        // 3.5 rounds to 4
      {1, 2, 10, 3, 0},        // negative index: the first entry
      {2, 1, 1, 3, 40},        // (3 - 1) * 2
      {1, 1, 1, 0x1005, 90},   // scaling applies, no mask: index 0x1004 -> last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    t.Multi = c.multi;
    t.Divi = c.divi;
    t.Offset = c.offset;
    EXPECT_EQ(t.GetValue(c.digits), c.value);
    EXPECT_EQ(t.GetNewDigits(c.digits), static_cast<std::int32_t>(t.GetValue(c.digits)));
  }
}

TEST(Tabelle, OutputCalibrationAndElementKinds) {
  TTabelle t = NumericTable(-4, {-5, 100000});
  t.M1 = 2;
  t.M2 = 1;
  t.D1 = 0;
  t.D2 = 4;
  EXPECT_FLOAT_EQ(t.GetValue(0), (-5 * 2 + 1) / 4.0f);
  EXPECT_FLOAT_EQ(t.GetValue(1), (100000 * 2 + 1) / 4.0f);
  t.D1 = 1;  // rational: (2v + 1) / (v + 4)
  EXPECT_FLOAT_EQ(t.GetValue(1), 200001.0f / 100004.0f);
  t.D1 = 0;
  t.D2 = 0;  // a degenerate calibration gives 0, not a division error
  EXPECT_EQ(t.GetValue(1), 0.0f);

  TTabelle bytes = NumericTable(1, {200, 7});
  EXPECT_EQ(bytes.GetValue(0), 200);
  EXPECT_EQ(bytes.GetNewDigits(1), 7);
  TTabelle unsigned32 = NumericTable(4, {-1});  // 4-byte entries are signed
  EXPECT_EQ(unsigned32.GetNewDigits(0), -1);
  TTabelle singles = NumericTable(-2, {5});     // no such entry kind: 0
  EXPECT_EQ(singles.GetValue(0), 0);
  EXPECT_EQ(singles.GetNewDigits(0), 0);
}

TEST(Tabelle, EmptyTablesUseTheNoEntryValues) {
  struct Case { int elementSize; std::int32_t none; } cases[] = {{1, 0xFF}, {2, 0xFFFF}, {4, 0x7FFFFFFF}, {-4, 0x7FFFFFFF}};
  for (const auto& c : cases) {
    TTabelle t;
    KP_Alloc(t.KP, 0, c.elementSize);
    EXPECT_EQ(t.GetNewDigits(3), c.none);
    EXPECT_EQ(t.GetValue(3), static_cast<float>(c.none));
  }
  TTabelle t;
  KP_Alloc(t.KP, 0, 8);
  EXPECT_EQ(t.GetNewDigits(3), 0);
  EXPECT_EQ(t.GetValue(3), 0.0f);
}

TEST(Tabelle, StringTables) {
  TTabelle t;
  t.TableType = 0x200;
  t.Strings = {"A", "B", "C"};
  t.M1 = 3;
  EXPECT_EQ(t.GetValue(2), 6);        // the table is not consulted
  EXPECT_EQ(t.GetNewDigits(9), 9);
  EXPECT_EQ(t.GetResultString(0), "0 undefined");
  EXPECT_EQ(t.GetResultString(1), "A");
  EXPECT_EQ(t.GetResultString(3), "C");
  EXPECT_EQ(t.GetResultString(4), "4 undefined");

  t.TableType = 0x600;  // bit-set
  EXPECT_EQ(t.GetResultString(5), "A/C");
  EXPECT_EQ(t.GetResultString(8), "8 undefined");
  EXPECT_EQ(t.GetResultString(0), "0 undefined");
  EXPECT_EQ(t.GetResultString(-1), "A/B/C");

  t.Multi = 1;  // scaled digits name the text, without the 12-bit mask
  t.Divi = 2;
  EXPECT_EQ(t.GetResultString(10), "A/C");
}

}  // namespace TabelleTestFile
