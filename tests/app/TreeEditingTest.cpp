// Tree editing: what a drop copies, a drop on itself, a CAN-in channel moved
// to another CAN interface, paste without a node, a refused drop followed
// by a valid one, removals, and a clipboard whose object went away.
#include "tests/app/CommandFixture.h"

#include "app/ChannelCommands.h"
#include "app/TreeEditing.h"
#include "comm/DownloadService.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "settings/Interface.h"

namespace TreeEditingTestFile {

using namespace cmdtest;


// Builds a free-standing node for the classification tests. An index of 0 or more makes the node
// stand for that channel; children gives it one child of the same kind, which is how the tables
// below spell a group. Node(3, 5) is thus the single channel 5, while Node(3, -1, true) is the
// group of the same kind 3.
TTreeNode Node(int kind, int index = -1, bool children = false, int number = -1) {
  TTreeNode n;
  n.Kind = kind;
  n.Number = number;
  if (index >= 0) {
    n.Data.Kind = TObjectKind::Channel;
    n.Data.Index = index;
  }
  if (children) n.AddChild(kind, "child");
  return n;
}

// Two CAN interfaces; channels 0 analog, 1 analog, 2 CAN in (port 0, 10),
// 3 CAN in (port 0, 12), 4 CAN in (port 1, 11), 5 CAN out.
std::unique_ptr<TBasicLogger> MakeLogger(TLoggerDataSource* ds, int address, const std::string& name) {
  auto l = std::make_unique<TBasicLogger>(ds, address, false);
  l->Setting.LoggerSetting.Name = name;
  l->Setting.LoggerSetting.Comm.Adresse = address;
  // Both parts of the setting are marked as read because the values are filled in here by hand and
  // no device is asked for them.
  l->Setting.ChannelRead = l->Setting.InterfaceRead = true;
  AddInterface(l->Setting.InterfaceSetting, 1).Name = "CAN1";
  AddInterface(l->Setting.InterfaceSetting, 1).Name = "CAN2";
  // The length comes first: the loop below reaches the six channels through Channels(), so they
  // have to exist by then.
  l->Setting.ChannelSetting->SetLength(6);
  const int typ[] = {2, 2, 4, 4, 4, 8};
  // The numbers deliberately disagree with the index order: channel 3 has number 12 and channel 4
  // has 11. A list sorted by number can therefore be told from one sorted by index.
  const int nr[] = {1, 2, 10, 12, 11, 13};
  for (int i = 0; i < 6; ++i) {
    TLoggerChannel& d = (*l->Channels())[i]->Data;
    d.Status.Typ = typ[i];
    d.Status.MainSampling = 100;
    d.Status.Sampling = 50;
    d.User.ChannelNr = nr[i];
    d.Name.Name = name + std::to_string(i);
  }
  (*l->Channels())[4]->Data.Params.P3 = 1;
  (*l->Channels())[2]->Data.Params.P1 = 0x100;
  return l;
}

// One call of the CopySetting hook without its two loggers. The fields keep the order of the
// hook's last four parameters, target before source, because the hook fills them by position.
struct CopyCall {
  int kind;
  bool replace;
  int target, source;
};

// Fixture for edits on a real tree without a device. Make must run first in a test, since the
// lookups below go through the collection it installs. The copy itself is replaced by a hook that
// records the call in copies and answers with copyResult, so a test sees what would be copied
// while the settings stay as they are.
class TreeEditingTest : public apptest::ProcessStateTest {
 protected:
  // Creates the given number of systems, each with its own data source and one logger at address
  // 0x11. Systems count from 1 but names from 0: the logger of system 2 is "L1" and its first
  // channel "L10".
  void Make(int loggers = 1) {
    platform::SetUi(&ui);
    start.SetView(&view);
    auto c = std::make_unique<TLoggerSystemCollection>(TLoggerSystemCollection::Empty{});
    for (int i = 0; i < loggers; ++i) {
      c->AddDataSource(std::make_unique<TLoggerDataSource>());
      c->AddSingleLogger(MakeLogger(c->GetLoggerDataSource(i + 1), 0x11, "L" + std::to_string(i)));
    }
    // The collection is complete before it is handed over, and the tree is pointed at it
    // afterwards through start.Comm, its owner from here on.
    start.Comm.Adopt(std::move(c));
    start.Tree.SetSystems(start.Comm.Systems());
    // The handler is called directly, once for each 1-based system number, so its work is done
    // when Make returns and no message loop has to run.
    for (int s = 1; s <= loggers; ++s) start.HandleWindowMessage(1045, s, 0);
    edit.Hooks().CopySetting = [this](TBasicLogger&, TBasicLogger&, int kind, bool replace, int t, int s) {
      copies.push_back({kind, replace, t, s});
      return copyResult;
    };
  }
  // The view and the user interface are members of this fixture, so the pointers to them are taken
  // back before the members are destroyed.
  void TearDown() override {
    start.SetView(nullptr);
    start.Tree.SetSystems(nullptr);  // the tree must not outlive the collection it shows
    start.Comm.Stop();
    platform::SetUi(nullptr);
  }
  // Looks the logger up afresh on each call. After a removal the systems move up, so the same
  // number can then name another logger.
  TBasicLogger* Logger(int s = 1) { return start.Comm.Systems()->GetLoggerSystem(s)->GetLogger(1); }
  // Finds the node by the identity of its object and not by a kept pointer, so it also works after
  // a drop has rearranged the tree. The logger of system s must still exist, as it is dereferenced
  // here.
  TTreeNode* ChannelNode(int channel, int s = 1) {
    return start.Tree.FindNodeByData(ChannelObjectId(*start.Comm.Systems(), *Logger(s), channel));
  }
  TTreeNode* LoggerNode(int s = 1) { return start.Tree.FindNodeByData(LoggerObjectId(*start.Comm.Systems(), *Logger(s))); }
  // Accepts both interface kinds, so the number alone decides. Returns null when no interface has
  // it; the walk does not stop at a hit, so the last match would win.
  TTreeNode* CanInterfaceNode(int number) {
    TTreeNode* found = nullptr;
    start.Tree.ForEach([&](TTreeNode& n) {
      if ((n.Kind == nodekind::CanInterfaceUsed || n.Kind == nodekind::CanInterfaceUnused) && n.Number == number)
        found = &n;
    });
    return found;
  }

