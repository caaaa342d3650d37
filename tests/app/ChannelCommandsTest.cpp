// The channel commands of the main window on a collection of its own: live
// bars by node kind, zero setting and calibration lists, value setting,
// switching, groups, resetting and moving CAN channels, the export list,
// channels added to and removed from setting files, and the popup rules.
#include <gtest/gtest.h>

#include "app/ChannelCommands.h"
#include "app/MainWindowStart.h"
#include "app/VectorSize.h"
#include "comm/DownloadService.h"
#include "comm/BasicLogger.h"
#include "comm/CopyRunState.h"
#include "comm/LDataSourceFile.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "editors/channel/CanPortPrompt.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/Interface.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace ChannelCommandsTestFile {


struct Recorded : TMainWindowView {
  std::vector<std::string> calls;
  void EnableApply(bool on) override { calls.push_back(on ? "apply on" : "apply off"); }
  void RefreshLiveValues() override { calls.push_back("grid"); }
};

// Channels: 0 analog, 1 digital (switchable, recording switchable),
// 2 and 3 CAN in on port 0 (numbers 10, 11), 4 CAN in on port 1 (12).
std::unique_ptr<TLoggerSystemCollection> Collection(int canInterfaces) {
  // Starts without data sources. Sources, systems and loggers are then counted from 1, channels
  // from 0.
  auto c = std::make_unique<TLoggerSystemCollection>(TLoggerSystemCollection::Empty{});
  c->AddDataSource(std::make_unique<TLoggerDataSource>());
  auto l = std::make_unique<TBasicLogger>(c->GetLoggerDataSource(1), 0x11, false);
  l->Setting.LoggerSetting.Name = "Kart";
  l->Setting.LoggerSetting.Comm.Adresse = 0x11;
  l->Setting.LoggerSetting.Version.SerienNr = 0x77;
  // No device is read here, so the flags that say channels and interfaces were read are set by
  // hand.
  l->Setting.ChannelRead = l->Setting.InterfaceRead = true;
  for (int i = 0; i < canInterfaces; ++i) AddInterface(l->Setting.InterfaceSetting, 4).Name = "CAN" + std::to_string(i + 1);
  l->Setting.ChannelSetting->SetLength(5);
  const int typ[] = {2, 1, 4, 4, 4};
  for (int i = 0; i < 5; ++i) {
    TLoggerChannel& d = (*l->Channels())[i]->Data;
    d.Status.Typ = typ[i];
    d.Status.MainSampling = 100;
    // Half the main rate, and different from the rates the sampling tests choose, so that an
    // untouched channel can be told by its 50.
    d.Status.Sampling = 50;
    d.Status.Resolution = 16;
    // Gives the numbers 1, 2, 10, 11, 12. The gap makes a mix-up of channel number and index
    // visible.
    d.User.ChannelNr = i < 2 ? i + 1 : 8 + i;
    d.Name.Name = "Ch" + std::to_string(i);
  }
  (*l->Channels())[1]->Data.Status.SubTyp = 0xC0;
  (*l->Channels())[1]->Data.Status.Mode = 0xC0;
  (*l->Channels())[4]->Data.Params.P3 = 1;
  TBasicLogger* kept = nullptr;
  c->AddSingleLogger(std::move(l), &kept);
  return c;
}

class ChannelCommandsTest : public apptest::ProcessStateTest {
 protected:
  // Sets up everything a command needs. The collection is adopted before the tree is pointed at
  // it, and message 1045 comes last, with the number of the data source that Collection added.
  // Tests may call it again after TearDown for a fresh collection; hooks not assigned here, and
  // the recorded events and bars, stay as they were.
  void Make(int canInterfaces = 2) {
    platform::SetUi(&ui);
    start.SetView(&view);
    start.Comm.Adopt(Collection(canInterfaces));
    start.Tree.SetSystems(start.Comm.Systems());
    start.HandleWindowMessage(1045, 1, 0);
    // Events are recorded instead of posted, so a test can count them directly after the command.
    cmd.Hooks().PostEvent = [this](std::int64_t code, std::int64_t arg) { events.emplace_back(code, arg); };
    cmd.Hooks().GridLogger = [this] { return LoggerObjectId(*start.Comm.Systems(), *Logger()); };
    cmd.Hooks().GridSelection = [this] { return selection; };
    // The channel list passed in is left alone; the test states the rows itself.
    cmd.Hooks().GridDestinations = [this](std::vector<T_Channel*>&) { return destinations; };
    cmd.Hooks().ShowLiveBars = [this](const TLiveBarRequest& r) { bars.push_back(r); };
  }
  // Takes things down before the members are destroyed: first the view and the tree's pointer,
  // then the collection they depend on. Some tests call it themselves and the framework calls it
  // once more at the end, so it has to stand being run twice.
  void TearDown() override {
    start.SetView(nullptr);
    start.Tree.SetSystems(nullptr);  // the tree must not outlive the collection it shows
    start.Comm.Stop();
    platform::SetUi(nullptr);
  }
  // Looked up on each call, because a second Make replaces the collection and with it the logger.
  TBasicLogger* Logger() { return start.Comm.Systems()->GetLoggerSystem(1)->GetLogger(1); }
  T_Channel& Ch(int i) { return *(*Logger()->Channels())[i]; }
  // Finds the node by the channel's object id; the tests check for nullptr before they rely on a
  // node.
  TTreeNode* NodeOf(int channel) {
    return start.Tree.FindNodeByData(ChannelObjectId(*start.Comm.Systems(), *Logger(), channel));
  }
  TTreeNode* LoggerNode() { return start.Tree.FindNodeByData(LoggerObjectId(*start.Comm.Systems(), *Logger())); }
  // Counts from the start of the test, since events is not cleared between commands; expected
  // numbers are therefore running totals.
  int Events1000() {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](auto& e) { return e.first == 1000; }));
  }

  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string&) {}};
  Recorded view;
  // The order of these three matters: start takes the window's handle and cmd works on start.
  // Being destroyed in reverse, each outlives what is built on it.
  std::unique_ptr<platform::MessageWindow> window =
      std::make_unique<platform::MessageWindow>("TestChannelCommands", [](const platform::WindowMessage&) { return 0; });
  TMainWindowStart start{window->Handle(), {}};
  TChannelCommands cmd{start};
  // Read through the hook when a command asks, so a test can change it between two commands.
  std::vector<int> selection;
  // The grid's rows from its first selected one down, as the grid shows them.
  std::vector<int> destinations;
  std::vector<std::pair<std::int64_t, std::int64_t>> events;
  std::vector<TLiveBarRequest> bars;
};


