// The main window's menu bar: its items carry the tags and captions of the
// menu table and each reaches a registered command; the dashboard menu
// lists the board files of the "SoftDash" folder and opens exactly the one
// clicked; the menu states follow UpdateMenus.
#include "app/MainCommands.h"
#include "app/MainMenuBar.h"
#include "app/MainMenus.h"
#include "app/MarvekMain.h"
#include "app/MainWindowView.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"
#include "settings/SettingsServices.h"
#include "tests/app/CommandFixture.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace MainMenusTestFile {

// Tests that need a window build it as a local, so it is gone before TearDown deletes the
// ParamHandler that was set up for it. The handler reads from an ini file in the test's own
// temporary folder.
class MainMenus : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    testsupport::WriteFile(home.Path("Telvano.Ini"), "[Special]\r\n");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    // The count is kept outside the fixture, so it is set here rather than taken over from
    // whatever ran earlier in the process.
    SetSearchSuspendCount(0);
  }
  void TearDown() override {
    // The global is cleared after the delete, so that nothing later in the process finds a
    // dangling pointer.
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  // Finds an item by its object name, for example "MenuItem1001", searching all levels below the
  // widget. The result is null when no such item exists, and the first match when several menus
  // hold the same tag.
  static QAction* Item(QWidget& w, int tag) { return w.findChild<QAction*>(QStringLiteral("MenuItem%1").arg(tag)); }
  testsupport::TempHome home;
};

// Captions and keys as the menu table gives them (by hand).
TEST_F(MainMenus, ItemsCarryTheCaptionsAndKeysOfTheirTags) {
  TfMarvekMain main({});
  // An empty key is a claim too: an item without a shortcut gives an empty sequence, which prints
  // as an empty string, so an unwanted key fails the row. The ampersands are part of the compared
  // text.
  const struct {
    int tag;
    const char* caption;
    const char* key;
  } rows[] = {
      {1, "&Exit", "Alt+X"},
      {1001, "&Load logger from file", ""},
      {1003, "L&oad Sensorlist", ""},
      {1004, "Load &measurement/calibration", ""},
      {1005, "Load St&andardsystem", ""},
      {8100, "&CAN-DB", ""},
      {8220, "&Work on previous import", ""},
      {8230, "Update previous import", ""},
      {101111, "All", ""},
      {101122, "Selection in channel grid", ""},
      {2003, "&Search", "Ctrl+F"},
      {2002, "Remove &All", "Ctrl+R"},
      {4002, "&ASCII", ""},
      {40031, "&Digits", ""},
      {40032, "&Physical", ""},
      {4006, "Tren&d", ""},
      {4005, "Start telemetrie server", ""},
      {4007000, "Create &New", ""},
      {4008, "&Load last used", "Ctrl+D"},
      {5008, "&Countdown", ""},
      {6001, "&Manual Decompress", ""},
      {5006, "&Fix loggeradresses", ""},
      {50101, "Browse", ""},
      {5014, "Search devices over &TCP", ""},
      {5001, "&Poll communication port(s)", ""},
      {5002, "&Autoupdate", ""},
      {5005, "Auto-&Download", ""},
      {5017, "Build stream blocks for upload", ""},
      {5301, "&German", ""},
      {5306, "French", ""},
      {5004, "&Settings", ""},
      {9001, "&Help", ""},
      {9003, "&Keyboard-commands", ""},
      {9005, "&Send supportmail to Zorq", ""},
      {9002, "&About", ""},
      {1002, "&Save logger to file", ""},
      {1009, "Save whole system", ""},
      {8210, "&New Import", ""},
      {101112, "Selection in channel grid", ""},
      {101121, "All", ""},
      {2004, "Remove &Logger", ""},
      {2001, "&Remove System", ""},
      {4001, "&Graphic", ""},
      {4004, "&Calibration", ""},
      {6002, "Switch memory dump", ""},
      {5009, "&Reset to dealer defaults", ""},
      {5015, "Reset to Zorq default", ""},
      {5018, "Send dealer setting to device", ""},
      {5019, "Send factory setting to device", ""},
      {5013, "Make current setting permanent", ""},
      {5007, "&Scan COM-ports", ""},
      {5016, "Stream logger options", ""},
      {5302, "&English", ""},
      {5303, "&Spanish", ""},
      {5304, "&Italian", ""},
      {5305, "&Japanese", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tag);
    QAction* a = Item(main, r.tag);
    // Stops the test at a missing item, because the lines below dereference it.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text().toStdString(), r.caption);
    EXPECT_EQ(a->data().toInt(), r.tag);
    // PortableText gives "Ctrl+F" on every platform, while the native form differs, for instance
    // on macOS.
    EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText).toStdString(), r.key);
  }
  // Ctrl+R has one owner, the item (two would make the key ambiguous).
  int owners = 0;
  // Searches the whole window and not just the menu bar, so a toolbar or popup action holding the
  // same key would be counted as well.
  for (QAction* a : main.findChildren<QAction*>())
    if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_R)) {
      ++owners;
      EXPECT_EQ(a->data().toInt(), 2002);
    }
  EXPECT_EQ(owners, 1);
}

