// View > Countdown through the program's own window and its buttons, the
// local time simulated: the clock counts only the time it ran (neither the
// span between two Stops nor the time before a Set on a stopped clock),
// the start-time prompt answered by keys. The window opens, from the menu
// or floated out of the page Auto-Download docked it into, at a size that
// shows its three buttons and its digits, centred over the main window and
// clear of its menu bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <memory>
#include <string>

#include "gauges/GaugeClock.h"
#include "live/forms/Clock.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace CountdownClockRoadTestFile {

using testsupport::SimLink;

constexpr double kDay = 86400.0;
constexpr double kBase = 46000.5;  // a day number at noon

// The clock window the program shows as a window of its own, or null.
QWidget* ShownClock() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "fClock" && w->isVisible()) return w;
  return nullptr;
}

class CountdownClockRoad : public ::testing::Test {
 protected:
  CountdownClockRoad() {
    options_.Link = SimLink::None;
    program_ = std::make_unique<testsupport::ProgramWindow>(options_);
  }
  // The local time `seconds` after the window opened.
  void At(int seconds) { now_ = kBase + seconds / kDay; }

  QWidget* OpenFromTheMenu() {
    road::ClickMenuBar(&program_->Main(), {"&View", "&Countdown"});
    QWidget* clock = nullptr;
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return (clock = ShownClock()) != nullptr; }, 5000));
    return clock;
  }
  // What the time panel shows once the clock's own timer (one second) had
  // the chance to show `expected`.
  static QString ShownAfterATick(QWidget* clock, const QString& expected) {
    auto* panel = clock->findChild<QLabel*>("TimePanel");
    if (!panel) return "no time panel";
    testsupport::ProcessEventsUntil([&] { return panel->text() == expected; }, 4000);
    return panel->text();
  }
  static void Click(QWidget* clock, const char* button) { road::ClickButton(road::ButtonOf(clock, button)); }

  double now_ = kBase;
  ScopedGaugeClock wall_{TGaugeClock{{}, [this] { return now_; }}};
  testsupport::ProgramWindowOptions options_;
  std::unique_ptr<testsupport::ProgramWindow> program_;
};

// Stopped at 50:00, Stop again five minutes later, Start five minutes after
// that: one minute on, 49:00 (the time between the Stops ran not).
TEST_F(CountdownClockRoad, ASecondStopAddsNoRunningTime) {
  QWidget* clock = OpenFromTheMenu();
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(ShownAfterATick(clock, "60:00"), "60:00");
  At(600);
  EXPECT_EQ(ShownAfterATick(clock, "50:00"), "50:00");
  Click(clock, "Stop");
  At(900);
  Click(clock, "Stop");
  At(1200);
  Click(clock, "Start");
  At(1260);
  EXPECT_EQ(ShownAfterATick(clock, "49:00"), "49:00");
  EXPECT_EQ(program_->Unexpected(), "");
}

// Stopped at 50:00, Set 05:00 five minutes later: the stopped clock shows
// 05:00 and holds it; Start a minute on, two minutes later 03:00.
TEST_F(CountdownClockRoad, ASetOnAStoppedClockCountsFromWhatWasSet) {
  QWidget* clock = OpenFromTheMenu();
  ASSERT_NE(clock, nullptr);
  At(600);
  EXPECT_EQ(ShownAfterATick(clock, "50:00"), "50:00");
  Click(clock, "Stop");
  At(900);
  bool answered = false;
  road::WhenShown prompt(road::Named("fGetStart"), [&](QWidget* w) {
    answered = true;
    EXPECT_EQ(w->windowTitle(), "Enter new starting time");
    auto* edit = w->findChild<QLineEdit*>("Edit");
    ASSERT_NE(edit, nullptr);
    road::TypeInto(edit, "05:00");
    road::ClickButton(road::ButtonOf(w, "&Start"));
  });
  Click(clock, "Set");
  ASSERT_TRUE(answered);
  auto* panel = clock->findChild<QLabel*>("TimePanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text(), "05:00");
  At(960);
  // Stopped: no tick takes the minute off.
  EXPECT_FALSE(testsupport::ProcessEventsUntil([&] { return panel->text() != "05:00"; }, 1500)) << panel->text().toStdString();
  Click(clock, "Start");
  At(1080);
  EXPECT_EQ(ShownAfterATick(clock, "03:00"), "03:00");
  EXPECT_EQ(program_->Unexpected(), "");
}

// The clock shows as a window: its buttons whole and their texts unclipped,
// the digits inside the time panel at a readable size, centred over the
// main window (the title bar's height is only guessed before the window
// system framed the window), on the screen and clear of the menu bar.
void ExpectPlaced(QWidget* clock, QWidget* main) {
  ASSERT_NE(clock, nullptr);
  ASSERT_TRUE(clock->isWindow());
  auto* window = dynamic_cast<TfClock*>(clock);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->size(), window->OpeningSize());
  const QRect frame = clock->frameGeometry();
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  EXPECT_NE(frame.topLeft(), QPoint(0, 0));
  QMenuBar* bar = main->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(frame.intersects(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()))) << "over the menu bar";
  EXPECT_NEAR(frame.center().x(), main->frameGeometry().center().x(), 2);
  EXPECT_NEAR(frame.center().y(), main->frameGeometry().center().y(), 20);
  for (const char* text : {"Start", "Stop", "Set"}) {
    QAbstractButton* b = road::ButtonOf(clock, text);
    ASSERT_NE(b, nullptr) << text;
    EXPECT_TRUE(clock->rect().contains(QRect(b->mapTo(clock, QPoint(0, 0)), b->size()))) << text;
    EXPECT_GE(b->width(), b->sizeHint().width()) << text << ": its text clipped";
  }
  auto* panel = clock->findChild<QLabel*>("TimePanel");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return panel->text() == "60:00"; }, 4000));
  const QFontMetrics m(panel->font());
  const QRect area = panel->contentsRect();
  EXPECT_LE(m.horizontalAdvance(panel->text()), area.width());
  EXPECT_LE(m.height(), area.height());
  EXPECT_GE(panel->font().pixelSize(), 40) << "digits too small to read";
}

TEST_F(CountdownClockRoad, OpenedFromTheMenuItShowsItsButtonsAndDigits) {
  ExpectPlaced(OpenFromTheMenu(), &program_->Main());
  EXPECT_EQ(program_->Unexpected(), "");
}

TEST_F(CountdownClockRoad, FloatedOutOfThePageItShowsItsButtonsAndDigits) {
  // Auto-Download docks the clock into the empty page; switched off, it
  // floats the clock out, hidden, until the menu shows it.
  program_->Ui().ExpectQuestion(platform::Answer::Yes, "");
  road::ClickMenuBar(&program_->Main(), {"&Device", "Auto-&Download"});
  QWidget* docked = program_->Main().findChild<QWidget*>("fClock");
  ASSERT_NE(docked, nullptr);
  EXPECT_FALSE(docked->isWindow());
  EXPECT_TRUE(docked->isVisible());
  road::ClickMenuBar(&program_->Main(), {"&Device", "Auto-&Download"});
  EXPECT_TRUE(docked->isWindow());
  EXPECT_FALSE(docked->isVisible());
  QWidget* clock = OpenFromTheMenu();
  EXPECT_EQ(clock, docked);
  ExpectPlaced(clock, &program_->Main());
  EXPECT_EQ(program_->Unexpected(), "");
}

}  // namespace CountdownClockRoadTestFile
