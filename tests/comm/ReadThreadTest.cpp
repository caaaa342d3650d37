// The live-value read threads against a simulated logger that streams:
// the silence report after 5000 ms (on an injected clock), the watch that
// starts afresh after a pause, and the pause that stops the device first.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EventRecorder.h"
#include "SimFixture.h"
#include "comm/LinkHelpers.h"
#include "comm/BasicLogger.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerReadThread.h"
#include "comm/LoggerSystem.h"
#include "comm/NewLoggerReadThread.h"
#include "comm/ReadThreadPause.h"
#include "comm/TcpCom.h"
#include "comm/TelemetryReadThread.h"
#include "tests/comm/SearchFixture.h"

namespace ReadThreadTestFile {


std::atomic<std::uint32_t> g_now{0};
std::uint32_t FakeNow() { return g_now.load(); }

// The clock of the silence watch is the test's.
class FakeClock {
 public:
  FakeClock() {
    g_now = 0;
    SetMillisecondClock(&FakeNow);
  }
  ~FakeClock() { SetMillisecondClock(nullptr); }
  // Sets the time and gives the threads time for a few passes.
  void At(std::uint32_t ms) {
    g_now = ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
};

class LiveBus {
 public:
  LiveBus() {
    sim.AddLogger(searchfix::LoggerText(0x11, 0x1A2B, "Streaming"));
    sim.AddLogger(searchfix::LoggerText(0x12, 0x1A2C, "Silent"));
    ds = std::make_unique<TLDataSourceComm>(std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0))));
    for (int a : {0x11, 0x12}) {
      auto logger = std::make_unique<TBasicLogger>(ds.get(), a, true);
      logger->ActiveReading = true;
      system.LoggerImSystem.push_back(std::move(logger));
    }
  }
  TBasicLogger& Streaming() { return *system.LoggerImSystem[0]; }
  TBasicLogger& Silent() { return *system.LoggerImSystem[1]; }
  bool StartStreaming() { return ds->StartAutoReadChannels(Streaming().Setting); }

  loggersim::LoggerSim sim;
  std::unique_ptr<TLDataSourceComm> ds;
  TLoggerSystem system{1};
  EventRecorder window;
};

TEST(LoggerReadThread, OneSendingLoggerOfTwoKeepsTheWindowQuiet) {
  LiveBus bus;
  ASSERT_EQ(bus.Streaming().Connected(), TConnected::Via_Comm);
  ASSERT_TRUE(bus.StartStreaming());
  FakeClock clock;
  TLoggerReadThread thread(&bus.system, bus.window.Sink());
  // Records come every 10 ms; in between the clock runs far ahead.
  for (std::uint32_t t = 0; t <= 20000; t += 50) {
    g_now = t;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(bus.window.Count(kMsgLoggerSilent, 0), 0u);
  EXPECT_GT(bus.sim.Logger(0).Counters().LiveRecords, 0);
  // The pause stops the device's transmission before the thread pauses.
  bool wasRunning = false;
  PauseLoggerReadThread(&thread, wasRunning);
  EXPECT_TRUE(wasRunning);
  EXPECT_TRUE(thread.Suspended());
  EXPECT_FALSE(bus.sim.Logger(0).Streaming());
  ResumeLoggerReadThread(&thread, wasRunning);
  EXPECT_FALSE(thread.Suspended());
}

TEST(LoggerReadThread, SilenceIsReportedAndTheWatchStartsAfreshAfterAPause) {
  LiveBus bus;
  FakeClock clock;
  TLoggerReadThread thread(&bus.system, bus.window.Sink());
  clock.At(4000);
  EXPECT_EQ(bus.window.Count(kMsgLoggerSilent, 0), 0u);
  bool wasRunning = false;
  PauseLoggerReadThread(&thread, wasRunning);
  ResumeLoggerReadThread(&thread, wasRunning);
  clock.At(4100);  // the watch starts again here
  clock.At(8500);  // 8500 ms of silence in all, 4400 since the pause
  EXPECT_EQ(bus.window.Count(kMsgLoggerSilent, 0), 0u);
  g_now = 9200;
  ASSERT_TRUE(bus.window.WaitForEvent(kMsgLoggerSilent, 0));
  // Once per silent period: the next report needs another 5000 ms.
  clock.At(9300);
  EXPECT_EQ(bus.window.Count(kMsgLoggerSilent, 0), 1u);
  g_now = 14500;
  ASSERT_TRUE(bus.window.WaitFor([](const auto& ev) { return ev.size() == 2; }));
}

TEST(NewLoggerReadThread, ADeadDeviceIsReportedOnceUntilDataComesAgain) {
  LiveBus bus;
  bus.Silent().ActiveReading = false;
  FakeClock clock;
  TNewLoggerReadThread thread(&bus.Streaming(), bus.window.Sink());
  EXPECT_TRUE(thread.Suspended());  // the creator resumes it
  thread.Resume();
  clock.At(1000);
  g_now = 6100;
  ASSERT_TRUE(bus.window.WaitForEvent(kMsgLoggerSilent, 0));
  clock.At(12000);
  clock.At(18000);
  EXPECT_EQ(bus.window.Count(kMsgLoggerSilent, 0), 1u);
  // Data re-arms the report.
  bool wasRunning = false;
  PauseNewLoggerReadThread(&thread, wasRunning);
  ASSERT_TRUE(bus.StartStreaming());
  ResumeNewLoggerReadThread(&thread, wasRunning);
  ASSERT_TRUE(bus.sim.WaitUntil([&] { return bus.sim.Logger(0).Counters().LiveRecords > 5; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  PauseNewLoggerReadThread(&thread, wasRunning);
  EXPECT_FALSE(bus.sim.Logger(0).Streaming());
  ResumeNewLoggerReadThread(&thread, wasRunning);
  clock.At(19000);
  g_now = 24100;
  ASSERT_TRUE(bus.window.WaitFor([](const auto& ev) { return ev.size() == 2; }));
}

TEST(TelemetryReadThread, HandsTheBytesToTheCallbackAndPausesOnRequest) {
  LiveBus bus;
  std::mutex m;
  std::string taken;
  bus.ds->SetGetAutoReadResultCallBack([&](const std::string& s) {
    std::lock_guard lock(m);
    taken += s;
  });
  ASSERT_TRUE(bus.StartStreaming());
  TTelemetryReadThread thread(&bus.Streaming(), bus.window.Sink());
  thread.Resume();
  ASSERT_TRUE(bus.sim.WaitUntil([&] {
    std::lock_guard lock(m);
    return taken.size() >= 5 * 19;
  }));
  bool wasRunning = false;
  PauseTelemetryReadThread(&thread, wasRunning);
  EXPECT_TRUE(wasRunning);
  EXPECT_TRUE(thread.Suspended());
  {
    std::lock_guard lock(m);
    EXPECT_EQ(taken[0], '\x02');
  }
  // The telemetry thread leaves the device streaming.
  EXPECT_TRUE(bus.sim.Logger(0).Streaming());
  bool again = true;
  PauseTelemetryReadThread(&thread, again);
  EXPECT_FALSE(again);  // already paused
  ResumeTelemetryReadThread(&thread, wasRunning);
}


}  // namespace ReadThreadTestFile
