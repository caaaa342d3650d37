// "Calibration automatic" from the channel grid's popup menu: while the
// minimum/maximum window is up the channel's live values go on (the user
// moves the sensor from one end to the other and the window follows), the
// rule of three turns the two ends into the calibration, and Apply sends it
// to the device.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/channel/ChannelGridFrame.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/road/GridInput.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace MinMaxCalibrationRoadTestFile {

using testsupport::SimLink;

using road::ShowsDigits;

class MinMaxCalibrationRoad : public ::testing::TestWithParam<SimLink> {};

// The logger sends the raw value 100, then 1100; the window's ends are 100
// and 1100; typed 0 and 500: M1 = 500 / 1000 = 0.5 (3F000000), M2 = 0 - 100
// * 0.5 = -50 (C2480000), Multi 1 / Divi 2, Offset -(2 * -50) = 64h; the
// thresholds (digits 0, physically 0) become (0 + 50) / 0.5 = 100 = 64h.
TEST_P(MinMaxCalibrationRoad, TheWindowFollowsTheLiveValuesAndItsCalibrationReachesTheDevice) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  options.Loggers = {testsupport::SimkartLoggerWithSpeedOn()};
  // Read by the simulator's thread: it lives longer than the program and
  // its simulator.
  std::atomic<std::uint32_t> raw{100};
  testsupport::ProgramWindow program(options);
  program.Sim().Logger(0).SetSignal([&raw](int position, std::uint64_t) { return position == 0 ? raw.load() : 0u; });
  ASSERT_TRUE(program.WaitForLogger());

  road::ClickItem(program.Main().LoggerTree(), program.Item("Digital"));
  ASSERT_EQ(program.Start().ActivePage, "KanalGruppenSeite");
  QTableView* view = program.Main().ChannelGridFrame()->Grid();
  const QPoint cell = road::ClickGridChannel(program.Main().ChannelGridFrame(), "Speed");
  ASSERT_FALSE(cell.isNull());
  // The grid's live values flow before the user opens the window.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return road::FirstChannelValue(program) == 100; }));

  std::vector<std::unique_ptr<road::WhenShown>> hands;
  bool sawLow = false, sawHigh = false;
  hands.push_back(std::make_unique<road::WhenShown>(road::Named("fMinMax"), [&](QWidget* w) {
    sawLow = testsupport::ProcessEventsUntil([&] { return ShowsDigits(w, "100"); }, 20000);
    // The sensor moves to its other end while the window is up.
    raw = 1100;
    sawHigh = testsupport::ProcessEventsUntil([&] { return ShowsDigits(w, "1100"); }, 20000);
    road::ClickButton(road::ButtonOf(w, sawLow && sawHigh ? "&OK" : "&Cancel"));
  }));
  hands.push_back(std::make_unique<road::WhenShown>(road::Named("fCalDlg"), [&](QWidget* w) {
    road::TypeInto(w->findChild<QLineEdit*>("LowerPhysEdit"), "0");
    road::TypeInto(w->findChild<QLineEdit*>("UpperPhysEdit"), "500");
    road::ClickButton(road::ButtonOf(w, "&OK"));
  }));
  road::ClickPopupAt(view->viewport(), cell, "Calibration automatic");
  EXPECT_TRUE(sawLow);
  EXPECT_TRUE(sawHigh) << "the window's maximum did not follow the logger's value";
  for (const auto& h : hands) ASSERT_TRUE(h->Done());

  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().ApplyEnabled; }, 10000));
  EXPECT_EQ(program.Sim().Logger(0).Setting().Values("300", "3").value_or(""), "1,1,0,3F800000,0,0,3F800000,");
  road::ClickToolButton(&program.Main(), "ApplyButton");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program.Start().ApplyEnabled; }));
  const loggersim::SettingStore held = program.Sim().Logger(0).Setting();
  EXPECT_EQ(held.Values("300", "3").value_or(""), "1,2,64,3F000000,C2480000,0,3F800000,");
  EXPECT_EQ(held.Values("300", "2").value_or(""), "0,0,0,64,64,64,64,");
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, MinMaxCalibrationRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace MinMaxCalibrationRoadTestFile
