#include "settings/TableHandler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Setting.h"
#include "settings/TableFiles.h"
#include "tests/settings/TestSettingsServices.h"

namespace fs = std::filesystem;

namespace {

// A numeric table of 16-bit entries 0, 100, 200, ... with output 0.5 v + 1.
const char kLinear[] =
    "[401]\r\n"
    "1=8,5,10,LIN,0,0,0,\r\n"
    "2=0,64,C8,12C,190,\r\n"
    "3=1,1,0,3F000000,3F800000,0,3F800000,0,\r\n";

const char kGear[] =
    "[402]\r\n"
    "1=10,3,8,GEAR,200,0,0,\r\n"
    "2=N,1,2,\r\n"
    "3=1,1,0,3F800000,0,0,3F800000,0,\r\n";

const char kErrors[] =
    "[403]\r\n"
    "1=20,4,20,ERRORS,600,0,0,\r\n"
    "2=Overheat,Low voltage,Sensor,Bus,\r\n"
    "3=1,1,0,3F800000,0,0,3F800000,0,\r\n";

T_Channel TableChannel(const std::string& table, int resolution = 12) {
  T_Channel ch;
  ch.Data.Status.Mode = 1;
  ch.Data.Status.Resolution = resolution;
  ch.Data.User.TabellenName = table;
  ch.Data.Format.Format = {1, 5};
  return ch;
}

class TableHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { TableHandler().Clear(); }
  void TearDown() override { TableHandler().Clear(); }
  TestSettingsServices services;
};

}  // namespace

TEST_F(TableHandlerTest, ChannelsConvertThroughTheirTableFile) {
  fs::create_directories(services.Tables() + "engine/maps");
  WriteBytes(services.Tables() + "engine/maps/LIN.TBL", kLinear);  // found below the table folder
  T_Channel ch = TableChannel("lin");
  ch.SetValue(2);
  EXPECT_FLOAT_EQ(static_cast<float>(GetChannelValue(&ch)), 101.0f);  // 0.5 * 200 + 1
  EXPECT_EQ(GetChannelDigitsAfterTable(&ch), 200);
  ch.SetValue(0x1003);  // 12-bit mask, then entry 3
  EXPECT_FLOAT_EQ(static_cast<float>(GetChannelValue(&ch)), 151.0f);
  ch.SetValue(77);  // beyond the five entries: the last one, not the unused room after it
  EXPECT_FLOAT_EQ(static_cast<float>(GetChannelValue(&ch)), 201.0f);
  EXPECT_EQ(GetDigitsOfChannelValue(&ch, 150.0f), 3);
  EXPECT_FLOAT_EQ(GetChannelValueOfDigits(&ch, 1), 51.0f);

  // Cached per resolution; unloading drops every resolution of the name.
  T_Channel wide = TableChannel("LIN", 16);
  wide.SetValue(1);
  EXPECT_FLOAT_EQ(static_cast<float>(GetChannelValue(&wide)), 51.0f);
  EXPECT_EQ(TableHandler().CachedCount(), 2u);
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
  services.Loggers[&logger] = &setting;

  T_Channel ch = TableChannel("GEAR", 8);
  ch.Data.MyLogger = &logger;
  ch.SetValue(2);
  EXPECT_EQ(GetChannelValueAsString(&ch), "1");
  ch.SetValue(0);
  EXPECT_EQ(GetChannelValueAsString(&ch), "0 undefined");

  EXPECT_EQ(ErrorFlagsText("errors", 5), "Overheat/Sensor");
  EXPECT_EQ(ErrorFlagsText("ERRORS", 16), "16 undefined");

  setting.LoggerSetting.Status.Error = 5;
  platform::ScriptedUi ui;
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
  ch.SetValue(8);  // the last body cell: 1.5
  EXPECT_NEAR(GetChannelValue(&ch), 1.5, 1e-4);
  ch.SetValue(4);
  EXPECT_NEAR(GetChannelValue(&ch), 0.5, 1e-4);
}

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
