// Damaged files opened through the real window are told once, and nothing
// else changes: a setting file that lacks its end or its checksum opens as
// far as it can be read and the user learns, in one box, which file is
// damaged and what it lacks; a file that is no setting is refused in one
// box; a file that is no board leaves the board as it was, with one box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "comm/LoggerSystemCollection.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "gauges/AbGraphicControl.h"
#include "platform/PathNames.h"
#include "settings/Channels.h"
#include "settings/SettingTextWriter.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Workbook.h"

namespace DamagedFilesRoadTestFile {

using testsupport::SimLink;

// The fixture setting: four channels ([300] Speed, [301] Rpm, [302] Temp,
// [303] Flag), two tables, and its checksum line "AA3D" at the end.
std::string Sound() { return simfix::Ldd("basic.LDD"); }

// Bytes of no text (0x80 and above, so no line end among them), the same
// on every run.
std::string NoiseBytes(std::size_t count) {
  std::string bytes;
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    x = x * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(0x80 | ((x >> 16) & 0x7F)));
  }
  return bytes;
}

std::string UpTo(const std::string& text, const std::string& mark, std::size_t extra = 0) {
  const std::size_t at = text.find(mark);
  EXPECT_NE(at, std::string::npos) << mark;
  return text.substr(0, at + extra);
}

// The names of the file logger's channels, in order; "<none>" without one.
std::vector<std::string> FileLoggerChannels(testsupport::ProgramWindow& program) {
  const auto loggers = road::FileLoggers(program);
  return loggers.empty() ? std::vector<std::string>{"<none>"} : loggers.front();
}

// The dialogs shown that were no prompt, but for the first `skip` of them
// (a road's own questions).
std::vector<std::string> Told(const platform::ScriptedUi& ui, std::size_t skip = 0) {
  std::vector<std::string> shown;
  for (const auto& s : ui.History())
    if (!s.prompt) shown.push_back(s.text);
  shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(std::min(skip, shown.size())));
  return shown;
}

struct SettingCase {
  const char* name;
  std::string text;
  // The one message, as worked out from the file; the path stands for "%".
  std::string message;
  // The channels the tolerant reading gives; empty: no file logger.
  std::vector<std::string> channels;
};

std::string WithPath(std::string message, const std::string& path) {
  if (const auto at = message.find('%'); at != std::string::npos) message.replace(at, 1, path);
  return message;
}

const char* const kAfterDamage = ".\rWhat could be read is shown; check it before you send it to a logger.";

std::vector<SettingCase> SettingCases() {
  const std::string sound = Sound();
  std::string wrongSum = sound;
  wrongSum.replace(wrongSum.size() - 4, 4, "AA3E");
  return {
      // Cut inside the name line of [302]: a value counts with its comma
      // only, so the channel keeps the name of a cleared one.
      {"cut in a channel line", UpTo(sound, "4=Temp", 4),
       std::string("The setting file % is damaged: it ends in the middle of a line of section [302] and its checksum "
                   "line is missing") + kAfterDamage,
       {"Speed", "Rpm", "unknown "}},
      // Without interfaces, cut as above.
      {"cut, without interfaces", UpTo(sound.substr(sound.find("[200]")), "4=Temp", 4),
       std::string("The setting file % is damaged: it ends in the middle of a line of section [302] and its checksum "
                   "line is missing") +
           kAfterDamage,
       {"Speed", "Rpm", "unknown "}},
      // Cut just after a whole line: only the checksum line says it.
      {"cut after a line", UpTo(sound, "[303]"),
       std::string("The setting file % is damaged: its checksum line is missing") + kAfterDamage,
       {"Speed", "Rpm", "Temp"}},
      // Noise after the header of [302]: that channel is there, cleared.
      {"random bytes after a valid start", UpTo(sound, "[302]\r\n", 7) + NoiseBytes(300),
       std::string("The setting file % is damaged: it holds bytes that are no setting text after section [302] and "
                   "its checksum line is missing") +
           kAfterDamage,
       {"Speed", "Rpm", "unknown "}},
      {"checksum that does not fit", wrongSum,
       std::string("The setting file % is damaged: its checksum does not fit its content (it was changed after it "
                   "was saved)") +
           kAfterDamage,
       {"Speed", "Rpm", "Temp", "Flag"}},
      // Not a setting at all: one box, and nothing opens.
      {"no setting", NoiseBytes(500), "Can not load file %!\rIt is not a setting file.", {}},
      {"empty", "", "Can not load file %!\rIt is not a setting file.", {}},
  };
}

