/*
 * Checks how TTranslator gets its texts, paths and user level from Mivo.ini and the language
 * files. Each test writes these files into a temporary program folder and then builds a
 * translator; after a change of the files it builds a new one to see the effect. The results are
 * read from the translator and from the globals CurrentLanguageIndex and MivoIniFileName, which
 * belong to the translator built last.
 */
#include "frame/LanguageNames.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace TranslatorTestFile {


// A program folder of its own with "Mivo.ini" and a language folder. The
// test runs in its own folder: a drive letter as temporary folder ("D:")
// is a relative path here.
class TranslatorTest : public ::testing::Test {
 protected:
  // The working folder becomes the home and not prog, so the language files in prog/LANDIR must be
  // found through the program path, not through the working folder.
  void SetUp() override {
    platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
    std::filesystem::create_directories(home.Path("prog"));
    oldFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(home.Root());
  }
  // Runs before the member home is destroyed, so the process has left the temporary folder by
  // then.
  void TearDown() override {
    std::filesystem::current_path(oldFolder_);
    platform::SetExecutablePathForTesting("");
  }

  // Call this and Lan before building the translator under test. Both replace the whole file.
  void Mivo(const std::string& text) { testsupport::WriteFile(home.Path("prog/Mivo.ini"), text); }
  void Lan(const std::string& name, const std::string& text) {
    testsupport::WriteFile(home.Path("prog/LANDIR/" + name), text);
  }

  testsupport::TempHome home;
  std::filesystem::path oldFolder_;
};

// Number 5 stands in [Common] and in [fMain] to show which one wins; 101 repeats a place holder,
// and 102 has them in reverse order.
const char* const kEnglish =
    "[Strings]\r\n"
    "100=Plain text\r\n"
    "101=%1 of %2 (%1)\r\n"
    "102=%2-%1\r\n"
    "[Common]\r\n"
    "5=Common caption*Common hint\r\n"
    "6=Start*\r\n"
    "[fMain]\r\n"
    "5=Form caption*Form hint\r\n"
    "7=Title*Hint\r\n";


TEST_F(TranslatorTest, TextsByNumberAndPlaceHolders) {
  Mivo("[ALL]\r\nSPRACHE=Englisch\r\n");
  // The file name is the program name given to the constructor plus a language code, here ENG.
  Lan("TelvanoENG.LAN", kEnglish);
  TTranslator t("Telvano");
  ASSERT_TRUE(t.HasLanguageFile());
  EXPECT_EQ(t.GetStringConstant(100), "Plain text");
  EXPECT_EQ(t.GetStringConstant(999), "Error reading string-constant: 999");
  // The first "%1" only; a place holder inside an inserted value stays.
  EXPECT_EQ(t.GetStringConstantWithPlaceHolders(101, "A", "B"), "A of B (%1)");
  // The "%2" of the text becomes "x" and its "%1" becomes the value "%2", which is not replaced
  // again: "%2-%1" gives "x-%2".
  EXPECT_EQ(t.GetStringConstantWithPlaceHolders(102, "%2", "x"), "x-%2");
  // Only the part before the star is returned; the entry is "Title*Hint".
  EXPECT_EQ(t.GetFormString("fMain", 7), "Title");
  EXPECT_EQ(t.GetFormString("fMain", 8), "Error reading string-constant: 8");
}

TEST_F(TranslatorTest, FormSectionBeforeCommonAndEntryParts) {
  Mivo("");
  Lan("TelvanoENG.LAN", kEnglish);
  TTranslator t("Telvano");
  std::string entry;
  // FormEntry gives the whole entry, unsplit. The form's own section is asked first; fOther has
  // none, so its number 5 comes from [Common].
  ASSERT_TRUE(t.FormEntry("fMain", 5, entry));
  EXPECT_EQ(entry, "Form caption*Form hint");
  ASSERT_TRUE(t.FormEntry("fOther", 5, entry));
  EXPECT_EQ(entry, "Common caption*Common hint");
  EXPECT_FALSE(t.FormEntry("fOther", 77, entry)) << "no entry: the designed text stays";

  struct Case { const char* entry; const char* caption; const char* hint; } cases[] = {
      {"Start*", "Start", " 6"}, {"", " ", " 6"}, {"*", " ", " 6"}, {"Go**Run it", "Go", "Run it 6"},
      {"A|B|C*H", "A|B|C", "H 6"},
  };
  // The number is added to the hint after a blank, even if the hint is empty: "Start*" with 6
  // gives the hint " 6". An empty caption becomes one blank, and bars stay in the caption.
  for (const auto& c : cases) {
    auto e = SplitTranslationEntry(c.entry, 6);
    EXPECT_EQ(e.Caption, c.caption) << c.entry;
    EXPECT_EQ(e.Hint, c.hint) << c.entry;
  }
}

