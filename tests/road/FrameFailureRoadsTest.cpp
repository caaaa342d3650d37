// The frame's failure roads as a user meets them through the main window:
// a file that is gone, a dialog cancelled, a sibling program or the mail
// program missing, a folder that cannot be made, a drop of more than the
// command takes, a device whose tables cannot be read. Each row is told
// what the program says (its own texts), leaves nothing half done, and the
// program goes on: its log takes further lines and a sound setting file
// still opens afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FirmwareUpdate.h"
#include "app/MainCommands.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TempFolder.h"

namespace FrameFailureRoadsTestFile {

using testsupport::SimLink;

// The fixture setting "Sim Logger": four channels, two tables.
std::string Sound() { return simfix::Ldd("basic.LDD"); }

// The message boxes and questions shown (prompts left out).
std::vector<std::string> Told(const platform::ScriptedUi& ui) {
  std::vector<std::string> shown;
  for (const auto& s : ui.History())
    if (!s.prompt) shown.push_back(s.text);
  return shown;
}

// Every file below `folder` with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file()) files[it->path().string()] = testsupport::ReadFile(it->path().string());
  return files;
}

// A stand-in for the desktop's mail program ("xdg-email" first on the
// search path) that notes each call in a file; or, `present` false, a
// search path of one empty folder, so that no mail program of the machine
// is found either.
class MailProgram {
 public:
  explicit MailProgram(bool present)
      : path_("PATH", (present ? folder_.File("bin") + ":/usr/bin:/bin" : folder_.File("empty")).c_str()) {
    std::filesystem::create_directories(folder_.File("bin"));
    std::filesystem::create_directories(folder_.File("empty"));
    WriteBytes(folder_.File("bin/xdg-email"), "#!/bin/sh\necho called >> '" + folder_.File("calls") + "'\n");
    std::filesystem::permissions(folder_.File("bin/xdg-email"), std::filesystem::perms::owner_all);
  }
  bool Called() const { return std::filesystem::exists(folder_.File("calls")); }

 private:
  TempFolder folder_;
  ScopedEnv path_;
};

// A key command as the user types it on the main window.
void TypeKey(testsupport::ProgramWindow& program, const QKeySequence& key) {
  program.Main().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program.Main()));
  QWidget* focus = QApplication::focusWidget();
  QTest::keySequence(focus && focus->window() == &program.Main() ? focus : &program.Main(), key);
}

// Files dropped together onto the main window, or onto the tree item
// `onto`.
void DropOnWindow(testsupport::ProgramWindow& program, const std::vector<std::string>& names,
                  QTreeWidgetItem* onto = nullptr) {
  QWidget* target = &program.Main();
  QPoint at(5, 5);
  if (onto) {
    QTreeWidget* tree = program.Main().LoggerTree();
    tree->scrollToItem(onto);
    target = tree->viewport();
    at = tree->visualItemRect(onto).center();
  }
  road::DropFiles(target, at, names);
}

// What a row works with.
struct Scene {
  testsupport::ProgramWindow& program;
  TempFolder& own;  // files of the row's own, outside the program's folders
};

struct Row {
  const char* name;
  SimLink link = SimLink::None;
  // Lines of the program settings, given the row's own folder.
  std::function<std::string(const TempFolder& own)> ini;
  std::function<void(loggersim::LoggerSim&)> simReady;
  // The user's steps (the scripted answers set first).
  std::function<void(Scene&)> steps;
  // What the user is told, in the program's own words, in order.
  std::function<std::vector<std::string>(Scene&)> told;
  // Nothing half done, nothing lost.
  std::function<void(Scene&)> holds;
  // A message the program shows while it finds the logger (part of it).
  const char* toldAtStart = nullptr;
};

