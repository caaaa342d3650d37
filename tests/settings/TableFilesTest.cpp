/*
 * Turns small CSV maps into table files and compares the written bytes, then checks how a time
 * table is cut after an overrun and when a table is to be sent. File tests create their
 * TestSettingsServices first, because its constructor makes the temporary folders and registers
 * them for the conversion. The other tests work on structures in memory alone.
 */
#include "settings/TableFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "settings/Setting.h"
#include "tests/settings/TestSettingsServices.h"

namespace TableFilesTestFile {

namespace fs = std::filesystem;

// The header counts 3 x 4 = 12 (C) cells, axes included, and ends with the 4 columns. Cells follow
// row by row in hex, the empty corner as 0. The y axis reaches 131070, so its step is 131070 /
// 65535 = 2 and its last entry FFFF.
TEST(ConvertCsvToTblFile, WritesTheTableLinesOfTheMap) {
  TestSettingsServices services;
  const std::string csv = services.Root.File("MAP.csv");
  WriteBytes(csv,
             ";0;100;65535\r\n"
             "0;0;7;65535\r\n"
             "131070;1000;2;3\r\n");
  std::string tbl;
  ASSERT_TRUE(ConvertCsvToTblFile(csv, tbl));
  EXPECT_EQ(tbl, services.Tables() + "MAP.TBL");
  EXPECT_EQ(ReadBytes(tbl),
            "[400]\r\n"
            "1=1000,C,10,MAP,10C0,0,4,\r\n"
            "3=1,1,0,3F800000,0,0,3F800000,0,\r\n"   // z = entry * 1.0 + 0
            "4=3F800000,0,40000000,0,\r\n"           // x step 1 from 0, y step 2 from 0
            "2=0,0,64,FFFF,0,0,7,FFFF,FFFF,3E8,2,3,\r\n");
}

// Each range is spread over 16 bits as (value - minimum) / step: with z from 0.5 to 1.5, the cell
// 0.5 becomes 0 and 1.5 becomes FFFF. Both axes use their own step and minimum.
TEST(ConvertCsvToTblFile, StepsAndMinimaAreSingleBitPatterns) {
  TestSettingsServices services;
  const std::string csv = services.Root.File("lambda.CSV");
  WriteBytes(csv, ";1;2\n-1;0.5;0.5\n1;0.5;1.5\n");
  std::string tbl;
  ASSERT_TRUE(ConvertCsvToTblFile(csv, tbl));
  // zStep = 1/65535 = 0x37800080, zMin 0.5 = 0x3F000000; xStep = 1/65535,
  // xMin 1.0; yStep = 2/65535 = 0x38000080, yMin -1.0 = 0xBF800000.
  EXPECT_EQ(ReadBytes(tbl),
            "[400]\r\n"
            "1=1000,9,10,lambda,10C0,0,3,\r\n"
            "3=1,1,0,37800080,3F000000,0,3F800000,0,\r\n"
            "4=37800080,3F800000,38000080,BF800000,\r\n"
            "2=0,0,FFFF,0,0,0,FFFF,0,FFFF,\r\n");
}

TEST(ConvertCsvToTblFile, RefusesMapsATableCannotHold) {
  TestSettingsServices services;
  // A refused conversion must leave the caller's string alone, so this marker goes through all
  // five calls below.
  std::string tbl = "unchanged";

  // All values equal: no step.
  WriteBytes(services.Root.File("flat.csv"), ";1;2\n1;4;4\n2;4;4\n");
  EXPECT_FALSE(ConvertCsvToTblFile(services.Root.File("flat.csv"), tbl));

  // 65 x 65 cells are more than the 4096 entries of the table.
  std::string big;
  for (int r = 0; r < 65; ++r) {
    for (int c = 0; c < 65; ++c) big += std::to_string(r * c) + ";";
    big += "\n";
  }
  WriteBytes(services.Root.File("big.csv"), big);
  EXPECT_FALSE(ConvertCsvToTblFile(services.Root.File("big.csv"), tbl));

  // A value no table entry can stand for.
  WriteBytes(services.Root.File("huge.csv"), ";1;2\n1;4;1e300\n2;4;5\n");
  EXPECT_FALSE(ConvertCsvToTblFile(services.Root.File("huge.csv"), tbl));

  // Too small, and missing.
  WriteBytes(services.Root.File("row.csv"), "1;2;3\n");
  EXPECT_FALSE(ConvertCsvToTblFile(services.Root.File("row.csv"), tbl));
  EXPECT_FALSE(ConvertCsvToTblFile(services.Root.File("none.csv"), tbl));

  EXPECT_EQ(tbl, "unchanged");
  EXPECT_TRUE(fs::is_empty(services.Tables()));
}

// Commas separate the header fields, so the name gets a blank there, while the file name keeps its
// comma.
TEST(ConvertCsvToTblFile, ANameWithACommaCannotBreakTheHeaderLine) {
  TestSettingsServices services;
  WriteBytes(services.Root.File("a,b.csv"), ";0;1\n0;0;1\n1;1;2\n");
  std::string tbl;
  ASSERT_TRUE(ConvertCsvToTblFile(services.Root.File("a,b.csv"), tbl));
  EXPECT_EQ(tbl, services.Tables() + "a,b.TBL");
  EXPECT_NE(ReadBytes(tbl).find("1=1000,9,10,a b,10C0,0,3,\r\n"), std::string::npos);
}


TLoggerTable TimeTable(std::initializer_list<std::int32_t> stamps) {
  TLoggerTable t;
  t.Name = "Laptime";
  KP_Alloc(t.Values, static_cast<std::int64_t>(stamps.size()), -4);
  int i = 0;
  for (std::int32_t s : stamps) std::memcpy(t.Values.Buffer.data() + 4 * i++, &s, 4);
  t.Count = static_cast<std::int32_t>(stamps.size());
  return t;
}

// The length comes from the buffer, not from t.Count, so the two can be checked against each
// other.
std::vector<std::int32_t> Stamps(const TLoggerTable& t) {
  std::vector<std::int32_t> v(static_cast<size_t>(KP_Count(t.Values)));
  if (!v.empty()) std::memcpy(v.data(), t.Values.Buffer.data(), v.size() * 4);
  return v;
}


// Stamps up to and including the threshold 220 are dropped and later ones move back by it: 221
// becomes 1, 500 becomes 280. Count and byte size must follow, to 2 and 2 * 4 = 8.
TEST(AdjustTimeTableAfterOverrun, DropsTheOverwrittenStampsAndShiftsTheRest) {
  TLoggerSetting logger;
  logger.Status.Mode = 0x8000;
  logger.Memory.SpeicherLaeufe = 1;
  logger.Memory.BankSize = 1000;
  logger.Memory.StopAdresse = 4;
  logger.Memory.AktBank = 1;
  logger.Memory.Pointer = 488;
  logger.Memory.VectorSize = 100;
  logger.Memory.VectorTime = 10;
  // total = 4000 + 1000 + 488 + 512 = 6000; kept = 2000;
  // threshold = (2000 div 100 + 2) * 10 = 220.
  TLoggerTable t = TimeTable({100, 220, 221, 500});
  AdjustTimeTableAfterOverrun(logger, t);
  EXPECT_EQ(Stamps(t), (std::vector<std::int32_t>{1, 280}));
  EXPECT_EQ(t.Count, 2);
  EXPECT_EQ(t.Values.ByteSize, 8);

  // Without an overrun nothing changes.
  TLoggerTable same = TimeTable({100, 220});
  logger.Status.Mode = 0;
  AdjustTimeTableAfterOverrun(logger, same);
  EXPECT_EQ(Stamps(same), (std::vector<std::int32_t>{100, 220}));

  // A vector size of 0 leaves the table as it is instead of dividing by it.
  logger.Status.Mode = 0x8000;
  logger.Memory.VectorSize = 0;
  AdjustTimeTableAfterOverrun(logger, same);
  EXPECT_EQ(Stamps(same), (std::vector<std::int32_t>{100, 220}));
}

TEST(TableHasToBeSend, QualifiedTablesWithContent) {
  TSetting setting;
  TLoggerTable t;
  t.Count = 3;
  KP_Alloc(t.Values, 3, 2);
  EXPECT_FALSE(TableHasToBeSend(setting, t));  // neither display address nor bits 6 and 7
  struct Case { int typ; bool sent; } cases[] = {{0x80, false}, {0x40, false}, {0xC0, true}, {0x1C0, true}};
  for (const auto& c : cases) {
    t.Typ = c.typ;
    EXPECT_EQ(TableHasToBeSend(setting, t), c.sent) << std::hex << c.typ;
  }
  t.Typ = 0xC0;
  // Values still holds three entries, so the Count of 0 alone makes this table empty.
  t.Count = 0;
  EXPECT_FALSE(TableHasToBeSend(setting, t));

  TLoggerTable texts;
  texts.Typ = 0x200;
  texts.Count = 2;
  // Type 0x200 has neither bit 6 nor bit 7, so this address is what qualifies the text table. The
  // numeric cases above had to run without it.
  setting.LoggerSetting.Comm.Adresse = 0xF1;
  EXPECT_FALSE(TableHasToBeSend(setting, texts));  // a string table without texts or values
  texts.Strings = {"N", "1"};
  EXPECT_TRUE(TableHasToBeSend(setting, texts));
}

}  // namespace TableFilesTestFile
