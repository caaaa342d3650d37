// The live multi-bar view offscreen against the simulated logger over TCP
// and a pseudo-terminal: nothing ticked sends nothing; ticking and unticking
// stops, changes the transmit list the device receives, restarts and
// rebuilds the bars; the group and type entry points tick exactly their
// channels; a silent logger is restarted with its log line. A picture of
// three bars is written for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/NewLoggerReadThread.h"
#include "comm/SuspendStack.h"
#include "live/forms/GraphicMultiBar.h"
#include "live/forms/Instruments.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/LogCapture.h"

namespace GraphicMultiBarTestFile {

namespace {

void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_live";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance()) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  new QApplication(argc, argv);
}

class MultiBarView : public ::testing::TestWithParam<dsfix::LinkKind> {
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
    logger->ClearTransmitList();
    system_.LoggerImSystem.push_back(std::move(logger));
  }
  void TearDown() override { Logger().SetLoggerDataSource(nullptr); }
  TBasicLogger& Logger() { return *system_.LoggerImSystem[0]; }
  T_Channel& Ch(int i) { return *Logger().Setting.ChannelSetting->GetObject(i); }
  int Frames(const std::string& command) {
    const auto frames = sim_.ReceivedFrames();
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](const auto& f) { return f.Command == command; }));
  }
  std::set<std::uint8_t> DeviceList() {
    const std::vector<std::uint8_t> l = sim_.Logger(0).TransmitList();
    return {l.begin(), l.end()};
  }
  bool StreamsSoon() {
    for (int i = 0; i < 200 && !sim_.Logger(0).Streaming(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return sim_.Logger(0).Streaming();
  }
  int Bars(TFGraphicMultiBar& view) { return view.MultiBar() ? static_cast<int>(view.MultiBar()->Bars().size()) : 0; }

  dsfix::ProtocolDefaults defaults_;
  loggersim::LoggerSim sim_;
  TSetting setting_;
  std::unique_ptr<TLDataSourceComm> ds_;
  TLoggerSystem system_{1};
};

TEST_P(MultiBarView, NothingTickedSendsNothing) {
  TSuspendGuard suspended;  // as the main window opens it
  TFGraphicMultiBar view;
  view.SetLoggerSystem(&system_, &Logger());
  EXPECT_TRUE(Logger().ActiveReading);
  sim_.ClearReceivedFrames();
  view.Start();
  EXPECT_FALSE(view.Stopped());
  EXPECT_EQ(Frames("TL"), 0);
  EXPECT_EQ(Frames("RA"), 0);
  EXPECT_EQ(view.MultiBar(), nullptr);
}

TEST_P(MultiBarView, TickingAndUntickingChangeTheListAndTheBars) {
  TSuspendGuard suspended;
  TFGraphicMultiBar view;
  view.SetLoggerSystem(&system_, &Logger());
  view.resize(700, 400);
  view.show();  // starts live reading
  QApplication::processEvents();
  sim_.ClearReceivedFrames();
  view.ClickNode(view.NodeOf(&Ch(0)));
  EXPECT_EQ(Frames("TL"), 1);
  EXPECT_EQ(DeviceList(), (std::set<std::uint8_t>{0x00}));
  EXPECT_TRUE(StreamsSoon());
  EXPECT_EQ(Bars(view), 1);
  view.ClickNode(view.NodeOf(&Ch(19)));
  view.ClickNode(view.NodeOf(&Ch(4)));
  EXPECT_EQ(DeviceList(), (std::set<std::uint8_t>{0x00, 0x20}));
  EXPECT_EQ(Bars(view), 3);
  EXPECT_EQ(view.MultiBar()->Channels, (std::vector<T_Channel*>{&Ch(0), &Ch(4), &Ch(19)}));  // tree order
  for (int i : {0, 4, 19}) Ch(i).SetValue(static_cast<std::uint32_t>(3000 * (i + 1)));
  const QString dir = QString(TELVANO_BIN_DIR) + "/../instrument-gallery";
  QDir().mkpath(dir);
  view.Refresh();
  EXPECT_TRUE(view.grab().toImage().save(dir + "/live-multibar-three.png"));

  view.ClickNode(view.NodeOf(&Ch(0)));
  EXPECT_EQ(Bars(view), 2);
  EXPECT_EQ(DeviceList(), (std::set<std::uint8_t>{0x00, 0x20}));  // channel 5 keeps record 0
  view.ClickNode(view.NodeOf(&Ch(4)));
  view.ClickNode(view.NodeOf(&Ch(19)));
  EXPECT_EQ(Bars(view), 1);  // the last bars stay on screen
  EXPECT_TRUE(Logger().TransmitListIsEmpty());
  view.close();
  EXPECT_TRUE(view.Stopped());
}

TEST_P(MultiBarView, GroupAndTypeEntryPointsTickExactlyTheirChannels) {
  TSuspendGuard suspended;
  for (int i = 0; i < 24; ++i) {
    Ch(i).Data.Diverse.InGruppen = 0;
    Ch(i).Data.Status.Typ = 0x01;
    Ch(i).Data.Params.P3 = 0;
  }
  Ch(2).Data.Diverse.InGruppen = 0b10;  // group 2
  Ch(6).Data.Diverse.InGruppen = 0b11;  // groups 1 and 2
  Ch(7).Data.Diverse.InGruppen = 0b01;  // group 1
  Ch(3).Data.Status.Typ = 0x10;
  Ch(3).Data.Params.P3 = 0x21;  // port 1 in the low four bits
  Ch(9).Data.Status.Typ = 0x30;
  Ch(9).Data.Params.P3 = 2;
  std::vector<T_Channel*> ticked;
  auto grab = [&] {
    QTimer::singleShot(0, [&] {
      auto* view = dynamic_cast<TFGraphicMultiBar*>(QApplication::activeModalWidget());
      ASSERT_NE(view, nullptr);
      ticked = view->Ticked();
      view->close();
    });
  };
  grab();
  ShowMultiBarGroup(&system_, &Logger(), 2);
  EXPECT_EQ(ticked, (std::vector<T_Channel*>{&Ch(2), &Ch(6)}));
  grab();
  ShowMultiBarByType(&system_, &Logger(), 0x10, 1);
  EXPECT_EQ(ticked, (std::vector<T_Channel*>{&Ch(3)}));
  grab();
  ShowMultiBarByType(&system_, &Logger(), 0x10, -1);
  EXPECT_EQ(ticked, (std::vector<T_Channel*>{&Ch(3), &Ch(9)}));
  EXPECT_TRUE(Logger().ActiveReading == false);  // stopped on close
}

TEST_P(MultiBarView, ASilentLoggerIsRestartedWithItsLogLine) {
  TSuspendGuard suspended;
  LogCapture log;
  {
    TFGraphicMultiBar view;
    view.SetLoggerSystem(&system_, &Logger());
    view.show();
    view.ClickNode(view.NodeOf(&Ch(0)));
    sim_.ClearReceivedFrames();
    view.LoggerSilent();  // as the thread's report arrives
    EXPECT_EQ(Frames("TL"), 1);  // started again: the list sent anew
    // Stopped: a report is ignored.
    view.Stop();
    sim_.ClearReceivedFrames();
    view.LoggerSilent();
    EXPECT_EQ(Frames("TL"), 0);
  }
  const auto lines = log.Lines();
  const auto n = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("Logger stoped sending channeldata! Tried to restart it.") != std::string::npos;
  });
  EXPECT_EQ(n, 1);
}

INSTANTIATE_TEST_SUITE_P(Links, MultiBarView, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);

}  // namespace

}  // namespace GraphicMultiBarTestFile
