// Ticking and unticking channels of the live views against the simulated
// logger over TCP and a pseudo-terminal: the transmit list the device
// receives, its transmission, and the logger's active reading, with the
// system's read thread running.
#include <gtest/gtest.h>

#include <memory>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerReadThread.h"
#include "comm/LoggerSystem.h"
#include "comm/SuspendStack.h"
#include "live/LiveChannelToggle.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/LinkGuards.h"
#include "tests/comm/SettingFixtures.h"

namespace LiveChannelToggleTestFile {


class LiveToggle : public ::testing::TestWithParam<dsfix::LinkKind> {
 protected:
  void SetUp() override {
    setting_ = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(24, 16));
    sim_.AddLogger(setfix::Text(setting_));
    ds_ = dsfix::Connect(sim_, GetParam());
    auto logger = std::make_unique<TBasicLogger>(nullptr, 0x11, false);
    logger->Setting = setting_;
    logger->Setting.PointerToLogger = logger.get();
    logger->Setting.ChannelSetting->UpdateRaPositions();
    logger->SetLoggerDataSource(ds_.get());
    logger->ClearTransmitList();
    system_.LoggerImSystem.push_back(std::move(logger));
  }
  void TearDown() override { Logger().SetLoggerDataSource(nullptr); }
  TBasicLogger& Logger() { return *system_.LoggerImSystem[0]; }
  // The start command is written, not answered: the device takes it a moment later.
  bool StreamsSoon() {
    for (int i = 0; i < 200 && !sim_.Logger(0).Streaming(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return sim_.Logger(0).Streaming();
  }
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

TEST_P(LiveToggle, TickedChannelsReachTheDeviceAndTheLastUntickEndsActiveReading) {
  TSuspendGuard suspended;  // as the main window opens the views
  TLoggerReadThread thread(&system_, CommEventSink{});
  // 16-bit channels: channel 1 lies in record 0x00, channel 20 in 0x20.
  ToggleLiveChannel(&thread, Logger(), 1, true);
  EXPECT_TRUE(Logger().ActiveReading);
  EXPECT_EQ(DeviceList(), (std::set<std::uint8_t>{0x00}));
  EXPECT_TRUE(StreamsSoon());
  EXPECT_FALSE(thread.Suspended());

  ToggleLiveChannel(&thread, Logger(), 20, true);
  EXPECT_EQ(DeviceList(), (std::set<std::uint8_t>{0x00, 0x20}));

  ToggleLiveChannel(&thread, Logger(), 1, false);
  EXPECT_EQ(DeviceList(), (std::set<std::uint8_t>{0x20}));
  EXPECT_TRUE(Logger().ActiveReading);  // one channel left
  EXPECT_TRUE(StreamsSoon());

  ToggleLiveChannel(&thread, Logger(), 20, false);
  EXPECT_TRUE(Logger().TransmitListIsEmpty());
  EXPECT_FALSE(Logger().ActiveReading);
  EXPECT_FALSE(thread.Suspended());
}

TEST_P(LiveToggle, APausedThreadStaysPaused) {
  TSuspendGuard suspended;
  TLoggerReadThread thread(&system_, CommEventSink{});
  bool wasRunning = false;
  PauseLoggerReadThread(&thread, wasRunning);
  ToggleLiveChannel(&thread, Logger(), 2, true);
  EXPECT_TRUE(thread.Suspended());
  EXPECT_EQ(DeviceList(), (std::set<std::uint8_t>{0x00}));
  ResumeLoggerReadThread(&thread, wasRunning);
}

INSTANTIATE_TEST_SUITE_P(Links, LiveToggle, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);


}  // namespace LiveChannelToggleTestFile
