/*
 * Writes small table files into temporary folders and follows a channel's raw digits through them
 * to a value or a text, and back again. A channel names its table; the handler loads the file on
 * first use and keeps it in a cache shared by the whole process. That cache outlives a single
 * test, so it is cleared around the tests that convert channels. Further tests cover the file
 * search, direct loading and the way from a CSV map to channel values.
 */
#include "settings/TableHandler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Setting.h"
#include "settings/TableFiles.h"
#include "settings/TextTrim.h"
#include "tests/settings/TestSettingsServices.h"

namespace TableHandlerTestFile {

namespace fs = std::filesystem;


// A numeric table of 16-bit entries 0, 100, 200, ... with output 0.5 v + 1.
const char kLinear[] =
    "[401]\r\n"
    "1=8,5,10,LIN,0,0,0,\r\n"
    "2=0,64,C8,12C,190,\r\n"
    "3=1,1,0,3F000000,3F800000,0,3F800000,0,\r\n";

// Texts are counted from 1: digits 1 give "N", digits 2 give "1", and digits 0 have no text.
const char kGear[] =
    "[402]\r\n"
    "1=10,3,8,GEAR,200,0,0,\r\n"
    "2=N,1,2,\r\n"
    "3=1,1,0,3F800000,0,0,3F800000,0,\r\n";

// For error flags the first text belongs to bit 0, so flags 5 (bits 0 and 2) select Overheat and
// Sensor.
const char kErrors[] =
    "[403]\r\n"
    "1=20,4,20,ERRORS,600,0,0,\r\n"
    "2=Overheat,Low voltage,Sensor,Bus,\r\n"
    "3=1,1,0,3F800000,0,0,3F800000,0,\r\n";

// The resolution is the number of raw bits that count: with 12, the digits 0x1003 select entry 3.
// It is also part of what tells cached tables apart.
T_Channel TableChannel(const std::string& table, int resolution = 12) {
  T_Channel ch;
  ch.Data.Status.Mode = 1;
  ch.Data.Status.Resolution = resolution;
  ch.Data.User.TabellenName = table;
  ch.Data.Format.Format = {1, 5};
  return ch;
}

// The cache has to be emptied on both sides of a test, or a table read from one test's temporary
// folder would answer for the same name in another.
class TableHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { TableHandler().Clear(); }
  void TearDown() override { TableHandler().Clear(); }
  TestSettingsServices services;
};


TEST_F(TableHandlerTest, ChannelsConvertThroughTheirTableFile) {
  fs::create_directories(services.Tables() + "engine/maps");
  WriteBytes(services.Tables() + "engine/maps/LIN.TBL", kLinear);  // found below the table folder
  T_Channel ch = TableChannel("lin");
  ch.SetValue(2);
  EXPECT_FLOAT_EQ(static_cast<float>(GetChannelValue(&ch)), 101.0f);  // 0.5 * 200 + 1
  // This is the bare table entry, before the output factor 0.5 and offset 1 are applied.
  EXPECT_EQ(GetChannelDigitsAfterTable(&ch), 200);
  ch.SetValue(0x1003);  // 12-bit mask, then entry 3
  EXPECT_FLOAT_EQ(static_cast<float>(GetChannelValue(&ch)), 151.0f);
  ch.SetValue(77);  // beyond the five entries: the last one, not the unused room after it
  EXPECT_FLOAT_EQ(static_cast<float>(GetChannelValue(&ch)), 201.0f);
  // The entries stand for 1, 51, 101, 151 and 201, so 150 is nearest to entry 3.
  EXPECT_EQ(GetDigitsOfChannelValue(&ch, 150.0f), 3);
  EXPECT_FLOAT_EQ(GetChannelValueOfDigits(&ch, 1), 51.0f);

  // Cached per resolution; unloading drops every resolution of the name.
  T_Channel wide = TableChannel("LIN", 16);
  wide.SetValue(1);
  EXPECT_FLOAT_EQ(static_cast<float>(GetChannelValue(&wide)), 51.0f);
  EXPECT_EQ(TableHandler().CachedCount(), 2u);
  // Folder, extension and letter case do not matter here: the path is reduced to the table name,
  // and both the 12-bit and the 16-bit copy go.
  TableHandler().EntladeTabelleWennVorhanden("/some/where/lin.tbl");
  EXPECT_EQ(TableHandler().CachedCount(), 0u);
}

