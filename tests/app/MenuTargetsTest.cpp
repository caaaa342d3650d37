// The menu items that open windows and operations outside the main
// window: each reaches its target with the logger or system the selection
// names, refuses as the menu table says, and keeps the search paused where
// it must.
#include "app/MainCommands.h"
#include "app/MarvekMain.h"
#include "app/MenuTargets.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "settings/SettingsServices.h"
#include "frame/ParamHandler.h"
#include "tests/app/CommandFixture.h"
#include "comm/LoggerSearchThread.h"
#include "frame/HelperLibraries.h"

#include <QAction>

#include <cstring>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

namespace MenuTargetsTestFile {

// The window's logic against one simulated logger, with the command set
// the window owns.
class MenuTargetsWithLogger : public cmdtest::CommandFixture {
 protected:
  // Puts recorders in place of the targets that would open windows or talk to the device. The menu
  // commands stay the real ones, so the tests see which target a tag reaches and with what
  // argument.
  void SetUp() override {
    Start();
    TMenuTargets& t = commands.Targets;
    t.AsciiWindow = [this](TBasicLogger& l) { Record("ascii", &l, nullptr); };
    t.TextValueWindow = [this](TLoggerSystem& s, bool digits) { Record(digits ? "digits" : "physical", nullptr, &s); };
    t.TrendWindow = [this](TLoggerSystem& s) { Record("trend", nullptr, &s); };
    t.FixAdress = [this](TLoggerSystemCollection&, TBasicLogger& l) { Record("fix", &l, nullptr); };
    t.CheckVectorSize = [this](TBasicLogger& l) { Record("vector", &l, nullptr); };
    t.ExportIdentifiers = [this](TBasicLogger& l, bool send, bool onlySelected) {
      Record(std::string(send ? "send" : "receive") + (onlySelected ? " selected" : " all"), &l, nullptr);
    };
  }
  // The four vectors grow together, so one index describes one call; a null entry means the target
  // was given the other kind of object. The suspend count has to be read here, during the call,
  // because it is back at 0 once the command returns.
  void Record(const std::string& what, TBasicLogger* l, TLoggerSystem* s) {
    calls.push_back(what);
    loggers.push_back(l);
    systems.push_back(s);
    suspended.push_back(SearchSuspendStack.SuspendCount() > 0);
  }
  TMainCommands commands{start};
  std::vector<std::string> calls;
  std::vector<TBasicLogger*> loggers;
  std::vector<TLoggerSystem*> systems;
  std::vector<bool> suspended;
  // The setting files the window opened since the last ClearOpened.
  std::vector<std::string> Opened() const {
    // `OpenedFiles` keeps growing, so the part behind `mark` is what was opened since. The cast is
    // there because iterator offsets are signed while `mark` is not.
    return {start.OpenedFiles.begin() + static_cast<std::ptrdiff_t>(mark), start.OpenedFiles.end()};
  }
  void ClearOpened() { mark = start.OpenedFiles.size(); }
  std::size_t mark = 0;
};

TEST_F(MenuTargetsWithLogger, TheLiveViewsGetTheConnectedLoggerOrItsSystemWithTheSearchPaused) {
  TBasicLogger* logger = Logger();
  TLoggerSystem* system = nullptr;
  {
    // The lock covers the lookup only and is gone at the end of the block, before any menu command
    // runs.
    auto lock = start.Comm.Systems()->Lock();
    system = start.Comm.Systems()->GetLoggerSystem(1);
  }
  ASSERT_NE(system, nullptr);
  // 4002 is the one row whose target takes the logger; the other three take the logger's system.
  // 40031 and 40032 share a target and differ in its `digits` flag.
  const struct {
    int tag;
    const char* call;
    bool withLogger;
  } rows[] = {{4002, "ascii", true}, {40031, "digits", false}, {40032, "physical", false}, {4006, "trend", false}};
  for (const auto& r : rows) {
    calls.clear();
    loggers.clear();
    systems.clear();
    suspended.clear();
    ASSERT_TRUE(commands.Menu.MenuCommand(r.tag)) << r.tag;
    // An assertion that ends the test, since the checks below read element 0 of each vector.
    ASSERT_EQ(calls, std::vector<std::string>{r.call}) << r.tag;
    EXPECT_EQ(loggers[0], r.withLogger ? logger : nullptr) << r.tag;
    EXPECT_EQ(systems[0], r.withLogger ? nullptr : system) << r.tag;
    EXPECT_TRUE(suspended[0]) << r.tag;
    // The pause must be undone by each command, or the next row would find the search still
    // suspended and prove nothing.
    EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0) << r.tag;
  }
  EXPECT_TRUE(ui.History().empty());
}

