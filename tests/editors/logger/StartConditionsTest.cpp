/*
 * Checks how the start condition group is read from a setting and written back to it. Each test
 * builds its own in-memory setting with MakeSetting, lets Fill find the start channel and return a
 * view, and then looks at the view or calls Store and reads the raw digits in the channel.
 * Thresholds are kept as whole digits and shown as values through the calibration of the source
 * channel, so several cases go through both directions. The tests call Fill before Store.
 */
#include "editors/logger/StartConditions.h"

#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"

#include <gtest/gtest.h>

namespace StartConditionsTestFile {


// Channels: 0 "Wheel" digital, 1 "Distance" counting channel 0, 2 "SysTime",
// 3 "Oil" analog with value = digits / 4, 4 "TRIGGER" holding the
// conditions (source 1, threshold 50 digits).
TSetting MakeSetting(int adresse = 0x11) {
  TSetting s;
  s.LoggerSetting.Name = "Car 7";
  s.LoggerSetting.Comm.Adresse = adresse;
  s.LoggerSetting.RecordableChannels = 4;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(5);
  const struct {
    const char* name;
    std::int32_t typ;
    const char* dim;
  } rows[] = {{"Wheel", 0x1, "Hz"}, {"Distance", 0x10, "m"}, {"SysTime", 0x80, "s"}, {"Oil", 0x2, "bar"},
              {"TRIGGER", 0x100, "m"}};
  for (int i = 0; i < 5; ++i) {
    TLoggerChannel& d = ch[i]->Data;
    d.Name.Name = rows[i].name;
    d.Status.Typ = rows[i].typ;
    d.Name.Dimension = rows[i].dim;
    // Identity calibration: digits and value are the same number, so only the channels changed
    // further down convert anything.
    d.Calc.Calibration = {1, 0, 0, 1};
    d.Calc.Multi = 1;
    d.Calc.Divi = 1;
    d.Status.Resolution = 16;
  }
  ch[1]->Data.Params.P3 = 0;
  // The last coefficient divides here: 50 digits of this channel read as 50 / 4 = 12.5 bar.
  ch[3]->Data.Calc.Calibration = {1, 0, 0, 4};
  // In the start channel P3 is the index of the source channel and P1 the threshold in raw digits
  // of that source.
  ch[4]->Data.Params.P3 = 1;
  ch[4]->Data.Params.P1 = 50;
  return s;
}

TEST(StartConditions, FillsFromTheTriggerChannel) {
  TSetting s = MakeSetting();
  // Bit 0x80 of Mode is what the view reports as Automatic.
  s.LoggerSetting.Status.Mode = 0x80;
  TStartConditions c;
  const TStartConditionsView v = c.Fill(s);
  EXPECT_TRUE(v.Visible);
  EXPECT_TRUE(v.DistanceVisible);
  EXPECT_EQ(c.StartChannel, s.ChannelSetting->GetObject(4));
  EXPECT_EQ(c.DistanceSourceIndex, 1);
  EXPECT_EQ(c.TimeSourceIndex, 2);
  EXPECT_EQ(v.Choice, TStartSource::Distance);
  EXPECT_EQ(v.Dimension, "m");
  ASSERT_EQ(v.Items.size(), 5u);
  // The item text numbers channels from one, while ItemIndex and P3 count from zero, so index 1
  // reads as "2:".
  EXPECT_EQ(v.Items[1], "Distance  (2: Counter)");
  EXPECT_EQ(v.ItemIndex, 1);
  EXPECT_TRUE(v.Automatic);
}

// The source index alone decides the choice: the distance and time sources have their own entries,
// another channel counts as User. Time is shown as "sec" although the channel itself holds "s",
// and source 3 shows "m", not the "bar" of Oil.
TEST(StartConditions, ChoiceBySource) {
  const struct {
    int source;
    TStartSource choice;
    const char* dim;
  } rows[] = {{1, TStartSource::Distance, "m"}, {2, TStartSource::Time, "sec"}, {3, TStartSource::User, "m"}};
  for (const auto& r : rows) {
    TSetting s = MakeSetting();
    s.ChannelSetting->GetObject(4)->Data.Params.P3 = r.source;
    TStartConditions c;
    const TStartConditionsView v = c.Fill(s);
    EXPECT_EQ(v.Choice, r.choice) << r.source;
    EXPECT_EQ(v.Dimension, r.dim) << r.source;
  }
}

TEST(StartConditions, NonMasterAddressHidesTheGroup) {
  for (int adresse : {0x10, 0x12, 1}) {
    TSetting s = MakeSetting(adresse);
    TStartConditions c;
    EXPECT_FALSE(c.Fill(s).Visible) << adresse;
    EXPECT_EQ(c.StartChannel, nullptr);
  }
  TSetting s = MakeSetting(0x41);
  TStartConditions c;
  EXPECT_TRUE(c.Fill(s).Visible);
}

// Index 9 lies past the five channels. Fill then selects no item and converts the threshold with
// channel 0, so 3 digits stay 3.
TEST(StartConditions, SourceOutsideTheListIsReportedOnceAndTreatedAsZero) {
  TSetting s = MakeSetting();
  s.ChannelSetting->GetObject(4)->Data.Params.P3 = 9;
  s.ChannelSetting->GetObject(4)->Data.Params.P1 = 3;
  platform::ScriptedUi ui;
  ui.ExpectMessage("Starting conditions of logger Car 7 are referenceing a non existing channel!");
  platform::ScopedUi scoped(ui);
  TStartConditions c;
  const TStartConditionsView v = c.Fill(s);
  EXPECT_EQ(v.ItemIndex, -1);
  EXPECT_FLOAT_EQ(v.Threshold, 3.0f);  // channel 0, identity
  // No pending message means the expected one came; a history of one entry means it was not
  // repeated.
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(ui.History().size(), 1u);
}

TEST(StartConditions, ThresholdRoundTripThroughTheSourceCalibration) {
  TSetting s = MakeSetting();
  TStartConditions c;
  c.Fill(s);
  // The value goes back to digits by (value * k4 - k2) / (k1 - value * k3), here 12.5 * 4 / 1 =
  // 50. The start channel also takes over the dimension and calibration of its new source, and
  // passing false clears the automatic bit.
  c.Store(s, 3, false, 12.5);
  const TLoggerChannel& start = s.ChannelSetting->GetObject(4)->Data;
  EXPECT_EQ(start.Params.P3, 3);
  EXPECT_EQ(start.Params.P1, 50);  // 12.5 bar at digits / 4
  EXPECT_EQ(start.Name.Dimension.str(), "bar");
  EXPECT_EQ(start.Calc.Calibration, (TCalibration{1, 0, 0, 4}));
  EXPECT_EQ(s.LoggerSetting.Status.Mode & 0x80, 0);
  const TStartConditionsView v = c.Fill(s);
  EXPECT_FLOAT_EQ(v.Threshold, 12.5f);
  EXPECT_EQ(v.ItemIndex, 3);
}

// Index 99 names no channel, so Store converts with the calibration of the start channel itself. A
// zero divisor or a result that does not fit 32 bits, such as 10 * 1e10, is stored as 0.
TEST(StartConditions, StoreWithoutSourceChannelUsesTheStartCalibration) {
  const struct {
    TCalibration k;
    double value;
    std::int32_t raw;
  } rows[] = {
      {{2, 0, 0, 1}, 10, 5},        // (10 * 1 - 0) / (2 - 0)
      {{4, 0, 0.25f, 1}, 8, 4},     // 8 / (4 - 8 * 0.25)
      {{5, 0, 0.5f, 1}, 10, 0},     // divisor 5 - 10 * 0.5 = 0
      {{0, 0, 0, 1}, 10, 0},        // no divisor
      {{1, 0, 0, 1e10f}, 10, 0},    // out of range
  };
  for (const auto& r : rows) {
    TSetting s = MakeSetting();
    TStartConditions c;
    c.Fill(s);
    s.ChannelSetting->GetObject(4)->Data.Calc.Calibration = r.k;
    c.Store(s, 99, true, r.value);
    EXPECT_EQ(s.ChannelSetting->GetObject(4)->Data.Params.P1, r.raw);
    EXPECT_EQ(s.LoggerSetting.Status.Mode & 0x80, 0x80);
  }
  TSetting s = MakeSetting();
  TStartConditions c;
  c.Fill(s);
  // With -1 the source becomes 0 and Store stops there: automatic is passed as true, yet the mode
  // bit stays clear.
  c.Store(s, -1, true, 10);
  EXPECT_EQ(s.ChannelSetting->GetObject(4)->Data.Params.P3, 0);
  EXPECT_EQ(s.LoggerSetting.Status.Mode & 0x80, 0) << "nothing else stored";
}

// What the group shows once the threshold is stored: the value of the
// whole digits its source holds.
TEST(StartConditions, HeldThresholdIsTheValueOfTheDigitsStored) {
  TSetting s = MakeSetting();
  TStartConditions c;
  c.Fill(s);
  const struct {
    int source;
    double typed, held;
  } rows[] = {
      {3, 12.3, 12.25},  // 49.2 digits of Oil (digits / 4), held as 49
      {3, 12.375, 12.5},  // 49.5, held as 50 (halves to even)
      {3, 12.5, 12.5},
      {0, 2.7, 3},        // Wheel, identity
      {99, 2.7, 2.7},     // no source: kept as typed
      {-1, 2.7, 2.7},     // nothing chosen
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    EXPECT_DOUBLE_EQ(c.HeldThreshold(s, r.source, r.typed), r.held);
    // Only indexes 0 to 4 name a channel here; the other rows have no source digits to compare
    // after a refill.
    if (r.source < 0 || r.source > 4) continue;
    c.Store(s, r.source, false, r.typed);
    EXPECT_DOUBLE_EQ(c.Fill(s).Threshold, r.held) << "filled again";
  }
}

TEST(StartConditions, TimeRaisesThresholdToFiveSeconds) {
  EXPECT_EQ(TStartConditions::TimeThreshold(2.0), 5.0);
  EXPECT_EQ(TStartConditions::TimeThreshold(5.0), 5.0);
  EXPECT_EQ(TStartConditions::TimeThreshold(7.5), 7.5);
}

TEST(StartConditions, StartChannelWithoutTriggerName) {
  TSetting s = MakeSetting();
  s.ChannelSetting->GetObject(4)->Data.Name.Name = "Other";
  EXPECT_EQ(FindStartChannel(s), nullptr) << "index 4 + 14 does not exist";
  // Without a channel called TRIGGER the search falls back to index RecordableChannels + 14, here
  // 18, which needs a list of at least 19.
  s.ChannelSetting->SetLength(19);
  EXPECT_EQ(FindStartChannel(s), s.ChannelSetting->GetObject(18));
  // Index 0 + 14 would exist in this list, so the null result shows that the fallback also needs a
  // recordable channel count above zero.
  s.LoggerSetting.RecordableChannels = 0;
  EXPECT_EQ(FindStartChannel(s), nullptr);
}


}  // namespace StartConditionsTestFile
