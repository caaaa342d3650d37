// The beeper's queue and worker with a recording sink, the min/max row and
// the timed sampling driven by ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editors/channel/BeepSampling.h"
#include "editors/channel/Beeper.h"
#include "editors/channel/MinMaxRow.h"
#include "frame/ParamHandler.h"
#include "settings/Channel.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

namespace ChannelSamplingTestFile {


// Records each request; a tone can be held until the test releases it, so
// the test sees what is playing without timing.
class RecordingSink : public TToneSink {
 public:
  // One finished request. The overlap count is taken when the request starts, so 1 means that
  // nothing else was inside the sink at that moment.
  struct Played {
    std::uint16_t hz;
    std::uint32_t ms;
    bool silent;
    int overlapping;  // tones playing at the same time, seen at the start
  };
  void Tone(std::uint16_t Hz, std::uint32_t MSecs) override { Play(Hz, MSecs, false); }
  // A pause is stored with frequency 1 and the silent flag set, so a gap keeps its place in the
  // same log as the tones and its order can be checked.
  void Pause(std::uint32_t MSecs) override { Play(1, MSecs, true); }

  // The flag changes under the mutex and the notification follows after unlocking. A request
  // blocked in Play then wakes, checks the flag again and finishes once holding is false.
  void Hold(bool hold) {
    {
      std::lock_guard g(m);
      holding = hold;
    }
    cv.notify_all();
  }
  // Waits until n requests have started (or a second passes).
  bool WaitStarted(std::size_t n) {
    // Counts requests that have entered the sink, held ones included. The wait is bounded, so a
    // beeper that does not deliver makes the test fail instead of hang.
    std::unique_lock g(m);
    return cv.wait_for(g, std::chrono::seconds(5), [&] { return started >= n; });
  }
  // Counts finished requests, so with Hold(true) in force this can time out although WaitStarted
  // succeeds.
  bool WaitPlayed(std::size_t n) {
    std::unique_lock g(m);
    return cv.wait_for(g, std::chrono::seconds(5), [&] { return played.size() >= n; });
  }
  // Returns a copy made under the mutex, because the beeper's worker may still be appending while
  // the test reads.
  std::vector<Played> Log() {
    std::lock_guard g(m);
    return played;
  }

 private:
  // Common path of tones and pauses: count the request as started, block while the sink is held,
  // then log it. No real time passes here; the duration is just recorded.
  void Play(std::uint16_t hz, std::uint32_t ms, bool silent) {
    // Incremented before the mutex is taken. A second request arriving while the first one is held
    // would therefore read 2, which is how overlapping shows up.
    const int now = ++active;
    std::unique_lock g(m);
    ++started;
    cv.notify_all();
    // Waiting releases the mutex, so Hold, Log and the two Wait methods can still get in while a
    // tone is held.
    cv.wait(g, [&] { return !holding; });
    played.push_back({hz, ms, silent, now});
    // Lowered while the mutex is still held, together with the log entry. A waiter that sees the
    // entry cannot find the request still counted as active.
    --active;
    cv.notify_all();
  }
  std::mutex m;
  std::condition_variable cv;
  bool holding = false;
  std::size_t started = 0;
  std::atomic<int> active{0};
  std::vector<Played> played;
};

TEST(BeeperTest, BurstIsPlayedInOrderOneAfterTheOtherWhileBeepForReturnsAtOnce) {
  auto sink = std::make_shared<RecordingSink>();
  // Holding starts before the beeper exists, so the first tone is sure to stop in the sink and the
  // queue length below does not depend on timing.
  sink->Hold(true);
  TbtBeeper beeper(sink);
  for (std::uint16_t hz : {440, 449, 1, 458}) beeper.BeepFor(hz, hz == 1 ? 30 : 50);
  // All four are queued although the first one has not finished.
  ASSERT_TRUE(sink->WaitStarted(1));
  // The tone in progress no longer counts as queued: 440 is in the sink, while 449, the gap and
  // 458 wait.
  EXPECT_EQ(beeper.Queued(), 3u);
  sink->Hold(false);
  ASSERT_TRUE(sink->WaitPlayed(4));
  const auto log = sink->Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].hz, 440);
  EXPECT_EQ(log[1].hz, 449);
  EXPECT_TRUE(log[2].silent) << "tone 1 is a silent gap";
  EXPECT_EQ(log[2].ms, 30u);
  EXPECT_EQ(log[3].hz, 458);
  for (const auto& p : log) EXPECT_EQ(p.overlapping, 1) << "a request never overlaps the next";
}

