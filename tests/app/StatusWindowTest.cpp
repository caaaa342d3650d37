/*
 * Checks the status window at two levels: first the state kept by the free functions with no
 * widget behind them, then the real TAnzeige window that those same functions drive once widget
 * services are installed. WidgetStatusWindow does the installing, so it has to be created before a
 * window is opened, and it closes the window before putting the previous services back. The
 * remaining tests cover what happens around the window: message boxes shown while it is open, and
 * minimising it together with the application. State and services are global, so a test that left
 * a window open without cleaning up would affect the next.
 */
#include "frame/widgets/StatusWindowForm.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/MessageBoxes.h"
#include "frame/StatusWindow.h"
#include "platform/UiService.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace StatusWindowTestFile {


// The widget status window for one test, without the widget message boxes
// (a modal box would wait for a user).
class WidgetStatusWindow {
 public:
  // Remembers the services that were installed before, so that tests can be run in any order.
  WidgetStatusWindow() : previous_(FrameWidgets()) { InstallFrameWidgets(&frame_); }
  // The window is closed while frame_ is still installed and alive; only then is the pointer to it
  // replaced.
  ~WidgetStatusWindow() {
    CloseStatusWindow();
    InstallFrameWidgets(previous_);
  }
  // Looks the window up among the application's top-level widgets and gives null when there is
  // none, so callers check the result before using it.
  TAnzeige* Window() const {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* a = dynamic_cast<TAnzeige*>(w)) return a;
    }
    return nullptr;
  }

 private:
  TFrameWidgets* previous_;
  TQtFrameWidgets frame_;
};

// Counts what is really on screen: a label inside a hidden window does not count as visible.
int VisibleLabels(TAnzeige* a) {
  int n = 0;
  for (QLabel* l : a->findChildren<QLabel*>()) n += l->isVisible() ? 1 : 0;
  return n;
}


TEST(StatusWindow, StateRulesWithoutDisplay) {
  OpenStatusWindow("Reading", 12);
  EXPECT_TRUE(IsStatusWindowOpen());
  EXPECT_EQ(StatusWindowState().Anzahl, 8) << "at most eight lines";
  ShowStatusLine(1, "first");
  ShowStatusLine(0, "ignored");
  ShowStatusLine(9, "ignored");
  EXPECT_EQ(StatusWindowState().Lines[0], "first");
  HideStatusWindow();
  // Text set while the window is hidden is discarded; restoring brings back "first", not
  // "changed".
  ShowStatusLine(1, "changed");
  RestoreStatusWindow();
  EXPECT_EQ(StatusWindowState().Lines[0], "first") << "remembered lines come back";
  CloseStatusWindow();
  EXPECT_FALSE(IsStatusWindowOpen());
  ShowStatusLine(1, "no window: nothing happens");

  OpenProgressWindow("Packing");
  SetProgressPercent(150);
  EXPECT_EQ(StatusWindowState().ProgressPosition, 49) << "150 mod 101";
  SetProgressMax(0);
  SetProgressValue(80);
  EXPECT_EQ(StatusWindowState().ProgressPosition, 49) << "maximum 0 changes nothing";
  // With a maximum of 4, two steps give 2 * 100 / 4 = 50. The steps count from zero, neither from
  // the position 49 nor from the ignored value 80.
  SetProgressMax(4);
  StepProgress();
  StepProgress();
  EXPECT_EQ(StatusWindowState().ProgressPosition, 50);
  CloseProgressWindow();
  EXPECT_FALSE(IsStatusWindowOpen());
}

