/*
 * Checks how channel tiles are arranged per device address and how that arrangement is kept in ini
 * sections. Ini lines go into a file object, TKitChannels reads and edits them, and
 * TKitLayout::Page joins them with the channel list into tiles with column, row and position. A
 * tile found on such a page can then serve as the place for an insertion, whose result is read
 * back as section lines. Most tests work on a file object in memory, while those about saving
 * write a real file and open it again.
 */
#include "editors/logger/KitChannels.h"
#include "editors/logger/KitFrame.h"
#include "editors/logger/KitLayout.h"

#include "comm/LoggerSearchThread.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/IniDatei.h"
#include "settings/MyMemIniFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace KitChannelsTestFile {

// The defaults describe a switched-on channel, so {"A"} is enough. Nr 0 stands for the position in
// the list plus one.
struct Ch {
  const char* Name;
  bool On = true;
  int Typ = 0;
  int Nr = 0;
};

// Sets the list's length first, then fills the channels in place. The third entry without a number
// of its own gets channel number 3.
void Fill(T_Channels& channels, const std::vector<Ch>& list) {
  channels.SetLength(static_cast<int>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) {
    T_Channel* c = channels.GetChannel(static_cast<int>(i));
    c->Data.Name.Name = list[i].Name;
    c->Data.Status.Typ = list[i].Typ;
    c->SetSwitchedOn(list[i].On);
    c->Data.User.ChannelNr = list[i].Nr ? list[i].Nr : static_cast<int>(i) + 1;
  }
}

class KitChannelsTest : public ::testing::Test {
 protected:
  // Replaces the whole content, which the table tests rely on to start each row without leftovers
  // of the row before.
  void Load(const std::vector<std::string>& lines) { ini.SetStrings(lines); }
  // Gives key=value lines in file order, so a comparison checks the order as well as the content.
  // A missing section gives an empty list.
  std::vector<std::string> Section(const std::string& name) {
    std::vector<std::string> lines;
    ini.ReadSectionValues(name, lines);
    return lines;
  }
  // Must stay declared before kit, which is constructed with a reference to it: members are
  // initialised in declaration order.
  TMyMemIniFile ini{"", false};
  TKitChannels kit{ini};
};

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------- layout

TEST_F(KitChannelsTest, AFreshFilePlacesEverySwitchedOnChannelBelowTheDividerLeftMiddleRight) {
  T_Channels channels;
  // B is switched off and leaves no gap: C follows A in the middle column, and E, the fourth tile,
  // starts the next row.
  Fill(channels, {{"A"}, {"B", false}, {"C"}, {"D"}, {"E"}});
  const TKitPageLayout page = TKitLayout::Page(kit, 0x11, channels, 600);
  ASSERT_EQ(page.Tiles.size(), 4u);
  EXPECT_TRUE(page.DividerVisible);
  EXPECT_EQ(page.DividerTop, 5);  // common height 0, + 5
  // Tiles below the divider start at the common height plus 8, so 3 below the divider itself. The
  // second row adds one tile height: 8 + 55 = 63.
  struct Row {
    const char* Name;
    int Column, Left, Top, RowNr;
  } rows[] = {
      // page width 600: a third is 200, the tile 186 wide -> 7 from each third's left
      {"A", 0, 7, 8, 0},
      {"C", 1, 207, 8, 0},
      {"D", 2, 407, 8, 0},
      {"E", 0, 7, 8 + 55, 1},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].Name);
    const auto& t = page.Tiles[i];
    EXPECT_EQ(t.Name, rows[i].Name);
    EXPECT_EQ(t.Column, rows[i].Column);
    EXPECT_EQ(t.Left, rows[i].Left);
    EXPECT_EQ(t.Top, rows[i].Top);
    EXPECT_EQ(t.Row, rows[i].RowNr);
    EXPECT_EQ(t.ShowType, -1);
    EXPECT_FALSE(t.ValueShouldAlwayBeVisible);
    EXPECT_TRUE(t.OnOffAble);
    EXPECT_TRUE(t.Placed);
  }
}