TEST_F(MenuTargetsWithLogger, ALoggerNotOnTheLinkShowsTheNotConnectedTextAndOpensNothing) {
  TBasicLogger* logger = Logger();
  // Changes the simulated logger's state for the four clicks only and puts it back before the
  // checks. MenuCommand still returns true: the command ran and answered with a message.
  logger->fConnected = TConnected::Via_File;
  for (int tag : {4002, 40031, 40032, 4006}) {
    ASSERT_TRUE(commands.Menu.MenuCommand(tag));
  }
  logger->fConnected = TConnected::Via_Comm;
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(ui.History().size(), 4u);
  for (const auto& shown : ui.History()) EXPECT_EQ(shown.text, SettingsServices().TranslatorText(1000008));
}

TEST_F(MenuTargetsWithLogger, FixAddressesThenTheVectorSizeCheckOfTheSelectedLogger) {
  TBasicLogger* logger = Logger();
  ASSERT_TRUE(commands.Menu.MenuCommand(5006));
  // The order counts: addresses are fixed first, then the vector size is checked, both on the same
  // logger.
  EXPECT_EQ(calls, (std::vector<std::string>{"fix", "vector"}));
  EXPECT_EQ(loggers, (std::vector<TBasicLogger*>{logger, logger}));
  // Nothing selected: neither.
  calls.clear();
  // Without a selection this command ends silently, unlike the identifier exports, which show a
  // message.
  start.Tree.Selected = nullptr;
  ASSERT_TRUE(commands.Menu.MenuCommand(5006));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(ui.History().empty());
}

TEST_F(MenuTargetsWithLogger, TheIdentifierExportsByTagWithTheSearchPaused) {
  TBasicLogger* logger = Logger();
  // The last digit picks all (1) or selected only (2), the one before it sending (1) or receiving
  // (2): 101112 sends the selected identifiers.
  for (int tag : {101111, 101112, 101121, 101122}) ASSERT_TRUE(commands.Menu.MenuCommand(tag));
  EXPECT_EQ(calls, (std::vector<std::string>{"send all", "send selected", "receive all", "receive selected"}));
  EXPECT_EQ(loggers, (std::vector<TBasicLogger*>(4, logger)));
  EXPECT_EQ(suspended, std::vector<bool>(4, true));
  // Without a selected device: the message, no export.
  calls.clear();
  start.Tree.Selected = nullptr;
  ASSERT_TRUE(commands.Menu.MenuCommand(101111));
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(ui.History().size(), 1u);
  EXPECT_EQ(ui.History()[0].text, "Select a device first!");
}

TEST_F(MenuTargetsWithLogger, ManualDecompressionHidesTheDevicePictureAndPausesTheSearch) {
  TMenuTargets& t = commands.Targets;
  // Hides the fixture's member of the same name; the lambdas below write to this local list.
  std::vector<std::string> calls;
  bool shown = true;
  t.DevicePictureShown = [&] { return shown; };
  // Keeps `shown` up to date, so the command sees its own hiding of the picture if it asks again.
  t.ShowDevicePicture = [&](bool on) {
    shown = on;
    calls.push_back(on ? "picture on" : "picture off");
  };
  t.ManualDecompress = [&] {
    calls.push_back(SearchSuspendStack.SuspendCount() > 0 ? "decompress paused" : "decompress running");
  };
  ASSERT_TRUE(commands.Menu.MenuCommand(6001));
  // The picture goes off before decompression and comes back after it, with the search paused in
  // between.
  EXPECT_EQ(calls, (std::vector<std::string>{"picture off", "decompress paused", "picture on"}));
  // Without the picture it is left alone.
  calls.clear();
  shown = false;
  ASSERT_TRUE(commands.Menu.MenuCommand(6001));
  EXPECT_EQ(calls, (std::vector<std::string>{"decompress paused"}));
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
}

