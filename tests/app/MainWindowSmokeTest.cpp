// The main window itself, offscreen, against the simulated logger over TCP:
// the first panel, the logger in the tree view, the pages that selecting
// its nodes shows, a posted change marking the node, and the close with
// the layout written.
#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QTreeWidget>

#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/ReSearch.h"
#include "settings/SettingsServices.h"
#include "tests/support/ProgramWindow.h"

namespace MainWindowSmokeTestFile {

int KindOf(QTreeWidgetItem* item) { return item->data(0, Qt::UserRole + 1).toInt(); }

bool IsLogger(QTreeWidgetItem* i) { return KindOf(i) == 39; }

TEST(MainWindowSmoke, TheSimulatedLoggerOverTcp) {
  testsupport::ProgramWindowOptions options;
  // No data folder in this account: the window says so once, at its start.
  options.DataFolder = false;
  testsupport::ProgramWindow program(options);
  TfMarvekMain& main = program.Main();
  platform::ScriptedUi& ui = program.Ui();
  QTreeWidget* tree = main.LoggerTree();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.FindItem(IsLogger) && program.Item("01 "); }, 60000));
  EXPECT_EQ(main.Start().StatusPanels[0].substr(0, 14), "Full LogIn TCP");
  QTreeWidgetItem* logger = program.FindItem(IsLogger);
  EXPECT_EQ(logger->text(0), "Simkart");

  // The program selects the logger it found; its page follows when the
  // change it posted is handled, a turn of the loop after the tree shows.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.Start().ActivePage == "LoggerSeite"; }, 60000));
  EXPECT_EQ(tree->currentItem(), logger);

  // Selecting nodes switches the pages.
  tree->setCurrentItem(logger);
  EXPECT_EQ(main.Start().ActivePage, "LoggerSeite");
  EXPECT_NE(main.LoggerSettingFrame()->Logger, nullptr);
  QTreeWidgetItem* channel = program.Item("01 ");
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
  channel = program.Item("01 ");
  for (QTreeWidgetItem* i = channel; i; i = i->parent()) EXPECT_TRUE(i->font(0).bold()) << i->text(0).toStdString();

  // The close: No keeps the settings unwritten; the layout is saved.
  ui.ExpectQuestion(platform::Answer::No, SettingsServices().TranslatorText(1300002));
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !InSearch; }, 60000));
  main.close();
  EXPECT_TRUE(main.IsClosed());
  EXPECT_EQ(program.Unexpected(), "");
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(CurrentLoggerSystems(), nullptr);
  EXPECT_EQ(ProcessExitCode(), 0);
  bool written = false;
  for (const auto& f : program.Sim().ReceivedFrames()) written = written || f.Command == "WS" || f.Command == "SW";
  EXPECT_FALSE(written);
  program.EndWindows();
  EXPECT_NE(ParamHandler->IniFile->ReadString("Appearance", "Splitter", ""), "");
  // The device picture's button was down from the first start on (its
  // setting's default) and stays so.
  EXPECT_EQ(ParamHandler->IniFile->ReadString("Appearance", "ShowDeviceGraphic", ""), "1");
}

// The same window against the simulated logger on a pseudo-terminal as
// serial port 7: the logger found, the single-channel page, the name
// field's next-channel key, the polling button closing and reopening the
// port, and the close.
TEST(MainWindowSmoke, TheSimulatedLoggerOverAPseudoTerminal) {
  testsupport::ProgramWindowOptions options;
  options.Link = testsupport::SimLink::Pty;
  options.DataFolder = false;
  {
    loggersim::SettingStore s;
    s.Load(simfix::Ldd("basic.LDD"));
    s.SetHexField("200", "5", 0, 0x11);
    s.SetField("200", "1", 0, "Ptykart");
    options.Loggers.push_back(s.PartText(0));
  }
  int fruitless = 0;  // a pass that found nothing asks no question here
  SetAskReSearchAnswer([&](bool&, bool&, bool&, bool) {
    ++fruitless;
    return false;
  });
  testsupport::ProgramWindow program(options);
  TfMarvekMain& main = program.Main();
  QTreeWidget* tree = main.LoggerTree();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.FindItem(IsLogger) && program.Item("02 "); }, 60000))
      << [&] {
           std::string all;
           main.Start().Tree.ForEach([&](TTreeNode& n) { all += n.Text + "|"; });
           return all + " panel " + main.Start().StatusPanels[0];
         }();
  EXPECT_EQ(main.Start().StatusPanels[0].substr(0, 17), "Full LogIn on COM") << main.Start().StatusPanels[0];
  EXPECT_EQ(program.FindItem(IsLogger)->text(0), "Ptykart");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !InSearch; }, 60000));

  tree->setCurrentItem(program.Item("01 "));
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
  EXPECT_TRUE(main.IsClosed());
  EXPECT_EQ(program.Unexpected(), "");
  EXPECT_EQ(CurrentLoggerSystems(), nullptr);
  EXPECT_EQ(ProcessExitCode(), 0);
}

}  // namespace MainWindowSmokeTestFile