TEST_F(KitChannelsTest, NoSwitchedOnChannelLeftOverKeepsTheDividerHidden) {
  // A has its place through the section and B is switched off, so nothing remains for the area
  // below the divider.
  Load({"[ShowChannels_11]", "A=0"});
  T_Channels channels;
  Fill(channels, {{"A"}, {"B", false}});
  const TKitPageLayout page = TKitLayout::Page(kit, 0x11, channels, 600);
  ASSERT_EQ(page.Tiles.size(), 1u);
  EXPECT_FALSE(page.DividerVisible);
}

TEST_F(KitChannelsTest, TheDevicesSectionPlacesItsTilesInKeyOrderAboveTheDivider) {
  // Keys match channel names regardless of case, and a listed channel gets its tile even when
  // switched off, as X does. V is excluded, which also keeps it from appearing below the divider,
  // so W is the only channel left for that area. The recording entry for Y takes away its on/off
  // switch.
  Load({"[ShowChannels_11]", "x=1", "Y=2", "Z=0", "Lost=0", "Odd=5", "Blank=", "Z2=0", "[ShowButFix]", "Z=2",
        "[ExcludeList_11]", "V=1", "[RecordingFix_11]", "Y=1"});
  T_Channels channels;
  // Z is digital: show type 2 makes its tile 110 high; "Lost" is no channel.
  Fill(channels, {{"Z", true, 0x1}, {"X", false}, {"Y"}, {"V"}, {"W"}, {"Odd"}, {"Blank"}, {"Z2"}});
  const TKitPageLayout page = TKitLayout::Page(kit, 0x11, channels, 600);
  // Each column stacks on its own. On the left Z takes 0 to 110, Blank 110 to 165 and Z2 165 to
  // 220, while X and Y both start at 0. Odd asks for column 5, so it stays in the list unplaced
  // and adds no height.
  struct Row {
    const char* Name;
    int Column;
    bool Placed;
    int Top, RowNr, ShowType, Height;
    bool OnOffAble;
  } rows[] = {
      {"X", 1, true, 0, 0, -1, 55, true},  // the channel's own spelling
      {"Y", 2, true, 0, 0, -1, 55, false},
      {"Z", 0, true, 0, 0, 2, 110, true},
      {"Odd", 5, false, 0, 0, -1, 55, true},
      {"Blank", 0, true, 110, 1, -1, 55, true},  // empty value: left
      {"Z2", 0, true, 165, 2, -1, 55, true},
      // below the divider: the left column reached 220, the divider 225, then + 8
      {"W", 0, true, 228, 3, -1, 55, true},
  };
  ASSERT_EQ(page.Tiles.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].Name);
    const auto& t = page.Tiles[i];
    EXPECT_EQ(t.Name, rows[i].Name);
    EXPECT_EQ(t.Column, rows[i].Column);
    EXPECT_EQ(t.Placed, rows[i].Placed);
    EXPECT_EQ(t.Top, rows[i].Top);
    // Row numbers run on across the divider: the left column holds rows 0 to 2 above it, so W gets
    // row 3.
    EXPECT_EQ(t.Row, rows[i].RowNr);
    EXPECT_EQ(t.ShowType, rows[i].ShowType);
    EXPECT_EQ(t.Height, rows[i].Height);
    EXPECT_EQ(t.OnOffAble, rows[i].OnOffAble);
  }
  EXPECT_EQ(page.DividerTop, 225);
  // All columns continue from the tallest one: 220 + 8 = 228. Only the left one then grows, by W's
  // 55, to 283.
  EXPECT_EQ(page.Heights[0], 228 + 55);
  EXPECT_EQ(page.Heights[1], 228);
  // "Lost" stays in the file.
  EXPECT_TRUE(ini.ValueExists("ShowChannels_11", "Lost"));
}