TEST_F(MenuTargetsWithLogger, ImportsOpenTheirSettingFileAndTheCcpImportStoresItsSource) {
  TMenuTargets& t = commands.Targets;
  std::vector<bool> paused;
  // Captured by reference, so each row sets what the next import returns. An empty optional stands
  // for a cancelled import.
  std::optional<TImportResult> result;
  auto import = [&] {
    paused.push_back(SearchSuspendStack.SuspendCount() > 0);
    return result;
  };
  t.ImportDbc = [&](TBasicLogger* logger) {
    EXPECT_EQ(logger, Logger());
    return import();
  };
  t.ImportAsap2 = t.ImportCcp = t.UpdateAsap2 = import;
  // A known value to start from, so that an import which wrongly stored its source would be
  // noticed.
  SetLastCCPFile("/before.ccp");
  const struct {
    int tag;
    bool paused;
  } rows[] = {{8100, false}, {8210, true}, {8220, true}, {8230, true}};
  // The order of the rows matters. 8100 and 8210 must leave "/before.ccp" alone, 8220 stores
  // "/in/8220.src", and 8230 runs after it and must not replace that with its own source.
  for (const auto& r : rows) {
    paused.clear();
    ClearOpened();
    // Each tag gets its own file name, so a file left from an earlier row cannot satisfy the
    // check.
    const std::string made = home.Path("w/" + std::to_string(r.tag) + ".LDD");
    testsupport::WriteFile(made, simfix::Ldd("basic.LDD"));
    result = TImportResult{made, "/in/" + std::to_string(r.tag) + ".src"};
    ASSERT_TRUE(commands.Menu.MenuCommand(r.tag));
    // Comparing with a list of one also shows that the import ran exactly once.
    EXPECT_EQ(paused, std::vector<bool>{r.paused}) << r.tag;
    EXPECT_EQ(Opened(), std::vector<std::string>{made}) << r.tag;
    EXPECT_EQ(GetLastCCPFile(), r.tag >= 8220 ? "/in/8220.src" : "/before.ccp") << r.tag;
    // Cancelled: nothing opened, the stored file kept.
    ClearOpened();
    result.reset();
    ASSERT_TRUE(commands.Menu.MenuCommand(r.tag));
    EXPECT_TRUE(Opened().empty()) << r.tag;
  }
  EXPECT_EQ(GetLastCCPFile(), "/in/8220.src");
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
}

// The window without communication.
class MenuTargets : public apptest::ProcessStateTest {
 protected:
  // The parameter file and handler are set up here because each test builds its main window
  // afterwards, in its own body.
  void SetUp() override {
    // The window's own communication, with no link to search.
    testsupport::WriteFile(home.Path("Telvano.Ini"),
                           "[COM]\r\nSerial Communication=0\r\nTCP Communication=0\r\n[Special]\r\n");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    // The count is shared by the whole process, so it is set to a known 0 before each test.
    SetSearchSuspendCount(0);
  }
  // Runs after the test body, when the window that was local to it is already destroyed, so the
  // handler outlives the window.
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  // The setting files the window opened since the last ClearOpened.
  std::vector<std::string> Opened() const {
    // Goes through the global main window, so it may be called only while a test's TfMarvekMain
    // exists.
    return {fMarvekMain->Start().OpenedFiles.begin() + static_cast<std::ptrdiff_t>(mark),
            fMarvekMain->Start().OpenedFiles.end()};
  }
  void ClearOpened() { mark = fMarvekMain->Start().OpenedFiles.size(); }
  testsupport::TempHome home;
  platform::ScriptedUi ui;
  std::size_t mark = 0;
};

