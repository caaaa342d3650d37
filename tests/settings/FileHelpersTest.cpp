/*
 * Checks the file and folder helpers mainly by their effect on real files: a test builds its input
 * below a TempFolder, calls the helper and compares exact paths, bytes or return codes. The
 * data-folder rule depends on state of the whole process, namely the environment and the path of
 * the running program, so ScopedEnv and ScopedProgram set these for one scope. Mask matching and
 * grid placement need no files and are checked by value.
 */
#include "settings/FileHelpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <pwd.h>

#include "tests/support/TempFolder.h"
#include "platform/ProgramFile.h"

namespace FileHelpersTestFile {

namespace fs = std::filesystem;


// Points the data-folder rule at a program in a folder of the test.
class ScopedProgram {
 public:
  explicit ScopedProgram(const std::string& path) { platform::SetExecutablePathForTesting(path); }
  // Runs also when an ASSERT leaves the test early, so a path inside one test's folder does not
  // carry over into the next test.
  ~ScopedProgram() { platform::SetExecutablePathForTesting(""); }
};

void Touch(const std::string& path, const std::string& bytes = "x") {
  fs::create_directories(fs::path(path).parent_path());
  WriteBytes(path, bytes);
}


TEST(FileHelpers, DataFolderIsTelvanoBelowXdgDataHomeWhateverTheProgramFolder) {
  // Declared first and so destroyed last: the guards below are undone while the folder they point
  // into is still there.
  TempFolder temp;
  ScopedEnv data("XDG_DATA_HOME", temp.File("xdgdata").c_str());
  fs::create_directories(temp.File("build-x/bin"));
  ScopedProgram program(temp.File("build-x/bin/telvano"));
  EXPECT_EQ(GetDataFolder(), temp.File("xdgdata/Telvano/"));
}

// The ini file beside the program wins over XDG_DATA_HOME, and it moves the documents folder as
// well as the data folder.
TEST(FileHelpers, DataFolderIsProgramFolderWhenMivoIniLiesBesideIt) {
  TempFolder temp;
  ScopedEnv data("XDG_DATA_HOME", temp.File("xdgdata").c_str());
  Touch(temp.File("prog/MIVO.INI"));  // found in any letter case
  ScopedProgram program(temp.File("prog/telvano"));
  EXPECT_EQ(GetDataFolder(), temp.File("prog/"));
  EXPECT_EQ(GetDocumentsFolder(), temp.File("prog/"));
  EXPECT_EQ(ExeFileName(), "telvano");
}

TEST(FileHelpers, DataFolderIgnoresAFolderNamedMivoIni) {
  TempFolder temp;
  ScopedEnv data("XDG_DATA_HOME", temp.File("xdgdata").c_str());
  // A matching name is not enough: the entry must be a file, otherwise the rule falls back to
  // XDG_DATA_HOME.
  fs::create_directories(temp.File("prog/Mivo.ini"));
  ScopedProgram program(temp.File("prog/telvano"));
  EXPECT_EQ(GetDataFolder(), temp.File("xdgdata/Telvano/"));
}

TEST(FileHelpers, DocumentsFolderFollowsXdgAndIsCreated) {
  TempFolder temp;
  // The helper takes the documents folder from this file. Nothing has created docs yet, so its
  // existence at the end is the helper's work.
  Touch(temp.File("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"" + temp.File("docs") + "\"\n");
  ScopedEnv config("XDG_CONFIG_HOME", temp.File("config").c_str());
  ScopedProgram program(temp.File("prog/telvano"));
  EXPECT_EQ(GetDocumentsFolder(), temp.File("docs/Telvano/"));
  EXPECT_TRUE(fs::is_directory(temp.File("docs")));
}

TEST(FileHelpers, SpecialFolders) {
  TempFolder temp;
  ScopedEnv data("XDG_DATA_HOME", temp.File("xdgdata").c_str());
  EXPECT_EQ(GetSpecialFolder(kFolderCommonAppData), temp.File("xdgdata/"));
  EXPECT_EQ(GetSpecialFolder(kFolderLocalAppData), temp.File("xdgdata/"));
  EXPECT_EQ(GetSpecialFolder(0x26), "");  // program files: no counterpart here
}

TEST(FileHelpers, VersionTextOfOwnBinariesAndOfOtherFiles) {
  const std::string own = std::string(TELVANO_BIN_DIR) + "/test_settings";
  EXPECT_EQ(GetFileVersionText(own), "1.0.0.0");
  EXPECT_EQ(GetFileVersionText(own, "FileVersion"), "1.0.0.0");
  EXPECT_EQ(GetFileVersionText(own, "CompanyName"), "");
  EXPECT_EQ(GetFileVersionText("/bin/sh"), "");  // an ELF file without our note

  TempFolder temp;
  Touch(temp.File("text.txt"), "not a program");
  EXPECT_EQ(GetFileVersionText(temp.File("text.txt")), "");
  EXPECT_EQ(GetFileVersionText(temp.File("missing")), "");
  // A cut-off copy of a program must not be read past its end.
  const std::string bytes = ReadBytes(own);
  // 16 bytes hold only the identification of an ELF file, and 64 are its header in the 64-bit
  // form. The two longer cuts keep a whole header whose offsets can point behind the new end, so
  // the reader has to compare them with the size before following them.
  for (std::size_t size : {std::size_t{16}, std::size_t{64}, bytes.size() / 2, bytes.size() - 100}) {
    WriteBytes(temp.File("cut"), bytes.substr(0, size));
    EXPECT_EQ(GetFileVersionText(temp.File("cut")), "") << size;
  }
}

TEST(FileHelpers, UserAndComputerNames) {
  const passwd* me = getpwuid(geteuid());
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(GetCurrentUserName(), me->pw_name);
  char host[256] = {};
  // One byte less than the zeroed array, so the name stays terminated even when it is cut.
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(GetComputerNameText(), host);
}

// The return codes are 0 for a finished copy, 1 for a missing source and 2 for a target that
// cannot be created or is the source itself.
TEST(FileHelpers, CopyFileBufferedCodes) {
  TempFolder temp;
  std::string bytes(8192, '\0');  // two full blocks, then a read of nothing
  // As 7 is odd, 256 steps in a row give 256 different bytes, zero and line breaks among them, so
  // a copy that stops at one or translates it shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteBytes(temp.File("src"), bytes);
  chmod(temp.File("src").c_str(), 0640);
  // Two days back, so a target that merely got the time of its creation cannot pass.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(temp.File("src"), old);

  EXPECT_EQ(CopyFileBuffered(temp.File("src"), temp.File("dst")), 0);
  EXPECT_EQ(ReadBytes(temp.File("dst")), bytes);
  EXPECT_EQ(fs::last_write_time(temp.File("dst")), old);
  EXPECT_EQ(fs::status(temp.File("dst")).permissions(), fs::status(temp.File("src")).permissions());

  WriteBytes(temp.File("small"), "abc");  // a shorter file replaces the longer copy
  EXPECT_EQ(CopyFileBuffered(temp.File("small"), temp.File("dst")), 0);
  EXPECT_EQ(ReadBytes(temp.File("dst")), "abc");

  WriteBytes(temp.File("empty"), "");
  EXPECT_EQ(CopyFileBuffered(temp.File("empty"), temp.File("dst2")), 0);
  EXPECT_TRUE(fs::exists(temp.File("dst2")));

  // A missing source must not leave an empty dst3 behind.
  EXPECT_EQ(CopyFileBuffered(temp.File("missing"), temp.File("dst3")), 1);
  EXPECT_FALSE(fs::exists(temp.File("dst3")));
  EXPECT_EQ(CopyFileBuffered(temp.File("src"), temp.File("no/such/folder/dst")), 2);
}

TEST(FileHelpers, CopyFileBufferedOntoItselfKeepsTheFile) {
  TempFolder temp;
  WriteBytes(temp.File("a"), "precious");
  // Opening a target for writing usually empties it, and here it is also the source, so the copy
  // has to be refused before that.
  EXPECT_EQ(CopyFileBuffered(temp.File("a"), temp.File("a")), 2);
  EXPECT_EQ(ReadBytes(temp.File("a")), "precious");
  fs::create_symlink(temp.File("a"), temp.File("link"));
  // The two paths differ as text, so the refusal has to rest on the identity of the files.
  EXPECT_EQ(CopyFileBuffered(temp.File("a"), temp.File("link")), 2);
  EXPECT_EQ(ReadBytes(temp.File("a")), "precious");
}

// A plain POSIX rename silently replaces an existing file, so the helper has to refuse by itself,
// and both files must then keep their content.
TEST(FileHelpers, RenameNeverReplacesAnExistingTarget) {
  TempFolder temp;
  WriteBytes(temp.File("a"), "A");
  WriteBytes(temp.File("b"), "B");
  EXPECT_FALSE(RenameFileText(temp.File("a"), temp.File("b")));
  EXPECT_EQ(ReadBytes(temp.File("a")), "A");
  EXPECT_EQ(ReadBytes(temp.File("b")), "B");

  EXPECT_TRUE(RenameFileText(temp.File("a"), temp.File("c")));
  EXPECT_FALSE(fs::exists(temp.File("a")));
  EXPECT_EQ(ReadBytes(temp.File("c")), "A");

  fs::create_directories(temp.File("dir1/sub"));
  EXPECT_TRUE(RenameFileText(temp.File("dir1"), temp.File("dir2")));
  EXPECT_TRUE(fs::is_directory(temp.File("dir2/sub")));
  EXPECT_FALSE(RenameFileText(temp.File("missing"), temp.File("d")));
}

// A rename between two file systems fails, so the content has to be copied and the source deleted.
// An existing target must stay untouched on this way too.
TEST(FileHelpers, RenameAcrossFileSystemsMovesTheFile) {
  TempFolder temp;
  const std::string otherRoot = "/dev/shm";
  struct stat a, b;
  // The device numbers are compared only after both stat calls succeeded, since a and b are unset
  // otherwise.
  if (stat(temp.Path().c_str(), &a) != 0 || stat(otherRoot.c_str(), &b) != 0 || a.st_dev == b.st_dev ||
      access(otherRoot.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system";
  }
  std::string target = otherRoot + "/telvano-move-XXXXXX";
  ASSERT_NE(mkdtemp(target.data()), nullptr);
  WriteBytes(temp.File("a"), "moved");
  WriteBytes(target + "/taken", "keep");
  EXPECT_FALSE(RenameFileText(temp.File("a"), target + "/taken"));
  EXPECT_EQ(ReadBytes(target + "/taken"), "keep");
  EXPECT_TRUE(RenameFileText(temp.File("a"), target + "/a"));
  EXPECT_EQ(ReadBytes(target + "/a"), "moved");
  EXPECT_FALSE(fs::exists(temp.File("a")));
  // This folder lies outside temp, so the test removes it itself.
  fs::remove_all(target);
}

TEST(FileHelpers, FileFoundAndFolderTests) {
  TempFolder temp;
  Touch(temp.File("System/Table1.TBL"));
  Touch(temp.File("System/.hiddenfile"));
  fs::create_directories(temp.File("System/Folder.tbl"));

  EXPECT_TRUE(FileFound(temp.File("System/*.tbl")));
  EXPECT_TRUE(FileFound(temp.File("SYSTEM\\table?.tbl")));  // folder and name in any case, "\" as separator
  EXPECT_TRUE(FileFound(temp.File("System/.h*")));         // hidden files count
  EXPECT_FALSE(FileFound(temp.File("System/Folder.*")));   // folders do not
  EXPECT_FALSE(FileFound(temp.File("System/*.ini")));
  EXPECT_FALSE(FileFound(temp.File("Missing/*.tbl")));

  EXPECT_TRUE(FileExistsText(temp.File("System/Table1.TBL")));
  EXPECT_FALSE(FileExistsText(temp.File("System")));

  EXPECT_TRUE(FolderOfPathExists(temp.File("System/none.txt")));
  EXPECT_TRUE(FolderOfPathExists(temp.Path() + "\\System\\none.txt"));
  EXPECT_FALSE(FolderOfPathExists(temp.File("Missing/none.txt")));
  EXPECT_FALSE(FolderOfPathExists("none.txt"));  // no folder part at all

  EXPECT_FALSE(ForceFolder(""));
  EXPECT_TRUE(ForceFolder(temp.File("System")));
  EXPECT_TRUE(ForceFolder(temp.File("a/b/c/")));
  EXPECT_TRUE(fs::is_directory(temp.File("a/b/c")));
  // A file stands where a folder is needed: the answer is false, not an exception.
  EXPECT_FALSE(ForceFolder(temp.File("System/Table1.TBL/sub")));
}

TEST(FileHelpers, ListSubfoldersMatchesPatternWithAnyExtension) {
  TempFolder temp;
  for (const char* d : {"Run", "run.old", "Runner", "b", "A"}) fs::create_directories(temp.File(d));
  Touch(temp.File("Run.txt"));

  std::vector<std::string> list = {"kept"};
  // The pattern covers the name before the extension: "run" finds Run and run.old but not Runner.
  // Run.txt is a file and left out, and the results go behind the entries already in the list.
  ListSubfolders(temp.Path(), "run", list);
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "Run", "run.old"}));

