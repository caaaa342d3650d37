// The live trend view offscreen against the simulated logger over TCP and a
// pseudo-terminal: the ninth channel refused without reaching the logger,
// removing slot 1 moves the others down with their settings, one record per
// sample while slot 1 holds a channel, every add or remove clears the
// history, the logger's active reading, curve colours and the cursor
// fields. A picture of three curves is written for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame/widgets/PictureEdit.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerReadThread.h"
#include "comm/LoggerSystem.h"
#include "comm/SuspendStack.h"
#include "gauges/AbTrend.h"
#include "live/forms/GraphicTrend.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/LinkGuards.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/live/TestPictures.h"
#include "tests/live/LiveApp.h"

namespace GraphicTrendTestFile {


using liveapp::EnsureApp;

class TrendView : public ::testing::TestWithParam<dsfix::LinkKind> {
 protected:
  void SetUp() override {
    EnsureApp();
    setting_ = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(24, 16));
    sim_.AddLogger(setfix::Text(setting_));
    ds_ = dsfix::Connect(sim_, GetParam());
    auto logger = std::make_unique<TBasicLogger>(nullptr, 0x11, false);
    logger->Setting = setting_;
    logger->Setting.PointerToLogger = logger.get();
    logger->Setting.ChannelSetting->UpdateRaPositions();
    logger->SetLoggerDataSource(ds_.get());
    logger->SetLoggerName("Front");
    system_.LoggerImSystem.push_back(std::move(logger));
    for (int i = 0; i < 24; ++i) Ch(i).Data.Diverse.Farbe = static_cast<std::int32_t>(clRed);
  }
  void TearDown() override { Logger().SetLoggerDataSource(nullptr); }
  TBasicLogger& Logger() { return *system_.LoggerImSystem[0]; }
  T_Channel& Ch(int i) { return *Logger().Setting.ChannelSetting->GetObject(i); }
  void Click(TFGraphicTrend& view, int i) { view.ClickNode(view.NodeOf(&Ch(i))); }

  stateguard::LinkDefaults defaults_;
  loggersim::LoggerSim sim_;
  TSetting setting_;
  std::unique_ptr<TLDataSourceComm> ds_;
  TLoggerSystem system_{1};
};

TEST_P(TrendView, NinthChannelRefusedAndTheLogerListUnchanged) {
  TSuspendGuard suspended;  // as the main window opens it
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  TFGraphicTrend view;
  view.findChild<QTimer*>()->stop();
  view.SetLoggerSystem(&system_);
  for (int i = 0; i < 8; ++i) Click(view, i);
  EXPECT_EQ(view.Slots().Count(), 8);
  const std::string before = TransmitListToHex(Logger().TransmitList);
  const std::vector<std::uint8_t> deviceBefore = sim_.Logger(0).TransmitList();
  ui.ExpectMessage("Maximum number of channels reached!");
  Click(view, 8);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_EQ(view.Slots().Count(), 8);
  EXPECT_EQ(view.NodeOf(&Ch(8))->data(0, TFGraphicTrend::kStateRole).toInt(), 3);
  EXPECT_EQ(TransmitListToHex(Logger().TransmitList), before);
  EXPECT_EQ(sim_.Logger(0).TransmitList(), deviceBefore);
}

TEST_P(TrendView, SlotsRecordsColoursAndActiveReading) {
  TSuspendGuard suspended;
  TFGraphicTrend view;
  view.findChild<QTimer*>()->stop();
  view.SetLoggerSystem(&system_);
  EXPECT_EQ(view.windowTitle(), "Graphical representation of channels");
  EXPECT_TRUE(view.ChartPanel()->isHidden());
  // No channel: no records.
  view.Sample();
  EXPECT_EQ(view.Trend()->Records().Count(), 0);

  Ch(1).Data.Diverse.Farbe = static_cast<std::int32_t>(clBlack);
  Ch(2).Data.Diverse.Farbe = static_cast<std::int32_t>(clWhite);
  Ch(0).Data.Format.Format = TFrmtRec{2, 5};
  for (int i = 0; i < 3; ++i) Click(view, i);
  EXPECT_FALSE(view.ChartPanel()->isHidden());
  EXPECT_TRUE(Logger().ActiveReading);
  TAbTrend& trend = *view.Trend();
  EXPECT_EQ(trend.Channel(1).Name1(), Ch(0).Data.Name.Name.str());
  EXPECT_EQ(trend.Channel(1).ValueFormat(), "#####.##");
  EXPECT_EQ(trend.Channel(1).Color(), clRed);
  EXPECT_EQ(trend.Channel(2).Color(), clWhite);  // black drawn white
  EXPECT_EQ(trend.Channel(3).Color(), clWhite);  // white kept
  EXPECT_EQ(trend.Channel(1).DigitalTo(), 65536);
  EXPECT_FALSE(trend.Channel(4).Visible());
  EXPECT_EQ(view.Caption(2)->text().toStdString(), Ch(1).Data.Name.Name.str());

  view.resize(900, 500);
  view.show();
  QApplication::processEvents();
  trend.grab();  // painted once: the chart's place is known
  for (int s = 0; s < 4; ++s) {
    for (int i = 0; i < 3; ++i) Ch(i).SetValue(static_cast<std::uint32_t>(1000 * (i + 1) + 500 * s));
    view.Sample();
    EXPECT_EQ(trend.Records().Count(), s + 1);
  }
  // More samples for the picture: three waves across the range.
  for (int s = 4; s < 300; ++s) {
    for (int i = 0; i < 3; ++i) {
      Ch(i).SetValue(static_cast<std::uint32_t>(16384 + 14000 * std::sin(s / 20.0 + 2.0 * i)));
    }
    view.Sample();
  }
  EXPECT_EQ(trend.Records().Count(), 300);
  // Painted once (the chart's place is known then); the picture for review.
  const QString dir = TestPicturesFolder("instrument-gallery");
  EXPECT_TRUE(view.grab().toImage().save(dir + "/live-trend-three-curves.png"));
  // The cursor fields read every curve at the cursor.
  const TRect chart = trend.ChartRect();
  trend.MoveCursor(chart.Left + 2, (chart.Top + chart.Bottom) / 2);  // the third of four records
  EXPECT_TRUE(trend.ValueAtCursor.DataValid);
  EXPECT_NE(view.Field(1)->AsDouble(), 0.0);
  for (int k = 1; k <= 8; ++k) {
    EXPECT_NEAR(view.Field(k)->AsDouble(), trend.ValueAtCursor.ValueCh[static_cast<std::size_t>(k - 1)], 1e-3) << k;
  }

  // Removing slot 1: the others move down with their settings; history cleared.
  Click(view, 0);
  ASSERT_EQ(view.Slots().Count(), 2);
  EXPECT_EQ(*view.Slots().At(0), &Ch(1));
  EXPECT_EQ(*view.Slots().At(1), &Ch(2));
  EXPECT_EQ(trend.Channel(1).Name1(), Ch(1).Data.Name.Name.str());
  EXPECT_EQ(trend.Channel(1).Color(), clWhite);
  EXPECT_EQ(trend.Channel(2).Name1(), Ch(2).Data.Name.Name.str());
  EXPECT_FALSE(trend.Channel(3).Visible());
  EXPECT_EQ(trend.Records().Count(), 0);
  EXPECT_TRUE(Logger().ActiveReading);  // two channels left

  Click(view, 1);
  EXPECT_TRUE(Logger().ActiveReading);  // one left
  Click(view, 2);
  EXPECT_FALSE(Logger().ActiveReading);  // its last one removed
  EXPECT_TRUE(view.ChartPanel()->isHidden());
  view.Sample();
  EXPECT_EQ(trend.Records().Count(), 0);
}

