// "Change sampling rate" from the channel grid's popup menu: the user picks
// a rate in the window, OK returns at once to a window that answers (the
// search pause the command takes does not wait out its limit), and after
// Apply the device holds the channel's new rate.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListView>
#include <QTableView>

#include <string>

#include "comm/SuspendStack.h"
#include "editors/channel/ChannelGridFrame.h"
#include "tests/road/GridInput.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/ProgramWindow.h"

namespace SamplingRateRoadTestFile {

using testsupport::SimLink;

// The rate list's entry with this text, picked as a user does: a click
// opens the list, the arrow keys move to the entry, Enter takes it.
class SamplingRateRoad : public ::testing::TestWithParam<SimLink> {};

// The fixture logger runs at the main rate 64h = 100 Hz; "01 Speed" is
// sampled at it (divider 1, [300] key 1 field 5). The window offers 100,
// 50, 25, 12.5, ...; 25 Hz is the divider 100 / 25 = 4.
TEST_P(SamplingRateRoad, TheNewRateReachesTheDeviceAndTheSearchPauseDoesNotWaitOutItsLimit) {
  LogCapture log;
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  ASSERT_EQ(program.Sim().Logger(0).Setting().Field("300", "1", 4), "1");

  road::ClickItem(program.Main().LoggerTree(), program.Item("Digital"));
  ASSERT_EQ(program.Start().ActivePage, "KanalGruppenSeite");
  QTableView* view = program.Main().ChannelGridFrame()->Grid();
  const QPoint cell = road::ClickGridChannel(program.Main().ChannelGridFrame(), "Speed");
  ASSERT_FALSE(cell.isNull());

  bool picked = false;
  road::WhenShown answer(road::Named("fAskSampling"), [&](QWidget* w) {
    road::PickFromList(w->findChild<QComboBox*>("RateBox"), "25");
    road::ClickButton(road::ButtonOf(w, "&OK"));
    picked = !::testing::Test::HasFailure();
    // A window the test could not answer goes, so that the run goes on.
    if (!picked) w->close();
  });
  road::ClickPopupAt(view->viewport(), cell, "Change sampling rate");
  ASSERT_TRUE(picked);
  // The command has returned; the pause it took is given back.
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  // The channel's change is reported to the window, which offers Apply.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().ApplyEnabled; }, 10000));

  road::ClickToolButton(&program.Main(), "ApplyButton");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program.Start().ApplyEnabled; }));
  EXPECT_EQ(program.Sim().Logger(0).Setting().Field("300", "1", 4), "4");
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("Unable to suspend thread"), std::string::npos) << line;
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, SamplingRateRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace SamplingRateRoadTestFile
