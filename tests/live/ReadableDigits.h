#pragma once
// Whether a live text view's seven-segment display shows its value
// readably, checked without pixel positions: it stands in its cell of the
// view's grid, its digit cells (as its layout gives them) fill the value
// area's width and are at most twice as high as wide, and what it drew of
// the value (the unit left out) spans at least three cells and is at least
// as high as a cell is wide.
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

inline void ExpectReadable(const TfrmGraphicText& view, std::size_t index, int cellCount) {
  ASSERT_LT(index, view.Displays().size());
  TDigital& d = *view.Displays()[index];
  const auto arranged =
      view.Grid().Arrange(static_cast<int>(view.Displays().size()), view.Panel()->width(), view.Panel()->height());
  const auto& c = arranged[index];
  EXPECT_EQ(d.geometry(), QRect(c.Left, c.Top, c.Width, c.Height)) << "not in its cell of the grid";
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
  int left = value.Right, right = value.Left, top = value.Bottom, bottom = value.Top;
  for (int y = value.Top; y < value.Bottom; ++y)
    for (int x = value.Left; x < value.Right; ++x) {
      if (x >= unit.Left && x < unit.Right && y >= unit.Top && y < unit.Bottom) continue;
      const QRgb p = picture.pixel(x, y);
      if (qRed(p) == background.red() && qGreen(p) == background.green() && qBlue(p) == background.blue()) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  ASSERT_LT(left, right) << "nothing drawn";
  EXPECT_GE(right - left, 3 * cells[0].Width()) << "the value drawn " << right - left << " wide";
  EXPECT_GE(bottom - top, cells[0].Width()) << "the value drawn " << bottom - top << " high";
}

}  // namespace readabledigits
