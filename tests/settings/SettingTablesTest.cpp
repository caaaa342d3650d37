// The tables of a setting kept consistent with the channels that use them:
// attaching a table, importing a table file, replacing a table in use.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Setting.h"
#include "settings/TableFiles.h"
#include "settings/TableHandler.h"
#include "tests/settings/TestSettingsServices.h"

namespace SettingTablesTestFile {

namespace fs = std::filesystem;


// Builds a numeric table file with the values 0, 2, 4 and so on. The hexadecimal words in key 3
// are float bit patterns: 3F000000 is 0.5 and 3F800000 is 1. The tests ask for at most five
// entries, which keeps counts and values below ten, where decimal and hexadecimal digits agree.
std::string NumericTableText(const std::string& name, int entries) {
  std::string text = "[401]\r\n1=10," + std::to_string(entries) + ",10," + name + ",0,0,0,\r\n2=";
  for (int i = 0; i < entries; ++i) text += std::to_string(i * 2) + ",";
  return text + "\r\n3=1,1,0,3F000000,3F800000,0,3F800000,0,\r\n";
}

// Limits and usage counter stay at their defaults; tests that depend on them set them afterwards.
TLoggerTable SlotTable(const char* name, int number, int typ = 0) {
  TLoggerTable t;
  t.Name = name;
  t.Number = number;
  t.Typ = typ;
  return t;
}

// Gives each test two channels and clears the table handler before and after, so that a table
// loaded by one test cannot be found by the next. The services are a member and therefore already
// exist when the constructor body runs.
class SettingTablesTest : public ::testing::Test {
 protected:
  SettingTablesTest() {
    TableHandler().Clear();
    setting.ChannelSetting.emplace().SetLength(2);
    for (int i = 0; i < 2; ++i) {
      auto& d = setting.ChannelSetting->GetObject(i)->Data;
      // Channel numbers start at 1 while the list index starts at 0; the questions to the user
      // show the number.
      d.User.ChannelNr = i + 1;
      d.Status.Resolution = 16;
    }
  }
  ~SettingTablesTest() override { TableHandler().Clear(); }
  T_Channel& Channel(int i) { return *setting.ChannelSetting->GetObject(i); }