TEST(BeeperTest, DestroyingMidQueueEndsAfterTheToneInProgress) {
  auto sink = std::make_shared<RecordingSink>();
  sink->Hold(true);
  std::thread release;
  {
    // The inner scope makes the beeper's destructor run while the tone of 500 Hz is still held or
    // has just been released.
    TbtBeeper beeper(sink);
    for (int i = 0; i < 5; ++i) beeper.BeepFor(static_cast<std::uint16_t>(500 + i), 50);
    ASSERT_TRUE(sink->WaitStarted(1));
    // The destructor blocks the test's own thread, so another thread has to release the tone. It
    // captures the shared pointer by value and thereby keeps the sink alive.
    release = std::thread([sink] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      sink->Hold(false);
    });
    // The destructor waits for the tone in progress, then drops the rest.
  }
  release.join();
  const auto log = sink->Log();
  // Five tones were pushed, 500 to 504 Hz. The one in progress is finished and logged; the four
  // behind it are dropped.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].hz, 500);
}

TEST(BeeperTest, BurstsPushedAtRandomMomentsAreAllPlayed) {
  auto sink = std::make_shared<RecordingSink>();
  TbtBeeper beeper(sink);
  // The fixed seed repeats the same burst lengths and pauses on each run; what varies is how the
  // two threads interleave.
  std::mt19937 rng(7);
  std::uint16_t next = 100;
  for (int burst = 0; burst < 40; ++burst) {
    const int n = 1 + static_cast<int>(rng() % 4);
    // Consecutive frequencies number the requests. A lost, doubled or swapped one breaks the
    // comparison with 100 + i at the end.
    for (int i = 0; i < n; ++i) beeper.BeepFor(next++, 1);
    // Pauses of 0 to 299 microseconds against tones of nominally 1 ms let bursts reach the worker
    // both while it is busy and while it is idle.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 300));
  }
  const std::size_t total = next - 100;
  ASSERT_TRUE(sink->WaitPlayed(total));
  const auto log = sink->Log();
  for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].hz, 100 + i);
}

// --- min/max row ---

class RowTest : public ::testing::Test {
 protected:
  TestSettingsServices services;
};

// The steps build on each other: the row keeps its ends from sample to sample, and a frozen end
// stays frozen until Reset.
TEST_F(RowTest, FirstSampleSetsBothEndsAndFrozenEndsKeepTheirValue) {
  T_Channel ch;
  ch.Data.Status.Resolution = 12;
  ch.Data.Calc.Calibration = {1, 0, 0, 1};
  TMinMaxRow row;
  row.SetData(&ch);
  // No end holds a value yet: none is shown (not the reset markers).
  for (const std::string& text :
       {row.DeltaText(), row.MinDigText(), row.MaxDigText(), row.MinPhysText(), row.MaxPhysText()})
    EXPECT_EQ(text, "-");
  EXPECT_EQ(row.LoActionText(), "T4010100");
  ch.SetValue(100);
  row.TakeSample();
  EXPECT_EQ(row.Minimum, 100);
  EXPECT_EQ(row.Maximum, 100);
  EXPECT_EQ(row.DeltaText(), "0");
  // The freeze flags only switch an end off. In the last step both ends are therefore frozen, and
  // 400 leaves 80 and 150 alone.
  struct Step {
    std::uint32_t value;
    bool freezeMin, freezeMax;
    std::int64_t min, max;
    const char* delta;
  } steps[] = {
      {150, false, false, 100, 150, "50"},
      {80, false, false, 80, 150, "70"},
      {10, true, false, 80, 150, "70"},    // minimum frozen
      {400, false, true, 80, 150, "70"},   // maximum frozen too
  };
  for (const auto& s : steps) {
    if (s.freezeMin) row.MinActive = false;
    if (s.freezeMax) row.MaxActive = false;
    ch.SetValue(s.value);
    row.TakeSample();
    EXPECT_EQ(row.Minimum, s.min) << s.value;
    EXPECT_EQ(row.Maximum, s.max) << s.value;
    EXPECT_EQ(row.DeltaText(), s.delta) << s.value;
  }
  EXPECT_EQ(row.LoActionText(), "T4010101");
  EXPECT_EQ(row.HiActionText(), "T4010101");
  EXPECT_EQ(row.MinDigText(), "80");
  row.Reset();
  EXPECT_TRUE(row.MinActive && row.MaxActive);
  EXPECT_EQ(row.DeltaText(), "-");
  EXPECT_EQ(row.MinDigText(), "-");
  EXPECT_EQ(row.MaxPhysText(), "-");
  // A timed sample freezes the minimum before any tick: it is shown, the
  // maximum is not.
  row.Minimum = 120;
  // Freezing marks the assigned minimum as a real value. The maximum is still active and has taken
  // no sample since Reset, so it keeps the dash.
  row.MinActive = false;
  EXPECT_EQ(row.MinDigText(), "120");
  EXPECT_EQ(row.MaxDigText(), "-");
}

