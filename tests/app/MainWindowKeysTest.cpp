// The keys of the main window, pressed as a user presses them on the tree or
// the channel grid of the program's window against the simulated logger:
// copy and paste, Enter in the grid, the value setting, calibration and
// zero setting of the grid selection, the group view, the quick info, the
// context help, the empty-memory button, Delete, the memory-dump switch and
// the service keys. Each row names its key, the widget with the focus and
// what the key does; the windows a key opens are the program's own, closed
// by the test; what a key starts outside the program goes to the desktop
// opener and the sibling-program starter, which the test replaces.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/KeyCommands.h"
#include "app/MainCommands.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSetting.h"
#include "editors/channel/MinMaxSampling.h"
#include "editors/channel/PromptForms.h"
#include "editors/channel/SamplingForms.h"
#include "editors/channel/ValuePrompts.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "frame/HelperLibraries.h"
#include "frame/Translator.h"
#include "platform/WindowMessages.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"
#include "tests/support/ProgramWindow.h"

namespace MainWindowKeysTestFile {

namespace fs = std::filesystem;

std::string Text(int Number) { return SettingsServices().TranslatorText(Number); }

// The program installs its channel-setting window for the grids, the value
// prompt and the min/max sampling window at its start; this test program
// does not, so a row that opens one of them installs the program's own for
// its length.
class ChannelWindows {
 public:
  ChannelWindows() {
    SetGridChannelEditor([](TBasicLogger* Logger, T_Channel& Channel, int EditType, int FieldToSet) {
      return EditChannel(Logger, &Channel, static_cast<TChannelEditType>(EditType), FieldToSet);
    });
    SetRealValueWindow(RunRealValuePrompt);
    SetMinMaxWindow(RunMinMax);
  }
  ~ChannelWindows() {
    SetGridChannelEditor({});
    SetRealValueWindow({});
    SetMinMaxWindow({});
  }
};

// The modal windows that open while `press` runs: each one's caption, and
// the window closed as its close box does.
std::vector<std::string> ModalCaptions(const std::function<void()>& press,
                                       const std::function<void(QWidget*)>& look = {}) {
  std::vector<std::string> captions;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      captions.push_back(w->windowTitle().toStdString());
      if (look) look(w);
      w->close();
    }
  });
  timer.start();
  press();
  timer.stop();
  return captions;
}

enum class Focus { Tree, Grid };

class Keys;

struct KeyRow;
void PrintTo(const KeyRow& Row, std::ostream* Out);

struct KeyRow {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  Focus focus;
  // The tree item clicked first (its text starts so); with the grid, its
  // row 1 is clicked then. None: the program runs without a device and
  // the empty tree has the focus.
  const char* item;
  // What the user did before (and what the dialogs are told to expect);
  // then the key, then what it did.
  std::function<void(Keys&)> before;
  std::function<void(Keys&)> check;
  // The key opens modal windows; their captions are in `modals`.
  bool watchModals = false;
  // What the command behind the key asks in turn is not this row's.
  bool commandsDialogs = false;
};

void PrintTo(const KeyRow& Row, std::ostream* Out) { *Out << Row.name; }

class Keys : public ::testing::TestWithParam<KeyRow> {
 protected:
  void SetUp() override {
    // Keys that need no device run without one.
    testsupport::ProgramWindowOptions options;
    if (!GetParam().item) options.Link = testsupport::SimLink::None;
    program = std::make_unique<testsupport::ProgramWindow>(options);
    if (GetParam().item) {
      ASSERT_TRUE(program->WaitForLogger());
    }
  }
  void TearDown() override {
    program.reset();
    HexMode = hexModeBefore;
    ShowAllValues = allValuesBefore;
    // The help number shown and the help-number file are the run's.
    ShowContextHelp(helpIdBefore);
    CloseHelpIdIni();
  }

 public:
  TfMarvekMain& Main() { return program->Main(); }
  TMainCommands& Commands() { return Main().Commands(); }
  QTreeWidget* Tree() { return Main().LoggerTree(); }
  QTableView* Grid() { return Main().ChannelGridFrame()->Grid(); }