TEST(DamagedFiles, ASettingFileIsToldOnceAndReadAsFarAsItGoes) {
  for (const SettingCase& c : SettingCases()) {
    SCOPED_TRACE(c.name);
    testsupport::ProgramWindowOptions options;
    options.Link = SimLink::None;
    testsupport::ProgramWindow program(options);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
    const std::string file = program.Home().Path("Kart.LDD");
    testsupport::WriteFile(file, c.text);
    platform::ScriptedUi& ui = program.Ui();
    ui.ExpectPrompt(platform::PromptKind::OpenFile, file, "Open");
    ui.ExpectMessage(c.channels.empty() ? "Can not load file" : "is damaged");
    road::ClickMenuBar(&program.Main(), {"&File", "&Load logger from file"});
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return ui.Pending() == 0; }));
    if (!c.channels.empty()) {
      ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Item("Sim Logger") != nullptr; }));
      // The user looks at the logger and its channels: nothing is told again.
      road::ClickItem(program.Main().LoggerTree(), program.Item("Sim Logger"));
      if (QTreeWidgetItem* first = program.Item("01 ")) road::ClickItem(program.Main().LoggerTree(), first);
      // Saved under another name: nothing is told again.
      const std::string copy = program.Home().Path("Copy.LDD");
      ui.ExpectPrompt(platform::PromptKind::SaveFile, copy, "Save");
      road::ClickItem(program.Main().LoggerTree(), program.Item("Sim Logger"));
      road::ClickMenuBar(&program.Main(), {"&File", "&Save logger to file"});
      EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return std::filesystem::is_regular_file(copy); }));
      // Opened once more from the menu: it is open already.
      ui.ExpectPrompt(platform::PromptKind::OpenFile, file, "Open");
      road::ClickMenuBar(&program.Main(), {"&File", "&Load logger from file"});
      testsupport::ProcessEventsUntil([] { return false; }, 200);
    }
    EXPECT_EQ(Told(ui), std::vector<std::string>{WithPath(c.message, file)});
    EXPECT_EQ(FileLoggerChannels(program), c.channels.empty() ? std::vector<std::string>{"<none>"} : c.channels);
    // The file stays as it was.
    EXPECT_EQ(testsupport::ReadFile(file), c.text);
    EXPECT_EQ(program.Unexpected(), "");
  }
}

// A sound file, as the program saves it, opens without a word.
TEST(DamagedFiles, ASoundSettingFileOpensWithoutAMessage) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  const std::string file = program.Home().Path("Kart.LDD");
  testsupport::WriteFile(file, Sound());
  program.Ui().ExpectPrompt(platform::PromptKind::OpenFile, file, "Open");
  road::ClickMenuBar(&program.Main(), {"&File", "&Load logger from file"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Item("Sim Logger") != nullptr; }));
  EXPECT_EQ(FileLoggerChannels(program), (std::vector<std::string>{"Speed", "Rpm", "Temp", "Flag"}));
  EXPECT_EQ(program.Unexpected(), "");
}

// The board's instruments on its panel.
int Instruments(QWidget* board) {
  auto* panel = board->findChild<QWidget*>("Panel");
  return panel ? static_cast<int>(panel->findChildren<TAbGraphicControl*>(Qt::FindDirectChildrenOnly).size()) : -1;
}

