// The main window's small dialogs without their widgets: user-interface
// properties, the update notice's address, group membership, the chooser of
// previous settings and the automatic-send text.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>

#include "app/AutoSendWindow.h"
#include "app/ChannelGroupsDialog.h"
#include "app/PrevSettingChooser.h"
#include "app/UIProperties.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "tests/support/TestSupport.h"

namespace SmallDialogsTestFile {


// Puts a ParamHandler on a temporary ini file for as long as the object lives. It has to be
// declared before anything that reads settings, and only one may exist at a time because it sets
// the global pointer. The handler is deleted in the destructor body, while the temporary folder, a
// member, still exists.
struct Settings {
  explicit Settings(const std::string& text = "") {
    testsupport::WriteFile(home.Path("Telvano.Ini"), text);
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  }
  ~Settings() {
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  testsupport::TempHome home;
};

// Lists the columns in display order with " -" behind the unchecked ones, so one comparison covers
// both order and state.
std::vector<std::string> Names(const TUIProperties& p) {
  std::vector<std::string> out;
  for (const auto& c : p.Columns) out.push_back(c.Name + (c.Checked ? "" : " -"));
  return out;
}


TEST(UIProperties, TheDefaultLayoutAsListedAndWrittenBack) {
  Settings s;
  TUIProperties p;
  EXPECT_EQ(Names(p), (std::vector<std::string>{"Nr", "Recording", "On", "Name", "Samplingrate", "Multiplicator",
                                                 "Digits", "Offset", "Value", "Dimension", "Parameter1", "Parameter2",
                                                 "Parameter3", "ID-Send", "FB-Send", "Res-Send", "CAN-Port", "Voltage",
                                                 "Alarm -", "Sensor info -", "S. type -", "S. serial -"}));
  p.SaveProperties();
  // Entry i is the display row of internal column i, negative when hidden. "On" is internal 16 and
  // stands at row 2, so the 17th number is 2; "Alarm" is internal 4 and hidden at row 18, so the
  // fifth is -18.
  EXPECT_EQ(ParamHandler->IniFile->ReadString("User Interface", "GridColumns", ""),
            "0,1,3,4,-18,6,8,9,10,11,12,13,14,15,5,7,2,16,17,-19,-20,-21,");
}

// The stored list has the numbers 0 to 18 for a layout of 22 columns. The three without a number
// must not get lost or become visible; they follow at rows 19 to 21, unchecked.
TEST(UIProperties, NineteenNumbersAddTheRestHiddenAtTheEnd) {
  Settings s("[User Interface]\r\nGridColumns=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,\r\n");
  TUIProperties p;
  const auto n = Names(p);
  EXPECT_EQ(std::vector<std::string>(n.end() - 3, n.end()),
            (std::vector<std::string>{"Sensor info -", "S. type -", "S. serial -"}));
}

TEST(UIProperties, AnUncheckedColumnSinksBelowTheCheckedOnes) {
  Settings s;
  TUIProperties p;
  // The index is the display row, not the internal number.
  p.Check(3, false);  // "Name"
  p.SaveProperties();
  // Name (internal 2) now at row 17, after "Voltage" moved up.
  EXPECT_EQ(ParamHandler->IniFile->ReadString("User Interface", "GridColumns", ""),
            "0,1,-17,3,-18,5,7,8,9,10,11,12,13,14,4,6,2,15,16,-19,-20,-21,");
}

// Row 0 is fixed in three ways: nothing moves above it, it does not move down, and it cannot be
// unchecked.
TEST(UIProperties, UpAndDownLimitsAndTheFirstRowStaysChecked) {
  Settings s;
  TUIProperties p;
  // A copy, not a reference, since the moves change p.Columns in place.
  const auto before = p.Columns;
  p.Selected = 1;
  p.Up();
  EXPECT_EQ(p.Columns, before);
  p.Selected = 0;
  p.Down();
  EXPECT_EQ(p.Columns, before);
  p.Selected = 21;
  p.Down();
  EXPECT_EQ(p.Columns, before);
  // Row 2 is the first one that may move up. "On" goes to row 1 and Selected follows to 1, so the
  // Down afterwards moves the same column back and restores the order.
  p.Selected = 2;
  p.Up();
  EXPECT_EQ(p.Columns[1].Name, "On");
  EXPECT_EQ(p.Selected, 1);
  p.Down();
  EXPECT_EQ(p.Columns, before);
  p.Check(0, false);
  EXPECT_TRUE(p.Columns[0].Checked);
}

TEST(UIProperties, FontsColourDefaultsAndCancel) {
  Settings s;
  TUIProperties p;
  // Stands in for the font dialog: the comma expression fills in the choice and then returns true,
  // the answer for OK.
  p.AskFont = [](TFontSetting& f) { return f = {"Mono", 11, 1, 3}, true; };
  p.AskColour = [](int& c) { return c = 0x123456, true; };
  p.ChangeGridFont();
  p.ChangeColour();
  EXPECT_EQ(p.GridFont.Name, "Mono");
  p.TreeDefaults();
  EXPECT_EQ(p.TreeFont.Name, "MS Sans Serif");
  EXPECT_EQ(p.TreeFont.Size, 8);
  // Cancel: nothing stored.
  EXPECT_EQ(ParamHandler->IniFile->ReadString("User Interface", "GridColumns", "none"), "none");
  // The chosen font is so far only in p; the settings do not know it until SaveProperties.
  EXPECT_NE(ReadFontSetting("ChannelGrid").Name, "Mono");
  // Replaces the chosen "Mono" font by the default but leaves the colour alone. After saving, the
  // font is therefore "FixedSys" while the colour is still 0x123456.
  p.GridDefaults();
  EXPECT_EQ(p.RowHeight, 20);
  EXPECT_TRUE(p.RightAlign);
  EXPECT_EQ(p.GridFont.Name, "FixedSys");
  EXPECT_EQ(p.PreviewValues().front(), "       319.5");
  p.SaveProperties();
  EXPECT_EQ(ReadFontSetting("ChannelGrid").Name, "FixedSys");
  EXPECT_EQ(GetBlockBackGroundColor(), 0x123456);
  EXPECT_TRUE(ParamHandler->IniFile->ReadBool("User Interface", "RightAlignValues", false));
}

// Label5Click returns whether the address was passed on, and calls the opener only in that case.
TEST(UpdateNotice, OnlyWebAddressesAreOpenedAsOneArgument) {
  TUpdateNotice n{"3.0.1.5", "https://example.org/download"};
  EXPECT_EQ(n.Version, "3.0.1.5");
  std::vector<std::string> opened;
  EXPECT_TRUE(n.Label5Click([&](const std::string& a) { opened.push_back(a); }));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/download"}));
  n.Address = "file:///etc/passwd";
  EXPECT_FALSE(n.Label5Click([&](const std::string& a) { opened.push_back(a); }));
  // The web address stands behind a program name here. The whole text has to start as a web
  // address, not merely contain one.
  n.Address = "calc.exe https://x";
  EXPECT_FALSE(n.Label5Click([&](const std::string& a) { opened.push_back(a); }));
  // Still the single entry from the first click, so the two refused addresses never reached the
  // opener.
  EXPECT_EQ(opened.size(), 1u);
}

TEST(ChannelGroups, SomeAndAllGiveGreyCheckedAndUnchecked) {
  // Three channels: one in group 5, all in group 2.
  const std::uint32_t some = (1u << 1) | (1u << 4), all = 1u << 1;
  // The first mask holds the groups with at least one channel, the second those with all channels.
  // A bit in both gives Checked, in the first only Grey, in neither Unchecked. Box i belongs to
  // bit i and so to group i+1.
  TChannelGroupsDialog d(some, all);
  EXPECT_EQ(d.Boxes[1], TBoxState::Checked);
  EXPECT_EQ(d.Boxes[4], TBoxState::Grey);
  EXPECT_EQ(d.Boxes[0], TBoxState::Unchecked);
  EXPECT_EQ(d.Boxes[31], TBoxState::Unchecked);
  std::uint32_t add = 0, remove = 0;
  // Checked boxes go into add, unchecked ones into remove, and grey ones into neither.
  d.Close(add, remove);
  EXPECT_EQ(add, 1u << 1);
  EXPECT_EQ(remove, ~((1u << 1) | (1u << 4)));
  // Applied to the channels, nothing changes.
  for (std::uint32_t groups : {std::uint32_t{(1u << 1) | (1u << 4)}, std::uint32_t{1u << 1}})
    EXPECT_EQ((groups | add) & ~remove, groups);
}

// Each call reads the clock itself, so the gap between two files is a little smaller than the
// difference of their ages. Gaps of 3 and 6 seconds leave room on both sides of the five-second
// limit.
void Touch(const std::string& path, int secondsAgo) {
  testsupport::WriteFile(path, "x");
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

// Four files give three rows: the pair 3 seconds apart shares row 0, while the pair 6 seconds
// apart becomes rows 1 and 2, newest first.
TEST(PrevSettingChooser, CopiesCloserThanFiveSecondsAreOneRow) {
  testsupport::TempHome home;
  const std::string data = home.Path("data/"), sys = home.Path("sys/");
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(sys);
  // Current copies 3 s apart, older copies 6 s apart; another bus address.
  Touch(data + "22h0000ABCD.LDD", 100);
  Touch(sys + "22h0000ABCD.LDD", 103);
  Touch(data + "22h0000ABCD_1.LDD", 200);
  Touch(sys + "11h0000ABCD_1.LDD", 206);
  TPrevSettingChooser c("11h0000ABCD", data, sys);
  // Count is the number of files found, Entries the number of rows. Files starting with 22h are
  // found for the name 11h0000ABCD too, so the part before the h does not have to match.
  EXPECT_EQ(c.Count, 4);
  ASSERT_EQ(c.Entries.size(), 3u);
  EXPECT_EQ(c.RowCells(0)[2], "X");
  EXPECT_EQ(c.RowCells(0)[3], "X");
  EXPECT_TRUE(c.Entries[0].IsActive);
  EXPECT_EQ(c.SelectedFiles(0, 0), (std::vector<std::string>{data + "22h0000ABCD.LDD"})) << "the data copy first";
  // Row 2 exists only in the system folder, so its file is taken from there.
  EXPECT_EQ(c.SelectedFiles(1, 2), (std::vector<std::string>{data + "22h0000ABCD_1.LDD", sys + "11h0000ABCD_1.LDD"}));

  // The data folder missing: only the system folder.
  TPrevSettingChooser systemOnly("11h0000ABCD", "", sys);
  // The two files in the system folder; the empty data path adds none.
  EXPECT_EQ(systemOnly.Count, 2);
  // No copy anywhere.
  EXPECT_EQ(TPrevSettingChooser("11h00009999", data, sys).Count, 0);
  // Ctrl+Alt+D: both copies of the current setting go.
  c.DeleteLatest();
  EXPECT_FALSE(std::filesystem::exists(data + "22h0000ABCD.LDD"));
  EXPECT_FALSE(std::filesystem::exists(sys + "22h0000ABCD.LDD"));
  // The copy without a number is the current setting; the one ending in _1 is older and stays.
  EXPECT_TRUE(std::filesystem::exists(data + "22h0000ABCD_1.LDD"));
}

TEST(AutoSendWindow, OnlyNameKeysGiveAnEmptyTextOtherwiseOneLinePerLogger) {
  // A name key alone, with no setting file to send, so the text has no line for this logger.
  Settings s("[SendSettingAfterDownload]\r\n1234_Name=Kart\r\n");
  EXPECT_EQ(AutoSendText(AutoSendKeys()), "");
  SetSendSettingAfterDownload(0x1234, "/a.LDD", "Kart");
  SetSendSettingAfterDownload(0x99, "/b.LDD", "Bike");
  const std::string text = AutoSendText(AutoSendKeys());
  EXPECT_EQ(text.substr(0, 12), "Text 4040000");
  EXPECT_NE(text.find("\r\rText 4040001"), std::string::npos);
  // The text ends in a carriage return, the same character that separates its parts.
  EXPECT_EQ(text.back(), '\r');
}

// Follows the window through three calls of ShowAutoSendWindow: shown empty, filled, and hidden.
// The text and the visibility are read after each call because the call is what brings the window
// up to date.
TEST(AutoSendWindow, TheWindowIsShownWhileAnEntryExistsAndHiddenOtherwise) {
  Settings s("[SendSettingAfterDownload]\r\n1234_Name=Kart\r\n");
  QWidget owner;  // the window goes with its owner, as with the main window
  ShowAutoSendWindow(&owner);
  EXPECT_TRUE(AutoSendWindowVisible()) << "only a name counts as present";
  EXPECT_EQ(AutoSendWindowText(), "") << "but the text stays empty";
  SetSendSettingAfterDownload(0x1234, "/a.LDD", "Kart");
  ShowAutoSendWindow(&owner);
  EXPECT_EQ(AutoSendWindowText().substr(0, 12), "Text 4040000");
  SetSendSettingAfterDownload(0x1234, "", "Kart");
  // Clearing the file alone would not be enough, since a remaining name keeps the window visible,
  // as the first check shows. The whole section has to go.
  ParamHandler->IniFile->EraseSection("SendSettingAfterDownload");
  ShowAutoSendWindow(&owner);
  EXPECT_FALSE(AutoSendWindowVisible());
}

TEST(PrevSettingChooser, NoCopyShowsTheMessageAndGivesNothing) {
  // Unexpected dialogs are ignored here; the empty Pending list at the end is what proves that the
  // message came.
  platform::ScriptedUi ui{[](const std::string&) {}};
  platform::ScopedUi scoped(ui);
  ui.ExpectMessage("Text 3001000");
  int asked = 0;
  // The callback takes the dialog's place. It would accept if called, so an empty result together
  // with a count of 0 shows that the function returned before asking.
  EXPECT_TRUE(ChoosePreviousSetting("11h00000001", [&](const TPrevSettingChooser&, int&, int&) { return ++asked, true; })
                  .empty());
  EXPECT_EQ(asked, 0) << "the dialog is not shown";
  EXPECT_EQ(ui.Pending(), 0u);
}

}  // namespace SmallDialogsTestFile
