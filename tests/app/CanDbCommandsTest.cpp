// The main window's DBC import: converted by the real converter into the
// private working folder, signals picked in the window, placed into the
// selected logger's free CAN inputs; no setting file of the user touched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include "app/CanDbCommands.h"
#include "comm/BasicLogger.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/FileHelpers.h"
#include "editors/channel/ChannelGridFrame.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace CanDbCommandsTestFile {

namespace fs = std::filesystem;

// Runs `act` on the modal window of that name once it is open.
void WhenOpen(const char* name, std::function<void(QWidget*)> act) {
  // The timer has no parent and outlives this call on purpose: callers arm it first and then run a
  // command that blocks in a modal window, whose event loop lets it fire.
  auto* timer = new QTimer;
  timer->setInterval(10);
  // Only the pointer of name is captured, so it has to stay valid until the window opens; the
  // callers pass literals. What act refers to must live as long.
  QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->objectName() == name) {
      // Stopped before act runs, since act may open a further modal window whose event loop would
      // fire this timer again. deleteLater leaves the timer, and with it the running lambda, alive
      // until control is back in the event loop.
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  timer->start();
}

class CanDbCommandTest : public apptest::ProcessStateTest {
 protected:
  // The ini file and the LDDFiles folder are in place before the translator is created, so that
  // the data folder lies in the temporary home and not with the user.
  void SetUp() override {
    // The program folder is the build's, where the converter lies.
    platform::SetExecutablePathForTesting(std::string(TELVANO_BIN_DIR) + "/telvano");
    testsupport::WriteFile(GetDataFolder() + "Mivo.ini", "[ALL]\r\nDATA_DRV=" + home.Path("d/") + "\r\n");
    fs::create_directories(home.Path("d/LDDFiles"));
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    logger.Setting.ChannelSetting.emplace().SetLength(3);
    for (int i = 0; i < 3; ++i) {
      TLoggerChannel& d = (*logger.Channels())[i]->Data;
      d.Status.Typ = 4;
      d.Status.Resolution = 16;
      // The bits add up to 0x89C0. Together with Typ 4 and 16 bits they make each of the three
      // channels an input the import may fill.
      d.Status.SubTyp = 0x100 | 0x8000 | 0x800 | 0xC0;
      d.Name.Name = "free" + std::to_string(i);
    }
    hooks.SelectedLogger = [this] { return &logger; };
    hooks.Refresh = [this] { ++refreshed; };
  }
  // Translator and ParamHandler are globals of the process: they are deleted in reverse order of
  // creation and nulled, so that a later test finds no dangling pointer.
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    delete Translator;
    Translator = nullptr;
    platform::SetExecutablePathForTesting("");
  }
  // Declared first and so destroyed last, after the logger and the hooks.
  testsupport::TempHome home;
  TBasicLogger logger{nullptr, 0, false};
  TCanDbCommandHooks hooks;
  int refreshed = 0;
};

