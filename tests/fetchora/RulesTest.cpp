// The downloader's widget-free rules, table by table: command line, version
// folder, version decision, install path expansion with its refusals, and
// the parse of the update description.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/TempFolder.h"
#include "fetchora/FetchoraCommandLine.h"
#include "fetchora/UpdateDescription.h"
#include "fetchora/UpdatePaths.h"
#include "fetchora/VersionFolder.h"
#include "platform/ConvertError.h"
#include "settings/MyMemIniFile.h"

namespace RulesTestFile {


// One table row: args is the input, the rest is what the parser must return. log is compared as a
// whole, so a missing, extra or reordered line fails the row.
struct CommandLineRow {
  std::vector<std::string> args;
  bool byFile;
  std::string archive;
  bool silent, check, telvano;
  int handle, message;
  std::vector<std::string> log;
};

// Switches match without regard to case and need their slash, so "check" is ignored like the
// unknown "/x". Numbers are read up to the first character that is no digit: "12x" gives 12 and
// "abc" gives 0. The "Found" line is logged even when the value comes out as 0, while "/F:" adds
// no log line of its own.
TEST(FetchoraCommandLine, SwitchesAsTheTableSays) {
  const std::vector<CommandLineRow> rows = {
      {{"/check"}, false, "", false, true, false, 0, 0, {"Started in check mode."}},
      {{"/Telvano", "/Check", "/H=4711", "/M=1080"}, false, "", false, true, true, 4711, 1080,
       {"Started in Telvano mode.", "Started in check mode.", "Found handle parameter.", "Found message parameter."}},
      {{"/f:/media/Stick/2017_sp1.zip", "/silent"}, true, "/media/Stick/2017_sp1.zip", true, false, false, 0, 0,
       {"Started in silent mode."}},
      // "/F:" counts only as the first argument.
      {{"/SILENT", "/F:2017.zip"}, false, "", true, false, false, 0, 0, {"Started in silent mode."}},
      {{"/h=0", "/x", "check"}, false, "", false, false, false, 0, 0, {"Found handle parameter."}},
      {{"/H=abc", "/m=12x"}, false, "", false, false, false, 0, 12,
       {"Found handle parameter.", "Found message parameter."}},
      {{}, false, "", false, false, false, 0, 0, {}},
  };
  for (const auto& r : rows) {
    // The row without arguments needs its own label, because front() on an empty vector is
    // undefined.
    SCOPED_TRACE(r.args.empty() ? "(none)" : r.args.front());
    const TFetchoraCommandLine cl = ParseFetchoraCommandLine(r.args);
    EXPECT_EQ(cl.UpdateByFile, r.byFile);
    EXPECT_EQ(cl.ArchivePath, r.archive);
    EXPECT_EQ(cl.SilentMode, r.silent);
    EXPECT_EQ(cl.CheckMode, r.check);
    EXPECT_EQ(cl.TelvanoMode, r.telvano);
    EXPECT_EQ(cl.HandleToInform, r.handle);
    EXPECT_EQ(cl.MessageToSend, r.message);
    EXPECT_EQ(cl.LogLines, r.log);
  }
}

// The limit applies to the path alone: the argument has 303 characters, "/F:" takes three, and the
// remaining 300 are cut to 255 without an error.
TEST(FetchoraCommandLine, ArchivePathIsCutAt255Characters) {
  const std::string longPath(300, 'a');
  EXPECT_EQ(ParseFetchoraCommandLine({"/F:" + longPath}).ArchivePath.size(), 255u);
}

struct VersionRow {
  std::string program;
  std::vector<std::string> ini;
  std::string folder;
  std::string telvano;
};

// Later steps override earlier ones: "2017" is the default, a program path containing "KestrelX2"
// in any case gives "Kestrel_2017", [Version] Path replaces the default, and [Update] Subfolder
// replaces Path. The value "VornexQuilt" is translated to "Q-Bag_10" only when it comes from Path;
// as a Subfolder it is used literally. The Telvano folder depends on its own [Update] entry alone.
TEST(FetchoraVersionFolder, RuleSteps) {
  const std::vector<VersionRow> rows = {
      {"/opt/suite/Fetchora", {}, "2017", "LatestTelvano"},
      {"/opt/KestrelX2/Fetchora", {}, "Kestrel_2017", "LatestTelvano"},
      {"/opt/kestrelx2b/Fetchora", {}, "Kestrel_2017", "LatestTelvano"},
      {"/opt/suite/Fetchora", {"[Version]", "Path=V5"}, "V5", "LatestTelvano"},
      {"/opt/suite/Fetchora", {"[Version]", "Path=V5", "[Update]", "Subfolder=Sub"}, "Sub", "LatestTelvano"},
      {"/opt/suite/Fetchora", {"[Version]", "Path=VornexQuilt"}, "Q-Bag_10", "LatestTelvano"},
      {"/opt/suite/Fetchora", {"[Version]", "Path=VORNEXQUILT", "[Update]", "SubFolder=VornexQuilt"}, "VornexQuilt",
       "LatestTelvano"},
      {"/opt/suite/Fetchora", {"[Update]", "LatestTelvano=T9"}, "2017", "T9"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.program + " " + (r.ini.empty() ? "" : r.ini.back()));
    // A new ini object for each row keeps entries of one row from reaching the next.
    TMyMemIniFile ini("", true);
    ini.SetStrings(r.ini);
    EXPECT_EQ(GetVersionFolder(ini, r.program), r.folder);
    EXPECT_EQ(GetLatestTelvanoFolder(ini), r.telvano);
  }
}

TEST(FetchoraVersionFolder, BuiltInAddressIsHttpsAndEndsInTheDownloadsPath) {
  TMyMemIniFile ini("", true);
  const std::string address = GetInternetPath(ini);
  EXPECT_TRUE(IsHttpsAddress(address));
  const std::string tail = "/Downloads/SoftwareUpdates/";
  // Must stop the test here: with a shorter address the unsigned subtraction below would wrap
  // around and substr would throw.
  ASSERT_GT(address.size(), tail.size());
  EXPECT_EQ(address.substr(address.size() - tail.size()), tail);
  EXPECT_FALSE(IsHttpsAddress("http://example.org/"));
  EXPECT_TRUE(IsHttpsAddress("HTTPS://example.org/"));
}

TEST(FetchoraVersionFolder, DevelopFileWinsOverVersionIni) {
  TempFolder t;
  const std::string app = t.Path() + "/";
  WriteBytes(app + "Version.Ini", "");
  // Starts as true so that the first call has to write false itself; an untouched flag would fail
  // the check.
  bool develop = true;
  EXPECT_EQ(VersionIniPath(app, &develop), app + "Version.Ini");
  EXPECT_FALSE(develop);
  // Version.Ini stays in place, so the second call has both files to choose from.
  WriteBytes(app + "VERSION_DEVELOP.INI", "");
  EXPECT_EQ(VersionIniPath(app, &develop), app + "VERSION_DEVELOP.INI");
  EXPECT_TRUE(develop);
}

struct NewerRow {
  const char* installed;
  const char* offered;
  const char* installedDate;
  const char* offeredDate;
  bool newer;
};

// Parts compare as numbers: in "1.2.3" against "1.10.0" the first parts are equal and 10 beats 2,
// where a text comparison would put "10" before "2". When either version has no dot, the dates
// decide instead, and an equal or empty offered date is not newer.
TEST(FetchoraIsNewer, VersionsAndDates) {
  const NewerRow rows[] = {
      {"1.2.3", "1.10.0", "", "", true},          // 10 > 2
      {"1.2", "1.2.1", "", "", false},            // only the first two parts
      {"2.0.x", "2.0.1", "", "", true},           // x counts as 0
      {"Unknown", "1.0", "01.03.2017", "15.03.2017", true},
      {"Unknown", "1.0", "01.03.2017", "", false},
      {"Unknown", "1.0", "15.03.2017", "01.03.2017", false},
      {"Unknown", "1.0", "01.03.2017", "01.03.2017", false},
      {"", "1.0", "01.01.1900", "01.01.17", true}, // a file without version: the dates
      {"1.0", "1.0", "", "", false},
      {"1.5", "1.4.9", "", "", false},
      {"1..2", "1.3", "", "", true},              // consecutive dots are one separator
      {" 1.2 ", "1.3", "", "", true},
      {"1.2", "1.2 ", "", "", false},
      {"3.1", "4", "01.01.2000", "02.01.2000", true},  // "4" has no dot: dates decide
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.installed) + " / " + r.offered);
    EXPECT_EQ(IsNewer(r.installed, r.offered, r.installedDate, r.offeredDate), r.newer);
  }
  // "Unknown" forces the date comparison, so the impossible date is really read. It throws instead
  // of counting as not newer.
  EXPECT_THROW(IsNewer("Unknown", "1.0", "01.01.2017", "31.02.2017"), platform::ConvertError);
}

