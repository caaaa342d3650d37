// The countdown clock's arithmetic with an injected clock: the display,
// start after stop, set, the value kept across runs, the stored text's
// checks and the font fitting over measured sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "live/CountdownClock.h"

namespace CountdownClockTestFile {


constexpr double kDay = 86400.0;
constexpr double kBase = 46000.5;  // a day number at noon

struct Wall {
  double now = kBase;
  void Seconds(double s) { now = kBase + s / kDay; }
  TCountdownClock::NowFunction Fn() {
    return [this] { return now; };
  }
};

TEST(CountdownText, MinutesAndSecondsEachAtLeastTwoDigits) {
  const struct {
    long long remaining;
    const char* text;
  } rows[] = {
      {3600, "60:00"}, {7200, "120:00"}, {5430, "90:30"}, {5, "00:05"}, {61, "01:01"}, {0, "00:00"}, {-1, "00:00"},
  };
  for (const auto& r : rows) EXPECT_EQ(TCountdownClock::Format(r.remaining), r.text) << r.remaining;
}

TEST(CountdownText, EntryIsSplitAtTheColon) {
  const struct {
    const char* entry;
    int seconds;
  } rows[] = {
      {"90:30", 5430}, {"60:00", 3600}, {"", 0}, {":", 0}, {" 1: 5", 65}, {"00:59", 59}, {"5", 300},
  };
  for (const auto& r : rows) EXPECT_EQ(TCountdownClock::EntrySeconds(r.entry), r.seconds) << r.entry;
}

TEST(Countdown, FirstStartWithTheDefaultCountsSixtyMinutesDown) {
  Wall wall;
  TCountdownClock clock(wall.Fn());
  EXPECT_FALSE(clock.Restore(kBase - 1.0));  // the default: one day ago
  EXPECT_EQ(clock.StartSeconds(), 3600);
  EXPECT_EQ(clock.Show().Text, "60:00");
  wall.Seconds(10);
  EXPECT_EQ(clock.Show().Text, "59:50");
  EXPECT_FALSE(clock.Show().Red);
}

TEST(Countdown, AnEmptyEntryShowsZeroInRedAtTheNextTick) {
  Wall wall;
  TCountdownClock clock(wall.Fn());
  clock.Set(TCountdownClock::EntrySeconds(""));
  EXPECT_EQ(clock.Show().Text, "00:00");
  EXPECT_FALSE(clock.Show().Red);
  wall.Seconds(1);
  EXPECT_EQ(clock.Show().Text, "00:00");
  EXPECT_TRUE(clock.Show().Red);
  EXPECT_EQ(clock.Remaining(), -1);  // keeps counting
}

TEST(Countdown, SetStartsANewSpanAndKeepsTheStoppedFlag) {
  Wall wall;
  TCountdownClock clock(wall.Fn());
  wall.Seconds(100);
  clock.Stop();
  wall.Seconds(200);
  clock.Set(5430);
  EXPECT_TRUE(clock.Stopped());
  EXPECT_EQ(clock.Show().Text, "90:30");
  EXPECT_DOUBLE_EQ(clock.StartTime(), wall.now);
}

TEST(Countdown, StartAfterStopDoesNotCountTheStoppedSpan) {
  Wall wall;
  TCountdownClock clock(wall.Fn());
  wall.Seconds(600);
  clock.Stop();  // 50:00 left
  wall.Seconds(900);
  clock.Start();
  EXPECT_FALSE(clock.Stopped());
  wall.Seconds(960);
  EXPECT_EQ(clock.Show().Text, "49:00");
}

// What the buttons do in sequence, from a fresh 60:00 at second 0: the
// panel at the end and the value a program end would store then. Worked
// out by hand: a stopped clock holds its time; a second Stop keeps the
// first one's time; Set on a stopped clock holds the set time until Start.
TEST(Countdown, StopStartAndSetInSequence) {
  struct Step {
    int at;
    char what;  // 'p' Stop, 's' Start, 'S' Set
    int seconds = 0;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    int end;
    const char* shown;  // a stopped clock: the remainder it holds
    double stored;      // negative: a stopped remainder; positive: seconds to the end time
  } rows[] = {
      {"stop and start", {{600, 'p'}, {900, 's'}}, 960, "49:00", 2940},
      {"a second stop changes nothing", {{600, 'p'}, {900, 'p'}, {1200, 's'}}, 1260, "49:00", 2940},
      {"stopped twice, stored", {{600, 'p'}, {900, 'p'}}, 1200, "50:00", -3000},
      {"start on a running clock changes nothing", {{600, 's'}}, 660, "49:00", 2940},
      {"set while running", {{100, 'S', 300}}, 160, "04:00", 240},
      {"set while stopped holds it", {{600, 'p'}, {900, 'S', 300}}, 960, "05:00", -300},
      {"set while stopped, then start", {{600, 'p'}, {900, 'S', 300}, {960, 's'}}, 1020, "04:00", 240},
      {"set while stopped, stop, start", {{600, 'p'}, {900, 'S', 300}, {930, 'p'}, {960, 's'}}, 1020, "04:00", 240},
      {"set, stop, set, start", {{100, 'S', 600}, {200, 'p'}, {400, 'S', 300}, {500, 's'}}, 560, "04:00", 240},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Wall wall;
    TCountdownClock clock(wall.Fn());
    for (const Step& step : r.steps) {
      wall.Seconds(step.at);
      if (step.what == 'p') clock.Stop();
      if (step.what == 's') clock.Start();
      if (step.what == 'S') clock.Set(step.seconds);
    }
    wall.Seconds(r.end);
    if (clock.Stopped()) {
      EXPECT_EQ(TCountdownClock::Format(std::llround(-clock.StoredValue() * kDay)), r.shown);
    } else {
      EXPECT_EQ(clock.Show().Text, r.shown);
    }
    const double stored = r.stored < 0 ? r.stored / kDay : wall.now + r.stored / kDay;
    EXPECT_NEAR(clock.StoredValue(), stored, 1e-9);
  }
}

TEST(Countdown, StopAtThirtyMinutesAndARestartGivesAStoppedThirtyMinutes) {
  Wall wall;
  {
    TCountdownClock clock(wall.Fn());
    clock.Restore(kBase - 1.0);
    wall.Seconds(1800);
    clock.Stop();
    wall.Seconds(2100);  // the program ends some minutes later
    EXPECT_NEAR(clock.StoredValue(), -1800.0 / kDay, 1e-12);
  }
  wall.Seconds(5000);
  TCountdownClock next(wall.Fn());
  EXPECT_TRUE(next.Restore(-1800.0 / kDay));
  EXPECT_EQ(next.StartSeconds(), 1800);
  EXPECT_EQ(next.Show().Text, "30:00");  // shown once, then stopped
  next.Stop();
  wall.Seconds(5100);
  next.Start();
  wall.Seconds(5160);
  EXPECT_EQ(next.Show().Text, "29:00");
}

TEST(Countdown, RestoredValues) {
  // Hand-derived: a positive value is an end time, only its day fraction
  // from now counts; a value <= 0 is a stopped clock; below 1 s -> 3600.
  const struct {
    double offsetDays;  // stored value minus now (positive rows), or the value itself
    bool absolute;
    bool stopped;
    int startSeconds;
  } rows[] = {
      {600.0 / kDay, false, false, 600},            // ten minutes ahead
      {-0.1, false, false, 3600},                   // an end time in the past
      {2.0 + 600.0 / kDay, false, false, 600},      // more than a day ahead: modulo a day
      {0.0, true, true, 3600},                      // a stopped clock at zero
      {-1800.0 / kDay, true, true, 1800},           // stopped at 30:00
      {-3.0 - 90.0 / kDay, true, true, 90},         // only the fraction counts
  };
  for (const auto& r : rows) {
    Wall wall;
    TCountdownClock clock(wall.Fn());
    const double stored = r.absolute ? r.offsetDays : kBase + r.offsetDays;
    EXPECT_EQ(clock.Restore(stored), r.stopped) << r.offsetDays;
    EXPECT_EQ(clock.StartSeconds(), r.startSeconds) << r.offsetDays;
  }
}

TEST(Countdown, ASecondShowKeepsTheRunningClock) {
  Wall wall;
  TCountdownClock clock(wall.Fn());
  clock.Restore(kBase + 600.0 / kDay);
  wall.Seconds(120);
  EXPECT_FALSE(clock.Restore(-1800.0 / kDay));
  EXPECT_EQ(clock.StartSeconds(), 600);
  EXPECT_DOUBLE_EQ(clock.StartTime(), kBase);
  EXPECT_EQ(clock.Show().Text, "08:00");
}

TEST(Countdown, ValueStoredAtProgramEnd) {
  Wall wall;
  TCountdownClock running(wall.Fn());
  wall.Seconds(100);
  // End time: now + (3600 - 100) s = base + 3600 s.
  EXPECT_NEAR(running.StoredValue(), kBase + 3600.0 / kDay, 1e-9);

  wall.Seconds(0);
  TCountdownClock stopped(wall.Fn());
  wall.Seconds(100);
  stopped.Stop();
  wall.Seconds(500);
  EXPECT_NEAR(stopped.StoredValue(), -3500.0 / kDay, 1e-12);

  wall.Seconds(0);
  TCountdownClock runOut(wall.Fn());
  runOut.Set(50);
  wall.Seconds(100);
  runOut.Stop();
  EXPECT_EQ(runOut.StoredValue(), 0.0);  // a stopped remainder never below zero
}

TEST(Countdown, StoredText) {
  const double now = kBase;
  const struct {
    const char* text;
    double value;
    bool warned;
  } rows[] = {
      {"", now - 1.0, false},
      {"46000.25", 46000.25, false},
      {" 46000,25 ", 46000.25, false},
      {"-0.0208333", -0.0208333, false},
      {"abc", now - 1.0, true},
      {"46000.25x", now - 1.0, true},
      {"nan", now - 1.0, true},
      {"inf", now - 1.0, true},
      {"1e300", now - 1.0, true},  // remaining seconds beyond an Integer
      {"-1e300", -1e300, false},   // a stopped clock: only its fraction counts
  };
  for (const auto& r : rows) {
    std::vector<std::string> warnings;
    const double v = TCountdownClock::StoredFromText(r.text, now, [&](const std::string& l) { warnings.push_back(l); });
    EXPECT_DOUBLE_EQ(v, r.value) << r.text;
    ASSERT_EQ(warnings.size(), r.warned ? 1u : 0u) << r.text;
    if (r.warned) {
      EXPECT_NE(warnings[0].find("[Special] Timer"), std::string::npos);
    }
  }
}

TEST(CountdownWindow, OpensWideEnoughForItsButtonsAndDigits) {
  // Three 75-pixel buttons and two 10-pixel gaps are a row of 245; with 10
  // pixels either side 265. The digits take 25 pixels spare in width and
  // 10 in height, above the 30-pixel button panel.
  const struct {
    int buttonRow;
    TextExtent digits;
    int width, height;
  } rows[] = {
      {245, {200, 90}, 265, 130},  // the buttons set the width
      {245, {300, 90}, 325, 130},  // the digits set the width
      {245, {240, 90}, 265, 130},  // 240 + 25 = 265 either way
      {305, {200, 40}, 325, 80},   // wider buttons of a translation
  };
  for (const auto& r : rows) {
    const TextExtent size = CountdownOpeningSize(r.buttonRow, 10, r.digits, 30);
    EXPECT_EQ(size.Width, r.width) << r.buttonRow << " " << r.digits.Width;
    EXPECT_EQ(size.Height, r.height) << r.buttonRow << " " << r.digits.Width;
  }
}

TEST(CountdownFont, ShrinksAndGrowsToThePanel) {
  // A text 3 pixels wide and 1 high per size step.
  auto linear = [](int s) { return TextExtent{3 * s, s}; };
  const struct {
    int start, width, height, expected;
  } rows[] = {
      {160, 300, 200, 100},  // shrinks until 3s <= 300
      {10, 300, 200, 92},    // grows while 3s <= 274 and s <= 189: last step 91 -> 92
      {92, 300, 200, 92},    // stays: 276 leaves only 24 to spare
      {10, 301, 200, 92},    // 276 leaves exactly 25: not more, so no growth
      {160, 600, 100, 100},  // the height limits
      {50, 600, 100, 90},    // grows while s <= 89: last step 89 -> 90
      {5, 0, 0, 0},          // never fits: down to 0
  };
  for (const auto& r : rows) {
    EXPECT_EQ(FitCountdownFont(r.start, r.width, r.height, linear), r.expected)
        << r.start << " " << r.width << "x" << r.height;
  }
  // A measure that never grows stops at a bound.
  EXPECT_EQ(FitCountdownFont(1, 100, 100, [](int) { return TextExtent{0, 0}; }), 4000);
}


}  // namespace CountdownClockTestFile