TEST_F(MainMenus, NoItemCarriesATagWithoutACommand) {
  TfMarvekMain main({});
  int items = 0;
  for (QAction* a : main.menuBar()->findChildren<QAction*>()) {
    const int tag = a->data().toInt();
    // An action without data reads as tag 0. Separators, board folders and the actions that open a
    // sub-menu are left out, since only leaf items have to reach a command.
    if (a->isSeparator() || tag == 0 || tag == BoardFolderTag || a->menu()) continue;
    ++items;
    EXPECT_TRUE(main.Commands().Menu.Registered(tag)) << tag << " " << a->text().toStdString();
    EXPECT_FALSE(TMenuDispatcher::IsSubMenuTag(tag)) << tag;
  }
  // Without a lower bound the loop would also pass on an empty menu bar.
  EXPECT_GE(items, 50);
  // The second pass starts from the table instead of the built actions, so a table tag is checked
  // even if no item was made for it.
  for (int tag : MenuTags(MainMenuItems()))
    if (!TMenuDispatcher::IsSubMenuTag(tag) && tag != BoardFolderTag) {
      EXPECT_TRUE(main.Commands().Menu.Registered(tag)) << tag;
    }
  // Sub-menus carry their tags: none runs anything.
  for (int tag : {1000, 1008, 1010, 1011, 2000, 4000, 4003, 5000, 5300, 6000, 8200, 10111, 10112}) {
    const std::vector<int> tags = MenuTags(MainMenuItems());
    EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
  }
}

TEST_F(MainMenus, AClickRunsTheDispatcherWithTheItemsTag) {
  TfMarvekMain main({});
  int exits = 0;
  // The target is swapped for a counter, so the trigger runs through item, dispatcher and command
  // but ends in the test.
  main.Commands().Targets.Exit = [&] { ++exits; };
  std::vector<std::string> calls;
  main.Commands().Targets.ManualDecompress = [&] { calls.push_back("decompress"); };
  main.Commands().Targets.StreamOptions = [&](TBasicLogger*) { calls.push_back("options"); };
  Item(main, 6001)->trigger();
  Item(main, 5016)->trigger();
  Item(main, 1)->trigger();
  EXPECT_EQ(exits, 1);
  // The order shows that each tag reached its own target: 6001 gives "decompress" and 5016 gives
  // "options", while 1 only raised the exit count.
  EXPECT_EQ(calls, (std::vector<std::string>{"decompress", "options"}));
}