std::vector<Row> Rows() {
  return {
      // A recent file that is gone opens nothing: "File %1 not found!".
      {"a recent file that is gone", SimLink::None,
       [](const TempFolder& own) {
         return "[FileHistory]\r\n1=" + platform::PathToText(own.File("Gone.LDD")) + "\r\n";
       },
       {},
       [](Scene& r) {
         r.program.Ui().ExpectMessage("not found");
         road::ClickMenuBar(&r.program.Main(),
                            {"&File", "Recent &files", "&1 " + QString::fromStdString(r.own.File("Gone.LDD"))});
       },
       [](Scene& r) {
         return std::vector<std::string>{"File " + platform::PathToText(r.own.File("Gone.LDD")) + " not found!"};
       },
       [](Scene& r) {
         EXPECT_TRUE(road::FileLoggers(r.program).empty());
         EXPECT_FALSE(std::filesystem::exists(r.own.File("Gone.LDD")));
       }},
      // The open dialog cancelled: nothing opens, the folder it started in
      // is not stored.
      {"Load logger from file, cancelled", SimLink::None, {}, {},
       [](Scene& r) {
         const std::string folder = GetLoadSettingPath();
         r.program.Ui().ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt, "Open");
         road::ClickMenuBar(&r.program.Main(), {"&File", "&Load logger from file"});
         EXPECT_EQ(GetLoadSettingPath(), folder);
       },
       [](Scene&) { return std::vector<std::string>{}; },
       [](Scene& r) { EXPECT_TRUE(road::FileLoggers(r.program).empty()); }},
      // The save dialog cancelled: no file, no history entry, the folder is
      // not stored.
      {"Save logger to file, cancelled", SimLink::Tcp, {}, {},
       [](Scene& r) {
         road::ClickItem(r.program.Main().LoggerTree(), r.program.Item("Simkart"));
         const std::string folder = GetSaveSettingPath();
         r.program.Ui().ExpectPrompt(platform::PromptKind::SaveFile, std::nullopt);
         road::ClickMenuBar(&r.program.Main(), {"&File", "&Save logger to file"});
         EXPECT_EQ(GetSaveSettingPath(), folder);
       },
       [](Scene&) { return std::vector<std::string>{}; },
       [](Scene& r) { EXPECT_TRUE(r.program.Main().Commands().Files.FileHistoryList.empty()); }},
      // Save logger to file with nothing selected in the tree: "Select a
      // logger or a setting in the tree first!", and no dialog opens.
      {"Save logger to file, nothing selected", SimLink::None, {}, {},
       [](Scene& r) {
         r.program.Ui().ExpectMessage("Select a logger");
         road::ClickMenuBar(&r.program.Main(), {"&File", "&Save logger to file"});
       },
       [](Scene&) { return std::vector<std::string>{"Select a logger or a setting in the tree first!"}; },
       [](Scene& r) { EXPECT_TRUE(r.program.Main().Commands().Files.FileHistoryList.empty()); }},
      // Save whole system: the prefix given, the folder dialog cancelled:
      // no file is written and nothing is asked.
      {"Save whole system, the folder cancelled", SimLink::Tcp, {}, {},
       [](Scene& r) {
         road::ClickItem(r.program.Main().LoggerTree(), r.program.Item("Simkart"));
         r.program.Ui().ExpectPrompt(platform::PromptKind::Text, "Run");
         r.program.Ui().ExpectPrompt(platform::PromptKind::Folder, std::nullopt);
         road::ClickMenuBar(&r.program.Main(), {"&File", "Save whole system"});
       },
       [](Scene&) { return std::vector<std::string>{}; },
       [](Scene& r) {
         for (const auto& [path, bytes] : FilesUnder(r.program.Home().Path("")))
           EXPECT_EQ(path.find("Run - "), std::string::npos) << path;
       }},
      // Load measurement/calibration without the chooser library Gorvin:
      // "File Gorvin.DLL missing!", and nothing opens.
      {"load measurement without Gorvin", SimLink::None, {}, {},
       [](Scene& r) {
         r.program.Main().Commands().Siblings.Hooks().ChooseMeasurementsEntry = [] { return nullptr; };
         r.program.Ui().ExpectMessage("Gorvin");
         road::ClickMenuBar(&r.program.Main(), {"&File", "Load &measurement/calibration"});
       },
       [](Scene&) { return std::vector<std::string>{"File Gorvin.DLL missing!"}; },
       [](Scene& r) { EXPECT_TRUE(road::FileLoggers(r.program).empty()); }},
      // The mail folder cannot be made (a file stands in its place): "Error
      // creating directory <system folder>Mail !", and nothing is mailed.
      {"support mail, its folder cannot be made", SimLink::None, {}, {},
       [](Scene& r) {
         WriteBytes(Translator->SystemPath() + "Mail", "a file, no folder");
         r.program.Ui().ExpectMessage("Error creating directory");
         MailProgram mail(true);
         road::ClickMenuBar(&r.program.Main(), {"&Help", "&Send supportmail to Zorq"});
         road::Settle();
         EXPECT_FALSE(mail.Called());
       },
       [](Scene&) {
         return std::vector<std::string>{"Error creating directory " + platform::PathToText(Translator->SystemPath()) +
                                         "Mail !"};
       },
       [](Scene&) { EXPECT_EQ(testsupport::ReadFile(Translator->SystemPath() + "Mail"), "a file, no folder"); }},
      // No mail program: the mail goes nowhere and nothing is said.
      {"support mail without a mail program", SimLink::None, {}, {},
       [](Scene& r) {
         MailProgram none(false);
         road::ClickMenuBar(&r.program.Main(), {"&Help", "&Send supportmail to Zorq"});
         road::Settle();
         EXPECT_FALSE(none.Called());
       },
       [](Scene&) { return std::vector<std::string>{}; },
       {}},
      // A wrong password typed for "Make current setting permanent": "Wrong
      // password!", and the protected function does not run (nothing more
      // is asked or sent).
      {"store permanent with a wrong password", SimLink::Tcp, {}, {},
       [](Scene& r) {
         road::ClickItem(r.program.Main().LoggerTree(), r.program.Item("Simkart"));
         r.program.Ui().ExpectMessage("Wrong password");
         road::WhenShown hand(road::Fits([](QWidget* w) { return w->windowTitle() == "Store setting password"; },
                                         "the password window"),
                              [](QWidget* w) {
                                QLineEdit* field = w->findChild<QLineEdit*>();
                                ASSERT_NE(field, nullptr);
                                QTest::keyClicks(field, "wrong");
                                QTest::keyClick(field, Qt::Key_Return);
                              });
         road::ClickMenuBar(&r.program.Main(), {"&Device", "Make current setting permanent"});
         hand.Wait();
       },
       [](Scene&) { return std::vector<std::string>{"Wrong password!"}; },
       {}},
      // Ctrl+Alt+P for a logger without its permanent file ("P_" + name +
      // ".HED" in the data folder): "Permanentfile not found!".
      {"spec sheet without the permanent file", SimLink::Tcp, {}, {},
       [](Scene& r) {
         road::ClickItem(r.program.Main().LoggerTree(), r.program.Item("Simkart"));
         r.program.Ui().ExpectMessage("Permanentfile");
         TypeKey(r.program, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
       },
       [](Scene&) { return std::vector<std::string>{"Permanentfile not found!"}; },
       {}},
      // Ctrl+Alt+Shift+U, Yes, without Fetchora beside the program (an
      // installed program folder of the row's own, without it): nothing
      // starts and nothing more is asked.
      {"update check without Fetchora", SimLink::None, {}, {},
       [](Scene& r) {
         std::filesystem::create_directories(r.own.File("programs"));
         r.program.Main().Commands().Siblings.Hooks().ProgramFolder = [folder = r.own.File("programs/")] { return folder; };
         r.program.Ui().ExpectQuestion(platform::Answer::Yes, "updates");
         TypeKey(r.program, QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_U));
       },
       [](Scene&) { return std::vector<std::string>{"Check the internet for updates of the Telvano programs now?"}; },
       {}},
      // The same with a Fetchora that cannot be started (a file without the
      // right to run it): the reason is shown in the system's words
      // ("Permission denied") and the program goes on.
      {"update check, Fetchora cannot be started", SimLink::None, {}, {},
       [](Scene& r) {
         std::filesystem::create_directories(r.own.File("programs"));
         WriteBytes(r.own.File("programs/Fetchora"), "no program");
         std::filesystem::permissions(r.own.File("programs/Fetchora"),
                                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
         r.program.Main().Commands().Siblings.Hooks().ProgramFolder = [folder = r.own.File("programs/")] {
           return folder;
         };
         r.program.Ui().ExpectQuestion(platform::Answer::Yes, "updates").ExpectMessage("Permission denied");
         TypeKey(r.program, QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_U));
       },
       [](Scene&) {
         return std::vector<std::string>{"Check the internet for updates of the Telvano programs now?",
                                         "Permission denied"};
       },
       {}},
      // Two download folders dropped at once: "Please drop only one
      // .DL-folder at a time!", once, and neither is decompressed.
      {"two download folders dropped", SimLink::None, {}, {},
       [](Scene& r) {
         for (const char* f : {"One.DL", "Two.DL"}) {
           std::filesystem::create_directories(r.own.File(f));
           WriteBytes(r.own.File(std::string(f) + "/DATA.000"), "raw");
         }
         r.program.Ui().ExpectMessage("drop only one");
         DropOnWindow(r.program, {r.own.File("One.DL"), r.own.File("Two.DL")});
       },
       [](Scene&) { return std::vector<std::string>{"Please drop only one .DL-folder at a time!"}; },
       [](Scene& r) {
         EXPECT_EQ(FilesUnder(r.own.Path()).size(), 2u);
         for (QWidget* w : QApplication::topLevelWidgets())
           EXPECT_FALSE(w->isVisible() && w->objectName() == "fManualDecompress");
       }},
      // Two table files dropped at once: "Please drop only one table file at
      // a time!", once.
      {"two table files dropped", SimLink::None, {}, {},
       [](Scene& r) {
         for (const char* f : {"One.TBL", "Two.TBL"}) WriteBytes(r.own.File(f), "[400]\r\n1=One\r\n");
         r.program.Ui().ExpectMessage("drop only one");
         DropOnWindow(r.program, {r.own.File("One.TBL"), r.own.File("Two.TBL")});
       },
       [](Scene&) { return std::vector<std::string>{"Please drop only one table file at a time!"}; },
       {}},
      // A table file dropped on the device's tables branch, whose tables
      // all have names: "There is no empty table in this branch to take the
      // table file!", and no table changes.
      {"a table file dropped on a branch without an empty table", SimLink::Tcp, {}, {},
       [](Scene& r) {
         WriteBytes(r.own.File("Gear.TBL"), "[400]\r\n1=10,4,10,Gear,0,0,,\r\n2=0,1,2,3,\r\n");
         // The branch of the tables themselves, below the logger's "Tables".
         QTreeWidgetItem* tables = r.program.FindItem([](QTreeWidgetItem* i) {
           return i->text(0) == "Tables" && i->parent() && i->parent()->text(0) == "Tables";
         });
         ASSERT_NE(tables, nullptr) << road::TreeShown(r.program);
         r.program.Ui().ExpectMessage("no empty table");
         DropOnWindow(r.program, {r.own.File("Gear.TBL")}, tables);
       },
       [](Scene&) {
         return std::vector<std::string>{"There is no empty table in this branch to take the table file!"};
       },
       [](Scene& r) { EXPECT_FALSE(r.program.Start().ApplyEnabled); }},
      // An empty coded file chosen for "Send dealer setting to device": it
      // cannot be decoded ("Error decoding coded setting file!"), so the
      // check of the device refuses it ("Coded dealer setting file does not
      // fit to device!"), and the device keeps its dealer setting.
      {"an empty coded dealer setting file", SimLink::Tcp, {}, {},
       [](Scene& r) {
         WriteBytes(r.own.File("Dealer.CSF"), "");
         road::ClickItem(r.program.Main().LoggerTree(), r.program.Item("Simkart"));
         r.program.Ui().ExpectPrompt(platform::PromptKind::OpenFile, r.own.File("Dealer.CSF"));
         r.program.Ui().ExpectMessage("Error decoding").ExpectMessage("does not fit");
         road::ClickMenuBar(&r.program.Main(), {"&Device", "Send dealer setting to device"});
       },
       [](Scene&) {
         return std::vector<std::string>{"Error decoding coded setting file!",
                                         "Coded dealer setting file does not fit to device!"};
       },
       [](Scene& r) { EXPECT_EQ(r.program.Sim().Logger(0).DealerText(), ""); }},
      // Device > Update Firmware > Browse without Harnock beside the
      // program (a program folder of the row's own, without it): nothing
      // happens (no backup, no file asked, no question).
      {"firmware update without Harnock", SimLink::Pty, {}, {},
       [](Scene& r) {
         std::filesystem::create_directories(r.own.File("programs"));
         r.program.Main().Commands().Firmware.Hooks().ProgramFolder = [folder = r.own.File("programs/")] { return folder; };
         road::ClickItem(r.program.Main().LoggerTree(), r.program.Item("Simkart"));
         road::ClickMenuBar(&r.program.Main(), {"&Device", "Update Firmware", "Browse"});
       },
       [](Scene&) { return std::vector<std::string>{}; },
       [](Scene& r) {
         EXPECT_FALSE(std::filesystem::exists(r.program.DataFolder() + "LDDFiles/11h00001A2B_RS.LDD"));
         EXPECT_TRUE(road::FileLoggers(r.program).empty());
       }},
      // Device > Language > Spanish, for which the program folder holds no
      // language file: the English file is used, nothing is said, and the
      // menus keep their English texts (the following steps use them).
      {"a language without its file", SimLink::None, {}, {},
       [](Scene& r) { road::ClickMenuBar(&r.program.Main(), {"&Device", "&Language", "&Spanish"}); },
       [](Scene&) { return std::vector<std::string>{}; },
       [](Scene& r) {
         QMenuBar* bar = r.program.Main().findChild<QMenuBar*>();
         ASSERT_NE(bar, nullptr);
         for (const char* title : {"&File", "&System", "&View", "&Device", "&Help"})
           EXPECT_NE(road::ActionOf(bar, title), nullptr) << title;
       }},
      // Device > Update Firmware > the history's entry of a firmware file
      // deleted since the program started: the file is asked for again, and
      // Cancel ends the command before anything is flashed. (Harnock, outside
      // the suite, is a file of the row's own program folder whose version
      // note says 3.0.1, not below the minimum 3.0.1.6.)
      {"a firmware file of the history that is gone", SimLink::Pty,
       [](const TempFolder& own) {
         // The history keeps only files that exist when the program starts.
         WriteBytes(own.File("Old.hex"), ":00000001FF\r\n");
         return "[UpdateFileHistory]\r\n1=" + platform::PathToText(own.File("Old.hex")) + "\r\n";
       },
       {},
       [](Scene& r) {
         std::filesystem::create_directories(r.own.File("programs"));
         WriteBytes(r.own.File("programs/Harnock.Exe"), "not run");
         TFirmwareUpdateHooks& h = r.program.Main().Commands().Firmware.Hooks();
         h.ProgramFolder = [folder = r.own.File("programs/")] { return folder; };
         h.ProgramVersion = [](const std::string&) { return std::optional<std::string>("3.0.1"); };
         auto runs = std::make_shared<int>(0);
         h.Run = [runs](const std::string&, const std::vector<std::string>&) {
           ++*runs;
           return platform::ProcessResult{};
         };
         std::filesystem::remove(r.own.File("Old.hex"));
         road::ClickItem(r.program.Main().LoggerTree(), r.program.Item("Simkart"));
         r.program.Ui().ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt, "Firmware update");
         road::ClickMenuBar(&r.program.Main(),
                            {"&Device", "Update Firmware", "&1 " + QString::fromStdString(r.own.File("Old.hex"))});
         EXPECT_EQ(*runs, 0);
       },
       [](Scene&) { return std::vector<std::string>{}; },
       [](Scene& r) {
         EXPECT_EQ(r.program.Main().Commands().Files.UpdateFileHistoryList,
                   std::vector<std::string>{platform::PathToText(r.own.File("Old.hex"))});
       }},
  };
}