  list.clear();
  ListSubfolders(temp.Path() + "/", "*", list);
  // Sorted without regard to case; by byte value Run and Runner would come before b.
  EXPECT_EQ(list, (std::vector<std::string>{"A", "b", "Run", "run.old", "Runner"}));

  list = {"kept"};
  ListSubfolders(temp.Path(), "zzz", list);
  EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

TEST(FileHelpers, ExpandLongPathNameGivesOnDiskSpelling) {
  TempFolder temp;
  Touch(temp.File("System/Mivo.ini"));
  EXPECT_EQ(ExpandLongPathName(temp.Path() + "\\SYSTEM\\MIVO.INI"), temp.File("System/Mivo.ini"));
  // No folder x exists, so "x/.." has to be cancelled as text before the disk is asked.
  EXPECT_EQ(ExpandLongPathName(temp.File("system/./x/../mivo.ini")), temp.File("System/Mivo.ini"));
  try {
    ExpandLongPathName(temp.File("System/Missing/x"));
    FAIL() << "no error for a missing component";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Path " + temp.File("System/Missing/x") + " does not exist!");
  }
}

TEST(FileHelpers, MatchesMaskCases) {
  // Case is ignored inside ranges too: "Tempb" matches [A-C]. For "abXbc" and a*bc the first b
  // leads nowhere, so the matcher has to go back and let the star take "bX".
  const struct {
    const char* name;
    const char* mask;
    bool expected;
  } cases[] = {
      {"Speed", "*", true},         {"", "*", true},          {"", "?", false},
      {"Speed", "sp?ed", true},     {"Speed", "S*d", true},   {"Speed", "S*x", false},
      {"Temp1", "temp[0-9]", true}, {"TempA", "temp[0-9]", false},
      {"TempA", "temp[!0-9]", true}, {"Tempb", "temp[A-C]", true},
      {"abc", "a*b*c", true},       {"abXbc", "a*bc", true},  {"ab", "a*b*c", false},
      {"\xE4rger", "\xC4*", true},  // Windows-1252 letters without regard to case
      {"x-y", "x[-]y", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.expected) << c.name << " ~ " << c.mask;
  }
  // Malformed sets raise an error instead of counting as no match: one without its end, an empty
  // one and a range without its upper bound.
  EXPECT_THROW(MatchesMask("a", "[abc"), EMaskException);
  EXPECT_THROW(MatchesMask("a", "[]"), EMaskException);
  EXPECT_THROW(MatchesMask("a", "[a-]"), EMaskException);
  // A mask may hold 30 wildcards and the 31st raises the error, although the one-letter name could
  // not match either mask.
  EXPECT_NO_THROW(MatchesMask("a", std::string(30, '?')));
  EXPECT_THROW(MatchesMask("a", std::string(31, '?')), EMaskException);
  EXPECT_NO_THROW(MatchesMask("a", std::string(200, 'a')));  // literals are no wildcards
}

TEST(FileHelpers, HiddenListOfTheFolder) {
  TempFolder temp;
  fs::create_directories(temp.File("Meas1"));
  fs::create_directories(temp.File("Meas2"));
  EXPECT_TRUE(SetFileHiddenResult(temp.File("Meas1"), true));
  EXPECT_TRUE(SetFileHiddenResult(temp.File("Meas2/"), true));
  EXPECT_TRUE(SetFileHiddenResult(temp.File("Meas1"), true));  // already listed
  // One name per line in the order of hiding; the slash after Meas2 is dropped, and the second
  // call for Meas1 adds nothing.
  EXPECT_EQ(ReadBytes(temp.File(".hidden")), "Meas1\nMeas2\n");
  EXPECT_TRUE(SetFileHiddenResult(temp.File("Meas1"), false));
  EXPECT_EQ(ReadBytes(temp.File(".hidden")), "Meas2\n");
  SetFileHidden(temp.File("Meas2"), false);
  // Showing the last listed entry removes the list file instead of leaving it empty.
  EXPECT_FALSE(fs::exists(temp.File(".hidden")));
  EXPECT_FALSE(SetFileHiddenResult(temp.File("missing"), true));
}

TEST(FileHelpers, GridImagePlacement) {
  const GridRect cell{10, 20, 50, 41};  // 40 x 21
  // With 3 the image starts 2 behind the left edge, 10 + 2; with 0 it ends at the right edge, 50 -
  // 16.
  EXPECT_EQ(DrawGridImage(cell, 16, 16, 3).x, 12);
  EXPECT_EQ(DrawGridImage(cell, 16, 16, 0).x, 34);
  EXPECT_EQ(DrawGridImage(cell, 16, 16, 0).y, 22);  // (21 - 16) / 2 rounded towards zero
  EXPECT_EQ(DrawGridImageCentred(cell, 15, 16).x, 22);
  EXPECT_EQ(DrawGridImageCentred(cell, 61, 16).x, 0);  // (40 - 61) / 2 is -10 towards zero, not -11
}

}  // namespace FileHelpersTestFile