TEST_F(MainMenus, TheImportAndExportItemsNeedALogger) {
  TfMarvekMain main({});
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  // The DBC import places signals into the selected logger; the identifier
  // exports ask for a device first.
  ui.ExpectMessage("2500001");
  // The expectations are queued in the order of the triggers below: one for 8100, then one each
  // for 101111 and 101122.
  ui.ExpectMessage("Select a device first!").ExpectMessage("Select a device first!");
  Item(main, 8100)->trigger();
  Item(main, 101111)->trigger();
  Item(main, 101122)->trigger();
  // Nothing pending means that the three expected boxes came; the next check means that no other
  // did.
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(MainMenus, NoTwoKeysOfTheWindowCollide) {
  TfMarvekMain main({});
  // Menu actions and plain shortcuts are counted in one map, because Qt treats a key claimed by
  // both as ambiguous and then runs neither.
  std::map<QString, int> seen;
  for (QAction* a : main.findChildren<QAction*>())
    if (!a->shortcut().isEmpty()) ++seen[a->shortcut().toString(QKeySequence::PortableText)];
  for (QShortcut* s : main.findChildren<QShortcut*>())
    if (!s->key().isEmpty()) ++seen[s->key().toString(QKeySequence::PortableText)];
  for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key.toStdString();
}

TEST_F(MainMenus, MenuStatesFollowUpdateMenus) {
  TfMarvekMain main({});
  TMenuStates states;
  states.Polling = true;
  states.Asap2Visible = false;
  ApplyMainMenuStates(&main, states);
  EXPECT_TRUE(Item(main, 5001)->isChecked());
  QAction* asap2 = main.findChild<QAction*>("Asap2MenuItem");
  ASSERT_NE(asap2, nullptr);
  // An action's visible flag is its own property, so it can be read although the window is never
  // shown here.
  EXPECT_FALSE(asap2->isVisible());
  states.Polling = false;
  states.Asap2Visible = true;
  ApplyMainMenuStates(&main, states);
  EXPECT_FALSE(Item(main, 5001)->isChecked());
  EXPECT_TRUE(asap2->isVisible());
  // The window's own pass: polling is off in a fresh window.
  Item(main, 5001)->setChecked(true);
  // The item was ticked by hand just before, because it was already unticked and the check below
  // would otherwise pass even if UpdateMenus did nothing.
  main.Start().UpdateMenus();
  EXPECT_FALSE(Item(main, 5001)->isChecked());
}

// A folder of boards: sub-folders first, then files, each by name; the
// files counted over the whole scan.
void MakeBoards(const std::string& root) {
  namespace fs = std::filesystem;
  // Also creates the root folder, which the files written below need.
  fs::create_directories(root + "/sub");
  fs::create_directories(root + "/.hidden");
  // The names are chosen as edge cases: spaces around a name, an ampersand, an upper-case
  // extension, a foreign extension and a board inside a hidden folder.
  testsupport::WriteFile(root + "/sub/ x .brd", "[WINDOW]\r\n");
  testsupport::WriteFile(root + "/A&B.brd", "[WINDOW]\r\n");
  testsupport::WriteFile(root + "/Z.BRD", "[WINDOW]\r\n");
  testsupport::WriteFile(root + "/notes.txt", "x");
  testsupport::WriteFile(root + "/.hidden/h.brd", "x");
}

TEST_F(MainMenus, TheDashboardListsTheBoardFilesWithTheirPaths) {
  const std::string root = home.Path("SoftDash");
  MakeBoards(root);
  TDashboardMenu boards;
  boards.Rebuild(root);
  const auto& e = boards.Entries();
  // One folder and two files remain of the root: notes.txt and the .hidden folder are left out.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].Caption, "sub");
  EXPECT_EQ(e[0].Tag, -2);
  ASSERT_EQ(e[0].Items.size(), 1u);
  EXPECT_EQ(e[0].Items[0].Caption, " x ");
  // Numbers go to files in scan order and a folder uses none up: the file in "sub" gets 4007000 +
  // 1, then "A&B" gets + 2 and "Z" gets + 3.
  EXPECT_EQ(e[0].Items[0].Tag, 4007001);
  EXPECT_EQ(e[1].Caption, "A&B");
  EXPECT_EQ(e[1].Tag, 4007002);
  EXPECT_EQ(e[2].Caption, "Z");
  EXPECT_EQ(e[2].Tag, 4007003);
  const struct {
    int tag;
    std::string file;
  } files[] = {{4007000, ""}, {4007001, root + "/sub/ x .brd"}, {4007002, root + "/A&B.brd"},
               {4007003, root + "/Z.BRD"}, {4007004, ""}, {4008000, ""}};
  // The table tries both ends of the range: 4007000 is the "Create New" item, 4007004 is one past
  // the last file and 4008000 lies well outside. These give an empty path.
  for (const auto& f : files) EXPECT_EQ(boards.FileOfTag(f.tag), f.file) << f.tag;
  // A missing folder lists nothing, and forgets the earlier list.
  boards.Rebuild(home.Path("none"));
  EXPECT_TRUE(boards.Entries().empty());
  EXPECT_EQ(boards.FileOfTag(4007001), "");
}

TEST_F(MainMenus, TheDashboardMenuKeepsItsFirstThreeItemsAndShowsNamesAsTheyAre) {
  MakeBoards(home.Path("SoftDash"));
  TDashboardMenu boards;
  boards.Rebuild(home.Path("SoftDash"));
  QMenu menu;
  menu.addAction("Create &New");
  menu.addAction("&Load last used");
  menu.addSeparator();
  std::vector<int> clicked;
  // The second round fills the same menu again. Six actions both times, three fixed and three
  // listed, show that a refill replaces the old entries and does not append.
  for (int round = 0; round < 2; ++round) {
    FillDashboardMenu(&menu, boards, [&](int tag) { clicked.push_back(tag); });
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0]->text().toStdString(), "Create &New");
    ASSERT_NE(actions[3]->menu(), nullptr);
    EXPECT_EQ(actions[3]->text().toStdString(), "sub");
    // Qt takes a single ampersand in a menu text as the mnemonic mark, so it is doubled to be
    // shown as a character.
    EXPECT_EQ(actions[4]->text().toStdString(), "A&&B");
    EXPECT_EQ(actions[5]->text().toStdString(), "Z");
    actions[3]->menu()->actions().at(0)->trigger();
    actions[4]->trigger();
  }
  // One call per click in both rounds, so the second fill leaves no handler of the first one
  // connected.
  EXPECT_EQ(clicked, (std::vector<int>{4007001, 4007002, 4007001, 4007002}));
}

