// Communication as the main window starts and stops it, against the
// simulated logger over TCP: the logger found and shown in the tree, the
// polling switch closing and reopening the link, a restart whose old ids
// name nothing, a search thread that does not pause, and the close.
#include <gtest/gtest.h>

#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "tests/comm/SimFixture.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace MainCommunicationTestFile {


// Runs the main window's communication against a simulated logger on the local machine and waits
// for the results while events are processed. LoggerAt supplies the simulator's setting text, and
// SetUp writes an ini file pointing the search at the simulator's port. Communication events are
// posted to a message window, whose handler passes them to the TMainWindowStart under test. Tests
// begin with main event 11 or Activate, then poll the tree, the connection count or the received
// frames, since the search works in its own thread.
std::string LoggerAt(int address, const std::string& name) {
  loggersim::SettingStore s;
  s.Load(simfix::Ldd("basic.LDD"));
  // Has to agree with the ini file's SearchAdress: the fixture passes 0x11, which is the 17
  // written there.
  s.SetHexField("200", "5", 0, static_cast<std::uint32_t>(address));
  s.SetHexField("200", "4", 3, 0x1234);
  s.SetField("200", "1", 0, name);
  return s.PartText(0);
}

class MainCommunication : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    platform::SetUi(&ui);
    sim.AddLogger(LoggerAt(0x11, "Simkart"));
    // Port 0 lets the system pick a free one, so the simulator must be started before the ini file
    // can name the port.
    const int port = sim.StartTcp(0);
    testsupport::WriteFile(home.Path("Telvano.Ini"),
                           "[COM]\r\nSerial Communication=0\r\nTCP Communication=1\r\nTCP IP Adresses=127.0.0.1\r\n"
                           "TCP Usage=1\r\nTCP Port=" + std::to_string(port) + "\r\nSearchAdress=17,\r\n");
    // Created after the ini file is written, because that file carries the simulator's port.
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    SetSearchSuspendCount(0);
    // Events are posted instead of handled in place, so the sending thread does not run window
    // code. The handle is captured by value, so the sink does not reach into the fixture.
    SetCommEventSink([h = window->Handle()](std::uint32_t m, std::int64_t w, std::int64_t l) {
      platform::PostWindowMessage(h, m, w, l);
    });
    start.SetView(&view);
  }
  void TearDown() override {
    // Closing comes first, while the parameters, the event sink and the simulator still exist. A
    // test may have closed already, so Close has to bear a second call.
    start.Close();
    SetCommEventSink({});
    SetSearchSuspendCount(0);
    SetSuspendWaitLimitMs(30000);
    delete ParamHandler;
    ParamHandler = nullptr;
    platform::SetUi(nullptr);
    sim.Stop();
  }
  // Looks only at the roots and returns null until a connected recording logger is there. The tree
  // keeps ownership, so the pointer must be fetched again after a restart.
  TTreeNode* LoggerNode() {
    for (auto& r : start.Tree.Roots)
      if (r->Kind == nodekind::ConnectedRecording) return r.get();
    return nullptr;
  }
  // Waits for the channels node to have children, not just for the logger node, so tests can go
  // straight on to use channels. Gives up after 60000 ms.
  bool WaitForLogger() {
    return testsupport::WaitFor("the logger's channels in the tree", [&] {
      TTreeNode* n = LoggerNode();
      return n && TLoggerTree::FindChildByKind(n, nodekind::Channels) &&
             TLoggerTree::FindChildByKind(n, nodekind::Channels)->HasChildren();
    }, 60000);
  }

  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string&) {}};
  loggersim::LoggerSim sim;
  TMainWindowView view;
  // Breaks a circle: the window's handler needs start, but start needs the window's handle. Until
  // the pointer is set, messages are answered with 0.
  TMainWindowStart* startPtr = nullptr;
  std::unique_ptr<platform::MessageWindow> window = std::make_unique<platform::MessageWindow>(
      "TestMainCommunication", [this](const platform::WindowMessage& m) {
        return startPtr ? startPtr->HandleWindowMessage(m.Msg, m.WParam, m.LParam) : 0;
      });
  TMainWindowStart start{window->Handle(), {}};
  // Initialised for its side effect. Members are built in declaration order, so this has to stay
  // below start for the handler to be given a finished object.
  bool hooked = [this] {
    startPtr = &start;
    return true;
  }();
};