TEST_F(RowTest, SignedSixteenBitChannelReading0xFFFFCountsAsMinusOne) {
  T_Channel ch;
  ch.Data.Status.Resolution = 16;
  ch.Data.Calc.GotDataType = true;
  // Data type 1 makes the digits signed: with 16 bits, 65535 is read as 65535 - 65536 = -1.
  ch.Data.Calc.DataType = 1;
  TMinMaxRow row;
  row.SetData(&ch);
  ch.SetValue(0xFFFF);
  row.TakeSample();
  EXPECT_EQ(row.Minimum, -1);
  EXPECT_EQ(row.Maximum, -1);
}

// --- timed sampling ---

class SamplerTest : public ::testing::Test {
 protected:
  // The settings go to a file in the temporary home, which as a member exists before this body
  // runs and outlives the handler deleted in the destructor.
  SamplerTest() { ParamHandler = new TParamHandler(home.Path("Telvano.Ini")); }
  ~SamplerTest() override {
    // The window callback and the default sink are set process-wide. Clearing them keeps a lambda
    // with references to one test's locals from being called by the next test.
    SetBeepSamplerWindow(nullptr);
    SetDefaultToneSink(nullptr);
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  testsupport::TempHome home;
  TestSettingsServices services;
};

TEST_F(SamplerTest, TextsAndFirstTonesByCallAndType) {
  T_Channel a, b;
  a.Data.Name.Name = "Oil";
  // A single channel puts its name into the caption; several channels get a text without a name.
  // The first pitch of a maximum also depends on this: 1000 against 10000.
  struct Row {
    TBeepMsgType type;
    bool single;
    const char* caption;
    const char* instruction;
    int ton;
  } rows[] = {
      {bmtMinimum, true, "T1000501 Oil", "T1000502", 440},
      {bmtMaximum, true, "T1000501 Oil", "T1000503", 1000},
      {bmtZero, true, "T1000501 Oil", "T1050002", 440},
      {bmtMinimum, false, "T1000505", "T1000506", 440},
      {bmtMaximum, false, "T1000505", "T1000507", 10000},
      {bmtZero, false, "T1000509", "T1000508", 440},
  };
  for (const auto& r : rows) {
    std::vector<T_Channel*> channels{&a};
    if (!r.single) channels.push_back(&b);
    TBeepSampler s(channels, r.type, r.single, nullptr);
    EXPECT_EQ(s.Caption, r.caption);
    EXPECT_EQ(s.Instruction, r.instruction);
    EXPECT_EQ(s.Ton, r.ton);
    EXPECT_EQ(s.MittelWert.size(), channels.size());
  }
}

TEST_F(SamplerTest, TicksAverageAndStepThePitchWithTheRecordedTones) {
  auto sink = std::make_shared<RecordingSink>();
  T_Channel ch;
  ch.Data.Status.Resolution = 12;
  {
    // The beeper lives in an inner scope, so its worker has ended before the log is read.
    TbtBeeper beeper(sink);
    TBeepSampler s({&ch}, bmtMinimum, true, &beeper);
    s.TimeSeconds = 0.5;
    s.Start();
    EXPECT_EQ(s.TimeSeconds, 1.0) << "raised to one second";
    EXPECT_EQ(s.BeepIntervalMs, 1000);
    EXPECT_EQ(GetCalibSamplingTime(), 1.0);
    EXPECT_EQ(s.Instruction, "T1000504");
    for (std::uint32_t v : {10u, 20u, 30u}) {
      ch.SetValue(v);
      EXPECT_FALSE(s.Tick());
    }
    // Mean of the three ticks: (10 + 20 + 30) / 3 = 20.
    EXPECT_DOUBLE_EQ(s.MittelWert[0], 20.0);
    // Ton holds the pitch of the next tone, so after three ticks it is one step of 9 ahead of the
    // last recorded 458.
    EXPECT_EQ(s.Ton, 467) << "440 -> 449 -> 458 -> 467";
    ASSERT_TRUE(sink->WaitPlayed(3));
  }
  const auto log = sink->Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].hz, 440);
  EXPECT_EQ(log[1].hz, 449);
  EXPECT_EQ(log[2].hz, 458);
  EXPECT_EQ(log[0].ms, 50u);
}

