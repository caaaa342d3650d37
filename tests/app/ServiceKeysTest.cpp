// The main window's service keys: the access codes of Ctrl+Alt+J and P,
// the filter, routing, set-to-value and kit-system keys, and the first step
// of every key that closes an open non-modal message window.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/KeyCommands.h"
#include "app/MainCommands.h"
#include "app/MarvekMain.h"
#include "app/ServiceKeys.h"
#include "live/TeleServerRun.h"
#include "comm/LoggerSearchThread.h"
#include "comm/MessageNotModal.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelGridData.h"
#include "frame/FrameWidgets.h"
#include "frame/ParamHandler.h"
#include "frame/SecretSettings.h"
#include "platform/UiService.h"
#include "settings/ChannelValues.h"
#include "settings/SettingsServices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include "tests/app/ProcessState.h"

namespace ServiceKeysTestFile {

// The password prompt answers with the next scripted text.
struct PasswordWidgets : TFrameWidgets {
  // Used up from the front, one per prompt. An empty list stands for a user who cancels.
  std::vector<std::string> answers;
  // Noted before the answer is looked up, so a cancelled prompt leaves its caption here too.
  std::vector<std::string> captions;
  std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget*) override { return nullptr; }
  void SetWaitCursor(bool) override {}
  void SetDialogOwner(QWidget*) override {}
  QWidget* MainForm() override { return nullptr; }
  // Returns false and leaves text untouched when no answer is left; an empty string in the list is
  // an answer that was given.
  bool AskPassword(const std::string& caption, const std::string&, std::string& text) override {
    captions.push_back(caption);
    if (answers.empty()) return false;
    text = answers.front();
    answers.erase(answers.begin());
    return true;
  }
};

// Reads in binary mode, so line ends stay as stored. A file that cannot be opened gives an empty
// string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The keys work on process-wide flags, so both SetUp and TearDown put these back; a test then
// neither inherits an unlocked function nor leaves one behind. The ini file is written before the
// TParamHandler that gets its path.
class ServiceKeys : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    // The window's own communication, with no link to search.
    testsupport::WriteFile(home.Path("Telvano.Ini"),
                           "[COM]\r\nSerial Communication=0\r\nTCP Communication=0\r\n[Special]\r\n");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    // Taken before a test can install its own widgets, so that TearDown has the right object to
    // put back.
    previous = FrameWidgets();
    CcpEntryFieldsUnlocked = KitPropertiesUnlocked = SetToValueUnlocked = RoutingChangeable = false;
    FilterActive = false;
    // The count is process-wide as well, and the kit-system test expects to find it at 0 after its
    // switch.
    SetSearchSuspendCount(0);
  }
  void TearDown() override {
    // Only a test that put its own password prompt in puts the program's back.
    if (FrameWidgets() == &widgets) InstallFrameWidgets(previous);
    CcpEntryFieldsUnlocked = KitPropertiesUnlocked = SetToValueUnlocked = RoutingChangeable = false;
    FilterActive = false;
    AutoDownloadMode = false;
    // The fixture owns the handler. The global is cleared after the delete so that it does not
    // point to a freed object.
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  testsupport::TempHome home;
  platform::ScriptedUi ui;
  PasswordWidgets widgets;
  TFrameWidgets* previous = nullptr;
};

