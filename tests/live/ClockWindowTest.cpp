// The countdown window offscreen: its one instance, the buttons, the menu
// and the double click wired to the clock, the stored value written at the
// end on a fresh account and restored at the next run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <string>

#include "frame/widgets/PictureEdit.h"
#include "frame/ParamHandler.h"
#include "live/forms/Clock.h"
#include "tests/support/TestSupport.h"
#include "tests/live/LiveApp.h"

namespace ClockWindowTestFile {


// The clock works in days, so seconds are divided by this: a minute is 60 / 86400 of a day.
constexpr double kDay = 86400.0;
constexpr double kBase = 46000.5;

using liveapp::EnsureApp;

// Compares the whole text, so an item whose text has a mnemonic ampersand in it would not be
// found. Returns null if nothing matches.
QAction* MenuItem(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->text() == text) return a;
  }
  return nullptr;
}

class ClockWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    settingsFile_ = home_.Path("data/Telvano/Telvano.Ini");  // the folder does not exist yet
    ParamHandler = new TParamHandler(settingsFile_);
  }
  void TearDown() override {
    // The clock goes first, because closing it stores its value through ParamHandler, which is
    // deleted below.
    CloseCountdownClock();
    // The tests set lambdas that refer to their own local variables, which are gone by now.
    CountdownStartAsker = nullptr;
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  // Ends the program run: the clock is stored and the settings saved.
  void EndRun() {
    CloseCountdownClock();
    delete ParamHandler;
    // A new handler on the same file, so a clock shown after this can know just what was really
    // saved.
    ParamHandler = new TParamHandler(settingsFile_);
  }
  TCountdownClock::NowFunction Now() {
    // Reads now_ at each call, so a later At also changes the time for a clock that is already
    // open.
    return [this] { return now_; };
  }
  // Counts from kBase and not from the previous call: At(30) followed by At(90) moves the time on
  // by 60 seconds.
  void At(double seconds) { now_ = kBase + seconds / kDay; }

  testsupport::TempHome home_;
  std::string settingsFile_;
  double now_ = kBase;
};

TEST_F(ClockWindow, OneWindowShownAgainAfterExit) {
  TfClock* clock = ShowCountdownClock(nullptr, Now());
  EXPECT_EQ(clock->windowTitle(), "Countdown Timer");
  EXPECT_TRUE(clock->isVisible());
  EXPECT_TRUE(clock->Timer()->isActive());
  EXPECT_EQ(clock->Timer()->interval(), 1000);
  EXPECT_GE(clock->minimumWidth(), 100);
  EXPECT_GE(clock->minimumHeight(), 50);
  // Tick is called by hand throughout, so the tests need not wait for the timer's second to pass.
  clock->Tick();
  EXPECT_EQ(clock->TimePanel()->text(), "60:00");
  MenuItem(clock->PopupMenu(), "Exit")->trigger();
  EXPECT_FALSE(clock->isVisible());
  At(60);
  // Exit hides the window and keeps the object, so the same pointer comes back. The countdown went
  // on while it was hidden, hence 59:00 below.
  EXPECT_EQ(ShowCountdownClock(nullptr, Now()), clock);
  clock->Tick();
  EXPECT_EQ(clock->TimePanel()->text(), "59:00");
}

TEST_F(ClockWindow, ButtonsMenuAndDoubleClick) {
  TfClock* clock = ShowCountdownClock(nullptr, Now());
  int asked = 0;
  // Takes the place of the entry dialog, which would wait for a user. Returning true accepts the
  // seconds, here 90 × 60 + 30 = 5430.
  CountdownStartAsker = [&](QWidget*, int& seconds) {
    ++asked;
    seconds = TCountdownClock::EntrySeconds("90:30");
    return true;
  };
  clock->SetButton()->click();
  clock->Tick();
  EXPECT_EQ(clock->TimePanel()->text(), "90:30");
  At(30);
  clock->StopButton()->click();
  EXPECT_TRUE(clock->TextRed());
  EXPECT_FALSE(clock->Timer()->isActive());
  At(90);
  clock->StartButton()->click();
  EXPECT_FALSE(clock->TextRed());
  EXPECT_TRUE(clock->Timer()->isActive());
  At(100);
  clock->Tick();
  EXPECT_EQ(clock->TimePanel()->text(), "89:50");  // 30 s + 10 s ran; the stopped minute did not count

  MenuItem(clock->PopupMenu(), "Stop")->trigger();
  EXPECT_FALSE(clock->Timer()->isActive());
  MenuItem(clock->PopupMenu(), "Start")->trigger();
  EXPECT_TRUE(clock->Timer()->isActive());
  MenuItem(clock->PopupMenu(), "Set Time")->trigger();
  EXPECT_EQ(asked, 2);
  const QPointF inside(5, 5);
  // The event is built and sent straight to the panel, so no window system has to deliver a real
  // double click.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, inside, clock->TimePanel()->mapToGlobal(inside), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(clock->TimePanel(), &dbl);
  EXPECT_EQ(asked, 3);

  CountdownStartAsker = [&](QWidget*, int& seconds) {
    seconds = 1;
    return false;  // Cancel changes nothing
  };
  clock->SetButton()->click();
  clock->Tick();
  // The double click above set the clock to 90:30 again and the time has stood still since. Had
  // the cancelled entry been taken, the text would show one second.
  EXPECT_EQ(clock->TimePanel()->text(), "90:30");
}

