// The live multi-bar view's instrument record, one row per channel kind,
// every expected value worked out by hand from the channel's settings.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "live/MultiBarRecord.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"

namespace MultiBarRecordTestFile {


// One case: the channel settings to put in, then the record expected from them. The rows fill it
// by position, so a member added or moved here shifts the numbers of each row. The first two
// numbers of cal are factor and offset: {0.1f, 0, 0, 1} is y = 0.1x, {1, -32768, 0, 1} is y = x -
// 32768.
struct Row {
  const char* what;
  int resolution;
  TCalibration cal;
  int mode;
  int minAlarm, maxAlarm;
  float low, high;  // display limits
  int post;
  const char* unit;
  // expected
  std::int32_t digitsFrom, digitsTo;
  double valueFrom, valueTo, limitFrom, limitTo;
  const char* format;
  const char* dimension;
};

// Without display limits the digits span the resolution: 12 bits give 0 to 4095, and times 0.1 the
// values 0 to 409.5. Display limits are values, so they are turned back into digits: 10 and 100
// through y = 0.5x give 20 and 200. Alarm limits are digits: 50 and 4000 become 5 and 400. With
// factor -1 the value range still runs from low to high, -255 to 0.
TEST(MultiBarRecord, EntryPerChannel) {
  const Row rows[] = {
      {"12 bits, y = 0.1x", 12, {0.1f, 0, 0, 1}, 0, 0, 0, 0, 0, 1, "V", 0, 4095, 0, 409.5, 0, 0, "##0.0", "V"},
      {"16 bits bipolar, y = x - 32768", -16, {1, -32768, 0, 1}, 0, 0, 0, 0, 0, 0, "bar", 0, 65535, -32768, 32767, 0, 0,
       "##0", "bar"},
      {"display limits 10..100 through y = 0.5x", 10, {0.5f, 0, 0, 1}, 0, 0, 0, 10, 100, 2, "C", 20, 200, 10, 100, 0, 0,
       "##0.00", "C"},
      {"alarm limits, mode bit 4 set", 12, {0.1f, 0, 0, 1}, 0x10, 50, 4000, 0, 0, 2, "km/h", 0, 4095, 0, 409.5, 5, 400,
       "##0.00", "km/h"},
      {"alarm limits, bits 0-3 and 5 but not 4", 12, {0.1f, 0, 0, 1}, 0x2F, 50, 4000, 0, 0, 2, "km/h", 0, 4095, 0, 409.5,
       0, 0, "##0.00", "km/h"},
      {"unit cut to six", 8, {1, 0, 0, 1}, 0, 0, 0, 0, 0, 3, "kilometre", 0, 255, 0, 255, 0, 0, "##0.000", "kilome"},
      {"falling calibration", 8, {-1, 0, 0, 1}, 0, 0, 0, 0, 0, 0, "", 0, 255, -255, 0, 0, 0, "##0", ""},
      {"32 bits: digits clamped, values true", 32, {1, 0, 0, 1}, 0, 0, 0, 0, 0, 0, "", 0, INT_MAX, 0, 4294967295.0, 0, 0,
       "##0", ""},
  };
  for (const Row& r : rows) {
    T_Channel ch;
    ClearChannel(ch, 100);
    ch.Data.Name.Name = r.what;
    ch.Data.Status.Resolution = r.resolution;
    ch.Data.Status.Mode = r.mode;
    ch.Data.Calc.Calibration = r.cal;
    ch.Data.Params.MinAlarm = r.minAlarm;
    ch.Data.Params.MaxAlarm = r.maxAlarm;
    ch.Data.Diverse.GrenzeUnten = r.low;
    ch.Data.Diverse.GrenzeOben = r.high;
    ch.Data.Format.Format = TFrmtRec{static_cast<std::uint8_t>(r.post), 7};
    ch.Data.Name.Dimension = r.unit;
    const TInstrumentenParameterOneChannel e = MultiBarEntry(ch);
    // The record points at the channel itself, so the channel has to live as long as the record is
    // used.
    EXPECT_EQ(e.Channel, &ch);
    EXPECT_EQ(e.DigitsFrom, r.digitsFrom) << r.what;
    EXPECT_EQ(e.DigitsTo, r.digitsTo) << r.what;
    EXPECT_NEAR(e.ValueFrom, r.valueFrom, 1e-3) << r.what;
    EXPECT_NEAR(e.ValueTo, r.valueTo, 1e-3) << r.what;
    EXPECT_NEAR(e.LimitFrom, r.limitFrom, 1e-4) << r.what;
    EXPECT_NEAR(e.LimitTo, r.limitTo, 1e-3) << r.what;
    EXPECT_EQ(e.FormatStr.str(), r.format) << r.what;
    EXPECT_EQ(e.Dimension.str(), r.dimension) << r.what;
    EXPECT_EQ(e.Name1.str(), "") << r.what;
    // Several case names are longer than 32 characters, so this also checks the cut.
    EXPECT_EQ(e.Name2.str(), std::string(r.what).substr(0, 32)) << r.what;
  }
}

TEST(MultiBarRecord, OneEntryPerTickedChannelInOrder) {
  T_Channel a, b;
  ClearChannel(a, 100);
  ClearChannel(b, 100);
  a.Data.Name.Name = "A";
  b.Data.Name.Name = "B";
  // B is handed over first, so a record sorted by name would fail here.
  const TInstrumentenParameter record = MultiBarRecord({&b, &a});
  ASSERT_EQ(record.ParamArray.size(), 2u);
  EXPECT_EQ(record.ParamArray[0].Channel, &b);
  EXPECT_EQ(record.ParamArray[1].Channel, &a);
  EXPECT_TRUE(MultiBarRecord({}).ParamArray.empty());
}


}  // namespace MultiBarRecordTestFile