TEST_F(ServiceKeys, AccessCodesInAnyCaseAndNeitherCodeNorAnswerStored) {
  InstallFrameWidgets(&widgets);
  platform::ScopedUi scoped(ui);
  // Each row is one prompt: which key, what is typed and whether it is right. The rows cover both
  // codes in two spellings, a shortened code, the code of the other key and an empty answer.
  const struct {
    bool ccp;  // J, else P
    const char* answer;
    bool right;
  } rows[] = {{true, "zjq", true},      {true, "ZJQ", true},      {true, "ZJ", false},       {true, "MURLEND", false},
              {false, "murlend", true}, {false, "MurLend", true}, {false, "ZJQ", false},     {false, "", false}};
  for (const auto& r : rows) {
    // Cleared for each row, so a flag found set below was set by this row and not by an earlier
    // one.
    CcpEntryFieldsUnlocked = KitPropertiesUnlocked = false;
    widgets.answers = {r.answer};
    ui.ExpectMessage(r.right ? (r.ccp ? "CCP entry fields enabled!" : "Property menu item for kit dialog enabled!")
                             : "Wrong password!");
    EXPECT_EQ(r.ccp ? CcpFieldsKey() : KitPropertiesKey(), r.right) << r.answer;
    EXPECT_EQ((r.ccp ? CcpEntryFieldsUnlocked : KitPropertiesUnlocked).load(), r.right) << r.answer;
    // The other key's flag must stay off: a code unlocks its own function and nothing more.
    EXPECT_FALSE((r.ccp ? KitPropertiesUnlocked : CcpEntryFieldsUnlocked).load()) << r.answer;
    EXPECT_EQ(ui.Pending(), 0u) << r.answer;
  }
  // The first row is a J row and the last one a P row, so the two ends of the list show both
  // captions.
  EXPECT_EQ(widgets.captions.front(), "Enable entry fields for CCP channels");
  EXPECT_EQ(widgets.captions.back(), "Enable property menu item for kit dialog");
  // Cancelled: nothing, no message.
  EXPECT_FALSE(CcpFieldsKey());
  // The last row's answer is used up and its flags were cleared, so the prompt was cancelled and
  // the flag must still be off.
  EXPECT_FALSE(CcpEntryFieldsUnlocked.load());
  // Comes before the read, so that settings still held in memory are in the text that is searched.
  ParamHandler->IniFile->UpdateFile();
  const std::string ini = FileText(home.Path("Telvano.Ini"));
  for (const char* code : {"ZJQ", "zjq", "MURLEND", "murlend", "MurLend"})
    EXPECT_EQ(ini.find(code), std::string::npos) << code;
  // Checking against the default codes must not create the file for secrets.
  EXPECT_FALSE(std::filesystem::exists(SecretSettingsFile()));
}

TEST_F(ServiceKeys, AnAccessCodeOfOnesOwnReplacesTheDefaultAndIsKeptHashed) {
  ASSERT_TRUE(SetFunctionPassword(TProtectedFunction::CcpFields, "Neu7"));
  const std::string stored = FileText(SecretSettingsFile());
  // The code matches in any case, so its upper-case form must be absent from the file as well as
  // the typed one.
  EXPECT_EQ(stored.find("Neu7"), std::string::npos);
  EXPECT_EQ(stored.find("NEU7"), std::string::npos);
  EXPECT_TRUE(PasswordMatches(TProtectedFunction::CcpFields, "neu7"));
  EXPECT_TRUE(PasswordMatches(TProtectedFunction::CcpFields, "NEU7"));
  // The new code takes the default's place; it is not a second code beside it.
  EXPECT_FALSE(PasswordMatches(TProtectedFunction::CcpFields, "ZJQ"));
  // The other code keeps its default; the passwords stay case-sensitive.
  EXPECT_TRUE(PasswordMatches(TProtectedFunction::KitProperties, "MURLEND"));
  EXPECT_FALSE(PasswordMatches(TProtectedFunction::StorePermanent, "MOHRA"));
  EXPECT_TRUE(PasswordMatches(TProtectedFunction::StorePermanent, "mohra"));
}

