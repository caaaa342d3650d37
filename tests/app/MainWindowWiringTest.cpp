// The main window connects the commands, the download and the copy runs to
// the units that do the work: each hook reaches the real one while the
// window exists, and what refers to the window goes with it.
#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QPushButton>
#include <QTimer>

#include "app/MainCommands.h"
#include "app/MainWindowWiring.h"
#include "comm/DownloadService.h"
#include "editors/channel/ChannelGridData.h"
#include "comm/DeviceProtocol.h"
#include "comm/DeviceSettingText.h"
#include "app/KeyCommands.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/channel/CanPortPrompt.h"
#include "editors/channel/CopyPrompts.h"
#include "editors/interface/CopyPrompts.h"
#include "editors/interface/CopySett.h"
#include "editors/interface/SendToForms.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "frame/HelperLibraries.h"
#include <QAction>
#include "platform/UiService.h"
#include "settings/Interface.h"
#include "recorded/AfterDownload.h"
#include "recorded/LoggerDownload.h"
#include "tests/support/ProgramWindow.h"

#include <gtest/gtest.h>

namespace MainWindowWiringTestFile {


// The program's window without a logger link; not shown, so that its
// communication does not start unless a test shows it.
class MainWindowWiring : public ::testing::Test {
 protected:
  // Static, because it is called from the initialiser of the program member, when the fixture
  // itself is not finished yet.
  static testsupport::ProgramWindowOptions Options() {
    testsupport::ProgramWindowOptions options;
    options.Link = testsupport::SimLink::None;
    options.Show = false;
    // The copy prompts read this key back as DoNotConfirmCopyOfDifferentFirmware, so the test of
    // the prompts depends on it being in the ini before the window is built.
    options.ExtraIni = "[Special]\r\nDoNotConfirmCopyOfDifferentFirmware=1\r\n";
    return options;
  }
  // Runs after the test body while the program still exists, so a message or question that a test
  // did not announce fails that test even if its own checks passed.
  void TearDown() override { EXPECT_EQ(program.Unexpected(), ""); }
  // Must stay the first member: main and ui are references taken from it, and members are
  // initialised in the order they are declared. Tests that call EndWindows look at process-wide
  // state afterwards and no longer at main.
  testsupport::ProgramWindow program{Options()};
  TfMarvekMain& main = program.Main();
  platform::ScriptedUi& ui = program.Ui();
};

TEST_F(MainWindowWiring, TheSettingSnapshotAndTheCopyAreTheCopyUnits) {
  TMainCommands& c = main.Commands();
  using Duplicate = void (*)(const TSetting&, TSetting&);
  // target gives a pointer only if the hook holds exactly this function pointer type. A lambda
  // that forwards to the copy unit would give null here, so the hook has to be assigned the
  // function itself.
  const Duplicate* duplicate = c.Apply.Hooks().DuplicateSetting.target<Duplicate>();
  ASSERT_NE(duplicate, nullptr);
  EXPECT_EQ(*duplicate, &::DuplicateSetting);
  // Kind 0 is a run that copies nothing and completes; the stand-ins
  // report every copy as not available.
  TBasicLogger a(nullptr, 1, false), b(nullptr, 2, false);
  EXPECT_TRUE(c.Tree.Hooks().CopySetting(a, b, 0, false, -1, -1));
  EXPECT_TRUE(c.Channels.Hooks().CopySetting(a, b, 0, false, -1, -1));
  // The CCP/XCP copy of an import: two empty settings copy nothing and
  // complete, even after an aborted run.
  CopyRunState().CopyAborted = true;
  // The abort flag set just before is left over from no real run. The result must still be true,
  // so an old abort may not decide the outcome of a new XCP copy.
  EXPECT_TRUE(c.Tree.Hooks().CopyXcpSetting(a, b));
  CopyRunState().CopyAborted = false;
  // A destination whose CCP interface cannot take XCP: refused with its
  // message, reported as a failed copy rather than thrown into the drop.
  AddInterface(a.Setting.InterfaceSetting, 5).ModeNew = 0x100;
  AddInterface(b.Setting.InterfaceSetting, 5).SubTyp = 0;
  // Announced before the call, since the scripted UI has to have its answer ready when the copy
  // raises the message. The text ends with the name of the destination b, not of the source a.
  ui.ExpectMessage("XCP setting not usable on device " + b.LoggerName());
  EXPECT_FALSE(c.Tree.Hooks().CopyXcpSetting(a, b));
  // The run state is shared by the whole process, so the flag is cleared for whatever copies next.
  CopyRunState().CopyAborted = false;
}

TEST_F(MainWindowWiring, TheCanPortQuestionsAreTheChannelEditingsWindow) {
  std::vector<std::string> texts;
  // Stands in for the port window: it notes the text of the question and accepts. Both routes
  // below must end here, the grid's hook and the copy run's prompt.
  SetCanPortWindow([&](TCanPortPrompt& p) {
    texts.push_back(p.Text);
    return true;
  });
  TBasicLogger a(nullptr, 1, false), b(nullptr, 2, false);
  int port = 5;
  // The grid's command: the stand-in asks nobody and refuses.
  TCanPortPrompt prompt = CanPortPromptFor(a, 0);
  EXPECT_TRUE(main.Commands().Channels.Hooks().AskCanPort(prompt, port));
  // The copy run's source port.
  EXPECT_TRUE(CopyPrompts().AskCanPortCopySource(a, b, port));
  // The function holds a reference to the local texts, so it has to be taken out before the test
  // returns.
  SetCanPortWindow({});
  // One entry for the grid's command and one for the copy run. A route that answered by itself
  // would return true as well, but would leave the count at 1.
  EXPECT_EQ(texts.size(), 2u);
}

TEST_F(MainWindowWiring, TheFileFolderAndTextQuestionsAreTheUiServicesPrompts) {
  TMainCommands& c = main.Commands();
  // The answers are queued in the order in which the hooks are called below, each with the title
  // its question must carry. Open A goes through the Apply hooks and Open B through the Files
  // hooks, as each unit has a hook of its own.
  ui.ExpectPrompt(platform::PromptKind::OpenFile, "/x/a.LDD", "Open A")
      .ExpectPrompt(platform::PromptKind::OpenFile, "/x/b.LDD", "Open B")
      .ExpectPrompt(platform::PromptKind::SaveFile, "/x/c.LDD", "Save C")
      .ExpectPrompt(platform::PromptKind::Folder, "/x/d", "Folder D")
      .ExpectPrompt(platform::PromptKind::Text, "name", "Text E")
      .ExpectPrompt(platform::PromptKind::Text, std::nullopt, "Text F");
  std::string file, folder, text = "old";
  ASSERT_TRUE(c.Apply.Hooks().AskOpenFileName("Open A", "*.LDD|*.LDD", "/x", file));
  EXPECT_EQ(file, "/x/a.LDD");
  ASSERT_TRUE(c.Files.Hooks().AskOpenFileName("Open B", "*.LDD|*.LDD", "/x", file));
  EXPECT_EQ(file, "/x/b.LDD");
  ASSERT_TRUE(c.Files.Hooks().AskSaveFileName("Save C", "*.LDD|*.LDD", "/x", file));
  EXPECT_EQ(file, "/x/c.LDD");
  ASSERT_TRUE(c.Files.Hooks().AskFolderName("Folder D", "/x", folder));
  EXPECT_EQ(folder, "/x/d");
  // The hook replaces "old" by "name". That value is then what the cancelled question must leave
  // alone.
  ASSERT_TRUE(c.Files.Hooks().AskText("Text E", "Prompt", text));
  EXPECT_EQ(text, "name");
  // Cancelled: false and the text as it was.
  EXPECT_FALSE(c.Files.Hooks().AskText("Text F", "Prompt", text));
  EXPECT_EQ(text, "name");
}

TEST_F(MainWindowWiring, TheDownloadServiceIsTheLoggerDownloadWhileTheWindowExists) {
  // The cast of a pointer gives null for another type instead of throwing, so the same expression
  // can test both states, before and after the window's end.
  EXPECT_NE(dynamic_cast<TLoggerDownloadService*>(&DownloadService()), nullptr);
  // The ready message stands over the main window.
  EXPECT_EQ(ReadyWindowOwner(), &main);
  program.EndWindows();
  // DownloadService still returns a reference here, so callers reach some service even without a
  // window, just not the logger download.
  EXPECT_EQ(dynamic_cast<TLoggerDownloadService*>(&DownloadService()), nullptr);
  EXPECT_EQ(ReadyWindowOwner(), nullptr);
}

TEST_F(MainWindowWiring, TheDownloadsHooksReachTheCopyUnitAndTheWindow) {
  const TDownloadHooks hooks = CurrentDownloadHooks();
  using Restore = void (*)(TSetting&, const TSetting&);
  // Checked before it is dereferenced below: target is null if the hook is empty or holds anything
  // but this function pointer type.
  ASSERT_NE(hooks.RestoreSetting.target<Restore>(), nullptr);
  EXPECT_EQ(*hooks.RestoreSetting.target<Restore>(), &::RestoreSetting);
  ASSERT_TRUE(hooks.DuplicateSetting);
  ASSERT_TRUE(hooks.NeedsDbcImportCalc);
  ASSERT_TRUE(hooks.AddDbcImportInclude);
  ASSERT_TRUE(hooks.ShowTableAt);
  // The tree's marks go.
  main.Start().Tree.Roots.push_back(std::make_unique<TTreeNode>());
  // A node made by hand takes the place of a logger in the tree. Its mark is set directly, so that
  // clearing it can be seen without a real change.
  main.Start().Tree.Roots.back()->Changed = true;
  ASSERT_TRUE(hooks.UnmarkAllNodes);
  hooks.UnmarkAllNodes();
  EXPECT_FALSE(main.Start().Tree.Roots.back()->Changed);
  // The hand-made node goes again before the window is closed by the fixture.
  main.Start().Tree.Roots.clear();
  // The memory-dump switch of the window, without its message.
  const bool before = MemoryDumpMode;
  ASSERT_TRUE(hooks.SwitchMemoryDump);
  // The argument false leaves the message out; one that appeared would be reported as unexpected
  // in TearDown. The call toggles, so the second one below brings the process-wide switch back to
  // its first value.
  hooks.SwitchMemoryDump(false);
  EXPECT_EQ(MemoryDumpMode, !before);
  hooks.SwitchMemoryDump(false);
  EXPECT_EQ(MemoryDumpMode, before);
}

TEST_F(MainWindowWiring, TheDownloadsWindowHooksGoWithTheWindow) {
  program.EndWindows();
  // Fetched after the end of the windows, since a set of hooks taken earlier is a copy and would
  // still hold the old functions. Calling an empty std::function throws, so users of these two
  // hooks have to test them first.
  const TDownloadHooks hooks = CurrentDownloadHooks();
  EXPECT_FALSE(hooks.UnmarkAllNodes);
  EXPECT_FALSE(hooks.SwitchMemoryDump);
}

TEST_F(MainWindowWiring, TheCopyPromptsAreTheProgramsWhileTheWindowExists) {
  {
    // Compares addresses: the prompts in use must be the program's own object, not merely one that
    // behaves alike.
    ASSERT_EQ(&CopyPrompts(), &ProgramCopyPrompts());
    // The [Special] key of the program settings.
    EXPECT_TRUE(CopyPrompts().DoNotConfirmCopyOfDifferentFirmware());
    // The copy-drop question reaches the channel editing's window.
    int asked = 0;
    SetCopyDropWindow([&] {
      ++asked;
      return cdaCopy;
    });
    EXPECT_EQ(CopyPrompts().AskCopyDrop(), cdaCopy);
    EXPECT_EQ(asked, 1);
    // Taken out while asked still exists, because the function counts through a reference to it.
    SetCopyDropWindow({});
    // A logger without the interface: the identifier stays missing, no window opens.
    TBasicLogger logger(nullptr, 1, false);
    int id = 0;
    EXPECT_FALSE(CopyPrompts().EditInterfaceModal(logger, 0, 0, id));
  }
  program.EndWindows();
  // There are still prompts to call after the window has gone, but they are a different object.
  EXPECT_NE(&CopyPrompts(), &ProgramCopyPrompts());
}

TEST_F(MainWindowWiring, AFormulaErrorPutsTheCaretOfTheChannelEditorAtItsPosition) {
  auto* edit = qobject_cast<QLineEdit*>(main.ChannelSettFrame()->Control("CalcFormulaEdit"));
  ASSERT_NE(edit, nullptr);
  // Called before the text is there, as the position is applied later from the event loop. In
  // "A+*B" position 2 is in front of the "*", the place where the formula breaks.
  main.Start().View()->ShowFormulaError(2);
  // The caret is put once the page is on show (after this event).
  edit->setText("A+*B");
  // Setting the text left the caret at its end, 4. From 0, a caret at 2 can come from nothing but
  // the delayed call.
  edit->setCursorPosition(0);
  QApplication::processEvents();
  EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(MainWindowWiring, TheWindowsKeysForTheGridAndTheLinkSwitches) {
  const struct {
    const char* name;
    QKeySequence key;
  } keys[] = {{"GridHexModeKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H)},
              {"GridAllValuesKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W)},
              {"SpecialBufferSizeKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B)},
              {"ChecksumKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
              {"DifferenceModeKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X)},
              {"SystemCountKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N)}};
  for (const auto& k : keys) {
    // The shortcuts are found by object name, so renaming one in the window breaks this lookup
    // even if its key still works.
    auto* shortcut = main.findChild<QShortcut*>(k.name);
    ASSERT_NE(shortcut, nullptr) << k.name;
    EXPECT_EQ(shortcut->key(), k.key) << k.name;
  }
  auto* hex = main.findChild<QShortcut*>("GridHexModeKey");
  auto* all = main.findChild<QShortcut*>("GridAllValuesKey");
  // Both flags are process-wide and may have been changed by an earlier test, so they start from a
  // known value.
  HexMode = false;
  ShowAllValues = false;
  ui.ExpectMessage("Hexmode for channel grid activated!").ExpectMessage("Hexmode for channel grid deactivated!");
  // The signal is emitted directly: the window is not shown, and Qt delivers shortcut keys to an
  // active window.
  emit hex->activated();
  EXPECT_TRUE(HexMode);
  emit hex->activated();
  EXPECT_FALSE(HexMode);
  // W sets the flag; a second press keeps it.
  emit all->activated();
  EXPECT_TRUE(ShowAllValues);
  emit all->activated();
  EXPECT_TRUE(ShowAllValues);
  // Nothing pressed here can clear the flag, so it is put back by hand for the tests that follow.
  ShowAllValues = false;
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(MainWindowWiring, TheGridHooksGiveTheGridsLoggerAndNothingWithoutOne) {
  TChannelHooks& hooks = main.Commands().Channels.Hooks();
  // No logger is loaded in this fixture, so the hooks must cope with an empty grid and return
  // empty values.
  EXPECT_TRUE(hooks.GridLogger().Empty());
  EXPECT_TRUE(hooks.GridSelection().empty());
}



TEST_F(MainWindowWiring, AMenuTagThatNeedsPollingSwitchesItOnAndLeavesItToTheReleaseTimer) {
  // The program's start: communication runs and polling is on.
  main.show();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.Start().Comm.PollingRunning(); }, 10000));
  QAction* poll = main.Action("PollButton");
  poll->trigger();
  // The button toggles, so triggering it while polling runs switches it off. Without this the
  // check after the command would pass even if the command did nothing.
  ASSERT_FALSE(main.Start().Comm.PollingRunning());
  // Cleared so that a true value below can come from the command alone.
  main.Start().ReleaseComTimerEnabled = false;
  // 5009: reset to dealer defaults (nothing selected: the command ends at once).
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(5009));
  EXPECT_TRUE(main.Start().Comm.PollingRunning());
  EXPECT_TRUE(main.Start().ReleaseComTimerEnabled);
  // 2002 needs no polling.
  poll->trigger();
  // Polling runs again at this point because 5009 switched it on, so one more trigger is enough to
  // stop it.
  ASSERT_FALSE(main.Start().Comm.PollingRunning());
  main.Start().ReleaseComTimerEnabled = false;
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(2002));
  EXPECT_FALSE(main.Start().Comm.PollingRunning());
  EXPECT_FALSE(main.Start().ReleaseComTimerEnabled);
}

TEST_F(MainWindowWiring, TheMemoryDumpMenuItemSwitchesWithItsMessage) {
  // Unlike the download hook, which is called with false, the menu item shows a message. Its
  // wording is not checked here.
  ui.ExpectMessage();
  const bool before = MemoryDumpMode;
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(6002));
  EXPECT_EQ(MemoryDumpMode, !before);
  EXPECT_EQ(ui.Pending(), 0u);
  // The item was used once and has flipped the process-wide switch, so the old value is put back.
  MemoryDumpMode = before;
}



// The key commands without a main window. They change process-wide settings, so the fixture saves
// four of them before a test and restores them after it, also when an assertion ends the test
// early.
class KeyCommandsTest : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    useBefore = UseSpecialBufferSize;
    sizeBefore = SpecialBufferSize;
    checksumBefore = IgnoreChecksumErrors;
    differenceBefore = WriteSettingDifferenceFile;
  }
  void TearDown() override {
    UseSpecialBufferSize = useBefore;
    SpecialBufferSize = sizeBefore;
    IgnoreChecksumErrors = checksumBefore;
    WriteSettingDifferenceFile = differenceBefore;
  }
  // Has no effect by itself: a test puts it in place with a ScopedUi, which lasts until the end of
  // that test.
  platform::ScriptedUi ui;
  bool useBefore = false, checksumBefore = false, differenceBefore = false;
  int sizeBefore = 0;
};

TEST_F(KeyCommandsTest, SpecialBufferSizeTakesAWholeNumberOfAtLeastOneFrame) {
  platform::ScopedUi scoped(ui);
  // size is the value expected after the key: the number entered if it was taken, else the 100 set
  // before the row. The limit lies between 57 and 58, and blanks around a number are accepted.
  const struct {
    const char* text;
    bool taken;
    int size;
  } rows[] = {{"abc", false, 100}, {"20", false, 100}, {"57", false, 100}, {"58", true, 58},
              {"128", true, 128},  {" 256 ", true, 256}, {"", false, 100}, {"-60", false, 100}};
  for (const auto& r : rows) {
    UseSpecialBufferSize = false;
    SpecialBufferSize = 100;
    ui.ExpectPrompt(platform::PromptKind::Text, std::string(r.text), "buffer size");
    // A refused entry first uses up the prompt and then the message. For "57" both are queued, the
    // key returns false and the size stays 100; for "58" no message may come and the size becomes
    // 58.
    if (!r.taken) ui.ExpectMessage("Error in entered number!");
    EXPECT_EQ(SpecialBufferSizeKey(), r.taken) << r.text;
    EXPECT_EQ(UseSpecialBufferSize.load(), r.taken) << r.text;
    EXPECT_EQ(SpecialBufferSize.load(), r.size) << r.text;
    EXPECT_EQ(ui.Pending(), 0u) << r.text;
  }
  // Cancelled: nothing changes, no message.
  UseSpecialBufferSize = false;
  // No value stands for a cancelled prompt. That differs from the empty text in the table, which
  // counts as a wrong number and brings the message.
  ui.ExpectPrompt(platform::PromptKind::Text, std::nullopt, "buffer size");
  EXPECT_FALSE(SpecialBufferSizeKey());
  EXPECT_FALSE(UseSpecialBufferSize.load());
}

TEST_F(KeyCommandsTest, ChecksumOffAndDifferenceModeToggledWithTheirMessages) {
  platform::ScopedUi scoped(ui);
  IgnoreChecksumErrors = false;
  ui.ExpectMessage("CRC deactivated! Restart Telvano to activate again.");
  ChecksumKey();
  EXPECT_TRUE(IgnoreChecksumErrors.load());
  WriteSettingDifferenceFile = false;
  // Two messages in the order of the two presses: the first press switches the mode on, the second
  // off.
  ui.ExpectMessage("Differenzmodus aktiviert").ExpectMessage("Differenzmodus deaktiviert");
  DifferenceModeKey();
  EXPECT_TRUE(WriteSettingDifferenceFile.load());
  DifferenceModeKey();
  EXPECT_FALSE(WriteSettingDifferenceFile.load());
  EXPECT_EQ(ui.Pending(), 0u);
}



TEST_F(MainWindowWiring, TheSensorListItemOpensTheStandardThenTheCustomersList) {
  // The lists are setting files of channels; the program's system folder holds them.
  const std::string lists = program.Home().Path("system/LddFiles/");
  // A reference, so the checks below see the list grow without fetching it again.
  const std::vector<std::string>& opened = main.Start().OpenedFiles;
  // Without the standard list: its message, nothing opened, not even the customer's.
  testsupport::WriteFile(lists + "CustomSensors.LDD", simfix::Ldd("basic.LDD"));
  ui.ExpectMessage();
  // True although nothing was opened: the result says that the tag was handled, not that the lists
  // were found.
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(1003));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(ui.Pending(), 0u);
  // The customer's list is there already, so adding the standard one is the single difference
  // between the two calls.
  testsupport::WriteFile(lists + "Sensors.LDD", simfix::Ldd("basic.LDD"));
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(1003));
  // Stops the test on a wrong count, since both entries are indexed next.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[0].find("LddFiles/Sensors.LDD"), std::string::npos) << opened[0];
  EXPECT_NE(opened[1].find("LddFiles/CustomSensors.LDD"), std::string::npos) << opened[1];
  // Both are file loggers of the collection now.
  ASSERT_NE(main.Start().Comm.Systems(), nullptr);
  EXPECT_EQ(main.Start().Comm.Systems()->Count(), 2);
  EXPECT_EQ(program.Unexpected(), "");
}

