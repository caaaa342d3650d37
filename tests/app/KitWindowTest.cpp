// The main window acting as kit system, offscreen, against the simulated
// logger over TCP: the found logger is shown on the kit page with a device
// page of its own, its transmit list goes to the device, and the close; an
// Apply made before the kit mode was switched on leaves the kit page its
// device pages.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

#include "app/MarvekMain.h"
#include "comm/ComPortScan.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"
#include "editors/logger/KitFrame.h"
#include "comm/BasicLogger.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"
#include "frame/ParamHandler.h"
#include "frame/ProcessExitCode.h"
#include "platform/UiService.h"
#include "tests/comm/SimFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace KitWindowTestFile {

class KitWindow : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    platform::SetUi(&ui);
    // No data folder in this account: each window says so once, at its start.
    ui.ExpectMessage("Datadirectory");
    SetPortEnumerator([] { return std::vector<TFoundPort>{}; });
    SetComPortScanWindow([](TComPortScan&) {});
    CommunicationHooks() = {};
    SetSearchSuspendCount(0);
    SetProcessExitCode(0);
    loggersim::SettingStore s;
    s.Load(simfix::Ldd("basic.LDD"));
    s.SetHexField("200", "5", 0, 0x11);
    s.SetField("200", "1", 0, "Kitkart");
    sim.AddLogger(s.PartText(0));
    port = sim.StartTcp(0);
  }
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    sim.Stop();
  }
  // The program settings: the simulator over TCP, and whether the program
  // acts as kit system from its start.
  void Settings(bool kit) {
    testsupport::WriteFile(home.Path("Telvano.Ini"),
                           "[COM]\r\nSerial Communication=0\r\nTCP Communication=1\r\nTCP IP Adresses=127.0.0.1\r\n"
                           "TCP Usage=1\r\nTCP Port=" + std::to_string(port) + "\r\nSearchAdress=17,\r\n"
                           "[User Interface]\r\nActAsKitSystem=" + (kit ? "1" : "0") + "\r\n");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  }
  static QTreeWidgetItem* LoggerItem(TfMarvekMain& main) {
    QTreeWidget* tree = main.LoggerTree();
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
      if (item->text(0) == "Kitkart") return item;
      for (int i = 0; i < item->childCount(); ++i)
        if (auto* f = walk(item->child(i))) return f;
      return nullptr;
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (auto* f = walk(tree->topLevelItem(i))) return f;
    return nullptr;
  }
  static std::string TreeText(TfMarvekMain& main) {
    std::string all;
    main.Start().Tree.ForEach([&](TTreeNode& n) { all += n.Text + "(" + std::to_string(n.Kind) + ")|"; });
    return all;
  }
  // The user selects the logger; the kit page shows with its device pages.
  static bool SelectLoggerOnTheKitPage(TfMarvekMain& main) {
    QTreeWidget* tree = main.LoggerTree();
    tree->setCurrentItem(nullptr);
    tree->setCurrentItem(LoggerItem(main));
    return testsupport::ProcessEventsUntil([&] {
      return main.Start().ActivePage == "KitSeite" && !main.KitFrame()->DeviceArray.empty();
    }, 10000);
  }

  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string&) {}};
  loggersim::LoggerSim sim;
  int port = 0;
};

TEST_F(KitWindow, TheFoundLoggerIsShownOnTheKitPage) {
  Settings(true);
  TfMarvekMain main({});
  main.show();
  TKitFrame* kit = main.KitFrame();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return LoggerItem(main) && !InSearch; }, 60000))
      << TreeText(main);
  ASSERT_TRUE(SelectLoggerOnTheKitPage(main)) << main.Start().ActivePage;
  ASSERT_EQ(kit->DeviceArray.size(), 1u);
  EXPECT_EQ(kit->PageControl->tabText(0), "Kitkart");
  EXPECT_EQ(kit->PageControl->currentIndex(), 0);
  // The device was read completely for its page; its channels are all
  // switched off, so no tile is placed automatically.
  TBasicLogger* device = kit->DeviceArray[0].Device;
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->Setting.ChannelRead);
  int on = 0;
  for (int i = 0; i < device->Channels()->Count(); ++i) on += device->Channels()->GetChannel(i)->SwitchedOn();
  EXPECT_EQ(kit->DeviceArray[0].FrameArray.size(), static_cast<std::size_t>(on));
  ASSERT_TRUE(sim.WaitUntil([&] {
    for (const auto& f : sim.ReceivedFrames())
      if (f.Command == "TL" && f.Address == 0x11) return true;
    return false;
  }, 10000));
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  main.close();
  EXPECT_TRUE(ui.Unexpected().empty()) << (ui.Unexpected().empty() ? "" : ui.Unexpected().front());
  EXPECT_EQ(CurrentLoggerSystems(), nullptr);
  EXPECT_EQ(ProcessExitCode(), 0);
}

// Every Apply asks the kit frame to refresh the tiles it shows. Made while
// the kit page showed no system, that request must not keep the page from
// building its device pages once the kit mode is switched on.
TEST_F(KitWindow, AnApplyBeforeTheKitModeLeavesTheKitPageItsDevicePages) {
  Settings(false);
  TfMarvekMain main({});
  main.show();
  TMainWindowStart& start = main.Start();
  auto channelNode = [&]() -> TTreeNode* {
    TTreeNode* found = nullptr;
    start.Tree.ForEach([&](TTreeNode& n) {
      if (!found && n.Data.Kind == TObjectKind::Channel && n.Data.Index == 0) found = &n;
    });
    return found;
  };
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return channelNode() && !InSearch; }, 60000)) << TreeText(main);
  // A renamed channel applied through the window's button.
  {
    TLoggerSystemCollection* systems = start.Comm.Systems();
    auto lock = systems->Lock();
    ResolveChannel(*systems, channelNode()->Data)->Data.Name.Name = "Drehzahl";
  }
  platform::PostWindowMessage(main.Handle(), 1046, 1000, channelNode()->Data.ToMessageArgument());
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return start.ApplyEnabled; }, 5000));
  QAction* apply = main.Action("ApplyButton");
  ASSERT_NE(apply, nullptr);
  apply->trigger();
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Drehzahl");
  EXPECT_EQ(main.KitFrame()->DeviceArray.size(), 0u);
  // The kit mode through its key, then the logger.
  auto* key = main.findChild<QShortcut*>("KitSystemKey");
  ASSERT_NE(key, nullptr);
  ui.ExpectQuestion(platform::Answer::Yes, SettingsServices().TranslatorText(3020100));
  emit key->activated();
  ASSERT_TRUE(start.Tree.ActAsKitSystem);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return LoggerItem(main) && !InSearch; }, 60000))
      << TreeText(main);
  ASSERT_TRUE(SelectLoggerOnTheKitPage(main)) << start.ActivePage;
  ASSERT_EQ(main.KitFrame()->DeviceArray.size(), 1u);
  EXPECT_EQ(main.KitFrame()->PageControl->tabText(0), "Kitkart");
  main.close();
  EXPECT_TRUE(ui.Unexpected().empty()) << (ui.Unexpected().empty() ? "" : ui.Unexpected().front());
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(CurrentLoggerSystems(), nullptr);
}

}  // namespace KitWindowTestFile