TEST_F(ServiceKeys, FilterRoutingAndSetToValueWithTheirMessages) {
  platform::ScopedUi scoped(ui);
  // Two texts in order: the first for switching the filter on, the second for switching it off.
  ui.ExpectMessage(SettingsServices().TranslatorText(4006012)).ExpectMessage(SettingsServices().TranslatorText(4006011));
  // The key returns the state it has switched to. The flag and GetFilterActive() must agree with
  // it after both presses.
  EXPECT_TRUE(FilterKey());
  EXPECT_TRUE(FilterActive.load());
  EXPECT_TRUE(GetFilterActive());
  EXPECT_FALSE(FilterKey());
  EXPECT_FALSE(FilterActive.load());
  EXPECT_FALSE(GetFilterActive());
  ui.ExpectMessage("Changability of logger-routing and CAN-sending toggled!")
      .ExpectMessage("Changability of logger-routing and CAN-sending toggled!");
  EXPECT_TRUE(RoutingKey());
  EXPECT_FALSE(RoutingKey());
  ui.ExpectMessage("Set to value enabled!");
  SetToValueKey();
  EXPECT_TRUE(SetToValueUnlocked.load());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(ServiceKeys, TheWindowsKeysAndTheFilterButton) {
  TfMarvekMain main({});
  platform::ScopedUi scoped(ui);
  const struct {
    const char* name;
    QKeySequence key;
  } keys[] = {{"CcpFieldsKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_J)},
              {"KitPropertiesKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P)},
              {"FilterKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)},
              {"SetToValueKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)},
              {"KitSystemKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K)},
              {"RoutingKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12)},
              {"RoutingKeyShift", QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F10)}};
  for (const auto& k : keys) {
    auto* shortcut = main.findChild<QShortcut*>(k.name);
    ASSERT_NE(shortcut, nullptr) << k.name;
    // key() gives the first sequence of a shortcut, so this also holds for RoutingKey, which has
    // two.
    EXPECT_EQ(shortcut->key(), k.key) << k.name;
  }
  // The keys Linux keeps for itself have a second key that reaches the window.
  EXPECT_EQ(main.findChild<QShortcut*>("RoutingKey")->keys(),
            (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12)}));
  auto* single = main.findChild<QAction*>("SingleParameterKey");
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F10),
                                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10)}));
  // P outside the kit-system mode: the data sheet.
  int sheets = 0;
  // The hook is replaced by a counter, so no data sheet opens and the call can be checked.
  main.Commands().Targets.ShowSpecSheet = [&] { ++sheets; };
  // Emitting the signal runs the connected command without a shown or active window, which a real
  // key press would need.
  emit main.findChild<QShortcut*>("KitPropertiesKey")->activated();
  EXPECT_EQ(sheets, 1);
  // Ctrl+Alt+F: the button shows the state.
  ui.ExpectMessage();
  emit main.findChild<QShortcut*>("FilterKey")->activated();
  EXPECT_TRUE(FilterActive.load());
  EXPECT_TRUE(main.Action("FilterButton")->isChecked());
  // The button: inverted and stored.
  main.Action("FilterButton")->trigger();
  // The states run on from the key press: the key gave on, this trigger gives off, the next one on
  // again. Flag, stored value and the button's check mark must move together.
  EXPECT_FALSE(FilterActive.load());
  EXPECT_FALSE(GetFilterActive());
  EXPECT_FALSE(main.Action("FilterButton")->isChecked());
  main.Action("FilterButton")->trigger();
  EXPECT_TRUE(FilterActive.load());
  EXPECT_TRUE(GetFilterActive());
  EXPECT_TRUE(main.Action("FilterButton")->isChecked());
  EXPECT_EQ(ui.Pending(), 0u);
}

// The X keymap's F-keys give the console-switch symbols at exactly the
// Ctrl+Alt level (with Shift too, or other modifiers, the F-key itself):
// those keys get their Ctrl+Shift twin, no other key gets one.
TEST(KeysReachingTheWindow, CtrlAltFunctionKeysGetTheirCtrlShiftTwin) {
  // The pairs show the limits: F1, F10 and F12 with exactly Ctrl+Alt get a twin, while F13, a
  // letter, an added Shift, a bare F10 and Alt+F4 do not.
  const struct {
    QKeyCombination key;
    QList<QKeySequence> keys;
  } rows[] = {
      {Qt::CTRL | Qt::ALT | Qt::Key_F1,
       {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F1), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1)}},
      {Qt::CTRL | Qt::ALT | Qt::Key_F10,
       {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F10), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10)}},
      {Qt::CTRL | Qt::ALT | Qt::Key_F12,
       {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12)}},
      {Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F10, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F10)}},
      {Qt::CTRL | Qt::ALT | Qt::Key_F13, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F13)}},
      {Qt::CTRL | Qt::ALT | Qt::Key_F, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)}},
      {QKeyCombination(Qt::Key_F10), {QKeySequence(Qt::Key_F10)}},
      {Qt::ALT | Qt::Key_F4, {QKeySequence(Qt::ALT | Qt::Key_F4)}},
  };
  // The comparison includes the order: the key itself comes first, its twin second.
  for (const auto& r : rows) EXPECT_EQ(KeysReachingTheWindow(r.key), r.keys) << QKeySequence(r.key).toString().toStdString();
}

TEST_F(ServiceKeys, TheKitSystemModeAfterItsQuestion) {
  TfMarvekMain main({});
  platform::ScopedUi scoped(ui);
  auto* key = main.findChild<QShortcut*>("KitSystemKey");
  // After No, the stored setting and the tree's flag must both stay off.
  ui.ExpectQuestion(platform::Answer::No, SettingsServices().TranslatorText(3020100));
  emit key->activated();
  EXPECT_FALSE(GetActAsKitSystem());
  EXPECT_FALSE(main.Start().Tree.ActAsKitSystem);
  ui.ExpectQuestion(platform::Answer::Yes, SettingsServices().TranslatorText(3020100));
  emit key->activated();
  // The stored setting and the tree's own flag are two places for one state, so each switch is
  // checked in both.
  EXPECT_TRUE(GetActAsKitSystem());
  EXPECT_TRUE(main.Start().Tree.ActAsKitSystem);
  EXPECT_TRUE(main.Start().MenuStates().TreeEditable);
  // A suspension of the search taken for the switch must be released again, or the search would
  // stay stopped.
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  // Leaving the mode asks a question of its own, with another text number than entering it.
  ui.ExpectQuestion(platform::Answer::Yes, SettingsServices().TranslatorText(3020101));
  emit key->activated();
  EXPECT_FALSE(GetActAsKitSystem());
  EXPECT_FALSE(main.Start().Tree.ActAsKitSystem);
  EXPECT_EQ(ui.Pending(), 0u);
}

