// The main window itself, offscreen, against the simulated logger over TCP:
// the first panel, the logger in the tree view, the pages that selecting
// its nodes shows, a posted change marking the node, and the close with
// the layout written.
#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QTreeWidget>

#include "app/MarvekMain.h"
#include "comm/ComPortScan.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/ReSearch.h"
#include "frame/ParamHandler.h"
#include "frame/ProcessExitCode.h"
#include "platform/UiService.h"
#include "tests/comm/SimFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace MainWindowSmokeTestFile {


QTreeWidgetItem* FindItem(QTreeWidget* tree, const std::function<bool(QTreeWidgetItem*)>& pred) {
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
    if (pred(item)) return item;
    for (int i = 0; i < item->childCount(); ++i)
      if (auto* f = walk(item->child(i))) return f;
    return nullptr;
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (auto* f = walk(tree->topLevelItem(i))) return f;
  return nullptr;
}

int KindOf(QTreeWidgetItem* item) { return item->data(0, Qt::UserRole + 1).toInt(); }


TEST(MainWindowSmoke, TheSimulatedLoggerOverTcp) {
  apptest::ProcessStateGuard restore;
  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string&) {}};
  platform::SetUi(&ui);
  // No data folder in this account: the window says so once, at its start.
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
    s.SetField("200", "1", 0, "Simkart");
    sim.AddLogger(s.PartText(0));
  }
  const int port = sim.StartTcp(0);
  testsupport::WriteFile(home.Path("Telvano.Ini"),
                         "[COM]\r\nSerial Communication=0\r\nTCP Communication=1\r\nTCP IP Adresses=127.0.0.1\r\n"
                         "TCP Usage=1\r\nTCP Port=" + std::to_string(port) + "\r\nSearchAdress=17,\r\n");
  ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  {
    TfMarvekMain main({});
    main.show();
    QTreeWidget* tree = main.LoggerTree();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] {
      auto* logger = FindItem(tree, [](QTreeWidgetItem* i) { return KindOf(i) == 39; });
      return logger && FindItem(tree, [](QTreeWidgetItem* i) { return i->text(0).startsWith("01 "); });
    }, 60000));
    EXPECT_EQ(main.Start().StatusPanels[0].substr(0, 14), "Full LogIn TCP");
    QTreeWidgetItem* logger = FindItem(tree, [](QTreeWidgetItem* i) { return KindOf(i) == 39; });
    EXPECT_EQ(logger->text(0), "Simkart");

    // The program selects the logger it found; its page follows when the
    // change it posted is handled, a turn of the loop after the tree shows.
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.Start().ActivePage == "LoggerSeite"; }, 60000));
    EXPECT_EQ(tree->currentItem(), logger);

    // Selecting nodes switches the pages.
    tree->setCurrentItem(logger);
    EXPECT_EQ(main.Start().ActivePage, "LoggerSeite");
    EXPECT_NE(main.LoggerSettingFrame()->Logger, nullptr);
    QTreeWidgetItem* channel = FindItem(tree, [](QTreeWidgetItem* i) { return i->text(0).startsWith("01 "); });
    tree->setCurrentItem(channel);
    EXPECT_EQ(main.Start().ActivePage, "EinzelKanalSeite");
    EXPECT_NE(main.ChannelSettFrame()->Channel, nullptr);
    tree->setCurrentItem(channel->parent());
    EXPECT_EQ(main.Start().ActivePage, "KanalGruppenSeite");
    EXPECT_FALSE(main.ChannelGridFrame()->Puffer.empty());
    EXPECT_EQ(main.ChannelGridFrame()->ColOrder, GridColumnOrder(ParseGridColumns(kDefaultGridColumns)));

    // A posted change marks the channel's node and its ancestors and enables Apply.
    tree->setCurrentItem(channel);
    platform::PostWindowMessage(main.Handle(), 1046, 1000, 0);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.Start().ApplyEnabled; }, 5000));
    channel = FindItem(tree, [](QTreeWidgetItem* i) { return i->text(0).startsWith("01 "); });
    for (QTreeWidgetItem* i = channel; i; i = i->parent()) EXPECT_TRUE(i->font(0).bold()) << i->text(0).toStdString();

    // The close: No keeps the settings unwritten; the layout is saved.
    ui.ExpectQuestion(platform::Answer::No, "Text 1300002");
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !InSearch; }, 60000));
    main.close();
    EXPECT_TRUE(ui.Unexpected().empty()) << (ui.Unexpected().empty() ? "" : ui.Unexpected().front());
    EXPECT_EQ(CurrentLoggerSystems(), nullptr);
    EXPECT_EQ(ProcessExitCode(), 0);
    bool written = false;
    for (const auto& f : sim.ReceivedFrames()) written = written || f.Command == "WS" || f.Command == "SW";
    EXPECT_FALSE(written);
  }
  EXPECT_NE(ParamHandler->IniFile->ReadString("Appearance", "Splitter", ""), "");
  EXPECT_EQ(ParamHandler->IniFile->ReadString("Appearance", "ShowDeviceGraphic", ""), "0");
  delete ParamHandler;
  ParamHandler = nullptr;
  CommunicationHooks() = {};
  SetComPortScanWindow({});
  SetPortEnumerator({});
  sim.Stop();
  platform::SetUi(nullptr);
}