  // A click on the tree item, as a user selects it (the window active
  // again after a closed dialog).
  void Select(const std::string& prefix) {
    if (QApplication::activeWindow() != &Main()) {
      Main().activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    }
    QTreeWidgetItem* item = program->Item(prefix);
    ASSERT_NE(item, nullptr) << prefix;
    Tree()->scrollToItem(item);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(item).center());
    ASSERT_EQ(Tree()->currentItem(), item) << prefix;
  }
  // A click on the name cell of a grid row (1 = the first).
  void ClickGridRow(int Row) {
    TChannelGridFrame* grid = Main().ChannelGridFrame();
    ASSERT_TRUE(grid->isVisible());
    const QModelIndex cell = Grid()->model()->index(Row - 1, grid->ColOrder[NameCol]);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(cell).center());
    ASSERT_EQ(grid->CurRow, Row);
    // The grid has sent the rows on show to the device, as by the time a
    // user presses the next key.
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !grid->TransmitListTimer()->isActive(); }, 5000));
  }
  // Extends the grid's selection to this row, as a shift-click does.
  void ShiftClickGridRow(int Row) {
    TChannelGridFrame* grid = Main().ChannelGridFrame();
    const QModelIndex cell = Grid()->model()->index(Row - 1, grid->ColOrder[NameCol]);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier, Grid()->visualRect(cell).center());
  }
  void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Key, Modifiers);
  }

  // The simulated logger as the program holds it.
  TBasicLogger* Logger() {
    TLoggerSystemCollection* systems = program->Start().Comm.Systems();
    if (!systems) return nullptr;
    auto lock = systems->Lock();
    TLoggerSystem* system = systems->Count() > 0 ? systems->GetLoggerSystem(1) : nullptr;
    return system && !system->LoggerImSystem.empty() ? system->LoggerImSystem.front().get() : nullptr;
  }
  std::string ChannelName(int Index) {
    TBasicLogger* logger = Logger();
    if (!logger || !logger->Channels()) return "(no logger)";
    auto lock = program->Start().Comm.Systems()->Lock();
    return logger->Channels()->GetObject(Index)->Data.Name.Name.str();
  }
  bool LoggerChanged() {
    TBasicLogger* logger = Logger();
    return logger && logger->Setting.SettingChanged;
  }
  // Channel 1 renamed in the program, as the channel editor reports it.
  void RenameFirstChannel(const std::string& Name) {
    TTreeNode* node = nullptr;
    program->Start().Tree.ForEach([&](TTreeNode& n) {
      if (!node && n.Data.Kind == TObjectKind::Channel && n.Data.Index == 0) node = &n;
    });
    ASSERT_NE(node, nullptr);
    TBasicLogger* logger = Logger();
    ASSERT_NE(logger, nullptr);
    {
      auto lock = program->Start().Comm.Systems()->Lock();
      logger->Channels()->GetObject(0)->Data.Name.Name = Name;
    }
    platform::PostWindowMessage(Main().Handle(), 1046, 1000, node->Data.ToMessageArgument());
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ApplyEnabled; }, 5000));
  }
  std::string SimName() { return program->Sim().Logger(0).Setting().Field("300", "4", 0); }

  std::unique_ptr<testsupport::ProgramWindow> program;
  int helpIdBefore = LastHelpId();
  bool hexModeBefore = HexMode, allValuesBefore = ShowAllValues;
  bool routingBefore = RoutingChangeable;
  // What went to the desktop and which sibling programs were started.
  std::vector<std::string> opened;
  std::vector<std::vector<std::string>> started;
  // The dialogs of the row: told what comes, then compared.
  platform::ScriptedUi ui{[](const std::string&) {}};
  std::vector<std::string> modals;
  std::vector<std::string> modalTexts;  // the quick info's memo
};

TEST_P(Keys, DoWhatTheKeyTableSays) {
  const KeyRow& row = GetParam();
  if (row.item) {
    Select(row.item);
    if (row.focus == Focus::Grid) ClickGridRow(1);
  } else {
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton);
  }
  ASSERT_FALSE(HasFailure());
  platform::ScopedUi scoped(ui);
  if (row.before) row.before(*this);
  ASSERT_EQ(QApplication::focusWidget(),
            row.focus == Focus::Tree ? static_cast<QWidget*>(Tree()) : static_cast<QWidget*>(Grid()));
  if (row.watchModals) {
    ChannelWindows windows;
    modals = ModalCaptions([&] { Press(row.key, row.modifiers); },
                           [&](QWidget* w) {
                             if (auto* memo = w->findChild<QPlainTextEdit*>())
                               modalTexts.push_back(memo->toPlainText().toStdString());
                           });
  } else {
    Press(row.key, row.modifiers);
  }
  row.check(*this);
  EXPECT_EQ(ui.Pending(), 0u) << "a dialog the key should have shown did not come";
  const auto unexpected = ui.Unexpected();
  if (!row.commandsDialogs) {
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  }
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kAlt = Qt::AltModifier;
const Qt::KeyboardModifiers kCtrlAltShift = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

