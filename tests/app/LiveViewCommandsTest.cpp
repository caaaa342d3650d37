// The main window's live-view commands: the menu tags are taken, a
// dashboard without a logger says so, and the countdown clock docks into
// the notebook's page and floats out again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "app/LiveViewCommands.h"
#include "app/MainCommands.h"
#include "app/MainWindowStart.h"
#include "frame/ParamHandler.h"
#include "live/forms/Clock.h"
#include "platform/UiService.h"
#include "platform/WindowMessages.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace LiveViewCommandsTestFile {

// Checks that live-view commands work through WireLiveViews with no logger present, then moves one
// clock widget between a page layout and its own window. The first test runs a menu command
// against a scripted UI. The second follows a single TfClock pointer through dock, undock, show
// and dock again, so each step has to reuse the widget instead of building a new one. That clock
// is process-wide state, so it is closed before its owner goes.
TEST(LiveViewCommands, MenuTagsAreTakenOnceAndADashboardWithoutALoggerSaysSo) {
  apptest::ProcessStateGuard restore;
  testsupport::TempHome home;
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  // The window only lends its handle to TMainWindowStart; its handler answers 0 to every message.
  auto window = std::make_unique<platform::MessageWindow>("TestLiveViews", [](const platform::WindowMessage&) { return 0; });
  TMainWindowStart start{window->Handle(), {}};
  TMainCommands commands{start};
  WireLiveViews(commands, start, nullptr);
  for (int tag : {4001, 4002, 4004, 4006, 40031, 40032, 4007000, 4008, 5008})
    EXPECT_TRUE(commands.Menu.Registered(tag)) << tag;
  // The message is scripted before the command runs. Afterwards Pending at 0 shows it was used up,
  // and an empty Unexpected shows nothing else was said.
  ui.ExpectMessage("2500001");
  EXPECT_TRUE(commands.Menu.MenuCommand(4007000));
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST(LiveViewCommands, TheCountdownClockDocksIntoThePageAndFloatsOutAgain) {
  apptest::ProcessStateGuard restore;
  testsupport::TempHome home;
  ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  {
    // The inner block ends the widgets' lives before ParamHandler is deleted; page goes with owner
    // as its Qt child.
    QWidget owner;
    auto* page = new QWidget(&owner);
    new QVBoxLayout(page);
    owner.resize(400, 300);
    page->resize(400, 300);
    owner.show();
    DockCountdownClock(&owner, page);
    TfClock* clock = CountdownClockWindow();
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->parentWidget(), page);
    EXPECT_FALSE(clock->isWindow());
    EXPECT_TRUE(clock->isVisible());
    EXPECT_EQ(page->layout()->indexOf(clock), 0);
    UndockCountdownClock(&owner);
    EXPECT_EQ(clock->parentWidget(), &owner);
    // A Qt widget can have a parent and still be a top-level window, so the parent and the window
    // state are checked separately.
    EXPECT_TRUE(clock->isWindow());
    EXPECT_FALSE(clock->isVisible());
    EXPECT_EQ(page->layout()->indexOf(clock), -1);
    // Shown as a window again: at its opening size, centred over its owner.
    EXPECT_EQ(ShowCountdownClock(&owner), clock);
    EXPECT_EQ(clock->size(), clock->OpeningSize());
    EXPECT_NEAR(clock->frameGeometry().center().x(), owner.frameGeometry().center().x(), 2);
    EXPECT_NEAR(clock->frameGeometry().center().y(), owner.frameGeometry().center().y(), 20);
    clock->hide();
    // Docked again: the same window.
    DockCountdownClock(&owner, page);
    EXPECT_EQ(CountdownClockWindow(), clock);
    CloseCountdownClock();
  }
  delete ParamHandler;
  ParamHandler = nullptr;
}

}  // namespace LiveViewCommandsTestFile
