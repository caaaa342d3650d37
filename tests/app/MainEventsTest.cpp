// The main window's event messages: status lines, logged and shown texts,
// marks, the message stack, the tree messages, and the synchronous send.
#include <gtest/gtest.h>

#include <thread>

#include "app/MainWindowSettingsServices.h"
#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/CopyRunState.h"
#include "comm/DeviceProtocol.h"
#include "comm/MainWindowTexts.h"
#include "comm/SettingReadSteps.h"
#include "comm/ShadowSetting.h"
#include "comm/SuspendStack.h"
#include "frame/HelperLibraries.h"
#include "frame/StatusWindow.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace MainEventsTestFile {


// Turns calls on the view into text lines in call order, with the argument as part of the text:
// NextChannel(3) is kept as "next 3". A test can so check both that a call came and what it
// carried.
struct RecordingView : TMainWindowView {
  std::vector<std::string> calls;
  void ShowPage(const std::string& p) override { calls.push_back("page " + p); }
  void NextChannel(int f) override { calls.push_back("next " + std::to_string(f)); }
  void PrevChannel(int f) override { calls.push_back("prev " + std::to_string(f)); }
  void EnableApply(bool on) override { calls.push_back(on ? "apply on" : "apply off"); }
  void ApplyButtonClick() override { calls.push_back("apply click"); }
  void StartUpdateCheck() override { calls.push_back("update check"); }
  void ShowGrid(TBasicLogger*, const TGridRequest& r) override {
    calls.push_back("grid " + std::to_string(static_cast<int>(r.What)) + " " + std::to_string(r.Mask));
  }
  // Only whether a channel was passed is kept, not the pointer, so the record stays usable after
  // the collection is gone.
  void ShowChannel(TBasicLogger*, T_Channel* c) override { calls.push_back(std::string("channel ") + (c ? "set" : "none")); }
  // Compares whole texts, so "next 3" is not found by asking for "next".
  bool Has(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

// A collection with one recording logger at 0x11: two analog channels.
std::unique_ptr<TLoggerSystemCollection> OneLogger(TBasicLogger** made = nullptr) {
  auto c = std::make_unique<TLoggerSystemCollection>(TLoggerSystemCollection::Empty{});
  // The data source goes in first, because the logger's constructor below takes the pointer to it.
  c->AddDataSource(std::make_unique<TLoggerDataSource>());
  auto l = std::make_unique<TBasicLogger>(c->GetLoggerDataSource(1), 0x11, false);
  l->Setting.LoggerSetting.Name = "Kart";
  l->Setting.LoggerSetting.Comm.Adresse = 0x11;
  l->Setting.ChannelRead = l->Setting.InterfaceRead = true;
  // The length is set before the loop, which writes entries 0 and 1. The channel numbers become 1
  // and 2, which is what the tree tests later read as "01 " and "02 ".
  l->Setting.ChannelSetting->SetLength(2);
  for (int i = 0; i < 2; ++i) {
    (*l->Channels())[i]->Data.Status.Typ = 2;
    (*l->Channels())[i]->Data.Status.MainSampling = 100;
    (*l->Channels())[i]->Data.Status.Sampling = 50;
    (*l->Channels())[i]->Data.User.ChannelNr = i + 1;
  }
  TBasicLogger* kept = nullptr;
  // The collection takes over the logger here and l must not be used afterwards. The pointer in
  // kept does not own anything and is good only while the collection holds the logger.
  c->AddSingleLogger(std::move(l), &kept);
  if (made) *made = kept;
  return c;
}

class MainEvents : public apptest::ProcessStateTest {
 protected:
  // The fixture's members already exist at this point. The search flag, the download mode and the
  // status window are process-wide, so they are reset here to keep one test's state out of the
  // next.
  void SetUp() override {
    platform::SetUi(&ui);
    start.SetView(&view);
    InSearch = false;
    AutoDownloadMode = false;
    CloseStatusWindow();
  }
  // Runs while the members still live. The view and the scripted UI are detached because other
  // code would otherwise keep pointers to objects that are about to be destroyed.
  void TearDown() override {
    start.SetView(nullptr);
    start.Tree.SetSystems(nullptr);  // the tree must not outlive the collection it shows
    start.Comm.Stop();
    InSearch = false;
    CloseStatusWindow();
    platform::SetUi(nullptr);
  }
  // Builds the tree of the collection as message 1045 does.
  TBasicLogger* WithLogger() {
    TBasicLogger* l = nullptr;
    // Ownership moves to Comm, while l still points at the logger inside it. The tree must be
    // given the collection before the message, which builds from it.
    start.Comm.Adopt(OneLogger(&l));
    start.Tree.SetSystems(start.Comm.Systems());
    start.HandleWindowMessage(1045, 1, 0);
    return l;
  }
  // Copies the texts of the whole history, oldest first. It grows during a test, so callers
  // compare sizes or look at the last entry.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& s : ui.History()) out.push_back(s.text);
    return out;
  }
  bool Received(std::uint32_t msg, std::int64_t w) {
    // The condition is never true, so events are processed for the full limit of 30. A check that
    // a message did not arrive therefore gives it time to come. Earlier messages also match unless
    // the test clears the list first.
    testsupport::ProcessEventsUntil([&] { return false; }, 30);
    for (const auto& m : received)
      if (m.Msg == msg && m.WParam == w) return true;
    return false;
  }

  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string&) {}};
  RecordingView view;
  std::vector<platform::WindowMessage> received;
  // The order of these members matters: the window's handler writes to received, and start needs
  // the window's handle. Destruction runs backwards, so start goes first, then the window, then
  // the list.
  std::unique_ptr<platform::MessageWindow> window = std::make_unique<platform::MessageWindow>(
      "TestMainEvents", [this](const platform::WindowMessage& m) {
        // Messages are only recorded and not passed on to start, so a test sees what start posts
        // without a second handling changing the state.
        received.push_back(m);
        return 0;
      });
  TMainWindowStart start{window->Handle(), {}};
};