// Table of node kinds against the request they lead to. Kind 3 with children asks for all channels
// of type mask 2; without children it is a single channel and asks for index 7, or for nothing if
// it is not editable. Kinds 38 and 51 pass on their own port number with mask 4. The last row, 12
// + 100 = 112, stands for a kind without live bars.
TEST(ChannelCommandRules, LiveBarsByNodeKind) {
  using K = TLiveBarRequest::Kind;
  struct Row {
    int kind;
    bool children, editable;
    int number;
    K what;
    int mask, reqNumber;
  } rows[] = {
      {3, true, true, -1, K::ByType, 2, -1},    {4, true, true, -1, K::ByType, 1, -1},
      {5, true, true, -1, K::ByType, 128, -1},  {6, true, true, -1, K::ByType, 16, -1},
      {7, true, true, -1, K::ByType, 64, -1},   {27, true, true, -1, K::ByType, 64, -1},
      {8, true, true, -1, K::ByType, 32, -1},   {9, true, true, -1, K::ByType, 4, -1},
      {10, true, true, -1, K::ByType, 8, -1},   {49, true, true, -1, K::ByType, 2048, -1},
      {3, false, true, -1, K::Channel, 0, 7},   {3, false, false, -1, K::None, 0, -1},
      {11, true, true, -1, K::Logger, 0, -1},   {21, true, true, -1, K::Logger, 0, -1},
      {39, true, true, -1, K::Logger, 0, -1},   {47, true, true, -1, K::Logger, 0, -1},
      {16, true, true, -1, K::Logger, 0, -1},   {38, true, true, 1, K::CanPort, 4, 1},
      {51, true, true, 0, K::CanPort, 4, 0},    {72, true, true, -1, K::Group, 0, 2},
      {12 + 100, true, true, -1, K::None, 0, -1},
  };
  for (const Row& r : rows) {
    TTreeNode node;
    node.Kind = r.kind;
    node.Number = r.number;
    node.Data.Kind = TObjectKind::Channel;
    // Every node carries index 7, but only the single channel row expects it as the request's
    // number; elsewhere it would show that the index was used wrongly.
    node.Data.Index = 7;
    // Whether there is a child is what separates a type node from a channel node of the same kind.
    if (r.children) node.AddChild(r.kind, "child");
    const TLiveBarRequest got = LiveBarRequestOfNode(node, r.editable);
    EXPECT_EQ(got.What, r.what) << r.kind;
    EXPECT_EQ(got.Mask, r.mask) << r.kind;
    EXPECT_EQ(got.Number, r.reqNumber) << r.kind;
  }
}

// Every field is first given a value other than its reset value, so that a forgotten one shows.
TEST(ChannelCommandRules, ResettingACanChannelNamesItAfterItsPlaceAmongTheCanChannels) {
  // The third CAN channel of a logger whose first CAN channel (index 9) has number 10.
  T_Channel c;
  TLoggerChannel& d = c.Data;
  // The name is the number minus the index of the first CAN channel: 12 - 9 = 3. The first one
  // itself has number 10 and so gives 1.
  d.User.ChannelNr = 12;
  d.Status.Typ = 4;
  d.Status.SubTyp = 1 << 12;
  // Bits 0 to 8 are all set; after the reset only 0x1FF & 0x3E = 0x3E is left.
  d.Status.Mode = 0x1FF;
  d.Calc.Multi = 7;
  d.Calc.Divi = 3;
  d.Calc.Offset = 5;
  d.Calc.Calibration = {2, 3, 4, 5};
  d.Calc.DataType = 1;
  d.Name.Dimension = "km/h";
  d.Name.Prefix = "k";
  d.Name.SensorInfo = "info";
  d.Name.SensorTyp = 3;
  d.Name.SensorSerNum = "SN";
  d.Params = {};
  d.Params.P1 = 0x123;
  d.Params.P2 = 0x456;
  // The low four bits are the CAN port, here 5. The reset clears 0x30 and keeps the port, so the
  // channel stays on its bus.
  d.Params.P3 = 0x35;
  d.Params.MinAlarm = d.Params.MaxAlarm = d.Params.MinWarn = d.Params.MaxWarn = 9;
  ResetCanChannel(c, 9);
  EXPECT_EQ(d.Name.Name.str(), "CAN#3");
  EXPECT_EQ(d.Calc.Multi, 1);
  EXPECT_EQ(d.Calc.Divi, 1);
  EXPECT_EQ(d.Calc.Offset, 0);
  // The neutral calibration: factors 1, offsets 0.
  EXPECT_EQ(d.Calc.Calibration, (TCalibration{1, 0, 0, 1}));
  EXPECT_EQ(d.Calc.DataType, 0);
  EXPECT_EQ(d.Name.Dimension.str(), "");
  EXPECT_EQ(d.Name.Prefix.str(), "");
  EXPECT_EQ(d.Params.P1, 0);
  EXPECT_EQ(d.Params.P2, 0);
  EXPECT_EQ(d.Params.P3, 5);
  EXPECT_EQ(d.Params.MinAlarm + d.Params.MaxAlarm + d.Params.MinWarn + d.Params.MaxWarn, 0);
  EXPECT_EQ(d.Status.Mode, 0x3E);  // bits 1..5 stay
  EXPECT_EQ(d.Name.SensorInfo.str(), "");
  EXPECT_EQ(d.Name.SensorTyp, 0);
  EXPECT_EQ(d.Name.SensorSerNum.str(), "");
  EXPECT_EQ(d.TempCorrection.M1, 0);
  // The one correction value that does not go to zero: it takes the largest 16-bit number.
  EXPECT_EQ(d.TempCorrection.O1, 65535);
  EXPECT_EQ(d.TempCorrection.M2, 0);
  EXPECT_EQ(d.TempCorrection.O2, 0);
}

