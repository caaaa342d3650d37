// The popup menus of the logger tree and the channel grid: their items and
// tags as the menu table gives them, which items the selection shows and
// enables, and the command each item's tag reaches.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

#include "app/ChannelCommands.h"
#include "app/LoggerTree.h"
#include "app/MainCommands.h"
#include "app/MainMenuBar.h"
#include "app/MainMenus.h"
#include "app/MainWindowStart.h"
#include "app/MarvekMain.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/Interface.h"
#include "tests/support/ProgramWindow.h"

namespace PopupMenusTestFile {

struct TRow {
  int tag;
  const char* caption;
};

std::vector<TRow> Rows(const std::vector<TMenuItemDef>& Items) {
  std::vector<TRow> rows;
  for (const TMenuItemDef& i : Items)
    if (!i.Separator) rows.push_back({i.Tag, i.Caption.c_str()});
  return rows;
}

// Items and tags of the tree popup (by hand from the menu table).
TEST(PopupMenuTables, TheTreePopupsItemsCarryTheirTags) {
  const struct {
    int tag;
    const char* caption;
  } expected[] = {
      {8001, "&Copy"}, {8003, "C&ut"}, {8002, "&Paste"}, {8004, "&Insert"}, {1401, "&Send to"},
      {1402, "&Move selected channel to other CAN bus"}, {1234, "Rename"}, {1002, "&Save logger to file"},
      {1114, "Save subtree in file"}, {1111, "Edit with &notepad"}, {1115, "&Load file and send to device"},
      {0, "Send Zorq Excel file to device"}, {1116, "L&oad latest setting for device"},
      {1121, "Select setting to send after download"}, {1122, "Remove setting to send after download"},
      {1112, "&Add channel to sensorlist"}, {1117, "Add channel to GPS_Map"}, {1118, "Add channel to TrackMap"},
      {1113, "Remove channel from file"}, {1119, "Copy channel to all open files"},
      {49011, "Cali&bration automatic"}, {49012, "Calibration &manuell"}, {4902, "&Zero-setting"},
      {4903, "&Value-setting"}, {1301, "&Properties"}, {50, "Apply"}, {1, "&Exit"},
  };
  const std::vector<TRow> rows = Rows(TreePopupItems());
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].tag, expected[i].tag) << i;
    EXPECT_STREQ(rows[i].caption, expected[i].caption) << i;
  }
  // "Rename" is there for its key only.
  for (const TMenuItemDef& i : TreePopupItems()) EXPECT_EQ(i.Visible, i.Tag != 1234) << i.Caption;
}

TEST(PopupMenuTables, TheGridPopupsItemsCarryTheirTags) {
  const struct {
    int tag;
    const char* caption;
  } expected[] = {
      {8010, "Copy"}, {8022, "Cut"}, {8011, "Paste"}, {8023, "Insert"}, {8018, "&Send to"},
      {8017, "&Move selected channels to other CAN bus"}, {8015, "Copy Text to clipboard"},
      {8016, "Copy all channel properties to clipboard"}, {8025, "Switch recording on"},
      {8026, "Switch recording off"}, {8028, "Switch channel on"}, {8029, "Switch channel off"},
      {8027, "Change sampling rate"}, {8019, "Change group membership"}, {8020, "Reset CAN channels"},
      {8012, "Calibration automatic"}, {8014, "Zero-setting"}, {1301, "&Properties"}, {50, "Apply"}, {1, "&Exit"},
  };
  const std::vector<TRow> rows = Rows(GridPopupItems());
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].tag, expected[i].tag) << i;
    EXPECT_STREQ(rows[i].caption, expected[i].caption) << i;
  }
}

TPopupItemState Find(const std::vector<TPopupItemState>& States, int Tag) {
  for (const TPopupItemState& s : States)
    if (s.Tag == Tag) return s;
  ADD_FAILURE() << "no state for " << Tag;
  return {};
}

