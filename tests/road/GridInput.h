#pragma once
// A user's hands on the main window's channel grid.
#include <QTableView>
#include <QTest>

#include <string>

#include <gtest/gtest.h>

#include "editors/channel/ChannelGridFrame.h"
#include "settings/Channel.h"

namespace road {

// The centre of the name cell of the grid's row that shows the channel of
// this name (a null point when no row shows it).
inline QPoint GridChannelPoint(TChannelGridFrame* grid, const std::string& name) {
  QTableView* view = grid->Grid();
  for (int r = 1; r <= grid->Count(); ++r)
    if (grid->ChannelOfRow(r)->Data.Name.Name.str() == name)
      return view->visualRect(view->model()->index(r - 1, grid->ColOf(NameCol))).center();
  ADD_FAILURE() << "no grid row shows " << name;
  return {};
}

// Clicks the name cell of the grid's row that shows the channel of this
// name (with Shift or Ctrl held to widen the selection), and returns where
// it clicked (a null point when no row shows it).
inline QPoint ClickGridChannel(TChannelGridFrame* grid, const std::string& name,
                               Qt::KeyboardModifiers modifiers = {}) {
  const QPoint cell = GridChannelPoint(grid, name);
  if (!cell.isNull()) QTest::mouseClick(grid->Grid()->viewport(), Qt::LeftButton, modifiers, cell);
  return cell;
}

}  // namespace road