// The time field shows 1 decimal: 1.234 s shows 1.2; left so, the sampling
// keeps 1.234 s (1234 ms), typed over it takes 3 s.
TEST_F(SamplerTest, TheTimeFieldLeftAsShownKeepsTheStoredTime) {
  T_Channel ch;
  // A null entry stands for a field left untouched: the shown text itself is handed back to
  // TakeTime.
  for (const char* typed : {static_cast<const char*>(nullptr), "3"}) {
    SetCalibSamplingTime(1.234);
    TBeepSampler s({&ch}, bmtZero, true, nullptr);
    const std::string shown = s.OfferTime();
    EXPECT_EQ(shown, "1.2");
    s.TakeTime(typed ? std::string(typed) : shown);
    s.Start();
    EXPECT_EQ(s.BeepIntervalMs, typed ? 3000 : 1234);
    EXPECT_EQ(GetCalibSamplingTime(), typed ? 3.0 : 1.234);
  }
}

TEST_F(SamplerTest, FallingPitchForMaximumAndNoToneWithSoundOff) {
  auto sink = std::make_shared<RecordingSink>();
  TbtBeeper beeper(sink);
  T_Channel ch;
  TBeepSampler s({&ch}, bmtMaximum, true, &beeper);
  // Switching the sound off is also stored as the setting for later samplings. The pitch goes on
  // stepping by 20 per tick, but nothing reaches the queue.
  s.SetSound(false);
  EXPECT_FALSE(GetCalibrationBeepWanted());
  s.Start();
  s.Tick();
  s.Tick();
  EXPECT_EQ(s.Ton, 960) << "1000 -> 980 -> 960";
  EXPECT_EQ(beeper.Queued(), 0u);
  EXPECT_TRUE(sink->Log().empty());
}

TEST_F(SamplerTest, LongTimeStillEndsAfter250Samples) {
  T_Channel ch;
  ch.SetValue(7);
  TBeepSampler s({&ch}, bmtZero, true, nullptr);
  s.TimeSeconds = 60;
  s.Start();
  // Counts the ticks that return false. The tick that ends the sampling returns true and is not
  // counted, hence 249 + 1 = 250; the limit of 1000 keeps a sampler that does not end from looping
  // forever.
  int ticks = 0;
  while (!s.Tick() && ticks < 1000) ++ticks;
  EXPECT_EQ(ticks + 1, 250);
  EXPECT_TRUE(s.Finished);
  EXPECT_FALSE(s.Tick()) << "no tick after the end";
  EXPECT_EQ(s.MittelWert[0], 7);
}

TEST_F(SamplerTest, AutoStartAndCancelThroughTheWindow) {
  // The sampling functions called below take no beeper, so a recording sink is set as the default
  // before they run.
  SetDefaultToneSink(std::make_shared<RecordingSink>());
  T_Channel ch;
  ch.SetValue(12);
  bool autoStart = false;
  // The callback plays the part of the window: it starts the sampler and ticks it to its end
  // without a timer, then returns true as for a confirmed window.
  SetBeepSamplerWindow([&](TBeepSampler& s) {
    autoStart = s.AutoStart;
    s.Start();
    while (!s.Tick()) {
    }
    return true;
  });
  double value = -1;
  EXPECT_TRUE(SampleMinMaxTimed(ch, bmtMinimum, value, true));
  EXPECT_TRUE(autoStart);
  EXPECT_EQ(value, 12);

  SetBeepSamplerWindow([](TBeepSampler&) { return false; });
  value = -1;
  EXPECT_FALSE(SampleMinMaxTimed(ch, bmtMinimum, value, true));
  // The result is written even when the window reports a cancel: the -1 set before is replaced.
  EXPECT_EQ(value, 0) << "cancelled before sampling: mean 0";

  T_Channel other;
  other.SetValue(4);
  SetBeepSamplerWindow([&](TBeepSampler& s) {
    autoStart = s.AutoStart;
    s.Start();
    s.Tick();
    // Ending by hand after one tick still gives a mean per channel, here the single samples 12 and
    // 4.
    s.End();
    return true;
  });
  std::vector<double> values(2, -1);
  EXPECT_TRUE(SampleMinMaxTimedArray({&ch, &other}, bmtMaximum, values));
  EXPECT_FALSE(autoStart);
  EXPECT_EQ(values, (std::vector<double>{12, 4}));
}


}  // namespace ChannelSamplingTestFile
