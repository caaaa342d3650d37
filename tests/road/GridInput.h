#pragma once
// A user's hands on the main window's channel grid.
#include <QTableView>
#include <QTest>

#include <string>

#include <gtest/gtest.h>

#include "editors/channel/ChannelGridFrame.h"
#include "settings/Channel.h"

namespace road {

// Clicks the name cell of the grid's row that shows the channel of this
// name, and returns where it clicked (a null point when no row shows it).
inline QPoint ClickGridChannel(TChannelGridFrame* grid, const std::string& name) {
  QTableView* view = grid->Grid();
  for (int r = 1; r <= grid->Count(); ++r) {
    if (grid->ChannelOfRow(r)->Data.Name.Name.str() != name) continue;
    const QPoint cell = view->visualRect(view->model()->index(r - 1, grid->ColOf(NameCol))).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    return cell;
  }
  ADD_FAILURE() << "no grid row shows " << name;
  return {};
}

}  // namespace road