// The same window against the simulated logger on a pseudo-terminal as
// serial port 7: the logger found, the single-channel page, the name
// field's next-channel key, the polling button closing and reopening the
// port, and the close.
TEST(MainWindowSmoke, TheSimulatedLoggerOverAPseudoTerminal) {
  apptest::ProcessStateGuard restore;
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
    s.SetField("200", "1", 0, "Ptykart");
    sim.AddLogger(s.PartText(0));
  }
  simfix::MapPort(7, sim.StartPty());
  testsupport::WriteFile(home.Path("Telvano.Ini"),
                         "[COM]\r\nSerial Communication=1\r\nTCP Communication=0\r\nWINCOM_PORT=7\r\n"
                         "WINCOMBAUD7=115200\r\nCHARSENDDELAY=0\r\nSearchAdress=17,\r\n");
  int fruitless = 0;  // a pass that found nothing asks no question here
  SetAskReSearchAnswer([&](bool&, bool&, bool&, bool) {
    ++fruitless;
    return false;
  });
  ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  {
    TfMarvekMain main({});
    main.show();
    QTreeWidget* tree = main.LoggerTree();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] {
      auto* logger = FindItem(tree, [](QTreeWidgetItem* i) { return KindOf(i) == 39; });
      return logger && FindItem(tree, [](QTreeWidgetItem* i) { return i->text(0).startsWith("02 "); });
    }, 60000)) << [&] {
      std::string all;
      main.Start().Tree.ForEach([&](TTreeNode& n) { all += n.Text + "|"; });
      return all + " panel " + main.Start().StatusPanels[0];
    }();
    EXPECT_EQ(main.Start().StatusPanels[0].substr(0, 17), "Full LogIn on COM") << main.Start().StatusPanels[0];
    QTreeWidgetItem* logger = FindItem(tree, [](QTreeWidgetItem* i) { return KindOf(i) == 39; });
    EXPECT_EQ(logger->text(0), "Ptykart");
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !InSearch; }, 60000));

    QTreeWidgetItem* channel = FindItem(tree, [](QTreeWidgetItem* i) { return i->text(0).startsWith("01 "); });
    tree->setCurrentItem(channel);
    EXPECT_EQ(main.Start().ActivePage, "EinzelKanalSeite");
    // The name field's key: the next channel node.
    platform::SendWindowMessage(main.Handle(), 1046, 2001, 0);
    ASSERT_NE(main.Start().Tree.Selected, nullptr);
    EXPECT_EQ(main.Start().Tree.Selected->Text.substr(0, 3), "02 ");
    EXPECT_EQ(main.Start().ActivePage, "EinzelKanalSeite");

    // The polling button releases the port and takes it again.
    QAction* poll = main.Action("PollButton");
    ASSERT_NE(poll, nullptr);
    ASSERT_TRUE(main.Start().Comm.PollingRunning());
    poll->trigger();
    EXPECT_FALSE(main.Start().Comm.PollingRunning());
    EXPECT_FALSE(poll->isChecked());
    poll->trigger();
    EXPECT_TRUE(main.Start().Comm.PollingRunning());
    EXPECT_TRUE(poll->isChecked());

    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !InSearch; }, 60000));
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
  SetPortMap({});
  SetAskReSearchAnswer({});
  sim.Stop();
  platform::SetUi(nullptr);
}

}  // namespace MainWindowSmokeTestFile