// The expected names show how addresses are read. Dashboards count down from the top: 256 - 255 =
// 1 and 256 - 241 = 15, while 240 stays a hex number. Slaves count from 18 and leave out 32 and
// 33, so 47 gives 47 - 18 + 1 - 2 = 28.
TEST_F(MainEvents, StatusLinesOfTheSearch) {
  struct Row {
    std::int64_t code, arg;
    const char* line1;
  } rows[] = {
      {2, 0, "Text 1000004"},
      {2, 0x11, "Text 1000004 0x11"},
      {10, 32, "Text 1006003 Master 4"},
      {12, 48, "Text 1006002 0x30"},
      {13, 255, "Text 1006004 Dashboard 1"},
      {10, 18, "Text 1006003 Slave 1"},
      {12, 49, "Text 1006002 Master 3"},
      {10, 33, "Text 1006003 Master 2"},
      {10, 47, "Text 1006003 Slave 28"},
      {13, 241, "Text 1006004 Dashboard 15"},
      {13, 65, "Text 1006004 Master 4"},
      {13, 0, "Text 1006004 Default"},
      {13, 1, "Text 1006004 Master 1"},
      {13, 16, "Text 1006004 Master 2"},
      {13, 240, "Text 1006004 0xF0"},
      {16, 3, "Text 1008002 3"},
  };
  // Code 9 opens the window with its caption. The codes in the loop then overwrite the first line,
  // and code 3 closes the window again.
  start.HandleMainEvent(9, 0);
  EXPECT_TRUE(IsStatusWindowOpen());
  EXPECT_EQ(StatusWindowState().Caption, "Text 1006001");
  for (const Row& r : rows) {
    start.HandleMainEvent(r.code, r.arg);
    EXPECT_EQ(StatusWindowState().Lines[0], r.line1) << r.code << " " << r.arg;
  }
  start.HandleMainEvent(3, 0);
  EXPECT_FALSE(IsStatusWindowOpen());
}

