#pragma once
// The live text view's decisions, free of widgets: the grid that holds the
// shown channels, the display cells in it, the digit count per channel and
// mode, and the raw value view's hexadecimal text.
#include <string>
#include <string_view>
#include <vector>

// The grid grows 1x1, 2x1, 2x2, 3x2, 3x3, ... (a column first, then a row)
// and is always the first size of that sequence holding every shown channel.
class TTextGrid {
 public:
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int Shown() const { return shown_; }

  void ShowOne();
  // Takes back the last growth (when that dimension is above 1), then grows
  // again when the channels do not fit.
  void HideOne();

  struct Cell {
    int Left = 0, Top = 0, Width = 0, Height = 0;
  };
  // The cells of `count` displays on a panel, row by row, left to right.
  std::vector<Cell> Arrange(int count, int panelWidth, int panelHeight) const;

 private:
  void Grow();
  int columns_ = 1;
  int rows_ = 1;
  int shown_ = 0;
};

// Digits: 5 as raw digits; a physical value the channel's places before the
// point, but at least its places after the point + 2.
int TextViewDigits(bool showDigits, int pre, int post);
// The value format of a display, which sets its cell count (the length of
// the channel's upper end in it): 5 digits for raw digits; a physical value
// in the channel's own format (its places after the point, a digit before
// it), so that the upper end takes the places the channel shows and not
// the fifteen of a general float.
std::string TextViewFormat(bool showDigits, int pre, int post);

// Each byte as two upper-case hexadecimal digits, a blank in front of every
// byte at an even position counting from one ("01 0203 0405").
std::string RawValueHex(std::string_view bytes);