// Runs the whole import with the real converter. Both windows are answered by handlers armed
// beforehand, then the channels and the two files of the same name are compared.
TEST_F(CanDbCommandTest, DbcImportPlacesPickedSignalsAndKeepsTheUsersFiles) {
  if (!fs::exists(std::string(TELVANO_BIN_DIR) + "/Dexorn.so")) GTEST_SKIP() << "Dexorn.so not built";
  const std::string dbc = home.Path("cars/Engine.dbc");
  // Message 256 has 8 bytes. Speed takes 16 bits from bit 8, Gear 8 bits from bit 4, so one signal
  // starts on a byte boundary and the other does not.
  testsupport::WriteFile(dbc,
                         "BO_ 256 Engine: 8 ECU\r\n"
                         " SG_ Speed : 8|16@1+ (0.1,0) [0|0] \"km/h\" X\r\n"
                         " SG_ Gear : 4|8@1+ (1,0) [0|0] \"\" X\r\n");
  // Two places where a converted Engine.LDD could land by mistake: beside the DBC file and in the
  // setting folder. Both are filled first, so that an overwrite shows.
  const std::string beside = home.Path("cars/Engine.LDD");
  const std::string setting = Translator->LDDPath() + "Engine.LDD";
  testsupport::WriteFile(beside, "the user's own");
  testsupport::WriteFile(setting, "a setting file");

  WhenOpen("fGetDBCName", [&](QWidget* w) {
    w->findChild<QLineEdit*>("Edit")->setText(QString::fromStdString(dbc));
    // Armed before btnOk is clicked, because that click opens the picker and may not return until
    // it is closed.
    WhenOpen("fCanDBSelect", [](QWidget* picker) {
      picker->findChild<QPushButton*>("SelectAllButton")->click();
      picker->findChild<QPushButton*>("btnOk")->click();
    });
    w->findChild<QPushButton*>("btnOk")->click();
  });
  ASSERT_TRUE(DbcImportCommand(hooks));
  EXPECT_EQ(refreshed, 1);
  const T_Channels& c = *logger.Channels();
  EXPECT_EQ(c[0]->Data.Name.Name.str(), "Speed");
  EXPECT_EQ(c[0]->Data.Params.P1, 256);
  // Length in the high byte, start bit in the low one: 16 * 256 + 8 = 0x1008.
  EXPECT_EQ(c[0]->Data.Params.P2, 0x1008);
  EXPECT_EQ(c[1]->Data.Name.Name.str(), "Gear");
  // Gear starts at bit 4, so the masked value is divided by 2^4 = 16 to bring it down to bit 0.
  EXPECT_EQ(c[1]->Data.FixFormula.FixDivi, 16);
  // Eight one bits moved up by four: 0xFF << 4 = 0xFF0.
  EXPECT_EQ(c[1]->Data.Calc.MaskValue, 0xFF0);
  // Two signals take the first two free inputs; the third keeps its name.
  EXPECT_EQ(c[2]->Data.Name.Name.str(), "free2");
  EXPECT_EQ(testsupport::ReadFile(beside), "the user's own");
  EXPECT_EQ(testsupport::ReadFile(setting), "a setting file");
  EXPECT_EQ(GetLastDBCFile(), dbc);
}

TEST_F(CanDbCommandTest, WithoutALoggerTheTextAsksForOne) {
  hooks.SelectedLogger = [] { return static_cast<TBasicLogger*>(nullptr); };
  platform::ScriptedUi ui;
  // Expected twice, once for the import and once for the export.
  ui.ExpectMessage("Select a logger in the tree first!").ExpectMessage("Select a logger in the tree first!");
  platform::ScopedUi scope(ui);
  EXPECT_FALSE(DbcImportCommand(hooks));
  EXPECT_FALSE(DbcExportCommand(hooks, 1, false));
  EXPECT_EQ(ui.History().size(), 2u);
}

// In the program's main window: switching signals on in the picker changes
// no logger (Apply stays off, no node is marked, also after Cancel); OK
// marks the channels it placed, and nothing when no free CAN input is left.
struct PickCase {
  const char* name;
  bool freeInput;  // the logger's channel 3 is a free 16-bit CAN input
  bool ok;         // the picker ends with OK, else with Cancel
};

// GoogleTest finds this by the argument's type and prints the case name instead of the struct's
// bytes.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class CanDbPickerInTheWindow : public ::testing::TestWithParam<PickCase> {};

// The menu bar's item along the captions, as the menus show them.
QAction* MenuItem(QWidget* window, const std::vector<QString>& path) {
  // Goes down one menu level per caption. If a caption occurs twice on a level, the last one wins.
  QList<QAction*> actions = window->findChild<QMenuBar*>()->actions();
  QAction* found = nullptr;
  for (const QString& caption : path) {
    // Cleared for each caption, so that a miss on a deeper level gives nullptr and not the parent
    // item.
    found = nullptr;
    for (QAction* a : actions)
      if (a->text() == caption) found = a;
    if (!found) return nullptr;
    if (found->menu()) actions = found->menu()->actions();
  }
  return found;
}

