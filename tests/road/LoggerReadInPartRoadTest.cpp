// A logger whose channels did not answer while the search read it stays in
// the tree named after its address, with an empty channels branch. Once its
// link answers again, a click on that branch reads the rest: the channels
// show and the logger has its own name again. Over TCP and a
// pseudo-terminal.
#include <gtest/gtest.h>

#include "app/MarvekMain.h"
#include "tests/road/RoadSteps.h"

namespace LoggerReadInPartRoadTestFile {

using testsupport::ProcessEventsUntil;
using testsupport::ProgramWindow;
using testsupport::ProgramWindowOptions;

class LoggerReadInPart : public ::testing::TestWithParam<testsupport::SimLink> {
 protected:
  // The program finds the logger while it refuses every read of its
  // channels (or of its interfaces, after which the channels are not asked).
  void OpenWithChannelsRefused(const char* refused = "CR") {
    ProgramWindowOptions options;
    options.Link = GetParam();
    options.SimReady = [refused](loggersim::LoggerSim& sim) {
      loggersim::Fault f;
      f.Kind = loggersim::FaultKind::Refuse;
      f.Command = refused;
      f.Times = -1;
      sim.Logger(0).AddFault(f);
    };
    program = std::make_unique<ProgramWindow>(options);
    program->Main().resize(1280, 960);
    // The search tells that the device could not be read (after its pass).
    program->Ui().ExpectMessage("A device could not be read");
    ASSERT_TRUE(ProcessEventsUntil([&] { return program->Item("Simkart_0x11") != nullptr; }, 60000));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !InSearch && program->Ui().Pending() == 0; }, 60000));
    road::Settle();
    EXPECT_EQ(program->Item("01 "), nullptr) << "no channel was read";
    program->Sim().Logger(0).ClearFaults();
  }
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }
  QTreeWidgetItem* ChannelsBranch() {
    return program->FindItem([](QTreeWidgetItem* i) {
      return i->text(0) == "Channels" && i->parent() && i->parent()->text(0).startsWith("Simkart");
    });
  }
  std::unique_ptr<ProgramWindow> program;
};

TEST_P(LoggerReadInPart, AClickOnItsChannelsBranchReadsTheRestAndTheChannelsShow) {
  OpenWithChannelsRefused();
  const int channelReads = program->Sim().Logger(0).CommandCount("CR");
  road::ClickItem(program->Main().LoggerTree(), ChannelsBranch());
  ASSERT_TRUE(ProcessEventsUntil([&] { return program->Item("01 ") != nullptr; }, 20000))
      << "the channels branch stayed empty";
  road::Settle();
  EXPECT_GT(program->Sim().Logger(0).CommandCount("CR"), channelReads);
  // Read whole, the device is no longer named after its address.
  EXPECT_NE(program->Item("Simkart"), nullptr);
  EXPECT_EQ(program->Item("Simkart_0x11"), nullptr);
  {
    auto lock = program->Start().Comm.Systems()->Lock();
    const TBasicLogger* l = program->Start().Tree.GetLoggerFromNode(program->Start().Tree.Selected);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->Setting.ChannelRead);
    EXPECT_EQ(l->LoggerName(), "Simkart");
  }
  // The branch stays selected and shows its channels in the grid.
  ASSERT_NE(program->Main().LoggerTree()->currentItem(), nullptr);
  EXPECT_EQ(program->Main().LoggerTree()->currentItem()->text(0), "Channels");
  EXPECT_EQ(program->Start().ActivePage, "KanalGruppenSeite");
}

TEST_P(LoggerReadInPart, RefreshReadsTheLoggerPartOnlyAndTheBranchStillCompletesWhenClicked) {
  OpenWithChannelsRefused();
  road::ClickItem(program->Main().LoggerTree(), program->Item("Simkart_0x11"));
  road::Settle();
  const int loggerReads = program->Sim().Logger(0).CommandCount("LR");
  const int channelReads = program->Sim().Logger(0).CommandCount("CR");
  program->Main().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
  QTest::keyClick(program->Main().LoggerTree(), Qt::Key_F5);
  // Refresh reads the logger part again (the search thread, asked to),
  // and nothing of the channels.
  ASSERT_TRUE(ProcessEventsUntil([&] { return program->Sim().Logger(0).CommandCount("LR") > loggerReads; }, 20000));
  road::Settle();
  EXPECT_EQ(program->Sim().Logger(0).CommandCount("CR"), channelReads);
  road::ClickItem(program->Main().LoggerTree(), ChannelsBranch());
  ASSERT_TRUE(ProcessEventsUntil([&] { return program->Item("01 ") != nullptr; }, 20000));
}

// Neither interfaces nor channels read: the logger's node has the empty
// channels branch as its only child. The user collapses the node and
// expands it again: the rest is read and the channels show below it.
TEST_P(LoggerReadInPart, ExpandingItsNodeWithItsOnlyBranchReadsTheRest) {
  OpenWithChannelsRefused("IR");
  QTreeWidget* tree = program->Main().LoggerTree();
  QTreeWidgetItem* logger = program->Item("Simkart_0x11");
  ASSERT_NE(logger, nullptr);
  ASSERT_EQ(logger->childCount(), 1);
  road::ClickItem(tree, logger);
  road::Settle();
  QTest::keyClick(tree, Qt::Key_Left);
  ASSERT_FALSE(program->Item("Simkart_0x11")->isExpanded());
  QTest::keyClick(tree, Qt::Key_Right);
  ASSERT_TRUE(ProcessEventsUntil([&] { return program->Item("01 ") != nullptr; }, 20000))
      << "expanding read nothing";
  EXPECT_NE(program->Item("Simkart"), nullptr);
  EXPECT_TRUE(program->Item("Simkart")->isExpanded());
}

INSTANTIATE_TEST_SUITE_P(Links, LoggerReadInPart,
                         ::testing::Values(testsupport::SimLink::Tcp, testsupport::SimLink::Pty),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace LoggerReadInPartRoadTestFile