// A key meant for the window while the non-modal message window is open
// only closes it; the next key works again.
TEST_F(ServiceKeys, TheFirstStepClosesAnOpenMessageWindowAndUsesTheKeyUp) {
  TfMarvekMain main({});
  main.show();
  QApplication::setActiveWindow(&main);
  QApplication::processEvents();
  HexMode = false;
  // The key is used up only in the first row. With a suspend pending or a download running the
  // window stays open and the key does its normal work.
  const struct {
    bool suspendPending, downloading;
    bool consumed;
  } rows[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const auto& r : rows) {
    // A new script for each row, so no expected message carries over into the next.
    platform::ScriptedUi quiet;
    platform::ScopedUi scoped(quiet);
    if (!r.consumed) quiet.ExpectMessage("Hexmode for channel grid");
    ShowAppMessageNotModal(nullptr, "Downloading", true);
    ASSERT_TRUE(MessageWindowVisible());
    SuspendPending = r.suspendPending;
    DownloadRunning = r.downloading;
    // HexMode carries over between rows: the first leaves it false, the second turns it true and
    // the third false again, so each row compares with its own starting value.
    const bool before = HexMode;
    // sendEvent delivers at once, so the effect of press and release can be checked right after
    // the two calls.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(&main, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(&main, &release);
    // Both flags are process-wide and are reset before the checks, so closing the window and the
    // next row start without them.
    SuspendPending = false;
    DownloadRunning = false;
    EXPECT_EQ(MessageWindowVisible(), !r.consumed) << r.suspendPending << r.downloading;
    EXPECT_EQ(HexMode, r.consumed ? before : !before) << r.suspendPending << r.downloading;
    EXPECT_EQ(quiet.Pending(), 0u);
    // Closes the window that the second and third rows leave open; the next row must show its own.
    CloseMessageNotModal();
  }
  HexMode = false;
}

TEST_F(ServiceKeys, AnF5PostedAsKeyDownAndKeyUpRefreshesOnce) {
  TfMarvekMain main({});
  main.show();
  QApplication::setActiveWindow(&main);
  QApplication::processEvents();
  QAction* refresh = nullptr;
  for (QAction* a : main.MainToolbar()->actions())
    if (a->text() == "Refresh") refresh = a;
  ASSERT_NE(refresh, nullptr);
  int refreshed = 0;
  QObject::connect(refresh, &QAction::triggered, [&] { ++refreshed; });
  // The event queue takes ownership of posted events and deletes them, so they must come from new.
  QCoreApplication::postEvent(&main, new QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier));
  QCoreApplication::postEvent(&main, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier));
  QApplication::processEvents();
  // A second pass also handles what the first one queued, so a refresh triggered late would be
  // counted.
  QApplication::processEvents();
  EXPECT_EQ(refreshed, 1);
}

TEST_F(ServiceKeys, AClientButtonSetsItsFlagOnlyDuringTheStart) {
  TfMarvekMain main({});
  const struct {
    const char* button;
    bool* flag;
  } rows[] = {{"TeleServerDashButton", &AutoStartKirrow},
              {"TeleServerScopeButton", &AutoStartOstrel},
              {"TeleServerSaverButton", &AutoStartPemmit},
              {"TeleServerMapButton", &AutoStartVarlun}};
  for (const auto& r : rows) {
    std::vector<bool> during;
    // The hook runs inside trigger() and notes the four flags at that moment; after the call they
    // are already back to false.
    main.Start().StartTelemetryServer = [&] {
      for (const auto& o : rows) during.push_back(*o.flag);
    };
    ASSERT_NE(main.Action(r.button), nullptr) << r.button;
    main.Action(r.button)->trigger();
    std::vector<bool> expected;
    // Compares addresses, not values: true just at the button's own place. For the second button
    // that is false, true, false, false.
    for (const auto& o : rows) expected.push_back(o.flag == r.flag);
    EXPECT_EQ(during, expected) << r.button;
    for (const auto& o : rows) EXPECT_FALSE(*o.flag) << r.button;
  }
  // The last hook refers to the loop's vector during, which no longer exists, so it is removed
  // before main is destroyed.
  main.Start().StartTelemetryServer = {};
}

}  // namespace ServiceKeysTestFile
