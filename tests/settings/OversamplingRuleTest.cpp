// The rule the rate-setting places share: the recording channels of a logger
// with memory must have oversamplings (logger rate / channel rate) that
// divide one another, or the memory they record cannot be laid out again.
#include <gtest/gtest.h>

#include "settings/Channel.h"
#include "settings/OversamplingRule.h"

namespace OversamplingRuleTestFile {

// One channel of a test logger; rate is in Hz, and a channel is switched on unless a row says
// otherwise.
struct Ch {
  const char* name;
  double rate;
  bool on = true;
};

// Builds the setting of a logger with the given channels in order. The defaults for compression
// and banks are ones the rule applies to; a row passes compression 7 or 0 banks to take the logger
// out of it.
TSetting Logger(int rate, std::vector<Ch> channels, int compression = 9, int banks = 64) {
  TSetting s;
  s.LoggerSetting.SamplingRate = rate;
  s.LoggerSetting.Memory.Compression = compression;
  s.LoggerSetting.Memory.AnzBank = banks;
  // The channel part of a setting is optional, so emplace has to create it before it can be
  // filled.
  T_Channels& c = s.ChannelSetting.emplace();
  c.SetLength(static_cast<int>(channels.size()));
  for (std::size_t i = 0; i < channels.size(); ++i) {
    T_Channel& ch = *c[static_cast<int>(i)];
    ch.Data.Name.Name = channels[i].name;
    ch.Data.Status.Sampling = static_cast<float>(channels[i].rate);
    ch.SetSwitchedOn(channels[i].on);
  }
  return s;
}

TEST(OversamplingRule, RecordingChannelsWhoseOversamplingsDoNotDivideEachOtherClash) {
  struct Row {
    const char* what;
    TSetting setting;
    const char* first;   // nullptr: no clash
    const char* second;
  } rows[] = {
      // 1200 / 400 = 3 and 1200 / 300 = 4
      {"3 and 4", Logger(1200, {{"A", 1200}, {"B", 400}, {"C", 300}}), "B", "C"},
      {"1, 3 and 6", Logger(1200, {{"A", 1200}, {"B", 400}, {"C", 200}}), nullptr, nullptr},
      {"1, 2, 4, 8", Logger(800, {{"A", 800}, {"B", 400}, {"C", 200}, {"D", 100}}), nullptr, nullptr},
      // 100 / 25 = 4 and 100 / 20 = 5
      {"4 and 5", Logger(100, {{"A", 25}, {"B", 50}, {"C", 20}}), "A", "C"},
      {"2 and 5 behind a divisible pair", Logger(100, {{"A", 100}, {"B", 50}, {"C", 20}}), "B", "C"},
      {"the clashing channel does not record", Logger(1200, {{"B", 400}, {"C", 300, false}}), nullptr, nullptr},
      {"a rate above the logger's is not recorded", Logger(1200, {{"B", 400}, {"C", 1600}}), nullptr, nullptr},
      {"a rate of 0 is not recorded", Logger(1200, {{"B", 400}, {"C", 0}}), nullptr, nullptr},
      {"a CAN stream logger takes its rates from the frames", Logger(1200, {{"B", 400}, {"C", 300}}, 7), nullptr,
       nullptr},
      {"a logger without memory banks records nothing", Logger(1200, {{"B", 400}, {"C", 300}}, 9, 0), nullptr,
       nullptr},
  };
  for (const Row& r : rows) {
    // More than one pair can clash; the names expected are those of the first in channel order. In
    // the row "4 and 5", B has 2, so both A with C and B with C clash, and A and C are reported.
    const TOversamplingClash clash = FindOversamplingClash(r.setting);
    if (!r.first) {
      EXPECT_FALSE(clash) << r.what;
      continue;
    }
    ASSERT_TRUE(clash) << r.what;
    EXPECT_EQ(clash.First, r.first) << r.what;
    EXPECT_EQ(clash.Second, r.second) << r.what;
  }
}

TEST(OversamplingRule, AChangedChannelIsJudgedAtItsNewRateAndOnlyItsClashesCount) {
  TSetting s = Logger(1200, {{"A", 400}, {"B", 400}, {"C", 1200}});
  // The changed channel is told by its address, so b has to point into the same s that is passed
  // along.
  const T_Channel* b = (*s.ChannelSetting)[1];
  EXPECT_FALSE(FindOversamplingClash(s));
  // B goes from 3 to 1200 / 300 = 4 against A's 3, while C with 1 fits both; the rate reported is
  // the new one, not the stored 400.
  const TOversamplingClash clash = FindOversamplingClash(s, {{b, 300, true}});
  ASSERT_TRUE(clash);
  EXPECT_EQ(clash.First, "A");
  EXPECT_EQ(clash.Second, "B");
  EXPECT_EQ(clash.SecondRate, 300);
  EXPECT_FALSE(FindOversamplingClash(s, {{b, 300, false}}));  // switched off in the editor
  EXPECT_FALSE(FindOversamplingClash(s, {{b, 200, true}}));   // 6 against 3, 2 and 1

  // A clash between two other channels is not the changed channel's.
  TSetting t = Logger(1200, {{"A", 400}, {"B", 300}, {"C", 100}});
  // A has 3 and B has 4; C's 12 is a multiple of both, so A and B alone clash.
  EXPECT_TRUE(FindOversamplingClash(t));
  EXPECT_FALSE(FindOversamplingClash(t, {{(*t.ChannelSetting)[2], 50, true}}));  // 24: a multiple of 3 and 4
}

TEST(OversamplingRule, TheMessageNamesBothChannelsTheirRatesAndTheLoggerRate) {
  const std::string text = OversamplingClashText(FindOversamplingClash(Logger(1200, {{"Speed", 400}, {"Gear", 300}})));
  for (const char* part : {"\"Speed\" (400 Hz)", "\"Gear\" (300 Hz)", "1200 Hz"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  // 100 / 12.5 = 8 and 100 / 20 = 5 clash. A fractional rate keeps its decimals, whereas 400
  // appears without.
  EXPECT_NE(OversamplingClashText(FindOversamplingClash(Logger(100, {{"B", 12.5}, {"C", 20}}))).find("(12.5 Hz)"),
            std::string::npos);
}

}  // namespace OversamplingRuleTestFile