TEST_F(ChannelCommandsTest, ResetCanChannelsTakesTheSelectedCanChannelsOnly) {
  Make();
  // An analog channel and the second CAN channel. The analog one has to be passed over without an
  // event.
  selection = {0, 3};
  cmd.ResetCanChannels();
  EXPECT_EQ(Ch(3).Data.Name.Name.str(), "CAN#9");  // number 11 - first CAN index 2
  EXPECT_EQ(Ch(0).Data.Name.Name.str(), "Ch0");
  // One event for the one channel that was changed.
  EXPECT_EQ(Events1000(), 1);
}

// Follows the two switch bits of channel 1 through four commands. Collection starts it at 0xC0
// with both bits on; channel 0 is selected as well but was not made switchable.
TEST_F(ChannelCommandsTest, SwitchingRecordingOffAlsoSwitchesASwitchableChannelOff) {
  Make();
  selection = {0, 1};
  cmd.SwitchRecording(false);
  EXPECT_EQ(Ch(1).Data.Status.Mode & 0xC0, 0);
  EXPECT_EQ(Events1000(), 1);
  cmd.SwitchRecording(true);
  // Recording comes back alone as 0x40. The channel's own switch, 0x80, stays off until
  // SwitchChannels sets it.
  EXPECT_EQ(Ch(1).Data.Status.Mode & 0xC0, 0x40);
  cmd.SwitchChannels(true);
  EXPECT_EQ(Ch(1).Data.Status.Mode & 0xC0, 0xC0);
  cmd.SwitchChannels(true);  // no change, no event
  // One event each for recording off, recording on and channel on; the repeated call adds none.
  EXPECT_EQ(Events1000(), 3);
  EXPECT_EQ(Ch(0).Data.Status.Mode, 0);
}

// The dialog gets the groups any selected channel is in and those all of them are in, and answers
// with bits to add and bits to remove.
TEST_F(ChannelCommandsTest, GroupsAreAddedAndRemovedByTheDialogsAnswer) {
  Make();
  Ch(2).Data.Diverse.InGruppen = 0b0101;
  Ch(3).Data.Diverse.InGruppen = 0b0011;
  selection = {2, 3};
  int seenOr = 0, seenAnd = 0;
  // Starts as true, so the check below also fails if the dialog was never asked.
  bool locked = true;
  cmd.Hooks().EditChannelGroups = [&](int o, int a, int& add, int& remove) {
    locked = start.Comm.Systems()->LockedByThisThread();
    seenOr = o;
    seenAnd = a;
    add = 0b1000;
    remove = 0b0001;
    return true;
  };
  cmd.EditGroups();
  // 0101 | 0011 = 0111 are the groups of at least one channel, 0101 & 0011 = 0001 those of both.
  EXPECT_EQ(seenOr, 0b0111);
  EXPECT_EQ(seenAnd, 0b0001);
  EXPECT_FALSE(locked) << "the dialog was up with the collection held";
  // 0101 without 0001 is 0100, and with 1000 added 1100. Channel 3 goes the same way from 0011
  // over 0010 to 1010.
  EXPECT_EQ(Ch(2).Data.Diverse.InGruppen, 0b1100);
  EXPECT_EQ(Ch(3).Data.Diverse.InGruppen, 0b1010);
  EXPECT_EQ(Events1000(), 2);
}

TEST_F(ChannelCommandsTest, ACanChannelMovesToTheOtherOfTwoInterfacesWithoutAQuestion) {
  Make(2);
  int asked = 0;
  bool locked = false;
  std::vector<std::string> ports;
  cmd.Hooks().AskCanPort = [&](TCanPortPrompt& p, int&) {
    // Gathers over all calls, so a single question asked under the lock is enough to fail the
    // test.
    locked = locked || start.Comm.Systems()->LockedByThisThread();
    ports = p.Ports;
    // Counts the question and answers it with Cancel.
    return ++asked, false;
  };
  start.Tree.Selected = NodeOf(2);
  ASSERT_NE(start.Tree.Selected, nullptr);
  cmd.MoveChannelToOtherCanBus();
  // With two interfaces the target is certain: from port 0 it can only be port 1.
  EXPECT_EQ(Ch(2).Data.Params.P3 & 15, 1);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(start.ApplyEnabled);
  EXPECT_TRUE(Logger()->Setting.SettingChanged);
  // Asked from the tree again, so that the check does not depend on a node pointer from before the
  // move.
  ASSERT_NE(NodeOf(2), nullptr);
  EXPECT_TRUE(NodeOf(2)->Changed);

  // Three interfaces: the dialog decides; cancelled changes nothing.
  TearDown();
  // A fresh collection with a third interface. The AskCanPort hook and the counter from above are
  // still in place, so one question in all is expected.
  Make(3);
  start.Tree.Selected = NodeOf(3);
  cmd.MoveChannelToOtherCanBus();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ports, (std::vector<std::string>{"CAN1", "CAN2", "CAN3"}));
  EXPECT_FALSE(locked) << "the dialog was up with the collection held";
  EXPECT_EQ(Ch(3).Data.Params.P3 & 15, 0);
}