// Copy in the tree: the selected node is the one to paste.
void TreeCopied(Keys& k) {
  const TTreeNode* copied = k.Commands().Tree.CopyNode();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Text, "02 Rpm");
  EXPECT_EQ(copied, k.program->Start().Tree.Selected);
}

// Copy in the grid: the grid's selection (its first row, channel 1).
void GridCopied(Keys& k) {
  TChannelCommands& c = k.Commands().Channels;
  EXPECT_EQ(c.GridCopyState, TGridCopyState::Copy);
  ASSERT_EQ(c.ChannelCopyArray.size(), 1u);
  EXPECT_EQ(c.ChannelCopyArray[0].Index, 0);
  EXPECT_EQ(k.Commands().Tree.CopyNode(), nullptr);
}

// Paste in the tree of channel 1 copied before onto channel 3: channel 3
// takes channel 1's description (its name too), keeps its number, and the
// logger is changed; the copied node is used up.
void CopyChannelOneFirst(Keys& k) {
  k.Select("01 ");
  k.Commands().Menu.MenuCommand(8001);
  k.Select("03 ");
}
void TreePasted(Keys& k) {
  EXPECT_EQ(k.ChannelName(2), "Speed");
  EXPECT_EQ(k.ChannelName(0), "Speed");
  EXPECT_EQ(k.Commands().Tree.CopyNode(), nullptr);
  EXPECT_NE(k.program->Item("03 Speed"), nullptr);
  // The copy reports the channel (event 1000): its node is marked and
  // Apply enabled.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return k.program->Start().ApplyEnabled; }, 5000));
  TTreeNode* node = nullptr;
  k.program->Start().Tree.ForEach([&](TTreeNode& n) {
    if (!node && n.Data.Kind == TObjectKind::Channel && n.Data.Index == 2) node = &n;
  });
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->Changed);
}

// Paste in the grid of the grid's copied channels: afterwards the
// clipboard is empty.
void CopyGridRowFirst(Keys& k) {
  k.Commands().Menu.MenuCommand(8010);
  ASSERT_EQ(k.Commands().Channels.ChannelCopyArray.size(), 1u);
}
void GridPasted(Keys& k) {
  EXPECT_TRUE(k.Commands().Channels.ChannelCopyArray.empty());
  EXPECT_EQ(k.Commands().Channels.GridCopyState, TGridCopyState::None);
}

// The logger's channel grid: row 1 ("Speed") copied, row 3 ("Temp") clicked; the
// paste puts Speed's description on channel 3, and nothing else changes.
void CopyFirstRowOntoThird(Keys& k) {
  k.Commands().Menu.MenuCommand(8010);
  ASSERT_EQ(k.Commands().Channels.ChannelCopyArray.size(), 1u);
  k.ClickGridRow(3);
}
// Rows 1 and 2 ("Speed", "Rpm") copied, row 3 clicked: they go onto
// channels 3 and 4, from the clicked row on.
void CopyTwoRowsOntoThird(Keys& k) {
  k.ShiftClickGridRow(2);
  k.Commands().Menu.MenuCommand(8010);
  ASSERT_EQ(k.Commands().Channels.ChannelCopyArray.size(), 2u);
  k.ClickGridRow(3);
}
void OneRowPasted(Keys& k) {
  GridPasted(k);
  EXPECT_EQ(k.ChannelName(0), "Speed");
  EXPECT_EQ(k.ChannelName(1), "Rpm");
  EXPECT_EQ(k.ChannelName(2), "Speed");
  EXPECT_EQ(k.ChannelName(3), "Flag");
  EXPECT_TRUE(k.LoggerChanged());
}
void TwoRowsPasted(Keys& k) {
  GridPasted(k);
  EXPECT_EQ(k.ChannelName(0), "Speed");
  EXPECT_EQ(k.ChannelName(1), "Rpm");
  EXPECT_EQ(k.ChannelName(2), "Speed");
  EXPECT_EQ(k.ChannelName(3), "Rpm");
}

