// Damaged files opened through the real window are told once, and nothing
// else changes: a setting file that lacks its end or its checksum opens as
// far as it can be read and the user learns, in one box, which file is
// damaged and what it lacks; a file that is no setting is refused in one
// box; a file that is no board leaves the board as it was, with one box.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "comm/LoggerSystemCollection.h"
#include "gauges/AbGraphicControl.h"
#include "settings/Channels.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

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
  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  if (!systems) return {"<none>"};
  auto lock = systems->Lock();
  for (int s = 1; s <= systems->Count(); ++s) {
    TLoggerSystem* system = systems->GetLoggerSystem(s);
    for (int i = 1; system && i <= system->LoggerAnzahl(); ++i) {
      TBasicLogger* l = system->GetLogger(i);
      if (!l || l->Connected() != TConnected::Via_File) continue;
      std::vector<std::string> names;
      for (int c = 0; l->Channels() && c < l->Channels()->Count(); ++c)
        names.push_back((*l->Channels())[c]->Data.Name.Name.str());
      return names;
    }
  }
  return {"<none>"};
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
    std::vector<std::string> shown;
    for (const auto& s : ui.History())
      if (!s.prompt) shown.push_back(s.text);
    EXPECT_EQ(shown, std::vector<std::string>{WithPath(c.message, file)});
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
  std::vector<std::string> shown;
  for (const auto& s : ui.History())
    if (!s.prompt) shown.push_back(s.text);
  std::vector<std::string> expected;
  for (const BoardCase& c : cases) expected.push_back("The file " + program.Home().Path(c.name) + " is not a board file!");
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace DamagedFilesRoadTestFile