// Gives every placeholder root its own folder, so an expansion into the wrong root shows up as a
// different path. The roots end in a slash because the expected paths are built by plain
// concatenation.
class FetchoraPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user folder is created empty, which the "<User0Dir>" row of the expansion table relies
    // on.
    for (const char* d : {"app", "data", "event", "appdata", "user", "mes"})
      std::filesystem::create_directories(t.Path() + "/" + d);
    f.AppPath = t.Path() + "/app/";
    f.DataPath = t.Path() + "/data/";
    f.EventPath = t.Path() + "/event/";
    f.AppDataPath = t.Path() + "/appdata/";
    f.UserDataPath = t.Path() + "/user/";
    f.MesDir = t.Path() + "/mes/";
  }
  TempFolder t;
  TUpdateFolders f;
};

// Placeholders match in any case, and an unknown one falls back to the program folder. Parent
// steps are resolved when they stay inside: "Tools\..\Lan" becomes "Lan". After "<DataDir>\" a
// rest of ".." is too short to get a separator, so it merges with the file name into "..f" and
// climbs nowhere.
TEST_F(FetchoraPaths, ExpansionTable) {
  struct Row {
    const char* folder;
    const char* file;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"<mivodir>\\Tools\\", "a.txt", f.AppPath + "Tools/a.txt"},
      {"Tools>x<", "a.txt", f.AppPath + "Tools>x</a.txt"},
      {"", "a.txt", f.AppPath + "a.txt"},
      {"Lan", "x.lan", f.AppPath + "Lan/x.lan"},
      {"<DataDir>\\Sub", "d.txt", f.DataPath + "Sub/d.txt"},
      {"<MESDIR>", "m.txt", f.MesDir + "m.txt"},
      {"<EventDir>\\", "e.txt", f.EventPath + "e.txt"},
      {"<AppData>\\System", "s.ini", f.AppDataPath + "System/s.ini"},
      {"<UserData>", "u.txt", f.UserDataPath + "u.txt"},
      {"<Elsewhere>\\Sub", "f", f.AppPath + "Sub/f"},
      {"<DataDir>\\x", "f", f.DataPath + "xf"},  // a rest of one character gets no separator
      {"<DataDir>\\..", "f", f.DataPath + "..f"},
      {"<User0Dir>", "p.ini", f.AppPath + "p.ini"},  // no user folder yet
      {"Tools\\..\\Lan", "f", f.AppPath + "Lan/f"},
      {"<MivoDir>Tools<DataDir>", "f", f.AppPath + "Tools<DataDir>/f"},  // only the first placeholder
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.folder) + " " + r.file);
    std::string why;
    auto e = ExpandUpdatePath(f, r.folder, r.file, &why);
    // Ends the test before an empty result is dereferenced below.
    ASSERT_TRUE(e) << why;
    EXPECT_EQ(e->Path, r.expected);
  }
}

