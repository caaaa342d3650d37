// The live text view's grid, cells and digit counts, and the raw view's
// hexadecimal text, free of widgets.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gauges/SevenSegment.h"
#include "live/TextViewLayout.h"

namespace TextViewLayoutTestFile {


using Size = std::pair<int, int>;  // columns x rows

TEST(TextGrid, ShowingOneToFiveThenHidingThemOneByOne) {
  TTextGrid grid;
  EXPECT_EQ(Size(grid.Columns(), grid.Rows()), Size(1, 1));
  const std::vector<Size> shown = {{1, 1}, {2, 1}, {2, 2}, {2, 2}, {3, 2}};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    grid.ShowOne();
    EXPECT_EQ(Size(grid.Columns(), grid.Rows()), shown[i]) << "showing " << i + 1;
  }
  // 4 left: back to 2x2; 3 left: back to 2x1 and forward again; 2 left:
  // back to 2x1; 1 left: 1x1; none: stays 1x1.
  const std::vector<Size> hidden = {{2, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 1}};
  for (std::size_t i = 0; i < hidden.size(); ++i) {
    grid.HideOne();
    EXPECT_EQ(Size(grid.Columns(), grid.Rows()), hidden[i]) << "left " << 4 - static_cast<int>(i);
  }
  EXPECT_EQ(grid.Shown(), 0);
}

TEST(TextGrid, GrowsOnToThreeByThreeAndFourByThree) {
  TTextGrid grid;
  for (int i = 0; i < 10; ++i) grid.ShowOne();
  EXPECT_EQ(Size(grid.Columns(), grid.Rows()), Size(4, 3));  // 9 fit 3x3, the tenth adds a column
}

TEST(TextGrid, CellsRowByRowAtRoundedSizes) {
  TTextGrid grid;
  for (int i = 0; i < 5; ++i) grid.ShowOne();  // 3x2
  // 500 / 3 = 166.67 -> 167; 301 / 2 = 150.5 -> 151 (half away from zero).
  const auto cells = grid.Arrange(5, 500, 301);
  const std::vector<std::vector<int>> expected = {
      {0, 0, 167, 151}, {167, 0, 167, 151}, {334, 0, 167, 151}, {0, 151, 167, 151}, {167, 151, 167, 151}};
  ASSERT_EQ(cells.size(), expected.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ((std::vector<int>{cells[i].Left, cells[i].Top, cells[i].Width, cells[i].Height}), expected[i]) << i;
  }
}

TEST(TextViewDigits, PerModeAndFormat) {
  const struct {
    bool digits;
    int pre, post, expected;
  } rows[] = {
      {true, 4, 3, 5}, {false, 4, 3, 5}, {false, 6, 2, 6}, {false, 1, 0, 2}, {true, 9, 9, 5}, {false, 4, 2, 4},
  };
  for (const auto& r : rows) EXPECT_EQ(TextViewDigits(r.digits, r.pre, r.post), r.expected) << r.pre << "," << r.post;
}

// The display's format per mode and channel format, and the cells the
// upper end of the demo logger's speed (65535 / 256 = 255.996 km/h) takes
// in it: the channel's places, not the fifteen digits of a general float.
TEST(TextViewFormat, PerModeAndFormat) {
  const struct {
    bool digits;
    int pre, post;
    const char* format;
    int cells;  // of 255.996
  } rows[] = {
      {true, 5, 1, "00000", 5},   // raw digits: five
      {false, 5, 1, "##0.0", 5},  // "256.0"
      {false, 5, 0, "####0", 3},  // "256"
      {false, 4, 3, "0.000", 7},  // three places need a Pre of 5: "255.996"
      {false, 8, 2, "####0.00", 6},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(TextViewFormat(r.digits, r.pre, r.post), r.format) << r.pre << "," << r.post;
    EXPECT_EQ(DigitalCellCount(TextViewFormat(r.digits, r.pre, r.post), 65535.0f / 256.0f), r.cells) << r.format;
  }
}

TEST(RawValueHex, BlankBeforeEveryEvenByte) {
  const struct {
    std::string bytes;
    const char* text;
  } rows[] = {
      {std::string("\x01\x02\x03\x04\x05"), "01 0203 0405"},
      {std::string(), ""},
      {std::string("\xAB"), "AB"},
      {std::string("\x00\xFF", 2), "00 FF"},
      {std::string("\x0a\x1b\x2c\x3d"), "0A 1B2C 3D"},
  };
  for (const auto& r : rows) EXPECT_EQ(RawValueHex(r.bytes), r.text);
}


}  // namespace TextViewLayoutTestFile