// What the selection's rules decide, item by item.
TEST(PopupMenuTables, TheTreeRulesShowAndEnableTheirItems) {
  const TTreePopupItems none;  // nothing selected
  const struct {
    int tag;
    bool visible, enabled;
  } plain[] = {
      {8001, true, true},   {8003, false, true},  {8002, true, false},  {8004, false, false}, {1401, false, true},
      {1402, false, true},  {1114, true, true},   {1111, false, true},  {1115, false, true},  {1121, false, true},
      {1122, false, true},  {1112, false, true},  {1117, false, true},  {1118, false, true},  {1113, false, true},
      {1119, false, true},  {49011, true, true},  {49012, true, true},  {4902, true, true},   {4903, true, true},
  };
  const std::vector<TPopupItemState> states = TreePopupStates(none);
  EXPECT_EQ(states.size(), std::size(plain));
  for (const auto& r : plain) {
    const TPopupItemState s = Find(states, r.tag);
    EXPECT_EQ(s.Visible, r.visible) << r.tag;
    EXPECT_EQ(s.Enabled, r.enabled) << r.tag;
    EXPECT_EQ(s.Caption, "") << r.tag;
  }
  // A single CAN-in channel of a logger with two CAN interfaces, something cut.
  TTreePopupItems can;
  can.Cut = can.Insert = can.InsertEnabled = can.PasteEnabled = true;
  can.SendTo = can.MoveToOtherCanBus = can.RemoveFromFile = can.CopyToAllOpenFiles = true;
  can.MoveCaption = ": CAN 2";
  can.EditWithNotepad = can.LoadFileAndSend = can.SelectSendAfterDownload = can.RemoveSendAfterDownload = true;
  can.AddToSensorList = can.AddToGpsMap = can.AddToTrackMap = true;
  can.SaveSubtree = can.CopyEnabled = false;
  for (const TPopupItemState& s : TreePopupStates(can)) {
    if (s.Tag == 1114) {
      EXPECT_FALSE(s.Visible);
    } else if (s.Tag == 8001) {
      EXPECT_TRUE(s.Visible);
      EXPECT_FALSE(s.Enabled);
    } else {
      EXPECT_TRUE(s.Visible && s.Enabled) << s.Tag;
    }
  }
  EXPECT_EQ(Find(TreePopupStates(can), 1402).Caption, "&Move selected channel to other CAN bus: CAN 2");
  // Acting as kit system the editing items go.
  can.EditingItems = false;
  for (int tag : {8001, 8003, 8002, 8004}) EXPECT_FALSE(Find(TreePopupStates(can), tag).Visible) << tag;
  EXPECT_TRUE(Find(TreePopupStates(can), 1401).Visible);
}

TEST(PopupMenuTables, TheGridRulesShowAndEnableTheirItems) {
  TGridPopupItems m;
  const std::vector<TPopupItemState> plain = GridPopupStates(m);
  EXPECT_EQ(plain, (std::vector<TPopupItemState>{{8011, true, false, ""},
                                                 {8022, false, true, ""},
                                                 {8023, false, false, ""},
                                                 {8017, false, true, ""},
                                                 {8020, false, true, ""}}));
  m.PasteEnabled = m.Cut = m.Insert = m.InsertEnabled = m.MoveToOtherCanBus = m.ResetCanChannels = true;
  m.MoveCaption = ": CAN1";
  EXPECT_EQ(GridPopupStates(m), (std::vector<TPopupItemState>{
                                    {8011, true, true, ""},
                                    {8022, true, true, ""},
                                    {8023, true, true, ""},
                                    {8017, true, true, "&Move selected channels to other CAN bus: CAN1"},
                                    {8020, true, true, ""}}));
}

