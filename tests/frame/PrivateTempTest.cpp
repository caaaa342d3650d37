// The program's private temporary folder and files: made owner-only, and a
// folder or link someone else put in its place is refused.
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "frame/PrivateTemp.h"
#include "settings/FileHelpers.h"
#include "tests/support/TestSupport.h"

namespace PrivateTempTestFile {

namespace fs = std::filesystem;

// lstat looks at a link itself, not at its target. A path that does not exist gives -1, which
// equals no mode, so a missing file cannot pass a check.
int Mode(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(PrivateTemp, FolderIsMadeOwnerOnlyOnAFreshAccountAndWhenItWasOpen) {
  testsupport::TempHome home;
  const std::string expected = GetDataFolder() + "Temp/";
  ASSERT_FALSE(fs::exists(expected));
  EXPECT_EQ(PrivateTempFolder(), expected);
  EXPECT_EQ(Mode(expected), 0700);
  // Opens the existing folder to 0755 (0700 for the owner, 0050 for the group, 0005 for others).
  // The next call must bring it back to 0700, not just accept what it finds.
  fs::permissions(expected, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(PrivateTempFolder(), expected);
  EXPECT_EQ(Mode(expected), 0700);
}

TEST(PrivateTemp, ALinkOrAFileInTheFoldersPlaceIsRefused) {
  for (bool link : {true, false}) {
    testsupport::TempHome home;
    // Without the final "/", since the path has to name the link or the file itself.
    const std::string folder = GetDataFolder() + "Temp";
    fs::create_directories(GetDataFolder());
    if (link) {
      fs::create_directories(home.Path("elsewhere"));
      fs::create_directory_symlink(home.Path("elsewhere"), folder);
    } else {
      testsupport::WriteFile(folder, "x");
    }
    EXPECT_EQ(PrivateTempFolder(), "") << link;
    // The refusal carries on: an empty folder gives an empty file name, not a file in the current
    // folder.
    EXPECT_EQ(MakePrivateTempFile(PrivateTempFolder(), "Coded", ".$$$"), "") << link;
  }
}

TEST(PrivateTemp, FilesAreFreshOwnerOnlyAndKeepStemAndExtension) {
  testsupport::TempHome home;
  const std::string folder = PrivateTempFolder();
  ASSERT_FALSE(folder.empty());
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    const std::string f = MakePrivateTempFile(folder, "EditSett", ".Txt");
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(fs::path(f).parent_path().string() + "/", folder);
    EXPECT_EQ(fs::path(f).extension().string(), ".Txt");
    // rfind with start 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(fs::path(f).filename().string().rfind("EditSett_", 0), 0u) << f;
    EXPECT_EQ(Mode(f), 0600);
    EXPECT_EQ(fs::file_size(f), 0u);
    names.insert(f);
  }
  // The set drops duplicates, so three entries mean three different names.
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(MakePrivateTempFile("", "EditSett", ".Txt"), "");
}

}  // namespace PrivateTempTestFile