// Channels 0 and 1 get a factor that must be set back before any window opens. Then the same
// command runs from the grid, where it chooses the channels by the selection.
TEST_F(ChannelCommandsTest, CalibrationResetsOverflowingFixFormulasFirst) {
  Make();
  // A 16-bit value times 1000 reaches 65535 * 1000 = 65535000, far beyond 16 bits.
  Ch(0).Data.FixFormula.FixMulti = 1000;
  Ch(0).Data.FixFormula.FixDivi = 1;
  Ch(1).Data.FixFormula.FixMulti = 1000;
  Ch(1).Data.FixFormula.FixDivi = 1;
  // The names of the channels each window got.
  std::vector<std::vector<std::string>> dialogs;
  // Names are kept instead of pointers, because a window may be given copies that are gone after
  // the call.
  const auto names = [](const std::vector<T_Channel*>& c) {
    std::vector<std::string> n;
    for (const T_Channel* ch : c) n.push_back(ch->Data.Name.Name.str());
    return n;
  };
  cmd.Hooks().Calibrate = [&](const std::vector<T_Channel*>& c, const std::function<void()>&) {
    return dialogs.push_back(names(c)), true;
  };
  cmd.Hooks().ZeroSet = [&](const std::vector<T_Channel*>& c, const std::function<void()>&) {
    return dialogs.push_back(names(c)), false;
  };
  start.Tree.Selected = LoggerNode();
  // The first argument chooses between the calibration and the zero setting window, the second
  // between the tree's node and the grid's selection.
  cmd.CalibrateOrZero(true, false);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].size(), 5u);
  // One event for each of the two formulas set back, and below a single event 4 for the whole
  // command.
  EXPECT_EQ(Events1000(), 2);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.first == 4; }), 1);
  EXPECT_EQ(Ch(0).Data.FixFormula.FixMulti, 1);
  EXPECT_TRUE(start.ApplyEnabled);

  // From the grid: the editable channels of the selection; a channel that
  // is off and not switchable on its own is left out.
  Ch(4).Data.Status.SubTyp = 0x40;
  Ch(4).Data.Status.Mode = 0;
  selection = {3, 4};
  cmd.CalibrateOrZero(false, true);
  // Channel 3 is left from the selection of 3 and 4.
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1], (std::vector<std::string>{"Ch3"}));
  // Nothing editable: text 1000010.
  selection = {4};
  ui.ExpectMessage("Text 1000010");
  cmd.CalibrateOrZero(false, true);
  EXPECT_EQ(ui.Pending(), 0u);
}

// The min/max window works on copies without the collection held: their
// values follow the channels' live values; what the window changed reaches
// the channels as they are afterwards (a re-read's change to other parts
// stays) and is reported as changed elsewhere (7000), so that a shown
// editor shows it instead of storing its fields over it.
TEST_F(ChannelCommandsTest, TheSamplingWindowWorksOnFollowingCopiesAndItsChangeReachesTheChannel) {
  Make();
  selection = {0};
  // Set before the command runs, so the copy has to carry this value when the window opens.
  Ch(0).SetValue(1234);
  bool locked = true;
  std::uint32_t seen = 0, followed = 0;
  cmd.Hooks().Calibrate = [&](const std::vector<T_Channel*>& c, const std::function<void()>& follow) {
    locked = start.Comm.Systems()->LockedByThisThread();
    seen = c.at(0)->Value();
    // The window must not get the logger's own channel, as that one can change while it is open.
    EXPECT_NE(c[0], &Ch(0));
    // Meanwhile the device sends a new value and a re-read renames it.
    Ch(0).SetValue(2000);
    Ch(0).Data.Name.Name = "Reread";
    // Brings the live value into the copies: the copy goes from 1234 to 2000 while the window
    // stays open.
    follow();
    followed = c[0]->Value();
    // Changes the copy only. After the window closes just this difference may reach the channel,
    // which by then is called "Reread" and has to keep that name.
    c[0]->Data.Calc.Calibration.M2 = 5;
    return true;
  };
  cmd.CalibrateOrZero(true, true);
  EXPECT_FALSE(locked);
  EXPECT_EQ(seen, 1234u);
  EXPECT_EQ(followed, 2000u);
  EXPECT_EQ(Ch(0).Data.Calc.Calibration.M2, 5.0f);
  EXPECT_EQ(Ch(0).Data.Name.Name.str(), "Reread");
  EXPECT_EQ(Ch(0).Value(), 2000u);
  const std::int64_t id = ChannelObjectId(*start.Comm.Systems(), *Logger(), 0).ToMessageArgument();
  // Exactly one event 7000, with this channel as its argument.
  EXPECT_EQ(std::count(events.begin(), events.end(), std::pair<std::int64_t, std::int64_t>(7000, id)), 1);
  EXPECT_TRUE(Logger()->Setting.SettingChanged);
  EXPECT_TRUE(start.ApplyEnabled);
}

TEST_F(ChannelCommandsTest, ExportChannelsForZeroOneAndTwoSelectedRows) {
  Make();
  // Channel 3 now has both marks that keep it out of the full list: the name prefix and a P1 other
  // than 0. Selecting it, or the row before it on its port, still brings it in.
  Ch(3).Data.Params.P1 = 5;
  Ch(3).Data.Name.Name = "CAN_DB_Speed";
  start.Tree.Selected = LoggerNode();
  start.ActivePage = "KanalGruppenSeite";
  struct Row {
    std::vector<int> rows;
    std::vector<int> want;
  } rows[] = {
      {{}, {2, 4}},         // all qualifying: a "CAN_DB_" channel with P1 is left out
      {{2}, {2, 3}},        // one CAN row: it and the following ones of its port
      {{0}, {2, 4}},        // one other row: all qualifying
      {{0, 3, 4}, {3, 4}},  // two or more: each selected CAN channel
  };
  for (const Row& r : rows) {
    selection = r.rows;
    std::vector<T_Channel*> want;
    // Compares pointers, so the list has to hold the logger's own channels and no copies.
    for (int i : r.want) want.push_back(&Ch(i));
    EXPECT_EQ(cmd.CollectExportChannels(true), want) << r.rows.size();
  }
}

