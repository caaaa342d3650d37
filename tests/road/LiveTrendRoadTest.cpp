// View > Trend on the selected logger: the user ticks a channel in the
// trend's tree and moves the mouse along its curve; the cursor field reads
// the channel's live values, over the whole digit range of the channel,
// whatever range its slot showed before, for a 32-bit channel as for a
// 16-bit one, and while the chart scrolls under a mouse at rest. The tree
// stands at the left before and after the first tick.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTreeWidget>

#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "frame/widgets/PictureEdit.h"
#include "gauges/AbTrend.h"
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

// The trend window as the hand finds it.
struct TrendParts {
  QWidget* window = nullptr;
  QTreeWidget* tree = nullptr;
  TAbTrend* chart = nullptr;
  QWidget* panel = nullptr;
  TPictureEdit* Field(int k) const { return window->findChild<TPictureEdit*>(QString("Feld%1").arg(k)); }
  bool Found() const { return tree && chart && panel && Field(1) && Field(2); }
};

TrendParts PartsOf(QWidget* window) {
  return {window, window->findChild<QTreeWidget*>("tvwLogger"), window->findChild<TAbTrend*>("MyTrend"),
          window->findChild<QWidget*>("Panel1")};
}

// A click on the channel's node ticks or unticks it.
void ClickChannel(const TrendParts& trend, const QString& name) {
  const auto found = trend.tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1) << name.toStdString();
  road::ClickItem(trend.tree, found.front());
}

// What a field shows, read as a number.
double Reads(const TPictureEdit* field) { return field->text().toDouble(); }

void MoveMouse(TAbTrend* chart, int x) {
  const TRect r = chart->ChartRect();
  const QPointF at(x, (r.Top + r.Bottom) / 2);
  QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(chart, &move);
}

// The mouse onto a column of the chart (0: its left edge).
void RestMouseOn(TAbTrend* chart, int column) { MoveMouse(chart, chart->ChartRect().Left + column); }

// The field beside the chart read with the mouse moved onto the newest
// part of the curve (coming from left of the chart), again and again until
// `done` accepts the reading. What it read last.
double ReadNewestUntil(const TrendParts& trend, TPictureEdit* field, const std::function<bool(double)>& done) {
  double shown = 0;
  testsupport::WaitFor("the field beside the chart to read the value sent", [&] {
    const int newest = trend.chart->Records().LastIndex() - trend.chart->TrendOffset();
    if (newest < 1) return false;
    MoveMouse(trend.chart, trend.chart->ChartRect().Left - 2);
    RestMouseOn(trend.chart, newest);
    shown = Reads(field);
    return done(shown);
  }, 60000);
  return shown;
}

// Before the logger's first value a channel reads 0 (raw 0 is 0 in these
// settings); the value it sent is anything else.
bool Sent(double v) { return v != 0; }

// The fixture logger "Simkart" with "Speed" (section 300) switched on
// (Mode bit 7), changed further by `edit`.
std::string SimkartSetting(const std::function<void(loggersim::SettingStore&)>& edit = {}) {
  loggersim::SettingStore logger;
  logger.Load(testsupport::SimkartLogger());
  logger.SetField("300", "1", 2, "80");
  if (edit) edit(logger);
  return logger.PartText(0);
}

// Display limits (hexadecimal Singles) of a channel section of the setting.
void SetDisplayLimits(loggersim::SettingStore& s, const std::string& section, float low, float high) {
  s.SetHexField(section, "7", 2, std::bit_cast<std::uint32_t>(low));
  s.SetHexField(section, "7", 3, std::bit_cast<std::uint32_t>(high));
}

// The program against the simulated logger holding `setting`; `ready`
// runs once the program found it (the logger's signals), then View, "Tren&d"
// on "Simkart" opens the trend window, `hand` works in it and the window
// closes.
void OnTrendRoad(SimLink link, const std::string& setting, const std::function<void(loggersim::SimLogger&)>& ready,
                 const std::function<void(const TrendParts&)>& hand) {
  testsupport::ProgramWindowOptions options;
  options.Link = link;
  options.Loggers = {setting};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  ready(program.Sim().Logger(0));
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));
  road::WhenShown shown(road::Named("FGraphicTrend"), [&](QWidget* window) {
    // Closed however this ends, so that the program's modal loop returns.
    struct Closer {
      QWidget* w;
      ~Closer() { w->close(); }
    } closer{window};
    const TrendParts trend = PartsOf(window);
    ASSERT_TRUE(trend.Found());
    hand(trend);
  });
  road::ClickMenuBar(&program.Main(), {"&View", "Tren&d"});
  EXPECT_TRUE(shown.Done());
  EXPECT_EQ(program.Unexpected(), "");
}