TEST_F(KitChannelsTest, ShowTypesMakeTheValueAlwaysVisibleByTheirLowestByte) {
  Load({"[ShowChannels_11]", "A=0", "[ShowButFix11]", "A=0"});
  T_Channels channels;
  Fill(channels, {{"A"}});
  // Only 0, 2 and 3 in the lowest byte make the value visible. 258 is 0x102 and counts as 2, 257
  // is 0x101 and counts as 1.
  struct Row {
    const char* Type;
    bool Visible;
  } rows[] = {{"-1", false}, {"0", true}, {"1", false}, {"2", true}, {"3", true},
              {"4", false},  {"258", true}, {"257", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Type);
    // Written past kit straight into the file object: the next Page call has to pick up the new
    // value, so a show type must not be cached between calls.
    ini.WriteString("ShowButFix11", "A", r.Type);
    const auto page = TKitLayout::Page(kit, 0x11, channels, 600);
    ASSERT_EQ(page.Tiles.size(), 1u);
    EXPECT_EQ(page.Tiles[0].ValueShouldAlwayBeVisible, r.Visible);
  }
}

TEST_F(KitChannelsTest, TwoDevicesKeepTheirLayoutsAndShareTheGeneralShowType) {
  // A device's own show type wins over the general one: 0x12 gets 3, while 0x11 has no entry of
  // its own and falls back to 1. These section names carry the address without an underscore,
  // unlike those of the layout.
  Load({"[ShowChannels_11]", "Speed=2", "[ShowChannels_12]", "Speed=0", "[ShowButFix]", "Speed=1",
        "[ShowButFix12]", "Speed=3"});
  T_Channels channels;
  Fill(channels, {{"Speed"}});
  const auto p11 = TKitLayout::Page(kit, 0x11, channels, 600);
  const auto p12 = TKitLayout::Page(kit, 0x12, channels, 600);
  const auto p13 = TKitLayout::Page(kit, 0x13, channels, 600);
  EXPECT_EQ(p11.Tiles.at(0).Column, 2);
  EXPECT_EQ(p11.Tiles.at(0).ShowType, 1);
  EXPECT_EQ(p12.Tiles.at(0).Column, 0);
  EXPECT_EQ(p12.Tiles.at(0).ShowType, 3);
  EXPECT_TRUE(p13.DividerVisible);  // no section of its own: placed automatically
  // An automatically placed tile gets no show type, although the lookup for the same device below
  // finds the general 1.
  EXPECT_EQ(p13.Tiles.at(0).ShowType, -1);
  EXPECT_EQ(kit.ShowType(0x13, "speed"), 1);
  EXPECT_EQ(kit.ShowType(0x12, "SPEED"), 3);
  EXPECT_EQ(kit.ShowType(0x11, "Other"), -1);
}

TEST_F(KitChannelsTest, AShowTypeIsWrittenIntoTheGeneralAndTheDevicesSection) {
  // One call writes both sections, so devices without a value of their own follow the type written
  // last for any device.
  kit.WriteShowType(0xA3, "Oil", 3);
  EXPECT_EQ(Section("ShowButFix"), Lines{"Oil=3"});
  EXPECT_EQ(Section("ShowButFixA3"), Lines{"Oil=3"});
  // Unlike the show type, this belongs to one device only: 0x11 does not see it.
  kit.WriteRecordingFix(0xA3, "Oil", true);
  EXPECT_TRUE(kit.RecordingFix(0xA3, "Oil"));
  EXPECT_FALSE(kit.RecordingFix(0x11, "Oil"));
}

TEST_F(KitChannelsTest, TheDevicePagesAndTheDisplay) {
  // Pages and Display hold indexes into Addresses, not addresses. The display is reported whether
  // or not displays get a page, so the first two rows differ in Pages alone.
  struct Row {
    std::vector<int> Addresses;
    bool ShowDisplays;
    std::vector<int> Pages;
    std::optional<int> Display;
  } rows[] = {
      {{0x11, 0x12, 0xF1}, false, {0, 1}, 2},
      {{0x11, 0x12, 0xF1}, true, {0, 1, 2}, 2},
      {{0xF1}, false, {0}, 0},                 // the only logger is a display
      {{0x11, 0xF0}, false, {0}, std::nullopt},  // 240: no page, and no display
      {{0x11, 0xF1, 0xF2}, false, {0}, 2},     // the last display counts
      {{0x11, 0xEF}, false, {0, 1}, std::nullopt},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(TKitLayout::DevicePages(r.Addresses, r.ShowDisplays), r.Pages);
    EXPECT_EQ(TKitLayout::Display(r.Addresses), r.Display);
  }
  // Without an entry in the file, displays get no page.
  EXPECT_FALSE(kit.ShowDisplays());
  Load({"[Display]", "ShowChannels=1"});
  EXPECT_TRUE(kit.ShowDisplays());
}

