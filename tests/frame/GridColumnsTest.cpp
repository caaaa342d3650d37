// The column layout of the channel grid in the program settings: reading a
// value (short, long, garbled), writing it, the column order and widths.
#include <gtest/gtest.h>

#include "frame/GridColumns.h"
#include "frame/ParamHandler.h"
#include "tests/support/TempFolder.h"

namespace GridColumnsTestFile {


struct Row {
  const char* name;
  const char* text;
  TGridColumns expected;
};

class GridColumnsParse : public ::testing::TestWithParam<Row> {};


TEST_P(GridColumnsParse, Numbers) { EXPECT_EQ(ParseGridColumns(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Rows, GridColumnsParse,
    ::testing::Values(
        // The default of 19 numbers: the three missing columns hidden at their own positions.
        Row{"Default", kDefaultGridColumns,
            {0, 1, 3, 4, -18, 6, 8, 9, 10, 11, 12, 13, 14, 15, 5, 7, 2, 16, 17, -19, -20, -21}},
        Row{"TwentyWords", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,",
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, -20, -21}},
        Row{"TwoWordsWithBlanks", "  0,1,  ",
            {0, 1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -16, -17, -18, -19, -20, -21}},
        Row{"NoLastComma", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,-21",
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, -21}},
        Row{"MoreThan22", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,",
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        Row{"Garbled", "0,x,2,,",
            {0, -1, 2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -16, -17, -18, -19, -20, -21}},
        Row{"Empty", "",
            {0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -16, -17, -18, -19, -20, -21}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridColumns, TextOrderAndNames) {
  const TGridColumns c = ParseGridColumns(kDefaultGridColumns);
  EXPECT_EQ(GridColumnsText(c), "0,1,3,4,-18,6,8,9,10,11,12,13,14,15,5,7,2,16,17,-19,-20,-21,");
  // Number i belongs to internal column i: its position, -1 when hidden.
  const TGridColumns order = GridColumnOrder(c);
  EXPECT_EQ(order[2], 3);    // "Name" third
  EXPECT_EQ(order[16], 2);   // "On" second after "Recording"
  EXPECT_EQ(order[4], -1);   // "Alarm" hidden
  EXPECT_EQ(order[21], -1);
  EXPECT_STREQ(GridColumnNames()[0], "Nr");
  EXPECT_STREQ(GridColumnNames()[14], "Multiplicator");
  EXPECT_STREQ(GridColumnNames()[21], "S. serial");
}

TEST(GridColumns, StoredLayoutAndWidthsByInternalColumn) {
  TempFolder home;
  WriteBytes(home.File("Telvano.Ini"),
             "[User Interface]\r\nGridColumns=1,0,\r\n[Appearance]\r\nGridColWidth3=2\r\nGridColWidth4=90\r\n");
  ParamHandler = new TParamHandler(home.File("Telvano.Ini"));
  EXPECT_EQ(ReadGridColumns()[0], 1);
  EXPECT_EQ(ReadGridColumns()[2], -2);
  EXPECT_EQ(GridColumnWidth(0), 60);  // default
  EXPECT_EQ(GridColumnWidth(3), 5);   // at least 5
  EXPECT_EQ(GridColumnWidth(4), 90);
  // A width stays with its column when the order changes.
  TGridColumns swapped = ReadGridColumns();
  std::swap(swapped[4], swapped[0]);
  WriteGridColumns(swapped);
  EXPECT_EQ(ReadGridColumns(), swapped);
  EXPECT_EQ(GridColumnWidth(4), 90);
  SetGridColumnWidth(7, 33);
  EXPECT_EQ(GridColumnWidth(7), 33);
  EXPECT_EQ(ParamHandler->IniFile->ReadString("User Interface", "GridColumns", ""), GridColumnsText(swapped));
  delete ParamHandler;
  ParamHandler = nullptr;
}

}  // namespace GridColumnsTestFile