// "Other" would sort first but is passed over, as its name does not begin like a user folder.
// Between the other two, case must be ignored: by byte value "User02" would come before "user01".
TEST_F(FetchoraPaths, User0DirIsTheFirstUserFolder) {
  std::filesystem::create_directories(f.UserDataPath + "Users/User02");
  std::filesystem::create_directories(f.UserDataPath + "Users/user01");
  std::filesystem::create_directories(f.UserDataPath + "Users/Other");
  auto e = ExpandUpdatePath(f, "<User0Dir>\\Cfg", "p.ini");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Path, f.UserDataPath + "Users/user01/Cfg/p.ini");
  EXPECT_EQ(e->BaseName, "User0Dir");
}

// The root may be reached but not left: "Tools\..\.." enters one folder and climbs two, so it is
// refused, and a placeholder root is bounded the same way. Absolute paths and drive letters are
// refused even in the middle of a folder, and the file must be a single plain name. Each refusal
// has to give a reason.
TEST_F(FetchoraPaths, PathsLeavingTheInstallationAreRefused) {
  const std::vector<std::pair<const char*, const char*>> refused = {
      {"..\\..\\etc", "passwd"}, {"/etc", "passwd"},       {"\\etc", "passwd"},
      {"C:\\Windows", "x.dll"},  {"C:", "x.dll"},          {"<MivoDir>\\..\\x", "f"},
      {"<DataDir>\\..\\x", "f"}, {"Tools\\..\\..", "f"},   {"Tools", ".."},
      {"Tools", "a/b"},          {"Tools", "a\\b"},        {"Tools", "C:x"},
      {"a\\D:\\b", "f"},
  };
  for (const auto& [folder, file] : refused) {
    SCOPED_TRACE(std::string(folder) + " " + file);
    std::string why;
    EXPECT_FALSE(ExpandUpdatePath(f, folder, file, &why));
    EXPECT_FALSE(why.empty());
  }
}

