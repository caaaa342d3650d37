// Number and date-time pictures of the instruments' texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "settings/TextHelpers.h"

namespace FormatPicturesTestFile {


struct FloatRow {
  const char* picture;
  double value;
  const char* expected;
};

TEST(FormatFloat, PicturesTable) {
  const FloatRow rows[] = {
      {"##0.0", 5.25, "5.3"},          // the decimal half rounds away from zero
      {"##0.0", -5.25, "-5.3"},
      {"##0.00", 2.675, "2.68"},       // the decimal text, not the binary value, is rounded
      {"##0.0", 999.96, "1000.0"},     // a carry adds a digit
      {"##0.0", 0.04, "0.0"},
      {"0.000", 0.0005, "0.001"},
      {"0.000", 0.0004, "0.000"},
      {"#.##", 0.5, ".5"},             // "#" shows no insignificant zero
      {"0.0#", 1.5, "1.5"},
      {"0.0#", 1.256, "1.26"},
      {"00", 7, "07"},
      {"#", 0, ""},
      {"##0", 0, "0"},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0", 12, "12"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00E+00", 0.00012345, "1.23E-04"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0.00E-00", 12345, "1.23E04"},  // "-" shows the sign only when negative
      {"0e-0", 1000, "1e3"},
      {"0e-0", 0.01, "1e-2"},
      {"0e-0", 1, "1e0"},
      {"0.0 \"km/h\"", 12.34, "12.3 km/h"},
      {"'x='0", 5, "x=5"},
      {"'#;0'0", 5, "#;05"},           // ";" and "0" inside quotes are text
      {"0.0 rpm", 3, "3.0 rpm"},
      {"0.0;(0.0);zero", 1.5, "1.5"},
      {"0.0;(0.0);zero", -1.5, "(1.5)"},  // the negative section shows no sign
      {"0.0;(0.0);zero", 0, "zero"},
      {"0.0;(0.0);zero", 0.01, "zero"},   // rounds to zero under the first section
      {"0.0;;zero", -2, "-2.0"},          // an empty section falls back to the first
      {"0.0;(0.0)", 0, "0.0"},
      {"", 1.5, "1.5"},                   // an empty picture: the general form
      {"", 100, "100"},
  };
  for (const FloatRow& r : rows) {
    EXPECT_EQ(FormatFloat(r.picture, r.value), r.expected) << '"' << r.picture << "\" " << r.value;
  }
}

TEST(FormatFloat, NonFiniteValuesGiveATextInsteadOfDigits) {
  EXPECT_EQ(FormatFloat("##0.0", std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloat("##0.0", std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FormatFloat("##0.0", -std::numeric_limits<double>::infinity()), "-INF");
  // Far beyond 18 integer digits the fixed picture gives way to the general form.
  EXPECT_EQ(FormatFloat("0.0", 1e300), "1E300");
}

struct DateRow {
  const char* format;
  double dateTime;
  const char* expected;
};

TEST(FormatDateTime, FormatsTable) {
  const double lap = 83.5 / 86400.0;
  const DateRow rows[] = {
      {"hh:nn:ss", lap, "00:01:23"},
      {"n:ss.zzz", lap, "1:23.500"},
      {"h:n:s.z", lap, "0:1:23.500"},
      {"hh:mm", 0.5, "12:00"},                    // "mm" after an hour is minutes
      {"dd.mm.yyyy hh:nn", 45000.75, "15.03.2023 18:00"},
      {"d/m/yy", 45000, "15.3.23"},
      {"ddd dddd mmm mmmm", 45000, "Wed Wednesday Mar March"},
      {"yyyy-mm-dd", 2.0, "1900-01-01"},
      {"c", 0, "30.12.1899"},
      {"c", 45000.5, "15.03.2023 12:00:00"},
      {"'Time' hh:nn", 0.25, "Time 06:00"},
      {"\"hh\" hh", 0.25, "hh 06"},
      {"h:nn am/pm", 0.75, "6:00 pm"},
      {"t", 0.75, "18:00"},
      {"tt", 0.75, "18:00:00"},
      {"hh:nn:ss", 0.99999999999, "00:00:00"},  // rounds into the next day
  };
  for (const DateRow& r : rows) {
    EXPECT_EQ(FormatDateTime(r.format, r.dateTime), r.expected) << '"' << r.format << "\" " << r.dateTime;
  }
}


}  // namespace FormatPicturesTestFile