// Stop leaves 3600 - 1800 = 1800 seconds, and a stopped clock is stored as that rest in days with
// a minus sign. The 300 seconds between Stop and the end of the run do not count, nor does the
// time up to At(9000).
TEST_F(ClockWindow, StoppedAtThirtyMinutesOnAFreshAccountComesBackStopped) {
  ASSERT_FALSE(std::filesystem::exists(home_.Path("data/Telvano")));
  TfClock* clock = ShowCountdownClock(nullptr, Now());
  At(1800);
  clock->StopButton()->click();
  At(2100);
  EndRun();
  ASSERT_TRUE(std::filesystem::exists(settingsFile_));
  EXPECT_NEAR(GetClockTimer(), -1800.0 / kDay, 1e-9);

  At(9000);
  clock = ShowCountdownClock(nullptr, Now());
  // No Tick comes before this, so showing the window already has to fill in the restored time.
  EXPECT_EQ(clock->TimePanel()->text(), "30:00");
  EXPECT_TRUE(clock->TextRed());
  EXPECT_FALSE(clock->Timer()->isActive());
}

// A running clock is stored as the point in time at which it reaches zero, a positive number, so
// it goes on counting while the program is closed. The end lies 3600 seconds after kBase; at 3000
// there are 600 left, which is 10:00.
TEST_F(ClockWindow, ARunningClockIsStoredAsItsEndTime) {
  ShowCountdownClock(nullptr, Now());
  At(100);
  EndRun();
  EXPECT_NEAR(GetClockTimer(), kBase + 3600.0 / kDay, 1e-9);
  At(3000);  // 600 s before the stored end
  TfClock* clock = ShowCountdownClock(nullptr, Now());
  clock->Tick();
  EXPECT_EQ(clock->TimePanel()->text(), "10:00");
  EXPECT_TRUE(clock->Timer()->isActive());
}

TEST_F(ClockWindow, AnUnreadableStoredValueGivesAFreshHour) {
  // Has to be written before the window is shown, since that is when the stored value is restored.
  ParamHandler->IniFile->WriteString("Special", "Timer", "garbage");
  TfClock* clock = ShowCountdownClock(nullptr, Now());
  clock->Tick();
  EXPECT_EQ(clock->TimePanel()->text(), "60:00");
  EXPECT_TRUE(clock->Timer()->isActive());
}

// The digits are measured with the font the window chose, in a small and in a large window. They
// must fit the panel in both directions, and the font has to grow with it.
TEST_F(ClockWindow, DigitsFitThePanelAndButtonsSitAroundStop) {
  TfClock* clock = ShowCountdownClock(nullptr, Now());
  clock->resize(300, 180);
  clock->Tick();
  const QFont font = clock->TimePanel()->font();
  const QFontMetrics m(font);
  const QRect area = clock->TimePanel()->contentsRect();
  EXPECT_LE(m.horizontalAdvance("60:00"), area.width());
  EXPECT_LE(m.height(), area.height());
  EXPECT_LT(font.pixelSize(), 160);
  const int small = font.pixelSize();
  clock->resize(900, 500);
  clock->Tick();
  EXPECT_GT(clock->TimePanel()->font().pixelSize(), small);

  QPushButton* stop = clock->StopButton();
  const int panelWidth = stop->parentWidget()->width();
  // The tolerance of one pixel allows for the integer divisions. The two other buttons are placed
  // from Stop's edges with a gap of 10 pixels.
  EXPECT_NEAR(stop->x() + stop->width() / 2, panelWidth / 2, 1);
  EXPECT_EQ(clock->StartButton()->x() + clock->StartButton()->width() + 10, stop->x());
  EXPECT_EQ(stop->x() + stop->width() + 10, clock->SetButton()->x());
}