// One menu is asked for on a CAN channel, on the logger, and on the logger with the tree acting as
// a kit system; each step changes one condition.
TEST_F(ChannelCommandsTest, TreePopupByNodeKind) {
  Make(2);
  // Written before the handler is created, as the handler is given this file. The wish alone is
  // not enough: on a channel node LoadFileAndSend stays off.
  testsupport::WriteFile(home.Path("Telvano.Ini"), "[Special]\r\nLoadFileAndSendWanted=1\r\n");
  ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  start.Tree.Selected = NodeOf(2);
  ASSERT_NE(start.Tree.Selected, nullptr);
  ASSERT_EQ(start.Tree.Selected->Kind, nodekind::CanIn);
  TTreePopupItems m = cmd.TreePopupMenuPopup();
  EXPECT_TRUE(m.SendTo && m.ValueSetting && m.ManualCalibration && m.AddToSensorList);
  EXPECT_TRUE(m.MoveToOtherCanBus);
  // The caption names the target: the channel is on port 0, which is CAN1, so the other one is
  // CAN2.
  EXPECT_EQ(m.MoveCaption, ": CAN2");
  EXPECT_TRUE(m.Cut);
  EXPECT_FALSE(m.RemoveFromFile);
  EXPECT_FALSE(m.LoadFileAndSend);
  EXPECT_TRUE(m.SelectSendAfterDownload);
  EXPECT_FALSE(m.RemoveSendAfterDownload);

  start.Tree.Selected = LoggerNode();
  // 0x77 is the serial number Collection gives the logger; with a setting noted for it the menu
  // offers to remove it.
  SetSendSettingAfterDownload(0x77, "/x.LDD", "Kart");
  m = cmd.TreePopupMenuPopup();
  EXPECT_FALSE(m.SendTo || m.ValueSetting || m.Cut || m.MoveToOtherCanBus);
  EXPECT_TRUE(m.LoadFileAndSend);
  EXPECT_TRUE(m.RemoveSendAfterDownload);
  EXPECT_TRUE(m.SaveSubtree);

  start.Tree.ActAsKitSystem = true;
  m = cmd.TreePopupMenuPopup();
  EXPECT_FALSE(m.Calibration || m.ZeroSetting || m.ValueSetting || m.LoadFileAndSend || m.EditingItems);
  start.Tree.ActAsKitSystem = false;
  // This test created the global itself, and the fixture's TearDown does not delete it.
  delete ParamHandler;
  ParamHandler = nullptr;
}

// Moving needs CAN channels of a single port, resetting needs CAN channels, and pasting needs
// something copied.
TEST_F(ChannelCommandsTest, GridPopupEnableRules) {
  Make(2);
  selection = {2, 3};
  TGridPopupItems m = cmd.GridMenuPopup();
  EXPECT_TRUE(m.MoveToOtherCanBus);
  EXPECT_EQ(m.MoveCaption, ": CAN2");
  EXPECT_TRUE(m.ResetCanChannels);
  EXPECT_FALSE(m.PasteEnabled);
  // Opening the menu also stores the channels that a later move will take.
  EXPECT_EQ(cmd.ChannelMoveArray.size(), 2u);
  selection = {2, 4};  // two ports
  EXPECT_FALSE(cmd.GridMenuPopup().MoveToOtherCanBus);
  selection = {0};
  m = cmd.GridMenuPopup();
  EXPECT_FALSE(m.MoveToOtherCanBus || m.ResetCanChannels);
  // One entry and the Copy state are enough to enable Paste; the entry need not name an existing
  // channel for that.
  cmd.ChannelCopyArray = {TObjectId{}};
  cmd.GridCopyState = TGridCopyState::Copy;
  EXPECT_TRUE(cmd.GridMenuPopup().PasteEnabled);

  // Moving the grid's channels: the other interface for all of them.
  selection = {2, 3};
  // Called again for its effect: the menus opened in between were for other selections, and the
  // move works on what the last one stored.
  cmd.GridMenuPopup();
  cmd.MoveGridChannelsToOtherCanBus();
  EXPECT_EQ(Ch(2).Data.Params.P3 & 15, 1);
  EXPECT_EQ(Ch(3).Data.Params.P3 & 15, 1);
  EXPECT_TRUE(start.ApplyEnabled);
}

// Adds the same channel twice and reads the file back with the program's own reader, so both
// creating and extending the file are covered.
TEST_F(ChannelCommandsTest, AChannelIsAddedToASensorFileAndNumberedThere) {
  Make();
  const std::string file = home.Path("CustomSensors.LDD");
  start.Tree.Selected = NodeOf(0);
  cmd.AddChannelToFile(file);
  cmd.AddChannelToFile(file);  // a missing file first, then one with a channel
  const std::string text = testsupport::ReadFile(file);
  EXPECT_NE(text.find("Ch0"), std::string::npos);
  TLDataSourceFile reader(file);
  TSetting s;
  ASSERT_TRUE(reader.LoadSettingFromFile(s, file, true));
  ASSERT_NE(s.ChannelSetting.get(), nullptr);
  ASSERT_EQ(s.ChannelSetting->Count(), 2);
  // Both entries come from the channel with number 1; the second has to become 2 to stay distinct
  // in the file.
  EXPECT_EQ((*s.ChannelSetting)[1]->Data.User.ChannelNr, 2) << "numbered again";
}

// A copy the run refuses or cancels (its run state aborted) ends the paste:
// the channels behind it are not copied, so one refusal shows one message,
// and the channel pasted before it is put back in its own object (the grid
// and the channel editor show that object).
TEST_F(ChannelCommandsTest, ARefusedCopyEndsThePasteAndUndoesIt) {
  Make(2);
  selection = {1, 2, 3};
  cmd.CopyGridChannels(false);
  const std::string before = Ch(1).Data.Name.Name.str();
  // Remembers the object itself: the undo has to restore its content in place, and replacing the
  // object would leave this pointer behind.
  const T_Channel* shown = &Ch(1);
  // Cleared first, so that false at the end is the result of the undone paste alone.
  Logger()->Setting.SettingChanged = false;
  std::vector<int> copies;
  cmd.Hooks().CopySetting = [&](TBasicLogger&, TBasicLogger& target, int, bool, int onto, int source) {
    copies.push_back(source);
    // The first copy really writes a name, which gives the undo something to take back.
    if (copies.size() == 1) target.Channels()->GetObject(onto)->Data.Name.Name = "Pasted";
    // The second copy refuses in both ways: the run state is aborted and the result is false.
    CopyRunState().CopyAborted = copies.size() == 2;
    return copies.size() != 2;
  };
  start.Tree.Selected = LoggerNode();
  destinations = {1, 2, 3};
  cmd.PasteGridChannels();
  // The run state is shared by the process, so the abort is cleared for whatever runs next.
  CopyRunState().CopyAborted = false;
  // Source 3 is missing: it was not tried after 2 was refused.
  EXPECT_EQ(copies, (std::vector<int>{1, 2}));
  EXPECT_EQ(&Ch(1), shown);
  EXPECT_EQ(Ch(1).Data.Name.Name.str(), before);
  EXPECT_FALSE(Logger()->Setting.SettingChanged) << "nothing is left to apply";
}

