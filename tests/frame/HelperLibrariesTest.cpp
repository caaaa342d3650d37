/*
 * Loads helper libraries by name from the program folder, asks them for exported functions and
 * checks what comes back, then checks file copying and the lookup of help pages. The
 * loaded-library list, the executable path, the current language and the Translator belong to the
 * whole process, so tests share them. Tests that need an empty list run in a child process and
 * report through its exit code. Those that set up a Translator close the help page list, delete
 * the Translator and clear the path at their end.
 */
#include "frame/HelperLibraries.h"
#include "frame/LanguageNames.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <filesystem>

namespace HelperLibrariesTestFile {

using Handshakes = int (*)(std::int32_t*, std::int32_t*);
using Answer = int (*)();

// dladdr finds the loaded object that contains the address, so a test can tell which file an
// export came from. An address in no loaded object gives an empty string, which equals no expected
// path.
std::string LibraryOf(void* symbol) {
  Dl_info info{};
  return dladdr(symbol, &info) && info.dli_fname ? info.dli_fname : "";
}

// With keep path false the folder goes, whether written with "\" or "/", and the extension becomes
// .DLL: "/opt/x/Gorvin.so" gives "GORVIN.DLL". With true the folder stays and is put in upper case
// too.
TEST(HelperLibraries, ListNameIsUpperCaseWithDllExtension) {
  EXPECT_EQ(HelperListName("Help", false), "HELP.DLL");
  EXPECT_EQ(HelperListName("C:\\Prog\\quorvel.dll", false), "QUORVEL.DLL");
  EXPECT_EQ(HelperListName("/opt/x/Gorvin.so", false), "GORVIN.DLL");
  EXPECT_EQ(HelperListName("/opt/x/Gorvin", true), "/OPT/X/GORVIN.DLL");
}

TEST(HelperLibraries, HandshakeHappensOnceAndLaterExportsReuseTheLibrary) {
  // Both handles are set before the first load, because the handshake made then is what hands them
  // to the library.
  SetMainFormHandle(4711);
  SetMainApplicationHandle(815);
  auto shakes = reinterpret_cast<Handshakes>(LoadHelperDll("FixtureHandshakes", "FrameFixtureHelper", false));
  ASSERT_NE(shakes, nullptr);
  std::int32_t form = 0, app = 0;
  EXPECT_EQ(shakes(&form, &app), 1);
  EXPECT_EQ(form, 4711);
  EXPECT_EQ(app, 815);

  // Another letter case and an added extension still mean the same library: HelperListName makes
  // FRAMEFIXTUREHELPER.DLL of both spellings.
  auto answer = reinterpret_cast<Answer>(LoadHelperDll("FixtureAnswer", "frameFIXTUREhelper.DLL", false));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(shakes(&form, &app), 1) << "a second export must not repeat the handshake";
  // The library is loaded by now, so this nullptr stands for the missing export, not for a missing
  // library.
  EXPECT_EQ(LoadHelperDll("NoSuchExport", "FrameFixtureHelper", false), nullptr);
}

TEST(HelperLibraries, LoadsOnlyFromTheProgramFolder) {
  testsupport::TempHome home;
  // A copy of the library in another folder: with keep path false the name
  // alone counts and the program folder's library is loaded. The help
  // library, not the handshake fixture: that one's first load belongs to
  // the handshake test, whichever order the tests run in.
  const std::string foreign = home.Path("Help.so");
  // The copy is a complete library that could be loaded from its own path, so a non-null result
  // proves nothing yet. Only the file behind the returned address tells the two apart.
  std::filesystem::copy_file(ProgramFolder() + "Help.so", foreign);
  void* viaForeignPath = LoadHelperDll("ForwardHelpId", foreign, false);
  ASSERT_NE(viaForeignPath, nullptr);
  EXPECT_EQ(LibraryOf(viaForeignPath), ProgramFolder() + "Help.so");
  // With keep path set, a folder other than the program's is refused.
  EXPECT_EQ(LoadHelperDll("ForwardHelpId", home.Path("Other.so"), true), nullptr);
  EXPECT_EQ(LoadHelperDll("ForwardHelpId", "NoSuchLibrary", false), nullptr);
}

TEST(HelperLibraries, StandInsExportTheirEntries) {
  // Only the presence of each export is checked; none of the three is called.
  EXPECT_NE(LoadHelperDll("ForwardHelpId", "Help", false), nullptr);
  EXPECT_NE(LoadHelperDll("ShowAbout", "Quorvel", false), nullptr);
  EXPECT_NE(LoadHelperDll("Choose_Measurements", "Gorvin", false), nullptr);
}

TEST(HelperLibraries, CopyFileSimpleCopiesTimesAndLeavesNoPartialTarget) {
  testsupport::TempHome home;
  std::string bytes(10000, '\0');
  // As 7 is odd, i * 7 runs through all 256 byte values before it repeats, so zero bytes and line
  // ends are in the data and a copy that treated it as text would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  testsupport::WriteFile(home.Path("a.bin"), bytes);
  // Two days back, so a copy that merely got the time of its making could not pass for one that
  // took over the source's time.
  auto past = std::filesystem::last_write_time(home.Path("a.bin")) - std::chrono::hours(48);
  std::filesystem::last_write_time(home.Path("a.bin"), past);
  EXPECT_EQ(CopyFileSimple(home.Path("a.bin"), home.Path("b.bin")), 0);
  EXPECT_EQ(testsupport::ReadFile(home.Path("b.bin")), bytes);
  EXPECT_EQ(std::filesystem::last_write_time(home.Path("b.bin")), past);
  // Results are told apart by number: 0 for a finished copy, 1 for a source that is missing, 2 for
  // a target whose folder does not exist. The missing source must not leave an empty c.bin behind.
  EXPECT_EQ(CopyFileSimple(home.Path("missing"), home.Path("c.bin")), 1);
  EXPECT_FALSE(std::filesystem::exists(home.Path("c.bin")));
  EXPECT_EQ(CopyFileSimple(home.Path("a.bin"), home.Path("no/such/folder/c.bin")), 2);
  EXPECT_TRUE(PathIsDirectory(home.Root()));
  EXPECT_FALSE(PathIsDirectory(home.Path("a.bin")));
}

using LastHelp = void (*)(std::int32_t*, std::int32_t*);

struct HelpCall {
  std::int16_t language;  // index into the language list; 1 is English
  std::int32_t topic;
};
// Languages 0 and 3 come before English, so a forwarder that sent 1 each time would fail on the
// first two rows.
const HelpCall kHelpCalls[] = {{0, 205310}, {3, 202100}, {1, 4711}};

// The help library gets the topic in the language the program runs in, not
// in English alone. Runs in a fresh process (the loaded-library list is
// process-wide).
TEST(HelperLibraries, HelpIsAskedForInTheCurrentLanguage) {
  // In the threadsafe style the child starts the test program anew and runs just this test up to
  // here, so no library loaded by an earlier test is in its list.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testsupport::TempHome home;
        const std::string recorder = ProgramFolder() + "FrameFixtureHelp.so";
        platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
        std::filesystem::create_directories(home.Path("prog"));
        std::filesystem::copy_file(recorder, home.Path("prog/Help.so"));
        platform::ScriptedUi ui([](const std::string&) { std::_Exit(2); });  // no message
        platform::ScopedUi scoped(ui);
        auto last = reinterpret_cast<LastHelp>(LoadHelperDll("FixtureLastHelp", "Help", false));
        if (!last) std::_Exit(3);
        int exitCode = 0;
        for (const auto& r : kHelpCalls) {
          // HelpForwarder is given the topic alone and takes the language from this global, so it
          // must be set before the call.
          CurrentLanguageIndex = r.language;
          HelpForwarder(r.topic);
          // Preset to -1, because 0 is a real language index: a recorder that wrote nothing would
          // otherwise match the first row.
          std::int32_t language = -1;
          std::int32_t topic = -1;
          last(&language, &topic);
          // The exit code names the language that failed, 10, 13 or 11 for the three rows; with
          // several failures the last one stays. Codes 2 and 3 mean an unwanted message and a
          // missing export.
          if (language != r.language || topic != r.topic) exitCode = 10 + r.language;
        }
        std::_Exit(exitCode);
      },
      ::testing::ExitedWithCode(0), "");
}