TEST(StatusWindow, WindowShowsLinesProgressAndCancel) {
  WidgetStatusWindow widgets;
  OpenStatusWindowWithButton("Download", 3);
  ShowStatusLine(2, "Bank 1 of 4");
  TAnzeige* a = widgets.Window();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(a->windowTitle(), "Download");
  EXPECT_EQ(VisibleLabels(a), 3);
  auto labels = a->findChildren<QLabel*>();
  EXPECT_EQ(labels[1]->text(), "Bank 1 of 4");
  const QImage image = a->grab().toImage();
  EXPECT_EQ(image.height(), a->height());
  EXPECT_GE(a->height(), 3 * 28 + 8) << "lines × 28 + 8, plus the button row";

  // The flag is a global that the window's button sets, so it is reset before the click.
  StatusCancelPressed = false;
  a->findChild<QPushButton*>()->click();
  EXPECT_TRUE(StatusCancelPressed);
  OpenStatusWindow("Again", 2);  // the same window is reused and the flag stays
  EXPECT_EQ(widgets.Window(), a);
  CloseStatusWindow();
  // Closing clears the flag, while opening again does not. Code that wants to know about a cancel
  // has to read it before closing.
  EXPECT_FALSE(StatusCancelPressed);

  OpenProgressBarWindow("Packing");
  SetProgressPercent(150);
  TAnzeige* p = widgets.Window();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->findChild<QProgressBar*>()->value(), 49);
  EXPECT_EQ(p->size(), QSize(TAnzeige::kProgressWidth + 20, TAnzeige::kProgressHeight + 20));
}

TEST(StatusWindow, MessageBoxesTellTheStatusWindowToStayBehind) {
  WidgetStatusWindow widgets;
  OpenStatusWindow("Busy", 1);
  ShowStatusLine(1, "working");
  TAnzeige* a = widgets.Window();
  ASSERT_NE(a, nullptr);

  // A UI service that looks at the status window while its box is up.
  struct Watching : platform::UiService {
    TAnzeige* a;
    bool activeDuringBox = false;
    void ShowMessage(const std::string&, platform::MessageKind, const std::string&) override {
      // Pending events are handled before the flag is read, so that a change which is only queued
      // is seen too. The same is done again after the box.
      QCoreApplication::processEvents();
      activeDuringBox = a->MessageBoxActive();
    }
    platform::Answer Ask(const std::string&, platform::QuestionKind, platform::Answer d,
                         const std::string&) override {
      return d;
    }
  } ui;
  // ShowMessage uses this pointer, so it is set before the box is shown.
  ui.a = a;
  platform::ScopedUi scoped(ui);
  ShowMessageHidingStatus("Careful!");
  EXPECT_TRUE(ui.activeDuringBox);
  QCoreApplication::processEvents();
  EXPECT_FALSE(a->MessageBoxActive()) << "after the box the window may come to the top again";
}

TEST(MessageBoxes, PlacedDialogsAnswerThroughTheUiService) {
  platform::ScriptedUi ui;
  // The answers are given in the order of the calls, and the expected text need only be a part of
  // the question: "Delete" matches "Delete the bank?".
  ui.ExpectQuestion(platform::Answer::No, "Delete").ExpectQuestion(platform::Answer::Yes, "Store").ExpectMessage("Done");
  platform::ScopedUi scoped(ui);
  EXPECT_FALSE(AskYesNoOverForm(nullptr, "Delete the bank?"));
  // The scripted Yes comes back as the dialog result mrYes, whereas AskYesNoOverForm turns its
  // answer into a bool.
  EXPECT_EQ(PlacedMessageDialog(nullptr, "Store it?", mtConfirmation, mbYes | mbNo, 0), mrYes);
  ShowInfoOverMainForm("Done");
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST(StatusWindow, MinimisingItMinimisesTheApplication) {
  WidgetStatusWindow widgets;
  QWidget main;
  main.show();
  OpenStatusWindow("Work", 1);
  TAnzeige* a = widgets.Window();
  ASSERT_NE(a, nullptr);
  // Adds the minimised bit and keeps the other state bits; the check on the main window likewise
  // looks at that one bit only.
  a->setWindowState(a->windowState() | Qt::WindowMinimized);
  EXPECT_TRUE(main.windowState() & Qt::WindowMinimized);
}

}  // namespace StatusWindowTestFile