// Follows the grid clipboard through both uses: copy and paste within the logger, then cut and
// assign to another CAN port.
TEST_F(ChannelCommandsTest, GridChannelsCopiedPastedAndAssignedToAPort) {
  Make(2);
  selection = {2, 3};
  cmd.CopyGridChannels(false);
  EXPECT_EQ(cmd.ChannelCopyArray.size(), 2u);
  EXPECT_EQ(cmd.GridCopyState, TGridCopyState::Copy);
  EXPECT_TRUE(cmd.GridMenuPopup().PasteEnabled);

  std::vector<std::pair<int, int>> copies;
  cmd.Hooks().CopySetting = [&](TBasicLogger&, TBasicLogger&, int kind, bool, int, int source) {
    copies.emplace_back(kind, source);
    return true;
  };
  start.Tree.Selected = LoggerNode();
  destinations = {2, 3};
  cmd.PasteGridChannels();
  // One copy of kind 16 per channel, in the order in which they were selected.
  EXPECT_EQ(copies, (std::vector<std::pair<int, int>>{{16, 2}, {16, 3}}));
  EXPECT_TRUE(cmd.ChannelCopyArray.empty()) << "the clipboard is cleared";
  // The pasted-into logger is numbered and its channels (16 bits each) lie
  // two bytes apart in the recorded vector.
  for (int i = 0; i < 5; ++i) {
    // The last three channels had the numbers 10 to 12; after the paste all five run from 1 to 5.
    EXPECT_EQ(Ch(i).Data.User.ChannelNr, i + 1);
    EXPECT_EQ(Ch(i).Data.User.PosInRARecord, 2 * i);
  }

  // Cut, then onto the second CAN interface node.
  cmd.CopyGridChannels(true);
  EXPECT_EQ(cmd.GridCopyState, TGridCopyState::Cut);
  TTreeNode* port1 = nullptr;
  start.Tree.ForEach([&](TTreeNode& n) {
    // Both node kinds are accepted, so that it does not matter whether a channel already uses the
    // second interface; the number decides.
    if ((n.Kind == nodekind::CanInterfaceUsed || n.Kind == nodekind::CanInterfaceUnused) && n.Number == 1) port1 = &n;
  });
  ASSERT_NE(port1, nullptr);
  start.Tree.Selected = port1;
  cmd.AssignCopiedChannelsToPort();
  EXPECT_EQ(Ch(2).Data.Params.P3 & 15, 1);
  EXPECT_EQ(Ch(3).Data.Params.P3 & 15, 1);
  EXPECT_TRUE(start.ApplyEnabled);
  EXPECT_TRUE(NodeOf(2)->Changed);
  // A cut is used up by assigning it once.
  EXPECT_EQ(cmd.GridCopyState, TGridCopyState::None);
}

// Where a paste writes: down the grid's rows as the grid shows them, from
// its first selected row; a value wider than 16 bits on 16-bit rows takes
// two rows, three where the first row ends its 8-byte CAN message (the pair
// then goes onto the second). Channels: 16 bits at byte 2 * index unless
// made 32-bit CAN values (32 bits read from bit 0).
struct PasteCase {
  const char* name;
  // All are channel indexes: the order of copying, the channels made 32 bits wide, and the channel
  // of each grid row from the first selected one down, with -1 for a row without a channel.
  std::vector<int> copied, wide, rows;
  std::vector<std::pair<int, int>> expected;  // (onto, source) per copy
};

// In WideTakesTwoRows, channel 4 needs rows 0 and 1 and is copied once, onto 0, so channel 1 goes
// on at the third row. In the last case the first row is channel 3, whose bytes 6 and 7 end an
// 8-byte message; the pair moves to channels 2 and 1, and the copy goes onto the lower, 1.
const PasteCase kPasteCases[] = {
    {"NarrowInShownOrder", {0, 1}, {}, {3, 1, 2}, {{3, 0}, {1, 1}}},
    {"WideTakesTwoRows", {4, 1}, {4}, {0, 1, 2, 3}, {{0, 4}, {2, 1}}},
    // Row 1 is channel 3 at byte 6: the pair goes onto channels 0 and 1.
    {"WideSkipsTheEndOfAMessage", {4, 1}, {4}, {3, 0, 1, 2}, {{0, 4}, {2, 1}}},
    {"WideOntoAWideRowTakesOne", {4, 1}, {4, 2}, {2, 3}, {{2, 4}, {3, 1}}},
    // The second wide value finds one row left where it needs two.
    {"NoRoomForThePair", {4, 3}, {4, 3}, {0, 1, 2}, {{0, 4}}},
    {"ARowWithoutChannelIsPassedOver", {0, 1}, {}, {-1, 3}, {{3, 1}}},
    // Sorted downward: the high half onto the lower of the two rows, so the
    // low half (the next channel) is the other row, not the one above.
    {"PairOnADownwardGrid", {4}, {4}, {1, 0}, {{0, 4}}},
    {"PairOnADownwardGridAfterTheEndOfAMessage", {4}, {4}, {3, 2, 1}, {{1, 4}}},
};

// Only the target and source of each copy are checked; the hook copies nothing, so a case shows
// purely how the rows are walked.
TEST_F(ChannelCommandsTest, APasteWalksTheGridRowsAsShown) {
  for (const PasteCase& c : kPasteCases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh collection and gives it back at the end of the round, because cases
    // change widths and types.
    Make(2);
    for (int i = 0; i < 5; ++i) {
      TLoggerChannel& d = Ch(i).Data;
      d.Status.Resolution = 16;
      d.Params.P2 = 0;
      // Puts the channels at bytes 0, 2, 4, 6 and 8, so channel 3 ends the first 8-byte message
      // and channel 4 starts the next.
      d.User.PosInRARecord = 2 * i;
    }
    for (int i : c.wide) {
      Ch(i).Data.Status.Typ = 4;
      Ch(i).Data.Status.Resolution = 32;
      // Length 32 in the high byte and start bit 0 in the low one: 32 * 256 = 0x2000.
      Ch(i).Data.Params.P2 = 0x2000;
    }
    selection = c.copied;
    // Takes the channels in the order of the selection, so {4, 1} pastes channel 4 first.
    cmd.CopyGridChannels(false);
    destinations = c.rows;
    std::vector<std::pair<int, int>> copies;
    cmd.Hooks().CopySetting = [&](TBasicLogger&, TBasicLogger&, int kind, bool replace, int onto, int source) {
      EXPECT_EQ(kind, 16);
      EXPECT_TRUE(replace) << "a pasted CAN channel keeps the target's port";
      copies.emplace_back(onto, source);
      return true;
    };
    cmd.PasteGridChannels();
    EXPECT_EQ(copies, c.expected);
    TearDown();
  }
}