TEST_F(TableHandlerTest, AMissingFileCachesAnEmptyTable) {
  T_Channel ch = TableChannel("NOPE");
  ch.SetValue(5);
  EXPECT_EQ(GetChannelValue(&ch), 0);
  EXPECT_EQ(TableHandler().CachedCount(), 1u);
  // A later file is not noticed until the table is unloaded.
  WriteBytes(services.Tables() + "NOPE.TBL", kLinear);
  EXPECT_EQ(GetChannelValue(&ch), 0);
  TableHandler().EntladeTabelleWennVorhanden("NOPE");
  // Digits 5 lie one past the last entry, so that entry is used: 0.5 * 400 + 1 = 201.
  EXPECT_FLOAT_EQ(static_cast<float>(GetChannelValue(&ch)), 201.0f);
}

TEST_F(TableHandlerTest, StringTablesNameStatesAndFlags) {
  WriteBytes(services.Events() + "gear.tbl", kGear);  // any letter case on disk
  WriteBytes(services.Events() + "ERRORS.TBL", kErrors);
  TSetting setting;
  setting.TableSetting.resize(1);
  setting.TableSetting[0].Name = "GEAR";
  setting.TableSetting[0].Typ = 0x200;
  int logger = 0;
  // The setting is found by the address of the device object, so a plain int can stand in for the
  // device.
  services.Loggers[&logger] = &setting;

  T_Channel ch = TableChannel("GEAR", 8);
  ch.Data.MyLogger = &logger;
  ch.SetValue(2);
  EXPECT_EQ(GetChannelValueAsString(&ch), "1");
  ch.SetValue(0);
  EXPECT_EQ(GetChannelValueAsString(&ch), "0 undefined");

  EXPECT_EQ(ErrorFlagsText("errors", 5), "Overheat/Sensor");
  // 16 is bit 4, but the table has texts for bits 0 to 3 only, so the number itself is reported.
  EXPECT_EQ(ErrorFlagsText("ERRORS", 16), "16 undefined");

  setting.LoggerSetting.Status.Error = 5;
  platform::ScriptedUi ui;
  // The scripted UI must be installed before the report runs, since the message is read from its
  // history afterwards.
  platform::ScopedUi scoped(ui);
  ui.ExpectMessage("error flags");
  ModuleErrorFlagsReport(setting, "ERRORS");
  ASSERT_EQ(ui.History().size(), 1u);
  EXPECT_EQ(ui.History()[0].text,
            "The folowing error flags of the module are set: \r\r"
            "Overheat\rSensor\r\r\r"
            "NOT set error flags are: \r\r"
            "Low voltage\rBus");
}

TEST_F(TableHandlerTest, CsvMapsLoadBackThroughTheirCalculation) {
  WriteBytes(services.Root.File("lambda.csv"), ";1;2\n-1;0.5;0.5\n1;0.5;1.5\n");
  std::string tbl;
  ASSERT_TRUE(ConvertCsvToTblFile(services.Root.File("lambda.csv"), tbl));
  TLoggerTable table;
  table.Number = 7;
  LoadNumericTableFile(table, "lambda");
  EXPECT_EQ(table.Number, 7);
  EXPECT_EQ(table.Count, 9);
  EXPECT_TRUE(table.ContentsRead);
  T_Channel ch = TableChannel("LAMBDA", 16);
  // Digits count the cells row by row with the axes included, so 8 is the last of 3 x 3 cells. Its
  // entry FFFF gives 65535 * (1 / 65535) + 0.5 = 1.5; the tolerance covers the step being stored
  // in single precision.
  ch.SetValue(8);  // the last body cell: 1.5
  EXPECT_NEAR(GetChannelValue(&ch), 1.5, 1e-4);
  ch.SetValue(4);
  EXPECT_NEAR(GetChannelValue(&ch), 0.5, 1e-4);
}

// The argument is also the result, so it is set anew before each call. A hit in the event folder
// gives the bare name with .TBL, even for a .TAB file, while a hit below the table folder gives
// the full path.
TEST(FindTableFile, FoldersInTheirOrder) {
  TestSettingsServices services;
  std::string name = "MAP";
  EXPECT_FALSE(FindTableFile(name));

  WriteBytes(services.Events() + "MAP.TAB", kLinear);
  name = "MAP";
  EXPECT_TRUE(FindTableFile(name));
  EXPECT_EQ(name, "MAP.TBL");

  fs::create_directories(services.Tables() + "sub");
  WriteBytes(services.Tables() + "sub/DEEP.TBL", kLinear);
  name = "DEEP";
  EXPECT_TRUE(FindTableFile(name));
  EXPECT_EQ(name, services.Tables() + "sub/DEEP.TBL");

  name = "../DEEP";  // a name is one path component
  EXPECT_FALSE(FindTableFile(name));
  name = "";
  EXPECT_FALSE(FindTableFile(name));
}

