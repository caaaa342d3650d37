/*
 * Checks how a new settings text is reduced to what differs from an old one. Single values are
 * compared field by field, calculation values follow a stricter rule that often keeps them whole,
 * and the comparison of whole texts applies both to the keys of each section. It rewrites the new
 * list of lines in place, so an empty list afterwards means that nothing has to be sent.
 */
#include "settings/SettingTextDiff.h"

#include <gtest/gtest.h>

namespace SettingTextDiffTestFile {

using Lines = std::vector<std::string>;

TEST(DiffValueFields, FieldExamples) {
  // An empty field in the result stands for "unchanged", so its comma has to stay to keep later
  // fields in position: in ",,9," only the third field is new.
  struct Case { const char* old; const char* now; const char* sent; } cases[] = {
      {"1,2,3,", "1,5,3,", ",5,,"},
      {"1,2,3", "1,5,3", ",5,,"},
      {"1,2,3,", "1,2,3,", ""},
      {"1,2,3,", "1,5,", ",5,,"},     // the missing third field counts as unchanged
      {"1,2,3,", "1,2,", ""},
      {"1,2,", "1,2,9,", ",,9,"},     // a new field
      {"1,2,3,", "1,,4,", ",,4,"},    // an emptied field cannot be sent
      {"5,\"ABC\",7,", "5,\"ABD\",7,", ",\"ABD\",,"},
      {"5,\"A,B\",7,", "5,\"A,B\",8,", ",,8,"},  // commas inside quotes are no separators
      {"5,\"ABC\",7,", "6,\"ABC\",7,", "6,,,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.old) + " -> " + c.now);
    EXPECT_EQ(DiffValueFields(c.old, c.now), c.sent);
  }
}

TEST(DiffValueFields, MoreThanTwentyCommasSendTheWholeValue) {
  std::string old, now;
  // 25 fields give 25 commas, past the limit for marking single fields, so one changed field sends
  // all of them. Equal values still give an empty result.
  for (int i = 0; i < 25; ++i) {
    old += std::to_string(i) + ",";
    now += std::to_string(i == 7 ? 70 : i) + ",";
  }
  EXPECT_EQ(DiffValueFields(old, now), now);
  EXPECT_EQ(DiffValueFields(old, old), "");
  // With quoted text the value goes out as it is, never with the marker.
  const std::string quoted = "\"x\"," + now;
  EXPECT_EQ(DiffValueFields("\"y\"," + now, quoted), quoted);
}

TEST(DiffCalcValue, WholeUnlessTheSecondFieldIsZero) {
  EXPECT_EQ(DiffCalcValue("1,1,0,3F800000,", "2, 1,0,3F800000,"), "2,1,0,3F800000,");
  // The second field is 0 here, so the ordinary field comparison applies and only the third field
  // goes out.
  EXPECT_EQ(DiffCalcValue("1,0,0,3F800000,", "1,0,5,3F800000,"), ",,5,,");
  EXPECT_EQ(DiffCalcValue("1,0,0,\"a b\",", "1,0,0,\"a c\","), ",,,\"ac\",");  // blanks go, quoted ones too
}

TEST(DiffSettingTexts, OnlyChangedKeysAndSections) {
  const Lines old = {"[200]", "1=Logger,64,", "2=1,2,3,", "[300]", "1=2,0,C0,", "4=Speed,km/h,",
                     "[301]", "1=2,0,C0,"};
  Lines now = {"[200]", "1=Logger,64,", "2=1,5,3,", "[300]", "1=2,0,C0,", "4=Speed,km/h,",
               "[301]", "1=2,0,C0,"};
  DiffSettingTexts(old, now);
  EXPECT_EQ(now, (Lines{"[200]", "2=,5,,"}));

  Lines same = old;
  DiffSettingTexts(old, same);
  EXPECT_TRUE(same.empty());
}

TEST(DiffSettingTexts, KeysAndSectionsTheOldTextLacksAreSentWhole) {
  const Lines old = {"[100]", "1=1,0,0,", "[300]", "1=2,0,C0,"};
  // Section [100] keeps its header because key 3 is new, while [300] has no change and disappears
  // together with its header.
  Lines now = {"[100]", "1=1,0,0,", "3=7E0,", "[300]", "1=2,0,C0,", "[301]", "1=2,0,C0,", "4=New,,",
               "[400]", "1=10,2,8,Gear,200,", "2=N,1,"};
  DiffSettingTexts(old, now);
  EXPECT_EQ(now, (Lines{"[100]", "3=7E0,", "[301]", "1=2,0,C0,", "4=New,,", "[400]", "1=10,2,8,Gear,200,",
                        "2=N,1,"}));
}

TEST(DiffSettingTexts, CalculationKeysOfChannels) {
  const Lines old = {"[310]", "3=1,0,0,3F800000,0,0,3F800000,", "8=1,1,"};
  // The second field is 1 once the blanks are removed, so one changed field sends the whole value.
  Lines changed = {"[310]", "3=2, 1, 0,3F800000,0,0,3F800000,", "8=1,1,"};
  DiffSettingTexts(old, changed);
  EXPECT_EQ(changed, (Lines{"[310]", "3=2,1,0,3F800000,0,0,3F800000,"}));

  Lines forced = old;
  // Sections are named without brackets. Listing 310 also overrides the rule for a zero second
  // field, which would otherwise leave key 3 out.
  const Lines sections = {"310"};
  DiffSettingTexts(old, forced, &sections);  // unchanged, but sent whole
  EXPECT_EQ(forced, (Lines{"[310]", "3=1,0,0,3F800000,0,0,3F800000,", "8=1,1,"}));

  // Key 3 of a section that is no channel is an ordinary key.
  const Lines oldLogger = {"[200]", "3=1,2,"};
  Lines logger = {"[200]", "3=1,3,"};
  DiffSettingTexts(oldLogger, logger, &sections);
  EXPECT_EQ(logger, (Lines{"[200]", "3=,3,"}));
}

TEST(DiffSettingTexts, ValuesKeepTheirSemicolonsAndTheTrailerIsNoKey) {
  // The last line has no equals sign; it differs between the two texts and still must not appear
  // in the result.
  const Lines old = {"[300]", "4=Oil;Temp,C,", "1A2B"};
  Lines now = {"[300]", "4=Oil;Temp,F,", "3C4D"};
  DiffSettingTexts(old, now);
  EXPECT_EQ(now, (Lines{"[300]", "4=,F,"}));
}

}  // namespace SettingTextDiffTestFile