TEST(DamagedFiles, AFileThatIsNoBoardIsToldAndTheBoardStaysAsItWas) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::Tcp;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));
  const std::string good = program.Home().Path("Good.BRD");
  testsupport::WriteFile(good,
                         "[0]\r\nInstrumentType=10\r\nPosition=16,160,32,96\r\nDrawNames=1\r\nChannel1=Speed,1\r\n\r\n"
                         "[WINDOW]\r\nLeft=10\r\nTop=10\r\nWidth=600\r\nHeight=400\r\n\r\n");
  struct BoardCase {
    const char* name;
    std::string text;
  } cases[] = {
      {"Random.BRD", NoiseBytes(400)},
      {"Empty.BRD", ""},
      // An ini file, but of no known instrument and without a window.
      {"Absurd.BRD", "[0]\r\nInstrumentType=77\r\nPosition=1,2,3,4\r\n[Values]\r\nA=1\r\n"},
      // A setting file chosen by mistake.
      {"Kart.BRD", Sound()},
  };
  auto& ui = program.Ui();
  ui.ExpectPrompt(platform::PromptKind::OpenFile, good);
  for (const BoardCase& c : cases) {
    testsupport::WriteFile(program.Home().Path(c.name), c.text);
    ui.ExpectPrompt(platform::PromptKind::OpenFile, program.Home().Path(c.name));
    ui.ExpectMessage("is not a board file");
  }
  std::vector<int> counts;
  std::vector<QString> titles;
  road::WhenShown board(road::Named("fInstrumentBoard"), [&](QWidget* w) {
    road::ClickMenuBar(w, {"&File", "&Load"});
    counts.push_back(Instruments(w));
    titles.push_back(w->windowTitle());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      road::ClickMenuBar(w, {"&File", "&Load"});
      counts.push_back(Instruments(w));
      titles.push_back(w->windowTitle());
    }
    w->close();
  });
  road::ClickMenuBar(&program.Main(), {"&View", "Software-Dashboard", "Create &New"});
  ASSERT_TRUE(board.Done());
  EXPECT_EQ(counts, std::vector<int>(std::size(cases) + 1, 1));
  ASSERT_EQ(titles.size(), std::size(cases) + 1);
  EXPECT_TRUE(titles.front().contains("Good")) << titles.front().toStdString();
  for (const QString& t : titles) EXPECT_EQ(t, titles.front());
  std::vector<std::string> expected;
  for (const BoardCase& c : cases) expected.push_back("The file " + program.Home().Path(c.name) + " is not a board file!");
  EXPECT_EQ(Told(ui), expected);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

// ---------------------------------------------------------------------------
// The side roads that read a setting file into a logger or onto a device.

// The Simkart logger as the program saves it (ending in its checksum line),
// its first channel named `first`.
std::string SimkartFile(const std::string& first) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("300", "4", 0, first);
  std::string text = s.PartText(0);
  AppendSettingChecksum(text);
  return text;
}