// The first cursor field after the ticks and unticks of a row, the
// channels' raw values fixed: a slot takes the range of its channel
// whatever range it showed before (every slot starts at 0 … 100).
TEST_P(TrendView, CursorReadsTheValueSentWhateverRangeTheSlotShowedBefore) {
  struct Channel {
    float low, high;      // display limits; equal: the range of the resolution
    float offset;         // the calibration: raw + offset
    std::uint32_t raw;
  };
  struct Row {
    const char* what;
    std::vector<Channel> channels;  // channels 0, 1, ...
    std::vector<int> clicks;
    double reads;
  } rows[] = {
      {"100 ... 300 on a fresh slot", {{100, 300, 0, 200}}, {0}, 200},
      {"50 ... 150 where 0 ... 50 stood", {{0, 50, 0, 20}, {50, 150, 0, 100}}, {0, 0, 1}, 100},
      {"moved down into a slot at the same raw value", {{0, 50, 0, 100}, {50, 150, 0, 100}}, {1, 0, 1}, 100},
      {"resolution 150 ... 65686 where 50 ... 150 stood", {{50, 150, 0, 100}, {0, 0, 150, 1000}}, {0, 0, 1}, 1150},
  };
  TSuspendGuard suspended;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The logger sends what the cells are given, whether the read thread
    // or the row fills them first.
    std::vector<std::uint32_t> raws;
    for (std::size_t i = 0; i < r.channels.size(); ++i) {
      const Channel& c = r.channels[i];
      T_Channel& ch = Ch(static_cast<int>(i));
      ch.Data.Diverse.GrenzeUnten = c.low;
      ch.Data.Diverse.GrenzeOben = c.high;
      ch.Data.Calc.Calibration = {1.0f, c.offset, 0.0f, 1.0f};
      ch.SetValue(c.raw);
      raws.push_back(c.raw);
    }
    sim_.Logger(0).SetSignal([raws](int position, std::uint64_t) {
      return position >= 0 && position < static_cast<int>(raws.size()) ? raws[static_cast<std::size_t>(position)] : 0u;
    });
    TFGraphicTrend view;
    view.findChild<QTimer*>()->stop();
    view.SetLoggerSystem(&system_);
    view.resize(900, 500);
    view.show();
    for (int c : r.clicks) {
      Click(view, c);
      view.Sample();
    }
    QApplication::processEvents();
    TAbTrend& trend = *view.Trend();
    trend.grab();  // painted once: the chart's place is known
    for (int s = 0; s < 3; ++s) view.Sample();
    const TRect chart = trend.ChartRect();
    trend.MoveCursor(chart.Left + 1, (chart.Top + chart.Bottom) / 2);
    ASSERT_TRUE(trend.ValueAtCursor.DataValid);
    EXPECT_NEAR(view.Field(1)->AsDouble(), r.reads, 1e-3);
    // The channels ticked at the end, unticked: the logger stops sending.
    for (int i = 0; i < static_cast<int>(r.channels.size()); ++i)
      if (view.NodeOf(&Ch(i))->data(0, TFGraphicTrend::kStateRole).toInt() == 2) Click(view, i);
  }
}

INSTANTIATE_TEST_SUITE_P(Links, TrendView, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);


}  // namespace GraphicTrendTestFile