// Every paste is a copy run of its own: what the user answered in the
// previous one (transfer or copy, the source's CAN port, tables, the
// sampling note, "No all" for compensations) is asked again.
TEST_F(ChannelCommandsTest, EveryPasteAsksTheCopyQuestionsAnew) {
  Make(2);
  int pastes = 0;
  cmd.Hooks().CopySetting = [&](TBasicLogger&, TBasicLogger&, int, bool, int, int) {
    TCopyRunState& r = CopyRunState();
    EXPECT_FALSE(r.CopyDropAsked || r.TransferOverCan || r.CanPortChosen || r.TablesShortAnswered ||
                 r.SamplingNoteShown)
        << "paste " << pastes;
    EXPECT_EQ(r.ChosenCanPort, 0);
    EXPECT_EQ(r.TempCompAnswer, taNone);
    ++pastes;
    // What this paste's questions leave behind.
    r.CopyDropAsked = r.TransferOverCan = r.CanPortChosen = r.TablesShortAnswered = r.SamplingNoteShown = true;
    r.ChosenCanPort = 1;
    r.TempCompAnswer = taNoall;
    return true;
  };
  for (int n = 0; n < 2; ++n) {
    selection = {2};
    cmd.CopyGridChannels(false);
    destinations = {3};
    cmd.PasteGridChannels();
  }
  // Confirms that the hook ran in both rounds; otherwise its checks would have passed unseen.
  EXPECT_EQ(pastes, 2);
  // Removes the answers the last paste left in the state shared by the process.
  CopyRunState().ResetCopyState();
}

TEST_F(ChannelCommandsTest, TheSamplingDialogChangesTheSelectedChannels) {
  Make();
  selection = {0, 1};
  // This is the rate the dialog has to offer; the chosen 25 is a quarter of it.
  Logger()->SetLoggerMainSampling(100);
  double offered = 0;
  cmd.Hooks().AskSamplingRate = [&](double main, double& rate) {
    offered = main;
    // Asked without the collection held: the search goes on meanwhile.
    EXPECT_FALSE(start.Comm.Systems()->LockedByThisThread());
    rate = 25;
    return true;
  };
  cmd.ChangeSamplingRate();
  EXPECT_EQ(offered, 100);
  EXPECT_EQ(Ch(0).Data.Status.Sampling, 25);
  EXPECT_EQ(Ch(1).Data.Status.Sampling, 25);
  // Not selected, so it keeps the 50 from Collection.
  EXPECT_EQ(Ch(2).Data.Status.Sampling, 50);
  EXPECT_EQ(Events1000(), 2);
}

// The recording times the rules ask for, and which loggers had their rates
// lowered.
class VectorService : public TDownloadService {
 public:
  int vector = 0;
  std::vector<std::string> fitted;
  // Reports the size the current table row asks for. The two times are set as well, since the
  // caller gets them by reference.
  void GetRecordingTimes(TBasicLogger&, int& VectorSize, int& MaxSeconds, int& RecordedSeconds) override {
    VectorSize = vector;
    MaxSeconds = RecordedSeconds = 0;
  }
  // Only notes the logger and lowers no rate, so the test sees the decision and not its effect.
  void FitVectorIntoSector(TBasicLogger& Logger) override { fitted.push_back(Logger.LoggerName()); }
};

// Each row changes one condition around the limits: 512 bytes still fit and 513 do not;
// compression 4 and 11 are exempt while 3 and 12 are not; addresses 0x11 and 0x21 record while
// 0x10 and 0x12 do not.
TEST(VectorSizeRule, RecordingLoggersOutsideTheCompressedModesFitTheirVectorIntoOneSector) {
  // This test has no fixture, so the guard puts back the process-wide state it changes.
  apptest::ProcessStateGuard restore;
  struct Row {
    const char* what;
    int address;
    std::string file;  // empty: a device
    int compression;
    int vector;
    bool fitted;
  } rows[] = {
      {"recording address 0x11, 513 bytes", 0x11, "", 0, 513, true},
      {"exactly one sector", 0x11, "", 0, 512, false},
      {"recording address 0x21", 0x21, "", 0, 600, true},
      {"address 0x10 does not record", 0x10, "", 0, 600, false},
      {"address 0x12 does not record", 0x12, "", 0, 600, false},
      {"compression 3", 0x11, "", 3, 600, true},
      {"compression 4", 0x11, "", 4, 600, false},
      {"compression 11", 0x11, "", 11, 600, false},
      {"compression 12", 0x11, "", 12, 600, true},
      {"a setting file", 0x11, "/x/Kart.ldd", 0, 600, false},
      {"a calibration file", 0x11, "/x/Kart.DDD", 0, 600, true},
      {"a folder with a dot, a file without extension", 0x11, "/x.LDD/Kart", 0, 600, true},
  };
  VectorService service;
  SetDownloadService(&service);
  for (const Row& r : rows) {
    // The source is created before the logger that points to it and so outlives it. For files the
    // ending decides: .ldd is exempt, .DDD is not, and a dot in a folder's name does not count as
    // an ending.
    std::unique_ptr<TLoggerDataSource> ds = r.file.empty() ? std::make_unique<TLoggerDataSource>()
                                                           : std::make_unique<TLDataSourceFile>(r.file);
    TBasicLogger l(ds.get(), r.address, false);
    l.Setting.LoggerSetting.Comm.Adresse = r.address;
    l.Setting.LoggerSetting.Name = r.what;
    l.Setting.LoggerSetting.Memory.Compression = r.compression;
    service.vector = r.vector;
    // Emptied for every row, so the count below belongs to this logger alone.
    service.fitted.clear();
    CheckVectorSize(l);
    EXPECT_EQ(service.fitted.size(), r.fitted ? 1u : 0u) << r.what;
  }
  // The service is a local object, so it is taken out before it ceases to exist.
  SetDownloadService(nullptr);
}

