// The live text view offscreen against the simulated logger over TCP and a
// pseudo-terminal: ticking channels grows the grid of displays and asks the
// logger for them, unticking shrinks it and releases them; the displays at
// the computed cells; digits and physical values; a logger node changes
// nothing. A picture of five displays is written for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerReadThread.h"
#include "comm/LoggerSystem.h"
#include "comm/SuspendStack.h"
#include "gauges/Digital.h"
#include "live/forms/GraphicText.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/LinkGuards.h"
#include "tests/live/ReadableDigits.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/live/TestPictures.h"
#include "tests/live/LiveApp.h"

namespace GraphicTextTestFile {


using liveapp::EnsureApp;

using Size = std::pair<int, int>;

class TextView : public ::testing::TestWithParam<dsfix::LinkKind> {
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
    Ch(0).Data.Format.Format = TFrmtRec{3, 4};  // Post 3, Pre 4
  }
  void TearDown() override { Logger().SetLoggerDataSource(nullptr); }
  TBasicLogger& Logger() { return *system_.LoggerImSystem[0]; }
  T_Channel& Ch(int i) { return *Logger().Setting.ChannelSetting->GetObject(i); }
  std::set<std::uint8_t> DeviceList() {
    const std::vector<std::uint8_t> l = sim_.Logger(0).TransmitList();
    return {l.begin(), l.end()};
  }

  stateguard::LinkDefaults defaults_;
  loggersim::LoggerSim sim_;
  TSetting setting_;
  std::unique_ptr<TLDataSourceComm> ds_;
  TLoggerSystem system_{1};
};

