// The live multi-bar view offscreen against the simulated logger over TCP
// and a pseudo-terminal: nothing ticked sends nothing; ticking and unticking
// stops, changes the transmit list the device receives, restarts and
// rebuilds the bars; the group and type entry points tick exactly their
// channels; a silent logger is restarted with its log line. A picture of
// three bars is written for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <array>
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
#include "editors/channel/BeepSampling.h"
#include "editors/channel/CalDlg.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/channel/ValuePrompts.h"
#include "settings/ChannelValues.h"
#include "settings/SettingsServices.h"
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/LinkGuards.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/LogCapture.h"
#include "tests/live/TestPictures.h"
#include "tests/live/LiveApp.h"

namespace GraphicMultiBarTestFile {


using liveapp::EnsureApp;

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

  stateguard::LinkDefaults defaults_;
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
  const QString dir = TestPicturesFolder("instrument-gallery");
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

// The alarm kind group passes mask 2048, above the low byte; the group view's
// "group 0" node the channels in no group (as calibrating it takes them).
TEST_P(MultiBarView, AlarmKindAndGroupZeroTickTheirChannels) {
  TSuspendGuard suspended;
  for (int i = 0; i < 24; ++i) {
    Ch(i).Data.Diverse.InGruppen = 0b1;  // group 1
    Ch(i).Data.Status.Typ = 0x02;        // analog
  }
  Ch(5).Data.Status.Typ = 2048;  // alarm
  Ch(11).Data.Status.Typ = 2048;
  Ch(4).Data.Diverse.InGruppen = 0;  // in no group
  Ch(8).Data.Diverse.InGruppen = 0;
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
  ShowMultiBarByType(&system_, &Logger(), 2048, -1);
  EXPECT_EQ(ticked, (std::vector<T_Channel*>{&Ch(5), &Ch(11)}));
  grab();
  ShowMultiBarGroup(&system_, &Logger(), 0);
  EXPECT_EQ(ticked, (std::vector<T_Channel*>{&Ch(4), &Ch(8)}));
  // Nothing outside 0..32 is a group.
  for (int group : {-1, 33}) {
    grab();
    ShowMultiBarGroup(&system_, &Logger(), group);
    EXPECT_TRUE(ticked.empty()) << group;
  }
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

struct RecordingServices : TSettingsServices {
  void PostMainWindowMessage(std::uint32_t m, std::int64_t w, std::int64_t l) override {
    posted.push_back({static_cast<std::int64_t>(m), w, l});
  }
  std::vector<std::vector<std::int64_t>> posted;
};

// Channel ids for the reports: 1000 + the channel number.
class MenuCommands : public MultiBarView {
 protected:
  void SetUp() override {
    MultiBarView::SetUp();
    previous_ = &SettingsServices();
    SetSettingsServices(&services_);
    SetChannelIdProc([](const T_Channel& c) -> std::int64_t { return 1000 + c.Data.User.ChannelNr; });
    SetBeepSamplerWindow([this](TBeepSampler& s) {
      ++samplings_;
      s.MittelWert.assign(s.MittelWert.size(), samplings_ % 2 ? 1000.0 : 9000.0);
      return samplingOk_;
    });
    // The user types a new upper value unless the test leaves the dialog
    // as offered.
    SetCalDlgWindow([this](TCalDlgModel& m) {
      if (typeValue_) m.UpperPhys += 10;
      return ++calibrations_ != cancelCalibration_;
    });
  }
  void TearDown() override {
    SetBeepSamplerWindow(nullptr);
    SetCalDlgWindow(nullptr);
    SetRealValueWindow(nullptr);
    SetChannelIdProc(nullptr);
    SetSettingsServices(previous_);
    MultiBarView::TearDown();
  }
  std::vector<std::int64_t> Changed() const {
    std::vector<std::int64_t> ids;
    for (const auto& p : services_.posted) {
      EXPECT_EQ(p[0], 1046);
      EXPECT_EQ(p[1], 7000);
      ids.push_back(p[2]);
    }
    return ids;
  }
  // The view with channels 1, 5 and 20 ticked, stopped so that the values
  // set here stay.
  void Open(TFGraphicMultiBar& view) {
    view.SetLoggerSystem(&system_, &Logger());
    view.resize(700, 400);
    view.show();
    for (int i : {0, 4, 19}) view.ClickNode(view.NodeOf(&Ch(i)));
    view.Stop();
    for (int i : {0, 4, 19}) Ch(i).SetValue(3000);
  }

  RecordingServices services_;
  TSettingsServices* previous_ = nullptr;
  int samplings_ = 0, calibrations_ = 0, cancelCalibration_ = -1;
  bool typeValue_ = true;
  bool samplingOk_ = true;
};

TEST_P(MenuCommands, ZeroAndValueReportEachChangedChannelRefusedOnesNot) {
  TSuspendGuard suspended;
  Ch(19).Data.Status.Mode |= 1;  // a table channel: zeroing refused
  Ch(4).Data.FixFormula = {1, 1, 0, 1, 1, 0, true, false};  // over its fix point
  TFGraphicMultiBar view;
  Open(view);
  ASSERT_EQ(Bars(view), 3);
  view.SelectChannel(0);
  EXPECT_TRUE(view.BarMenuAttached());
  EXPECT_TRUE(view.MultiBar()->Bars()[0]->Highlighted());
  view.SetChannelZero();
  EXPECT_NEAR(GetChannelValue(&Ch(0)), 0.0, 1e-3);
  EXPECT_EQ(Changed(), (std::vector<std::int64_t>{1001}));
  EXPECT_FALSE(view.MultiBar()->Bars()[0]->Highlighted());
  view.SelectChannel(1);
  view.SetChannelZero();
  EXPECT_EQ(Ch(4).Data.FixFormula.FixOffset, -3000);
  view.SelectChannel(2);
  view.SetChannelZero();  // refused: no report
  EXPECT_EQ(Changed(), (std::vector<std::int64_t>{1001, 1005}));
  // Set to a value: asked with texts 1000304 and 1000305, nothing preset.
  std::string caption, prompt;
  SetRealValueWindow([&](TRealValuePrompt& p) {
    caption = p.Caption;
    prompt = p.Prompt;
    EXPECT_FALSE(p.Preset);
    p.Value = 12.5;
    return true;
  });
  view.SelectChannel(0);
  view.SetChannelToValue();
  EXPECT_EQ(caption, "Text 1000304");
  EXPECT_EQ(prompt, "Text 1000305");
  EXPECT_NEAR(GetChannelValue(&Ch(0)), 12.5, 1e-3);
  EXPECT_EQ(Changed(), (std::vector<std::int64_t>{1001, 1005, 1001}));
  // Cancelled: nothing changes.
  SetRealValueWindow([](TRealValuePrompt& p) {
    p.Value = 99;
    return false;
  });
  view.SetAllToValue();
  EXPECT_NEAR(GetChannelValue(&Ch(0)), 12.5, 1e-3);
  // All zero: the table channel is left out.
  services_.posted.clear();
  view.SetAllZero();
  EXPECT_EQ(Changed(), (std::vector<std::int64_t>{1001, 1005}));
  EXPECT_EQ(Bars(view), 3);
  view.close();
}

TEST_P(MenuCommands, CalibrateOneAllAndGroup) {
  TSuspendGuard suspended;
  TFGraphicMultiBar view;
  Open(view);
  // One channel: low and high sampled, then the calibration dialog. The
  // dialog reports its change itself and the view once more.
  view.SelectChannel(1);
  view.CalibrateSelectedChannel();
  EXPECT_EQ(samplings_, 2);
  EXPECT_EQ(calibrations_, 1);
  EXPECT_EQ(Changed(), (std::vector<std::int64_t>{1005, 1005}));
  // All: the second calibration is cancelled and ends the loop.
  services_.posted.clear();
  samplings_ = calibrations_ = 0;
  cancelCalibration_ = 2;
  view.CalibrateAll();
  EXPECT_EQ(samplings_, 4);
  EXPECT_EQ(calibrations_, 2);
  EXPECT_EQ(Changed(), (std::vector<std::int64_t>{1001, 1001}));
  for (auto& bar : view.MultiBar()->Bars()) EXPECT_FALSE(bar->Highlighted());
  // A cancelled first sampling: no calibration dialog.
  samplings_ = calibrations_ = 0;
  samplingOk_ = false;
  view.CalibrateAll();
  EXPECT_EQ(samplings_, 1);
  EXPECT_EQ(calibrations_, 0);
  // Group: sampled once per point for all, each calibrated; only the
  // dialogs report, the view adds nothing.
  services_.posted.clear();
  samplingOk_ = true;
  samplings_ = calibrations_ = 0;
  cancelCalibration_ = -1;
  view.CalibrateGroup();
  EXPECT_EQ(samplings_, 2);
  EXPECT_EQ(calibrations_, 3);
  EXPECT_EQ(Changed(), (std::vector<std::int64_t>{1001, 1005, 1020}));
  // The dialog closed with OK as offered: the sampled points lie on the
  // calibration in force, nothing changed and nobody is told of a change.
  services_.posted.clear();
  typeValue_ = false;
  view.SelectChannel(0);
  view.CalibrateSelectedChannel();
  view.CalibrateAll();
  EXPECT_EQ(Changed(), (std::vector<std::int64_t>{}));
  view.close();
}

TEST_P(MenuCommands, ShowMultiBarChannelWithAutoStartCalibratesAndCloses) {
  TSuspendGuard suspended;
  sim_.ClearReceivedFrames();
  // A safety net: a window that does not close by itself fails the test, not the run.
  bool forced = false;
  QTimer safety;  // goes with the test, so it cannot fire into a later one
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [&forced] {
    if (auto* w = QApplication::activeModalWidget()) {
      forced = true;
      w->close();
    }
  });
  safety.start(10000);
  ShowMultiBarChannel(&system_, &Logger(), &Ch(4), true);
  EXPECT_FALSE(forced);
  EXPECT_EQ(samplings_, 2);
  EXPECT_EQ(calibrations_, 1);
  EXPECT_EQ(Changed(), (std::vector<std::int64_t>{1005, 1005}));  // the dialog's and the view's
  EXPECT_GE(Frames("TL"), 1);
  EXPECT_EQ(DeviceList(), (std::set<std::uint8_t>{0x00}));
  std::array<std::uint32_t, 64> only5{};
  only5[0] = 1u << 5;  // bit n: channel number n
  EXPECT_EQ(Logger().TransmitList.ChannelsToTransmit, only5);
}

TEST_P(MenuCommands, BarMenuOnlyAfterARightReleaseOnABarNotBetweenNorWithShift) {
  TSuspendGuard suspended;
  TFGraphicMultiBar view;
  Open(view);
  TDDMultiHBar* bars = view.MultiBar();
  (void)view.grab();  // lays the bars out
  const TRect r0 = bars->Bars()[0]->OuterRect, r1 = bars->Bars()[1]->OuterRect;
  ASSERT_LT(r0.Bottom, r1.Top);
  const auto release = [&](QPoint at, Qt::KeyboardModifiers mods) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(at), bars->mapToGlobal(QPointF(at)), Qt::RightButton,
                  Qt::NoButton, mods);
    QApplication::sendEvent(bars, &e);
  };
  const QPoint onBar1((r1.Left + r1.Right) / 2, (r1.Top + r1.Bottom) / 2);
  release(QPoint(onBar1.x(), r0.Bottom + 1 + (r1.Top - r0.Bottom - 1) / 2), Qt::NoModifier);  // between
  EXPECT_FALSE(view.BarMenu()->isVisible());
  release(onBar1, Qt::ShiftModifier);
  EXPECT_FALSE(view.BarMenu()->isVisible());
  EXPECT_EQ(view.SelectedChannelIndex(), -1);
  release(onBar1, Qt::NoModifier);
  EXPECT_EQ(view.SelectedChannelIndex(), 1);
  EXPECT_TRUE(bars->Bars()[1]->Highlighted());
  EXPECT_TRUE(view.BarMenu()->isVisible());
  EXPECT_FALSE(view.BarMenuAttached());  // opening it detached it
  view.BarMenu()->hide();
  std::vector<std::string> captions;
  for (QAction* a : view.BarMenu()->actions()) captions.push_back(a->text().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"Set &Channel Zero", "Set &All Zero", "Set Channel to &Value",
                                                "&Set All to Value", "&Calibrate Channel", "Calibrate A&ll",
                                                "Calibrate &Group", "&Exit"}));
  // A press on the panel clears the highlight.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(bars->parentWidget(), &press);
  EXPECT_FALSE(bars->Bars()[1]->Highlighted());
  view.close();
}

