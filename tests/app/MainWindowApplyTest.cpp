// The main window itself against the simulated logger: a renamed channel
// (event 1000) is applied through the window's Apply button, the simulator
// holds the new name, the marks clear and Apply is disabled; a second edit
// and a close answered Yes applies and closes.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QToolBar>
#include <QTreeWidget>

#include "app/MainCommands.h"
#include "app/MarvekMain.h"
#include "comm/BasicLogger.h"
#include "comm/ComPortScan.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "frame/ProcessExitCode.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/comm/SimFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace MainWindowApplyTestFile {


QAction* ApplyAction(TfMarvekMain& main) {
  for (QToolBar* bar : main.findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (a->text() == "Apply") return a;
  return nullptr;
}


TEST(MainWindowApply, TheWindowsApplyButtonWritesAnEditIntoTheSimulatedLogger) {
  apptest::ProcessStateGuard restore;
  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string&) {}};
  platform::SetUi(&ui);
  // A data folder of its own: the window's missing-folder box is left to
  // the tests that look for it.
  std::filesystem::create_directories(home.Path("measure"));
  std::filesystem::create_directories(home.Path("system"));
  testsupport::WriteFile(home.Path("data/Telvano/Mivo.ini"), "[ALL]\r\nDATA_DRV=" + home.Path("measure") +
                                                               "\r\nSystem_DRV=" + home.Path("system") + "\r\n");
  TTranslator* previousTranslator = Translator;
  Translator = new TTranslator("Telvano");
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
    TMainWindowStart& start = main.Start();
    auto channelNode = [&]() -> TTreeNode* {
      TTreeNode* found = nullptr;
      start.Tree.ForEach([&](TTreeNode& n) {
        if (!found && n.Data.Kind == TObjectKind::Channel && n.Data.Index == 0) found = &n;
      });
      return found;
    };
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return channelNode() != nullptr; }, 60000));
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !InSearch; }, 60000));
    auto rename = [&](const std::string& name) {
      TLoggerSystemCollection* systems = start.Comm.Systems();
      {
        auto lock = systems->Lock();
        ResolveChannel(*systems, channelNode()->Data)->Data.Name.Name = name;
      }
      platform::PostWindowMessage(main.Handle(), 1046, 1000, channelNode()->Data.ToMessageArgument());
      ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return start.ApplyEnabled; }, 5000));
    };
    rename("Drehzahl");
    QAction* apply = ApplyAction(main);
    ASSERT_NE(apply, nullptr);
    EXPECT_TRUE(apply->isEnabled());
    apply->trigger();
    EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Drehzahl");
    EXPECT_FALSE(start.ApplyEnabled);
    EXPECT_FALSE(apply->isEnabled());
    int marked = 0;
    start.Tree.ForEach([&](TTreeNode& n) { marked += n.Changed; });
    EXPECT_EQ(marked, 0);

    rename("Tempo");
    ui.ExpectQuestion(platform::Answer::Yes, "");  // the question before closing with changes
    main.close();
    EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Tempo");
    EXPECT_EQ(CurrentLoggerSystems(), nullptr) << "the window closed";
    EXPECT_TRUE(ui.Unexpected().empty()) << (ui.Unexpected().empty() ? "" : ui.Unexpected().front());
  }
  delete ParamHandler;
  ParamHandler = nullptr;
  delete Translator;
  Translator = previousTranslator;
  CommunicationHooks() = {};
  SetComPortScanWindow({});
  SetPortEnumerator({});
  sim.Stop();
  platform::SetUi(nullptr);
}

}  // namespace MainWindowApplyTestFile