class LiveTrendRange : public ::testing::TestWithParam<SimLink> {};

// "Temp" shows 100 … 300 on a fresh slot (0 … 100); "Speed" 0 … 50, then
// "Rpm" 50 … 150 in the slot "Speed" left; "Speed" moved down into the
// slot "Rpm" held, both at the same raw value. One digit is one unit.
TEST_P(LiveTrendRange, TheCursorReadsTheValueSentWhateverRangeTheSlotShowedBefore) {
  const std::string setting = SimkartSetting([](loggersim::SettingStore& logger) {
    for (const char* section : {"301", "302"}) logger.SetField(section, "1", 2, "80");
    SetDisplayLimits(logger, "300", 0, 50);
    SetDisplayLimits(logger, "301", 50, 150);
    SetDisplayLimits(logger, "302", 100, 300);
  });
  OnTrendRoad(
      GetParam(), setting,
      [](loggersim::SimLogger& sim) {
        sim.SetSignal([](int position, std::uint64_t) { return position == 2 ? 200u : 100u; });
      },
      [](const TrendParts& trend) {
        ClickChannel(trend, "Temp");
        EXPECT_DOUBLE_EQ(ReadNewestUntil(trend, trend.Field(1), Sent), 200) << "Temp 100 … 300";
        ClickChannel(trend, "Temp");

        ClickChannel(trend, "Speed");
        EXPECT_DOUBLE_EQ(ReadNewestUntil(trend, trend.Field(1), Sent), 100) << "Speed 0 … 50";
        ClickChannel(trend, "Speed");
        ClickChannel(trend, "Rpm");
        EXPECT_DOUBLE_EQ(ReadNewestUntil(trend, trend.Field(1), Sent), 100) << "Rpm 50 … 150 after Speed";

        ClickChannel(trend, "Speed");
        EXPECT_DOUBLE_EQ(ReadNewestUntil(trend, trend.Field(2), Sent), 100) << "Speed beside Rpm";
        ClickChannel(trend, "Rpm");
        EXPECT_DOUBLE_EQ(ReadNewestUntil(trend, trend.Field(1), Sent), 100) << "Speed moved down into Rpm's slot";
      });
}

// "Speed" as a 32-bit channel without display limits: its range is 0 …
// 2^32 digits, one digit one unit.
TEST_P(LiveTrendRange, A32BitChannelReadsAndStandsAtTheValueSent) {
  const std::string setting =
      SimkartSetting([](loggersim::SettingStore& logger) { logger.SetHexField("300", "1", 5, 32); });
  std::atomic<std::uint32_t> speed{1000};
  OnTrendRoad(
      GetParam(), setting,
      [&speed](loggersim::SimLogger& sim) {
        sim.SetSignal([&speed](int position, std::uint64_t) { return position == 0 ? speed.load() : 0u; });
      },
      [&speed](const TrendParts& trend) {
        ClickChannel(trend, "Speed");
        EXPECT_DOUBLE_EQ(ReadNewestUntil(trend, trend.Field(1), Sent), 1000);
        speed = 3000000000u;
        EXPECT_DOUBLE_EQ(ReadNewestUntil(trend, trend.Field(1), [](double v) { return v != 1000; }), 3000000000.0);
        // One more than a Single holds there: read whole.
        speed = 3000000001u;
        EXPECT_DOUBLE_EQ(ReadNewestUntil(trend, trend.Field(1), [](double v) { return v != 3000000000.0; }),
                         3000000001.0);

        // The curve a few records on, the mouse off the chart: 3 000 000 001
        // of 2^32 is 69.85 % of the chart's height.
        TAbTrend* chart = trend.chart;
        MoveMouse(chart, chart->ChartRect().Left - 2);
        const int from = chart->Records().LastIndex();
        testsupport::WaitFor("three more records", [&] { return chart->Records().LastIndex() >= from + 3; });
        const QImage& picture = chart->BmpTrend();
        const int column = chart->Records().LastIndex() - chart->TrendOffset() - 1;
        const QRgb curve = ToQColor(chart->Channel(1).Color()).rgb();
        int row = -1;
        for (int y = 0; y < picture.height() && row < 0; ++y)
          if (picture.pixel(column, y) == curve) row = y;
        ASSERT_GE(row, 0) << "no curve in column " << column;
        const int base = chart->BaseLine();
        EXPECT_NEAR(static_cast<double>(base - row) / base, 0.6985, 2.0 / base) << "row " << row << " of " << base;
      });
}

