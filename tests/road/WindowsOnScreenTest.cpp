// The program's windows come up wholly on the screen, frame and title bar
// included, whatever place was stored for them: the Options dialog of the
// Device menu stored with its bottom below the screen, the Channel-Setting
// window opened from the channel grid stored at 0/0 and higher than the
// screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTableView>

#include <string>

#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSetting.h"
#include "platform/RegistryStore.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace WindowsOnScreenTestFile {

using testsupport::SimLink;

QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The geometry a former run stored for the window (absolute values).
void StoreGeometry(const std::string& form, int left, int top, int width, int height) {
  platform::RegistryStore::CurrentUser().WriteValues(
      "Software\\Zorq Brevik\\Programm\\Telvano\\_NoTemplate\\" + form,
      {{"frmVersion", "2"},
       {"frmLeft", std::to_string(left)},
       {"frmTop", std::to_string(top)},
       {"frmWidth", std::to_string(width)},
       {"frmHeight", std::to_string(height)}});
}

struct Seen {
  QRect frame, client;
  bool shown = false;
};

// Looks at the window once shown and closes it with the button.
std::unique_ptr<road::WhenShown> LookAndClose(const char* name, const char* button, Seen& seen) {
  return std::make_unique<road::WhenShown>(road::Named(name), [&seen, button](QWidget* w) {
    seen.shown = true;
    seen.frame = w->frameGeometry();
    seen.client = w->geometry();
    road::ClickButton(road::FindButton(w, button));
  });
}

void ExpectWhollyOnScreen(const Seen& seen, const char* what) {
  ASSERT_TRUE(seen.shown) << what;
  EXPECT_TRUE(WorkArea().contains(seen.frame))
      << what << ": frame " << seen.frame.x() << "," << seen.frame.y() << " " << seen.frame.width() << "x"
      << seen.frame.height();
  EXPECT_LT(seen.frame.top(), seen.client.top()) << what << ": the title bar above the client area";
}

TEST(WindowsOnScreen, TheOptionsDialogStoredBelowTheScreenComesUpOnIt) {
  const QRect area = WorkArea();
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  options.BeforeStart = [&] { StoreGeometry("FEditCommParams", 40, area.bottom() - 200, 600, 450); };
  testsupport::ProgramWindow program(options);
  Seen seen;
  auto hand = LookAndClose("FEditCommParams", "&Cancel", seen);
  road::ClickMenuBar(&program.Main(), {"&Device", "&Settings"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return hand->Done(); }));
  ExpectWhollyOnScreen(seen, "Options");
  EXPECT_EQ(seen.frame.bottom(), area.bottom()) << "moved up just so far";
  EXPECT_EQ(seen.client.left(), 40) << "the stored left";
  EXPECT_EQ(program.Unexpected(), "");
}

TEST(WindowsOnScreen, TheChannelSettingWindowFromTheGridShowsItsTitleBar) {
  const QRect area = WorkArea();
  testsupport::ProgramWindowOptions options;
  options.BeforeStart = [&] { StoreGeometry("fChannelSetting", 0, 0, 500, area.height() + 200); };
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  TfMarvekMain& main = program.Main();
  road::ClickItem(main.LoggerTree(), program.Item("Channels"));
  TChannelGridFrame* grid = main.ChannelGridFrame();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return grid->isVisible() && grid->Grid()->model()->rowCount() > 0; }));
  Seen seen;
  auto hand = LookAndClose("fChannelSetting", "&Cancel", seen);
  QTableView* view = grid->Grid();
  const QModelIndex cell = view->model()->index(0, grid->ColOrder[NameCol]);
  const QPoint at = view->visualRect(cell).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return hand->Done(); }));
  ExpectWhollyOnScreen(seen, "Channel-Setting");
  EXPECT_EQ(seen.frame.top(), area.top()) << "the title bar at the top of the screen";
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace WindowsOnScreenTestFile