TEST_F(MainEvents, Code6LogsByRangeAndTakesTheDetail) {
  // A null level means that no line may be logged. An empty level means that a line is required
  // but its prefix is not checked.
  struct Row {
    std::int64_t code;
    const char* level;  // "" nothing
  } rows[] = {{2000017, "Error: "}, {3000001, "Warning: "}, {4000001, ""}, {1999999, nullptr}};
  // Each row gets its own capture and sets the detail anew, because the handler empties it and
  // lines of an earlier row must not count.
  for (const Row& r : rows) {
    LogCapture log;
    SetLastErrorDetail("detail");
    start.HandleMainEvent(6, r.code);
    EXPECT_TRUE(GetLastErrorDetail().empty());  // emptied in any case
    bool seen = false;
    for (const auto& line : log.Lines())
      if (line.find("Text " + std::to_string(r.code) + " detail") != std::string::npos) {
        seen = true;
        if (r.level && *r.level) {
          EXPECT_NE(line.find(r.level), std::string::npos) << line;
        }
      }
    EXPECT_EQ(seen, r.level != nullptr) << r.code;
  }
}

TEST_F(MainEvents, ShownTexts) {
  // The function prepares shared state that the event itself does not carry. Two formats are easy
  // to miss: code 18 appends bare hex digits, so 0x1F after text 3050006 reads "30500061F", and
  // the table list loses its last ", " when shown.
  struct Row {
    std::int64_t code, arg;
    std::function<void()> before;
    const char* text;  // nullptr: nothing shown
  } rows[] = {
      {4001, 0x21, {}, "Text 2000023 0x21!"},
      {6004, 0, {}, "Text 1080001"},
      {8002, 0, {}, "Text 3000101\r\rText 3000102"},
      {9001, 0, {}, "Text 4009300\r\rText 4009301"},
      {18, 0x1F, {}, "Text 30500061F"},
      // The copy's list of missing tables, newest first, each with ", ".
      {8007, 0, [] { CopyRunState().MissingTables = "Tab2, Tab1, "; }, "Text 3040010 Tab2, Tab1"},
      {9000, 0, [] { SetRenamedChannelsReport("Speed -> Speed_1"); }, "Text 4008000\rSpeed -> Speed_1"},
      {9000, 0, [] { SetRenamedChannelsReport(""); }, nullptr},
      {7020, 0, {}, nullptr},  // ignored: the checker's 1057 reports it
      {7021, 0, {}, nullptr},
  };
  for (const Row& r : rows) {
    // The history runs on over the rows, so each row is judged by its growth: one entry more, or
    // none.
    const std::size_t before = ui.History().size();
    if (r.before) r.before();
    start.HandleMainEvent(r.code, r.arg);
    const auto shown = Shown();
    if (r.text) {
      ASSERT_EQ(shown.size(), before + 1) << r.code;
      EXPECT_EQ(shown.back(), r.text);
    } else {
      EXPECT_EQ(shown.size(), before) << r.code;
    }
  }
  EXPECT_TRUE(CopyRunState().MissingTables.empty()) << "the list shown is emptied";
  EXPECT_TRUE(TakeRenamedChannelsReport().empty());
}

TEST_F(MainEvents, SettingCheckResultsNameTheLoggerById) {
  TBasicLogger* l = WithLogger();
  // A block count of 0 must not be divided by; the expected message then says 100 percent.
  l->Setting.LoggerSetting.Memory.Compression = 0;
  l->Setting.LoggerSetting.Memory.AktBank = 0;
  // The message carries an id instead of a pointer. It is worked out once here and can still be
  // sent after the logger has been removed.
  const std::int64_t arg = LoggerObjectId(*start.Comm.Systems(), *l).ToMessageArgument();
  start.HandleWindowMessage(1057, 7020, arg);
  start.HandleWindowMessage(1057, 7030, arg);
  start.HandleWindowMessage(1057, 1, arg);
  start.HandleWindowMessage(1057, 1, arg);  // the update notice once per run
  const auto shown = Shown();
  // Seven texts: two each for 7020, 7030 and the first code 1, then only the general line for the
  // repeated code 1.
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[0], "Setting checker found a problem!");
  EXPECT_EQ(shown[1], "Text 3200100 Kart\r\rText 3200101 0\r\rText 3200102");
  EXPECT_EQ(shown[3],
            "The logger Kart has an invalid number of recorded memory blocks: 0\r\rOnly 100 percent of the logger "
            "memory can be downloaded!");
  EXPECT_EQ(shown[5], "Text 4010000\r\rText 4010001");
  EXPECT_EQ(shown[6], "Setting checker found a problem!");
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "update check"), 1);
  // 7030 with 3 blocks: 6553600 / 3 rounded.
  l->Setting.LoggerSetting.Memory.AktBank = 3;
  start.HandleWindowMessage(1057, 7030, arg);
  EXPECT_NE(Shown().back().find("Only 2184533 percent"), std::string::npos);
  // A logger gone meanwhile: only the first line.
  start.Comm.Systems()->RemoveSingleLogger(l);
  // From here l points to a removed logger and must not be used; only arg is.
  const std::size_t n = Shown().size();
  start.HandleWindowMessage(1057, 7020, arg);
  EXPECT_EQ(Shown().size(), n + 1);
}

