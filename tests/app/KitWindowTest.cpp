// The main window acting as kit system, offscreen, against the simulated
// logger over TCP: the found logger is shown on the kit page with a device
// page of its own, its transmit list goes to the device, and the close; an
// Apply made before the kit mode was switched on leaves the kit page its
// device pages.
#include <gtest/gtest.h>

#include <QAction>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>

#include "comm/BasicLogger.h"
#include "editors/logger/KitFrame.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"
#include "tests/support/ProgramWindow.h"

namespace KitWindowTestFile {

class KitWindow : public ::testing::Test {
 protected:
  // The program as it starts with the simulator over TCP, acting as kit
  // system from its start or not. No data folder in this account: each
  // window says so once, at its start.
  testsupport::ProgramWindow& Start(bool kit) {
    testsupport::ProgramWindowOptions options;
    options.DataFolder = false;
    loggersim::SettingStore s;
    s.Load(simfix::Ldd("basic.LDD"));
    s.SetHexField("200", "5", 0, 0x11);
    s.SetField("200", "1", 0, "Kitkart");
    options.Loggers.push_back(s.PartText(0));
    options.ExtraIni = std::string("[User Interface]\r\nActAsKitSystem=") + (kit ? "1" : "0") + "\r\n";
    program = std::make_unique<testsupport::ProgramWindow>(options);
    return *program;
  }
  QTreeWidgetItem* LoggerItem() const {
    return program->FindItem([](QTreeWidgetItem* i) { return i->text(0) == "Kitkart"; });
  }
  std::string TreeText() {
    std::string all;
    program->Start().Tree.ForEach([&](TTreeNode& n) { all += n.Text + "(" + std::to_string(n.Kind) + ")|"; });
    return all;
  }
  // The user selects the logger; the kit page shows with its device pages.
  bool SelectLoggerOnTheKitPage() {
    TfMarvekMain& main = program->Main();
    QTreeWidget* tree = main.LoggerTree();
    tree->setCurrentItem(nullptr);
    tree->setCurrentItem(LoggerItem());
    return testsupport::ProcessEventsUntil([&] {
      return main.Start().ActivePage == "KitSeite" && !main.KitFrame()->DeviceArray.empty();
    }, 10000);
  }

  std::unique_ptr<testsupport::ProgramWindow> program;
};

TEST_F(KitWindow, TheFoundLoggerIsShownOnTheKitPage) {
  testsupport::ProgramWindow& p = Start(true);
  TfMarvekMain& main = p.Main();
  TKitFrame* kit = main.KitFrame();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return LoggerItem() && !InSearch; }, 60000)) << TreeText();
  ASSERT_TRUE(SelectLoggerOnTheKitPage()) << main.Start().ActivePage;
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
  ASSERT_TRUE(p.Sim().WaitUntil([&] {
    for (const auto& f : p.Sim().ReceivedFrames())
      if (f.Command == "TL" && f.Address == 0x11) return true;
    return false;
  }, 10000));
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  main.close();
  EXPECT_TRUE(main.IsClosed());
  EXPECT_EQ(p.Unexpected(), "");
  EXPECT_EQ(CurrentLoggerSystems(), nullptr);
  EXPECT_EQ(ProcessExitCode(), 0);
}

// Every Apply asks the kit frame to refresh the tiles it shows. Made while
// the kit page showed no system, that request must not keep the page from
// building its device pages once the kit mode is switched on.
TEST_F(KitWindow, AnApplyBeforeTheKitModeLeavesTheKitPageItsDevicePages) {
  testsupport::ProgramWindow& p = Start(false);
  TfMarvekMain& main = p.Main();
  TMainWindowStart& start = main.Start();
  auto channelNode = [&]() -> TTreeNode* {
    TTreeNode* found = nullptr;
    start.Tree.ForEach([&](TTreeNode& n) {
      if (!found && n.Data.Kind == TObjectKind::Channel && n.Data.Index == 0) found = &n;
    });
    return found;
  };
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return channelNode() && !InSearch; }, 60000)) << TreeText();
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
  EXPECT_EQ(p.Sim().Logger(0).Setting().Field("300", "4", 0), "Drehzahl");
  EXPECT_EQ(main.KitFrame()->DeviceArray.size(), 0u);
  // The kit mode through its key, then the logger.
  auto* key = main.findChild<QShortcut*>("KitSystemKey");
  ASSERT_NE(key, nullptr);
  p.Ui().ExpectQuestion(platform::Answer::Yes, SettingsServices().TranslatorText(3020100));
  emit key->activated();
  ASSERT_TRUE(start.Tree.ActAsKitSystem);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return LoggerItem() && !InSearch; }, 60000)) << TreeText();
  ASSERT_TRUE(SelectLoggerOnTheKitPage()) << start.ActivePage;
  ASSERT_EQ(main.KitFrame()->DeviceArray.size(), 1u);
  EXPECT_EQ(main.KitFrame()->PageControl->tabText(0), "Kitkart");
  main.close();
  EXPECT_TRUE(main.IsClosed());
  EXPECT_EQ(p.Unexpected(), "");
  EXPECT_EQ(p.Ui().Pending(), 0u);
  EXPECT_EQ(CurrentLoggerSystems(), nullptr);
}

}  // namespace KitWindowTestFile