TEST_F(MenuTargets, WithoutTheCollectionFixAddressesShowsItsTextOnly) {
  TfMarvekMain main({});
  platform::ScopedUi scoped(ui);
  int fixed = 0;
  main.Commands().Targets.FixAdress = [&](TLoggerSystemCollection&, TBasicLogger&) { ++fixed; };
  // The message is queued before the click; `Pending()` being 0 at the end shows that it really
  // appeared.
  ui.ExpectMessage(SettingsServices().TranslatorText(2500001));
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(5006));
  EXPECT_EQ(fixed, 0);
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(MenuTargets, HistoryItemsOpenTheirEntryAndNothingBeyondTheList) {
  TfMarvekMain main({});
  TSettingFiles& files = main.Commands().Files;
  const std::string first = home.Path("d/first.LDD"), second = home.Path("d/second.LDD");
  testsupport::WriteFile(first, simfix::Ldd("basic.LDD"));
  testsupport::WriteFile(second, simfix::Ldd("basic.LDD"));
  // Entries count from 1: tag 1102 means entry 2, index 1 of the list. With {first, second} it
  // opens `second`.
  files.FileHistoryList = {first, second};
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(1102));
  EXPECT_EQ(Opened(), std::vector<std::string>{second});
  // The opened file moves to the front of the history: entry 2 is the other one now.
  EXPECT_EQ(files.FileHistoryList, (std::vector<std::string>{second, first}));
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(1102));
  EXPECT_EQ(Opened(), (std::vector<std::string>{second, first}));
  ClearOpened();
  // The list has two entries, so 3 and 10 lie beyond it. Their commands still run and return true,
  // but open nothing.
  for (int tag : {1103, 1110}) ASSERT_TRUE(main.Commands().Menu.MenuCommand(tag));
  EXPECT_TRUE(Opened().empty());
}

TEST_F(MenuTargets, TheStandardSystemIsChosenInTheSystemFolderAndOpened) {
  testsupport::WriteFile(home.Path("data/Telvano/Mivo.ini"), "[ALL]\r\nSystem_DRV=" + home.Path("system") + "\r\n");
  Translator = new TTranslator("Telvano");
  {
    // The inner block makes the window go away before the global Translator is deleted below.
    TfMarvekMain main({});
    platform::ScopedUi scoped(ui);
    testsupport::WriteFile(home.Path("system/LddFiles/StdKart.LDD"), simfix::Ldd("basic.LDD"));
    // The prompts are answered in order: the first is cancelled and opens nothing, the second
    // returns the file, which is then opened.
    ui.ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt, "Standardsystem")
        .ExpectPrompt(platform::PromptKind::OpenFile, home.Path("system/LddFiles/StdKart.LDD"), "Standardsystem");
    ASSERT_TRUE(main.Commands().Menu.MenuCommand(1005));
    EXPECT_TRUE(Opened().empty());
    ASSERT_TRUE(main.Commands().Menu.MenuCommand(1005));
    EXPECT_EQ(Opened(), std::vector<std::string>{home.Path("system/LddFiles/StdKart.LDD")});
    EXPECT_EQ(ui.Pending(), 0u);
  }
  delete Translator;
  Translator = nullptr;
}

TEST_F(MenuTargets, TheWholeWindowRegistersEachItemsCommandOnce) {
  TfMarvekMain main({});
  // Comparing with an empty map rather than a count makes a failure print the entries concerned.
  EXPECT_EQ(main.Commands().Menu.Reregistered(), (std::map<int, int>{}));
}

TEST_F(MenuTargets, RenameStartsEditingTheSelectedNodeAndTheSmallWindowsOpen) {
  TfMarvekMain main({});
  TMenuTargets& t = main.Commands().Targets;
  std::vector<std::string> calls;
  t.EditSelectedNodeText = [&] { calls.push_back("rename"); };
  t.CountdownClock = [&] { calls.push_back("clock"); };
  // Takes a pointer because the command also works without a logger. No device is selected here,
  // so null arrives and "options" is noted.
  t.StreamOptions = [&](TBasicLogger* l) { calls.push_back(l ? "options with logger" : "options"); };
  for (int tag : {1234, 5008, 5016}) ASSERT_TRUE(main.Commands().Menu.MenuCommand(tag));
  EXPECT_EQ(calls, (std::vector<std::string>{"rename", "clock", "options"}));
}


