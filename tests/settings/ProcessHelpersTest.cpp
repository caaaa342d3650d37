/*
 * Starts small shell scripts and missing programs through the process helpers and checks the
 * arguments that arrive and the messages shown. The scripts print one argument per line into a
 * file; a ScriptedUi holds the messages expected and is installed for the length of a test through
 * ScopedUi.
 */
#include "settings/ProcessHelpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/UiService.h"
#include "tests/support/TempFolder.h"

namespace ProcessHelpersTestFile {

using platform::Answer;
using platform::ScopedUi;
using platform::ScriptedUi;


void WriteScript(const std::string& path, const std::string& body) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteBytes(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
}

// Waits up to 1000 x 10 ms, about 10 seconds, then reads the path either way.
std::string WaitForFile(const std::string& path) {
  // The writer renames the finished file into place.
  for (int i = 0; i < 1000 && access(path.c_str(), F_OK) != 0; ++i) usleep(10000);
  return ReadBytes(path);
}


TEST(ProcessHelpers, RunProgramPassesArgumentsUnchanged) {
  TempFolder temp;
  WriteScript(temp.File("echoargs"), "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + temp.File("out") + "\"");
  const std::vector<std::string> args = {"C:\\Program Files\\x", "say \"hi\"", "a;b", "'single'", "  "};
  ScriptedUi ui;  // no message may appear
  ScopedUi installed(ui);
  // The output is read straight after, so the call must not return before the script has ended.
  RunProgram(temp.File("echoargs"), args, true, kShowHidden);
  EXPECT_EQ(ReadBytes(temp.File("out")), "C:\\Program Files\\x\nsay \"hi\"\na;b\n'single'\n  \n");
}

TEST(ProcessHelpers, RunProgramReportsAFailedStart) {
  ScriptedUi ui;
  // 2 is ENOENT, no such file; of the arguments, just the one with a blank is shown in quotes.
  ui.ExpectMessage("Error 2 executing \r/no/such/program \"an arg\" x");
  ScopedUi installed(ui);
  RunProgram("/no/such/program", {"an arg", "x"}, true);
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST(ProcessHelpers, RunElevatedWithoutPkexecIsRefusedClearly) {
  TempFolder temp;  // an empty PATH: no pkexec anywhere
  ScopedEnv path("PATH", temp.Path().c_str());
  ScriptedUi ui;
  ui.ExpectMessage("pkexec");
  ScopedUi installed(ui);
  EXPECT_FALSE(RunElevated("/bin/true", {"/Telvano"}));
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_NE(ui.History().at(0).text.find("administrator rights"), std::string::npos);
}

TEST(ProcessHelpers, RunElevatedHandsAnAbsolutePathToPkexec) {
  TempFolder temp;
  // PATH holds nothing but the bin folder during the call, so mv needs its full path; printf is
  // built into the shell.
  WriteScript(temp.File("bin/pkexec"), "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + temp.File("tmp") +
                                           "\"; /bin/mv \"" + temp.File("tmp") + "\" \"" + temp.File("out") + "\"");
  WriteScript(temp.File("prog/Downloader"), "exit 0");
  ScopedEnv path("PATH", temp.File("bin").c_str());
  // Declared after temp and so destroyed first: the working folder is left before temp goes away.
  struct BackHome {
    std::filesystem::path home = std::filesystem::current_path();
    ~BackHome() { std::filesystem::current_path(home); }
  } backHome;
  std::filesystem::current_path(temp.File("prog"));  // a relative program name
  EXPECT_TRUE(RunElevated("Downloader", {"/Telvano", "a b"}));
  EXPECT_EQ(WaitForFile(temp.File("out")), temp.File("prog/Downloader") + "\n/Telvano\na b\n");
  EXPECT_FALSE(RunElevated(temp.File("prog/missing")));
}

}  // namespace ProcessHelpersTestFile