  TestSettingsServices services;
  TSetting setting;
};


TEST_F(SettingTablesTest, AttachWithoutTablesOnlyNamesTheTable) {
  // With no tables in the setting there is no slot to fill, so the call succeeds without any table
  // file and just stores the name in upper case.
  EXPECT_TRUE(AttachTableToChannel(setting, Channel(0), "gear", 0));
  EXPECT_EQ(Channel(0).Data.User.TabellenName, "GEAR");
  EXPECT_TRUE(services.Posted.empty());
}

TEST_F(SettingTablesTest, AttachFindsTheTableByNameOrFillsAFreeSlot) {
  // Attaching takes a table that the setting lacks from the events folder.
  WriteBytes(services.Events() + "NEWMAP.TBL", NumericTableText("NEWMAP", 4));
  setting.TableSetting = {SlotTable("LIN", 0), SlotTable("Empty", 1), SlotTable("Empty", 2),
                          SlotTable("NEWMAP", 0xF2)};
  // A used slot is not free. Without this counter slot 0 would be the lowest free one, and the new
  // table would replace LIN instead of going to slot 1.
  setting.TableSetting[0].UsageCounter = 1;

  EXPECT_TRUE(AttachTableToChannel(setting, Channel(0), "lin", 0));
  EXPECT_EQ(Channel(0).Data.Format.TabNr, 0);
  EXPECT_TRUE(services.Posted.empty());

  // The display table 0xF2 of that name does not count; the lowest free slot
  // is filled from the file and the main window hears of the table number.
  setting.LoggerSetting.Comm.Adresse = 0xF1;
  EXPECT_TRUE(AttachTableToChannel(setting, Channel(1), "NewMap", 0));
  EXPECT_EQ(Channel(1).Data.Format.TabNr, 1);
  EXPECT_EQ(Channel(1).Data.User.TabellenName, "NEWMAP");
  const TLoggerTable& filled = setting.TableSetting[1];
  EXPECT_EQ(filled.Name, "NEWMAP");
  EXPECT_EQ(filled.Number, 1);
  EXPECT_EQ(filled.Count, 4);
  EXPECT_TRUE(filled.HasToBeSend);  // judged on the loaded content
  ASSERT_EQ(services.Posted.size(), 1u);
  EXPECT_EQ(services.Posted[0], std::make_tuple(1046u, std::int64_t{1000}, std::int64_t{1}));
}

TEST_F(SettingTablesTest, AttachPrefersTheRomBitOfTheKindAndFailsWithoutFreeSlot) {
  WriteBytes(services.Events() + "M.TBL", NumericTableText("M", 2));
  // Both slots are unused, so the flag bits decide: 0xC0 contains the requested bit 7, 0x40 does
  // not.
  setting.TableSetting = {SlotTable("A", 0, 0xC0), SlotTable("B", 1, 0x40)};
  EXPECT_TRUE(AttachTableToChannel(setting, Channel(0), "M", 0x80));
  EXPECT_EQ(Channel(0).Data.Format.TabNr, 0);  // bit 7 as asked
  // The slot keeps its flag bits 6 and 7, so the table is still sent.
  EXPECT_EQ(setting.TableSetting[0].Typ & 0xC0, 0xC0);
  EXPECT_TRUE(setting.TableSetting[0].HasToBeSend);

  // The first scan wants bit 7 clear, which rules out slot 0, and slot 1 is of the string kind
  // 0x200, which a numeric table cannot fill. The second scan ignores bit 7 and takes slot 0.
  setting.TableSetting = {SlotTable("A", 0, 0xC0), SlotTable("B", 1, 0x200)};
  EXPECT_TRUE(AttachTableToChannel(setting, Channel(0), "M", 0));
  EXPECT_EQ(Channel(0).Data.Format.TabNr, 0);  // second scan: bit 7 no longer asked

  setting.TableSetting = {SlotTable("A", 0, 0x100), SlotTable("B", 1, 0x200)};
  // Slot 0 is explicitly unused, so the failure comes from the kind bits alone.
  setting.TableSetting[0].UsageCounter = 0;
  EXPECT_FALSE(AttachTableToChannel(setting, Channel(0), "M", 0));
}

TEST_F(SettingTablesTest, ImportReplacesATableInUseOnlyWithTheUsersYes) {
  const std::string source = services.Root.File("NEWLIN.TBL");
  WriteBytes(source, NumericTableText("NEWLIN", 5));
  // Index 0 and number 3 differ on purpose: the import is called with the index, while the posted
  // message carries the number.
  setting.TableSetting = {SlotTable("OLD", 3, 0x40)};
  // The file has five entries of 16 bits, so it fits both limits and the outcome rests on the
  // user's answer.
  setting.TableSetting[0].MaxEntries = 8;
  setting.TableSetting[0].Resolution = 16;
  auto& user = Channel(0).Data;
  user.Status.Mode = 1;
  user.Name.Name = "Temp";
  auto& calc = Channel(1).Data;  // a calculation referring to table 1 (index 0)
  calc.Status.Typ = 0x100;
  calc.Status.Mode = 0x40;
  calc.Name.SensorInfo = "tab(1)*2 + TAB(x)";  // the broken second reference is logged
  calc.Name.Name = "Calc";

  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  // The question lists each user of the table as channel number and name, separated by carriage
  // returns. Answering No has to leave both the setting and the tables folder untouched.
  ui.ExpectQuestion(platform::Answer::No, "1: Temp\r2: Calc");
  EXPECT_FALSE(ImportTableFile(setting, 0, source));
  EXPECT_EQ(setting.TableSetting[0].Name, "OLD");
  EXPECT_FALSE(fs::exists(services.Tables() + "NEWLIN.TBL"));

  ui.ExpectQuestion(platform::Answer::Yes, "T1100011\r1: Temp\r2: Calc\rT1100012");
  EXPECT_TRUE(ImportTableFile(setting, 0, source));
  EXPECT_TRUE(ui.Unexpected().empty());
  // An accepted file is copied byte for byte into the tables folder and the events folder.
  EXPECT_EQ(ReadBytes(services.Tables() + "NEWLIN.TBL"), ReadBytes(source));
  EXPECT_EQ(ReadBytes(services.Events() + "NEWLIN.TBL"), ReadBytes(source));
  const TLoggerTable& t = setting.TableSetting[0];
  EXPECT_EQ(t.Name, "NEWLIN");
  // The file says [401], but the number 3 and the flag bit 0x40 belong to the slot and outlive the
  // import.
  EXPECT_EQ(t.Number, 3);
  EXPECT_EQ(t.Count, 5);
  EXPECT_EQ(t.Typ, 0x40);
  EXPECT_TRUE(t.ContentsRead);
  EXPECT_EQ(user.User.TabellenName, "NEWLIN");
  // The channel using the table takes over the calibration from key 3 of the file.
  EXPECT_EQ(user.Calc.Calibration, (TCalibration{0.5f, 1.0f, 0.0f, 1.0f}));
  // and its integer form: 0.5 x + 1 = (x + 2) * 1 / 2
  EXPECT_EQ(user.Calc.Multi, 1);
  EXPECT_EQ(user.Calc.Divi, 2);
  // The offset is subtracted before scaling: for x = 4, (4 - (-2)) * 1 / 2 = 3, the same as 0.5 *
  // 4 + 1.
  EXPECT_EQ(user.Calc.Offset, -2);
  EXPECT_EQ(services.Posted.back(), std::make_tuple(1046u, std::int64_t{1000}, std::int64_t{3}));
  // Pushes and pops have to balance over both imports, the declined one included.
  EXPECT_EQ(services.Pushes, 2);
  EXPECT_EQ(services.Pops, 2);
}

TEST_F(SettingTablesTest, ImportRefusals) {
  const std::string numeric = services.Root.File("BIG.TBL");
  WriteBytes(numeric, NumericTableText("BIG", 5));
  const std::string texts = services.Root.File("GEAR.TBL");
  WriteBytes(texts, "[402]\r\n1=10,3,8,GEAR,200,0,0,\r\n2=N,1,2,\r\n");
  // A zero limit means no limit, so each row trips a single check: five entries against room for
  // four, or 16-bit entries against 8.
  struct Case { const char* file; int typ, maxEntries, resolution; const char* message; } cases[] = {
      {"GEAR.TBL", 0, 0, 0, "T4003003"},       // a string table into a numeric one
      {"BIG.TBL", 0x200, 0, 0, "T4003004"},    // and the other way round
      {"BIG.TBL", 0, 4, 0, "T4003000"},        // more entries than the table holds
      {"BIG.TBL", 0, 0, 8, "T4003001"},        // wider entries
      {"BIG.TBL", 0x800, 0, 0, "T4003002"},    // the GPS trigger kind
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    setting.TableSetting = {SlotTable("T", 0, c.typ)};
    setting.TableSetting[0].MaxEntries = c.maxEntries;
    setting.TableSetting[0].Resolution = c.resolution;
    // A fresh script for each row makes the pending count below prove that this row's message was
    // really shown.
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    ui.ExpectMessage(c.message);
    EXPECT_FALSE(ImportTableFile(setting, 0, services.Root.File(c.file)));
    EXPECT_EQ(setting.TableSetting[0].Name, "T");
    EXPECT_EQ(ui.Pending(), 0u);
  }
  EXPECT_FALSE(ImportTableFile(setting, 5, numeric));  // no such table
}

TEST_F(SettingTablesTest, TableNamesAndWrittenTableFiles) {
  setting.TableSetting = {SlotTable("LIN", 0), SlotTable("GEAR", 1)};
  // Mode 1 makes channel 0 a table channel, so it receives the name of table 1.
  Channel(0).Data.Status.Mode = 1;
  Channel(0).Data.Format.TabNr = 1;
  Channel(1).Data.Format.TabNr = 0;  // no table channel: keeps its name
  SetChannelTableNames(setting);
  EXPECT_EQ(Channel(0).Data.User.TabellenName, "GEAR");
  EXPECT_EQ(Channel(1).Data.User.TabellenName, "");

  TLoggerTable table = SlotTable("OUT", 4);
  table.MaxEntries = 2;
  table.Count = 2;
  table.Resolution = 8;
  // The table name becomes the file name, and table number 4 becomes section [404].
  WriteTableFile(table);
  EXPECT_EQ(ReadBytes(services.Tables() + "OUT.TBL").substr(0, 7), "[404]\r\n");
}

TEST_F(SettingTablesTest, EveryTabReferenceOfACalculationCounts) {
  setting.TableSetting = {SlotTable("A", 0), SlotTable("B", 1)};
  auto& calc = Channel(1).Data;
  calc.Status.Typ = 0x100;
  calc.Name.Name = "Calc";
  // TAB counts from 1 while the table column holds the index, so TAB(2) means index 1. Case and
  // blanks inside the brackets do not matter, and either mode bit, 0x40 or 0x80, switches the
  // calculation on.
  struct Case { const char* text; int mode; int table; bool asked; } cases[] = {
      {"TAB(x)+TAB(1)", 0x40, 0, true},   // an unreadable reference before the user's
      {"tab( 2 )*3", 0x80, 1, true},
      {"TAB(2)", 0x40, 0, false},
      {"TAB(1)", 0, 0, false},             // no calculation switched on
      {"TAB(y)+TAB(z)", 0xC0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    calc.Name.SensorInfo = c.text;
    calc.Status.Mode = c.mode;
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    if (c.asked) ui.ExpectQuestion(platform::Answer::No, "2: Calc");
    // A table without users may be replaced without asking, which returns true; where the question
    // does come up, the scripted No makes the result false.
    EXPECT_EQ(AskReplaceTable(setting, c.table), !c.asked);
    EXPECT_TRUE(ui.Unexpected().empty());
  }
}

}  // namespace SettingTablesTestFile
