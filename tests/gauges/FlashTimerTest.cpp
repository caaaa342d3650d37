// The shared flash timer: registration, the tick handler's modes and the one
// timer per program.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "gauges/FlashTimer.h"
#include "platform/UiService.h"
#include "GaugeTestClock.h"

namespace FlashTimerTestFile {


// Drives the shared flash timer by hand: tests register receivers, call FlashTimerTick and compare
// the messages that arrive in WMFlash. Receiver records each message and then runs an optional
// hook, through which a test removes entries or throws in the middle of a tick. The number given
// at registration selects the rhythm: small modes count ticks, 32 follows the clock's seconds, and
// large values are periods in milliseconds. The last test covers TAbFlash, which calls a handler
// of its own.
struct Receiver : TFlashReceiver {
  std::vector<std::pair<std::int32_t, std::int32_t>> got;
  std::function<void()> onFlash;
  void WMFlash(std::int32_t w, std::int32_t l) override {
    got.emplace_back(w, l);
    if (onFlash) onFlash();
  }
};

struct FlashTimer : ::testing::Test {
  ManualGaugeClock clock;
  // The entries are shared by the whole program and refer to receivers that are locals of a test,
  // so each test starts and ends with a reset.
  void SetUp() override { ResetFlashTimer(); }
  void TearDown() override { ResetFlashTimer(); }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) FlashTimerTick();
  }
};

TEST_F(FlashTimer, ModeFourAlternatesOneMessagePerChange) {
  Receiver r;
  FlashTimerAdd(&r, 4);
  Ticks(64);
  // Bit 4 of the tick counter changes every 16 ticks.
  EXPECT_EQ(r.got, (std::vector<std::pair<std::int32_t, std::int32_t>>{{16, 1}, {32, 0}, {48, 1}, {64, 0}}));
}

TEST_F(FlashTimer, BlinkModesChangeEvery2PowerModeTicks) {
  for (int mode = 2; mode <= 6; ++mode) {
    ResetFlashTimer();
    Receiver r;
    FlashTimerAdd(&r, mode);
    // Twice 2^mode ticks hold exactly two changes: mode 2 runs 8 ticks and changes at 4 and 8.
    Ticks(1 << (mode + 1));
    ASSERT_EQ(r.got.size(), 2u) << mode;
    EXPECT_EQ(r.got[0].first, 1 << mode) << mode;
    FlashTimerRemove(&r);
  }
}

TEST_F(FlashTimer, RegisteringTwiceKeepsOneEntryAndChangesItsMode) {
  Receiver r;
  FlashTimerAdd(&r, 4);
  FlashTimerAdd(&r, 3);
  ASSERT_EQ(FlashTimerEntries().size(), 1u);
  EXPECT_EQ(FlashTimerEntries()[0].Interval, 3);
  FlashTimerAdd(nullptr, 3);  // no control: nothing
  EXPECT_EQ(FlashTimerEntries().size(), 1u);
}

// The message's second number is the lateness in milliseconds. A short one is taken off the next
// wait, 11030 + 1000 - 30 = 12000. One of 1500 is dropped and reported as 0, and the period starts
// afresh at 13500 + 1000 = 14500.
TEST_F(FlashTimer, APeriodKeepsItsRhythmAndDropsLatenessOverASecond) {
  Receiver r;
  clock.ms = 10000;
  FlashTimerAdd(&r, 1000);
  EXPECT_EQ(FlashTimerEntries()[0].NextDue, 11000u);
  clock.ms = 10999;
  FlashTimerTick();
  EXPECT_TRUE(r.got.empty());
  clock.ms = 11030;  // served 30 ms late
  FlashTimerTick();
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0].second, 30);
  EXPECT_EQ(FlashTimerEntries()[0].NextDue, 12000u);  // 970 ms later
  clock.ms = 13500;  // 1500 ms late
  FlashTimerTick();
  ASSERT_EQ(r.got.size(), 2u);
  EXPECT_EQ(r.got[1].second, 0);
  EXPECT_EQ(FlashTimerEntries()[0].NextDue, 14500u);  // 1000 ms later
}

TEST_F(FlashTimer, ADueTimeFarAheadCountsAsDue) {
  Receiver r;
  clock.ms = 1000;
  FlashTimerAdd(&r, 0x80000000LL);  // due 2^31 ms ahead: taken as overdue
  FlashTimerTick();
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0].second, 0);
}

TEST_F(FlashTimer, ModeThirtyTwoOncePerSecond) {
  Receiver r;
  FlashTimerAdd(&r, 32);
  FlashTimerTick();  // sets the first mark a second ahead
  clock.now += 0.5 / 86400;
  FlashTimerTick();
  EXPECT_TRUE(r.got.empty());
  // The extra 0.0001 s puts the sum clearly past one second, whatever rounding the fractions of a
  // day bring.
  clock.now += 0.5001 / 86400;
  FlashTimerTick();
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0].second, 0);
  FlashTimerTick();
  EXPECT_EQ(r.got.size(), 1u);
}

