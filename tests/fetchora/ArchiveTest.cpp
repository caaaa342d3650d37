// Archive mode: archives built here with libzip (traditional PKWARE
// encryption), the password rules, entry names that leave the update
// folder, and the installation from the unpacked folder.
#include "DownloaderFixture.h"

#include "fetchora/UpdateArchive.h"
#include "../support/TestSupport.h"
#include "frame/SecretSettings.h"
#include "platform/RegistryStore.h"

#include <fcntl.h>

#include <ctime>

namespace ArchiveTestFile {


using Entry = ArchiveEntry;

// Adds a ready update and the names of its unpacked folder to the fixture. The tests start the
// downloader with /F: and the archive's path, and Show then opens and unpacks it.
class FetchoraArchive : public DownloaderFixture {
 protected:
  // The default password equals the fixture's archivePassword, so an archive built without naming
  // one opens at the first try. The file name matters as well: it must begin with the version
  // folder, and it names the folder the archive is unpacked to.
  std::string Archive(const std::string& name, const std::vector<Entry>& entries, const char* password = "TideLumens") {
    const std::string path = tree.Path() + "/" + name;
    BuildTestArchive(path, entries, password);
    return path;
  }
  // The archive's name without its extension, then the day: 2017_SP1.ZIP unpacks to
  // System/Updates/2017_SP1.yyyymmdd/.
  std::string Unpacked(const std::string& base) const {
    return appData + "System/Updates/" + base + "." + UpdateDayText() + "/";
  }
  // The description names Telvano.exe, but the archive stores it as Telvano.ex_ below its
  // Location, the same naming the server tests use.
  const std::vector<Entry> kUpdate = {
      {"Software-Updates.txt", "[Telvano.exe]\r\nLocation=Bin\r\nDate=15.03.2017\r\n[a b.txt]\r\nLocation=Texts\r\n"},
      {"Bin/Telvano.ex_", "archived program"},
      {"Texts/a b.txt", "archived text"},
  };
};

TEST_F(FetchoraArchive, DefaultPasswordOpensAndFilesInstallFromTheFolder) {
  const std::string zip = Archive("2017_SP1.ZIP", kUpdate);
  WriteBytes(app + "Telvano.exe", "old");
  // Sets both file times to the start of 1970, so the description's date of 15.03.2017 is newer
  // than the installed program.
  struct timespec old[2] = {{0, 0}, {0, 0}};
  ::utimensat(AT_FDCWD, (app + "Telvano.exe").c_str(), old, 0);
  auto d = Make({"/F:" + zip});
  ASSERT_TRUE(d->Start());
  d->Show();
  EXPECT_EQ(d->MainUpdateDir(), Unpacked("2017_SP1"));
  EXPECT_EQ(ReadBytes(Unpacked("2017_SP1") + "Bin/Telvano.ex_"), "archived program");
  ASSERT_EQ(d->UpdateList().size(), 2u);
  // The index counts from 0, so 1 is the second entry. The result is a plain path in the unpacked
  // folder, with the space left unescaped.
  EXPECT_EQ(d->BuildSourceUrl(1), Unpacked("2017_SP1") + "Texts/a b.txt");
  // Messages are queued before the call that shows them, and TearDown fails the test if one stays
  // unused.
  ui->ExpectMessage("Some files were updated!");
  d->UpdateClicked();
  // The new program is parked beside the installed one, which keeps its content, while the text
  // file goes straight to its final name.
  EXPECT_EQ(ReadBytes(app + "Telvano.ex_"), "archived program");
  EXPECT_EQ(ReadBytes(app + "a b.txt"), "archived text");
  EXPECT_EQ(ReadBytes(app + "Telvano.exe"), "old");
  // Files taken from the unpacked folder do not count as downloads, and the server saw no request.
  EXPECT_TRUE(Logged("W Downloaded 0 files."));
  EXPECT_EQ(server->TotalCount(), 0);
  // The same archive again on the same day uses the same folder.
  auto again = Make({"/F:" + zip});
  ASSERT_TRUE(again->Start());
  again->Show();
  EXPECT_EQ(again->MainUpdateDir(), d->MainUpdateDir());
  EXPECT_EQ(again->UpdateList().size(), 2u);
  again->CloseQuery();
}

// The archive does not open with the configured password, so the user is asked once and the typed
// one is used. Neither password may show up in the log lines or the log file.
TEST_F(FetchoraArchive, WrongDefaultThenTypedPassword) {
  const std::string zip = Archive("2017.zip", kUpdate, "other words");
  std::vector<std::string> asked;
  askPassword = [&](const std::string& caption, const std::string& prompt, std::string& text) {
    asked.push_back(caption + "|" + prompt);
    text = "other words";
    return true;
  };
  auto d = Make({"/F:" + zip});
  ASSERT_TRUE(d->Start());
  d->Show();
  EXPECT_EQ(asked, (std::vector<std::string>{"Spcecial password needed!|Please enter the password!"}));
  EXPECT_EQ(d->UpdateList().size(), 2u);
  EXPECT_FALSE(d->Terminated());
  EXPECT_TRUE(Logged("W Spcecial password needed!"));
  // Writes the log file that the next checks read.
  d->SaveRunLog();
  for (const std::string& line : protocol) EXPECT_EQ(line.find("other words"), std::string::npos);
  EXPECT_EQ(ReadBytes(appData + "Protocol/Downloader.log").find("other words"), std::string::npos);
  EXPECT_EQ(ReadBytes(appData + "Protocol/Downloader.log").find("TideLumens"), std::string::npos);
}

// The user gets a single try: a wrong answer ends the run without a second question.
TEST_F(FetchoraArchive, SecondWrongPasswordEndsTheRun) {
  const std::string zip = Archive("2017.zip", kUpdate, "other words");
  int asked = 0;
  askPassword = [&](const std::string&, const std::string&, std::string& text) {
    ++asked;
    text = "still wrong";
    return true;
  };
  ui->ExpectMessage("Wrong password. Update not possible!");
  auto d = Make({"/F:" + zip});
  ASSERT_TRUE(d->Start());
  d->Show();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(d->Terminated());
  EXPECT_TRUE(d->UpdateList().empty());
  EXPECT_TRUE(Logged("W Wrong password. Update not possible!"));
  d->CloseQuery();  // a terminated run runs no actions
  EXPECT_TRUE(runs.empty());
}

TEST_F(FetchoraArchive, CancelledPasswordBoxEndsWithWrongPassword) {
  const std::string zip = Archive("2017.zip", kUpdate, "other words");
  // Returning false stands for the cancelled box, which leads to the same message as a wrong
  // password.
  askPassword = [](const std::string&, const std::string&, std::string&) { return false; };
  ui->ExpectMessage("Wrong password. Update not possible!");
  auto d = Make({"/F:" + zip});
  ASSERT_TRUE(d->Start());
  d->Show();
  EXPECT_TRUE(d->Terminated());
}

// The bad entry comes after three good ones, and still nothing is unpacked, so the names are
// checked before the first file is written.
TEST_F(FetchoraArchive, EntriesOutsideTheFolderRefuseTheWholeArchive) {
  struct Row {
    const char* name;
    Entry bad;
  };
  // "Bin/../../x" goes one folder down and two up, ending one level above the update folder. The
  // link's name lies inside the folder; it is refused for being a link, and its content is the
  // link's target.
  const Row rows[] = {
      {"dot-dot", {"../x", "escape"}},
      {"deeper dot-dot", {"Bin/../../x", "escape"}},
      {"absolute", {"/tmp/x", "escape"}},
      {"symbolic link", {"Bin/link", "/etc/passwd", true}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // All rows use the same archive name and so the same dated folder. Leftovers of an earlier row
    // would spoil the check for an empty folder.
    std::filesystem::remove_all(appData + "System");
    std::vector<Entry> entries = kUpdate;
    entries.push_back(r.bad);
    const std::string zip = Archive("2017.zip", entries);
    ui->ExpectMessage(std::string("Invalid update archive! ") + r.bad.name + " lies outside the update folder.");
    auto d = Make({"/F:" + zip});
    ASSERT_TRUE(d->Start());
    d->Show();
    EXPECT_TRUE(d->UpdateList().empty());
    // is_empty throws for a path that does not exist, so this also shows that the folder itself
    // was created.
    EXPECT_TRUE(std::filesystem::is_empty(Unpacked("2017")));  // nothing was extracted
    EXPECT_FALSE(std::filesystem::exists(appData + "System/Updates/x"));
  }
}

// An archive without Software-Updates.txt is reported and leaves an empty list, though its other
// entry is sound.
TEST_F(FetchoraArchive, MissingDescription) {
  const std::string zip = Archive("2017.zip", {{"Bin/Telvano.ex_", "p"}});
  ui->ExpectMessage("Invalid update archive! Missing description file!");
  auto d = Make({"/F:" + zip});
  ASSERT_TRUE(d->Start());
  d->Show();
  EXPECT_TRUE(d->UpdateList().empty());
  EXPECT_EQ(d->DownloadCount(), 0);
}

// The installation's version folder is 2017, so 2016.zip is turned down. Both faults are found in
// Start, which returns false before anything is unpacked.
TEST_F(FetchoraArchive, NameMustBeginWithTheVersionFolderAndTheFileMustExist) {
  const std::string zip = Archive("2016.zip", kUpdate);
  ui->ExpectMessage("Version of update file does not fit to software version! Update not possible!");
  auto d = Make({"/F:" + zip});
  EXPECT_FALSE(d->Start());
  ui->ExpectMessage("Updatefile " + tree.Path() + "/none.zip not Found!");
  auto missing = Make({"/F:" + tree.Path() + "/none.zip"});
  EXPECT_FALSE(missing->Start());
  EXPECT_EQ(missing->LogFile().back(), "Updatefile " + tree.Path() + "/none.zip not Found!");
}

// A step up is allowed as long as the path stays below the base: "a/b/../c.txt" becomes "a/c.txt",
// while "a/../../x" leaves it and gives a result that tests false. Backslashes become slashes, a
// closing slash is dropped and a drive letter is refused.
TEST_F(FetchoraArchive, EntryPathRule) {
  EXPECT_EQ(TUpdateArchive::EntryPathBelow("a/b/../c.txt"), "a/c.txt");
  EXPECT_EQ(TUpdateArchive::EntryPathBelow("a\\b.txt"), "a/b.txt");
  EXPECT_EQ(TUpdateArchive::EntryPathBelow("dir/"), "dir");
  EXPECT_FALSE(TUpdateArchive::EntryPathBelow("C:/x"));
  EXPECT_FALSE(TUpdateArchive::EntryPathBelow("a/../../x"));
}



// Without a stored value the default applies. Once one is written the next call returns it, so the
// value is not kept from the first read.
TEST(FetchoraArchivePassword, SecretSettingWithItsDefault) {
  testsupport::TempHome home;
  EXPECT_EQ(ReadArchivePassword(), "TideLumens");
  platform::RegistryStore(SecretSettingsFile()).WriteValue("Secrets", "UpdateArchivePassword", "Other Tide");
  EXPECT_EQ(ReadArchivePassword(), "Other Tide");
  // Masks the mode with all three group bits; the settings file must have none of them set.
  EXPECT_EQ(std::filesystem::status(SecretSettingsFile()).permissions() & std::filesystem::perms::group_all,
            std::filesystem::perms::none);
}


}  // namespace ArchiveTestFile