TEST_F(ClockWindow, ASetOnAStoppedClockShowsTheSetTimeUntilStart) {
  TfClock* clock = ShowCountdownClock(nullptr, Now());
  CountdownStartAsker = [&](QWidget*, int& seconds) {
    seconds = TCountdownClock::EntrySeconds("05:00");
    return true;
  };
  At(600);
  clock->Tick();
  clock->StopButton()->click();
  At(900);
  clock->StopButton()->click();  // a second Stop: the clock stays stopped at 50:00
  clock->SetButton()->click();
  // Checked without a Tick, because a stopped clock has no running timer to bring the new text.
  EXPECT_EQ(clock->TimePanel()->text(), "05:00");
  EXPECT_TRUE(clock->TextRed());
  EXPECT_FALSE(clock->Timer()->isActive()) << "a stopped clock runs after Set";
  At(960);
  clock->StartButton()->click();
  EXPECT_TRUE(clock->Timer()->isActive());
  At(1020);
  clock->Tick();
  // The five minutes begin at Start and not at Set: from 960 to 1020 one minute has passed. The 60
  // seconds between Set and Start are not counted.
  EXPECT_EQ(clock->TimePanel()->text(), "04:00");
  EXPECT_FALSE(clock->TextRed());
}

// Shown for the first time it opens at a size that shows its buttons and
// its digits, centred as the program's dialogs are (here on the screen: it
// has no owner).
TEST_F(ClockWindow, OpensCentredWithItsButtonsAndDigitsShown) {
  TfClock* clock = ShowCountdownClock(nullptr, Now());
  // Lets Qt handle the pending show and layout events before sizes and positions are read.
  QApplication::processEvents();
  EXPECT_EQ(clock->size(), clock->OpeningSize());
  const QRect inside = clock->rect();
  for (QPushButton* b : {clock->StartButton(), clock->StopButton(), clock->SetButton()}) {
    // The buttons have a parent of their own inside the window, so their corners are converted to
    // window coordinates before the comparison.
    const QRect r(b->mapTo(clock, QPoint(0, 0)), b->size());
    EXPECT_TRUE(inside.contains(r)) << b->text().toStdString();
    // A button narrower than its size hint could cut off its caption.
    EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
  }
  clock->Tick();
  const QFontMetrics m(clock->TimePanel()->font());
  EXPECT_LE(m.horizontalAdvance(clock->TimePanel()->text()), clock->TimePanel()->contentsRect().width());
  EXPECT_LE(m.height(), clock->TimePanel()->contentsRect().height());
  EXPECT_GE(clock->TimePanel()->font().pixelSize(), 60) << "digits of a readable size";
  // Centred, frame included; the title bar's height is only guessed before
  // the window system framed the window.
  const QRect area = clock->screen()->availableGeometry();
  EXPECT_NEAR(clock->frameGeometry().center().x(), area.center().x(), 2);
  EXPECT_NEAR(clock->frameGeometry().center().y(), area.center().y(), 20);

  // Moved by the user, hidden and shown again: where the user put it.
  clock->move(clock->x() + 20, clock->y() + 10);
  // Read back and not calculated, so the comparison uses the position the window really took.
  const QPoint moved = clock->pos();
  MenuItem(clock->PopupMenu(), "Exit")->trigger();
  ShowCountdownClock(nullptr, Now());
  EXPECT_EQ(clock->pos(), moved);
}

// The preset matches the hour a fresh clock starts with, and five characters are just enough for
// minutes and seconds such as 90:30.
TEST_F(ClockWindow, StartDialogPresetAndPicture) {
  TfGetStart dialog;
  EXPECT_EQ(dialog.windowTitle(), "Enter new starting time");
  EXPECT_EQ(dialog.Edit()->Text(), "60:00");
  EXPECT_EQ(dialog.Edit()->maxLength(), 5);
}


}  // namespace ClockWindowTestFile
