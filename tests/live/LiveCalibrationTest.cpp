// The multi-bar view's channel changes without widgets: zeroing and setting
// a value from the current reading, the digits of a sampled mean, and the
// key of the tree's text sorting.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "live/LiveCalibration.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "tests/comm/SettingFixtures.h"

namespace LiveCalibrationTestFile {

T_Channel Channel16() {
  T_Channel c;
  setfix::MakeChannel(c, 0, ChTypAnalog, 16, 100);  // identity calibration, Multi = Divi = 1
  return c;
}

TEST(LiveChannelValue, ZeroAndValueReadAtTheCurrentDigitsTablesAndFarFixOffsetsRefused) {
  struct Row {
    const char* what;
    bool fix, table;
    std::int32_t fixOffset;
    double target;
    bool ok;
    double reading;            // the physical value of the current digits afterwards (normal channels)
    std::int32_t newFixOffset;  // fix-point channels
  };
  // The current digits are 3000 with an identity formula: the reading is 3000.
  const Row rows[] = {
      {"zero", false, false, 0, 0.0, true, 0.0, 0},
      {"value", false, false, 0, 12.5, true, 12.5, 0},
      {"table", false, true, 0, 0.0, false, 0.0, 0},
      {"fix zero", true, false, 0, 0.0, true, 0, -3000},
      {"fix value", true, false, 0, 100.0, true, 0, -2900},
      {"fix beyond -32768", true, false, -30000, 0.0, false, 0, -30000},
  };
  for (const Row& r : rows) {
    T_Channel c = Channel16();
    if (r.table) c.Data.Status.Mode |= 1;
    if (r.fix) {
      c.Data.FixFormula.GotFixFormula = true;
      c.Data.FixFormula.FixMulti = 1;
      c.Data.FixFormula.FixDivi = 1;
      c.Data.FixFormula.FixOffset = r.fixOffset;
    }
    c.SetValue(3000);
    const auto before = c.Data.Calc.Calibration;
    EXPECT_EQ(SetLiveChannelValue(c, r.target), r.ok) << r.what;
    if (r.fix) {
      EXPECT_EQ(c.Data.FixFormula.FixOffset, r.newFixOffset) << r.what;
      EXPECT_EQ(c.Data.Calc.Calibration, before) << r.what;
    } else if (r.ok) {
      EXPECT_NEAR(GetChannelValue(&c), r.reading, 1e-3) << r.what;
    } else {
      EXPECT_EQ(c.Data.Calc.Calibration, before) << r.what;
    }
  }
}

TEST(LiveChannelValue, CalibrationDigitsRoundHalvesToEvenAndFixPointGoesThroughTheInverseFormula) {
  struct Row {
    bool fix;
    double mean;
    std::int32_t digits;
  };
  // Fix formula 2/1 + 100: digits = (value - 100) / 2.
  const Row rows[] = {
      {false, 12.4, 12},   {false, 12.5, 12},  {false, 13.5, 14},
      {false, -2.5, -2},   {false, 1e12, std::numeric_limits<std::int32_t>::max()},
      {true, 300.4, 100},  {true, 301.5, 101}, {true, 100.0, 0},
  };
  for (const Row& r : rows) {
    T_Channel c = Channel16();
    if (r.fix) {
      c.Data.FixFormula.GotFixFormula = true;
      c.Data.FixFormula.FixMulti = 2;
      c.Data.FixFormula.FixDivi = 1;
      c.Data.FixFormula.FixOffset = 100;
    }
    EXPECT_EQ(CalibrationDigits(c, r.mean), r.digits) << r.mean;
  }
}

TEST(MultiBarSorting, TextKeyIsTheTrimmedTextFromTheThirdCharacter) {
  const std::pair<const char*, const char*> rows[] = {
      {"01 Speed", "Speed"}, {"05  Oil temp ", "Oil temp"}, {"100 Laps", "0 Laps"}, {"7", ""}, {"", ""}, {"12 ", ""},
  };
  for (const auto& [text, key] : rows) EXPECT_EQ(MultiBarTextKey(text), key) << text;
}

}  // namespace LiveCalibrationTestFile