TEST_F(MenuTargetsWithLogger, BoardsForTheLoggerAndTheLastBoardWhenItExists) {
  std::vector<std::string> boards;
  // Notes whether the logger was being read at the moment the board was asked for; "quiet" means
  // reading was off by then.
  commands.Targets.NewBoard = [&](TBasicLogger& l) {
    boards.push_back(std::string("new ") + (l.ActiveReading ? "reading" : "quiet"));
  };
  commands.Targets.OpenBoard = [&](TBasicLogger&, const std::string& f) { boards.push_back("open " + f); };
  ASSERT_TRUE(commands.Menu.MenuCommand(4007000));
  // Without "LastDash", or with a file that is gone: a new board.
  ASSERT_TRUE(commands.Menu.MenuCommand(4008));
  SetLastDash(home.Path("gone.brd"));
  ASSERT_TRUE(commands.Menu.MenuCommand(4008));
  testsupport::WriteFile(home.Path("last.brd"), "x");
  SetLastDash(home.Path("last.brd"));
  ASSERT_TRUE(commands.Menu.MenuCommand(4008));
  // The three new boards come from 4007000, from 4008 with no stored board, and from 4008 with a
  // stored path that does not exist. Only the last click finds its file and opens it.
  EXPECT_EQ(boards, (std::vector<std::string>{"new quiet", "new quiet", "new quiet", "open " + home.Path("last.brd")}));
  // 4008 lets the logger read again afterwards.
  EXPECT_TRUE(Logger()->ActiveReading);
  // Nothing selected: the collection's text.
  start.Tree.Selected = nullptr;
  boards.clear();
  ui.ExpectMessage(SettingsServices().TranslatorText(2500001));
  ASSERT_TRUE(commands.Menu.MenuCommand(4008));
  EXPECT_TRUE(boards.empty());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(MenuTargets, ExitIsTheWindowsCloseAndTheBoardsNeedTheCollection) {
  TfMarvekMain main({});
  int exits = 0;
  // Replaces the window's own close, so the test can count the request and go on using the window.
  main.Commands().Targets.Exit = [&] { ++exits; };
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(1));
  EXPECT_EQ(exits, 1);
  platform::ScopedUi scoped(ui);
  // Two messages are queued because each of the two board commands refuses with its own.
  ui.ExpectMessage(SettingsServices().TranslatorText(2500001)).ExpectMessage(SettingsServices().TranslatorText(2500001));
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(4007000));
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(4008));
  EXPECT_EQ(ui.Pending(), 0u);
}

// The measurement chooser's stand-in: the folders of gChosen; it notes
// where the main window was while its dialog ran.
std::string gChosen;
int gWindowLeftDuringChooser = 0;
std::int32_t ChooserStandIn(const char*, const char*, std::int32_t, const char*, char* result, std::int32_t size) {
  gWindowLeftDuringChooser = fMarvekMain ? fMarvekMain->x() : 0;
  // The text needs one more byte for its terminator, so a length equal to `size` is refused as
  // well: 10 characters need a buffer of 11. Empty text returns 0, anything else a fixed 2.
  if (static_cast<std::int32_t>(gChosen.size()) >= size) return -1;
  std::memcpy(result, gChosen.c_str(), gChosen.size() + 1);
  return gChosen.empty() ? 0 : 2;
}