  platform::ScriptedUi ui{[](const std::string&) {}};
  TMainWindowView view;
  std::unique_ptr<platform::MessageWindow> window =
      std::make_unique<platform::MessageWindow>("TestTreeEditing", [](const platform::WindowMessage&) { return 0; });
  // The order of these members matters: start takes the handle of window, and apply, channels and
  // edit are built on start. They are destroyed in reverse, edit before what it was built on.
  TMainWindowStart start{window->Handle(), {}};
  TApplyCommands apply{start};
  TChannelCommands channels{start};
  TTreeEditing edit{start, channels};
  std::vector<CopyCall> copies;
  // What the recording hook answers; false makes a copy fail after it has been recorded.
  bool copyResult = true;
};


// No loggers are passed, so the nodes alone decide. The same source and target kinds can still
// differ by shape: kind 39 onto Node(3, -1, true) gives 4, onto Node(3, 5) it gives 16. A result
// of 0 means there is nothing to copy.
TEST(DropClassification, SourceKindAndTargetKindGiveTheCopyKind) {
  struct Row {
    const char* what;
    TTreeNode source, target;
    int kind;
  } rows[] = {
      {"device onto device", Node(39), Node(13), 1},
      {"file logger onto kit module", Node(12), Node(48), 1},
      {"device onto analog group", Node(39), Node(3, -1, true), 4},
      {"device onto digital group", Node(39), Node(4, -1, true), 26},
      {"device onto a single channel", Node(39), Node(3, 5), 16},
      {"device onto channels branch", Node(39), Node(11, -1, true), 2},
      {"analog group onto device", Node(3, -1, true), Node(39), 4},
      {"output group onto branch", Node(27, -1, true), Node(11, -1, true), 9},
      {"time group onto time group", Node(5, -1, true), Node(5, -1, true), 8},
      {"CAN-in group onto CAN-out group", Node(9, -1, true), Node(10, -1, true), 19},
      {"alarm group onto a channel", Node(49, -1, true), Node(3, 1), 16},
      {"analog group onto digital group", Node(3, -1, true), Node(4, -1, true), 0},
      {"single channel onto single channel", Node(3, 0), Node(4, 1), 16},
      {"channels branch onto device", Node(11, -1, true), Node(15), 2},
      {"channels branch onto a group", Node(11, -1, true), Node(8, -1, true), 7},
      {"interfaces branch onto device", Node(20, -1, true), Node(39), 18},
      {"interfaces branch onto interfaces branch", Node(20, -1, true), Node(20, -1, true), 18},
      {"interface onto device", Node(21), Node(39), 17},
      {"interface onto interface", Node(22), Node(57), 17},
      {"page onto page", Node(24, -1, true), Node(24, -1, true), 21},
      {"system onto device", Node(16, -1, true), Node(39), 0},
      {"device onto system", Node(39), Node(16, -1, true), 0},
  };
  for (const Row& r : rows) EXPECT_EQ(ClassifyDrop(r.source, r.target, nullptr, nullptr).Kind, r.kind) << r.what;
  // These group kinds have no row in the table above, so their codes are asked for directly.
  EXPECT_EQ(GroupCopyCode(36), 14);
  EXPECT_EQ(GroupCopyCode(53), 27);
  EXPECT_EQ(GroupCopyCode(54), 22);
  EXPECT_EQ(GroupCopyCode(55), 23);
  EXPECT_EQ(GroupCopyCode(56), 12);
  EXPECT_EQ(GroupCopyCode(58), 13);
  EXPECT_EQ(GroupCopyCode(23), 11);
}

// Both loggers have the same six channels, so a target index differing from the source index shows
// a search by use and not by position. CAN-in channel 2 lands on 3: in the target, channel 2 has
// P1 set, and 3 is the next CAN-in channel without it. An index of -1 means no channel was found.
TEST_F(TreeEditingTest, ASingleChannelFindsTheChannelOfItsPlaceInTheTargetLogger) {
  Make(2);
  struct Row {
    const char* what;
    int source;
    TTreeNode target;
    TDropKind want;
  } rows[] = {
      {"second analog onto the analog group", 1, Node(3, -1, true), {16, 1, 1}},
      {"second analog onto the device", 1, Node(39), {0, -1, -1}},
      {"analog onto the channels branch", 0, Node(11, -1, true), {16, 0, 0}},
      {"CAN in onto the CAN-in group: the free CAN channel", 2, Node(9, -1, true), {16, 2, 3}},
      {"CAN in onto the CAN-out group", 3, Node(10, -1, true), {16, 3, -1}},
      {"CAN out onto the CAN-out group", 5, Node(10, -1, true), {16, 5, 5}},
      {"CAN out onto a device: a free CAN-in channel", 5, Node(39), {16, 5, 3}},
      {"analog onto the time group", 0, Node(5, -1, true), {0, -1, -1}},
  };
  TTreeNode source;
  for (const Row& r : rows) {
    // The source node has kind 3 in every row, even for the CAN channels. What tells channel 5
    // (CAN out, accepted on a device) from channel 1 (analog, refused there) is the type stored in
    // the first logger.
    TTreeNode s = Node(3, r.source);
    const TDropKind got = ClassifyDrop(s, r.target, Logger(1), Logger(2));
    EXPECT_EQ(got.Kind, r.want.Kind) << r.what;
    EXPECT_EQ(got.SourceIndex, r.want.SourceIndex) << r.what;
    EXPECT_EQ(got.TargetIndex, r.want.TargetIndex) << r.what;
  }
}

TEST_F(TreeEditingTest, ACanInChannelDroppedOnTheOtherInterfaceMovesThereInNumberOrder) {
  Make();
  TTreeNode* channel = ChannelNode(4);  // number 11, port 1
  TTreeNode* port0 = CanInterfaceNode(0);
  ASSERT_NE(channel, nullptr);
  ASSERT_NE(port0, nullptr);
  EXPECT_FALSE(edit.ExecuteDrop(channel, channel)) << "a drop on itself does nothing";
  EXPECT_TRUE(edit.ExecuteDrop(channel, port0));
  // The low four bits of P3 hold the port; MakeLogger set them to 1 for this channel.
  EXPECT_EQ((*Logger()->Channels())[4]->Data.Params.P3 & 15, 0);
  // Fetched again because the drop may have rebuilt the interface nodes, which would leave the old
  // pointer dangling.
  port0 = CanInterfaceNode(0);
  std::vector<std::string> order;
  for (const auto& c : port0->Children) order.push_back(c->Text);
  // A node's text is the channel number followed by its name. Channel 4 with number 11 is sorted
  // in between channels 2 and 3; channel 5, the CAN out, was on port 0 from the start.
  EXPECT_EQ(order, (std::vector<std::string>{"10 L02", "11 L04", "12 L03", "13 L05"}));
  EXPECT_TRUE(ChannelNode(4)->Changed);
  EXPECT_TRUE(Logger()->Setting.SettingChanged);
  EXPECT_TRUE(start.ApplyEnabled);
  // The move changes the channel in place and does not go through the copy hook.
  EXPECT_TRUE(copies.empty());
  EXPECT_FALSE(edit.InExecuteDrag);
}

// A display page dropped onto another copies channel by channel and stops at
// the first failure; the channels copied before it are put back in their own
// objects, so the page is copied whole or not at all.
TEST_F(TreeEditingTest, APageDropThatFailsPartWayLeavesTheTargetPageAsItWas) {
  Make(2);
  // Adds a page below the logger's node with entries for channels 0 to 2. The entries carry the
  // same object ids as the real channel nodes, so a copy onto an entry reaches the logger's own
  // channel.
  auto page = [&](int s) {
    TTreeNode* p = LoggerNode(s)->AddChild(nodekind::Page, "Page 1");
    p->Number = 1;
    for (int i = 0; i < 3; ++i) p->AddChild(3, "channel")->Data = ChannelObjectId(*start.Comm.Systems(), *Logger(s), i);
    return p;
  };
  TTreeNode* source = page(1);
  TTreeNode* target = page(2);
  // Kept to compare the address later: the rollback has to restore the contents of this object,
  // not put a new one in its place.
  const T_Channel* shown = (*Logger(2)->Channels())[0];
  // Cleared so that a flag still set at the end can only come from the failed drop.
  Logger(2)->Setting.SettingChanged = false;
  int calls = 0;
  // Replaces the recording hook. The first call alters the target as a real copy would, the second
  // fails, which leaves exactly one channel to be put back.
  edit.Hooks().CopySetting = [&](TBasicLogger&, TBasicLogger& to, int kind, bool, int onto, int) {
    EXPECT_EQ(kind, 16);
    if (++calls == 1) {
      to.Channels()->GetObject(onto)->Data.Name.Name = "Copied";
      to.Setting.SettingChanged = true;
      return true;
    }
    return false;
  };
  EXPECT_FALSE(edit.ExecuteDrop(source, target));
  EXPECT_EQ(calls, 2) << "the third channel is not copied";
  EXPECT_EQ((*Logger(2)->Channels())[0], shown);
  EXPECT_EQ(shown->Data.Name.Name.str(), "L10");
  EXPECT_FALSE(Logger(2)->Setting.SettingChanged);
  EXPECT_FALSE(edit.InExecuteDrag);
}

TEST_F(TreeEditingTest, PasteWithoutANodeNamesTheGridClipboard) {
  Make();
  start.Tree.Selected = LoggerNode();
  ui.ExpectMessage("Text 2100022");
  EXPECT_FALSE(edit.Paste());
  // One entry is enough to make the grid clipboard count as filled, even an empty object id; the
  // message then changes from 2100022 to 2100023.
  channels.ChannelCopyArray = {TObjectId{}};
  ui.ExpectMessage("Text 2100023");
  EXPECT_FALSE(edit.Paste());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(TreeEditingTest, ARefusedDropDoesNotBlockTheNextOne) {
  Make(2);
  copyResult = false;
  start.Tree.Selected = LoggerNode(1);
  edit.Copy();
  start.Tree.Selected = LoggerNode(2);
  EXPECT_FALSE(edit.Paste());
  EXPECT_FALSE(edit.InExecuteDrag);
  EXPECT_FALSE(edit.CopyNodeKey.Empty()) << "a failed paste keeps the clipboard";
  // A drop the classification refuses (kind 0), then a valid one.
  EXPECT_FALSE(edit.ExecuteDrop(ChannelNode(0, 1), LoggerNode(2)));
  copyResult = true;
  start.Tree.Selected = LoggerNode(2);
  EXPECT_TRUE(edit.Paste());
  EXPECT_TRUE(edit.CopyNodeKey.Empty());
  // The failed paste and the successful one. The refused drop between them never got as far as the
  // hook.
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[1].kind, 1);
  EXPECT_FALSE(copies[1].replace) << "the target node has children";
}

TEST_F(TreeEditingTest, RemovingTheLastLoggerRemovesItsSystemNode) {
  Make(2);
  start.Tree.Selected = LoggerNode(1);
  const std::size_t roots = start.Tree.Roots.size();
  edit.RemoveLogger();
  EXPECT_EQ(start.Comm.Systems()->Count(), 1);
  // Each system holds a single logger here, so its root node goes along with it.
  EXPECT_EQ(start.Tree.Roots.size(), roots - 1);
  EXPECT_TRUE(ui.History().empty());
  // The remaining system has moved up and is now number 1.
  start.Tree.Selected = LoggerNode(1);
  edit.RemoveLogger();
  EXPECT_EQ(start.Comm.Systems()->Count(), 0);
  EXPECT_TRUE(start.Tree.Roots.empty());
  EXPECT_EQ(start.ActivePage, "LeerSeite");
}

TEST_F(TreeEditingTest, AChannelCopiedBeforeItsLoggerWentAwayPastesNothing) {
  Make(2);
  start.Tree.Selected = ChannelNode(0, 1);
  edit.Copy();
  ASSERT_NE(edit.CopyNode(), nullptr);
  // A search pass frees the logger (its tree is not rebuilt yet).
  {
    auto lock = start.Comm.Systems()->Lock();
    start.Comm.Systems()->RemoveSingleLogger(Logger(1));
  }
  // The tree may still show nodes of the freed logger. The target has to be a logger node whose id
  // still resolves, or the paste could fail for the wrong reason.
  TTreeNode* target = nullptr;
  start.Tree.ForEach([&](TTreeNode& n) {
    if (n.Data.Kind == TObjectKind::Logger && ResolveLogger(*start.Comm.Systems(), n.Data)) target = &n;
  });
  ASSERT_NE(target, nullptr);
  start.Tree.Selected = target;
  // The same message as for an empty clipboard: the copied key no longer leads to an object, and
  // the paste drops it.
  ui.ExpectMessage("Text 2100022");
  EXPECT_FALSE(edit.Paste());
  EXPECT_TRUE(edit.CopyNodeKey.Empty());
  EXPECT_TRUE(copies.empty());
}

using TreeRemovalOnDevice = CommandFixture;

TEST_F(TreeRemovalOnDevice, AChangedLoggerAsksAndAFailedWriteKeepsIt) {
  Start();
  TChannelCommands channelCommands{start};
  TTreeEditing treeEdit{start, channelCommands};
  RenameFirstChannel("Drehzahl");
  start.Tree.Selected = LoggerNode();
  // The fault must be in place before the question is answered, since Yes starts the write at
  // once. The refused write then gives the second message, and the logger stays.
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "CW", 0, -1});
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1300002");
  ui.ExpectMessage("Text 2000100 Simkart");
  treeEdit.RemoveLogger();
  EXPECT_EQ(start.Comm.Systems()->Count(), 1);
  EXPECT_NE(LoggerNode(), nullptr);
  ui.ExpectQuestion(platform::Answer::Cancel, "Text 1300002");
  treeEdit.RemoveSystem();
  EXPECT_EQ(start.Comm.Systems()->Count(), 1);
  sim.Logger(0).ClearFaults();
  // Yes with a good write: removed.
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1300002");
  start.Tree.Selected = LoggerNode();
  treeEdit.RemoveLogger();
  // The simulated device outlives the removed logger, so it can show that the new name was written
  // before the logger went.
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Drehzahl");
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

