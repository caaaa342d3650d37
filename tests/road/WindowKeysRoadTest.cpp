// The keys a keyboard user leaves a window with: Escape answers as the
// window's cancel button, Enter as its default button. The Channel-Setting
// window opened from the channel grid, and one table over the program's
// windows that name a cancel or a default button, each opened as the
// program opens it and answered by one key on the field that has the focus.
// Alt+V between the value setting and the "&View" menu, the menus'
// mnemonics, and F1 on the windows that have a help topic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTableView>
#include <QTextBrowser>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/PrevSettingChooser.h"
#include "app/SmallDialogs.h"
#include "comm/AddressDialogs.h"
#include "comm/SingleParameter.h"
#include "comm/forms/UserAdressChange.h"
#include "editors/channel/CanDbSelectForm.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/PromptForms.h"
#include "editors/channel/ValuePrompts.h"
#include "editors/interface/DbcImport.h"
#include "editors/interface/GetDbcNameForm.h"
#include "editors/logger/CommParamsDialog.h"
#include "editors/logger/ReSearchForm.h"
#include "editors/logger/TireTableDialogs.h"
#include "frame/FrameWidgets.h"
#include "frame/StatusWindow.h"
#include "frame/widgets/UniForm.h"
#include "settings/Channels.h"
#include "settings/FileHelpers.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace WindowKeysRoadTestFile {

using testsupport::SimLink;

// The modal window the program shows (a dialog or one of its long-lived
// windows), not the main window.
std::function<bool(QWidget*)> AModalWindow(const QWidget* main) {
  return [main](QWidget* w) {
    return w != main && w == QApplication::activeModalWidget() &&
           (qobject_cast<QDialog*>(w) || dynamic_cast<TfUniForm*>(w));
  };
}

// The key pressed where the user's focus is in the shown window.
std::function<void(QWidget*)> PressKey(Qt::Key key, std::string& seen) {
  return [key, &seen](QWidget* w) {
    road::Settle();
    seen = w->windowTitle().toStdString();
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != w) target = w;
    road::AnswerWatch watch(w, key == Qt::Key_Escape ? "Escape" : "Enter");
    QTest::keyClick(target, key);
  };
}

TEST(WindowKeys, EscapeLeavesTheChannelSettingWindowAsItsCancelButtonDoes) {
  testsupport::ProgramWindow program;
  ASSERT_TRUE(program.WaitForLogger());
  TfMarvekMain& main = program.Main();
  road::ClickItem(main.LoggerTree(), program.Item("Channels"));
  TChannelGridFrame* grid = main.ChannelGridFrame();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return grid->isVisible() && grid->Grid()->model()->rowCount() > 0; }));
  const std::string before = grid->ChannelOfRow(1)->Data.Name.Name.str();
  bool typed = false, closed = false;
  road::WhenShown hand(road::Named("fChannelSetting"), [&](QWidget* w) {
    road::Settle();
    // A change typed into the focused field, then Escape.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
      QTest::keyClicks(field, "X");
      typed = true;
    }
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QTest::keyClick(target, Qt::Key_Escape);
    closed = testsupport::ProcessEventsUntil([&] { return !w->isVisible(); }, 2000);
    if (!closed) road::ClickButton(road::FindButton(w, "&Cancel"));  // the test does not wait for nobody
  });
  QTableView* view = grid->Grid();
  const QPoint at = view->visualRect(view->model()->index(0, grid->ColOf(NameCol))).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return hand.Done(); }));
  EXPECT_TRUE(closed) << "Escape did not close the Channel-Setting window";
  EXPECT_TRUE(typed);
  EXPECT_EQ(grid->ChannelOfRow(1)->Data.Name.Name.str(), before) << "Escape kept the typed change";
  EXPECT_FALSE(main.Action("ApplyButton")->isEnabled());
  EXPECT_EQ(program.Unexpected(), "");
}

// One row per window: how the program opens it (what it returned, in
// words), the key, and what the window's Part makes of that key.
struct KeyRow {
  const char* window;
  std::function<std::string()> open;
  Qt::Key key;
  std::string expected;
};

