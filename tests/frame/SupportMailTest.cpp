/*
 * Runs SendFilesByMail and MailSender against a shell script named xdg-email that stands first in
 * PATH and writes its arguments to a file. The fixture puts program, script and mailed files below
 * one temporary home, so archives turn up in prog/System/Mail there. A test writes its files,
 * sends them, compares the result code, and then reads back the script's arguments or opens the
 * zip to see what was mailed.
 */
#include "frame/SecretSettings.h"
#include "frame/SupportMail.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace SupportMailTestFile {


// A mail program that writes its arguments, one per line, into a file.
class FakeMailProgram : public ::testing::Test {
 protected:
  // The program path and Mivo.ini must be in place before the TTranslator is built, because it
  // takes its folders from them. With Mivo.ini beside the program, the System folder lies below
  // prog.
  void SetUp() override {
    platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
    testsupport::WriteFile(home.Path("prog/Mivo.ini"), "");
    Translator = new TTranslator("Telvano");
    const char* path = std::getenv("PATH");
    // getenv gives null for an unset variable, which a std::string must not be built from.
    oldPath = path ? path : "";
    // A body with line breaks spreads over several lines of this file. The file is created only
    // when the script runs and is overwritten each time, so its absence proves that nothing was
    // mailed, and its text belongs to the last mail.
    testsupport::WriteFile(home.Path("bin/xdg-email"),
                           "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + home.Path("args") + "\"\n");
    std::filesystem::permissions(home.Path("bin/xdg-email"), std::filesystem::perms::owner_all);
    // The fake folder comes first, so the script wins over an installed xdg-email.
    setenv("PATH", (home.Path("bin") + ":/usr/bin:/bin").c_str(), 1);
  }
  // PATH, Translator and the program path are global to the process; left as they are, they would
  // reach into the next test.
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    delete Translator;
    Translator = nullptr;
    platform::SetExecutablePathForTesting("");
  }
  std::string Args() { return testsupport::ReadFile(home.Path("args")); }

  testsupport::TempHome home;
  std::string oldPath;
};

// Names come in archive order, as stored, including any folder part. An archive that cannot be
// opened gives an empty list, so the comparison in the test fails instead of crashing.
std::vector<std::string> Entries(const std::string& archive) {
  std::vector<std::string> names;
  int err = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  if (!z) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.push_back(zip_get_name(z, i, 0));
  zip_close(z);
  return names;
}


TEST_F(FakeMailProgram, OneFileIsAttachedAsItIs) {
  testsupport::WriteFile(home.Path("log.txt"), "lines");
  EXPECT_EQ(SendFilesByMail("support@example.com", {"Hello", "World"}, {home.Path("log.txt")}, false, "Logs",
                            "Report.txt"),
            kMailSuccess);
  // The body lines are joined by CR LF with none after the last; the plain line feeds come from
  // the script. The address is the last argument.
  EXPECT_EQ(Args(), "--utf8\n--subject\nLogs\n--body\nHello\r\nWorld\n--attach\n" + home.Path("log.txt") +
                        "\nsupport@example.com\n");
  // A single file needs no archive: the mail folder is not even created, and "Report.txt" goes
  // unused.
  EXPECT_FALSE(std::filesystem::exists(home.Path("prog/System/Mail")));
}

TEST_F(FakeMailProgram, SeveralFilesGoIntoOneArchiveWithoutFolders) {
  for (const char* f : {"a/one.LDD", "b/two.LDD", "c/three.txt"}) testsupport::WriteFile(home.Path(f), f);
  EXPECT_EQ(SendFilesByMail("s@x.de", {}, {home.Path("a/one.LDD"), home.Path("b/two.LDD"), home.Path("c/three.txt")},
                            false, "Files", "Report.txt"),
            kMailSuccess);
  // The archive takes its name from the last argument with the extension replaced: "Report.txt"
  // gives "Report.Zip".
  const std::string archive = home.Path("prog/System/Mail/Report.Zip");
  EXPECT_EQ(Entries(archive), (std::vector<std::string>{"one.LDD", "two.LDD", "three.txt"}));
  EXPECT_NE(Args().find("--attach\n" + archive + "\n"), std::string::npos);
}