// The editors keep showing the logger until the question is answered:
// Cancel leaves them as they were; Yes has them hand their fields over to
// Apply before they let the logger go.
TEST_F(TreeRemovalOnDevice, TheEditorsKeepTheLoggerUntilTheRemovalIsAnswered) {
  Start();
  // Adds the release to the same call list in which ApplyView notes "store editors", so the order
  // of the two can be compared.
  struct ReleaseView : cmdtest::ApplyView {
    void ReleaseEditors() override { calls.push_back("release editors"); }
  } editorsView;
  editorsView.apply = &apply;
  start.SetView(&editorsView);
  TChannelCommands channelCommands{start};
  TTreeEditing treeEdit{start, channelCommands};
  RenameFirstChannel("Drehzahl");
  start.Tree.Selected = LoggerNode();
  const auto count = [&](const std::string& call) {
    return std::count(editorsView.calls.begin(), editorsView.calls.end(), call);
  };

  ui.ExpectQuestion(platform::Answer::Cancel, "Text 1300002");
  treeEdit.RemoveLogger();
  EXPECT_EQ(count("release editors"), 0) << "Cancel: the editors still show the logger";
  EXPECT_EQ(start.Comm.Systems()->Count(), 1);

  ui.ExpectQuestion(platform::Answer::Yes, "Text 1300002");
  treeEdit.RemoveLogger();
  EXPECT_EQ(start.Comm.Systems()->Count(), 0);
  EXPECT_EQ(count("release editors"), 1);
  const auto store = std::find(editorsView.calls.begin(), editorsView.calls.end(), "store editors");
  const auto release = std::find(editorsView.calls.begin(), editorsView.calls.end(), "release editors");
  // If nothing was stored, std::find returns end(), which is not before release, so a missing
  // store fails here too.
  EXPECT_LT(store, release) << "Apply takes the editors' fields before they let go";
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  // editorsView is a local of this test; the fixture's view takes its place before it is
  // destroyed.
  start.SetView(&view);
}

