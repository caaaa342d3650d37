// The main window's channel editor on the user's roads, against the
// simulated logger over TCP: edits typed one after another reach the device
// on Apply; a change made to the channel elsewhere is shown by the editor
// and is not written over by its old fields; Apply and the reset put a CAN
// channel under the node of its port; an Apply asked for just before an
// edit's message sends that edit.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "app/MarvekMain.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/support/ProgramWindow.h"

namespace MainWindowEditStoreTestFile {

// The posted messages of what was just done are handled, and what they post
// in turn (no fixed wait, which a slow machine could cut short).
void Settle() { testsupport::DrainPostedEvents(); }

using testsupport::FindTreeItem;

QTreeWidgetItem* ItemStarting(QTreeWidget* tree, const char* prefix) {
  return FindTreeItem(tree, [prefix](QTreeWidgetItem* i) { return i->text(0).startsWith(prefix); });
}

int MarkedItems(QTreeWidget* tree) {
  int n = 0;
  FindTreeItem(tree, [&](QTreeWidgetItem* i) {
    n += i->font(0).bold();
    return false;
  });
  return n;
}

// A click on the item, as the user selects a node.
void ClickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
  ASSERT_NE(item, nullptr);
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  Settle();
}

void ClickTab(TChannelSettFrame* frame, const char* page) {
  QTabWidget* tabs = frame->PageControl();
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->widget(i)->objectName() == page) {
      QTabBar* bar = tabs->tabBar();
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
      Settle();
      return;
    }
  ADD_FAILURE() << "no page " << page;
}

// Keystrokes with the events of each handled before the next, as a user
// types; Replace deletes the old text first.
void Type(QWidget* field, const char* text, bool Replace) {
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->isVisible() && field->isEnabled()) << field->objectName().toStdString();
  field->setFocus();
  QTest::keyClick(field, Qt::Key_End);
  if (Replace)
    for (int n = static_cast<int>(qobject_cast<QLineEdit*>(field)->text().size()); n > 0; --n)
      QTest::keyClick(field, Qt::Key_Backspace, Qt::NoModifier, 20);
  QTest::keyClicks(field, text, Qt::NoModifier, 20);
  Settle();
}

// The rate box moved down Steps entries by keyboard.
void ChooseRate(TChannelSettFrame* frame, int Steps) {
  auto* box = qobject_cast<QComboBox*>(frame->Control("RateBox"));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isVisible() && box->isEnabled());
  box->setFocus();
  for (int i = 0; i < Steps; ++i) {
    QTest::keyClick(box, Qt::Key_Down);
    Settle();
  }
}

std::string FieldText(TChannelSettFrame* frame, const char* name) {
  QWidget* w = frame->Control(name);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  if (auto* b = qobject_cast<QComboBox*>(w)) return b->currentText().toStdString();
  return "?";
}

QAction* ApplyAction(TfMarvekMain& main) {
  for (QToolBar* bar : main.findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (a->text() == "Apply") return a;
  return nullptr;
}

// Apply through its toolbar button.
void ClickApply(TfMarvekMain& main) {
  QAction* apply = ApplyAction(main);
  ASSERT_NE(apply, nullptr);
  ASSERT_TRUE(apply->isEnabled());
  QWidget* button = nullptr;
  for (QToolBar* bar : main.findChildren<QToolBar*>())
    if (bar->actions().contains(apply)) button = bar->widgetForAction(apply);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  Settle();
}

// A line of the device's setting: section, key, value position, value.
struct TDeviceField {
  const char* Section;
  const char* Key;
  int Index;
  const char* Value;
};

// The program's main window against one simulated logger at 0x11 over TCP,
// with the fixture's basic setting edited and further sections inserted.
class EditStoreRoad : public ::testing::TestWithParam<testsupport::SimLink> {
 protected:
  void Open(const std::function<void(loggersim::SettingStore&)>& edit = {}, const std::string& extraSections = {}) {
    program.reset();
    loggersim::SettingStore s;
    std::string ldd = simfix::Ldd("basic.LDD");
    ldd.insert(ldd.find("[200]"), extraSections);
    s.Load(ldd);
    s.SetHexField("200", "5", 0, 0x11);
    s.SetField("200", "1", 0, "Simkart");
    if (edit) edit(s);
    testsupport::ProgramWindowOptions options;
    options.Link = GetParam();
    options.Loggers = {s.PartText(0)};
    program = std::make_unique<testsupport::ProgramWindow>(options);
    main = &program->Main();
    main->resize(1280, 960);
    tree = main->LoggerTree();
    editor = main->ChannelSettFrame();
    ASSERT_TRUE(program->WaitForLogger());
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return ItemStarting(tree, "04 ") != nullptr; }, 60000));
    Settle();
  }
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }

  TObjectId ChannelId(int Index) {
    TObjectId id;
    main->Start().Tree.ForEach([&](TTreeNode& n) {
      if (n.Data.Kind == TObjectKind::Channel && n.Data.Index == Index && id.Empty()) id = n.Data;
    });
    return id;
  }
  // Changes a channel of the program's setting as another window does.
  void ChangeChannel(int Index, const std::function<void(TLoggerChannel&)>& change) {
    TLoggerSystemCollection* systems = main->Start().Comm.Systems();
    auto lock = systems->Lock();
    change(ResolveChannel(*systems, ChannelId(Index))->Data);
  }
  void Post(int Code, const TObjectId& Id) {
    platform::PostWindowMessage(main->Handle(), 1046, Code, Id.ToMessageArgument());
  }
  std::string DeviceField(const TDeviceField& f) {
    return program->Sim().Logger(0).Setting().Field(f.Section, f.Key, f.Index);
  }

  std::unique_ptr<testsupport::ProgramWindow> program;
  TfMarvekMain* main = nullptr;
  QTreeWidget* tree = nullptr;
  TChannelSettFrame* editor = nullptr;
};