TEST_F(MainCommunication, TheLoggerFoundOverTcpIsShownAndTheCloseEndsEverything) {
  start.HandleMainEvent(11, 0);
  EXPECT_TRUE(start.Initialized);
  // The process-wide pointers have to match what start.Comm owns; after Close both are checked to
  // be null.
  EXPECT_EQ(CurrentLoggerSystems(), start.Comm.Systems());
  EXPECT_EQ(CurrentSearchThread(), start.Comm.SearchThread());
  EXPECT_TRUE(start.Comm.PollingRunning());
  EXPECT_EQ(start.StatusPanels[0].substr(0, 14), "Full LogIn TCP");
  ASSERT_TRUE(WaitForLogger());
  TTreeNode* logger = LoggerNode();
  EXPECT_EQ(logger->Text, "Simkart");
  TTreeNode* channels = TLoggerTree::FindChildByKind(logger, nodekind::Channels);
  bool numbered = false;
  // Visits every node and keeps the flag once set. It looks for a text that starts with "01 " and
  // has a name after it, as a numbered channel does.
  start.Tree.ForEach([&](TTreeNode& n) { numbered = numbered || (n.Text.size() > 3 && n.Text.substr(0, 3) == "01 "); });
  EXPECT_TRUE(numbered);
  EXPECT_EQ(channels->Text, "Text 1000011");

  // The polling switch: the link is released and taken again.
  const int before = sim.ConnectionsAccepted();
  start.Comm.ThreadButtonClick();
  EXPECT_FALSE(start.Comm.PollingRunning());
  EXPECT_TRUE(start.Comm.SearchThread()->Suspended());
  start.Comm.ThreadButtonClick();
  EXPECT_TRUE(start.Comm.PollingRunning());
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return sim.ConnectionsAccepted() > before; }, 20000));

  // The close query waits for a search pass, then pauses the thread.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return start.CloseQuery(); }, 60000));
  start.Close();
  EXPECT_EQ(CurrentLoggerSystems(), nullptr);
  EXPECT_EQ(CurrentSearchThread(), nullptr);
  EXPECT_TRUE(start.Tree.Roots.empty());
}

TEST_F(MainCommunication, IdsOfARestartedCollectionNameNothing) {
  start.HandleMainEvent(11, 0);
  ASSERT_TRUE(WaitForLogger());
  TObjectId oldChannel, oldSource;
  {
    TLoggerSystemCollection* c = start.Comm.Systems();
    // The lock covers the walk to the logger and the making of the ids; both are copied out, so
    // they outlive the lock and the collection.
    auto lock = c->Lock();
    TBasicLogger* l = c->GetLoggerSystem(1)->GetLogger(1);
    oldChannel = ChannelObjectId(*c, *l, 0);
    oldSource = DataSourceObjectId(*c, *l->LoggerDataSource());
  }
  // A setting-check message deferred during a pass and replayed after the restart.
  InSearch = true;
  start.HandleWindowMessage(1057, 7020, LoggerObjectId(*start.Comm.Systems(), *start.Comm.Systems()->GetLoggerSystem(1)->GetLogger(1)).ToMessageArgument());
  InSearch = false;
  // The search thread is paused before the restart takes its collection away.
  PushSearchSuspend(CurrentSearchThread());
  start.RestartCommunication();
  EXPECT_EQ(start.Tree.Selected, nullptr);
  ASSERT_TRUE(WaitForLogger());
  {
    TLoggerSystemCollection* c = start.Comm.Systems();
    auto lock = c->Lock();
    // The same simulated logger has been found again at the same address, yet the old ids give
    // null. An id therefore stands for one object's lifetime, not for a place in the collection.
    EXPECT_EQ(ResolveChannel(*c, oldChannel), nullptr);
    EXPECT_EQ(ResolveDataSource(*c, oldSource), nullptr);
  }
  EXPECT_EQ(start.Tree.FindNodeByData(oldChannel), nullptr);
  // Remembers how many messages were already shown, so exactly one more can be required after the
  // tick.
  const std::size_t shown = ui.History().size();
  start.MessageStackTick();
  // The condition is never true, so this simply processes events for 100 ms and gives a late
  // message time to appear.
  testsupport::ProcessEventsUntil([] { return false; }, 100);
  // Only the first line: the logger it named is gone.
  ASSERT_EQ(ui.History().size(), shown + 1);
  EXPECT_EQ(ui.History().back().text, "Setting checker found a problem!");
}