// Stands in for the download service and notes by name which loggers were to be fitted, without
// changing them.
class DropVectorService : public TDownloadService {
 public:
  std::vector<std::string> fitted;
  void GetRecordingTimes(TBasicLogger&, int& VectorSize, int& MaxSeconds, int& RecordedSeconds) override {
    VectorSize = 700;
    MaxSeconds = RecordedSeconds = 0;
  }
  void FitVectorIntoSector(TBasicLogger& Logger) override { fitted.push_back(Logger.LoggerName()); }
};

TEST_F(TreeEditingTest, ADropChecksTheTargetsVectorAgainstTheSector) {
  Make(2);
  DropVectorService service;
  SetDownloadService(&service);
  EXPECT_FALSE(edit.ExecuteDrop(ChannelNode(0, 1), LoggerNode(2))) << "refused by its kinds";
  EXPECT_TRUE(service.fitted.empty());
  EXPECT_TRUE(edit.ExecuteDrop(LoggerNode(1), LoggerNode(2)));
  // "L1" is the logger of system 2, the target. The source "L0" is not checked.
  EXPECT_EQ(service.fitted, (std::vector<std::string>{"L1"}));
  // The service lives on this test's stack, so the global pointer to it must be cleared before the
  // test returns.
  SetDownloadService(nullptr);
}

}  // namespace TreeEditingTestFile