// Against one simulated logger: the board item opens exactly its file.
class MainMenusWithLogger : public cmdtest::CommandFixture {
 protected:
  TMainCommands commands{start};
};

TEST_F(MainMenusWithLogger, ABoardItemOpensExactlyTheListedFile) {
  const std::string root = home.Path("SoftDash");
  MakeBoards(root);
  // The list has to be built before a board command runs, since the tag is turned into a path by
  // looking it up there.
  commands.Dashboard.Rebuild(root);
  std::vector<std::string> opened;
  int rebuilt = 0;
  commands.Targets.OpenBoard = [&](TBasicLogger& l, const std::string& f) {
    // Records the logger's ActiveReading at the moment of opening, so the "quiet" expected below
    // means that it was off by then.
    opened.push_back(f + (l.ActiveReading ? " reading" : " quiet"));
  };
  commands.Targets.RebuildDashboardMenu = [&] { ++rebuilt; };
  Start();
  // The tags are sent in the reverse of the listed order, so the result has to follow the tag and
  // not the position.
  ASSERT_TRUE(commands.Menu.MenuCommand(4007002));
  ASSERT_TRUE(commands.Menu.MenuCommand(4007001));
  EXPECT_EQ(opened, (std::vector<std::string>{root + "/A&B.brd quiet", root + "/sub/ x .brd quiet"}));
  // The menu is rebuilt once for each board opened.
  EXPECT_EQ(rebuilt, 2);
  // A tag beyond the listed files opens nothing.
  ASSERT_TRUE(commands.Menu.MenuCommand(4007004));
  // The command still returns true for 4007004, but neither the opened list nor the rebuild count
  // moves.
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(rebuilt, 2);
}

TEST_F(MainMenusWithLogger, TheConnectionMatrixGetsTheSystemOfTheSelectedLoggersDataSource) {
  Start();
  TLoggerSystem* expected = nullptr;
  {
    // The lock covers just the lookup and is released at the closing brace, before
    // ConnectionMatrixSystem is called.
    auto lock = start.Comm.Systems()->Lock();
    expected = start.Comm.Systems()->GetLoggerSystem(1);
  }
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(commands.Device.ConnectionMatrixSystem(), expected);
  // Its loggers are read completely first.
  EXPECT_TRUE(Logger()->Setting.ChannelRead);
  start.Tree.Selected = nullptr;
  EXPECT_EQ(commands.Device.ConnectionMatrixSystem(), nullptr);
}

TEST_F(MainMenus, TheMatrixButtonWithoutALoggerOpensNothing) {
  TfMarvekMain main({});
  QAction* matrix = main.Action("ConnectMatrixButton");
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->text().toStdString(), "Matrix");
  matrix->trigger();  // no collection, no selection: no window, no box
  EXPECT_EQ(main.Commands().Device.ConnectionMatrixSystem(), nullptr);
}