TEST_F(MainWindowWiring, Tag500SwitchesTheGroupViewAsItsButton) {
  const bool standard = main.Start().Tree.StandardSort;
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(500));
  EXPECT_EQ(main.Start().Tree.StandardSort, !standard);
  // The button shows the opposite of the standard order. If StandardSort was true, it is false
  // after the command and the button is down, which equals the old value.
  EXPECT_EQ(main.Action("GroupButton")->isChecked(), standard);
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(500));
  EXPECT_EQ(main.Start().Tree.StandardSort, standard);
}



TEST_F(MainWindowWiring, TheFolderKeysAndTheKeyboardSheetOpenOnTheDesktop) {
  std::vector<std::string> opened;
  // Replaces the real opening by a record of the paths, so no file manager starts during the test.
  SetDesktopOpener([&](const std::string& p) { opened.push_back(p); });
  {
    const struct {
      const char* name;
      std::string path;
    } keys[] = {{"EventFolderKey", Translator->EventPath()},
                {"ProgramFolderKey", Translator->AppPath()},
                {"DataFolderKey", Translator->AppDataPath()},
                {"UserFolderKey", Translator->UserDataPath()}};
    for (const auto& k : keys) {
      auto* shortcut = main.findChild<QShortcut*>(k.name);
      ASSERT_NE(shortcut, nullptr) << k.name;
      // Emptied for each key, so the comparison below also shows that the key opened one folder
      // and not several.
      opened.clear();
      emit shortcut->activated();
      EXPECT_EQ(opened, std::vector<std::string>{k.path}) << k.name;
    }
    // 9003 without the sheet: help page 207000; nothing opened.
    opened.clear();
    ASSERT_TRUE(main.Commands().Menu.MenuCommand(9003));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(LastHelpId(), 207000);
  }
  // The opener writes to the local list through a reference, so it is removed before that list
  // goes.
  SetDesktopOpener({});
}