TEST_P(MultiBarView, SortingByNumberOrByTheTextAfterItAndTheKeys) {
  TSuspendGuard suspended;
  Ch(0).Data.Name.Name = "Zeta";
  Ch(1).Data.Name.Name = "alpha";
  Ch(2).Data.Name.Name = "Beta";
  TFGraphicMultiBar view;
  view.SetLoggerSystem(&system_, &Logger());
  view.show();
  const auto order = [&] {
    std::vector<int> rows;
    for (int i : {0, 1, 2}) rows.push_back(view.Tree()->topLevelItem(0)->indexOfChild(view.NodeOf(&Ch(i))));
    return rows;
  };
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
  std::vector<std::string> captions;
  for (QAction* a : view.TreeMenu()->actions()) captions.push_back(a->text().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"Change s&orting", "&Exit"}));
  view.TreeMenu()->actions()[0]->trigger();
  EXPECT_TRUE(view.SortedByText());
  // Case-sensitive: "Beta" < "Ch4" … < "Zeta" < "alpha".
  const std::vector<int> byText = order();
  EXPECT_LT(byText[2], byText[0]);
  EXPECT_LT(byText[0], byText[1]);
  EXPECT_EQ(byText[2], 0);
  EXPECT_EQ(byText[1], 23);
  view.ChangeSorting();
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
  // Alt+X closes, F11 maximizes and restores.
  QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
  QApplication::sendEvent(&view, &f11);
  EXPECT_TRUE(view.windowState() & Qt::WindowMaximized);
  QApplication::sendEvent(&view, &f11);
  EXPECT_FALSE(view.windowState() & Qt::WindowMaximized);
  QKeyEvent altX(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier);
  QApplication::sendEvent(&view, &altX);
  EXPECT_FALSE(view.isVisible());
  EXPECT_TRUE(view.Stopped());
}

INSTANTIATE_TEST_SUITE_P(Links, MenuCommands, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);

INSTANTIATE_TEST_SUITE_P(Links, MultiBarView, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);


}  // namespace GraphicMultiBarTestFile