std::string Ok(bool b) { return b ? "ok" : "cancelled"; }

std::vector<KeyRow> KeyRows() {
  return {
      {"Options (Device > Settings)", [] { return Ok(OpenCommParamsDialog()); }, Qt::Key_Escape, "cancelled"},
      {"Password", [] {
         std::string text;
         return Ok(FrameWidgets()->AskPassword("Password", "Password:", text));
       }, Qt::Key_Escape, "cancelled"},
      {"Password", [] {
         std::string text;
         return Ok(FrameWidgets()->AskPassword("Password", "Password:", text));
       }, Qt::Key_Return, "ok"},
      {"User-interface properties", [] { return Ok(ShowUIProperties(FrameWidgets()->MainForm())); }, Qt::Key_Escape,
       "cancelled"},
      {"Change group membership", [] {
         std::uint32_t add = 0, remove = 0;
         return Ok(EditChannelGroups(FrameWidgets()->MainForm(), add, remove));
       }, Qt::Key_Escape, "cancelled"},
      {"Choose previous setting", [] {
         TPrevSettingChooser chooser("00000001", GetDataFolder(), GetDataFolder());
         int first = 0, last = 0;
         return Ok(ChoosePreviousSettingRows(FrameWidgets()->MainForm(), chooser, first, last));
       }, Qt::Key_Escape, "cancelled"},
      {"Send one single parameter", [] {
         int g = 0, gi = 0, r = 0, e = 0;
         std::string v;
         return Ok(AskSingleParameter(FrameWidgets()->MainForm(), g, gi, r, e, v));
       }, Qt::Key_Escape, "cancelled"},
      {"Change additional value", [] {
         TAddValuePrompt p;
         p.Caption = "Change additional value 1";
         p.Text = "12";
         return Ok(RunAddValuePrompt(p));
       }, Qt::Key_Escape, "cancelled"},
      {"Real value", [] {
         TRealValuePrompt p;
         p.Caption = "Value";
         p.Prompt = "Enter a value";
         return Ok(RunRealValuePrompt(p));
       }, Qt::Key_Escape, "cancelled"},
      {"DBC file name", [] {
         TGetDbcNameModel m;
         std::string name;
         return Ok(RunGetDbcNameDialog(m, name));
       }, Qt::Key_Escape, "cancelled"},
      {"Nothing found", [] {
         TReSearch boxes;
         boxes.Prepare(false);
         const auto r = RunReSearchDialog(FrameWidgets()->MainForm(), boxes);
         return std::string(r == TReSearch::TResult::ChangeCommunication ? "change settings"
                            : r == TReSearch::TResult::Ok               ? "ok"
                                                                        : "cancelled");
       }, Qt::Key_Escape, "change settings"},
      {"Fix adresses", [] {
         TUserAdressChange logic;
         TFUserAdressChange d(logic, FrameWidgets()->MainForm());
         return Ok(d.exec() == QDialog::Accepted);
       }, Qt::Key_Escape, "cancelled"},
      {"Select CAN-DB channels", [] {
         T_Channels picked;
         return Ok(ChooseChannelsFromLdd(std::string(TELVANO_FIXTURES) + "/loggersim/demo.LDD", nullptr, picked));
       }, Qt::Key_Escape, "cancelled"},
      {"Move tire sensor", [] {
         TfGetDestinationTireTable d("Move tire sensor 0x0001", {"FR", "RL", "RR"}, FrameWidgets()->MainForm());
         d.Items[1]->setChecked(true);
         d.Items[1]->setFocus();
         return Ok(d.exec() == QDialog::Accepted && d.Chosen() == 1);
       }, Qt::Key_Return, "ok"},
  };
}

