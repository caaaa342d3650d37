// The dialogs of recorded data, opened as a user opens them and closed with
// OK as they came up (or with what they offered): they change nothing they
// did not ask about, and each field shows what the program keeps.
// - The quick info (Alt+Q) of the last measurement leaves its .HED file
//   byte for byte as it was: its line ends, the numbers of its comment
//   keys, a sheet without comment, the letters and no-break spaces of the
//   Windows code page.
// - A download asks for the table of a table channel that has none and
//   lets the user fill in the chosen groups of the measurement's .HED file: the empty
//   table name confirmed leaves the channel and the Apply button as they
//   were; the groups show the sheet's values and leave the sheet as it was.
// - The manual decompression of a dropped raw file shows the paths it
//   proposes as the file system names them, and decompresses exactly there.
// - The DBC picker offers the signals chosen for the file the last time:
//   OK takes exactly those it shows ticked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/MessageNotModal.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/MsgNotModalForm.h"
#include "frame/SettingsHelpers.h"
#include "platform/Cp1252.h"
#include "recorded/forms/DownloadWindows.h"
#include "recorded/forms/ManualDecompress.h"
#include "settings/IniDatei.h"
#include "tests/recorded/DecoderFixture.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"
#include "tools/loggersim/BankEncoder.h"
#include "tools/loggersim/SettingStore.h"

namespace RecordedDialogsRoadTestFile {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- quick info

struct Sheet {
  const char* name;
  std::string hed;     // the measurement's .HED file before
  QString shown;       // what the memo shows
  QString typed = {};  // typed at the memo's end before OK (empty: untouched)
  std::vector<std::string> comment = {};  // the comment after a typed OK
  bool cleared = false;  // the memo's text deleted before OK
};

void PrintTo(const Sheet& s, std::ostream* os) { *os << s.name; }

const Sheet kSheets[] = {
    {"CommentWithTheCodePagesLetters",
     "[INFO_ZORQ]\r\nLogger=Demo Logger\r\n\r\n[Comment]\r\n0=Track: Brevik Ring\r\n1=Front 1.85 bar, rear 1.90 "
     "bar\r\n2=J\xFCrgen \x80 12.50\xA0km\r\n\r\n",
     QString::fromUtf8("Track: Brevik Ring\nFront 1.85 bar, rear 1.90 bar\nJ\u00FCrgen \u20AC 12.50\u00A0km")},
    {"LineFeedsOnly", "[INFO_ZORQ]\nLogger=Demo Logger\n[Comment]\n0=first\n1=second\n", "first\nsecond"},
    {"NoComment", "[INFO_ZORQ]\r\nLogger=Demo Logger\r\n\r\n", ""},
    {"KeysNotFromZeroAndAnEmptyLastLine", "[Comment]\r\n1=a\r\n3=b\r\n4=\r\n\r\n[INFO_ZORQ]\r\nRun=7\r\n\r\n",
     "a\nb\n"},
    // A line typed: the comment is the memo's lines, renumbered.
    {"TypedIntoNoComment", "[INFO_ZORQ]\r\nLogger=Demo Logger\r\n\r\n", "", "Wet track", {"Wet track"}},
    {"TypedAfterTheLastLine", "[Comment]\r\n1=a\r\n3=b\r\n\r\n", "a\nb", " and c", {"a", "b and c"}},
    // An emptied memo has no line: the comment goes.
    {"Emptied", "[Comment]\r\n0=a\r\n\r\n", "a", "", {}, true},
    // Empty lines are lines of the comment, the first one too; they show
    // again where they stood. The fault: the empty values were skipped as
    // "unchanged", so "first", "", "third" came back as "first", "third".
    {"AnEmptyLineShown", "[Comment]\r\n0=first\r\n1=\r\n2=third\r\n\r\n", "first\n\nthird"},
    {"AnEmptyFirstLineShown", "[Comment]\r\n0=\r\n1=second\r\n\r\n", "\nsecond"},
    {"TypedWithAnEmptyLine", "[INFO_ZORQ]\r\nLogger=Demo Logger\r\n\r\n", "", "first\n\nthird",
     {"first", "", "third"}},
    {"ClearedAndTypedWithAnEmptyFirstLine", "[Comment]\r\n0=a\r\n\r\n", "a", "\nsecond", {"", "second"}, true},
};

class QuickInfo : public ::testing::TestWithParam<Sheet> {};

TEST_P(QuickInfo, OkLeavesTheSheetAsItWasUnlessALineWasTyped) {
  const Sheet& s = GetParam();
  testsupport::ProgramWindowOptions options;
  options.Link = testsupport::SimLink::None;
  options.ExtraMivo = "[Start]\r\nData=QI01\r\n";
  testsupport::ProgramWindow program(options);
  const std::string hed = program.DataFolder() + "QI01.MES/QI01.HED";
  fs::create_directories(fs::path(hed).parent_path());
  testsupport::WriteFile(hed, s.hed);

  QString shown, title;
  road::WhenShown info(road::Named("FQuickInfo"), [&](QWidget* w) {
    auto* form = static_cast<TFQuickInfo*>(w);
    shown = form->Memo->toPlainText();
    title = form->windowTitle();
    form->Memo->setFocus();
    if (s.cleared) {
      QTest::keyClick(form->Memo, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(form->Memo, Qt::Key_Delete);
    }
    if (!s.typed.isEmpty()) {
      form->Memo->moveCursor(QTextCursor::End);
      // A line break is the Return key.
      const QStringList lines = s.typed.split('\n');
      for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(form->Memo, Qt::Key_Return);
        QTest::keyClicks(form->Memo, lines[i]);
      }
    }
    road::AnswerWatch watch(w, "OK");
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  program.Main().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program.Main()));
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus && focus->window() == &program.Main() ? focus : &program.Main(), Qt::Key_Q, Qt::AltModifier);
  ASSERT_TRUE(info.Wait());
  road::Settle();