TEST_F(MenuTargets, MeasurementsOpenTheirCalibrationFilesWhileTheWindowIsAside) {
  TfMarvekMain main({});
  // A known position, so the test can tell the window being moved aside (-5000) from its being put
  // back (120).
  main.move(120, 80);
  main.Commands().Siblings.Hooks().ChooseMeasurementsEntry = [] { return reinterpret_cast<void*>(&ChooserStandIn); };
  main.Commands().Siblings.Hooks().EventPath = [this] { return home.Path("events") + "/"; };
  // A measurement folder N.MES holds its calibration file N.DDD.
  testsupport::WriteFile(home.Path("events/Run1.MES/Run1.DDD"), simfix::Ldd("basic.LDD"));
  testsupport::WriteFile(home.Path("events/Lap 2.MES/Lap 2.DDD"), simfix::Ldd("basic.LDD"));
  // Each folder ends with a line break, the last one too. The blank in "Lap 2" shows that the list
  // is split at line ends and not at spaces.
  gChosen = home.Path("events/Run1.MES") + "\r\n" + home.Path("events/Lap 2.MES") + "\r\n";
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(1004));
  EXPECT_EQ(Opened(), (std::vector<std::string>{home.Path("events/Run1.MES/Run1.DDD"),
                                              home.Path("events/Lap 2.MES/Lap 2.DDD")}));
  EXPECT_EQ(gWindowLeftDuringChooser, -5000);
  EXPECT_EQ(main.x(), 120);
  // Nothing chosen: nothing opened.
  ClearOpened();
  gChosen.clear();
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(1004));
  EXPECT_TRUE(Opened().empty());
  EXPECT_EQ(main.x(), 120);
  // Without the library: its message, the window never moves.
  platform::ScopedUi scoped(ui);
  // A null entry point stands for the library that could not be loaded.
  main.Commands().Siblings.Hooks().ChooseMeasurementsEntry = [] { return static_cast<void*>(nullptr); };
  ui.ExpectMessage("File Gorvin.DLL missing!");
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(1004));
  EXPECT_TRUE(Opened().empty());
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(MenuTargets, TheStreamBlocksBuiltOpenTheirSettingFile) {
  TfMarvekMain main({});
  const std::string setting = home.Path("BuiltStream.DL/Play0001.LDD");
  testsupport::WriteFile(setting, simfix::Ldd("basic.LDD"));
  // Captured by reference: empty for the first click, as if the dialog was left without a build,
  // and set to the file for the second.
  std::optional<std::string> built;
  int shown = 0;
  main.Commands().Targets.BuildStreamUpload = [&] {
    ++shown;
    return built;
  };
  // Left without a build: nothing opens.
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(5017));
  EXPECT_TRUE(Opened().empty());
  built = setting;
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(5017));
  // Shows that the dialog ran on the first click too, so nothing opened because of its empty
  // answer and not because it was skipped.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Opened(), std::vector<std::string>{setting});
}

TEST_F(MenuTargets, HelpItemsShowTheHelpPanelOnTheirNumber) {
  TfMarvekMain main({});
  std::vector<int> asked;
  // Keeps the window's own handler, so the second half of the test can put it back and check its
  // real effect.
  auto help = main.Commands().Targets.Help;
  main.Commands().Targets.Help = [&](int id) { asked.push_back(id); };
  for (int tag : {9001, 9004}) ASSERT_TRUE(main.Commands().Menu.MenuCommand(tag));
  EXPECT_EQ(asked, (std::vector<int>{9001, 9004}));
  // The window's own: the number kept, the help panel open.
  main.Commands().Targets.Help = help;
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(9004));
  EXPECT_EQ(LastHelpId(), 9004);
  ASSERT_NE(main.Action("HelpButton"), nullptr);
  EXPECT_TRUE(main.Action("HelpButton")->isChecked());
  EXPECT_TRUE(main.Start().HelpDocked);
}

