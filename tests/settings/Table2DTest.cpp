/*
 * Checks how a CSV file becomes a two-dimensional table of numbers with a flag per cell for
 * whether a value was present. Each test writes small files to a temporary folder and loads them.
 * The cases cover the choice of separator, the shape of the table, empty cells and the files that
 * are refused.
 */
#include "settings/Table2D.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace Table2DTestFile {


TTable2D Import(const TempFolder& dir, const std::string& name, const std::string& text) {
  WriteBytes(dir.File(name), text);
  TTable2D t;
  EXPECT_TRUE(LoadTable2DFromFile(dir.File(name), t));
  return t;
}


// The first row fixes the column count: with two columns, "3;4;5;6" is cut and "7" is filled up.
// Blank lines are skipped, even between rows.
TEST(Table2D, ShapeAndSeparatorRules) {
  TempFolder dir;
  struct Case { const char* text; size_t rows, columns; } cases[] = {
      {"1;2;3\r\n4;5;6\r\n\r\n", 2, 3},    // a trailing blank line is no row
      {"1;2;3;\r\n4;5;6;\r\n", 2, 3},      // a final separator adds no column
      {"x,10,20\n1,2,3\n", 2, 3},          // more "," than ";": comma-separated
      {";0,5;1,5\n1;2;3\n", 2, 3},         // as many "," as ";": semicolons
      {"1;2\n  \n3;4;5;6\n7\n", 3, 2},     // every row gets the first row's columns
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TTable2D t = Import(dir, "t.csv", c.text);
    // Stops the test on a wrong row count, because the loop below would index past the end.
    ASSERT_EQ(t.Lines.size(), c.rows);
    for (size_t r = 0; r < c.rows; ++r) {
      EXPECT_EQ(t.Lines[r].size(), c.columns);
      EXPECT_EQ(t.GotValue[r].size(), c.columns);
    }
    EXPECT_EQ(t.InterpolationType, itLinear);
  }
}

// With semicolons as separators the comma is the decimal sign, so "0,5" is 0.5. An empty cell
// holds 0, and only GotValue tells it from a real zero.
TEST(Table2D, CellValues) {
  TempFolder dir;
  TTable2D t = Import(dir, "cells.CSV", ";0,5;1,5\r\n2; ;7\r\n3;;\r\n");
  EXPECT_FALSE(t.GotValue[0][0]);
  EXPECT_FLOAT_EQ(t.Lines[0][1], 0.5f);
  EXPECT_FLOAT_EQ(t.Lines[0][2], 1.5f);
  EXPECT_FLOAT_EQ(t.Lines[1][0], 2.0f);
  EXPECT_FALSE(t.GotValue[1][1]);  // a blank cell is empty
  EXPECT_EQ(t.Lines[1][1], 0.0f);
  EXPECT_FLOAT_EQ(t.Lines[1][2], 7.0f);
  EXPECT_TRUE(t.GotValue[2][0]);
  EXPECT_FALSE(t.GotValue[2][1]);
  EXPECT_FALSE(t.GotValue[2][2]);

  TTable2D x = Import(dir, "x.csv", "x,10,20\n1,2.25,3\n");
  EXPECT_FLOAT_EQ(x.Lines[0][2], 20.0f);
  EXPECT_FLOAT_EQ(x.Lines[1][1], 2.25f);
}

// A missing file or unknown extension returns false, while a CSV with only one row or one column
// throws.
TEST(Table2D, RefusedFiles) {
  TempFolder dir;
  TTable2D t;
  EXPECT_FALSE(LoadTable2DFromFile(dir.File("missing.csv"), t));
  WriteBytes(dir.File("map.txt"), "1;2\n3;4\n");
  EXPECT_FALSE(LoadTable2DFromFile(dir.File("map.txt"), t));  // no import for this extension

  WriteBytes(dir.File("one.CSV"), "1;2;3\n");
  EXPECT_THROW(LoadTable2DFromFile(dir.File("one"), t), ETable2DError);  // ".CSV" added
  WriteBytes(dir.File("narrow.csv"), "1\n2\n3\n");
  EXPECT_THROW(LoadTable2DFromFile(dir.File("narrow.csv"), t), ETable2DError);
}

// Outer blanks are trimmed, then each cell gets a leading blank, so an empty cell still has a
// character between its separators.
TEST(Table2D, SpaceAfterSeparatorKeepsEmptyCells) {
  EXPECT_EQ(SpaceAfterSeparator(';', "1;;3"), " 1; ; 3");
  EXPECT_EQ(SpaceAfterSeparator(',', "  a,b  "), " a, b");
  EXPECT_EQ(SpaceAfterSeparator(';', ""), " ");
}

}  // namespace Table2DTestFile