  EXPECT_EQ(title.toStdString(), "QI01.HED / [Comment]");
  // (toPlainText gives a no-break space as a blank.)
  EXPECT_EQ(shown.toStdString(), QString(s.shown).replace(QChar(0xA0), ' ').toStdString());
  const std::string after = testsupport::ReadFile(hed);
  if (s.typed.isEmpty() && !s.cleared) {
    EXPECT_TRUE(after == s.hed) << after;
  } else {
    TIniDatei sheet(hed, false);
    std::vector<std::string> keys, lines;
    sheet.ReadSection("Comment", keys);
    for (const std::string& k : keys) lines.push_back(sheet.ReadString("Comment", k, ""));
    EXPECT_EQ(lines, s.comment) << after;
    EXPECT_EQ(keys.size(), s.comment.size()) << after;
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], std::to_string(i));
  }
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Sheets, QuickInfo, ::testing::ValuesIn(kSheets),
                         [](const ::testing::TestParamInfo<Sheet>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- a download's questions

// The demo logger with "01 Speed" a table channel (mode bit 0) without a
// table (its table number names none of the setting's tables), and the
// .HED group "Vehicle" asked for after the download.
// Both questions are closed with OK as they came up.
TEST(DownloadQuestions, TheTableQuestionAndTheSpecSheetGroupsLeftAsOfferedChangeNothing) {
  loggersim::SettingStore demo;
  demo.Load(simfix::Ldd("demo.LDD"));
  demo.SetHexField("300", "1", 2, 0xC1);
  demo.SetHexField("300", "5", 0, 0x7F);  // a table number the setting has no table for
  testsupport::ProgramWindowOptions options;
  options.Loggers = {demo.PartText(0)};
  options.ExtraIni = "[Special]\r\nFillSpecGroupAtDownload=1\r\n[SpecGroupsToEnterAfterDL]\r\n1=Vehicle\r\n";
  options.SimReady = [](loggersim::LoggerSim& sim) { loggersim::RecordLoggerMemory(sim.Logger(0), 3000); };
  testsupport::ProgramWindow program(options);
  testsupport::WriteFile(program.DataFolder() + "P_Demo Logger.HED",
                         "[Vehicle]\r\nChassis=Kart 7\r\nPressure=1.850\r\nDriver=J\xFCrgen\xA0M.\r\n");
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Demo Logger"));
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().ActivePage == "LoggerSeite"; }));
  const std::string hed = program.DataFolder() + "DEMO01.MES/DEMO01.HED";

  std::string tableLabel, tableField = "<not shown>";
  road::WhenShown tableName(road::Named("fGetTableName"), [&](QWidget* w) {
    auto* form = static_cast<TfGetTableName*>(w);
    for (QLabel* l : w->findChildren<QLabel*>()) tableLabel += l->text().toStdString();
    tableField = form->Feld->text().toStdString();
    road::AnswerWatch watch(w, "OK");
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  std::vector<std::string> fields;
  std::string sheetBefore, sheetAfter;
  bool offeredSelected = false;
  road::WhenShown groups(road::Named("fSpecSheetUserEntry"), [&](QWidget* w) {
    auto* form = static_cast<TfSpecSheetUserEntry*>(w);
    road::Settle();
    for (QLineEdit* e : form->EditArray) fields.push_back(platform::Utf8ToCp1252(e->text().toStdString()));
    auto* first = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    offeredSelected = first && !form->EditArray.empty() && first == form->EditArray.front() &&
                      first->selectedText() == first->text();
    sheetBefore = testsupport::ReadFile(hed);
    road::AnswerWatch watch(w, "OK");
    road::ClickButton(road::ButtonOf(w, "&OK"));
    sheetAfter = testsupport::ReadFile(hed);
  });
  road::SeenDialog prompt;
  program.Ui().ExpectShownPrompt(program.ProgramUi(), platform::PromptKind::Text, "Name of the measurement");
  road::WhenShown typing(road::AnInputDialog(), road::TypeIntoPrompt(prompt, "DEMO##"));
  program.Main().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program.Main()));
  QTest::keyClick(program.Main().LoggerTree(), Qt::Key_F9);
  ASSERT_TRUE(
      testsupport::ProcessEventsUntil([] { return MsgNotModalWindow() && MessageNotModalOkVisible(); }, 60000));
  road::ClickButton(MsgNotModalWindow()->btnOk);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return !MsgNotModalWindow(); }));
  road::Settle();

  // The table question: for Speed, nothing offered; OK names no table.
  EXPECT_NE(tableLabel.find("Speed!"), std::string::npos) << tableLabel;
  EXPECT_EQ(tableField, "");
  EXPECT_FALSE(program.Start().ApplyEnabled) << "Apply was lit by the table question closed with OK";
  {
    TLoggerSystemCollection* systems = program.Start().Comm.Systems();
    ASSERT_NE(systems, nullptr);
    auto lock = systems->Lock();
    for (int s = 1; s <= systems->Count(); ++s)
      if (TLoggerSystem* system = systems->GetLoggerSystem(s))
        for (const auto& l : system->LoggerImSystem) {
          EXPECT_FALSE(l->Setting.SettingChanged) << l->LoggerName();
          EXPECT_EQ((*l->Setting.ChannelSetting)[0]->Data.User.TabellenName.str(), "");
        }
  }
  const std::string cal = testsupport::ReadFile(program.DataFolder() + "DEMO01.MES/DEMO01.CAL");
  EXPECT_EQ(cal.find("[Speed]"), std::string::npos) << cal;
  // The groups: every value as the sheet holds it; the first one offered
  // selected, so that typing replaces it; OK leaves the sheet as it was.
  EXPECT_EQ(fields, (std::vector<std::string>{"Kart 7", "1.850", "J\xFCrgen\xA0M."}));
  EXPECT_TRUE(offeredSelected) << "the first value was not selected when the groups showed";
  EXPECT_NE(sheetBefore.find("[Vehicle]"), std::string::npos) << sheetBefore;
  EXPECT_TRUE(sheetAfter == sheetBefore) << sheetAfter;
  EXPECT_TRUE(typing.Done());
  EXPECT_EQ(program.Unexpected(), "");
}