class LiveTrendCursor : public ::testing::TestWithParam<SimLink> {};

// "Speed" sends a ramp (its value is the number of the logger's live
// record); the mouse rests on column 100 while the chart scrolls on.
TEST_P(LiveTrendCursor, FieldsFollowTheRecordTheChartScrollsUnderARestingMouse) {
  OnTrendRoad(
      GetParam(), SimkartSetting(),
      [](loggersim::SimLogger& sim) {
        sim.SetSignal([](int position, std::uint64_t sample) {
          return position == 0 ? static_cast<std::uint32_t>(sample % 60000) : 0u;
        });
      },
      [](const TrendParts& trend) {
        ClickChannel(trend, "Speed");
        TAbTrend* chart = trend.chart;
        ASSERT_TRUE(testsupport::WaitFor("the curve past column 100", [&] {
          return chart->Records().LastIndex() - chart->TrendOffset() > 100;
        }, 60000));
        ASSERT_GT(chart->MaxVisRecords(), 100);
        RestMouseOn(chart, 100);
        // The record under the line: its stored digit is the value.
        auto underLine = [&] {
          const int record = chart->TrendOffset() + 100;
          return record <= chart->Records().LastIndex() ? static_cast<double>(chart->Records()[record].Ch[0]) : -1.0;
        };
        const double before = Reads(trend.Field(1));
        EXPECT_EQ(before, underLine());
        const int offset = chart->TrendOffset();
        ASSERT_TRUE(testsupport::WaitFor("the chart to scroll a later value under the resting mouse", [&] {
          return chart->TrendOffset() > offset && underLine() >= 0 && underLine() != before;
        }, 60000));
        EXPECT_EQ(Reads(trend.Field(1)), underLine()) << "read " << before << " before the chart scrolled";
      });
}

// Before the first tick the tree stands at the window's left edge, and
// stays there when the chart panel shows and hides again.
TEST_P(LiveTrendCursor, TheTreeStandsAtTheLeftBeforeAndAfterTheFirstTick) {
  OnTrendRoad(GetParam(), SimkartSetting(), [](loggersim::SimLogger&) {},
              [](const TrendParts& trend) {
                QApplication::processEvents();
                const QRect untouched = trend.tree->geometry();
                EXPECT_FALSE(trend.panel->isVisible());
                EXPECT_EQ(untouched.left(), 0);
                ClickChannel(trend, "Speed");
                QApplication::processEvents();
                EXPECT_TRUE(trend.panel->isVisible());
                EXPECT_EQ(trend.tree->geometry(), untouched) << "the tree moved when the chart showed";
                EXPECT_LE(trend.tree->geometry().right(), trend.panel->geometry().left());
                ClickChannel(trend, "Speed");
                QApplication::processEvents();
                EXPECT_FALSE(trend.panel->isVisible());
                EXPECT_EQ(trend.tree->geometry(), untouched) << "the tree moved when the chart hid";
              });
}

auto LinkName = [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); };
INSTANTIATE_TEST_SUITE_P(Roads, LiveTrendRange, ::testing::Values(SimLink::Tcp, SimLink::Pty), LinkName);
INSTANTIATE_TEST_SUITE_P(Roads, LiveTrendCursor, ::testing::Values(SimLink::Tcp, SimLink::Pty), LinkName);

INSTANTIATE_TEST_SUITE_P(Roads, LiveTrend, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace LiveTrendRoadTestFile
