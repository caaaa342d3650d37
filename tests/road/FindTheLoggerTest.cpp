// The first road: the program starts, finds the simulated logger over TCP
// and over a pseudo-terminal, and a click on a tree node shows its page.
#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QTest>

#include "editors/channel/ChannelSettFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "tests/support/ProgramWindow.h"

namespace FindTheLoggerTestFile {

class FindTheLogger : public ::testing::TestWithParam<testsupport::SimLink> {};

// Clicks the item as a user does: scrolled into view, on its text.
void ClickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
  tree->scrollToItem(item);
  const QRect r = tree->visualItemRect(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
}

TEST_P(FindTheLogger, TheLoggerAndItsChannelsShowAndAClickShowsTheirPages) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  QTreeWidgetItem* logger = program.Item("Simkart");
  ASSERT_NE(logger, nullptr);
  EXPECT_EQ(program.Start().StatusPanels[0].substr(0, 9), "Full LogI");

  QTreeWidget* tree = program.Main().LoggerTree();
  ClickItem(tree, program.Item("01 "));
  EXPECT_EQ(program.Start().ActivePage, "EinzelKanalSeite");
  EXPECT_TRUE(program.Main().ChannelSettFrame()->isVisible());
  ClickItem(tree, program.Item("Simkart"));
  EXPECT_EQ(program.Start().ActivePage, "LoggerSeite");
  EXPECT_TRUE(program.Main().LoggerSettingFrame()->isVisible());
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Links, FindTheLogger,
                         ::testing::Values(testsupport::SimLink::Tcp, testsupport::SimLink::Pty),
                         [](const auto& info) { return info.param == testsupport::SimLink::Tcp ? "Tcp" : "Pty"; });

}  // namespace FindTheLoggerTestFile
