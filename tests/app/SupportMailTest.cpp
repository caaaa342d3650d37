// The support mail: each logger's setting with its companions, the
// program's listed files in any letter case, the log folder and text files,
// the fixed subject, body and archive name, the configured address; nothing
// is sent when the mail folder cannot be made.
#include <algorithm>
#include <filesystem>

#include "app/SupportMail.h"
#include "frame/ParamHandler.h"
#include "platform/UiService.h"
#include "tests/app/CommandFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace SupportMailTestFile {

namespace fs = std::filesystem;

// What the last send was given. The count tells a mail that was never sent from one sent with
// empty fields.
struct Sent {
  int count = 0;
  std::string recipient, subject, zipName;
  std::vector<std::string> body, files;
  bool zipSingle = false;
};

// Replaces saving the log and sending, so no mail leaves the test. The hook keeps a reference to
// sent, which therefore has to live as long as the mail is used. It returns 0, with which
// TSupportMail::Send reports success.
void Record(TSupportMail& mail, Sent& sent) {
  mail.Hooks().SaveLog = [] {};
  mail.Hooks().Send = [&sent](const std::string& r, const std::vector<std::string>& b,
                              const std::vector<std::string>& f, bool zip, const std::string& s,
                              const std::string& z) {
    ++sent.count;
    sent.recipient = r;
    sent.body = b;
    sent.files = f;
    sent.zipSingle = zip;
    sent.subject = s;
    sent.zipName = z;
    return 0;
  };
}

// Drops the folders and sorts, because the order in which a directory is listed is not fixed. The
// sort is by character code, so capitals come before small letters and "notes.TXT" follows
// "Telvano1.txt".
std::vector<std::string> Names(const std::vector<std::string>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(fs::path(f).filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class SupportMailWithLogger : public cmdtest::CommandFixture {};

// The files are created with mixed upper and lower case and are still found. "other.dat" and
// "Logs/ignored.dat" are the counterexamples: neither may appear in the mail.
TEST_F(SupportMailWithLogger, TheArchiveHoldsTheSettingsAndTheProgramsFiles) {
  Start();
  ParamHandler->IniFile->WriteString("Special", "SupportMailAddress", "help@example.org");
  TSupportMail mail;
  Sent sent;
  Record(mail, sent);
  const std::string data = home.Path("appdata") + "/";
  // Both paths are given with a trailing slash, as the file names are appended to them directly.
  mail.Hooks().SystemPath = [this] { return home.Path("system") + "/"; };
  mail.Hooks().AppDataPath = [data] { return data; };
  for (const char* f : {"MIVO.INI", "telvano.ini", "Telvano1.txt", "logs/teleserver.BIN", "PROTOCOL/run1.log",
                        "PROTOCOL/run2.log", "notes.TXT", "other.dat", "Logs/ignored.dat"})
    testsupport::WriteFile(data + f, "x");
  ASSERT_TRUE(mail.Send(start.Comm.Systems()));
  ASSERT_EQ(sent.count, 1);
  EXPECT_EQ(sent.recipient, "help@example.org");
  EXPECT_EQ(sent.subject, "Support-Mail Zorq");
  EXPECT_EQ(sent.zipName, "Support");
  EXPECT_TRUE(sent.zipSingle);
  ASSERT_EQ(sent.body.size(), 3u);
  EXPECT_EQ(sent.body[0], "This is a supportmail created by the Zorq communication software Telvano");
  // The second line underlines the first and so has exactly its length.
  EXPECT_EQ(sent.body[1], std::string(sent.body[0].size(), '='));
  EXPECT_EQ(sent.body[2], "");
  // The logger at 0x11 named "Simkart": "11Simkart.LDD".
  EXPECT_EQ(Names(sent.files), (std::vector<std::string>{"11Simkart.LDD", "MIVO.INI", "Telvano1.txt", "notes.TXT",
                                                         "run1.log", "run2.log", "teleserver.BIN", "telvano.ini"}));
  // The mail holds copies gathered in the system folder's Mail directory, not the originals, and
  // they must still exist after sending.
  for (const auto& f : sent.files) {
    EXPECT_EQ(fs::path(f).parent_path(), fs::path(home.Path("system/Mail"))) << f;
    EXPECT_TRUE(fs::exists(f)) << f;
  }
}

TEST(SupportMail, AMailFolderThatCannotBeMadeSendsNothing) {
  testsupport::TempHome home;
  // A regular file takes the name "system", so no folder Mail can be created below it.
  testsupport::WriteFile(home.Path("system"), "a file where the folder should be");
  TSupportMail mail;
  Sent sent;
  Record(mail, sent);
  mail.Hooks().SystemPath = [&] { return home.Path("system") + "/"; };
  mail.Hooks().AppDataPath = [&] { return home.Path("appdata") + "/"; };
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  ui.ExpectMessage("Error creating directory " + home.Path("system") + "/Mail !");
  // No logger list is needed here: the missing folder ends the call with the message and false,
  // and the send hook is never reached.
  EXPECT_FALSE(mail.Send(nullptr));
  EXPECT_EQ(sent.count, 0);
  EXPECT_EQ(ui.Pending(), 0u);
  // Without a configured address the default one.
  EXPECT_FALSE(SupportMailAddress().empty());
}

}  // namespace SupportMailTestFile
