// The log lines the table, channel-file and channel-value modules write for
// the failures they report (and keep going after).
#include <gtest/gtest.h>

#include <algorithm>

#include "settings/AnalyzerChannels.h"
#include "settings/Channel.h"
#include "settings/ChannelFiles.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/Setting.h"
#include "settings/Table2D.h"
#include "settings/TableFiles.h"
#include "settings/TableHandler.h"
#include "tests/settings/LogCapture.h"
#include "tests/settings/TestSettingsServices.h"

namespace TableLogLinesTestFile {


// Each test creates its services before the LogCapture and the calls under test, because the
// expected lines contain paths from the temporary folder. The shared table cache is cleared so
// that a load really looks for its file.
class TableLogLines : public ::testing::Test {
 protected:
  void SetUp() override {
    LogTestHome();
    TableHandler().Clear();
  }
  void TearDown() override { TableHandler().Clear(); }

  // The log holds a line containing part (after its level prefix and time).
  static ::testing::AssertionResult Logged(const LogCapture& log, const std::string& part) {
    // Matching a part of the line is enough, so prefix and time need not be known. A failure
    // prints all captured lines.
    const auto lines = log.Lines();
    if (std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }))
      return ::testing::AssertionSuccess();
    std::string all;
    for (const auto& l : lines) all += "\n  " + l;
    return ::testing::AssertionFailure() << "no line with \"" << part << "\" in:" << all;
  }
};


TEST_F(TableLogLines, CsvImport) {
  TestSettingsServices services;
  LogCapture log;
  TTable2D t;
  const std::string comma = services.Root.File("x.csv");
  WriteBytes(comma, "x,10,20\n1,2,3\n");
  ASSERT_TRUE(LoadTable2DFromFile(comma, t));
  EXPECT_TRUE(Logged(log, "More komma in " + comma + " than semicolon! Using komma as separator!"));
  EXPECT_TRUE(Logged(log, "Format of " + comma + " rows: 2 columns: 3"));

  EXPECT_FALSE(LoadTable2DFromFile(services.Root.File("gone"), t));
  EXPECT_TRUE(Logged(log, "Tablefile gone.CSV not found!"));

  WriteBytes(services.Root.File("m.xls"), "1");
  EXPECT_FALSE(LoadTable2DFromFile(services.Root.File("m.xls"), t));
  EXPECT_TRUE(Logged(log, "No import-function for .XLS-files!"));

  const std::string row = services.Root.File("row.csv");
  WriteBytes(row, "1;2;3\n");
  // A map that is too small throws as well as logs, whereas a missing file or an .xls file only
  // returns false. Callers of LoadTable2DFromFile have to handle both ways.
  EXPECT_THROW(LoadTable2DFromFile(row, t), ETable2DError);
  EXPECT_TRUE(Logged(log, "Table " + row + " has an unusable format! Not enough rows or columns!"));

  WriteBytes(services.Root.File("flat.csv"), ";1;2\n1;4;4\n2;4;4\n");
  std::string tbl;
  // The axes 1 to 2 are fine, but all body cells are 4, so no step can be derived for the values.
  EXPECT_FALSE(ConvertCsvToTblFile(services.Root.File("flat.csv"), tbl));
  EXPECT_TRUE(Logged(log, "CSV to TBL conversion error: unusable table: minimum equals maximum in value list!"));
}

TEST_F(TableLogLines, TablesAndTimeTables) {
  TestSettingsServices services;
  LogCapture log;
  TLoggerTable table;
  LoadTableFromTblFile(table, "MISSING", false);
  EXPECT_TRUE(Logged(log, "Unable to find table MISSING in directory " + services.Tables()));

  TLoggerSetting logger;
  // The mode bit marks an overrun, but no vector size is set, so there is nothing to compute a
  // threshold with and both entries must survive.
  logger.Status.Mode = 0x8000;
  logger.Memory.SpeicherLaeufe = 1;
  TLoggerTable laps;
  laps.Name = "Laptime";
  KP_Alloc(laps.Values, 2, -4);
  AdjustTimeTableAfterOverrun(logger, laps);
  EXPECT_TRUE(Logged(log, "Time table Laptime left unchanged"));
  EXPECT_EQ(KP_Count(laps.Values), 2);
}

TEST_F(TableLogLines, ChannelValuesAndFiles) {
  TestSettingsServices services;
  LogCapture log;
  // The new factor 1e-9 would need 1000 / 1e-9 = 1e12 digits for the same value, more than 32 bits
  // hold, so the old digits come back.
  EXPECT_EQ(RecalcDigitsAfterFormulaChange(1000, {1, 0, 0, 1}, {1e-9f, 0, 0, 1}), 1000);
  EXPECT_TRUE(Logged(log, "Error in RecalcDigitsAfterFormulaChange: "));

  TSetting setting;
  setting.TableSetting.resize(1);
  // ChannelSetting is empty at first and must be created before channel 0 can be reached.
  setting.ChannelSetting.emplace().SetLength(1);
  auto& calc = setting.ChannelSetting->GetObject(0)->Data;
  calc.Status.Typ = 0x100;
  calc.Status.Mode = 0x80;
  calc.User.ChannelNr = 1;
  // A letter stands where the table number belongs, so parsing fails. The failure is logged and
  // does not count as a use of table 0.
  calc.Name.SensorInfo = "TAB(a)";
  EXPECT_TRUE(AskReplaceTable(setting, 0));  // the broken reference is no use
  EXPECT_TRUE(Logged(log, "Parsing calc line of channel 1 excepted: "));

  Kanal_Werte_Ptr small;
  KP_Alloc(small, 1, 2);
  Kanal_Werte_Ptr values;
  KP_Alloc(values, 8, 2);
  ASSERT_TRUE(WriteBufferToFile(services.Root.File("v"), values, false));
  // Eight values reduced by 2 make four, but the buffer has room for one, so nothing is read and 0
  // is returned.
  EXPECT_EQ(ReadChannelFile(small, 0, 8, 2, services.Root.File("v")), 0);
  EXPECT_TRUE(Logged(log, "ReduceSamples: the buffer holds 1 values, 4 reduced values were asked for"));

  T_Channels channels;
  WriteAnalyzerChannels(channels);
  EXPECT_TRUE(Logged(log, "Writing channel settings to analyzer! File: " + services.UserDir() + "Channels.txt"));
}

}  // namespace TableLogLinesTestFile
