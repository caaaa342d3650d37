#pragma once
// Whether a seven-segment display shows its value readably, checked
// without pixel positions: it stands in the place it was given, its digit
// cells (as its layout gives them) fill the value area's width and are at
// most twice as high as wide, what it drew of the value (the unit left
// out) spans at least three cells and is at least as high as a cell is
// wide, and no digit runs under its unit.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <cstddef>

#include "gauges/Digital.h"
#include "gauges/GaugeColor.h"
#include "live/forms/GraphicText.h"

namespace readabledigits {

inline bool Same(QRgb p, const QColor& c) {
  return qRed(p) == c.red() && qGreen(p) == c.green() && qBlue(p) == c.blue();
}

// No pixel of the digits' colour inside the unit's box (a digit in the
// unit's own colour cannot be told from it).
inline void ExpectNoDigitUnderTheUnit(TDigital& d, const QImage& picture) {
  const TRect unit = d.Layout().Rects.at("Unit");
  const QColor digit = ToQColor(ColorToRGB(d.DigitColor()));
  if (ToQColor(ColorToRGB(d.Dimension_Font().Color())).rgb() == digit.rgb()) return;
  int under = 0;
  for (int y = std::max(0, unit.Top); y < std::min(picture.height(), unit.Bottom); ++y)
    for (int x = std::max(0, unit.Left); x < std::min(picture.width(), unit.Right); ++x)
      if (Same(picture.pixel(x, y), digit)) ++under;
  EXPECT_EQ(under, 0) << "digits drawn under the unit (" << unit.Left << "," << unit.Top << " to " << unit.Right << ","
                      << unit.Bottom << ")";
}

inline void ExpectReadableDisplay(TDigital& d, const QRect& place, int cellCount) {
  EXPECT_EQ(d.geometry(), place) << "not in its place";
  const QImage picture = d.grab().toImage();
  const TGaugeLayout layout = d.Layout();
  const TRect value = layout.Rects.at("Value");
  const TRect unit = layout.Rects.at("Unit");
  const auto& cells = layout.RectLists.at("Cells");
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(cellCount));
  for (const TRect& cell : cells) {
    EXPECT_LE(cell.Height(), 2 * cell.Width()) << "a digit " << cell.Width() << " wide and " << cell.Height() << " high";
    EXPECT_GE(cellCount * (cell.Width() + 1), value.Width() - d.UnitBeside) << "the cells leave the width unused";
    EXPECT_GE(cell.Top, value.Top);
    EXPECT_LE(cell.Bottom, value.Bottom);
  }
  const QColor background = ToQColor(ColorToRGB(d.BevelValue().Color()));
  const QRect unitBox = unit.ToQRect();
  int left = value.Right, right = value.Left, top = value.Bottom, bottom = value.Top;
  for (int y = value.Top; y < value.Bottom; ++y)
    for (int x = value.Left; x < value.Right; ++x) {
      if (unitBox.contains(x, y)) continue;
      if (Same(picture.pixel(x, y), background)) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  ASSERT_LT(left, right) << "nothing drawn";
  EXPECT_GE(right - left, 3 * cells[0].Width()) << "the value drawn " << right - left << " wide";
  EXPECT_GE(bottom - top, cells[0].Width()) << "the value drawn " << bottom - top << " high";
  ExpectNoDigitUnderTheUnit(d, picture);
}

// A live text view's display `index` in its cell of the view's grid.
inline void ExpectReadable(const TfrmGraphicText& view, std::size_t index, int cellCount) {
  ASSERT_LT(index, view.Displays().size());
  const auto arranged =
      view.Grid().Arrange(static_cast<int>(view.Displays().size()), view.Panel()->width(), view.Panel()->height());
  const auto& c = arranged[index];
  ExpectReadableDisplay(*view.Displays()[index], QRect(c.Left, c.Top, c.Width, c.Height), cellCount);
}

}  // namespace readabledigits
