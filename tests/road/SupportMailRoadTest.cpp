// Help, "&Send supportmail to Zorq" through the main window's menu: the
// archive goes to a stand-in for the desktop's mail program, which keeps
// each attachment it is handed; the log goes on after the mail.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "comm/SuspendStack.h"
#include "frame/Translator.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TempFolder.h"

namespace SupportMailRoadTestFile {

// "xdg-email" in front of the search path: it copies its attachment to
// <folder>/mail<n>.zip, n counting the mails from 0.
class MailProgramStandIn {
 public:
  MailProgramStandIn() : path_("PATH", (folder_.File("bin") + ":/usr/bin:/bin").c_str()) {
    std::filesystem::create_directories(folder_.File("bin"));
    std::filesystem::create_directories(folder_.File("kept"));
    const std::string kept = folder_.File("kept");
    WriteBytes(folder_.File("bin/xdg-email"),
               "#!/bin/sh\n"
               "while [ $# -gt 0 ]; do\n"
               "  if [ \"$1\" = --attach ]; then n=$(ls '" + kept + "' | wc -l); cp \"$2\" '" + kept +
                   "'/mail$n.zip; fi\n"
               "  shift\n"
               "done\n");
    std::filesystem::permissions(folder_.File("bin/xdg-email"), std::filesystem::perms::owner_all);
  }
  std::string Mail(int n) const { return folder_.File("kept/mail" + std::to_string(n) + ".zip"); }

 private:
  TempFolder folder_;
  ScopedEnv path_;
};

// The bytes of the archive's entry `name`; "(no entry)" when it has none.
std::string ArchiveEntry(const std::string& archive, const std::string& name) {
  int error = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!z) return "(no archive)";
  std::string bytes = "(no entry)";
  zip_stat_t st;
  if (zip_stat(z, name.c_str(), 0, &st) == 0) {
    if (zip_file_t* f = zip_fopen(z, name.c_str(), 0)) {
      bytes.assign(static_cast<std::size_t>(st.size), '\0');
      if (zip_fread(f, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) bytes = "(unreadable)";
      zip_fclose(f);
    }
  }
  zip_close(z);
  return bytes;
}

std::size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// The mail takes the log as it stands and the log goes on: Device, "&Poll
// communication port(s)" twice afterwards switches polling off and on
// again, and its lines "ThreadButtonClick Deactivate" and "ThreadButtonClick
// Activate" reach the log; a second mail holds the first mail's log
// followed by those lines. The fault: the mail closed the log and nothing
// opened it again, so the program logged nothing for the rest of the run
// and the second mail held exactly the lines of the first.
TEST(SupportMailRoad, TheLogGoesOnAfterTheMailAndTheNextMailHoldsTheLaterLines) {
  LogCapture log;
  MailProgramStandIn mailProgram;
  testsupport::ProgramWindow program;
  ASSERT_TRUE(program.WaitForLogger());
  const std::string off = "ThreadButtonClick Deactivate", on = "ThreadButtonClick Activate";
  const std::size_t offBefore = Count(log.Lines(), off), onBefore = Count(log.Lines(), on);

  road::ClickMenuBar(&program.Main(), {"&Help", "&Send supportmail to Zorq"});
  road::Settle();
  // The log saved for the mail, under the program's file name.
  const std::string first = ArchiveEntry(mailProgram.Mail(0), "telvano");
  ASSERT_NE(first.find("Installing socket for 127.0.0.1..."), std::string::npos) << first;

  road::ClickMenuBar(&program.Main(), {"&Device", "&Poll communication port(s)"});
  road::ClickMenuBar(&program.Main(), {"&Device", "&Poll communication port(s)"});
  road::Settle();
  EXPECT_EQ(Count(log.Lines(), off), offBefore + 1);
  EXPECT_EQ(Count(log.Lines(), on), onBefore + 1);

  road::ClickMenuBar(&program.Main(), {"&Help", "&Send supportmail to Zorq"});
  road::Settle();
  const std::string second = ArchiveEntry(mailProgram.Mail(1), "telvano");
  EXPECT_EQ(second.substr(0, first.size()), first);
  const std::size_t later = second.find(off + "\r\n", first.size());
  EXPECT_NE(later, std::string::npos) << second.substr(first.size());
  EXPECT_NE(second.find(on + "\r\n", later), std::string::npos) << second.substr(first.size());
  EXPECT_EQ(program.Unexpected(), "");
}

// An old support archive kept among the logs ("Support.Zip" in the log
// folder) is copied for the mail like every log and then deleted as the old
// archive of that name: one file of the list is gone when the files are
// packed. It is left out and the mail goes with the others (the logger's
// setting, the log); the program goes on logging. The fault: the gone file
// failed the whole archive and no mail reached the mail program.
TEST(SupportMailRoad, AnOldArchiveAmongTheLogsIsLeftOutAndTheMailGoesWithTheOthers) {
  LogCapture log;
  MailProgramStandIn mailProgram;
  testsupport::ProgramWindow program;
  ASSERT_TRUE(program.WaitForLogger());
  const std::string logs = Translator->AppDataPath() + "Protocol";
  std::filesystem::create_directories(logs);
  WriteBytes(logs + "/Support.Zip", "an archive of an earlier mail");

  road::ClickMenuBar(&program.Main(), {"&Help", "&Send supportmail to Zorq"});
  road::Settle();
  ASSERT_TRUE(std::filesystem::exists(mailProgram.Mail(0))) << "no mail reached the mail program";
  EXPECT_EQ(ArchiveEntry(mailProgram.Mail(0), "Support.Zip"), "(no entry)");
  EXPECT_NE(ArchiveEntry(mailProgram.Mail(0), "11Simkart.LDD").find("Simkart"), std::string::npos);
  EXPECT_NE(ArchiveEntry(mailProgram.Mail(0), "telvano").find("Installing socket for 127.0.0.1..."),
            std::string::npos);
  EXPECT_EQ(program.Unexpected(), "");

  const std::string off = "ThreadButtonClick Deactivate";
  const std::size_t offBefore = Count(log.Lines(), off);
  road::ClickMenuBar(&program.Main(), {"&Device", "&Poll communication port(s)"});
  road::ClickMenuBar(&program.Main(), {"&Device", "&Poll communication port(s)"});
  road::Settle();
  EXPECT_EQ(Count(log.Lines(), off), offBefore + 1);
}

}  // namespace SupportMailRoadTestFile