TEST_P(TextView, TickingGrowsTheGridAndUntickingShrinksIt) {
  TSuspendGuard suspended;  // as the main window opens it
  TfrmGraphicText view;
  view.SetLoggerSystem(&system_);
  EXPECT_EQ(view.windowTitle(), "Graphic Text");
  ASSERT_EQ(view.Tree()->topLevelItemCount(), 1);
  QTreeWidgetItem* loggerNode = view.Tree()->topLevelItem(0);
  EXPECT_EQ(loggerNode->text(0), "Front");
  ASSERT_GE(loggerNode->childCount(), 5);
  EXPECT_EQ(loggerNode->child(0)->text(0).left(3), "01 ");
  EXPECT_TRUE(Logger().TransmitListIsEmpty());

  const std::vector<Size> shown = {{1, 1}, {2, 1}, {2, 2}, {2, 2}, {3, 2}};
  for (int i = 0; i < 5; ++i) {
    view.ClickNode(loggerNode->child(i));
    EXPECT_EQ(Size(view.Grid().Columns(), view.Grid().Rows()), shown[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(view.Displays().size(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(loggerNode->child(i)->data(0, TfrmGraphicText::kStateRole).toInt(), 1);
  }
  EXPECT_TRUE(Logger().ActiveReading);
  EXPECT_EQ(DeviceList(), (std::set<std::uint8_t>{0x00}));  // channels 1-5 lie in record 0
  EXPECT_EQ(view.Displays()[4]->objectName(), "DDDigital4");
  EXPECT_EQ(view.Displays()[0]->Mode(), TDigitalMode::dmFloat);
  EXPECT_EQ(view.Displays()[0]->Ziffern(), 5);  // Pre 4 but at least Post 3 + 2
  // Each display's caption is its channel's name ("Ch1" ... of the
  // fixture), its unit the channel's ("V").
  for (int i = 0; i < 5; ++i) {
    TDigital& d = *view.Displays()[static_cast<std::size_t>(i)];
    EXPECT_EQ(d.SignalSettings().Name1(), "Ch" + std::to_string(i + 1)) << i;
    EXPECT_EQ(d.SignalSettings().ValueUnit(), "V") << i;
  }

  // The cells after a resize: 3 x 2 on the panel.
  view.resize(820, 500);
  view.show();
  QApplication::processEvents();
  const TTextGrid& grid = view.Grid();
  const auto cells = grid.Arrange(5, view.Panel()->width(), view.Panel()->height());
  for (int i = 0; i < 5; ++i) {
    const auto& c = cells[static_cast<std::size_t>(i)];
    EXPECT_EQ(view.Displays()[static_cast<std::size_t>(i)]->geometry(), QRect(c.Left, c.Top, c.Width, c.Height)) << i;
  }
  // The values follow the channels (the thread paused: the device's values
  // would overwrite the test's).
  bool wasRunning = false;
  PauseLoggerReadThread(view.ReadThread(), wasRunning);
  for (int i = 0; i < 5; ++i) Ch(i).SetValue(static_cast<std::uint32_t>(100 * (i + 1)));
  view.Refresh();
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(view.Displays()[static_cast<std::size_t>(i)]->Value(), static_cast<float>(GetChannelValue(&Ch(i))));
  }
  const QString dir = TestPicturesFolder("instrument-gallery");
  EXPECT_TRUE(view.grab().toImage().save(dir + "/live-text-view-five.png"));
  ResumeLoggerReadThread(view.ReadThread(), wasRunning);

  view.SetShowDigits(true);
  EXPECT_TRUE(view.DigitsItem()->isChecked());
  EXPECT_EQ(view.Displays()[0]->Mode(), TDigitalMode::dmDigit);
  EXPECT_EQ(view.Displays()[0]->Ziffern(), 5);

  // A logger node: nothing changes, the thread runs on.
  view.ClickNode(loggerNode);
  EXPECT_EQ(view.Displays().size(), 5u);
  EXPECT_FALSE(view.ReadThread()->Suspended());

  const std::vector<Size> hidden = {{2, 2}, {2, 2}, {2, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    view.ClickNode(loggerNode->child(i));
    EXPECT_EQ(Size(view.Grid().Columns(), view.Grid().Rows()), hidden[static_cast<std::size_t>(i)]) << i;
    EXPECT_TRUE(Logger().ActiveReading);
  }
  view.ClickNode(loggerNode->child(4));
  EXPECT_TRUE(view.Displays().empty());
  EXPECT_FALSE(Logger().ActiveReading);  // its last channel hidden
  EXPECT_TRUE(Logger().TransmitListIsEmpty());
}

// The window at the size it opens with, "01" a speed of 0 to 255.996 km/h
// (16 bits, 1/256 km/h a digit) shown with one place after the point, "02"
// a five-digit count. Its display draws the value in the channel's format
// in 5 cells ("256.0" is the upper end), each digit at most twice as high
// as wide: no slivers, with one channel shown and with two side by side.
// Checked without pixel positions (ReadableDigits.h).
TEST_P(TextView, TheValueStaysReadableAtTheSizeTheWindowOpensWith) {
  TSuspendGuard suspended;
  Ch(0).Data.Calc.Calibration = {1.0f, 0.0f, 0.0f, 256.0f};
  Ch(0).Data.Format.Format = TFrmtRec{1, 5};
  Ch(0).Data.Name.Dimension = "km/h";
  Ch(1).Data.Format.Format = TFrmtRec{0, 5};
  TfrmGraphicText view;
  view.SetLoggerSystem(&system_);
  view.show();
  QApplication::processEvents();
  QTreeWidgetItem* loggerNode = view.Tree()->topLevelItem(0);
  const char* shown[] = {"125.0", "50000"};
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(std::to_string(n) + " shown");
    view.ClickNode(loggerNode->child(n - 1));
    ASSERT_EQ(view.Displays().size(), static_cast<std::size_t>(n));
    bool wasRunning = false;
    PauseLoggerReadThread(view.ReadThread(), wasRunning);
    Ch(0).SetValue(32000);  // 125 km/h
    Ch(1).SetValue(50000);
    view.Refresh();
    QApplication::processEvents();
    const QString dir = TestPicturesFolder("instrument-gallery");
    EXPECT_TRUE(view.grab().toImage().save(dir + QString("/live-text-view-default-size-%1.png").arg(n)));
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE("display " + std::to_string(i));
      TDigital& d = *view.Displays()[static_cast<std::size_t>(i)];
      EXPECT_EQ(d.SLastOutput, shown[i]);
      EXPECT_EQ(d.Ziffern(), 5);
      readabledigits::ExpectReadable(view, static_cast<std::size_t>(i), 5);
    }
    ResumeLoggerReadThread(view.ReadThread(), wasRunning);
  }
}

// The window made large (most of a large screen): one display, then two
// side by side, still in their cells, each digit of a digit's shape
// (the value font, grown with the display, no longer grows it).
TEST_P(TextView, TheValueStaysReadableInALargeWindow) {
  TSuspendGuard suspended;
  Ch(0).Data.Calc.Calibration = {1.0f, 0.0f, 0.0f, 256.0f};
  Ch(0).Data.Format.Format = TFrmtRec{1, 5};
  Ch(0).Data.Name.Dimension = "km/h";
  Ch(1).Data.Format.Format = TFrmtRec{0, 5};
  TfrmGraphicText view;
  view.SetLoggerSystem(&system_);
  view.resize(1800, 1000);
  view.show();
  QApplication::processEvents();
  QTreeWidgetItem* loggerNode = view.Tree()->topLevelItem(0);
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(std::to_string(n) + " shown");
    view.ClickNode(loggerNode->child(n - 1));
    ASSERT_EQ(view.Displays().size(), static_cast<std::size_t>(n));
    bool wasRunning = false;
    PauseLoggerReadThread(view.ReadThread(), wasRunning);
    Ch(0).SetValue(32000);  // 125 km/h
    Ch(1).SetValue(50000);
    view.Refresh();
    QApplication::processEvents();
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE("display " + std::to_string(i));
      readabledigits::ExpectReadable(view, static_cast<std::size_t>(i), 5);
    }
    ResumeLoggerReadThread(view.ReadThread(), wasRunning);
  }
}

INSTANTIATE_TEST_SUITE_P(Links, TextView, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);


}  // namespace GraphicTextTestFile
