// The main window acting as kit system, offscreen, against the simulated
// logger over TCP: the found logger is shown on the kit page with a device
// page of its own, its transmit list goes to the device, and the close.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTreeWidget>

#include "app/MarvekMain.h"
#include "comm/ComPortScan.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"
#include "editors/logger/KitFrame.h"
#include "comm/BasicLogger.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "frame/ParamHandler.h"
#include "frame/ProcessExitCode.h"
#include "platform/UiService.h"
#include "tests/comm/SimFixture.h"
#include "tests/support/TestSupport.h"

namespace KitWindowTestFile {

TEST(KitWindow, TheFoundLoggerIsShownOnTheKitPage) {
  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string&) {}};
  platform::SetUi(&ui);
  ui.ExpectMessage("Datadirectory");
  SetPortEnumerator([] { return std::vector<TFoundPort>{}; });
  SetComPortScanWindow([](TComPortScan&) {});
  CommunicationHooks() = {};
  SetSearchSuspendCount(0);
  SetProcessExitCode(0);
  loggersim::LoggerSim sim;
  {
    loggersim::SettingStore s;
    s.Load(simfix::Ldd("basic.LDD"));
    s.SetHexField("200", "5", 0, 0x11);
    s.SetField("200", "1", 0, "Kitkart");
    sim.AddLogger(s.PartText(0));
  }
  const int port = sim.StartTcp(0);
  testsupport::WriteFile(home.Path("Telvano.Ini"),
                         "[COM]\r\nSerial Communication=0\r\nTCP Communication=1\r\nTCP IP Adresses=127.0.0.1\r\n"
                         "TCP Usage=1\r\nTCP Port=" + std::to_string(port) + "\r\nSearchAdress=17,\r\n"
                         "[User Interface]\r\nActAsKitSystem=1\r\n");
  ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  {
    TfMarvekMain main({});
    main.show();
    TKitFrame* kit = main.KitFrame();
    QTreeWidget* tree = main.LoggerTree();
    auto loggerItem = [&]() -> QTreeWidgetItem* {
      for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == "Kitkart") return tree->topLevelItem(i);
      return nullptr;
    };
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return loggerItem() && !InSearch; }, 60000)) << [&] {
      std::string all;
      main.Start().Tree.ForEach([&](TTreeNode& n) { all += n.Text + "(" + std::to_string(n.Kind) + ")|"; });
      return all;
    }();
    // The user selects the logger.
    tree->setCurrentItem(nullptr);
    tree->setCurrentItem(loggerItem());
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] {
      return main.Start().ActivePage == "KitSeite" && !kit->DeviceArray.empty();
    }, 10000)) << main.Start().ActivePage;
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
  delete ParamHandler;
  ParamHandler = nullptr;
  CommunicationHooks() = {};
  SetComPortScanWindow({});
  SetPortEnumerator({});
  sim.Stop();
  platform::SetUi(nullptr);
}

}  // namespace KitWindowTestFile
