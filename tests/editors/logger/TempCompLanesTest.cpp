// The kit's temperature-compensation fields over the four correction words:
// which bits a field edits, the conversion both ways, the layout numbers,
// the caption rule, a "Multi" of 0 and the line file.
#include "editors/logger/TempCompLanes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/MyMemIniFile.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/settings/LogCapture.h"

namespace TempCompLanesTestFile {

using TWords = TTempCompLanes::TWords;

class TempCompLanes : public ::testing::Test {
 protected:
  void Key(const std::string& key, const std::string& value) { ini.WriteString("LapGPS", key, value); }
  void Enable(const std::string& base, int resolution, int offset = 0, int multi = 1, const std::string& mask = {}) {
    Key(base + "Enabled", "1");
    Key(base + "Resolution", std::to_string(resolution));
    Key(base + "Offset", std::to_string(offset));
    Key(base + "Multi", std::to_string(multi));
    if (!mask.empty()) Key(base + "Mask", mask);
  }
  void Load(const TWords& w) {
    lanes.FormText = [](int n) { return "Form text " + std::to_string(n); };
    lanes.Load(ini, "LapGPS", w);
  }

  TMyMemIniFile ini{"", true};
  TTempCompLanes lanes;
};

TEST_F(TempCompLanes, AFieldEditsOnlyItsLane) {
  struct Row {
    int field;  // 1-based
    const char* base;
    int resolution;
    std::uint32_t m1Before;
    const char* shown;
    const char* typed;
    std::uint32_t m1After;
  };
  // By hand: field 5 is word 0 (M1) at bit 8; field 13 is M1 at bit 24,
  // where a 16-bit lane has only 8 bits left in the word.
  const Row rows[] = {
      {5, "M1LoHiField", 8, 0x11223344u, "51", "171", 0x1122AB44u},      // 0x33 shown, 0xAB stored
      {5, "M1LoHiField", 8, 0x11223344u, "51", "511", 0x1122FF44u},      // 0x1FF cut to its 8 bits
      {13, "M1HiHiField", 16, 0x11223344u, "17", "511", 0xFF223344u},    // 0x11 shown; 0x1FF cut at bit 31
      {13, "M1HiHiField", 8, 0x81223344u, "129", "2", 0x02223344u},
      {1, "M1Field", 32, 0xFFFFFFFBu, "-5", "-6", 0xFFFFFFFAu},          // the whole word, signed
      {1, "M1Field", 16, 0xAAAA1234u, "4660", "65535", 0xAAAAFFFFu},
  };
  for (const Row& r : rows) {
    ini.EraseSection("LapGPS");
    Enable(r.base, r.resolution);
    const TWords before{static_cast<std::int32_t>(r.m1Before), 0x01020304, 0x05060708, 0x090A0B0C};
    Load(before);
    const TTempCompField& f = lanes.Fields[static_cast<std::size_t>(r.field - 1)];
    ASSERT_TRUE(f.Shown) << r.base;
    EXPECT_EQ(f.Text, r.shown) << r.base;
    lanes.Fields[static_cast<std::size_t>(r.field - 1)].Text = r.typed;
    TWords w = before;
    lanes.Store(w);
    EXPECT_EQ(static_cast<std::uint32_t>(w[0]), r.m1After) << r.base << " " << r.typed;
    EXPECT_EQ(w[1], before[1]);
    EXPECT_EQ(w[2], before[2]);
    EXPECT_EQ(w[3], before[3]);
  }
}

TEST_F(TempCompLanes, WordsAndLanesOfAllSixteenFields) {
  // Field i: word (i-1) mod 4, bit 8*((i-1) div 4).
  const int words[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
  const int shifts[16] = {0, 0, 0, 0, 8, 8, 8, 8, 16, 16, 16, 16, 24, 24, 24, 24};
  const char* keys[16] = {"M1Field",     "O1Field",     "M2Field",     "O2Field",     "M1LoHiField", "O1LoHiField",
                          "M2LoHiField", "O2LoHiField", "M1HiLoField", "O1HiLoField", "M2HiLoField", "O2HiLoField",
                          "M1HiHiField", "O1HiHiField", "M2HiHiField", "O2HiHiField"};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(TTempCompLanes::WordOf(i), words[i]);
    EXPECT_EQ(TTempCompLanes::ShiftOf(i), shifts[i]);
    EXPECT_EQ(TTempCompLanes::KeyOf(i), keys[i]);
  }
  EXPECT_EQ(TTempCompLanes::LaneMask(8), 0xFFu);
  EXPECT_EQ(TTempCompLanes::LaneMask(16), 0xFFFFu);
  EXPECT_EQ(TTempCompLanes::LaneMask(32), 0xFFFFFFFFu);
  EXPECT_EQ(TTempCompLanes::LaneMask(12), 0xFFFFFFFFu);  // any other: all bits
}

TEST_F(TempCompLanes, ConversionWithOffsetAndMulti) {
  struct Row {
    int raw, offset, multi;
    const char* mask;  // empty: the default integer mask
    const char* shown;
    const char* typed;
    int stored;
  };
  const Row rows[] = {
      {51, 1, 2, "", "25", "25", 51},             // (51-1)/2; 2*25+1
      {5, 0, 2, "", "2", "2", 4},                 // 2.5 rounds to the even 2
      {7, 0, 2, "", "4", "3", 6},                 // 3.5 rounds to 4
      {51, 1, 4, "iii.ii", "12.50", "12.5", 51},  // (51-1)/4; round(4*12.5)+1
      {10, 0, 3, "ii.i", "3.3", "3.3", 10},       // round(9.9)
      {0, 0, 1, "", "0", "7x", 7},                // reading stops at the letter
  };
  for (const Row& r : rows) {
    ini.EraseSection("LapGPS");
    Enable("O1Field", 8, r.offset, r.multi, r.mask);
    Load({0, r.raw, 0, 0});
    EXPECT_EQ(lanes.Fields[1].Text, r.shown) << r.raw << "/" << r.multi;
    // Typed over a field that showed another number (a field left as
    // shown keeps its lane).
    Load({0, 0, 0, 0});
    lanes.Fields[1].Text = r.typed;
    TWords w{0, 0, 0, 0};
    lanes.Store(w);
    EXPECT_EQ(w[1], r.stored) << r.typed;
  }
}

// One field typed, the others left as filled from words they show
// rounded: O1 shows 4D2h = 1234 with one place of Multi 100 ("12.3"), M2
// the same word as a whole number of Multi 10 ("123"), O2's lane of bits
// 8..15 the byte 56h. Stored, the words differ from those before in the
// typed field's lane only; converted back, an untouched O1 or M2 would be
// 1230.
TEST_F(TempCompLanes, OneFieldTypedTheOthersKeepTheirWords) {
  Enable("M1Field", 32);
  Enable("O1Field", 32, 0, 100, "iiii.i");
  Enable("M2Field", 32, 0, 10);
  Enable("O2LoHiField", 8);
  const TWords before{0, 0x4D2, 0x4D2, 0x12345678};
  const struct Row {
    const char* what;
    int field;  // 0-based; -1: none typed
    const char* typed;
    TWords after;
  } rows[] = {
      {"nothing typed", -1, "", before},
      {"M1 77", 0, "77", {77, 0x4D2, 0x4D2, 0x12345678}},
      // round(100 * 12.5) = 1250.
      {"O1 12.5", 1, "12.5", {0, 1250, 0x4D2, 0x12345678}},
      // The number it showed, typed again: nothing to change.
      {"O1 typed as shown", 1, "12.30", before},
      // 10 * 124 = 1240.
      {"M2 124", 2, "124", {0, 0x4D2, 1240, 0x12345678}},
      {"O2 bits 8..15", 7, "1", {0, 0x4D2, 0x4D2, 0x12340178}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Load(before);
    ASSERT_EQ(lanes.Fields[1].Text, "12.3");
    ASSERT_EQ(lanes.Fields[2].Text, "123");
    if (r.field >= 0) lanes.Fields[static_cast<std::size_t>(r.field)].Text = r.typed;
    TWords w = before;
    lanes.Store(w);
    EXPECT_EQ(w, r.after);
    // Shown again as held: a second store changes nothing more.
    lanes.ShowHeld(w);
    TWords again = w;
    lanes.Store(again);
    EXPECT_EQ(again, w);
  }
}

TEST_F(TempCompLanes, TheInputRangeHoldsTheValue) {
  Enable("M2Field", 32);
  Key("M2FieldRangeLo", "-10");
  Key("M2FieldRangeHi", "100");
  Load({0, 0, 50, 0});
  for (auto [typed, stored] : {std::pair{"150", 100}, {"-20", -10}, {"60", 60}}) {
    lanes.Fields[2].Text = typed;
    TWords w{0, 0, 0, 0};
    lanes.Store(w);
    EXPECT_EQ(w[2], stored) << typed;
  }
}

TEST_F(TempCompLanes, LayoutOfFieldsButtonAndGroup) {
  // Nothing enabled, no button: the first field's top (16) + 5.
  Load({0, 0, 0, 0});
  EXPECT_EQ(lanes.Count, 0);
  EXPECT_FALSE(lanes.ButtonVisible);
  EXPECT_EQ(lanes.GroupHeight, 21);
  for (const TTempCompField& f : lanes.Fields) EXPECT_FALSE(f.Shown);

  // Fields 3 and 9 shown: tops 16 and 37, labels 20 and 41; the button at
  // 16 + 21*2 + 5 = 63; the group 63 + 25 + 5.
  Enable("M2Field", 32);
  Enable("M1HiLoField", 8);
  Key("ButtonVisible", "1");
  Key("ButtonCaption", "'Read'");
  Key("ButtonAction", "LineFileReadButtonClick");
  Load({0, 0, 0, 0});
  EXPECT_EQ(lanes.Count, 2);
  EXPECT_EQ(lanes.Fields[2].Top, 16);
  EXPECT_EQ(lanes.Fields[2].LabelTop, 20);
  EXPECT_EQ(lanes.Fields[8].Top, 37);
  EXPECT_EQ(lanes.Fields[8].LabelTop, 41);
  EXPECT_FALSE(lanes.Fields[0].Shown);
  EXPECT_TRUE(lanes.ButtonVisible);
  EXPECT_TRUE(lanes.ButtonReadsLineFile);
  EXPECT_EQ(lanes.ButtonCaption, "Read");
  EXPECT_EQ(lanes.ButtonTop, 63);
  EXPECT_EQ(lanes.GroupHeight, 93);

  // Any other action leaves the button without one.
  Key("ButtonAction", "SomethingElse");
  Load({0, 0, 0, 0});
  EXPECT_TRUE(lanes.ButtonVisible);
  EXPECT_FALSE(lanes.ButtonReadsLineFile);
}

TEST_F(TempCompLanes, CaptionRule) {
  struct Row {
    const char* value;  // nullptr: no key (the tag 0 as default)
    const char* caption;
  };
  const Row rows[] = {
      {"'Gain at 20 C'", "Gain at 20 C"},
      {"0", ""},
      {"12", "Form text 12"},
      {"abc", ""},
      {nullptr, ""},
  };
  for (const Row& r : rows) {
    ini.EraseSection("LapGPS");
    Enable("M1Field", 32);
    if (r.value) {
      Key("M1FieldLabel", r.value);
      Key("TabCaption", r.value);
      Key("GroupCaption", r.value);
    }
    Load({0, 0, 0, 0});
    EXPECT_EQ(lanes.Fields[0].Caption, r.caption) << (r.value ? r.value : "none");
    EXPECT_EQ(lanes.SheetCaption, r.caption);
    EXPECT_EQ(lanes.GroupCaption, r.caption);
  }
  // The tag is the default.
  ini.EraseSection("LapGPS");
  Enable("M1Field", 32);
  std::array<int, 16> tags{};
  tags[0] = 7;
  lanes.Load(ini, "LapGPS", {0, 0, 0, 0}, tags, 0, 9, 0);
  EXPECT_EQ(lanes.Fields[0].Caption, "Form text 7");
  EXPECT_EQ(lanes.SheetCaption, "Form text 9");
}

TEST_F(TempCompLanes, MultiZeroShowsTheRawLaneReadOnlyAndNeverWritesIt) {
  LogCapture log;
  Enable("O1LoHiField", 8, 3, 0);
  Enable("O1Field", 8);
  Load({0, 0x00000502, 0, 0});
  const TTempCompField& f = lanes.Fields[5];
  EXPECT_TRUE(f.ReadOnly);
  EXPECT_EQ(f.Text, "5");  // the raw lane, no offset taken
  EXPECT_FALSE(lanes.Fields[1].ReadOnly);
  lanes.Fields[5].Text = "99";
  lanes.Fields[1].Text = "7";
  TWords w{0, 0x00000502, 0, 0};
  lanes.Store(w);
  EXPECT_EQ(w[1], 0x00000507);  // its neighbour written, the lane itself kept
  EXPECT_EQ(dsfix::LinesWith(log, "[LapGPS] O1LoHiFieldMulti is 0").size(), 1u);
}

TEST_F(TempCompLanes, TheLineFileFillsFieldsOneAndTwo) {
  Enable("M1Field", 32, 0, 1, "iii.ii");
  Enable("O1Field", 32);
  Enable("M2Field", 32);
  Load({0, 0, 33, 0});
  EXPECT_FALSE(lanes.ApplyLineFile({}));
  EXPECT_TRUE(lanes.ApplyLineFile({"  1.5   2,75 9\r", "4 4"}));
  EXPECT_EQ(lanes.Fields[0].Text, "1.50");
  EXPECT_EQ(lanes.Fields[1].Text, "3");  // an integer field rounds
  EXPECT_EQ(lanes.Fields[2].Text, "33");  // untouched
  // A line with one item leaves field 2 as it was.
  EXPECT_TRUE(lanes.ApplyLineFile({"8"}));
  EXPECT_EQ(lanes.Fields[0].Text, "8.00");
  EXPECT_EQ(lanes.Fields[1].Text, "3");
}

}  // namespace TempCompLanesTestFile
