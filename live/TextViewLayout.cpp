/*
 * Computes the text view's grid, cell positions, digit counts and hexadecimal text. TTextGrid
 * keeps its size and the number of shown channels in step through ShowOne and HideOne, and Arrange
 * divides a panel by that size.
 */
#include "live/TextViewLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "settings/ChannelFunctions.h"
#include "settings/LoggerChannel.h"

void TTextGrid::Grow() {
  if (columns_ == rows_) {
    ++columns_;
  } else {
    ++rows_;
  }
}

void TTextGrid::ShowOne() {
  ++shown_;
  // One growth is enough for one more channel, as it adds at least one cell: the third channel
  // turns 2x1 into 2x2.
  if (shown_ > columns_ * rows_) Grow();
}

void TTextGrid::HideOne() {
  if (shown_ == 0) return;
  --shown_;
  // In this sequence more columns than rows means a column came last.
  if (columns_ > rows_) {
    if (columns_ > 1) --columns_;
  } else if (rows_ > 1) {
    --rows_;
  }
  // Going from 4 to 3 channels shrinks 2x2 to 2x1, which holds only two, so the row comes back.
  // From 5 to 4, 3x2 becomes 2x2 and fits.
  if (shown_ > columns_ * rows_) Grow();
}

std::vector<TTextGrid::Cell> TTextGrid::Arrange(int count, int panelWidth, int panelHeight) const {
  // Columns and rows never fall below 1, so the division is defined. Rounding may pass the panel's
  // edge: 101 over 3 columns gives 34 each, 102 in all.
  const int width = static_cast<int>(std::lround(static_cast<double>(panelWidth) / columns_));
  const int height = static_cast<int>(std::lround(static_cast<double>(panelHeight) / rows_));
  std::vector<Cell> cells;
  cells.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    cells.push_back({(i % columns_) * width, (i / columns_) * height, width, height});
  }
  return cells;
}

int TextViewDigits(bool showDigits, int pre, int post) { return showDigits ? 5 : std::max(pre, post + 2); }

std::string TextViewFormat(bool showDigits, int pre, int post) {
  if (showDigits) return std::string(5, '0');
  // Clamped before narrowing to a byte, where 300 would wrap to 44.
  return FormatToZeroMask(TFrmtRec{static_cast<std::uint8_t>(std::clamp(post, 0, 255)),
                                   static_cast<std::uint8_t>(std::clamp(pre, 0, 255))});
}

std::string RawValueHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if ((i + 1) % 2 == 0) text += ' ';
    // Unsigned, because a negative char would give a negative index into the digit table.
    const auto b = static_cast<unsigned char>(bytes[i]);
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}