// What the program holds of the device logger "Simkart".
struct Held {
  std::string name;
  int address = -1;
  std::vector<std::string> channels;
  bool marked = false;
  bool operator==(const Held&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Held& h) {
  out << h.name << " at " << h.address << (h.marked ? " marked" : "") << ":";
  for (const auto& c : h.channels) out << " " << c;
  return out;
}

Held DeviceLoggerHeld(testsupport::ProgramWindow& program) {
  Held held;
  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  if (!systems) return held;
  auto lock = systems->Lock();
  for (int s = 1; s <= systems->Count(); ++s) {
    TLoggerSystem* system = systems->GetLoggerSystem(s);
    for (int i = 1; system && i <= system->LoggerAnzahl(); ++i) {
      TBasicLogger* l = system->GetLogger(i);
      if (!l || l->Connected() != TConnected::Via_Comm) continue;
      held.name = l->LoggerName();
      held.address = l->LoggerAdresse();
      held.marked = l->Setting.SettingChanged;
      for (int c = 0; l->Channels() && c < l->Channels()->Count(); ++c)
        held.channels.push_back((*l->Channels())[c]->Data.Name.Name.str());
    }
  }
  return held;
}

// One damaged file: its text and the damage in the user's words (what
// follows "is damaged: "); empty for a file that is no setting.
struct Damage {
  const char* name;
  std::string text;
  std::string damage;
};

std::vector<Damage> Damages() {
  const std::string sound = SimkartFile("Velo");
  std::string wrongSum = sound;
  wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
  return {
      {"cut in a line of [302]", UpTo(sound, "4=Temp", 4),
       "it ends in the middle of a line of section [302] and its checksum line is missing"},
      {"without its checksum line", sound.substr(0, sound.size() - 4), "its checksum line is missing"},
      {"a checksum that does not fit", wrongSum,
       "its checksum does not fit its content (it was changed after it was saved)"},
      {"random bytes", NoiseBytes(500), ""},
  };
}

// A road that reads a setting file: how a user takes it with `file`
// (the program window's scripted answers set before), and whether it
// goes to the device (then the user is asked before a damaged file is
// sent, and answers No here).
struct Road {
  const char* name;
  bool device;
  // Lines of the program settings, given where the file lies.
  std::function<std::string(const std::string& file)> ini;
  // The file's place in the program's home when the road does not ask for
  // it (empty: a folder of the test's own).
  std::string place;
  // `told` scripts the answer to what the file makes the program say,
  // after the road's own dialogs.
  std::function<void(testsupport::ProgramWindow&, const std::string& file, const std::function<void()>& told)> take;
  // Dialogs of the road itself before the file is read.
  std::size_t ownDialogs = 0;
};

const char* const kOpenedDamaged = "\rWhat could be read is shown; check it before you send it to a logger.";

std::vector<Road> Roads() {
  return {
      {"File > Load logger from file", false, {}, "",
       [](testsupport::ProgramWindow& p, const std::string& file, const std::function<void()>& told) {
         p.Ui().ExpectPrompt(platform::PromptKind::OpenFile, file, "Open");
         told();
         road::ClickMenuBar(&p.Main(), {"&File", "&Load logger from file"});
       }},
      {"File > Recent files", false,
       [](const std::string& file) { return "[FileHistory]\r\n1=" + platform::PathToText(file) + "\r\n"; }, "",
       [](testsupport::ProgramWindow& p, const std::string& file, const std::function<void()>& told) {
         told();
         road::ClickMenuBar(&p.Main(), {"&File", "Recent &files", "&1 " + QString::fromStdString(file)});
       }},
      {"A file dropped on the main window", false, {}, "",
       [](testsupport::ProgramWindow& p, const std::string& file, const std::function<void()>& told) {
         told();
         road::DropFiles(&p.Main(), QPoint(5, 5), {file});
       }},
      {"File > Load Standardsystem", false, {}, "",
       [](testsupport::ProgramWindow& p, const std::string& file, const std::function<void()>& told) {
         p.Ui().ExpectPrompt(platform::PromptKind::OpenFile, file, "Standardsystem");
         told();
         road::ClickMenuBar(&p.Main(), {"&File", "Load St&andardsystem"});
       }},
      {"File > Load Sensorlist", false, {}, "system/LddFiles/Sensors.LDD",
       [](testsupport::ProgramWindow& p, const std::string&, const std::function<void()>& told) {
         told();
         road::ClickMenuBar(&p.Main(), {"&File", "L&oad Sensorlist"});
       }},
      {"Load file and send to device", true, [](const std::string&) { return "[Special]\r\nLoadFileAndSendWanted=1\r\n"; },
       "",
       [](testsupport::ProgramWindow& p, const std::string& file, const std::function<void()>& told) {
         road::ClickItem(p.Main().LoggerTree(), p.Item("Simkart"));
         p.Ui().ExpectQuestion(platform::Answer::Yes, "");
         p.Ui().ExpectPrompt(platform::PromptKind::OpenFile, file, "Load setting");
         told();
         road::ClickPopupItem(p.Main().LoggerTree(), p.Item("Simkart"), "&Load file and send to device");
       },
       1},
  };
}

// Every road that reads a setting file, with one table of damaged files:
// the user is told once (a road to the device asks before it sends a
// damaged file, and refuses one that is no setting before the program's
// copy of the logger is touched), nothing reaches the device unconfirmed,
// nothing the program held is lost.
TEST(DamagedFiles, EveryRoadThatReadsASettingFileTellsTheDamageOnceAndSendsNothingUnconfirmed) {
  for (const Road& r : Roads()) {
    for (const Damage& d : Damages()) {
      SCOPED_TRACE(std::string(r.name) + ": " + d.name);
      TempFolder own;
      testsupport::ProgramWindowOptions options;
      options.Link = r.device ? SimLink::Tcp : SimLink::None;
      if (r.ini) options.ExtraIni = r.ini(own.File("Kart.LDD"));
      testsupport::ProgramWindow program(options);
      if (r.device) ASSERT_TRUE(program.WaitForLogger());
      else ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
      const std::string file = r.place.empty() ? own.File("Kart.LDD") : program.Home().Path(r.place);
      std::filesystem::create_directories(std::filesystem::path(file).parent_path());
      testsupport::WriteFile(file, d.text);
      const std::string deviceBefore = r.device ? program.Sim().Logger(0).SettingText() : std::string();
      const Held before = DeviceLoggerHeld(program);
      const std::string path = platform::PathToText(file);
      std::string told;
      std::function<void()> expect;
      if (d.damage.empty()) {
        told = "Can not load file " + path + "!\rIt is not a setting file.";
        expect = [&] { program.Ui().ExpectMessage("It is not a setting file"); };
      } else if (r.device) {
        told = "The setting file " + path + " is damaged: " + d.damage + ".\rSend what could be read to Simkart anyway?";
        expect = [&] { program.Ui().ExpectQuestion(platform::Answer::No, "is damaged"); };
      } else {
        told = "The setting file " + path + " is damaged: " + d.damage + "." + kOpenedDamaged;
        expect = [&] { program.Ui().ExpectMessage("is damaged"); };
      }
      r.take(program, file, expect);
      ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Ui().Pending() == 0; }));
      road::Settle();
      EXPECT_EQ(Told(program.Ui(), r.ownDialogs), std::vector<std::string>{told});
      if (r.device) {
        EXPECT_EQ(program.Sim().Logger(0).SettingText(), deviceBefore);
        EXPECT_EQ(DeviceLoggerHeld(program), before);
        EXPECT_FALSE(program.Start().ApplyEnabled);
        EXPECT_NE(program.Item("01 Speed"), nullptr);
      }
      EXPECT_EQ(testsupport::ReadFile(file), d.text);
      EXPECT_EQ(program.Unexpected(), "");
    }
  }
}