// A file of the list that is gone (or no file) is left out: the archive of
// the others is mailed. The fault: the missing file was taken at first and
// failed the whole archive, so nothing was mailed (13).
TEST_F(FakeMailProgram, AFileThatIsGoneIsLeftOutAndTheOthersAreMailed) {
  struct Row {
    const char* what;
    std::vector<std::string> files;  // under the home; "gone" and "folder" are no files
    // The expected entries, in the order of the list.
    std::vector<std::string> packed;
  };
  const Row rows[] = {
      {"gone in the middle", {"one.LDD", "gone", "three.txt"}, {"one.LDD", "three.txt"}},
      {"gone first", {"gone", "one.LDD", "three.txt"}, {"one.LDD", "three.txt"}},
      {"a folder in the list", {"one.LDD", "folder", "three.txt"}, {"one.LDD", "three.txt"}},
  };
  testsupport::WriteFile(home.Path("one.LDD"), "1");
  testsupport::WriteFile(home.Path("three.txt"), "3");
  std::filesystem::create_directories(home.Path("folder"));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Without this, the arguments of the row before could satisfy the search below. R.Zip stays,
    // so from the second row on an existing archive is written over, and the exact comparison of
    // its entries would show leftovers.
    std::filesystem::remove(home.Path("args"));
    std::vector<std::string> files;
    for (const auto& f : r.files) files.push_back(home.Path(f));
    EXPECT_EQ(SendFilesByMail("s@x.de", {}, files, true, "x", "R.txt"), kMailSuccess);
    const std::string archive = home.Path("prog/System/Mail/R.Zip");
    EXPECT_EQ(Entries(archive), r.packed);
    EXPECT_NE(Args().find("--attach\n" + archive + "\n"), std::string::npos) << Args();
  }
}

TEST_F(FakeMailProgram, ArchiveNotWrittenIsNotMailedAndSecretsStayHome) {
  // With no file left there is nothing to pack, and the call ends before the mail program is
  // started.
  EXPECT_EQ(SendFilesByMail("s@x.de", {}, {home.Path("gone1"), home.Path("gone2")}, true, "x", "R.txt"),
            kMailAttachmentWriteFailure);
  EXPECT_FALSE(std::filesystem::exists(home.Path("args"))) << "nothing handed to the mail program";

  ASSERT_TRUE(SetFunctionPassword(TProtectedFunction::Timings, "pw"));
  testsupport::WriteFile(home.Path("log.txt"), "x");
  // The secrets file is dropped from the list. One file remains, so the log is attached as itself
  // and not as an archive.
  EXPECT_EQ(SendFilesByMail("s@x.de", {}, {SecretSettingsFile(), home.Path("log.txt")}, false, "x", "R.txt"),
            kMailSuccess);
  EXPECT_NE(Args().find("--attach\n" + home.Path("log.txt") + "\n"), std::string::npos);
  EXPECT_EQ(Args().find("Secrets"), std::string::npos);
  // An address that starts with a dash would reach the mail program as an option, so it is refused
  // as a recipient.
  EXPECT_EQ(MailSender("s", "b", "", "", "", "", "-x@y"), kMailUnknownRecipient) << "no option from an address";
}

TEST_F(FakeMailProgram, NoMailProgramGivesMinusOne) {
  // The folder does not exist, so neither the script nor an installed mail program is found.
  // TearDown puts the old PATH back.
  setenv("PATH", home.Path("nothing-here").c_str(), 1);
  testsupport::WriteFile(home.Path("log.txt"), "x");
  EXPECT_EQ(SendFilesByMail("s@x.de", {}, {home.Path("log.txt")}, false, "x", "R.txt"), kMailNoMailProgram);
}

}  // namespace SupportMailTestFile