// The device's tables cannot be read (it refuses "TR"): the search says
// so ("A device could not be read. Code 0x11"), and saving the logger asks
// "The tables could not all be read. Save the setting anyway?"; No writes
// no file, and the file still joins the history.
Row TablesUnreadable() {
  return {"Save logger to file, tables unreadable, No", SimLink::Tcp, {},
       [](loggersim::LoggerSim& sim) {
         // Table 0 is one whose content the program reads separately (type
         // bit 10h).
         sim.Logger(0).EditSetting([](loggersim::SettingStore& s) { s.SetField("400", "1", 4, "10"); });
         sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "TR", 0, -1, 0});
       },
       [](Scene& r) {
         road::ClickItem(r.program.Main().LoggerTree(), r.program.Item("Simkart"));
         r.program.Ui().ExpectPrompt(platform::PromptKind::SaveFile, r.own.File("Kept.LDD"));
         r.program.Ui().ExpectQuestion(platform::Answer::No, "tables");
         road::ClickMenuBar(&r.program.Main(), {"&File", "&Save logger to file"});
       },
       [](Scene&) {
         return std::vector<std::string>{"The tables could not all be read. Save the setting anyway?"};
       },
       [](Scene& r) {
         EXPECT_FALSE(std::filesystem::exists(r.own.File("Kept.LDD")));
         EXPECT_EQ(r.program.Main().Commands().Files.FileHistoryList,
                   std::vector<std::string>{r.own.File("Kept.LDD")});
       },
       "could not be read"};
}