testsupport::ProgramWindowOptions LoadFileAndSendWanted() {
  testsupport::ProgramWindowOptions options;
  options.ExtraIni = "[Special]\r\nLoadFileAndSendWanted=1\r\n";
  return options;
}

// "Load file and send to device" from the popup of "Simkart" with `file`,
// its question answered Yes; `asked` scripts what the file makes the
// program ask then.
void LoadFileAndSend(testsupport::ProgramWindow& program, const std::string& file,
                     const std::function<void()>& asked = {}) {
  QTreeWidget* tree = program.Main().LoggerTree();
  road::ClickItem(tree, program.Item("Simkart"));
  program.Ui().ExpectQuestion(platform::Answer::Yes, "");
  program.Ui().ExpectPrompt(platform::PromptKind::OpenFile, file, "Load setting");
  if (asked) asked();
  road::ClickPopupItem(tree, program.Item("Simkart"), "&Load file and send to device");
}

// "Load file and send to device" with a whole file whose first channel is
// "Velo": sent without a word, and the tree shows the device's new names;
// a file whose checksum does not fit, confirmed by the user, is sent too.
TEST(DamagedFiles, LoadFileAndSendShowsTheSentChannelNamesInTheTree) {
  testsupport::ProgramWindow program(LoadFileAndSendWanted());
  ASSERT_TRUE(program.WaitForLogger());
  auto& ui = program.Ui();
  const std::string good = program.Home().Path("Velo.LDD");
  testsupport::WriteFile(good, SimkartFile("Velo"));
  LoadFileAndSend(program, good);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return ui.Pending() == 0; }));
  EXPECT_EQ(program.Sim().Logger(0).Setting().Field("300", "4", 0), "Velo");
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Item("01 Velo") != nullptr; }, 5000));
  EXPECT_EQ(program.Item("01 Speed"), nullptr);
  EXPECT_EQ(Told(ui, 1), std::vector<std::string>{});

  std::string changed = SimkartFile("Vmax");
  changed.back() = changed.back() == '0' ? '1' : '0';
  const std::string damaged = program.Home().Path("Vmax.LDD");
  testsupport::WriteFile(damaged, changed);
  LoadFileAndSend(program, damaged, [&] { ui.ExpectQuestion(platform::Answer::Yes, "is damaged"); });
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return ui.Pending() == 0; }));
  EXPECT_EQ(program.Sim().Logger(0).Setting().Field("300", "4", 0), "Vmax");
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Item("01 Vmax") != nullptr; }, 5000));
  EXPECT_EQ(program.Item("01 Velo"), nullptr);
  EXPECT_FALSE(program.Start().ApplyEnabled);
  EXPECT_EQ(program.Unexpected(), "");
}

