// "&Calibrate Channel" of the live bar window (View > Calibration on
// "01 Speed", identity calibration) with both samplings taken (the raw
// value 100, then 1100) and the rule of three that follows closed with OK
// as it opened: it offers the channel's own physical values of the two
// sampled points, so the calibration stays what it was, nothing is marked
// for Apply and the device keeps its setting.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace BarCalibrationOkRoadTestFile {

using testsupport::SimLink;

// [300] key 3 of "01 Speed": Multi, Divi, Offset, M1, M2, D1, D2.
std::string Calculation(testsupport::ProgramWindow& program) {
  std::string out;
  for (int i = 0; i < 7; ++i) out += road::ProgramField(program, "300", "3", i) + ",";
  return out;
}

class BarCalibrationOk : public ::testing::TestWithParam<SimLink> {};

TEST_P(BarCalibrationOk, TheRuleOfThreeAsOfferedKeepsTheCalibration) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  options.Loggers = {testsupport::SimkartLoggerWithSpeedOn()};
  // One second of sampling, no tones.
  options.ExtraIni = "[Special]\r\nCalibSamplingTime=1000\r\nCalibrationBeepWanted=0\r\n";
  testsupport::ProgramWindow program(options);
  program.Sim().Logger(0).SetSignal([](int position, std::uint64_t) { return position == 0 ? 100u : 0u; });
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("01 "));
  road::Settle();
  const std::string before = Calculation(program);
  EXPECT_EQ(before, "1,1,0,3F800000,0,0,3F800000,");
  const auto liveRecordsFlow = [&] {
    const int seen = program.Sim().Logger(0).Counters().LiveRecords;
    return testsupport::ProcessEventsUntil([&] { return program.Sim().Logger(0).Counters().LiveRecords >= seen + 20; },
                                           20000);
  };
  int started = 0;
  std::vector<std::unique_ptr<road::WhenShown>> hands;
  for (int n = 0; n < 2; ++n)
    hands.push_back(std::make_unique<road::WhenShown>(
        [&, n](QWidget* w) { return w->objectName() == "FBeepMessage" && started == n && road::FindButton(w, "&OK"); },
        [&, n](QWidget* w) {
          const std::uint32_t raw = n == 0 ? 100u : 1100u;
          program.Sim().Logger(0).SetSignal([raw](int position, std::uint64_t) { return position == 0 ? raw : 0u; });
          ASSERT_TRUE(liveRecordsFlow());
          road::ClickButton(road::ButtonOf(w, "&OK"));
          ++started;
        }));
  hands.push_back(std::make_unique<road::WhenShown>(road::Named("fCalDlg"), [](QWidget* w) {
    road::ClickButton(road::ButtonOf(w, "&OK"));
  }));
  hands.push_back(std::make_unique<road::WhenShown>(road::Named("FGraphicMultiBar"), [&](QWidget* w) {
    ASSERT_TRUE(liveRecordsFlow());
    road::BarMenu(w, "&Calibrate Channel");
    QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
  }));
  road::ClickMenuBar(&program.Main(), {"&View", "&Calibration"});
  for (const auto& h : hands) EXPECT_TRUE(h->Done());
  testsupport::DrainPostedEvents();
  EXPECT_EQ(Calculation(program), before) << "the rule of three as offered changed the calibration";
  EXPECT_FALSE(program.Start().ApplyEnabled) << "Apply lit after the rule of three as offered";
  EXPECT_EQ(program.Sim().Logger(0).Setting().Values("300", "3").value_or(""), "1,1,0,3F800000,0,0,3F800000,");
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, BarCalibrationOk, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace BarCalibrationOkRoadTestFile