// Runs in a fresh process (the loaded-library list is process-wide).
TEST(HelperLibraries, MissingAboutLibraryGivesItsMessage) {
  // A fresh process is needed because other tests load Quorvel and Help, and a library already in
  // the list would be found without its file.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The second message shows the full path that was tried: the program folder as it is written,
  // with the upper-case list name behind it.
  EXPECT_EXIT(
      {
        testsupport::TempHome home;
        // A program folder without the helper libraries.
        platform::SetExecutablePathForTesting(home.Path("telvano"));
        platform::ScriptedUi ui([](const std::string&) { std::_Exit(2); });
        ui.ExpectMessage("Quorvel.dll not found!").ExpectMessage("Help dll missing:");
        platform::ScopedUi scoped(ui);
        ShowAboutWindow();
        HelpForwarder(205310);
        const bool ok = ui.Pending() == 0 &&
                        ui.History().at(1).text == "Help dll missing:\r\n[" + home.Root() + "/HELP.DLL]";
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HelperLibraries, ContextHelpPageByNumberWithTheLanguageDefault) {
  testsupport::TempHome home;
  platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
  testsupport::WriteFile(home.Path("prog/Mivo.ini"), "");
  testsupport::WriteFile(home.Path("prog/HelpDir/Telvano/HelpID_To_Filename.ini"),
                         "[ENG]\r\n0=Start.htm\r\n202100=Options.html\r\n300=../../secret.txt\r\n");
  // The list says Options.html while the file is Options.HTM: the lookup replaces the extension of
  // the listed name with .HTM.
  testsupport::WriteFile(home.Path("prog/HelpDir/Telvano/Options.HTM"), "<p>x</p>");
  Translator = new TTranslator("Telvano");
  CurrentLanguageIndex = 1;
  CloseHelpIdIni();
  EXPECT_EQ(HelpFileOfId(202100), home.Path("prog/HelpDir/Telvano/Options.HTM"));
  // Start.HTM is never written here, so the path comes from the list entry 0 alone, without a
  // check that the page exists.
  EXPECT_EQ(HelpFileOfId(4711), home.Path("prog/HelpDir/Telvano/Start.HTM")) << "missing number: the default page";
  EXPECT_EQ(std::filesystem::path(HelpFileOfId(300)).parent_path(), home.Path("prog/HelpDir/Telvano"))
      << "a page name never leaves the help folder";
  // Static, so that the lambda can fill it without a capture.
  static std::string shown;
  SetContextHelpViewer([](const std::string& f) { shown = f; });
  ShowContextHelp(202100);
  EXPECT_TRUE(shown.empty()) << "panel not active";
  SetHelpPanelActive(true);
  ShowContextHelp(202100);
  EXPECT_EQ(shown, home.Path("prog/HelpDir/Telvano/Options.HTM"));
  EXPECT_EQ(LastHelpId(), 202100);
  // Panel state and viewer outlive the test, so both are put back before the next one runs.
  SetHelpPanelActive(false);
  SetContextHelpViewer(nullptr);
  CloseHelpIdIni();
  delete Translator;
  Translator = nullptr;
  platform::SetExecutablePathForTesting("");
}

TEST(HelperLibraries, ContextHelpPageOfTheCurrentLanguage) {
  testsupport::TempHome home;
  platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
  testsupport::WriteFile(home.Path("prog/Mivo.ini"), "");
  testsupport::WriteFile(home.Path("prog/HelpDir/Telvano/HelpID_To_Filename.ini"),
                         "[DEU]\r\n0=Anfang.htm\r\n7=Optionen.htm\r\n[ENG]\r\n0=Start.htm\r\n7=Options.htm\r\n"
                         "[FRA]\r\n7=Choix.htm\r\n");
  Translator = new TTranslator("Telvano");
  // Indexes 0, 1 and 2 pick the sections DEU, ENG and FRA. Number 8 is in none of them and falls
  // back to entry 0 of the same section; FRA has no such entry, and the English default is not
  // taken in its place.
  struct Case { int language, id; const char* page; } cases[] = {
      {0, 7, "Optionen"}, {0, 8, "Anfang"}, {1, 7, "Options"}, {1, 8, "Start"},
      {2, 7, "Choix"},    {2, 8, ""},  // no default page in that language: none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + "/" + std::to_string(c.id));
    CurrentLanguageIndex = c.language;
    // Closed after each change of language, so that a row never works with a list opened for the
    // row before.
    CloseHelpIdIni();
    // An empty page name expects an empty result, not the folder with a bare ".HTM" behind it.
    const std::string expected = *c.page ? home.Path("prog/HelpDir/Telvano/") + c.page + ".HTM" : "";
    EXPECT_EQ(HelpFileOfId(c.id), expected);
  }
  CurrentLanguageIndex = 1;
  CloseHelpIdIni();
  delete Translator;
  Translator = nullptr;
  platform::SetExecutablePathForTesting("");
}

}  // namespace HelperLibrariesTestFile
