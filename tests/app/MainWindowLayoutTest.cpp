// The layout the main window keeps from one start to the next: the window
// is built as the program builds it, in one private home for all starts, so
// each start finds the geometry and layout the previous one stored.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSplitter>

#include "app/MainWindowStart.h"
#include "app/MarvekMain.h"
#include "app/ProgramStart.h"
#include "app/ProgramWindows.h"
#include "comm/ComPortScan.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "frame/ProcessExitCode.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"
#include "tests/app/ProcessState.h"
#include "tests/support/TestSupport.h"

namespace MainWindowLayoutTestFile {


class MainWindowLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetExecutablePathForTesting(std::string(TELVANO_BIN_DIR) + "/telvano");
    platform::SetUi(&ui);
    SetPortEnumerator([] { return std::vector<TFoundPort>{}; });
    SetComPortScanWindow([](TComPortScan&) {});
    SetSearchSuspendCount(0);
    SetProcessExitCode(0);
    const std::string programData = home.Path("data/Telvano/");
    std::filesystem::create_directories(home.Path("measure"));
    std::filesystem::create_directories(home.Path("system"));
    testsupport::WriteFile(programData + "Mivo.ini", "[ALL]\r\nSPRACHE=Englisch\r\nDATA_DRV=" + home.Path("measure/") +
                                                         "\r\nSystem_DRV=" + home.Path("system/") + "\r\n");
    // No link: the starts find no logger and ask nothing.
    testsupport::WriteFile(programData + "telvano.Ini",
                           "[COM]\r\nSerial Communication=0\r\nTCP Communication=0\r\n");
  }
  void TearDown() override {
    SetComPortScanWindow({});
    SetPortEnumerator({});
    platform::SetExecutablePathForTesting("");
    EXPECT_TRUE(ui.Unexpected().empty()) << (ui.Unexpected().empty() ? "" : ui.Unexpected().front());
  }

  // One start of the program: shown, activated, `during` run, closed by
  // the user (which stores the layout and the geometry). Gives the tree
  // width the window showed once it was activated.
  int Start(const std::function<void(TfMarvekMain&)>& during) {
    MainUnitInitialization();
    int shown = -1;
    {
      auto windows = CreateProgramWindows({});
      TfMarvekMain& main = *windows->Main;
      main.show();
      EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return !main.Start().First && main.Start().Initialized; }));
      // The activation's turn of the loop has passed.
      QCoreApplication::processEvents();
      auto* splitter = main.findChild<QSplitter*>();
      shown = splitter->sizes().value(0);
      during(main);
      EXPECT_TRUE(testsupport::ProcessEventsUntil([] { return !InSearch; }));
      main.close();
      EXPECT_TRUE(main.IsClosed());
    }
    MainUnitFinalization();
    return shown;
  }

  apptest::ProcessStateGuard restore;
  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string&) {}};
};

// The stored tree width was applied while the window still had its first
// size and then stretched with the window to its stored geometry, so the
// tree grew at every start.
TEST_F(MainWindowLayout, TheTreeWidthStaysAsStoredOverRestartsNotGrowingWithTheStoredGeometry) {
  Start([](TfMarvekMain& main) {
    // A window wider than its first size (stored as its geometry) with a
    // tree the user made 180 wide; both fit on the smallest screen a test
    // meets (800 px), and the pages keep their minimum width beside the tree.
    main.resize(760, 540);
    QCoreApplication::processEvents();
    auto* splitter = main.findChild<QSplitter*>();
    QList<int> sizes = splitter->sizes();
    const int total = sizes[0] + sizes[1];
    sizes[0] = 180;
    sizes[1] = total - 180;
    splitter->setSizes(sizes);
    ASSERT_EQ(splitter->sizes().value(0), 180);
  });
  for (int start = 2; start <= 4; ++start) {
    int width = 0;
    const int shown = Start([&](TfMarvekMain& main) { width = main.width(); });
    EXPECT_EQ(width, 760) << "start " << start;
    EXPECT_EQ(shown, 180) << "start " << start;
  }
  // Maximised later (the stored state, or by the user), the window gives
  // its new width to the pages; the tree keeps its width, and so does the
  // next start.
  Start([](TfMarvekMain& main) {
    main.resize(790, 580);
    QCoreApplication::processEvents();
    EXPECT_EQ(main.findChild<QSplitter*>()->sizes().value(0), 180);
  });
  EXPECT_EQ(Start([](TfMarvekMain&) {}), 180);
}

}  // namespace MainWindowLayoutTestFile