// The sector check has to follow each command that can enlarge the recorded vector, and only if
// something was changed.
TEST_F(ChannelCommandsTest, RatesAndPastedChannelsAreCheckedAgainstTheSector) {
  Make();
  std::vector<std::string> checked;
  cmd.Hooks().CheckVectorSize = [&](TBasicLogger& l) { checked.push_back(l.LoggerName()); };
  selection = {0};
  // The dialog is cancelled, so the check must not run.
  cmd.Hooks().AskSamplingRate = [](double, double&) { return false; };
  cmd.ChangeSamplingRate();
  EXPECT_TRUE(checked.empty()) << "a cancelled rate dialog changes nothing";
  // Enters the rate 10 and confirms the dialog.
  cmd.Hooks().AskSamplingRate = [](double, double& rate) { return rate = 10, true; };
  cmd.ChangeSamplingRate();
  EXPECT_EQ(checked, (std::vector<std::string>{"Kart"}));
  cmd.CopyGridChannels(false);
  cmd.Hooks().CopySetting = [](TBasicLogger&, TBasicLogger&, int, bool, int, int) { return true; };
  start.Tree.Selected = LoggerNode();
  destinations = {0};
  cmd.PasteGridChannels();
  // The second entry comes from the paste, the first is still the one from the rate change.
  EXPECT_EQ(checked, (std::vector<std::string>{"Kart", "Kart"}));
}

// A second device of another system that receives channels.
class SendChannelsTest : public ChannelCommandsTest {
 protected:
  // Adds a second source with the logger "Dash" and replaces each question by a hook that notes
  // its step, so the tests can compare the whole sequence. The source comes first because the
  // logger is built on it, and message 1045 names it by its number, 2.
  void MakeSend() {
    Make(2);
    auto& c = *start.Comm.Systems();
    c.AddDataSource(std::make_unique<TLoggerDataSource>());
    auto d = std::make_unique<TBasicLogger>(c.GetLoggerDataSource(2), 0x21, false);
    d->Setting.LoggerSetting.Name = "Dash";
    d->Setting.LoggerSetting.Comm.Adresse = 0x21;
    d->Setting.LoggerSetting.Version.SerienNr = 0x99;
    // The collection takes ownership; dest is only a pointer to the logger inside it.
    c.AddSingleLogger(std::move(d), &dest);
    start.HandleWindowMessage(1045, 2, 0);
    cmd.Hooks().CompleteAllLoggers = [this] { steps.push_back("complete"); };
    cmd.Hooks().AskSendToDestination = [this](TLoggerSystem& system, TBasicLogger& source, TBasicLogger*& to) {
      // Also notes whether the system handed over really holds the source logger.
      steps.push_back("destination of " + source.LoggerName() + (system.Holds(&source) ? " in its system" : ""));
      to = dest;
      return answer[0];
    };
    cmd.Hooks().AskCanPortCopySource = [this](TBasicLogger&, TBasicLogger& to, int& port) {
      steps.push_back("source port for " + to.LoggerName());
      // Port 1 here and bus 0 below differ, so swapping the two would show in the "send" step.
      port = 1;
      return answer[1];
    };
    cmd.Hooks().AskCanPortCopyDestination = [this](TBasicLogger&, TBasicLogger& to, int& port) {
      steps.push_back("bus of " + to.LoggerName());
      port = 0;
      return answer[2];
    };
    cmd.Hooks().SendChannelsTo = [this](TBasicLogger& from, TBasicLogger& to, const std::vector<T_Channel*>& c,
                                        int port, int bus) {
      std::string names;
      for (const T_Channel* ch : c) names += ch->Data.Name.Name.str() + " ";
      steps.push_back("send " + names + "from " + from.LoggerName() + " port " + std::to_string(port) + " to " +
                      to.LoggerName() + " bus " + std::to_string(bus));
    };
    cmd.Hooks().CheckVectorSize = [this](TBasicLogger& l) { steps.push_back("vector of " + l.LoggerName()); };
  }
  TBasicLogger* dest = nullptr;
  // The answers in the order of asking: destination, source port, destination bus.
  bool answer[3] = {true, true, true};
  std::vector<std::string> steps;
};

// The order is part of the rule: all loggers are completed before the first question, sending
// comes after the third, and the sector check is for the receiving logger.
TEST_F(SendChannelsTest, GridSelectionIsSentAfterTheThreeQuestionsAndTheDestinationChecked) {
  MakeSend();
  selection = {2, 3};
  cmd.SendChannelsTo(true);
  EXPECT_EQ(steps, (std::vector<std::string>{"complete", "destination of Kart in its system", "source port for Dash",
                                             "bus of Dash", "send Ch2 Ch3 from Kart port 1 to Dash bus 0",
                                             "vector of Dash"}));
}

TEST_F(SendChannelsTest, TheSelectedTreeChannelIsSentAlone) {
  MakeSend();
  start.Tree.Selected = NodeOf(4);
  cmd.SendChannelsTo(false);
  // The same six steps as from the grid; only the list of channels differs.
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[4], "send Ch4 from Kart port 1 to Dash bus 0");
  steps.clear();
  start.Tree.Selected = LoggerNode();
  cmd.SendChannelsTo(false);
  // Not even the loggers are completed when the node is no channel.
  EXPECT_TRUE(steps.empty()) << "a logger node is no channel";
}

// Refuses one question per round and lets the others pass, so each of the three is shown to stop
// the command by itself.
TEST_F(SendChannelsTest, ACancelledQuestionSendsNothing) {
  MakeSend();
  for (int cancelled = 0; cancelled < 3; ++cancelled) {
    SCOPED_TRACE(cancelled);
    answer[cancelled] = false;
    selection = {2};
    cmd.SendChannelsTo(true);
    // The completing step plus the questions up to the refused one: 2 steps if the first is
    // refused, 3 for the second, 4 for the third.
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(cancelled + 2));
    for (const auto& s : steps) EXPECT_EQ(s.find("send"), std::string::npos) << s;
    for (const auto& s : steps) EXPECT_EQ(s.find("vector"), std::string::npos) << s;
    // Allowed again, so that the next round has exactly one refusal.
    answer[cancelled] = true;
    steps.clear();
  }
}

}  // namespace ChannelCommandsTestFile