TEST(WindowKeys, EveryWindowAnswersEscapeAndEnterAsItsButtons) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  std::vector<std::string> wrong;
  for (const KeyRow& row : KeyRows()) {
    std::string title;
    road::WhenShown hand(AModalWindow(&program.Main()), PressKey(row.key, title));
    const std::string outcome = row.open();
    const std::string key = row.key == Qt::Key_Escape ? "Escape" : "Enter";
    EXPECT_TRUE(hand.Done()) << row.window << ": no window shown";
    if (outcome != row.expected)
      wrong.push_back(std::string(row.window) + " (" + title + "): " + key + " gave " + outcome + ", not " + row.expected);
    road::Settle();
  }
  EXPECT_EQ(wrong, std::vector<std::string>{});
  EXPECT_EQ(program.Unexpected(), "");
}

// The status window is not modal: its Cancel button, while shown, answers
// Escape too, and the running operation sees it pressed.
TEST(WindowKeys, EscapeOnTheStatusWindowPressesItsCancelButton) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  OpenStatusWindowWithButton("Scanning addresses...", 1);
  StatusCancelPressed = false;
  QWidget* status = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == "Scanning addresses...") status = w;
  ASSERT_NE(status, nullptr);
  QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == status
                        ? QApplication::focusWidget()
                        : status;
  QTest::keyClick(target, Qt::Key_Escape);
  road::Settle();
  EXPECT_TRUE(StatusCancelPressed) << "Escape on the status window did not press its Cancel button";
  CloseStatusWindow();
  StatusCancelPressed = false;
  EXPECT_EQ(program.Unexpected(), "");
}

// Alt+V with a single channel node selected sets it to a value: the value
// window opens. With none selected (the logger's node) the key has no
// command there and opens the "&View" menu, as the menu bar's mnemonic.
TEST(WindowKeys, AltVOpensTheViewMenuUnlessAChannelNodeIsSelectedToBeSetToAValue) {
  testsupport::ProgramWindow program;
  ASSERT_TRUE(program.WaitForLogger());
  TfMarvekMain& main = program.Main();
  const auto altV = [&](const char* node) {
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    road::ClickItem(main.LoggerTree(), program.Item(node));
    road::Settle();
    ASSERT_EQ(QApplication::focusWidget(), main.LoggerTree());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
  };
  const auto openMenu = [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu ? menu->title().toStdString() : std::string("(no menu)");
  };

  bool valueWindow = false;
  const auto closeValueWindow = [&](QWidget* w) {
    valueWindow = true;
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    else w->close();
  };
  {
    road::WhenShown value(road::Named("fGetRealValue"), closeValueWindow, road::WhenShown::Must::MayNotRun);
    altV("Simkart");
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return openMenu() == "&View"; }, 5000)) << openMenu();
    // Escape closes the menu, and a second one leaves the menu bar.
    if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyClick(menu, Qt::Key_Escape);
    road::Settle();
    if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, Qt::Key_Escape);
    road::Settle();
    EXPECT_FALSE(valueWindow) << "Alt+V on the logger's node set a value";
  }
  road::WhenShown value(road::Named("fGetRealValue"), closeValueWindow);
  altV("01 ");
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return value.Done(); }, 10000))
      << "Alt+V on a channel node opened no value window";
  EXPECT_TRUE(valueWindow);
  EXPECT_EQ(openMenu(), "(no menu)");
  EXPECT_EQ(program.Unexpected(), "");
}