// The question before a damaged file is sent, answered on the program's own
// box with Enter, as a user who reads no further does: No is the default,
// the device keeps its whole setting and the program what it held.
TEST(DamagedFiles, EnterOnTheDamagedFileQuestionSendsNothing) {
  testsupport::ProgramWindow program(LoadFileAndSendWanted());
  ASSERT_TRUE(program.WaitForLogger());
  auto& ui = program.Ui();
  const std::string file = program.Home().Path("Vmax.LDD");
  testsupport::WriteFile(file, UpTo(SimkartFile("Vmax"), "[303]"));
  const std::string deviceBefore = program.Sim().Logger(0).SettingText();
  const Held before = DeviceLoggerHeld(program);
  road::SeenDialog seen;
  road::WhenShown hand(road::MessageBoxWith("is damaged"), road::AnswerBox(seen, Qt::Key_Return));
  LoadFileAndSend(program, file, [&] { ui.ExpectShownQuestion(program.ProgramUi(), "is damaged"); });
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return hand.Done() && ui.Pending() == 0; }, 20000));
  road::Settle();
  EXPECT_EQ(seen.text, "The setting file " + platform::PathToText(file) +
                           " is damaged: its checksum line is missing.\nSend what could be read to Simkart anyway?");
  EXPECT_EQ(program.Sim().Logger(0).SettingText(), deviceBefore) << "Enter sent the damaged file";
  EXPECT_EQ(DeviceLoggerHeld(program), before);
  EXPECT_FALSE(program.Start().ApplyEnabled);
  EXPECT_EQ(program.Unexpected(), "");
}

