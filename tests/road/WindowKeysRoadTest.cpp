// The keys a keyboard user leaves a window with: Escape answers as the
// window's cancel button, Enter as its default button. The Channel-Setting
// window opened from the channel grid, and one table over the program's
// windows that name a cancel or a default button, each opened as the
// program opens it and answered by one key on the field that has the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

#include <functional>
#include <string>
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

}  // namespace WindowKeysRoadTestFile