// Two main events and one checker message are held back, which makes a stack of three, while the
// status code 2 is handled at once.
TEST_F(MainEvents, TheMessageStackHoldsEventsDuringASearchPass) {
  InSearch = true;
  start.HandleMainEvent(4001, 1);
  start.HandleMainEvent(6004, 0);
  start.HandleWindowMessage(1057, 7020, 5);
  start.HandleMainEvent(2, 0);  // not deferred
  EXPECT_TRUE(IsStatusWindowOpen());
  EXPECT_EQ(start.MessageStack.Size(), 3u);
  EXPECT_TRUE(Shown().empty());
  // The return value says whether ticking must go on: true while a search blocks the stack or
  // entries remain, false once the last one was posted.
  EXPECT_TRUE(start.MessageStackTick());  // still searching: nothing
  EXPECT_FALSE(Received(1046, 4001));
  InSearch = false;
  EXPECT_TRUE(start.MessageStackTick());
  // A held main event comes back as message 1046 with its code in WParam, in the order of arrival.
  // The checker message comes back under its own number, 1057.
  EXPECT_TRUE(Received(1046, 4001));
  EXPECT_FALSE(Received(1046, 6004));  // one per tick
  EXPECT_TRUE(start.MessageStackTick());
  EXPECT_TRUE(Received(1046, 6004));
  EXPECT_FALSE(start.MessageStackTick());
  EXPECT_TRUE(Received(1057, 7020));
  // A replay that arrives during a new pass is deferred again.
  InSearch = true;
  start.HandleMainEvent(4001, 1);
  // A size of 1 also shows that the three earlier entries have left the stack.
  EXPECT_EQ(start.MessageStack.Size(), 1u);
}

TEST_F(MainEvents, MainRateZeroIsIgnored) {
  TBasicLogger* l = WithLogger();
  // The message names no logger, so the root node is selected first to give it a target. The rate
  // is in LParam.
  start.Tree.Selected = start.Tree.Roots[0].get();
  start.HandleWindowMessage(1050, 0, 0);
  EXPECT_EQ((*l->Channels())[0]->Data.Status.MainSampling, 100);
  start.HandleWindowMessage(1050, 0, 200);
  EXPECT_EQ((*l->Channels())[0]->Data.Status.MainSampling, 200);
  // The channel keeps its ratio to the main rate: 50 of 100 becomes 100 of 200.
  EXPECT_FLOAT_EQ((*l->Channels())[0]->Data.Status.Sampling, 100.0f);
}

TEST_F(MainEvents, PictureElements) {
  struct Row {
    const char* text;
    int kind, number;
  } rows[] = {{"PAGE_2", 1, 2}, {"analog_3", 3, 3}, {"CANINT_1", 5, 1}, {"xyz_1", 0, 1}, {"Out_12", 2, 12}, {"digital", 4, 0}};
  for (const Row& r : rows) {
    // Starting at -1 proves that the function writes the number itself: "digital" has none and
    // gives 0. An unknown word gives kind 0, yet its number is still read.
    int n = -1;
    EXPECT_EQ(TextToElementKind(r.text, n), r.kind) << r.text;
    EXPECT_EQ(n, r.number) << r.text;
  }
  WithLogger();
  start.Tree.Selected = start.Tree.Roots[0].get();
  // The element's name travels in a shared text and not in the message, so it must be set before
  // 1054 is handled.
  SetMainWindowText(TMainWindowText::PictureElement, "analog_2");
  start.HandleWindowMessage(1054, 0, 0);
  ASSERT_NE(start.Tree.Selected, nullptr);
  EXPECT_EQ(start.Tree.Selected->Text, "02 ");
  EXPECT_TRUE(view.Has("channel set"));
  EXPECT_EQ(start.ActivePage, "EinzelKanalSeite");
}