// Names of up to two characters stay as they are, except a drive such as "C:". Longer ones get a
// slash unless they already end in either kind of separator, which is kept unconverted.
TEST(FetchoraFolderForm, TrailingSeparatorRule) {
  EXPECT_EQ(FolderForm(""), "");
  EXPECT_EQ(FolderForm("x"), "x");
  EXPECT_EQ(FolderForm("ab"), "ab");
  EXPECT_EQ(FolderForm("C:"), "C:/");
  EXPECT_EQ(FolderForm("abc"), "abc/");
  EXPECT_EQ(FolderForm("abc\\"), "abc\\");
  EXPECT_EQ(FolderForm("abc/"), "abc/");
}

// A line counts only when, after trimming, it starts with a semicolon and a blank: ";Version=2"
// does not match. The value runs from the first equals sign, so "a=b" stays whole, and is cut at
// 255 characters.
TEST(FetchoraVersionLine, FirstMatchingLine) {
  EXPECT_EQ(FindVersionLine({"[x]", " ; version = 1.2.3 ", "; Version=9"}), "1.2.3");
  EXPECT_EQ(FindVersionLine({"Version=1.0", ";Version=2"}), "Unknown");
  EXPECT_EQ(FindVersionLine({"; Version=a=b"}), "a=b");
  EXPECT_EQ(FindVersionLine({"; Version=" + std::string(300, '7')}).size(), 255u);
}