TEST_F(TableHandlerTest, ConversionEdgesThroughTableFiles) {
  // 16-bit entries 100 .. 900 in steps of 100 behind an input offset of 2:
  // entry = digits - 2, below 0 the first, beyond the end the last.
  WriteBytes(services.Tables() + "OFFS.TBL",
             "[404]\r\n1=10,9,10,OFFS,0,0,0,\r\n2=64,C8,12C,190,1F4,258,2BC,320,384,\r\n"
             "3=1,1,2,3F800000,0,0,3F800000,0,\r\n");
  // A plateau: 0, 100, 250, 250, 400 without scaling.
  WriteBytes(services.Tables() + "FLAT.TBL",
             "[405]\r\n1=10,5,10,FLAT,0,0,0,\r\n2=0,64,FA,FA,190,\r\n3=1,1,0,3F800000,0,0,3F800000,0,\r\n");
  struct Case {
    const char* what;
    const char* table;
    int dataType;
    std::uint32_t digits;
    double value;
  } cases[] = {
      // signed 12 bits: 0xFFF is -1, entry -3 -> the first (100); unsigned
      // 4095 is entry 4093 -> the last (900)
      {"signed channel is sign-extended before the table", "OFFS", 1, 0xFFF, 100},
      {"unsigned channel is not", "OFFS", 0, 0xFFF, 900},
      {"signed positive digits", "OFFS", 1, 5, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    T_Channel ch = TableChannel(c.table, 12);
    ch.Data.Calc.DataType = c.dataType;
    ch.SetValue(c.digits);
    EXPECT_DOUBLE_EQ(GetChannelValue(&ch), c.value);
  }
  // The reverse lookup takes the first of equal candidates.
  struct Reverse { float value; std::int32_t digits; } reverse[] = {{250, 2}, {260, 2}, {240, 2}, {100, 1}, {399, 4}};
  // 260 is 10 away from the entry 250 and 140 away from 400, so 250 wins, and of its two places, 2
  // and 3, the lower is returned.
  T_Channel flat = TableChannel("FLAT", 16);
  flat.SetValue(0);
  for (const auto& r : reverse) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(GetDigitsOfChannelValue(&flat, r.value), r.digits);
  }
}

// TabNr selects the table in the owning setting, and the channel's table name is kept in step with
// it. The Gap table has no file: the value comes from the channel's calibration, 2 * 10 + 1 = 21.
TEST_F(TableHandlerTest, StringAndGapTablesOfTheOwningSetting) {
  WriteBytes(services.Tables() + "GEAR.TBL", kGear);
  TSetting setting;
  setting.TableSetting.resize(2);
  setting.TableSetting[0].Name = "GEAR";
  setting.TableSetting[0].Typ = 0x200;
  setting.TableSetting[1].Name = "Gap";
  int logger = 0;
  services.Loggers[&logger] = &setting;
  struct Case {
    const char* what;
    int tabNr, digits;
    std::string text;
  } cases[] = {
      {"string table: the text of digits 2", 0, 2, "1"},
      {"string table: digits 1", 0, 1, "N"},
      {"GAP: the channel's own calibration 2x+1", 1, 10, "21,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    T_Channel ch = TableChannel("GEAR", 8);
    ch.Data.MyLogger = &logger;
    ch.Data.Format.TabNr = c.tabNr;
    ch.Data.User.TabellenName = setting.TableSetting[static_cast<size_t>(c.tabNr)].Name.view();
    ch.Data.Calc.Calibration = {2, 1, 0, 1};
    ch.SetValue(c.digits);
    EXPECT_EQ(Trim(GetChannelValueAsString(&ch)), c.text);
  }
}

TEST(LoadTableFromTblFile, ATableKeptOnlyAsTabLoads) {
  TestSettingsServices services;
  // This test does not use the fixture, so it has to clear the shared cache itself, here and at
  // its end.
  TableHandler().Clear();
  WriteBytes(services.Tables() + "OLD.TAB", kLinear);
  TLoggerTable table;
  table.Number = 3;
  LoadTableFromTblFile(table, "OLD", false);
  EXPECT_TRUE(table.ContentsRead);
  EXPECT_EQ(table.Count, 5);
  EXPECT_EQ(table.Number, 3);

  WriteBytes(services.Events() + "EVT.tab", kLinear);
  T_Channel ch = TableChannel("EVT");
  ch.SetValue(2);
  EXPECT_FLOAT_EQ(static_cast<float>(GetChannelValue(&ch)), 101.0f);
  TableHandler().Clear();
}

TEST(ConvertCsvToTblFile, ANameWithoutExtensionFindsALowerCaseCsv) {
  TestSettingsServices services;
  WriteBytes(services.Root.File("boost.csv"), ";1;2\n-1;0.5;0.5\n1;0.5;1.5\n");
  std::string tbl;
  EXPECT_TRUE(ConvertCsvToTblFile(services.Root.File("boost"), tbl));
  EXPECT_TRUE(fs::exists(services.Tables() + "boost.TBL")) << tbl;
}

}  // namespace TableHandlerTestFile