// One logger: 0 analog, 1 digital (switchable, recording switchable),
// 2 and 3 CAN in on port 0 (numbers 10, 11), 4 CAN in on port 1 (12).
std::unique_ptr<TLoggerSystemCollection> OneKart() {
  auto c = std::make_unique<TLoggerSystemCollection>(TLoggerSystemCollection::Empty{});
  c->AddDataSource(std::make_unique<TLoggerDataSource>());
  auto l = std::make_unique<TBasicLogger>(c->GetLoggerDataSource(1), 0x11, false);
  l->Setting.LoggerSetting.Name = "Kart";
  l->Setting.LoggerSetting.Comm.Adresse = 0x11;
  l->Setting.ChannelRead = l->Setting.InterfaceRead = true;
  for (int i = 0; i < 2; ++i) AddInterface(l->Setting.InterfaceSetting, 4).Name = "CAN" + std::to_string(i + 1);
  l->Setting.ChannelSetting->SetLength(5);
  const int typ[] = {2, 1, 4, 4, 4};
  for (int i = 0; i < 5; ++i) {
    TLoggerChannel& d = (*l->Channels())[i]->Data;
    d.Status.Typ = typ[i];
    d.Status.MainSampling = 100;
    d.Status.Sampling = 50;
    d.Status.Resolution = 16;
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

// The window's command set on that logger; the dialogs are doubles that
// say which one a tag reached.
class PopupCommands : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    testsupport::WriteFile(home.Path("Telvano.Ini"), "[Special]\r\n");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    SetSearchSuspendCount(0);
    platform::SetUi(&ui);
    start.SetView(&view);
    start.Comm.Adopt(OneKart());
    start.Tree.SetSystems(start.Comm.Systems());
    start.HandleWindowMessage(1045, 1, 0);
    TChannelHooks& h = commands.Channels.Hooks();
    h.PostEvent = [](std::int64_t, std::int64_t) {};
    h.GridLogger = [this] { return LoggerObjectId(*start.Comm.Systems(), *Logger()); };
    h.GridSelection = [this] { return selection; };
    h.Calibrate = [this](const std::vector<T_Channel*>& c, const std::function<void()>&) {
      return reached.push_back("calibrate " + std::to_string(c.size())), false;
    };
    h.ZeroSet = [this](const std::vector<T_Channel*>& c, const std::function<void()>&) {
      return reached.push_back("zero " + std::to_string(c.size())), false;
    };
    h.AskRealValue = [this](const std::string&, const std::string&, double&) { return reached.push_back("value"), false; };
    h.AskSamplingRate = [this](double, double&) { return reached.push_back("sampling"), false; };
    h.EditChannelGroups = [this](int, int, int&, int&) { return reached.push_back("groups"), false; };
    h.CopySetting = [this](TBasicLogger&, TBasicLogger&, int, bool, int, int source) {
      return reached.push_back("paste " + std::to_string(source)), true;
    };
    h.ClearClipboard = [](bool) {};
    h.CheckVectorSize = [](TBasicLogger&) {};
    commands.Targets.CopyGridText = [this] { reached.push_back("grid text"); };
    commands.Targets.CopyGridChannelProperties = [this] { reached.push_back("grid properties"); };
  }
  void TearDown() override {
    start.SetView(nullptr);
    start.Tree.SetSystems(nullptr);
    start.Comm.Stop();
    platform::SetUi(nullptr);
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  TBasicLogger* Logger() { return start.Comm.Systems()->GetLoggerSystem(1)->GetLogger(1); }
  T_Channel& Ch(int i) { return *(*Logger()->Channels())[i]; }
  TTreeNode* NodeOf(int channel) {
    return start.Tree.FindNodeByData(ChannelObjectId(*start.Comm.Systems(), *Logger(), channel));
  }
  // Runs a tag; what the doubles saw.
  std::vector<std::string> Run(int Tag) {
    reached.clear();
    EXPECT_TRUE(commands.Menu.MenuCommand(Tag)) << Tag;
    return reached;
  }

  testsupport::TempHome home;
  platform::ScriptedUi ui{[](const std::string&) {}};
  TMainWindowView view;
  std::unique_ptr<platform::MessageWindow> window =
      std::make_unique<platform::MessageWindow>("TestPopupCommands", [](const platform::WindowMessage&) { return 0; });
  TMainWindowStart start{window->Handle(), {}};
  TMainCommands commands{start};
  std::vector<int> selection;
  std::vector<std::string> reached;
};

TEST_F(PopupCommands, EveryPopupTagReachesItsCommand) {
  for (const auto* items : {&TreePopupItems(), &GridPopupItems()}) {
    for (int tag : MenuTags(*items)) {
      // Apply runs its own click; the properties and send-to dialogs come with the window.
      if (tag != 1301 && tag != 1401 && tag != 8018) {
        EXPECT_EQ(commands.Menu.Registered(tag), tag != 50) << tag;
      }
    }
  }
  // The tree's commands act on the selected node, the grid's on the grid's selection.
  start.Tree.Selected = NodeOf(0);
  selection = {0, 1};
  const struct {
    int tag;
    std::vector<std::string> reached;
  } rows[] = {
      {49011, {"calibrate 1"}}, {8012, {"calibrate 2"}}, {4902, {"zero 1"}}, {8014, {"zero 2"}},
      {49012, {"value"}},       {4903, {"value"}},       {8027, {"sampling"}}, {8019, {"groups"}},
      {8015, {"grid text"}},    {8016, {"grid properties"}},
  };
  for (const auto& r : rows) EXPECT_EQ(Run(r.tag), r.reached) << r.tag;
  // Switching: channel 1 can be switched and its recording too.
  const struct {
    int tag, mode;
  } switches[] = {{8026, 0x00}, {8025, 0x40}, {8028, 0xC0}, {8029, 0x40}};
  for (const auto& s : switches) {
    Run(s.tag);
    EXPECT_EQ(Ch(1).Data.Status.Mode & 0xC0, s.mode) << s.tag;
  }
  // Resetting a CAN channel names it after its place among the CAN channels.
  selection = {3};
  Run(8020);
  EXPECT_EQ(Ch(3).Data.Name.Name.str(), "CAN#9");
  // Moving: the tree's channel, the grid's channels, to the other of two interfaces.
  start.Tree.Selected = NodeOf(2);
  Run(1402);
  EXPECT_EQ(Ch(2).Data.Params.P3 & 15, 1);
  selection = {3};
  commands.Channels.GridMenuPopup();  // the popup takes the selection as it opens
  Run(8017);
  EXPECT_EQ(Ch(3).Data.Params.P3 & 15, 1);
}

TEST_F(PopupCommands, GridCopyPastesAndCutInsertsOntoAPort) {
  selection = {2, 3};
  Run(8010);
  EXPECT_EQ(commands.Channels.GridCopyState, TGridCopyState::Copy);
  // Paste and, with copied channels, Insert copy them into the selected logger.
  start.Tree.Selected = start.Tree.FindNodeByData(LoggerObjectId(*start.Comm.Systems(), *Logger()));
  EXPECT_EQ(Run(8011), (std::vector<std::string>{"paste 2", "paste 3"}));
  Run(8010);
  EXPECT_EQ(Run(8023), (std::vector<std::string>{"paste 2", "paste 3"}));
  // Cut channels go onto the selected interface's port, nothing is copied.
  Run(8022);
  EXPECT_EQ(commands.Channels.GridCopyState, TGridCopyState::Cut);
  TTreeNode* port1 = nullptr;
  start.Tree.ForEach([&](TTreeNode& n) {
    if ((n.Kind == nodekind::CanInterfaceUsed || n.Kind == nodekind::CanInterfaceUnused) && n.Number == 1) port1 = &n;
  });
  ASSERT_NE(port1, nullptr);
  start.Tree.Selected = port1;
  EXPECT_TRUE(Run(8023).empty());
  EXPECT_EQ(Ch(2).Data.Params.P3 & 15, 1);
  EXPECT_EQ(Ch(3).Data.Params.P3 & 15, 1);
}

// The window's popups: built from the tables, their states applied when
// they open, a click running the tag's command (Apply its own).
QAction* Item(QMenu* m, int tag) {
  return m->findChild<QAction*>(QStringLiteral("MenuItem%1").arg(tag), Qt::FindDirectChildrenOnly);
}

TEST(WindowPopups, ThePopupsShowTheirRulesAndRunTheirTags) {
  testsupport::ProgramWindowOptions options;
  options.Link = testsupport::SimLink::None;
  testsupport::ProgramWindow program(options);
  TfMarvekMain& main = program.Main();
  auto* tree = main.findChild<QMenu*>("TreePopupMenu");
  auto* grid = main.findChild<QMenu*>("GridPopupMenu");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(main.LoggerTree()->contextMenuPolicy(), Qt::CustomContextMenu);
  int items = 0;
  for (QAction* a : tree->actions()) items += a->isSeparator() ? 0 : 1;
  EXPECT_EQ(items, 27);
  ASSERT_NE(tree->findChild<QAction*>(kSendExcelItemName), nullptr);
  for (QMenu* m : {tree, grid}) {
    for (QAction* a : m->actions()) {
      if (!a->isSeparator() && a->data().toInt() != 0 && a->data().toInt() != 50) {
        EXPECT_TRUE(main.Commands().Menu.Registered(a->data().toInt())) << a->data().toInt();
      }
    }
  }
  // Nothing selected: the rules' defaults.
  emit tree->aboutToShow();
  EXPECT_FALSE(Item(tree, 8003)->isVisible());
  EXPECT_FALSE(Item(tree, 8002)->isEnabled());
  EXPECT_FALSE(Item(tree, 1111)->isVisible());
  EXPECT_TRUE(Item(tree, 49011)->isVisible());
  EXPECT_FALSE(Item(tree, 1234)->isVisible());
  emit grid->aboutToShow();
  EXPECT_FALSE(Item(grid, 8011)->isEnabled());
  EXPECT_FALSE(Item(grid, 8020)->isVisible());

  // A click runs the tag's command. Once communication runs, a setting
  // file gives the tree a node to act on.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.Start().Initialized; }, 10000));
  const std::string file = program.Home().Path("Kart.LDD");  // its logger: "Sim Logger"
  testsupport::WriteFile(file, simfix::Ldd("basic.LDD"));
  ASSERT_TRUE(main.Start().OpenSettingFile(file));
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Item("Sim Logger") != nullptr; }, 10000));
  // 8015: the grid's rows go to the clipboard.
  QClipboard* clipboard = QApplication::clipboard();
  const QString kept = clipboard->text();
  clipboard->setText("before");
  Item(grid, 8015)->trigger();
  EXPECT_NE(clipboard->text(), "before");
  clipboard->setText(kept);
  // 1234: the selected node's text is edited in place.
  QTreeWidget* view = main.LoggerTree();
  view->setCurrentItem(program.Item("Sim Logger"));
  EXPECT_TRUE(view->findChildren<QLineEdit*>().empty());
  Item(tree, 1234)->trigger();
  EXPECT_FALSE(view->findChildren<QLineEdit*>().empty());
  // 1 "&Exit", in either popup: the window closes with exit code 0.
  SetProcessExitCode(5);
  Item(tree, 1)->trigger();
  EXPECT_TRUE(main.IsClosed());
  EXPECT_EQ(ProcessExitCode(), 0);
  SetProcessExitCode(5);
  Item(grid, 1)->trigger();
  EXPECT_EQ(ProcessExitCode(), 0);
  // Apply is the Apply button's click, not a dispatcher command.
  ASSERT_NE(Item(tree, 50), nullptr);
  EXPECT_FALSE(main.Commands().Menu.MenuCommand(50));
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace PopupMenusTestFile