// "Send Zorq Excel file to device": a sheet with a row that cannot be taken
// (columns swapped, a word in the field column, a channel the logger lacks)
// sends nothing and tells the user the row and field; a good sheet renames
// Speed to Velo on the device, and the tree shows it.
TEST(DamagedFiles, ABadSpreadsheetIsToldWithItsRowAndAGoodOneShowsInTheTree) {
  using namespace testsupport::workbook;
  testsupport::ProgramWindowOptions options;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  auto& ui = program.Ui();
  QTreeWidget* tree = program.Main().LoggerTree();
  const Rows heading = {{1, {{1, S("Channel")}, {2, S("Line")}, {3, S("Field")}, {4, S("Value")}}}};
  auto with = [&](Cell channel, Cell line, Cell field, Cell value) {
    Rows rows = heading;
    rows[2] = {{1, channel}, {2, line}, {3, field}, {4, value}};
    return rows;
  };
  struct Sheet {
    const char* name;
    Rows rows;
    std::string error;  // empty: sent
  } sheets[] = {
      {"Swapped.xlsx", with(S("Speed"), S("Velo"), N("1"), N("4")), "'Velo' is not a valid integer value (line in row 2)"},
      {"Word.xlsx", with(S("Speed"), N("4"), S("two"), S("Velo")), "'two' is not a valid integer value (field in row 2)"},
      {"Unknown.xlsx", with(S("Nope"), N("4"), N("1"), S("Velo")), "Channel Nope (channel in row 2) not found in logger!"},
      {"Good.xlsx", with(S("Speed"), N("4"), N("1"), S("Velo")), ""},
  };
  const std::string deviceBefore = program.Sim().Logger(0).SettingText();
  std::vector<std::string> expected;
  for (const Sheet& s : sheets) {
    SCOPED_TRACE(s.name);
    const std::string file = program.Home().Path(s.name);
    WriteWorkbook(file, {{"LDD", s.rows}});
    road::ClickItem(tree, program.Item("Simkart"));
    ui.ExpectPrompt(platform::PromptKind::OpenFile, file, "Spreadsheet");
    if (!s.error.empty()) {
      ui.ExpectMessage(s.error);
      expected.push_back("The spreadsheet " + platform::PathToText(file) + " was not sent to the device:\r" + s.error);
    }
    road::ClickPopupItem(tree, program.Item("Simkart"), "Send Zorq Excel file to device");
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return ui.Pending() == 0; }));
    if (!s.error.empty()) {
      EXPECT_EQ(program.Sim().Logger(0).SettingText(), deviceBefore);
    }
  }
  EXPECT_EQ(Told(ui), expected);
  EXPECT_EQ(program.Sim().Logger(0).Setting().Field("300", "4", 0), "Velo");
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Item("01 Velo") != nullptr; }, 5000));
  EXPECT_EQ(program.Item("01 Speed"), nullptr);
  EXPECT_EQ(program.Unexpected(), "");
}

// A damaged sensor list opened as a file logger is told when it opens;
// each "Add channel to sensorlist" then writes the list and reads its file
// logger again, which tells nothing more: the user heard of the damage
// once. The fault: every read of the same file logger told it again.
TEST(DamagedFiles, AFileLoggerReadAgainDoesNotTellItsDamageAgain) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  // The sensor list the popup menu adds to, its checksum line missing.
  const std::string file = program.Home().Path("system/LddFiles/CustomSensors.LDD");
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  const std::string damaged = Sound().substr(0, Sound().size() - 4);
  testsupport::WriteFile(file, damaged);
  platform::ScriptedUi& ui = program.Ui();
  ui.ExpectPrompt(platform::PromptKind::OpenFile, file, "Open");
  ui.ExpectMessage("is damaged");
  road::ClickMenuBar(&program.Main(), {"&File", "&Load logger from file"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return ui.Pending() == 0 && program.Item("01 ") != nullptr; }));
  for (int added = 1; added <= 2; ++added) {
    SCOPED_TRACE(added);
    const std::string before = testsupport::ReadFile(file);
    QTreeWidgetItem* first = program.Item("01 ");
    ASSERT_NE(first, nullptr) << road::TreeShown(program);
    road::ClickItem(program.Main().LoggerTree(), first);
    road::Settle();
    road::ClickPopupItem(program.Main().LoggerTree(), program.Item("01 "), "&Add channel to sensorlist");
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return testsupport::ReadFile(file) != before; }))
        << "the channel was not added to the list";
    road::Settle();
  }
  EXPECT_EQ(Told(ui), std::vector<std::string>{"The setting file " + platform::PathToText(file) +
                                               " is damaged: its checksum line is missing." + kOpenedDamaged});
  EXPECT_EQ(program.Unexpected(), "");
}

// "Simkart" whose starting conditions (its channel "04", named "TRIGGER")
// start recording on a channel of the user's choice, its first ("Speed"):
// the logger page lists the channels by name.
std::string UserStartLogger() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("303", "4", 0, "TRIGGER");
  s.SetField("303", "2", 0, "3E8");
  s.SetField("303", "2", 2, "0");
  return s.PartText(0);
}