// The group view: channels by group, the group button down.
void GroupView(Keys& k) {
  EXPECT_FALSE(k.program->Start().Tree.StandardSort);
  EXPECT_TRUE(k.Main().Action("GroupButton")->isChecked());
}

void Removed(Keys& k) {
  EXPECT_EQ(k.program->Item("Simkart"), nullptr);
  EXPECT_EQ(k.Logger(), nullptr);
}

void ChangeFirstChannel(Keys& k, platform::Answer Answer) {
  k.RenameFirstChannel("Tempo");
  k.Select("Simkart");
  k.ui.ExpectQuestion(Answer, Text(1300002));
}

// The last measurement of the product family's start entries, with a comment.
void LastMeasurementWithComment(Keys& k) {
  const std::string folder = k.program->DataFolder() + "KEYEVENT/KEYS01.MES/";
  fs::create_directories(folder);
  testsupport::WriteFile(folder + "KEYS01.HED", "[Comment]\r\n0=Tyres new\r\n");
  Translator->IniFile->WriteString("Start", "Data", "KEYS01.MES");
  Translator->IniFile->WriteString("Start", "Event", "KEYEVENT");
}

// A help-number file whose default page is "Start".
void HelpPages(Keys&) {
  const std::string folder = Translator->AppDataPath() + "HelpDir/Telvano/";
  std::string ini;
  for (const char* language : {"DEU", "ENG", "FRA", "ITA", "SPA", "JAP"})
    ini += std::string("[") + language + "]\r\n0=Start\r\n";
  testsupport::WriteFile(folder + "HelpID_To_Filename.ini", ini);
  testsupport::WriteFile(folder + "Start.HTM", "<html><body>Telvano</body></html>");
  CloseHelpIdIni();
}
void HelpShown(Keys& k) {
  EXPECT_TRUE(k.Main().Action("HelpButton")->isChecked());
  EXPECT_TRUE(k.Main().HelpBrowser()->isVisible());
  EXPECT_TRUE(k.Main().HelpBrowser()->source().toLocalFile().endsWith("Start.HTM"))
      << k.Main().HelpBrowser()->source().toString().toStdString();
  EXPECT_EQ(LastHelpId(), 0);
}

void DesktopOpener(Keys& k) {
  SetDesktopOpener([&k](const std::string& Path) { k.opened.push_back(Path); });
}

// The update check: Fetchora in the program folder, asked after the question.
void FetchoraInTheProgramFolder(Keys& k) {
  const std::string folder = k.program->Home().Path("programs/");
  testsupport::WriteFile(folder + "Fetchora", "");
  TSiblingHooks& hooks = k.Commands().Siblings.Hooks();
  hooks.ProgramFolder = [folder] { return folder; };
  hooks.Start = [&k](const std::string& Program, const std::vector<std::string>& Arguments) {
    std::vector<std::string> call{Program};
    call.insert(call.end(), Arguments.begin(), Arguments.end());
    k.started.push_back(call);
    platform::ProcessResult r;
    r.started = true;
    r.pid = 4242;
    return r;
  };
  k.ui.ExpectQuestion(platform::Answer::Yes, Text(4070000));
}

void RoutingToggled(Keys& k) { EXPECT_EQ(RoutingChangeable, !k.routingBefore); }

