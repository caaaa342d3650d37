// Polling switched by the toolbar button and by "&Poll communication
// port(s)" of the Device menu: button and menu item show the one state,
// ticked exactly while polling runs, from the program's start against the
// simulated logger on.
#include <gtest/gtest.h>

#include <QAction>

#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace PollingStateTestFile {

using testsupport::SimLink;

class PollingState : public testing::TestWithParam<SimLink> {};

TEST_P(PollingState, TheToolbarButtonAndTheMenuItemShowWhetherPollingRuns) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  TfMarvekMain& main = program.Main();
  QAction* button = main.Action("PollButton");
  QAction* item = main.Action("MenuItem5001");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->text(), "&Poll communication port(s)");
  const auto expectShown = [&](bool running, const char* after) {
    EXPECT_EQ(program.Start().Comm.PollingRunning(), running) << after;
    EXPECT_EQ(button->isChecked(), running) << after << ": the toolbar button";
    EXPECT_EQ(item->isChecked(), running) << after << ": the menu item";
  };
  // The first activation started polling; the search found the logger.
  expectShown(true, "the start");
  const std::vector<QString> menuPath = {"&Device", "&Poll communication port(s)"};
  road::ClickToolButton(&main, "PollButton");
  expectShown(false, "the toolbar button");
  road::ClickMenuBar(&main, menuPath);
  expectShown(true, "the menu item");
  road::ClickMenuBar(&main, menuPath);
  expectShown(false, "the menu item again");
  road::ClickToolButton(&main, "PollButton");
  expectShown(true, "the toolbar button again");
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, PollingState, testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const testing::TestParamInfo<SimLink>& i) {
                           return i.param == SimLink::Tcp ? std::string("Tcp") : std::string("Pty");
                         });

}  // namespace PollingStateTestFile
