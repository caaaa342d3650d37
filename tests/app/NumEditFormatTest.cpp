/*
 * Checks how numbers become the text of an entry field and are read back, first through the free
 * functions for integers, doubles and singles, then through the TNumEdit widget. Unreadable text
 * yields 0 rather than an error, and the widget then also corrects what it shows.
 */
#include "frame/NumEditFormat.h"

#include <gtest/gtest.h>

#include "frame/widgets/NumEdit.h"

namespace NumEditFormatTestFile {

TEST(NumEditFormat, IntegersDecimalAndHexadecimal) {
  // The last argument is the number of hexadecimal digits, padded with zeros; 0 gives all eight of
  // a 32-bit value.
  EXPECT_EQ(NumEditWriteInteger(255, true, 4), "00FFh");
  EXPECT_EQ(NumEditWriteInteger(255, true, 0), "000000FFh");
  EXPECT_EQ(NumEditWriteInteger(-5, false, 4), "-5");
  EXPECT_EQ(NumEditReadInteger("00FFh", true), 255);
  EXPECT_EQ(NumEditReadInteger("FFFFFFFFh", true), -1) << "32-bit value, sign-extended";
  EXPECT_EQ(NumEditReadInteger("xyz", true), 0);
  EXPECT_EQ(NumEditReadInteger("12abc", false), 12);
  EXPECT_EQ(NumEditReadInteger("abc", false), 0);
}

TEST(NumEditFormat, DoublesLoseTrailingZeros) {
  // With 0 decimals 0.1 stays "0.1", so 0 does not mean rounding to a whole number. -1.25 lies
  // exactly between two results and becomes "-1.2".
  struct Case { double v; int decimals; const char* text; } cases[] = {
      {2.5, 3, "2.5"}, {2.0, 3, "2"}, {0.1, 0, "0.1"}, {-1.25, 1, "-1.2"}, {100, 2, "100"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumEditWriteDouble(c.v, c.decimals), c.text) << c.v;
  EXPECT_DOUBLE_EQ(NumEditReadDouble("3.25"), 3.25);
}

TEST(NumEditFormat, SinglesBySignificantDigits) {
  // The digit count never cuts the whole part: 1234567 with 3 digits keeps all seven.
  struct Case { float v; int digits; const char* text; } cases[] = {
      {100.0f, 7, "100"}, {0.0f, 7, "0"}, {0.1f, 0, "0.1"}, {1234.5f, 7, "1234.5"},
      {-12.25f, 7, "-12.25"}, {1234567.0f, 3, "1234567"}, {0.000125f, 3, "0.000125"},
      // Never more than the 7 digits a single holds: 0.65535 rather than the
      // 0.65534997 of its binary form.
      {1e-5f * 65535.0f, 8, "0.65535"}, {0.1f, 18, "0.1"}, {2.0f / 3.0f, 12, "0.6666667"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumEditWriteSingle(c.v, c.digits), c.text) << c.v;
  // Starts at 1 so that the failed read is seen to overwrite it with 0.
  float v = 1;
  EXPECT_FALSE(NumEditReadSingle("abc", v));
  EXPECT_EQ(v, 0.0f);
  EXPECT_TRUE(NumEditReadSingle(" 2.5 ", v));
  EXPECT_EQ(v, 2.5f);
}


TEST(NumEdit, FieldKeepsItsValueAcrossModesAndRepairsUnreadableText) {
  TNumEdit edit;
  edit.SetNachKomma(4);
  edit.SetZahlInteger(255);
  EXPECT_EQ(edit.text(), "255");
  edit.SetShowAsHex(true);
  EXPECT_EQ(edit.text(), "00FFh");
  EXPECT_EQ(edit.ZahlInteger(), 255);
  edit.setText("abc");
  // Reading the value is what repairs the field: "abc" gives 0, and the text becomes "0".
  EXPECT_EQ(edit.AsSingle(), 0.0f);
  EXPECT_EQ(edit.text(), "0");
  TNumEdit d;
  d.SetZahlDouble(2.5);
  EXPECT_EQ(d.NachKomma(), 15) << "0 decimals become 15";
  EXPECT_EQ(d.text(), "2.5");
}

}  // namespace NumEditFormatTestFile