// Within one menu, a mnemonic letter leads to one item, except where the
// captions the menu table gives share it (those stay as they are):
// "&Calibration" and "&Countdown", "&Scan COM-ports" and "&Settings", and
// in the tree's popup "&Send to" and "&Save logger to file", "&Move
// selected channel to other CAN bus" and "Calibration &manuell", "&Paste"
// and "&Properties". Every menu of the main window as it builds them: the
// menu bar, its menus and sub-menus, the tree's and the grid's popups.
TEST(WindowKeys, NoMnemonicTheProgramChoseLeadsToTwoItemsOfOneMenu) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  const std::set<std::pair<std::string, std::string>> given = {
      {"&Calibration", "&Countdown"},
      {"&Scan COM-ports", "&Settings"},
      {"&Save logger to file", "&Send to"},
      {"&Move selected channel to other CAN bus", "Calibration &manuell"},
      {"&Paste", "&Properties"},
  };
  std::vector<std::string> clashes;
  const auto check = [&](const QString& menu, const QList<QAction*>& actions) {
    std::map<QKeySequence, std::string> first;
    for (QAction* a : actions) {
      if (a->isSeparator()) continue;
      const QString caption = a->menu() ? a->menu()->title() : a->text();
      const QKeySequence key = QKeySequence::mnemonic(caption);
      if (key.isEmpty()) continue;
      const std::string text = caption.toStdString();
      const auto [at, fresh] = first.emplace(key, text);
      if (fresh) continue;
      const std::pair<std::string, std::string> pair = at->second < text ? std::pair{at->second, text}
                                                                          : std::pair{text, at->second};
      if (!given.count(pair))
        clashes.push_back(menu.toStdString() + ": \"" + at->second + "\" and \"" + text + "\"");
    }
  };
  QMenuBar* bar = program.Main().findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  check("menu bar", bar->actions());
  const QList<QMenu*> menus = program.Main().findChildren<QMenu*>();
  ASSERT_GE(menus.size(), 8);
  for (QMenu* m : menus) check(m->title().isEmpty() ? QString("a popup") : m->title(), m->actions());
  EXPECT_EQ(clashes, std::vector<std::string>{});
  EXPECT_EQ(program.Unexpected(), "");
}

// The topic the help library shows (its stand-in beside the program names
// it); empty when it shows none.
std::string ShownHelpTopic() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* viewer = qobject_cast<QTextBrowser*>(w); viewer && viewer->isVisible() && viewer->windowTitle() == "Help")
      return viewer->toPlainText().toStdString();
  return {};
}

// F1 where the user's focus is in the window, once it shows; the topic
// then shown, the help window closed again, and the window closed.
std::function<void(QWidget*)> PressF1(std::string& topic) {
  return [&topic](QWidget* w) {
    road::Settle();
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != w) target = w;
    QTest::keyClick(target, Qt::Key_F1);
    testsupport::ProcessEventsUntil([] { return !ShownHelpTopic().empty(); }, 5000);
    topic = ShownHelpTopic();
    for (QWidget* h : QApplication::topLevelWidgets())
      if (h->windowTitle() == "Help") h->close();
    w->close();
  };
}

// The windows whose keys give F1 a help topic, each opened from the main
// window as a user opens it: the software dashboard (topic 205310) and the
// options (Device, Settings: the window's topic 202300, its fields having
// none). Runs in a fresh process: the help library, once loaded, stays.
int WrongHelpTopics() {
  testsupport::ProgramWindow program;
  if (!program.WaitForLogger()) return 90;
  TfMarvekMain& main = program.Main();
  road::ClickItem(main.LoggerTree(), program.Item("Simkart"));
  road::Settle();
  const struct {
    const char* window;
    std::vector<QString> path;
    int topic;
  } rows[] = {
      {"fInstrumentBoard", {"&View", "Software-Dashboard", "Create &New"}, 205310},
      {"FEditCommParams", {"&Device", "&Settings"}, 202300},
  };
  int wrong = 0;
  for (const auto& r : rows) {
    std::string topic;
    road::WhenShown shown(road::Named(r.window), PressF1(topic));
    road::ClickMenuBar(&main, r.path);
    testsupport::ProcessEventsUntil([&] { return shown.Done(); }, 10000);
    const std::string want = "Help topic " + std::to_string(r.topic) + " (language 1)";
    if (topic != want) {
      std::fprintf(stderr, "%s: F1 showed '%s', not '%s'\n", r.window, topic.c_str(), want.c_str());
      ++wrong;
    }
    road::Settle();
  }
  if (!program.Unexpected().empty()) {
    std::fprintf(stderr, "unexpected: %s\n", program.Unexpected().c_str());
    ++wrong;
  }
  std::fflush(stderr);
  return wrong;
}

TEST(WindowKeys, F1OnTheDashboardAndTheOptionsOpensTheirHelpTopics) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(WrongHelpTopics() == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace WindowKeysRoadTestFile