// ---------------------------------------------------------------- manual decompression

// A raw file dropped from a measurement folder whose name holds letters
// beyond ASCII ("Läufe.MES"): the window shows the setting file, the raw
// files and the proposed measurement as the paths they are, and Decompress
// as offered writes the measurement there.
TEST(ManualDecompressOffered, TheProposedPathsShowAsTheyAreNamedAndDecompressThere) {
  testsupport::ProgramWindowOptions options;
  options.Link = testsupport::SimLink::None;
  testsupport::ProgramWindow program(options);
  dec::Recording r(dec::Layout(4, 100, {dec::Ch(1, 16)}), dec::Vectors(100));
  const std::string folder = program.Home().Path("cards/L\xC3\xA4ufe.MES/");
  fs::create_directories(folder);
  const std::string base = folder + "11Recorder";
  std::ofstream(base + ".LDD", std::ios::binary) << loggersim::WithSumTrailer(r.store.PartText(0));
  for (std::size_t b = 0; b < r.memory.Files.size(); ++b)
    std::ofstream(base + BankExtension(static_cast<int>(b)), std::ios::binary)
        .write(reinterpret_cast<const char*>(r.memory.Files[b].data()), static_cast<std::streamsize>(r.memory.Files[b].size()));

  QString shownLdd, shownRaw, shownMain;
  road::WhenShown form(road::Named("fManualDecompress"), [&](QWidget* w) {
    auto* dialog = static_cast<TfManualDecompress*>(w);
    shownLdd = dialog->LDDEdit->text();
    shownRaw = dialog->RawEdit->text();
    shownMain = dialog->MainEdit->text();
    road::AnswerWatch watch(w, "Decompress");
    road::ClickButton(dialog->DecompressButton);
  });
  road::DropFiles(&program.Main(), QPoint(5, 5), {base + ".000"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return form.Done() && !QApplication::activeModalWidget(); }, 60000));
  road::Settle();

  EXPECT_EQ(shownLdd, QString::fromStdString(base + ".LDD"));
  EXPECT_EQ(shownRaw, QString::fromStdString(base));
  EXPECT_EQ(shownMain, QString::fromStdString(folder + "L\xC3\xA4ufe"));
  EXPECT_TRUE(fs::exists(folder + "L\xC3\xA4ufe.HED")) << "no .HED file where the window proposed the measurement";
  EXPECT_EQ(program.Unexpected(), "");
}