// Two edits in a row in the channel editor, each typed or chosen after the
// first one's change message was handled; Apply sends both. The fault: the
// editor was written back once per showing of a channel, so only the first
// keystroke reached the device while Apply cleared every mark.
TEST_P(EditStoreRoad, TwoEditsInARowBothReachTheDeviceOnApply) {
  struct Row {
    const char* what;
    std::function<void()> edits;
    std::vector<TDeviceField> device;
    const char* reselect;  // the channel shown again after Apply
    std::vector<std::pair<const char*, const char*>> shown;
  };
  const Row rows[] = {
      {"the name by keystrokes, then the rate",
       [this] {
         Type(editor->Control("NameEdit"), "Velo", false);
         ClickTab(editor, "ParameterSeite");
         ChooseRate(editor, 2);  // 100, 50, 25 Hz
       },
       // Sampling divider 100 Hz / 25 Hz = 4.
       {{"300", "4", 0, "SpeedVelo"}, {"300", "1", 4, "4"}},
       "01 ",
       {{"NameEdit", "SpeedVelo"}, {"RateBox", "25"}}},
      {"the rate, then the unit",
       [this] {
         ClickTab(editor, "ParameterSeite");
         ChooseRate(editor, 1);
         ClickTab(editor, "GeneralSeite");
         Type(editor->Control("DimensionEdit"), "km/h", true);
       },
       {{"300", "1", 4, "2"}, {"300", "4", 1, "km/h"}},
       "01 ",
       {{"RateBox", "50"}, {"DimensionEdit", "km/h"}}},
      {"the unit, then the rate",
       [this] {
         Type(editor->Control("DimensionEdit"), "rpm", true);
         ClickTab(editor, "ParameterSeite");
         ChooseRate(editor, 3);
       },
       // 100 Hz / 12.5 Hz = 8.
       {{"300", "4", 1, "rpm"}, {"300", "1", 4, "8"}},
       "01 ",
       {{"DimensionEdit", "rpm"}, {"RateBox", "12.5"}}},
      {"the alarm, then the name",
       [this] {
         ClickTab(editor, "ParameterSeite");
         QWidget* alarm = editor->Control("AlarmCheckBox");
         ASSERT_TRUE(alarm->isVisible());
         alarm->setFocus();
         QTest::keyClick(alarm, Qt::Key_Space);
         Settle();
         Type(editor->Control("HighAlarmEdit"), "50", true);
         ClickTab(editor, "GeneralSeite");
         Type(editor->Control("NameEdit"), "Max", false);
       },
       // Alarm bit 0x10 of the mode; the upper border 50 at factor 1 is 50
       // digits (0x32).
       {{"300", "1", 2, "10"}, {"300", "2", 4, "32"}, {"300", "4", 0, "SpeedMax"}},
       "01 ",
       {{"NameEdit", "SpeedMax"}, {"HighAlarmEdit", "50"}}},
      {"a name, then another channel's name",
       [this] {
         Type(editor->Control("NameEdit"), "Velo", false);
         ClickItem(tree, ItemStarting(tree, "02 "));
         ASSERT_EQ(main->Start().ActivePage, "EinzelKanalSeite");
         Type(editor->Control("NameEdit"), "Max", false);
       },
       {{"300", "4", 0, "SpeedVelo"}, {"301", "4", 0, "RpmMax"}},
       "02 ",
       {{"NameEdit", "RpmMax"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The alarm borders are offered for a channel whose kind has them.
    Open([](loggersim::SettingStore& s) { s.SetHexField("300", "1", 1, 0x10); });
    ClickItem(tree, ItemStarting(tree, "01 "));
    ASSERT_EQ(main->Start().ActivePage, "EinzelKanalSeite");
    ASSERT_EQ(FieldText(editor, "NameEdit"), "Speed");
    r.edits();
    if (HasFatalFailure()) return;
    // Marked until Apply has sent them.
    EXPECT_TRUE(main->Start().ApplyEnabled);
    EXPECT_GT(MarkedItems(tree), 0);
    ClickApply(*main);
    for (const TDeviceField& f : r.device)
      EXPECT_EQ(DeviceField(f), f.Value) << "[" << f.Section << "] " << f.Key << " #" << f.Index;
    EXPECT_FALSE(main->Start().ApplyEnabled);
    EXPECT_EQ(MarkedItems(tree), 0);
    // Read back: the editor shows the channel as it now is.
    ClickItem(tree, ItemStarting(tree, "03 "));
    ClickItem(tree, ItemStarting(tree, r.reselect));
    for (const auto& [field, text] : r.shown) EXPECT_EQ(FieldText(editor, field), text) << field;
  }
}

// Another window changed the channel (a calibration, the rule of three, a
// decompression) and posts 7000 or 6003: the editor shows the change, the
// grid shows it on its page, and the next Apply sends it, with an edit the
// user makes afterwards. The fault: both events stored the editor's old
// fields over the change.
TEST_P(EditStoreRoad, AChangeMadeElsewhereIsShownAndSurvivesTheNextApply) {
  const struct Row {
    const char* what;
    int code;
    bool grid;
  } rows[] = {
      {"7000 with the channel on show", 7000, false},
      {"6003 with the channel on show", 6003, false},
      {"6003 with the grid on show", 6003, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Open();
    QTreeWidgetItem* channel = ItemStarting(tree, "01 ");
    ClickItem(tree, r.grid ? channel->parent() : channel);
    ASSERT_EQ(main->Start().ActivePage, r.grid ? "KanalGruppenSeite" : "EinzelKanalSeite");
    ChangeChannel(0, [](TLoggerChannel& d) {
      d.Name.Name = "Tempo";
      d.Status.Sampling = 50;
    });
    Post(r.code, ChannelId(0));
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main->Start().ApplyEnabled; }, 5000));
    Settle();
    EXPECT_GT(MarkedItems(tree), 0);
    if (r.grid) {
      QAbstractItemModel* grid = main->ChannelGridFrame()->Grid()->model();
      bool shown = false;
      for (int row = 0; row < grid->rowCount(); ++row)
        for (int col = 0; col < grid->columnCount(); ++col)
          shown = shown || grid->data(grid->index(row, col)).toString() == "Tempo";
      EXPECT_TRUE(shown) << "the grid shows the new name";
    } else {
      EXPECT_EQ(FieldText(editor, "NameEdit"), "Tempo");
      EXPECT_EQ(FieldText(editor, "RateBox"), "50");
      Type(editor->Control("NameEdit"), "X", false);
    }
    ClickApply(*main);
    EXPECT_EQ(DeviceField({"300", "4", 0, ""}), r.grid ? "Tempo" : "TempoX");
    EXPECT_EQ(DeviceField({"300", "1", 4, ""}), "2") << "100 Hz / 50 Hz";
    EXPECT_EQ(MarkedItems(tree), 0);
  }
}

// A second CAN interface; the fourth channel ("04 Flag") a CAN input on the
// first. Apply and the reset to defaults put the channel under the node of
// the port it now has. The fault: neither sorted the CAN nodes again, so
// the channel stayed under its old port's node.
TEST_P(EditStoreRoad, ApplyAndTheResetPutACanChannelUnderItsPortsNode) {
  const std::string secondCan = "[101]\r\n1=1,0,0,0,7A120,0,0,CAN2,\r\n2=7FF,1FFFFFFF,0,1C,0,100,0,\r\n";
  auto canInput = [](loggersim::SettingStore& s) { s.SetHexField("303", "1", 0, 4); };
  // The node of the connected logger's fourth channel.
  auto portNode = [&]() -> std::string {
    std::string text;
    main->Start().Tree.ForEach([&](TTreeNode& n) {
      if (n.Data.Kind != TObjectKind::Channel || n.Data.Index != 3 || !n.Parent) return;
      TBasicLogger* l = main->Start().Tree.GetLoggerFromNode(&n);
      if (l && l->Connected() == TConnected::Via_Comm) text = n.Parent->Text;
    });
    return text;
  };
  {
    SCOPED_TRACE("Apply");
    Open(canInput, secondCan);
    ASSERT_EQ(portNode(), "CAN1");
    ClickItem(tree, ItemStarting(tree, "Simkart"));
    ChangeChannel(3, [](TLoggerChannel& d) { d.Params.P3 = (d.Params.P3 & ~15) | 1; });
    Post(1000, ChannelId(3));
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main->Start().ApplyEnabled; }, 5000));
    ClickApply(*main);
    EXPECT_EQ(DeviceField({"303", "2", 2, ""}), "1");
    EXPECT_EQ(portNode(), "CAN2");
    EXPECT_EQ(ItemStarting(tree, "04 ")->parent()->text(0).toStdString(), "CAN2");
  }
  {
    SCOPED_TRACE("reset to defaults");
    Open(canInput, secondCan);
    ASSERT_EQ(portNode(), "CAN1");
    ClickItem(tree, ItemStarting(tree, "Simkart"));
    // The device's defaults have the channel on the second port.
    program->Sim().Logger(0).EditSetting([](loggersim::SettingStore& s) { s.SetHexField("303", "2", 2, 1); });
    QAction* reset = nullptr;
    for (QAction* a : main->findChildren<QAction*>())
      if (a->text() == "&Reset to dealer defaults") reset = a;
    ASSERT_NE(reset, nullptr);
    program->Ui().ExpectQuestion(platform::Answer::Yes, "");
    reset->trigger();
    Settle();
    EXPECT_EQ(program->Ui().Pending(), 0u);
    EXPECT_EQ(portNode(), "CAN2");
  }
}