// The window's small dialogs behind the commands: the group dialog, the
// chooser, sending channels and the "&Properties" item.
class MainWindowSmallDialogs : public MainWindowWiring {};

TEST_F(MainWindowSmallDialogs, TheCommandsReachTheDialogsAndTheSendingUnit) {
  {
    TMainCommands& c = main.Commands();
    for (int tag : {1301, 8018, 1401}) EXPECT_TRUE(c.Menu.Registered(tag)) << tag;
    EXPECT_TRUE(static_cast<bool>(c.ChooseRows));
    using Destination = bool (*)(TLoggerSystem&, TBasicLogger&, TBasicLogger*&);
    const Destination* destination = c.Channels.Hooks().AskSendToDestination.target<Destination>();
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(*destination, &::AskSendToDestination);
    std::vector<std::string> seen;
    // Prepares the answer to a modal dialog. The command that opens it does not return until it is
    // closed, so this must be called first: the timer then ticks inside the dialog's own event
    // loop, notes its name and clicks the given button.
    auto whenOpen = [&seen](const char* button) {
      auto* timer = new QTimer;
      timer->setInterval(10);
      QObject::connect(timer, &QTimer::timeout, [timer, button, &seen] {
        if (QWidget* w = QApplication::activeModalWidget()) {
          // Stopped before the click, so that no further tick can answer the next dialog. It is
          // deleted later because its own signal is still being handled.
          timer->stop();
          timer->deleteLater();
          // Noted before the click, which may close the dialog.
          seen.push_back(w->objectName().toStdString());
          w->findChild<QPushButton*>(button)->click();
        }
      });
      timer->start();
    };
    whenOpen("btnOk");
    int add = 0, remove = 0;
    EXPECT_TRUE(c.Channels.Hooks().EditChannelGroups(1, 1, add, remove));
    // The dialog is accepted unchanged with group value 1. The bits to add are then 1 and the bits
    // to remove are the complement, all but the lowest, so a channel ends up with exactly the
    // groups shown.
    EXPECT_EQ(add, 1);
    EXPECT_EQ(remove, ~1);
    whenOpen("btnCancel");
    // A cancelled dialog still counts as a handled command.
    EXPECT_TRUE(c.Menu.MenuCommand(1301));
    // A firmware update with an old Harnock shows the update notice.
    whenOpen("Button1");
    c.Firmware.Hooks().ShowUpdateNotice("3.0.1.5");
    // The names in order show that each of the three calls opened its own dialog, once.
    EXPECT_EQ(seen, (std::vector<std::string>{"fChangeChannelGroups", "fUIProp", "fShowUpdateMessage"}));
  }
}

}  // namespace MainWindowWiringTestFile
