// The countdown clock's Set through the program's own window, the local
// time simulated. The start-time prompt offers "60:00" whatever the clock
// shows (it is preset so when it is made), selected, so that typed digits
// replace it; its Start as offered is a new countdown of 60:00: from now
// on a running clock, and held until Start on a stopped one, which stays
// stopped and red.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>

#include "gauges/GaugeClock.h"
#include "live/forms/Clock.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace CountdownOfferedTimeRoadTestFile {

constexpr double kDay = 86400.0;
constexpr double kBase = 46000.5;  // a day number at noon

class CountdownOffered : public ::testing::Test {
 protected:
  CountdownOffered() {
    options_.Link = testsupport::SimLink::None;
    program_ = std::make_unique<testsupport::ProgramWindow>(options_);
  }
  void At(int seconds) { now_ = kBase + seconds / kDay; }
  TfClock* Open() {
    road::ClickMenuBar(&program_->Main(), {"&View", "&Countdown"});
    TfClock* clock = nullptr;
    EXPECT_TRUE(testsupport::ProcessEventsUntil(
        [&] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "fClock" && w->isVisible()) clock = dynamic_cast<TfClock*>(w);
          return clock != nullptr;
        },
        5000));
    return clock;
  }
  // The panel once the clock's timer (one second) had the chance to show `expected`.
  static std::string Shown(TfClock* clock, const QString& expected) {
    testsupport::ProcessEventsUntil([&] { return clock->TimePanel()->text() == expected; }, 4000);
    return clock->TimePanel()->text().toStdString();
  }
  // Set, the prompt checked as it opens and answered by `answer`.
  void Set(TfClock* clock, const std::function<void(QWidget*, QLineEdit*)>& answer) {
    road::WhenShown prompt(road::Named("fGetStart"), [&](QWidget* w) {
      auto* edit = w->findChild<QLineEdit*>("Edit");
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->text(), "60:00") << "not the time offered";
      // The user types once the window system gave the prompt the focus.
      ASSERT_TRUE(testsupport::WaitFor("the focus in the prompt's field", [&] { return edit->hasFocus(); }, 10000));
      EXPECT_EQ(edit->selectedText(), "60:00") << "the offered time is not selected";
      answer(w, edit);
    });
    road::ClickButton(road::ButtonOf(clock, "Set"));
    EXPECT_TRUE(prompt.Done());
  }
  static void StartAsOffered(QWidget* w, QLineEdit*) { road::ClickButton(road::ButtonOf(w, "&Start")); }

  double now_ = kBase;
  ScopedGaugeClock wall_{TGaugeClock{{}, [this] { return now_; }}};
  testsupport::ProgramWindowOptions options_;
  std::unique_ptr<testsupport::ProgramWindow> program_;
};

// Running at 50:00: Start as offered counts 60:00 from now.
TEST_F(CountdownOffered, OnARunningClockTheOfferedTimeCountsFromNow) {
  TfClock* clock = Open();
  ASSERT_NE(clock, nullptr);
  At(600);
  EXPECT_EQ(Shown(clock, "50:00"), "50:00");
  Set(clock, StartAsOffered);
  EXPECT_EQ(clock->TimePanel()->text(), "60:00");
  EXPECT_FALSE(clock->TextRed());
  At(660);
  EXPECT_EQ(Shown(clock, "59:00"), "59:00");
  EXPECT_EQ(program_->Unexpected(), "");
}

// Stopped at 50:00, Set five minutes later with the offered time: 60:00
// in red, held; Start a minute on, a minute later 59:00.
TEST_F(CountdownOffered, OnAStoppedClockTheOfferedTimeIsHeldUntilStart) {
  TfClock* clock = Open();
  ASSERT_NE(clock, nullptr);
  At(600);
  EXPECT_EQ(Shown(clock, "50:00"), "50:00");
  road::ClickButton(road::ButtonOf(clock, "Stop"));
  At(900);
  Set(clock, StartAsOffered);
  EXPECT_EQ(clock->TimePanel()->text(), "60:00");
  EXPECT_TRUE(clock->TextRed());
  At(960);
  EXPECT_FALSE(testsupport::ProcessEventsUntil([&] { return clock->TimePanel()->text() != "60:00"; }, 1500))
      << clock->TimePanel()->text().toStdString();
  road::ClickButton(road::ButtonOf(clock, "Start"));
  At(1020);
  EXPECT_EQ(Shown(clock, "59:00"), "59:00");
  EXPECT_EQ(program_->Unexpected(), "");
}

// Digits typed one at a time as the prompt opened replace the offered time.
TEST_F(CountdownOffered, TypedDigitsReplaceTheOfferedTime) {
  TfClock* clock = Open();
  ASSERT_NE(clock, nullptr);
  Set(clock, [](QWidget* w, QLineEdit* edit) {
    for (const char key : std::string("15:30")) QTest::keyClick(edit, key);
    EXPECT_EQ(edit->text(), "15:30");
    road::ClickButton(road::ButtonOf(w, "&Start"));
  });
  EXPECT_EQ(clock->TimePanel()->text(), "15:30");
  At(30);
  EXPECT_EQ(Shown(clock, "15:00"), "15:00");
  EXPECT_EQ(program_->Unexpected(), "");
}

}  // namespace CountdownOfferedTimeRoadTestFile