const KeyRow kRows[] = {
    {"CtrlCCopiesTheTreeNode", Qt::Key_C, kCtrl, Focus::Tree, "02 ", nullptr, TreeCopied},
    {"CtrlInsCopiesTheTreeNode", Qt::Key_Insert, kCtrl, Focus::Tree, "02 ", nullptr, TreeCopied},
    {"CtrlCCopiesTheGridSelection", Qt::Key_C, kCtrl, Focus::Grid, "Digital", nullptr, GridCopied},
    {"CtrlInsCopiesTheGridSelection", Qt::Key_Insert, kCtrl, Focus::Grid, "Digital", nullptr, GridCopied},
    {"CtrlVPastesTheCopiedNode", Qt::Key_V, kCtrl, Focus::Tree, "02 ", CopyChannelOneFirst, TreePasted},
    {"ShiftInsPastesTheCopiedNode", Qt::Key_Insert, kShift, Focus::Tree, "02 ", CopyChannelOneFirst, TreePasted},
    // Nothing copied: text 2100022, nothing changes.
    {"CtrlVWithoutACopiedNodeSaysSo", Qt::Key_V, kCtrl, Focus::Tree, "02 ",
     [](Keys& k) { k.ui.ExpectMessage(Text(2100022)); },
     [](Keys& k) { EXPECT_FALSE(k.LoggerChanged()); }},
    {"CtrlVPastesTheGridsChannels", Qt::Key_V, kCtrl, Focus::Grid, "Digital", CopyGridRowFirst, GridPasted},
    {"ShiftInsPastesTheGridsChannels", Qt::Key_Insert, kShift, Focus::Grid, "Digital", CopyGridRowFirst,
     GridPasted},
    {"CtrlVPastesAGridRowOntoTheClickedRow", Qt::Key_V, kCtrl, Focus::Grid, "Channels", CopyFirstRowOntoThird,
     OneRowPasted},
    {"ShiftInsPastesGridRowsFromTheClickedRowOn", Qt::Key_Insert, kShift, Focus::Grid, "Channels",
     CopyTwoRowsOntoThird, TwoRowsPasted},
    // Enter: the cursor row's channel in the channel-setting window.
    {"EnterEditsTheGridsCursorRow", Qt::Key_Return, kNone, Focus::Grid, "Digital",
     [](Keys& k) {
       QTest::keyClick(k.Grid(), Qt::Key_Down);
       ASSERT_EQ(k.Main().ChannelGridFrame()->CurRow, 2);
     },
     [](Keys& k) { EXPECT_EQ(k.modals, std::vector<std::string>{"Channel-Setting 2 Rpm"}); }, true},
    // Alt+V: the value prompt for a single channel node; for a group the
    // "&View" menu, as the menu bar's mnemonic.
    {"AltVSetsTheChannelToAValue", Qt::Key_V, kAlt, Focus::Tree, "01 ", nullptr,
     [](Keys& k) {
       EXPECT_EQ(k.modals, std::vector<std::string>{Text(1040002)});
       k.Select("Digital");
       ChannelWindows windows;
       EXPECT_EQ(ModalCaptions([&] { k.Press(Qt::Key_V, kAlt); }), std::vector<std::string>{}) << "a group node";
       auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
       ASSERT_NE(menu, nullptr) << "a group node";
       EXPECT_EQ(menu->title().toStdString(), "&View");
       menu->close();
     },
     true},
    // Alt+C, Alt+Z: the min/max sampling of the grid selection.
    {"AltCCalibratesTheGridSelection", Qt::Key_C, kAlt, Focus::Grid, "Digital", nullptr,
     [](Keys& k) { EXPECT_EQ(k.modals, std::vector<std::string>{Text(1000304)}); }, true},
    {"AltZZeroSetsTheGridSelection", Qt::Key_Z, kAlt, Focus::Grid, "Digital", nullptr,
     [](Keys& k) { EXPECT_EQ(k.modals, std::vector<std::string>{Text(1000306)}); }, true},
    {"CtrlGShowsTheGroupView", Qt::Key_G, kCtrl, Focus::Tree, "Simkart", nullptr, GroupView},
    {"F2ShowsTheGroupView", Qt::Key_F2, kNone, Focus::Grid, "Digital", nullptr, GroupView},
    // Alt+Q: the comment of the last measurement's data sheet.
    {"AltQShowsTheQuickInfo", Qt::Key_Q, kAlt, Focus::Tree, "Simkart", LastMeasurementWithComment,
     [](Keys& k) {
       EXPECT_EQ(k.modals, std::vector<std::string>{"KEYS01.HED / [Comment]"});
       EXPECT_EQ(k.modalTexts, std::vector<std::string>{"Tyres new"});
     },
     true},
    {"F1ShowsTheHelp", Qt::Key_F1, kNone, Focus::Tree, "Simkart", HelpPages, HelpShown},
    // F3: the logger page's Empty button.
    {"F3ClicksTheEmptyButton", Qt::Key_F3, kNone, Focus::Tree, "Simkart",
     [](Keys& k) {
       auto* spy = new QSignalSpy(k.Main().LoggerSettingFrame()->EmptyButton, &QPushButton::clicked);
       spy->setParent(&k.Main());
       spy->setObjectName("EmptySpy");
     },
     [](Keys& k) {
       auto* spy = k.Main().findChild<QSignalSpy*>("EmptySpy");
       ASSERT_NE(spy, nullptr);
       EXPECT_EQ(spy->count(), 1);
     },
     false, true},
    // Delete: the selected logger goes; a changed one after the question.
    {"DeleteRemovesTheLogger", Qt::Key_Delete, kNone, Focus::Tree, "Simkart", nullptr, Removed},
    {"DeleteInTheGridRemovesTheLogger", Qt::Key_Delete, kNone, Focus::Grid, "Digital", nullptr, Removed},
    {"DeleteOfAChangedLoggerAppliesAfterYes", Qt::Key_Delete, kNone, Focus::Tree, "Simkart",
     [](Keys& k) { ChangeFirstChannel(k, platform::Answer::Yes); },
     [](Keys& k) {
       Removed(k);
       EXPECT_EQ(k.SimName(), "Tempo");
     }},
    {"DeleteOfAChangedLoggerDropsTheChangeAfterNo", Qt::Key_Delete, kNone, Focus::Tree, "Simkart",
     [](Keys& k) { ChangeFirstChannel(k, platform::Answer::No); },
     [](Keys& k) {
       Removed(k);
       EXPECT_EQ(k.SimName(), "Speed");
     }},
    {"DeleteOfAChangedLoggerKeepsItAfterCancel", Qt::Key_Delete, kNone, Focus::Tree, "Simkart",
     [](Keys& k) { ChangeFirstChannel(k, platform::Answer::Cancel); },
     [](Keys& k) {
       EXPECT_NE(k.program->Item("Simkart"), nullptr);
       EXPECT_TRUE(k.LoggerChanged());
       EXPECT_EQ(k.ChannelName(0), "Tempo");
       EXPECT_EQ(k.SimName(), "Speed");
     }},
    // Ctrl+Alt+Shift+D: the next download is a memory dump, and the user is told.
    {"CtrlAltShiftDSwitchesTheMemoryDumpAndSaysSo", Qt::Key_D, kCtrlAltShift,
     Focus::Tree, "Simkart",
     [](Keys& k) {
       ASSERT_FALSE(MemoryDumpMode);
       k.ui.ExpectMessage("Next download will be memorydump!");
     },
     [](Keys& k) {
       EXPECT_TRUE(MemoryDumpMode);
       EXPECT_EQ(k.Main().LoggerSettingFrame()->DownloadButton->text().toStdString(), "Memory&dump");
       // Once more: back to a normal download, said as well.
       k.ui.ExpectMessage("Next download will be normal!");
       k.Press(Qt::Key_D, kCtrlAltShift);
       EXPECT_FALSE(MemoryDumpMode);
     }},
    // The keys that switch program-wide things or reach outside the program.
    {"CtrlAltEOpensTheEventFolder", Qt::Key_E, kCtrl | kAlt, Focus::Tree, nullptr, DesktopOpener,
     [](Keys& k) { EXPECT_EQ(k.opened, std::vector<std::string>{Translator->EventPath()}); }},
    {"CtrlAltAOpensTheProgramFolder", Qt::Key_A, kCtrl | kAlt, Focus::Tree, nullptr, DesktopOpener,
     [](Keys& k) { EXPECT_EQ(k.opened, std::vector<std::string>{Translator->AppPath()}); }},
    {"CtrlAltDOpensTheProgramDataFolder", Qt::Key_D, kCtrl | kAlt, Focus::Tree, nullptr, DesktopOpener,
     [](Keys& k) { EXPECT_EQ(k.opened, std::vector<std::string>{Translator->AppDataPath()}); }},
    {"CtrlAltUOpensTheUserDataFolder", Qt::Key_U, kCtrl | kAlt, Focus::Tree, nullptr, DesktopOpener,
     [](Keys& k) { EXPECT_EQ(k.opened, std::vector<std::string>{Translator->UserDataPath()}); }},
    {"CtrlAltShiftUStartsTheUpdateCheck", Qt::Key_U, kCtrl | kAlt | kShift, Focus::Tree, nullptr,
     FetchoraInTheProgramFolder,
     [](Keys& k) {
       const std::vector<std::string> call{k.program->Home().Path("programs/") + "Fetchora", "/Telvano", "/Check",
                                           "/H=" + std::to_string(k.Main().Handle()), "/M=1080"};
       EXPECT_EQ(k.started, std::vector<std::vector<std::string>>{call});
     }},
    {"CtrlAltBTakesASpecialBufferSize", Qt::Key_B, kCtrl | kAlt, Focus::Tree, nullptr,
     [](Keys& k) {
       k.ui.ExpectPrompt(platform::PromptKind::Text, "4096", "Use special communication buffer size");
     },
     [](Keys&) {
       EXPECT_EQ(SpecialBufferSize, 4096);
       EXPECT_TRUE(UseSpecialBufferSize);
     }},
    {"CtrlAltCSwitchesTheChecksumOff", Qt::Key_C, kCtrl | kAlt, Focus::Tree, nullptr,
     [](Keys& k) { k.ui.ExpectMessage("CRC deactivated! Restart Telvano to activate again."); },
     [](Keys&) { EXPECT_TRUE(IgnoreChecksumErrors); }},
    // The message says the state the filter is in now.
    {"CtrlAltFSwitchesTheFilter", Qt::Key_F, kCtrl | kAlt, Focus::Tree, nullptr,
     [](Keys& k) {
       ASSERT_FALSE(FilterActive);
       k.ui.ExpectMessage(Text(4006012));
     },
     [](Keys& k) {
       EXPECT_TRUE(FilterActive);
       EXPECT_TRUE(k.Main().Action("FilterButton")->isChecked());
     }},
    {"CtrlAltHSwitchesTheGridsHexDigits", Qt::Key_H, kCtrl | kAlt, Focus::Tree, nullptr,
     [](Keys& k) {
       ASSERT_FALSE(HexMode);
       k.ui.ExpectMessage("Hexmode for channel grid activated!");
     },
     [](Keys&) { EXPECT_TRUE(HexMode); }},
    {"CtrlAltKAsksBeforeTheKitMode", Qt::Key_K, kCtrl | kAlt, Focus::Tree, nullptr,
     [](Keys& k) { k.ui.ExpectQuestion(platform::Answer::No, Text(3020100)); },
     [](Keys&) { EXPECT_FALSE(GetActAsKitSystem()); }},
    {"CtrlAltPShowsTheSpecSheet", Qt::Key_P, kCtrl | kAlt, Focus::Tree, "Simkart",
     [](Keys& k) { k.ui.ExpectMessage("Permanentfile not found!"); }, [](Keys&) {}},
    {"CtrlAltSUnlocksSetToValue", Qt::Key_S, kCtrl | kAlt, Focus::Tree, nullptr,
     [](Keys& k) { k.ui.ExpectMessage("Set to value enabled!"); },
     [](Keys&) { EXPECT_TRUE(SetToValueUnlocked); }},
    {"CtrlAltWShowsValuesOfSwitchedOffChannels", Qt::Key_W, kCtrl | kAlt, Focus::Tree, nullptr,
     [](Keys&) { ASSERT_FALSE(ShowAllValues); }, [](Keys&) { EXPECT_TRUE(ShowAllValues); }},
    {"CtrlAltXSwitchesTheDifferenceMode", Qt::Key_X, kCtrl | kAlt, Focus::Tree, nullptr,
     [](Keys& k) {
       ASSERT_FALSE(WriteSettingDifferenceFile);
       k.ui.ExpectMessage("Differenzmodus aktiviert");
     },
     [](Keys&) { EXPECT_TRUE(WriteSettingDifferenceFile); }},
    {"CtrlAltF12TogglesTheRoutingLock", Qt::Key_F12, kCtrl | kAlt, Focus::Tree, nullptr,
     [](Keys& k) { k.ui.ExpectMessage("Changability of logger-routing and CAN-sending toggled!"); }, RoutingToggled},
    {"CtrlAltShiftF10TogglesTheRoutingLock", Qt::Key_F10, kCtrl | kAlt | kShift, Focus::Tree, nullptr,
     [](Keys& k) { k.ui.ExpectMessage("Changability of logger-routing and CAN-sending toggled!"); }, RoutingToggled},
    {"F6RemovesAllSystems", Qt::Key_F6, kNone, Focus::Tree, "Simkart", nullptr, Removed},
    {"F7ZeroSetsTheGridSelection", Qt::Key_F7, kNone, Focus::Grid, "Digital", nullptr,
     [](Keys& k) { EXPECT_EQ(k.modals, std::vector<std::string>{Text(1000306)}); }, true},
    {"F8CalibratesTheGridSelection", Qt::Key_F8, kNone, Focus::Grid, "Digital", nullptr,
     [](Keys& k) { EXPECT_EQ(k.modals, std::vector<std::string>{Text(1000304)}); }, true},
};

INSTANTIATE_TEST_SUITE_P(Table, Keys, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<KeyRow>& info) { return std::string(info.param.name); });

}  // namespace MainWindowKeysTestFile