TEST_F(TranslatorTest, MissingLanguageFallsBackToEnglishAndMissingEnglishSaysSo) {
  Mivo("[ALL]\r\nSPRACHE=Italian\r\n");
  // Only the English file exists, so Italian ends at index 1, the index of English.
  Lan("TelvanoENG.LAN", kEnglish);
  {
    TTranslator t("Telvano");
    EXPECT_TRUE(t.HasLanguageFile());
    EXPECT_EQ(CurrentLanguageIndex, 1);
    EXPECT_EQ(t.GetStringConstant(100), "Plain text");
  }
  // With a German file present, the next translator takes index 0 and reads its texts from there.
  Lan("TelvanoDEU.LAN", "[Strings]\r\n100=Klartext\r\n");
  Mivo("[ALL]\r\nSPRACHE=Deutsch\r\n");
  {
    TTranslator t("Telvano");
    EXPECT_EQ(CurrentLanguageIndex, 0);
    EXPECT_EQ(t.GetStringConstant(100), "Klartext");
  }
  // Without the folder even the fallback fails. The error texts then end in "No LAN-file!", which
  // tells this case from a number that is absent from a loaded file.
  std::filesystem::remove_all(home.Path("prog/LANDIR"));
  TTranslator none("Telvano");
  EXPECT_FALSE(none.HasLanguageFile());
  EXPECT_EQ(none.GetStringConstant(100), "Error reading string-constant: 100 No LAN-file!");
  EXPECT_EQ(none.GetStringConstantWithPlaceHolders(101, "A"), "Error reading string-constant: 101 No LAN-file!");
  EXPECT_EQ(none.GetFormString("fMain", 7), "Error reading form string-constant: 7 form: fMain No LAN-file!");
}

TEST_F(TranslatorTest, PathsFromMivoIniAndTheirDefaults) {
  // DATA_DRV has no slash at its end; the paths built from it below do.
  Mivo("[ALL]\r\nDATA_DRV=" + home.Path("data/Events") + "\r\nTEMP_DRV=D\r\nBENUTZER=Supervisor\r\n"
       "[START]\r\nEVENT=Race 1\r\n[telvano]\r\nPROTOCOL=ON\r\n");
  // Only the data folder is made here. LDDFiles below it is not, so the check further down shows
  // that the translator creates it.
  std::filesystem::create_directories(home.Path("data/Events"));
  TTranslator t("Telvano");
  const std::string prog = home.Path("prog/");
  EXPECT_TRUE(t.IsInstallationInOldFolders()) << "Mivo.ini lies beside the program";
  EXPECT_EQ(t.AppPath(), prog);
  EXPECT_EQ(t.AppDataPath(), prog);
  EXPECT_EQ(t.UserDataPath(), prog);
  EXPECT_EQ(t.SystemPath(), prog + "System/");
  EXPECT_EQ(t.TablePath(), prog + "System/Tables/");
  EXPECT_EQ(t.CircuitPath(), prog + "Circuits/");
  EXPECT_EQ(t.LanPath(), "LANDIR/");
  EXPECT_EQ(t._ExecPath(), prog);
  EXPECT_EQ(t.TempPath(), "D:") << "a drive letter gets a colon";
  EXPECT_EQ(t.DataPath(), home.Path("data/Events/"));
  // The event name is appended as a folder, although no such folder was made.
  EXPECT_EQ(t.EventPath(), home.Path("data/Events/Race 1/"));
  EXPECT_EQ(t.LDDPath(), home.Path("data/Events/LDDFiles/"));
  EXPECT_TRUE(std::filesystem::is_directory(home.Path("data/Events/LDDFiles")));
  EXPECT_EQ(t.UserLevel, lvSupervisor);
  EXPECT_TRUE(t.ProtokollAn);
  EXPECT_EQ(t.CurrentStyleName, "Windows");
}

TEST_F(TranslatorTest, WithoutMivoIniBesideTheProgramTheDataFolderHoldsIt) {
  // The escape is the Windows-1252 byte of the umlaut; the level names are compared in that
  // encoding, not in UTF-8.
  testsupport::WriteFile(home.Path("data/Telvano/Mivo.ini"), "[ALL]\r\nBENUTZER=Anf\xE4nger\r\n");
  TTranslator t("Telvano");
  EXPECT_FALSE(t.IsInstallationInOldFolders());
  EXPECT_EQ(t.AppDataPath(), home.Path("data/Telvano/"));
  EXPECT_EQ(MivoIniFileName, home.Path("data/Telvano/Mivo.ini"));
  EXPECT_EQ(t.UserLevel, lvBeginner);
  // Without DATA_DRV the paths stay empty and do not become "/", which would point to the root of
  // the disk.
  EXPECT_EQ(t.DataPath(), "");
  EXPECT_EQ(t.EventPath(), "");
}

TEST_F(TranslatorTest, UserLevelFromItsGermanName) {
  struct Case { const char* line; TUserLevel level; } cases[] = {
      {"", lvProfi},  // no key: "Profi"
      {"BENUTZER=Anf\xE4nger\r\n", lvBeginner},
      {"BENUTZER=Fortgeschrittener\r\n", lvAdvanced},
      {"BENUTZER=Profi\r\n", lvProfi},
      {"BENUTZER=Supervisor\r\n", lvSupervisor},
      {"BENUTZER=Expert\r\n", lvProfi},  // any other text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case replaces Mivo.ini before its own translator is built, so no level carries over
    // from the case before.
    Mivo(std::string("[ALL]\r\n") + c.line);
    TTranslator t("Telvano");
    EXPECT_EQ(t.UserLevel, c.level);
  }
}

}  // namespace TranslatorTestFile