// One row through the real window against the simulated logger; then the
// program goes on: Device, "&Poll communication port(s)" twice logs its
// switch again, and a sound setting file opens as a file logger.
void RunRow(const Row& row) {
  {
    SCOPED_TRACE(row.name);
    LogCapture log;
    TempFolder own;
    testsupport::ProgramWindowOptions options;
    options.Link = row.link;
    if (row.ini) options.ExtraIni = row.ini(own);
    options.SimReady = row.simReady;
    testsupport::ProgramWindow program(options);
    if (row.toldAtStart) program.Ui().ExpectMessage(row.toldAtStart);
    if (row.link != SimLink::None) {
      ASSERT_TRUE(program.WaitForLogger());
    } else {
      ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
    }
    const std::string deviceBefore = row.link != SimLink::None ? program.Sim().Logger(0).SettingText() : "";
    const std::size_t toldBefore = Told(program.Ui()).size();
    Scene run{program, own};

    row.steps(run);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Ui().Pending() == 0; }))
        << program.Ui().Pending() << " scripted answers left";
    road::Settle();
    std::vector<std::string> told = Told(program.Ui());
    told.erase(told.begin(), told.begin() + static_cast<std::ptrdiff_t>(toldBefore));
    EXPECT_EQ(told, row.told(run));
    EXPECT_EQ(program.Unexpected(), "");
    if (row.holds) row.holds(run);
    if (row.link != SimLink::None) {
      EXPECT_EQ(program.Sim().Logger(0).SettingText(), deviceBefore);
    }

    const std::string off = "ThreadButtonClick Deactivate";
    const auto offLines = [&] {
      const std::vector<std::string> lines = log.Lines();
      return std::count(lines.begin(), lines.end(), off);
    };
    const auto offBefore = offLines();
    road::ClickMenuBar(&program.Main(), {"&Device", "&Poll communication port(s)"});
    road::ClickMenuBar(&program.Main(), {"&Device", "&Poll communication port(s)"});
    road::Settle();
    EXPECT_EQ(offLines(), offBefore + 1);
    const std::size_t fileLoggers = road::FileLoggers(program).size();
    const std::string kart = own.File("Kart.LDD");
    WriteBytes(kart, Sound());
    program.Ui().ExpectPrompt(platform::PromptKind::OpenFile, kart, "Open");
    road::ClickMenuBar(&program.Main(), {"&File", "&Load logger from file"});
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return road::FileLoggers(program).size() == fileLoggers + 1; }));
    EXPECT_EQ(road::FileLoggers(program).back(), (std::vector<std::string>{"Speed", "Rpm", "Temp", "Flag"}));
    EXPECT_EQ(program.Unexpected(), "");
  }
}

TEST(FrameFailureRoads, EachFailureIsToldAsTheProgramSaysAndTheProgramGoesOn) {
  for (const Row& row : Rows()) RunRow(row);
  // The fault: the device's list of tables had not been read, so the
  // program held none and saved the file without them, asking nothing.
  RunRow(TablesUnreadable());
}

}  // namespace FrameFailureRoadsTestFile