TEST_F(FetchoraPaths, DescriptionParse) {
  // Installed files: an older text file, a current one, a file without
  // version, and nothing for the rest.
  std::filesystem::create_directories(f.AppPath + "Lan");
  WriteBytes(f.AppPath + "Lan/Telvano.lan", "; Version = 1.2\r\n[Strings]\r\n");
  WriteBytes(f.AppPath + "Current.txt", "; Version=3.0\r\n");
  WriteBytes(f.AppPath + "plain.bin", "x");
  const std::string text =
      "[_Delete_]\r\n1=old.txt\r\n"
      "[Telvano.lan]\r\nFolder=<MivoDir>\\Lan\\\r\nVersion=1.10\r\nDate=15.03.17\r\nComment=English texts ; note\r\n"
      "[current.TXT]\r\nVersion = 3.0\r\nDate=01.01.99\r\n"
      "[Missing.cal]\r\nVersion=1.0\r\nLocation=Cal\r\nFileSize=12\r\n"
      "[OnlyThere.txt]\r\nExistingOnly=1\r\n"
      "[Extra.txt]\r\nOptional=1\r\nExistingOnly=0\r\n"
      "[plain.bin]\r\nVersion=2\r\n"
      "[..]\r\nVersion=1.0\r\n"
      "[Bad.txt]\r\nFolder=..\\..\r\n";
  TMyMemIniFile ini("", true);
  const TParsedDescription d = ParseUpdateDescription(text, f, ini);
  // Of the nine sections six become entries. "[..]" and "[Bad.txt]" are refused for their paths
  // without failing the parse, and "[_Delete_]" is in neither list.
  ASSERT_EQ(d.List.size(), 6u);
  EXPECT_EQ(d.Refused.size(), 2u);

  // Offered 1.10 against installed 1.2 selects the file, since 10 is greater than 2. Folder and
  // date keep the spelling of the description, while the comment ends before its semicolon.
  const TUpdateInfo& lan = d.List[0];
  EXPECT_EQ(lan.uiFileName, "Telvano.lan");
  EXPECT_EQ(lan.uiFolder, "<MivoDir>\\Lan\\");
  EXPECT_EQ(lan.uiLocalPath, f.AppPath + "Lan/Telvano.lan");
  EXPECT_TRUE(lan.uiLocalAvailable);
  EXPECT_EQ(lan.uiCurrentVersion, "1.2");
  EXPECT_EQ(lan.uiInternetDateStr, "15.03.17");
  EXPECT_EQ(lan.uiComment, "English texts");
  EXPECT_TRUE(lan.uiDownload);
  EXPECT_TRUE(lan.uiNeeded);
  EXPECT_EQ(VersionWithDateText(lan.uiInternetVersion, lan.uiInternetDateStr), "1.10 - 15.03.2017");

  const TUpdateInfo& current = d.List[1];
  EXPECT_EQ(current.uiLocalPath, f.AppPath + "Current.txt");  // found without regard to case
  EXPECT_EQ(current.uiCurrentVersion, "3.0");
  EXPECT_FALSE(current.uiDownload);
  // Two-digit years fall in different centuries: 99 is shown as 1999, but 17 above as 2017.
  EXPECT_EQ(VersionWithDateText(current.uiInternetVersion, current.uiInternetDateStr), "3.0 - 01.01.1999");

  // A file that is not installed is selected without a version comparison. Location is stored
  // separately and is not the install folder.
  const TUpdateInfo& missing = d.List[2];
  EXPECT_EQ(missing.uiCurrentVersion, "N/A");
  EXPECT_FALSE(missing.uiLocalAvailable);
  EXPECT_TRUE(missing.uiDownload);
  EXPECT_EQ(missing.uiLocation, "Cal");
  EXPECT_EQ(missing.uiFileSize, 12);
  EXPECT_EQ(VersionWithDateText(missing.uiInternetVersion, missing.uiInternetDateStr), "1.0 - n/a");

  EXPECT_FALSE(d.List[3].uiDownload);  // not installed, ExistingOnly
  EXPECT_TRUE(d.List[3].uiUpdateOnlyExisting);
  // Optional is only recorded; it does not take the file out of the selection.
  EXPECT_TRUE(d.List[4].uiDownload);   // not installed, may be installed
  EXPECT_TRUE(d.List[4].uiOptional);

  const TUpdateInfo& plain = d.List[5];  // no readable version: "Unknown" against "2" - dates decide
  EXPECT_EQ(plain.uiCurrentVersion, "Unknown");
  // The entry has no Date, and without an offered date the comparison answers "not newer".
  EXPECT_FALSE(plain.uiDownload);

  // Guards the index from the end below, which would wrap around on a shorter log. The log frames
  // the description between a start and an end line, followed by an empty line.
  ASSERT_GE(d.LogLines.size(), 3u);
  EXPECT_EQ(d.LogLines.front(), kDescriptionStartLine);
  EXPECT_EQ(d.LogLines[1], "[_Delete_]");
  EXPECT_EQ(d.LogLines[d.LogLines.size() - 2], kDescriptionEndLine);
  EXPECT_EQ(d.LogLines.back(), "");
}

// One bad date throws away the whole list, unlike a bad path, which costs only its own entry.
// Empty or blank text is valid and gives no entries.
TEST_F(FetchoraPaths, InvalidDateFailsTheParse) {
  TMyMemIniFile ini("", true);
  EXPECT_THROW(ParseUpdateDescription("[a.txt]\r\nVersion=1.0\r\nDate=32.01.2017\r\n", f, ini), platform::ConvertError);
  EXPECT_NO_THROW(ParseUpdateDescription("", f, ini));
  EXPECT_TRUE(ParseUpdateDescription("  \r\n", f, ini).List.empty());
}


}  // namespace RulesTestFile