TEST_F(MainCommunication, ASearchThreadThatDidNotPauseIsReplaced) {
  LogCapture log;
  start.HandleMainEvent(11, 0);
  ASSERT_TRUE(WaitForLogger());
  const int before = sim.ConnectionsAccepted();
  start.HandleMainEvent(8000, 0);
  EXPECT_NE(start.Comm.SearchThread(), nullptr);
  EXPECT_EQ(CurrentSearchThread(), start.Comm.SearchThread());
  // The log line is what proves the replacement. Comparing thread pointers would not, since a new
  // object can get the old one's address.
  bool killed = false;
  for (const auto& line : log.Lines()) killed = killed || line.find("Searchthread killed!") != std::string::npos;
  EXPECT_TRUE(killed);
  // The new thread searches again over a link it opened anew.
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return sim.ConnectionsAccepted() > before; }, 20000));
}

TEST_F(MainCommunication, EmptyClearsTheFirstSystemsMemoryAndEnds) {
  struct EndView : TMainWindowView {
    int terminated = 0;
    void Terminate() override { ++terminated; }
  } ending;
  // Swaps in a view that counts Terminate calls, so the end of the run can be observed without
  // ending the test process.
  start.SetView(&ending);
  EmptyAfterFind = true;
  start.HandleMainEvent(11, 0);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return ending.terminated > 0; }, 60000));
  EXPECT_FALSE(EmptyAfterFind);
  bool cleared = false;
  // The simulator records what it received; an "RP" frame to 0x11 shows the command went to the
  // logger that was found.
  for (const auto& f : sim.ReceivedFrames()) cleared = cleared || (f.Command == "RP" && f.Address == 0x11);
  EXPECT_TRUE(cleared);
  // ending is a local and dies before TearDown calls start.Close, so the fixture's view has to be
  // put back first.
  start.SetView(&view);
}

TEST_F(MainCommunication, ASettingFileOnTheCommandLineBecomesAFileLoggerAndNoCommandIsSent) {
  const std::string file = home.Path("Kart.LDD");
  testsupport::WriteFile(file, simfix::Ldd("basic.LDD"));
  TMainWindowStart withFile{window->Handle(), {file}};
  // Both start objects share one window handle, so the handler is pointed at withFile or its
  // messages would go to the fixture's start.
  startPtr = &withFile;
  withFile.SetView(&view);
  withFile.Activate();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !withFile.Tree.Roots.empty(); }, 10000));
  const TTreeNode& node = *withFile.Tree.Roots[0];
  EXPECT_EQ(node.Kind, nodekind::FileLogger);
  EXPECT_NE(node.Text.find("   [Kart.LDD]"), std::string::npos) << node.Text;
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 1);  // the search stays paused
  // Allows 300 ms of event processing in which a running search could send something, so the empty
  // frame list below means more.
  testsupport::ProcessEventsUntil([] { return false; }, 300);
  EXPECT_TRUE(sim.ReceivedFrames().empty());
  withFile.Close();
  // withFile ends with this test, so the handler must point at the fixture's start again before
  // TearDown.
  startPtr = &start;
}

}  // namespace MainCommunicationTestFile