TEST_F(MenuTargets, AutoUpdateSwitchesTheCollectionAndAsksForACompleteRead) {
  TfMarvekMain main({});
  // Without the collection nothing switches.
  ASSERT_TRUE(main.Commands().Menu.MenuCommand(5002));
  main.Start().Comm.Adopt(std::make_unique<TLoggerSystemCollection>(TLoggerSystemCollection::Empty{}));
  // Taken after Adopt, which receives ownership of the collection; the reference is good as long
  // as Comm keeps this one.
  TLoggerSystemCollection& systems = *main.Start().Comm.Systems();
  EXPECT_FALSE(systems.AutoUpdate());
  QAction* item = main.findChild<QAction*>("MenuItem5002");
  ASSERT_NE(item, nullptr);
  // The toolbar button runs the same command.
  main.Action("AutoUpdateButton")->trigger();
  EXPECT_TRUE(systems.AutoUpdate());
  EXPECT_TRUE(systems.CompleteLoggerUpdate);
  // The click came from the toolbar button, yet the menu item must show the new state as well;
  // further down the item is clicked and the same state goes off.
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(main.Action("AutoUpdateButton")->isChecked());
  EXPECT_NE(main.Start().StatusPanels[0].find("Auto-Update"), std::string::npos);
  // Switched off: no further complete read is asked for.
  systems.CompleteLoggerUpdate = false;
  item->trigger();
  EXPECT_FALSE(systems.AutoUpdate());
  EXPECT_FALSE(systems.CompleteLoggerUpdate);
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(main.Start().StatusPanels[0].find("Auto-Update"), std::string::npos);
}

TEST_F(MenuTargets, AutoDownloadAsksFirstAndRestartsCommunicationEitherWay) {
  // No serial ports to scan on the restart.
  ParamHandler->IniFile->WriteBool("COM", "Serial Communication", false);
  {
    TfMarvekMain main({});
    main.Start().HandleMainEvent(11, 0);
    // A restart makes a new collection: the mark on the one before goes with it.
    auto mark = [&] {
      // Inside a lambda a failed ASSERT leaves only the lambda, not the test.
      ASSERT_NE(main.Start().Comm.Systems(), nullptr);
      main.Start().Comm.Systems()->AddDataSource(std::make_unique<TLoggerDataSource>());
    };
    // A data source count of 0 means the marked collection was replaced. This works because serial
    // and TCP are off in the parameter file, so a new collection starts without sources. Comparing
    // addresses would be weaker, as a new object may get the old one's address.
    auto restarted = [&] {
      return main.Start().CommunicationStarted && main.Start().Comm.Systems() &&
             main.Start().Comm.Systems()->DataSourceCount() == 0;
    };
    platform::ScopedUi scoped(ui);
    QAction* item = main.findChild<QAction*>("MenuItem5005");
    ASSERT_NE(item, nullptr);
    // No: nothing changes, the button goes up again.
    mark();
    ui.ExpectQuestion(platform::Answer::No, SettingsServices().TranslatorText(1003001));
    main.Action("AutoDownloadButton")->trigger();
    EXPECT_FALSE(AutoDownloadMode);
    EXPECT_FALSE(restarted());
    EXPECT_FALSE(main.Action("AutoDownloadButton")->isChecked());
    EXPECT_FALSE(item->isChecked());
    // Yes: the mode, communication stopped and started again with the search running.
    ui.ExpectQuestion(platform::Answer::Yes, SettingsServices().TranslatorText(1003001));
    // No new mark is needed: after the answer No the marked collection is still there, so
    // `restarted()` turning true is due to this click.
    ASSERT_TRUE(main.Commands().Menu.MenuCommand(5005));
    EXPECT_TRUE(AutoDownloadMode);
    EXPECT_TRUE(restarted());
    EXPECT_EQ(CurrentLoggerSystems(), main.Start().Comm.Systems());
    EXPECT_TRUE(main.Start().ClockDocked);  // "ShowTimer" is on by default
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(main.Action("AutoDownloadButton")->isChecked());
    EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
    // Back to the setting mode without a question.
    mark();
    // The restart left an unmarked collection, hence the new mark above. No question is queued for
    // this click, since switching back must not ask.
    ASSERT_TRUE(main.Commands().Menu.MenuCommand(5005));
    EXPECT_FALSE(AutoDownloadMode);
    EXPECT_FALSE(main.Start().ClockDocked);
    EXPECT_TRUE(restarted());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(ui.Pending(), 0u);
    main.Start().Close();
  }
  // The mode is global to the process, so it is set back for the tests that follow.
  AutoDownloadMode = false;
}

}  // namespace MenuTargetsTestFile