TEST_F(MainEvents, SystemChangedBuildsTheTreeThenAsksFor1053) {
  WithLogger();
  ASSERT_EQ(start.Tree.Roots.size(), 1u);
  EXPECT_EQ(start.Tree.Roots[0]->Kind, nodekind::ConnectedRecording);
  EXPECT_TRUE(Received(1053, 1));
  start.Tree.InUpdate = true;
  // The build above already posted a 1053, which would still match if the list were not cleared.
  received.clear();
  start.HandleWindowMessage(1045, 1, 0);
  EXPECT_FALSE(Received(1053, 1));  // ignored while an update runs
  start.Tree.InUpdate = false;
}

TEST_F(MainEvents, ChangedMarksApplyAndTheSettingFlag) {
  TBasicLogger* l = WithLogger();
  // Index 1 is the second channel; the first one serves below as the sibling that must stay
  // unmarked.
  const TObjectId channel = ChannelObjectId(*start.Comm.Systems(), *l, 1);
  start.HandleMainEvent(1000, channel.ToMessageArgument());
  EXPECT_TRUE(view.Has("apply on"));
  EXPECT_TRUE(l->Setting.SettingChanged);
  TTreeNode* node = start.Tree.FindNodeByData(channel);
  ASSERT_NE(node, nullptr);
  // The mark climbs from the channel through its parents up to the root.
  for (TTreeNode* n = node; n; n = n->Parent) EXPECT_TRUE(n->Changed) << n->Text;
  EXPECT_FALSE(start.Tree.FindNodeByData(ChannelObjectId(*start.Comm.Systems(), *l, 0))->Changed);
  // A stale id marks nothing.
  start.Tree.UnmarkAllNodes();
  // The address 0x11 does exist, so it is the 999999 that must keep the id from being resolved.
  start.HandleMainEvent(1000, TObjectId{TObjectKind::Channel, 999999, 0x11, 1}.ToMessageArgument());
  // Counts marked nodes over the whole tree. The marks set earlier were removed first, as they
  // would be counted too.
  int marked = 0;
  start.Tree.ForEach([&](TTreeNode& n) { marked += n.Changed; });
  EXPECT_EQ(marked, 0);
}

TEST_F(MainEvents, NextAndPreviousChannelPassTheField) {
  start.HandleMainEvent(7, 3);
  start.HandleMainEvent(8, 5);
  EXPECT_TRUE(view.Has("next 3"));
  EXPECT_TRUE(view.Has("prev 5"));
}

TEST_F(MainEvents, PortErrorsAboveThePortRangeAreIgnored) {
  // 256 lies just past the accepted range and must leave neither a port entry nor the error flag.
  start.HandleMainEvent(6001, 256);
  EXPECT_TRUE(start.NotWorkingCOM.empty());
  EXPECT_FALSE(start.WriteErrorInSearch);
  start.HandleMainEvent(6001, 4);
  start.HandleMainEvent(6001, 4);
  // Port 4 was reported twice but is listed once.
  EXPECT_EQ(start.NotWorkingCOM, std::vector<int>{4});
  EXPECT_TRUE(start.WriteErrorInSearch);
  EXPECT_EQ(start.PortNr, 4);
}