// The channel-setting window's Apply posts event 4 and closes; the grid then
// posts the edit's 1000. Event 4 handles what is pending before it presses
// Apply, so that Apply sends the edit. The fault: it only slept, and Apply
// found nothing changed.
TEST_P(EditStoreRoad, AnApplyAskedForJustBeforeAnEditsMessageSendsTheEdit) {
  Open();
  ClickItem(tree, ItemStarting(tree, "01 ")->parent());
  ASSERT_EQ(main->Start().ActivePage, "KanalGruppenSeite");
  ChangeChannel(0, [](TLoggerChannel& d) { d.Name.Name = "Tempo"; });
  Post(4, TObjectId{});
  Post(1000, ChannelId(0));
  testsupport::ProcessEventsUntil([&] { return DeviceField({"300", "4", 0, ""}) == "Tempo"; }, 5000);
  Settle();
  EXPECT_EQ(DeviceField({"300", "4", 0, ""}), "Tempo");
  EXPECT_FALSE(main->Start().ApplyEnabled);
  EXPECT_EQ(MarkedItems(tree), 0);
}

// The fixpoint formula typed into the docked editor: each field takes only
// what its picture allows, a key that leaves a field's 16-bit range is
// taken back, and Apply sends the formula as typed. Key 9 holds the
// multiplier and the offset as 16-bit signed values and the divisor as
// 16-bit unsigned, in hexadecimal.
TEST_P(EditStoreRoad, TheFixpointFormulaTypedReachesTheDevice) {
  Open([](loggersim::SettingStore& s) {
    s.SetHexField("300", "1", 1, 0x2);  // calibration allowed
    s.SetField("300", "9", 0, "2");
    s.SetField("300", "9", 1, "3");
    s.SetField("300", "9", 2, "0");
  });
  ClickItem(tree, ItemStarting(tree, "01 "));
  ASSERT_EQ(main->Start().ActivePage, "EinzelKanalSeite");
  ClickTab(editor, "FixFormulaSheet");
  Type(editor->Control("FixMultiEdit"), "40000", true);  // the last 0 would make 40000
  Type(editor->Control("FixDiviEdit"), "7x", true);
  Type(editor->Control("FixOffsetEdit"), "-12", true);
  EXPECT_EQ(FieldText(editor, "FixMultiEdit"), "4000");
  EXPECT_EQ(FieldText(editor, "FixDiviEdit"), "7");
  EXPECT_EQ(FieldText(editor, "FixOffsetEdit"), "-12");
  ClickApply(*main);
  // 4000 = FA0; -12 as a 32-bit word FFFFFFF4.
  EXPECT_EQ(program->Sim().Logger(0).Setting().Values("300", "9").value_or(""), "FA0,7,FFFFFFF4,");
  EXPECT_EQ(MarkedItems(tree), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, EditStoreRoad, ::testing::Values(testsupport::SimLink::Tcp, testsupport::SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == testsupport::SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace MainWindowEditStoreTestFile