// The same import through the real window and menu. The marks are read twice: while the picker is
// open and after it has closed.
TEST_P(CanDbPickerInTheWindow, OnlyWhatOkPlacedMarksTheLogger) {
  if (!fs::exists(std::string(TELVANO_BIN_DIR) + "/Dexorn.so")) GTEST_SKIP() << "Dexorn.so not built";
  const PickCase& c = GetParam();
  loggersim::SettingStore s;
  s.Load(simfix::Ldd("basic.LDD"));
  s.SetHexField("200", "5", 0, 0x11);
  s.SetField("200", "1", 0, "Simkart");
  // Without these two fields the logger offers no free input, which the NoFreeInput case needs.
  if (c.freeInput) {
    s.SetHexField("302", "1", 0, ChTypCanIn);
    s.SetHexField("302", "1", 5, 16);
  }
  testsupport::ProgramWindowOptions options;
  options.Loggers = {s.PartText(0)};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  QTreeWidget* tree = program.Main().LoggerTree();
  QTreeWidgetItem* logger = program.Item("Simkart");
  ASSERT_NE(logger, nullptr);
  // An item outside the visible part has a rectangle outside the viewport, and the click would
  // miss it.
  tree->scrollToItem(logger);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(logger).center());
  TMainWindowStart& start = program.Start();
  const auto marked = [&] {
    std::vector<std::string> nodes;
    start.Tree.ForEach([&](TTreeNode& n) {
      if (n.Changed) nodes.push_back(n.Text);
    });
    return nodes;
  };
  // Apply has to be off beforehand, otherwise the later checks would say nothing about the import.
  ASSERT_FALSE(start.ApplyEnabled);

  const std::string dbc = program.Home().Path("cars/Engine.dbc");
  testsupport::WriteFile(dbc,
                         "BO_ 256 Engine: 8 ECU\r\n"
                         " SG_ Boost : 8|16@1+ (0.1,0) [0|0] \"kPa\" X\r\n"
                         " SG_ Gear : 4|8@1+ (1,0) [0|0] \"\" X\r\n");
  // Both start with values the checks below refuse, so the test also fails if the picker handler
  // never ran.
  bool applyWhilePicking = true;
  std::vector<std::string> markedWhilePicking{"not run"};
  WhenOpen("fGetDBCName", [&](QWidget* w) {
    w->findChild<QLineEdit*>("Edit")->setText(QString::fromStdString(dbc));
    WhenOpen("fCanDBSelect", [&](QWidget* picker) {
      // "Boost" switched on with a click into its switch cell.
      auto* grid = picker->findChild<TChannelGridFrame*>("ChannelGridFrame");
      // Grid rows count from 1, so 0 means not found; the model counts from 0, hence row - 1
      // below.
      int row = 0;
      for (int r = 1; r <= grid->Count(); ++r)
        if (grid->ChannelOfRow(r)->Data.Name.Name.str() == "Boost") row = r;
      ASSERT_GT(row, 0);
      QTableView* view = grid->Grid();
      const QRect cell = view->visualRect(view->model()->index(row - 1, grid->ColOf(RecCol)));
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
      EXPECT_TRUE(grid->ChannelOfRow(row)->SwitchedOn());
      // Delivers what the click has posted, so that a mark arriving by message would be seen here.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      applyWhilePicking = start.ApplyEnabled;
      markedWhilePicking = marked();
      picker->findChild<QPushButton*>(c.ok ? "btnOk" : "btnCancel")->click();
    });
    w->findChild<QPushButton*>("btnOk")->click();
  });
  if (c.ok && !c.freeInput) program.Ui().ExpectMessage("No free CAN input channel is left");
  QAction* import = MenuItem(&program.Main(), {"&File", "&Import", "&CAN-DB"});
  ASSERT_NE(import, nullptr);
  import->trigger();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();

  EXPECT_FALSE(applyWhilePicking) << "a signal switched on is no change of the logger";
  EXPECT_EQ(markedWhilePicking, std::vector<std::string>{});
  if (c.ok && c.freeInput) {
    // The free input took the signal: its channel is marked (with the
    // nodes above it), the logger's other channels are not.
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return start.ApplyEnabled; }));
    const std::vector<std::string> nodes = marked();
    // Searches for a part of the text, as a node may show more than the channel's name.
    const auto has = [&](const char* text) {
      return std::any_of(nodes.begin(), nodes.end(),
                         [text](const std::string& n) { return n.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Boost"));
    for (const char* other : {"Speed", "Rpm", "Flag"}) EXPECT_FALSE(has(other)) << other;
  } else {
    EXPECT_FALSE(start.ApplyEnabled);
    EXPECT_EQ(marked(), std::vector<std::string>{});
  }
  // Nothing pending means that the message expected in the NoFreeInput case was really shown.
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

// The case names become the test name suffixes, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(, CanDbPickerInTheWindow,
                         ::testing::Values(PickCase{"Cancel", true, false}, PickCase{"NoFreeInput", false, true},
                                           PickCase{"Placed", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace CanDbCommandsTestFile