TEST_F(MainEvents, SelectByIdAndByAddress) {
  TBasicLogger* l = WithLogger();
  start.Tree.Selected = nullptr;
  // Code 11000 takes a packed object id, whereas 8006 below takes a bare device address.
  start.HandleMainEvent(11000, ChannelObjectId(*start.Comm.Systems(), *l, 0).ToMessageArgument());
  ASSERT_NE(start.Tree.Selected, nullptr);
  EXPECT_EQ(start.Tree.Selected->Text, "01 ");
  start.HandleMainEvent(8006, 0x11);
  EXPECT_EQ(start.Tree.Selected, start.Tree.Roots[0].get());
  EXPECT_EQ(start.ActivePage, "LoggerSeite");
  start.HandleMainEvent(8006, 0x12);  // no device there: the selection stays
  EXPECT_EQ(start.Tree.Selected, start.Tree.Roots[0].get());
}

TEST_F(MainEvents, ShadowFileLinesAndTheirRestore) {
  start.HandleMainEvent(9, 0);
  // Status lines are numbered from 1 here, while Lines starts at 0, so this text is Lines[0].
  ShowStatusLine(1, "Searching");
  // The event carries only the direction, 1 for writing and 0 for reading; the file name comes
  // from this shared value. Code 8011 puts back the line that 8010 replaced.
  SetLastShadowFileName("/data/Shadow/Kart.LDD");
  start.HandleMainEvent(8010, 1);
  EXPECT_EQ(StatusWindowState().Lines[0], "Writing file /data/Shadow/Kart.LDD");
  start.HandleMainEvent(8011, 0);
  EXPECT_EQ(StatusWindowState().Lines[0], "Searching");
  start.HandleMainEvent(8010, 0);
  EXPECT_EQ(StatusWindowState().Lines[0], "Reading file /data/Shadow/Kart.LDD");
}

TEST_F(MainEvents, TheSynchronousSendReturnsAfterTheHandlerRan) {
  std::atomic<bool> handled{false};
  platform::MessageWindow target("TestMainTarget", [&](const platform::WindowMessage& m) {
    // The delay makes the test meaningful: a send that did not wait would return before handled is
    // set.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    handled = true;
    return m.WParam + 1;
  });
  SetMainFormHandle(target.Handle());
  TMainWindowSettingsServices services;
  std::atomic<std::int64_t> result{0};
  std::atomic<bool> sawHandled{false};
  // The send runs on its own thread because this one has to process the events that let the
  // target's handler run.
  std::thread sender([&] {
    result = services.SendMainWindowMessage(1056, 41, 0);
    sawHandled = handled.load();
  });
  // The result starts at 0 and the handler answers 41 + 1 = 42, so a value other than 0 means the
  // send has returned. The join comes before sawHandled is read, since the sender sets that after
  // the result.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return result.load() != 0; }, 5000));
  sender.join();
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(sawHandled);
  // The target window ends with this test, so the global handle must not go on naming it.
  SetMainFormHandle(0);
}

TEST_F(MainEvents, AChannelOfAFoundLoggerFindsItsTable) {
  TBasicLogger* l = WithLogger();  // the tree build gives every channel its logger
  // One table must exist before entry 0 is named; TabNr 0 below refers to that entry.
  l->Setting.TableSetting.resize(1);
  l->Setting.TableSetting[0].Name = "GAP";
  T_Channel* c = (*l->Channels())[0];
  c->Data.Status.Mode = 1;
  c->Data.Format.TabNr = 0;
  EXPECT_EQ(c->Data.MyLogger, l);
  SetSettingsServices(nullptr);  // a main window of an earlier test installed its own
  EXPECT_TRUE(ChannelUsesTable(c));  // the plain services know no table
  TMainWindowSettingsServices services;
  SetSettingsServices(&services);
  EXPECT_FALSE(ChannelUsesTable(c));  // its own table, a GAP table, is found
  // The services object is local, so the global pointer to it is cleared before it goes out of
  // scope.
  SetSettingsServices(nullptr);
}

TEST_F(MainEvents, WritingMivoIniTellsTheSiblings) {
  int told = 0;
  platform::MessageWindow analyzer("TFAnalyzer", [&](const platform::WindowMessage& m) {
    // Only message 1028 counts, so other messages to this window cannot end the wait.
    told += m.Msg == 1028;
    return 0;
  });
  TellSiblingsMivoChanged(nullptr);
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return told == 1; }, 5000));
}

}  // namespace MainEventsTestFile
