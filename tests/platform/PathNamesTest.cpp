/*
 * Checks the conversion of stored names and paths to those of the file system, and the lookup of
 * files whose letter case differs from the name asked for. The lookup tests create real files in a
 * temporary folder and compare the spelling that comes back.
 */
#include "platform/PathNames.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempFolder.h"

namespace PathNamesTestFile {

using namespace platform;
namespace fs = std::filesystem;

TEST(PathNames, ComponentRule) {
  // Separators, the colon and control characters each become one underscore. The explicit lengths
  // are needed for the NUL, which would otherwise end the string early.
  const struct { std::string in; std::string out; } cases[] = {
      {"Logger 1", "Logger 1"},
      {"a/b\\c:d", "a_b_c_d"},
      {std::string("x\x01y\x1Fz\x7F", 6), "x_y_z_"},
      {std::string("nul\0byte", 8), "nul_byte"},
      {"...", "..."},                     // only "." and ".." themselves are special
      {"..hidden", "..hidden"},
      {" trailing ", " trailing "},
      {"\xC4rger*?<>|\"", "\xC4rger*?<>|\""},  // everything else stays, so stored files are found
  };
  for (const auto& c : cases) {
    const auto got = MakePathComponent(c.in);
    ASSERT_TRUE(got.has_value()) << c.in;
    EXPECT_EQ(*got, c.out) << c.in;
  }
  for (const char* refused : {"", ".", ".."}) EXPECT_EQ(MakePathComponent(refused), std::nullopt) << refused;
}

TEST(PathNames, StoredPathsAndTexts) {
  EXPECT_EQ(NativePath("C:\\Data\\Run 1\\x.LDD"), "C:/Data/Run 1/x.LDD");
  // The literals are split because letters such as d and a are hex digits and would be read as
  // part of the escape before them.
  EXPECT_EQ(PathFromText("Me\xDF" "daten\\\xB0" "C"), "Me\xC3\x9F" "daten/\xC2\xB0" "C");
  EXPECT_EQ(PathToText("/home/\xC3\xA4/x"), "/home/\xE4/x");
}

TEST(PathNames, FindsFixedNamesInAnyCase) {
  TempFolder temp;
  fs::create_directories(temp.File("system/Tables"));
  WriteBytes(temp.File("MIVO.INI"), "x");
  WriteBytes(temp.File("system/Tables/Gear.tbl"), "x");

  EXPECT_EQ(FindPathNoCase(temp.File("Mivo.ini")), temp.File("MIVO.INI"));
  EXPECT_EQ(FindPathNoCase(temp.Path() + "\\System\\TABLES\\gear.TBL"), temp.File("system/Tables/Gear.tbl"));
  // The trailing slash of the request is kept in the result.
  EXPECT_EQ(FindPathNoCase(temp.File("System/")), temp.File("system/"));
  EXPECT_EQ(FindPathNoCase(temp.File("System/Missing.tbl")), std::nullopt);
  EXPECT_EQ(FindPathNoCase(""), std::nullopt);

  // A file about to be created keeps its own name below the folders found.
  EXPECT_EQ(ResolvePathNoCase(temp.File("SYSTEM/New/File.ini")), temp.File("system/New/File.ini"));
}

TEST(PathNames, ExactSpellingWinsOverOtherCases) {
  TempFolder temp;
  // Both spellings must exist side by side, so this test needs a temp folder on a case-sensitive
  // file system.
  WriteBytes(temp.File("Protocol"), "a");
  WriteBytes(temp.File("PROTOCOL"), "b");
  EXPECT_EQ(FindPathNoCase(temp.File("PROTOCOL")), temp.File("PROTOCOL"));
  EXPECT_EQ(FindPathNoCase(temp.File("Protocol")), temp.File("Protocol"));
  EXPECT_EQ(FindPathNoCase(temp.File("protocol")), temp.File("PROTOCOL"));  // first in byte order
}

TEST(PathNames, NonAsciiNamesCompareByTheirCase) {
  TempFolder temp;
  WriteBytes(temp.File("\xC3\x84nderung.txt"), "x");  // "Änderung.txt" in UTF-8
  // Folding only ASCII letters would miss this file, since its first letter differs in case as a
  // two-byte UTF-8 sequence.
  EXPECT_EQ(FindPathNoCase(temp.File("\xC3\xA4NDERUNG.TXT")), temp.File("\xC3\x84nderung.txt"));
}

}  // namespace PathNamesTestFile
