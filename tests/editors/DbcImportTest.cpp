// The import prompt and the runner of the sibling converters, with stub
// converters in a program folder of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editors/interface/DbcImport.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"
#include "tests/editors/KeptValue.h"
#include "tests/support/TestSupport.h"
#include "tests/editors/WidgetSuite.h"

namespace DbcImportTestFile {

namespace fs = std::filesystem;

// A stub converter: records its arguments (one per line, then "--") and,
// unless told otherwise, writes the file its last argument names.
const char kStub[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$(dirname \"$0\")/args.txt\"\n"
    "echo -- >> \"$(dirname \"$0\")/args.txt\"\n"
    "for last in \"$@\"; do :; done\n"
    "printf 'new' > \"$last\"\n";
// Leaves the same record of its arguments but does not write the output file. The script still
// ends with status 0, so the missing file is the one sign that the conversion failed.
const char kSilentStub[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$(dirname \"$0\")/args.txt\"\n"
    "echo -- >> \"$(dirname \"$0\")/args.txt\"\n";

// Everything lives in a program folder under a temporary home. No converter is there until a test
// puts one in with Program(), so a missing program is the starting state of each test.
class ImportTest : public WidgetSuite {
 protected:
  // The translator made here names its settings file program-wide.
  editorstest::Kept<std::string> mivoIni_{MivoIniFileName};
  // The executable path is redirected and Mivo.ini written before the two global objects are made,
  // so both are there when the constructors run. The current folder is remembered because a test
  // may move into the temporary home.
  void SetUp() override {
    platform::SetExecutablePathForTesting(Prog("telvano"));
    testsupport::WriteFile(Prog("Mivo.ini"), "[All]\r\nLastUser=Supervisor\r\n");
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(Prog("Telvano.Ini"));
    oldDir_ = fs::current_path();
  }
  // Leaves the temporary home first, since the home member goes away after this. The globals are
  // then deleted in the reverse of their creation order and set to null, so the next test does not
  // find dangling pointers.
  void TearDown() override {
    fs::current_path(oldDir_);
    delete ParamHandler;
    ParamHandler = nullptr;
    delete Translator;
    Translator = nullptr;
    platform::SetExecutablePathForTesting("");
  }

  std::string Prog(const std::string& name) const { return home.Path("prog/" + name); }
  std::string Ccp(const std::string& name) const { return home.Path("prog/Settings/CCP/" + name); }
  // The name is used as it stands, so a test chooses its case and extension. With executable false
  // the file gets mode 0644: it is found by name but cannot be started.
  void Program(const std::string& name, const std::string& script = kStub, bool executable = true) {
    testsupport::WriteFile(Prog(name), script);
    ::chmod(Prog(name).c_str(), executable ? 0755 : 0644);
  }
  // The argument lists the stubs were started with, in order.
  std::vector<std::vector<std::string>> Runs() const {
    // Begins with one open list. Each "--" closes the current list and opens the next, so "a",
    // "b", "--" gives {a, b} and an empty list.
    std::vector<std::vector<std::string>> runs(1);
    std::string text = testsupport::ReadFile(Prog("args.txt"));
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t nl = text.find('\n', at);
      // The stubs end each argument with a newline, so a line end is found here and the position
      // moves on past it.
      const std::string line = text.substr(at, nl - at);
      at = nl + 1;
      if (line == "--") runs.emplace_back();
      else runs.back().push_back(line);
    }
    // Drops the list opened by the last "--", or the starting one if nothing was recorded.
    runs.pop_back();
    return runs;
  }


  testsupport::TempHome home;
  fs::path oldDir_;
};

// Quotes, a dollar sign, a semicolon and spaces in a file name must reach the converter unchanged
// as one argument. A name with a leading dash must arrive as a full path, so that it cannot be
// taken for an option.
TEST_F(ImportTest, ArgumentListsOfTheThreeImports) {
  Program("Ferrago.exe");
  Program("lisbane");
  const std::string odd = home.Path("in/we \"ird\" $x; name.a2l");
  testsupport::WriteFile(odd, "a2l");
  testsupport::WriteFile(home.Path("in/-Engine.a2l"), "a2l");
  testsupport::WriteFile(home.Path("in/Old.ccp"), "ccp");
  testsupport::WriteFile(home.Path("in/Gear box.ccp"), "ccp");
  // The relative names below are resolved against this folder, which is why the expected lists
  // hold them with the folder in front.
  fs::current_path(home.Path("in"));
  platform::ScriptedUi ui;
  platform::ScopedUi scope(ui);

  EXPECT_TRUE(ImportA2L(odd));
  EXPECT_TRUE(ImportA2L("-Engine.a2l"));
  EXPECT_TRUE(ImportCcp("Gear box.ccp"));
  EXPECT_TRUE(ImportA2LWithCcp("-Engine.a2l", "Old.ccp"));
  const std::string in = home.Path("in/");
  // An A2L import takes two runs: source to A2L_LDD, then A2L_LDD to LDD. A CCP import takes one.
  // With a previous CCP, the second run gets "/Update" and the old file in front. The four calls
  // thus give 2 + 2 + 1 + 2 = 7 lists, in order across both programs because the stubs share one
  // args.txt.
  const std::vector<std::vector<std::string>> expected = {
      {odd, Ccp("we \"ird\" $x; name.A2L_LDD")},
      {Ccp("we \"ird\" $x; name.A2L_LDD"), Ccp("we \"ird\" $x; name.LDD")},
      {in + "-Engine.a2l", Ccp("-Engine.A2L_LDD")},
      {Ccp("-Engine.A2L_LDD"), Ccp("-Engine.LDD")},
      {in + "Gear box.ccp", Ccp("Gear box.LDD")},
      {in + "-Engine.a2l", Ccp("-Engine.A2L_LDD")},
      {"/Update", in + "Old.ccp", Ccp("-Engine.A2L_LDD"), Ccp("-Engine.LDD")},
  };
  EXPECT_EQ(Runs(), expected);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(ImportTest, EngineGivesItsIntermediateAndResultInTheImportFolder) {
  // The converters are found in another case, and with or without the extension.
  Program("FERRAGO");
  Program("LISBANE.EXE");
  testsupport::WriteFile(home.Path("Engine.a2l"), "a2l");
  EXPECT_TRUE(ImportA2L(home.Path("Engine.a2l")));
  EXPECT_EQ(testsupport::ReadFile(Ccp("Engine.A2L_LDD")), "new");
  EXPECT_EQ(testsupport::ReadFile(Ccp("Engine.LDD")), "new");
  EXPECT_EQ(ImportFolder(), Ccp(""));
}

// In each case one converter ends normally without writing its output. A file left by an earlier
// import must not make that run look successful.
TEST_F(ImportTest, OldFilesNeverCountAsSuccess) {
  testsupport::WriteFile(home.Path("Engine.a2l"), "a2l");
  testsupport::WriteFile(home.Path("Engine.ccp"), "ccp");
  testsupport::WriteFile(home.Path("Previous.ccp"), "ccp");
  struct Case {
    std::string ferrago, lisbane;
    std::function<bool()> run;
  };
  platform::ScriptedUi ui;
  platform::ScopedUi scope(ui);
  const std::vector<Case> cases = {
      {kSilentStub, kStub, [&] { return ImportA2L(home.Path("Engine.a2l")); }},
      {kStub, kSilentStub, [&] { return ImportA2L(home.Path("Engine.a2l")); }},
      {kStub, kSilentStub, [&] { return ImportCcp(home.Path("Engine.ccp")); }},
      {kSilentStub, kStub, [&] { return ImportA2LWithCcp(home.Path("Engine.a2l"), home.Path("Previous.ccp")); }},
      {kStub, kSilentStub, [&] { return ImportA2LWithCcp(home.Path("Engine.a2l"), home.Path("Previous.ccp")); }},
  };
  // Stubs and old files are laid down again for each case, because the case before has replaced or
  // removed them.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Program("Ferrago", cases[i].ferrago);
    Program("Lisbane", cases[i].lisbane);
    testsupport::WriteFile(Ccp("Engine.A2L_LDD"), "old");
    testsupport::WriteFile(Ccp("Engine.LDD"), "old");
    EXPECT_FALSE(cases[i].run()) << "case " << i;
    // Case 2 is the CCP import, which has no intermediate file, so its result is checked instead.
    // Either a removed or a newly written file passes.
    EXPECT_NE(testsupport::ReadFile(Ccp(i == 2 ? "Engine.LDD" : "Engine.A2L_LDD")), "old") << "case " << i;
  }
  EXPECT_TRUE(ui.Unexpected().empty());
}

// Both programs exist, so the search finds them and the failure comes from starting them. Two
// messages for two imports also show that the A2L import stops after its first program.
TEST_F(ImportTest, ProgramThatCannotStartGivesFalse) {
  Program("Ferrago", kStub, false);
  Program("Lisbane", kStub, false);
  testsupport::WriteFile(home.Path("Engine.a2l"), "a2l");
  testsupport::WriteFile(home.Path("Engine.ccp"), "ccp");
  platform::ScriptedUi ui;
  ui.ExpectMessage("executing").ExpectMessage("executing");
  platform::ScopedUi scope(ui);
  EXPECT_FALSE(ImportA2L(home.Path("Engine.a2l")));
  EXPECT_FALSE(ImportCcp(home.Path("Engine.ccp")));
  EXPECT_TRUE(ui.Unexpected().empty());
}

// The files appear one by one, so each message shows which check comes first. With both missing,
// the A2L import names the program, but the CCP import names the source file.
TEST_F(ImportTest, MissingFilesAndProgramsAreNamed) {
  platform::ScriptedUi ui;
  platform::ScopedUi scope(ui);
  ui.ExpectMessage("Program " + Prog("Ferrago.EXE") + " not found!");
  EXPECT_FALSE(ImportA2L(home.Path("Engine.a2l")));
  ui.ExpectMessage("File " + home.Path("Engine.ccp") + " not found!");
  EXPECT_FALSE(ImportCcp(home.Path("Engine.ccp")));
  testsupport::WriteFile(home.Path("Engine.ccp"), "ccp");
  ui.ExpectMessage("Program " + Prog("LISBANE.EXE") + " not found!");
  EXPECT_FALSE(ImportCcp(home.Path("Engine.ccp")));
  Program("Ferrago");
  ui.ExpectMessage("File " + home.Path("Engine.a2l") + " not found!");
  EXPECT_FALSE(ImportA2LWithCcp(home.Path("Engine.a2l"), home.Path("Old.ccp")));
  testsupport::WriteFile(home.Path("Engine.a2l"), "a2l");
  ui.ExpectMessage("Previous import " + home.Path("Old.ccp") +
                   " not found!\r\rUpdate not possible! Choose \"New import\"!");
  EXPECT_FALSE(ImportA2LWithCcp(home.Path("Engine.a2l"), home.Path("Old.ccp")));
  // Ferrago was installed for the last two calls, yet it must not have been started before the
  // input files were checked.
  EXPECT_FALSE(fs::exists(Prog("args.txt")));
  // Lisbane missing after Ferrago ran: false without a message.
  EXPECT_FALSE(ImportA2L(home.Path("Engine.a2l")));
  EXPECT_EQ(Runs().size(), 1u);
  EXPECT_TRUE(ui.Unexpected().empty());
  // Five messages for six failed imports: the last one failed silently.
  EXPECT_EQ(ui.History().size(), 5u);
}

// The A2L prompt needs both converters: once Ferrago is there, the missing LISBANE is named
// instead.
TEST_F(ImportTest, PromptsFirstCheckWhatTheImportNeeds) {
  platform::ScriptedUi ui;
  platform::ScopedUi scope(ui);
  std::string name;
  ui.ExpectMessage("Library Dexorn.DLL not found!");
  EXPECT_FALSE(AskDbcFileName(name));
  ui.ExpectMessage("Program Ferrago.EXE not found!\r\rImport not possible!");
  EXPECT_FALSE(AskA2LFileName(name));
  ui.ExpectMessage("Program LISBANE.EXE not found!\r\rImport not possible!");
  EXPECT_FALSE(AskCcpFileName(name));
  Program("Ferrago");
  ui.ExpectMessage("Program LISBANE.EXE not found!\r\rImport not possible!");
  EXPECT_FALSE(AskA2LFileName(name));
  EXPECT_TRUE(ui.Unexpected().empty());
  // A failed check must not leave a window behind.
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(ImportTest, OkStoresOnlyAnExistingFileAsTheLastOfItsKind) {
  Program("Lisbane");
  // A text file will do, since the prompt asks for the library's presence and does not convert
  // anything yet.
  Program("Dexorn.so", "not a library");
  testsupport::WriteFile(home.Path("Gear.ccp"), "ccp");
  SetLastDBCFile(home.Path("Last.dbc"));
  platform::ScriptedUi ui;
  platform::ScopedUi scope(ui);
  std::string name;
  // The DBC prompt starts with the last DBC file; a missing file typed
  // closes it with OK but is not kept.
  WhenOpen([this](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "DBC-Import");
    auto* edit = w->findChild<QLineEdit*>("Edit");
    EXPECT_EQ(edit->text().toStdString(), home.Path("Last.dbc"));
    edit->setText(QString::fromStdString(home.Path("Missing.dbc")));
    w->findChild<QPushButton*>("btnOk")->click();
  });
  EXPECT_TRUE(AskDbcFileName(name));
  EXPECT_EQ(name, home.Path("Missing.dbc"));
  EXPECT_EQ(GetLastDBCFile(), home.Path("Last.dbc"));

  // "..." asks the UI service, starting in the typed name's folder.
  ui.ExpectPrompt(platform::PromptKind::OpenFile, home.Path("Gear.ccp"), "CCP-Import");
  WhenOpen([](QWidget* w) {
    w->findChild<QPushButton*>("OvcAttachedButton1")->click();
    w->findChild<QPushButton*>("btnOk")->click();
  });
  EXPECT_TRUE(AskCcpFileName(name));
  EXPECT_EQ(name, home.Path("Gear.ccp"));
  EXPECT_EQ(GetLastCCPFile(), home.Path("Gear.ccp"));
  ASSERT_EQ(ui.History().size(), 1u);
  // No CCP file had been stored yet, so the prompt starts in the temp folder with no file name
  // after the bar.
  EXPECT_EQ(ui.History()[0].start, Translator->TempPath() + "|");

  WhenOpen([](QWidget* w) { w->findChild<QPushButton*>("btnCancel")->click(); });
  EXPECT_FALSE(AskCcpFileName(name));
  EXPECT_TRUE(ui.Unexpected().empty());
}

// The model is tested without the fixture, as it needs neither widgets nor a program folder. The
// default extension follows the import type, not the ".file" of the typed name.
TEST(ImportPromptModel, CaptionsFiltersAndStartFolders) {
  struct Row {
    TFileGetType type;
    std::string caption, extension;
  };
  for (const Row& r : {Row{TFileGetType::fgtDBC, "DBC-Import", "DBC"}, Row{TFileGetType::fgtA2L, "A2L-Import", "A2L"},
                       Row{TFileGetType::fgtCCP, "CCP-Import", "CCP"}}) {
    TGetDbcNameModel m;
    m.FileGetType = r.type;
    EXPECT_EQ(m.Caption(), r.caption);
    const platform::FilePrompt p = m.BrowsePrompt("/data/cars/x.file");
    EXPECT_EQ(p.folder, "/data/cars/");
    EXPECT_EQ(p.fileName, "/data/cars/x.file");
    EXPECT_EQ(p.defaultExtension, r.extension);
  }
}

}  // namespace DbcImportTestFile