TEST_F(KitChannelsTest, TheMainLoggersTransmitListHoldsRecTimeAlsoWithoutATile) {
  Load({"[ExcludeList_11]", "RECTIME=1"});
  T_Channels channels;
  // The list holds channel numbers in ascending order, not list positions: C gives 3 and A gives
  // 5. B is switched off and drops out. RecTime is excluded under another spelling, has no tile,
  // and joins as 9 only when the last argument is true.
  Fill(channels, {{"A", true, 0, 5}, {"RecTime", true, 0, 9}, {"B", false, 0, 2}, {"C", true, 0, 3}});
  const auto page = TKitLayout::Page(kit, 0x11, channels, 600);
  EXPECT_EQ(TKitLayout::TransmitList(page, channels, true), (std::vector<int>{3, 5, 9}));
  EXPECT_EQ(TKitLayout::TransmitList(page, channels, false), (std::vector<int>{3, 5}));
}

// ------------------------------------------------------- insert and remove

TEST_F(KitChannelsTest, InsertingPutsTheChannelAboveTheClickedTileOrAtTheColumnsEnd) {
  // An insertion rewrites the whole section grouped by column, with plain numbers. The empty value
  // of C becomes 0, the padded one of E becomes 1, and 9 for F becomes 2.
  const Lines start = {"[ShowChannels_11]", "A=0", "B=1", "C=", "D=2", "E= 1", "F=9"};
  // Left: A, C; middle: B (row 0), E (row 1); right: D, F.
  struct Row {
    // Column counts from 1 here, while the file counts from 0: column 2 is written as N=1.
    const char* Case;
    int Column, RowNr;
    Lines Expected;
  } rows[] = {
      {"middle, row without a tile", 2, 2, {"A=0", "C=0", "B=1", "E=1", "N=1", "D=2", "F=2"}},
      {"middle, above row 0", 2, 0, {"A=0", "C=0", "N=1", "B=1", "E=1", "D=2", "F=2"}},
      {"middle, above row 1", 2, 1, {"A=0", "C=0", "B=1", "N=1", "E=1", "D=2", "F=2"}},
      {"left, above row 1", 1, 1, {"A=0", "N=0", "C=0", "B=1", "E=1", "D=2", "F=2"}},
      {"right, row 7", 3, 7, {"A=0", "C=0", "B=1", "E=1", "D=2", "F=2", "N=2"}},
      {"column 0 counts as left", 0, 0, {"A=0", "C=0", "N=0", "B=1", "E=1", "D=2", "F=2"}},
  };
  T_Channels channels;
  Fill(channels, {{"A"}, {"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"N"}});
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    Load(start);
    // The page has to be built after each Load, because the tile to insert above is looked up in
    // it.
    const auto page = TKitLayout::Page(kit, 0x11, channels, 600);
    // Note the order of arguments, row before column in TileAt. Without a tile at that place the
    // channel goes to the column's end. Column 0 shows both halves: no tile is found there, yet
    // the channel is stored as left, so N lands behind C and not above A.
    kit.InsertIntoShowChannels(0x11, "N", r.Column, TKitLayout::TileAt(page, r.RowNr, r.Column));
    EXPECT_EQ(Section("ShowChannels_11"), r.Expected);
  }
}

TEST_F(KitChannelsTest, RemovingExcludesTheChannelAndInsertingItAgainLiftsTheExclusion) {
  Load({"[ShowChannels_11]", "A=0", "B=1", "C=2", "[ExcludeList_11]", "Q=1"});
  T_Channels channels;
  Fill(channels, {{"A"}, {"B"}, {"C"}});
  // The layout entry is found regardless of case, but the exclusion is written in the spelling
  // passed in, hence b=1 below. Inserting "B" later still has to find and lift it.
  kit.RemoveFromShowChannels(0x11, "b");
  EXPECT_EQ(Section("ShowChannels_11"), (Lines{"A=0", "C=2"}));
  EXPECT_EQ(Section("ExcludeList_11"), (Lines{"Q=1", "b=1"}));
  // B is switched on but no longer placed below the divider.
  auto page = TKitLayout::Page(kit, 0x11, channels, 600);
  EXPECT_EQ(page.Tiles.size(), 2u);
  EXPECT_FALSE(page.DividerVisible);

  // B returns to the end of the middle column. The unrelated exclusion Q must stay.
  kit.InsertIntoShowChannels(0x11, "B", 2, std::nullopt);
  EXPECT_EQ(Section("ShowChannels_11"), (Lines{"A=0", "B=1", "C=2"}));
  EXPECT_EQ(Section("ExcludeList_11"), Lines{"Q=1"});
  // Another device's layout is untouched.
  EXPECT_TRUE(Section("ShowChannels_12").empty());
}

TEST_F(KitChannelsTest, HidingCompletelyWritesDoNotShowAndRemoves) {
  Load({"[ShowChannels_12]", "A=0", "B=1"});
  // The removal and its exclusion concern device 12 alone, while the DoNotShow entry carries no
  // address and so applies to all devices.
  kit.HideComplete(0x12, "B");
  EXPECT_EQ(Section("DoNotShow"), Lines{"B=1"});
  EXPECT_EQ(Section("ShowChannels_12"), Lines{"A=0"});
  EXPECT_EQ(Section("ExcludeList_12"), Lines{"B=1"});
  // The names passed in come back in upper case, followed by B from the entry just written.
  EXPECT_EQ(kit.InsertExclusion({"a", "Speed"}), (Lines{"A", "SPEED", "B"}));
}

// ------------------------------------------------------------- migration

TEST_F(KitChannelsTest, TheOlderLayoutIsCopiedOnceIntoTheSectionsOf11And21) {
  // The copy needs an older [ShowChannels] section and is held back when the master's own section
  // or that of 21 exists. Exclusions travel only together with the layout: the last row has some
  // but no layout, and nothing is copied. Where section 11 already has lines, as for master 12,
  // the old ones are added behind them.
  struct Row {
    const char* Case;
    Lines File;
    int Master;
    Lines Show11, Show21, Exclude11, Exclude21;
  } rows[] = {
      {"older file",
       {"[ShowChannels]", "X=1", "Y=", "[ExcludeList]", "Z=1"},
       0x11,
       {"X=1", "Y="},
       {"X=1", "Y="},
       {"Z=1"},
       {"Z=1"}},
      {"master section exists", {"[ShowChannels]", "X=1", "[ShowChannels_11]", "W=0"}, 0x11, {"W=0"}, {}, {}, {}},
      {"section 21 exists", {"[ShowChannels]", "X=1", "[ShowChannels_21]", "W=0"}, 0x11, {}, {"W=0"}, {}, {}},
      {"master 12 has its section", {"[ShowChannels]", "X=1", "[ShowChannels_12]", "W=0"}, 0x12, {}, {}, {}, {}},
      // The copy always goes to 11 and 21, whatever the master's address.
      {"master 12 without", {"[ShowChannels]", "X=1", "[ShowChannels_11]", "W=0"}, 0x12, {"W=0", "X=1"}, {"X=1"}, {}, {}},
      {"no older layout", {"[ExcludeList]", "Z=1"}, 0x11, {}, {}, {}, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    Load(r.File);
    kit.MigrateOlderLayout(r.Master);
    EXPECT_EQ(Section("ShowChannels_11"), r.Show11);
    EXPECT_EQ(Section("ShowChannels_21"), r.Show21);
    EXPECT_EQ(Section("ExcludeList_11"), r.Exclude11);
    EXPECT_EQ(Section("ExcludeList_21"), r.Exclude21);
  }
  // Once: emptying the master's section later does not bring the old layout back.
  Load({"[ShowChannels]", "X=1"});
  kit.MigrateOlderLayout(0x11);
  kit.RemoveFromShowChannels(0x11, "X");
  // Section 21 still holds its copy X=1. As in the row where that section exists, this holds the
  // second copy back even though section 11 is now empty.
  kit.MigrateOlderLayout(0x11);
  EXPECT_TRUE(Section("ShowChannels_11").empty());
  EXPECT_EQ(Section("ExcludeList_11"), Lines{"X=1"});
}

// The program keeps the layout in a file that skips an empty value for a
// missing key as "unchanged": a name without a value (a tile of the left
// column, an exclusion) still survives the copy of the older layout and
// the rewrite of the section after a removal.
TEST_F(KitChannelsTest, NamesWithoutAValueSurviveTheCopyAndTheRewriteInTheFile) {
  TempFolder dir;
  const std::string file = dir.File("KitChannels.ini");
  WriteBytes(file, "[ShowChannels]\r\nX=1\r\nY=\r\nW=2\r\n[ExcludeList]\r\nZ=\r\n");
  {
    // The inner block ends the life of this file object before the file is opened again, so the
    // checks below read what reached the disk.
    TIniDatei disk(file, false);
    TKitChannels k(disk);
    k.MigrateOlderLayout(0x11);
    k.RemoveFromShowChannels(0x11, "X");
    k.InsertIntoShowChannels(0x21, "V", 3, std::nullopt);
  }
  TIniDatei again(file, false);
  auto section = [&again](const char* name) {
    Lines lines;
    again.ReadSectionValues(name, lines);
    return lines;
  };
  // A removal keeps the order and the values of the remaining lines, so Y= stays empty. The
  // insertion into 21 is what turns it into Y=0.
  EXPECT_EQ(section("ShowChannels_11"), (Lines{"Y=", "W=2"}));
  EXPECT_EQ(section("ExcludeList_11"), (Lines{"Z=", "X=1"}));
  // Rewritten left, middle, right: Y's empty value counts as the left column.
  EXPECT_EQ(section("ShowChannels_21"), (Lines{"Y=0", "X=1", "W=2", "V=2"}));
  EXPECT_EQ(section("ExcludeList_21"), Lines{"Z="});
}

TEST_F(KitChannelsTest, TheFileIsSavedAfterEveryChangeAndReadsBack) {
  // The process number in the folder name keeps test runs side by side from sharing a file.
  const auto dir = std::filesystem::temp_directory_path() / ("kitchannels_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "KitChannels.ini").string();
  {
    TIniDatei disk(file, false);
    TKitChannels k(disk);
    // No save is called here: each change has to reach the disk through TKitChannels and the file
    // object.
    k.InsertIntoShowChannels(0x11, "Speed", 3, std::nullopt);
    k.WriteShowType(0x11, "Speed", 2);
  }
  TIniDatei again(file, false);
  TKitChannels k(again);
  ASSERT_EQ(k.ShownChannels(0x11).size(), 1u);
  EXPECT_EQ(k.ShownChannels(0x11)[0].Name, "Speed");
  // Inserted as column 3, counted from 1, and read back as 2, counted from 0.
  EXPECT_EQ(k.ShownChannels(0x11)[0].Column, 2);
  EXPECT_EQ(k.ShowType(0x11, "Speed"), 2);
  std::filesystem::remove_all(dir);
}

TEST_F(KitChannelsTest, TheFrameOpensTheFileOnAFreshAccountMigratesAndFillsTheFullLoginSet) {
  const auto dir = std::filesystem::temp_directory_path() / ("kitframe_" + std::to_string(::getpid()));
  // Clears what an earlier process with the same number may have left. The folder must be absent,
  // or the first part would not show that it gets created.
  std::filesystem::remove_all(dir);
  const std::string fresh = (dir / "new" / "KitChannels.ini").string();
  {
    TKitFrame frame;
    frame.CreateKitChannelsIni(fresh);
    ASSERT_TRUE(frame.KitChannels());
    frame.KitChannels()->InsertIntoShowChannels(0x11, "Speed", 1, std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(fresh));  // saved at once, folder made
  }
  const std::string older = (dir / "KitChannels.ini").string();
  {
    TIniDatei file(older, false);
    // Uses the older section name without an address, so opening it through the frame has to
    // migrate it.
    file.SetStrings({"[ShowChannels]", "Oil=2", "[CalibrateInDevice]", "Oil=11,12,zz"});
    ASSERT_TRUE(file.SaveToFile(older));
  }
  TKitFrame frame;
  frame.CreateKitChannelsIni(older);
  // Takes the addresses from the calibration lines: 11 and 12 are read as hexadecimal, and zz,
  // which is no number, counts as 0.
  frame.SetFullLoginReadSet();
  EXPECT_TRUE(KitFullLoginAddresses.Contains(0x11));
  EXPECT_TRUE(KitFullLoginAddresses.Contains(0x12));
  EXPECT_TRUE(KitFullLoginAddresses.Contains(0));
  frame.FreeKitChannelsIni();
  EXPECT_FALSE(frame.KitChannels());
  // KitFullLoginAddresses is shared state outside the frame and has to be built anew, not added
  // to. With the ini object freed, 0x12 no longer has a source and must be gone.
  frame.SetFullLoginReadSet();
  EXPECT_FALSE(KitFullLoginAddresses.Contains(0x12));
  TIniDatei after(older, false);
  TKitChannels k(after);
  // No test line migrated this file: the entry for 21 comes from CreateKitChannelsIni and was
  // saved.
  ASSERT_EQ(k.ShownChannels(0x21).size(), 1u);
  EXPECT_EQ(k.ShownChannels(0x21)[0].Column, 2);
  std::filesystem::remove_all(dir);
}

// --------------------------------------------------- calibration sharing

TEST_F(KitChannelsTest, CalibrationSharingAndTheFullLoginAddresses) {
  // The first item names no copy target and is left out, so Oil with its single item has none.
  // Spaces around 21 are ignored, the gap in P is skipped, and zz and 0 are dropped because both
  // give address 0.
  Load({"[CalibrateInDevice]", "Temp=11,12, 21 ,zz,0", "Oil=1A", "P=11,,13"});
  struct Row {
    const char* Name;
    std::vector<int> Targets;
  } rows[] = {{"Temp", {0x12, 0x21}}, {"Oil", {}}, {"P", {0x13}}, {"None", {}}};
  for (const auto& r : rows) EXPECT_EQ(kit.CalibrationCopyTargets(r.Name), r.Targets) << r.Name;
  // Every non-empty item after the name; "zz" counts as 0.
  EXPECT_EQ(kit.FullLoginAddresses(), (std::vector<int>{0x11, 0x12, 0x21, 0, 0, 0x1A, 0x11, 0x13}));
}

TEST_F(KitChannelsTest, AddressesAsTwoUpperCaseHexDigits) {
  // These digits end the section names, so padding and case decide which section a device's
  // settings go to: 5 gives 05, and 0xA3 leads to ShowButFixA3.
  EXPECT_EQ(TKitChannels::AddressHex(0x11), "11");
  EXPECT_EQ(TKitChannels::AddressHex(0xab), "AB");
  EXPECT_EQ(TKitChannels::AddressHex(5), "05");
  // Reading is more lenient than writing: surrounding spaces and lower case are accepted. A 0x
  // prefix is not, and gives 0 like any unreadable text, so a result of 0 can also mean a failed
  // conversion.
  EXPECT_EQ(KitHexAddress(" f1 "), 0xF1);
  EXPECT_EQ(KitHexAddress("0x12"), 0);
  EXPECT_EQ(KitHexAddress(""), 0);
}

}  // namespace KitChannelsTestFile