// "Send Zorq Excel file to device" from the popup of the node whose page is
// open: the page shows what the device holds now ("Velo"), not the name it
// showed before, which the next Apply would write back.
TEST(DamagedFiles, ASpreadsheetSentFromAnOpenPageShowsOnThePage) {
  using namespace testsupport::workbook;
  const struct {
    const char* node;
    const char* page;
    // The name the page shows of the first channel.
    std::function<QString(testsupport::ProgramWindow&)> shown;
  } rows[] = {
      {"01 Speed", "EinzelKanalSeite",
       [](testsupport::ProgramWindow& p) {
         auto* name = qobject_cast<QLineEdit*>(p.Main().ChannelSettFrame()->Control("NameEdit"));
         return road::Usable(name) ? name->text() : QString("(no name field)");
       }},
      {"Simkart", "LoggerSeite",
       [](testsupport::ProgramWindow& p) {
         // The start channel's list: "Speed  (1: ...)".
         return p.Main().LoggerSettingFrame()->ChannelNrBox->itemText(0).section("  ", 0, 0);
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.node);
    testsupport::ProgramWindowOptions options;
    options.Loggers = {UserStartLogger()};
    testsupport::ProgramWindow program(options);
    ASSERT_TRUE(program.WaitForLogger());
    auto& ui = program.Ui();
    QTreeWidget* tree = program.Main().LoggerTree();
    const std::string file = program.Home().Path("Velo.xlsx");
    WriteWorkbook(file, {{"LDD",
                          {{1, {{1, S("Channel")}, {2, S("Line")}, {3, S("Field")}, {4, S("Value")}}},
                           {2, {{1, S("Speed")}, {2, N("4")}, {3, N("1")}, {4, S("Velo")}}}}}});
    road::ClickItem(tree, program.Item(r.node));
    road::Settle();
    ASSERT_EQ(program.Start().ActivePage, r.page);
    ASSERT_EQ(r.shown(program), "Speed");
    ui.ExpectPrompt(platform::PromptKind::OpenFile, file, "Spreadsheet");
    road::ClickPopupItem(tree, program.Item(r.node), "Send Zorq Excel file to device");
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return ui.Pending() == 0; }));
    road::Settle();
    ASSERT_EQ(program.Sim().Logger(0).Setting().Field("300", "4", 0), "Velo");
    ASSERT_EQ(program.Start().ActivePage, r.page);
    EXPECT_EQ(r.shown(program), "Velo") << "the open page kept the name the spreadsheet replaced";
    EXPECT_FALSE(program.Start().ApplyEnabled);
    EXPECT_EQ(program.Unexpected(), "");
  }
}

// An exception that escapes an event handler reaches the program's last
// handler: logged, and shown to the user, once; the program runs on.
TEST(DamagedFiles, AFailureThatEscapesAnEventHandlerIsShownToTheUser) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  program.Ui().ExpectMessage("An operation failed");
  QTimer::singleShot(0, &program.Main(), [] { throw std::runtime_error("the sheet has no row 2"); });
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Ui().Pending() == 0; }));
  EXPECT_EQ(Told(program.Ui()),
            std::vector<std::string>{
                "An operation failed: the sheet has no row 2\rThe program goes on; the log holds the details."});
  EXPECT_EQ(program.Unexpected(), "");
}

// Every failure that reaches the last handler is told, not only the first
// of the run: two handlers fail one after the other, each is shown once
// the box of the one before was answered. The fault: the handler stayed
// silent after its first box.
TEST(DamagedFiles, EveryFailureThatEscapesAnEventHandlerIsShownToTheUser) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  std::vector<std::string> expected;
  for (const char* what : {"the sheet has no row 2", "the sheet has no row 3"}) {
    program.Ui().ExpectMessage("An operation failed");
    QTimer::singleShot(0, &program.Main(), [what] { throw std::runtime_error(what); });
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Ui().Pending() == 0; })) << what;
    expected.push_back(std::string("An operation failed: ") + what +
                       "\rThe program goes on; the log holds the details.");
  }
  EXPECT_EQ(Told(program.Ui()), expected);
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace DamagedFilesRoadTestFile
