// View > Trend on the selected logger: the user ticks a channel in the
// trend's tree and moves the mouse along its curve; the cursor field reads
// the channel's live values, over the whole digit range of the channel.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTreeWidget>

#include <cmath>
#include <set>
#include <string>

#include "frame/widgets/PictureEdit.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace LiveTrendRoadTestFile {

using testsupport::SimLink;

// "Speed" (the first channel, 16 bits, digits = physical value) runs
// through eight values, all in the upper half of its range.
std::uint32_t SpeedDigits(std::uint64_t sample) { return 40000u + static_cast<std::uint32_t>(sample % 8) * 3000u; }

bool SpeedValue(long long digits) {
  for (std::uint64_t s = 0; s < 8; ++s)
    if (digits == SpeedDigits(s)) return true;
  return false;
}

class LiveTrend : public ::testing::TestWithParam<SimLink> {};

TEST_P(LiveTrend, TheCursorReadsTheValuesOfTheTickedChannel) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  // The fixture logger with "Speed" switched on (Mode bit 7): the trend
  // offers the switched-on channels.
  loggersim::SettingStore logger;
  logger.Load(simfix::Ldd("basic.LDD"));
  logger.SetHexField("200", "5", 0, 0x11);
  logger.SetField("200", "1", 0, "Simkart");
  logger.SetField("300", "1", 2, "80");
  options.Loggers = {logger.PartText(0)};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  program.Sim().Logger(0).SetSignal([](int position, std::uint64_t sample) {
    return position == 0 ? SpeedDigits(sample) : 100u + static_cast<std::uint32_t>(position);
  });
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));

  // What the first cursor field reads with the mouse over the chart.
  std::set<long long> shown;
  road::WhenShown trend(road::Named("FGraphicTrend"), [&](QWidget* window) {
    // Closed however this ends, so that the program's modal loop returns.
    struct Closer {
      QWidget* w;
      ~Closer() { w->close(); }
    } closer{window};
    auto* tree = window->findChild<QTreeWidget*>("tvwLogger");
    auto* chart = window->findChild<QWidget*>("MyTrend");
    auto* field = window->findChild<TPictureEdit*>("Feld1");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(field, nullptr);
    const auto speed = tree->findItems("Speed", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(speed.size(), 1);
    road::ClickItem(tree, speed.front());
    // The user moves the mouse along the curve while it grows.
    testsupport::ProcessEventsUntil(
        [&] {
          shown.clear();
          for (int x = 0; x < chart->width(); x += 3) {
            const QPointF at(x, chart->height() / 2);
            QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(chart, &move);
            shown.insert(std::llround(field->AsDouble()));
          }
          return shown.size() >= 4;
        },
        20000);
  });
  road::ClickMenuBar(&program.Main(), {"&View", "Tren&d"});
  EXPECT_TRUE(trend.Done());
  std::string values;
  for (long long v : shown) values += " " + std::to_string(v);
  // Before any data the field reads 0; every other value is one the channel had.
  shown.erase(0);
  EXPECT_GE(shown.size(), 3u) << "the cursor read:" << values;
  for (long long v : shown) EXPECT_TRUE(SpeedValue(v)) << v << " is no value of the channel; read:" << values;
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, LiveTrend, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace LiveTrendRoadTestFile