TEST_F(FlashTimer, AControlRemovingItselfDuringItsTickSkipsNoOther) {
  Receiver a, b, c;
  // The removal moves b and c one place forward while the tick is still going through the list.
  // Four ticks reach the first change of mode 2, so each receiver is due once.
  a.onFlash = [&] { FlashTimerRemove(&a); };
  FlashTimerAdd(&a, 2);
  FlashTimerAdd(&b, 2);
  FlashTimerAdd(&c, 2);
  Ticks(4);
  EXPECT_EQ(a.got.size(), 1u);
  EXPECT_EQ(b.got.size(), 1u);
  EXPECT_EQ(c.got.size(), 1u);
  EXPECT_EQ(FlashTimerEntries().size(), 2u);
}

TEST_F(FlashTimer, AControlRemovingAnotherDuringItsTick) {
  Receiver a, b, c;
  b.onFlash = [&] { FlashTimerRemove(&a); };
  FlashTimerAdd(&a, 2);
  FlashTimerAdd(&b, 2);
  FlashTimerAdd(&c, 2);
  Ticks(4);
  EXPECT_EQ(a.got.size(), 1u);
  EXPECT_EQ(b.got.size(), 1u);
  EXPECT_EQ(c.got.size(), 1u);  // moved one place forward, still served
}

TEST_F(FlashTimer, AHandlerThatFailsLosesOnlyItsTick) {
  Receiver a, b;
  // The tick has to catch this and go on to b; otherwise the exception would leave Ticks and end
  // the test.
  a.onFlash = [] { throw std::range_error("range"); };
  FlashTimerAdd(&a, 2);
  FlashTimerAdd(&b, 2);
  Ticks(4);
  EXPECT_EQ(b.got.size(), 1u);
}

TEST_F(FlashTimer, TheTimerComesWithTheFirstControlAndStaysAfterTheLast) {
  EXPECT_EQ(SharedFlashTimer(), nullptr);
  Receiver r;
  FlashTimerAdd(&r, 4);
  ASSERT_NE(SharedFlashTimer(), nullptr);
  EXPECT_TRUE(SharedFlashTimer()->Running());
  // At 50 ms a tick, mode 4 changes every 16 x 50 = 800 ms.
  EXPECT_EQ(SharedFlashTimer()->Interval(), 50u);
  FlashTimerRemove(&r);
  EXPECT_TRUE(FlashTimerEntries().empty());
  EXPECT_NE(SharedFlashTimer(), nullptr);
}

TEST_F(FlashTimer, CallbacksAreServedLikeControls) {
  std::vector<std::int32_t> got;
  FlashTimerAddCallback([&](std::int32_t, std::int32_t l) { got.push_back(l); }, 2);
  Ticks(8);
  EXPECT_EQ(got, (std::vector<std::int32_t>{1, 0}));
}

TEST_F(FlashTimer, ASecondFlashTimerSaysSoAndStaysInert) {
  Receiver r;
  FlashTimerAdd(&r, 4);
  platform::ScriptedUi ui;
  platform::ScopedUi scope(ui);
  // The message is announced before the constructor shows it; otherwise it would count as
  // unexpected.
  ui.ExpectMessage("Only one TAbFlashTimer per Application!\rRemove it...");
  TAbFlashTimer second;
  EXPECT_TRUE(second.Inert());
  EXPECT_FALSE(second.Running());
  ASSERT_EQ(ui.History().size(), 1u);
  EXPECT_EQ(ui.History()[0].caption, "Error Message");
  EXPECT_EQ(ui.History()[0].messageKind, platform::MessageKind::Error);
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_FALSE(SharedFlashTimer()->Inert());
}

TEST(AbFlash, RunsOnlyWhenEnabledWithAnIntervalAndAHandler) {
  TAbFlash f;
  EXPECT_FALSE(f.Running());
  int fired = 0;
  f.SetOnTimer([&](TAbObject*) { ++fired; });
  EXPECT_TRUE(f.Running());
  f.SetEnabled(false);
  EXPECT_FALSE(f.Running());
  f.Timer();
  EXPECT_EQ(fired, 0);
  f.SetEnabled(true);
  f.SetInterval(0);
  EXPECT_FALSE(f.Running());
  // Called directly, Timer fires even with interval 0, though it did nothing while disabled: it
  // heeds Enabled, not the interval.
  f.Timer();
  EXPECT_EQ(fired, 1);
  f.SetThreadPriority(TThreadPriority::tpHigher);
  EXPECT_EQ(f.ThreadPriority(), TThreadPriority::tpHigher);
}


}  // namespace FlashTimerTestFile