// ---------------------------------------------------------------- DBC picker

// The demo logger's four free CAN inputs; Kart.dbc's signals Rpm and Gear
// chosen for "Kart" the last time (the program settings' section "DBCChannels
// of Kart"). The picker shows those two ticked, and OK as offered places
// exactly those two and keeps them as the file's choice.
TEST(DbcPickerOffered, OkTakesTheSignalsShownTicked) {
  const std::string dbc = std::string(TELVANO_FIXTURES) + "/dbc/Kart.dbc";
  testsupport::ProgramWindowOptions options;
  options.Loggers = {simfix::Ldd("demo.LDD")};
  options.ExtraIni = "[DBCChannels of Kart]\r\n0=Rpm\r\n1=Gear\r\n";
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Demo Logger"));
  road::WhenShown prompt(road::Named("fGetDBCName"), road::TypeDbcName(dbc));
  std::set<std::string> ticked, listed;
  road::WhenShown picker(road::Named("fCanDBSelect"), [&](QWidget* w) {
    road::Settle();
    auto* grid = w->findChild<TChannelGridFrame*>("ChannelGridFrame");
    ASSERT_NE(grid, nullptr);
    for (int row = 1; row <= grid->Count(); ++row) {
      const std::string name = grid->ChannelOfRow(row)->Data.Name.Name.str();
      listed.insert(name);
      if (grid->Puffer[static_cast<std::size_t>(row - 1)].Recording == 1) ticked.insert(name);
    }
    road::AnswerWatch watch(w, "OK");
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  road::ClickMenuBar(&program.Main(), {"&File", "&Import", "&CAN-DB"});
  ASSERT_TRUE(picker.Wait());
  road::Settle();

  EXPECT_EQ(listed, (std::set<std::string>{"Gear", "Lambda", "Rpm", "Water"}));
  EXPECT_EQ(ticked, (std::set<std::string>{"Gear", "Rpm"}));
  // The CAN inputs that took a signal: the two shown ticked.
  std::set<std::string> placed;
  {
    TLoggerSystemCollection* systems = program.Start().Comm.Systems();
    ASSERT_NE(systems, nullptr);
    auto lock = systems->Lock();
    TLoggerSystem* system = systems->GetLoggerSystem(1);
    ASSERT_NE(system, nullptr);
    const T_Channels& channels = *system->GetLogger(-1)->Channels();
    for (int i = 0; i < channels.Count(); ++i) {
      const std::string name = channels[i]->Data.Name.Name.str();
      if ((channels[i]->Data.Status.Typ & 4) && name.rfind("CAN#", 0) != 0) placed.insert(name);
    }
  }
  EXPECT_EQ(placed, (std::set<std::string>{"Gear", "Rpm"}));
  std::vector<std::string> kept;
  LoadDBCChannels("Kart", kept);
  EXPECT_EQ(std::set<std::string>(kept.begin(), kept.end()), (std::set<std::string>{"Gear", "Rpm"}));
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace RecordedDialogsRoadTestFile
