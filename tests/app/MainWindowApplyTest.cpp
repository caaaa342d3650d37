// The main window itself against the simulated logger: a renamed channel
// (event 1000) is applied through the window's Apply button, the simulator
// holds the new name, the marks clear and Apply is disabled; a second edit
// and a close answered Yes applies and closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>

#include "comm/BasicLogger.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"
#include "tests/support/ProgramWindow.h"

namespace MainWindowApplyTestFile {

QAction* ApplyAction(TfMarvekMain& main) {
  for (QToolBar* bar : main.findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (a->text() == "Apply") return a;
  return nullptr;
}

TEST(MainWindowApply, TheWindowsApplyButtonWritesAnEditIntoTheSimulatedLogger) {
  // A data folder of its own: the window's missing-folder box is left to
  // the tests that look for it.
  testsupport::ProgramWindow program;
  TfMarvekMain& main = program.Main();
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
  EXPECT_EQ(program.Sim().Logger(0).Setting().Field("300", "4", 0), "Drehzahl");
  EXPECT_FALSE(start.ApplyEnabled);
  EXPECT_FALSE(apply->isEnabled());
  int marked = 0;
  start.Tree.ForEach([&](TTreeNode& n) { marked += n.Changed; });
  EXPECT_EQ(marked, 0);

  rename("Tempo");
  // The question before closing with changes.
  program.Ui().ExpectQuestion(platform::Answer::Yes, SettingsServices().TranslatorText(1300002));
  main.close();
  EXPECT_EQ(program.Sim().Logger(0).Setting().Field("300", "4", 0), "Tempo");
  EXPECT_TRUE(main.IsClosed());
  EXPECT_EQ(CurrentLoggerSystems(), nullptr) << "the window closed";
  EXPECT_EQ(program.Unexpected(), "");
  EXPECT_EQ(program.Ui().Pending(), 0u);
}

}  // namespace MainWindowApplyTestFile
