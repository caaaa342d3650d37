// A logger whose channels did not answer while the search read it stays in
// the tree named after its address, with an empty channels branch. Once its
// link answers again, a click on that branch reads the rest: the channels
// show and the logger has its own name again. Over TCP and a
// pseudo-terminal. The read of the rest shows in the status window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/MarvekMain.h"
#include "frame/FrameWidgets.h"
#include "frame/StatusWindow.h"
#include "tests/road/RoadSteps.h"

namespace LoggerReadInPartRoadTestFile {

using testsupport::ProcessEventsUntil;
using testsupport::ProgramWindow;
using testsupport::ProgramWindowOptions;

// The program's status window as it shows: each state it is shown with is
// noted (its caption and lines), and the program's own window shows it.
class SeenStatusWindows : public TFrameWidgets {
 public:
  SeenStatusWindows() : program_(FrameWidgets()) { InstallFrameWidgets(this); }
  ~SeenStatusWindows() override { InstallFrameWidgets(program_); }
  SeenStatusWindows(const SeenStatusWindows&) = delete;
  SeenStatusWindows& operator=(const SeenStatusWindows&) = delete;

  // "caption: line 1 / line 2 ..." of every state shown, in order.
  std::vector<std::string> Shown;

  std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget* owner) override {
    return std::make_unique<View>(*this, program_ ? program_->CreateStatusWindow(owner) : nullptr);
  }
  void SetWaitCursor(bool busy) override {
    if (program_) program_->SetWaitCursor(busy);
  }
  void SetDialogOwner(QWidget* form) override {
    if (program_) program_->SetDialogOwner(form);
  }
  QWidget* MainForm() override { return program_ ? program_->MainForm() : nullptr; }
  bool AskPassword(const std::string& caption, const std::string& prompt, std::string& text) override {
    return program_ && program_->AskPassword(caption, prompt, text);
  }

 private:
  class View : public TStatusWindowView {
   public:
    View(SeenStatusWindows& seen, std::unique_ptr<TStatusWindowView> shown) : seen_(seen), shown_(std::move(shown)) {}
    void Show(const TStatusWindowState& state) override {
      std::string text = state.Caption + ":";
      for (int i = 0; i < state.Anzahl && i < 8; ++i) text += " " + state.Lines[static_cast<std::size_t>(i)];
      seen_.Shown.push_back(text);
      if (shown_) shown_->Show(state);
    }
    void Hide() override {
      if (shown_) shown_->Hide();
    }
    void BringToTop() override {
      if (shown_) shown_->BringToTop();
    }
    void ProcessPendingMessages() override {
      if (shown_) shown_->ProcessPendingMessages();
    }

   private:
    SeenStatusWindows& seen_;
    std::unique_ptr<TStatusWindowView> shown_;
  };
  TFrameWidgets* const program_;
};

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

// The read of the rest takes a moment the program would look hung for:
// the status window shows it, "Reading device 0x11" under the caption
// "Communication", and has gone once the channels show. The fault: the
// click read without the window.
TEST_P(LoggerReadInPart, AClickOnItsChannelsBranchShowsTheReadInTheStatusWindow) {
  OpenWithChannelsRefused();
  SeenStatusWindows seen;
  road::ClickItem(program->Main().LoggerTree(), ChannelsBranch());
  ASSERT_TRUE(ProcessEventsUntil([&] { return program->Item("01 ") != nullptr; }, 20000))
      << "the channels branch stayed empty";
  road::Settle();
  const bool told = std::find(seen.Shown.begin(), seen.Shown.end(), "Communication: Reading device 0x11") != seen.Shown.end();
  EXPECT_TRUE(told) << "the status window showed " << ::testing::PrintToString(seen.Shown);
  EXPECT_FALSE(IsStatusWindowOpen());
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