// The chooser is handed over as a plain function address, which cannot capture anything, so it
// leaves the caption in a global.
std::string gChooserCaption;
// The address travels as a void pointer, so the compiler cannot check this signature against the
// caller's; the two must be kept alike by hand.
std::int32_t CaptionChooser(const char* caption, const char*, std::int32_t, const char*, char* result, std::int32_t) {
  gChooserCaption = caption;
  // Leaves a terminated empty string, so the caller never reads an unset buffer.
  result[0] = '\0';
  return 0;
}

// The items' captions and hints are the language file's entries of their
// tags (the window's section, then "Common"), in sub-menus and popups too;
// generated items and items without an entry keep theirs.
TEST_F(MainMenus, CaptionsComeFromTheLanguageFileByTag) {
  // The path is set and the files are written before the translator is created, because the
  // language folder LANDIR lies beside this program path.
  platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
  testsupport::WriteFile(home.Path("prog/Mivo.ini"), "");
  // An entry reads tag=caption*hint, with the hint optional. Tag 1 stands only under "Common", so
  // finding it proves the fallback from the window's section.
  testsupport::WriteFile(home.Path("prog/LANDIR/TelvanoENG.LAN"),
                         "[Common]\r\n1=&Beenden*Ends\r\n"
                         "[fMarvekMain]\r\n1000=&Datei\r\n1001=Logger &laden*Loads\r\n5301=&Deutsch\r\n"
                         "1004=Messung &laden\r\n8001=&Kopieren\r\n8010=Kanaele kopieren\r\n1101=Not a file\r\n");
  Translator = new TTranslator("Telvano");
  {
    // The inner block destroys the window before the translator it uses is deleted.
    TfMarvekMain main({});
    Translator->TranslateForm(&main);
    // A missing item becomes "(none)" and fails the comparison instead of crashing the test.
    auto text = [](QAction* a) { return a ? a->text().toStdString() : std::string("(none)"); };
    EXPECT_EQ(text(main.menuBar()->actions().value(0)), "&Datei");
    EXPECT_EQ(text(Item(main, 1001)), "Logger &laden");
    // The hint "Loads" is shown with the item's tag after it.
    EXPECT_EQ(Item(main, 1001)->statusTip().toStdString(), "Loads 1001");
    EXPECT_EQ(text(Item(main, 5301)), "&Deutsch");  // a sub-menu's item
    EXPECT_EQ(text(Item(main, 1002)), "&Save logger to file");  // no entry
    auto* tree = main.findChild<QMenu*>("TreePopupMenu");
    auto* grid = main.findChild<QMenu*>("GridPopupMenu");
    ASSERT_TRUE(tree && grid);
    // Looks only at the menu's direct children. Tag 1 is in both the menu bar and the tree popup,
    // so a search from the window could return the wrong one.
    auto popupItem = [](QMenu* m, int tag) {
      return m->findChild<QAction*>(QStringLiteral("MenuItem%1").arg(tag), Qt::FindDirectChildrenOnly);
    };
    EXPECT_EQ(text(popupItem(tree, 8001)), "&Kopieren");
    EXPECT_EQ(text(popupItem(grid, 8010)), "Kanaele kopieren");
    EXPECT_EQ(text(popupItem(tree, 1)), "&Beenden");
    EXPECT_EQ(text(Item(main, 1)), "&Beenden");
    // A history item keeps its file's name.
    auto* history = main.findChild<QMenu*>("HistoryMenu");
    ASSERT_NE(history, nullptr);
    main.Commands().Files.FileHistoryList = {"/d/first.LDD"};
    // The signal is emitted by hand to fill the menu without opening it. The form is then
    // translated again, so that the generated item is there to be passed over.
    emit history->aboutToShow();
    Translator->TranslateForm(&main);
    // The file's entry for 1101, "Not a file", must not turn up here.
    EXPECT_EQ(text(history->actions().value(0)), "&1 /d/first.LDD");
    // The measurement chooser is captioned as its item.
    main.Commands().Siblings.Hooks().ChooseMeasurementsEntry = [] { return reinterpret_cast<void*>(&CaptionChooser); };
    ASSERT_TRUE(main.Commands().Menu.MenuCommand(1004));
    // "Messung &laden" reaches the chooser without its ampersand and with three spaces added at
    // the end.
    EXPECT_EQ(gChooserCaption, "Messung laden   ");
  }
  delete Translator;
  Translator = nullptr;
  platform::SetExecutablePathForTesting("");
}

}  // namespace MainMenusTestFile
