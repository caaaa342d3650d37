#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "tests/support/TempFolder.h"

namespace ProcessRunnerTestFile {

using namespace platform;


// A shell script that writes each of its arguments on a line of its own into
// the file named by $0: what arrives is exactly what the program was given.
const std::string kEcho = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0\"";


TEST(ProcessRunner, ArgumentsArriveUnchanged) {
  TempFolder temp;
  const std::vector<std::string> tricky = {
      "two words", "it's", "\"quoted\"", "a;b", "; rm -rf x", "$HOME", "`id`", "*", "", "back\\slash", "\xE4\xF6"};
  std::vector<std::string> args = {"-c", kEcho, temp.File("out")};
  args.insert(args.end(), tricky.begin(), tricky.end());
  const auto r = RunProcess("/bin/sh", args, true);
  ASSERT_TRUE(r.started) << r.errorText;
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0);
  std::string expected;
  for (const auto& a : tricky) expected += a + "\n";
  EXPECT_EQ(ReadBytes(temp.File("out")), expected);
}

TEST(ProcessRunner, ExitCodeAndSignal) {
  auto r = RunProcess("sh", {"-c", "exit 7"}, true);  // found along PATH
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 7);
  r = RunProcess("/bin/sh", {"-c", "kill -TERM $$"}, true);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.signal, 15);
}

TEST(ProcessRunner, MissingProgramReportsTheError) {
  const auto r = RunProcess("/no/such/program", {}, true);
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.errorNumber, 2);
  EXPECT_FALSE(r.errorText.empty());
  EXPECT_FALSE(RunProcess("no-such-program-anywhere", {}, false).started);
}

TEST(ProcessRunner, WithoutWaitTheProgramRunsOnItsOwn) {
  TempFolder temp;
  // The child waits for a file we create after the call returned.
  const auto r = RunProcess("/bin/sh", {"-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; echo done > \"$1\"",
                                        temp.File("go"), temp.File("out")},
                            false);
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.finished);
  WriteBytes(temp.File("go"), "");
  for (int i = 0; i < 1000 && ReadBytes(temp.File("out")) != "done\n"; ++i) usleep(10000);
  EXPECT_EQ(ReadBytes(temp.File("out")), "done\n");
}

TEST(ProcessRunner, NoDescriptorsLeakIntoTheProgram) {
  TempFolder temp;
  // No close-on-exec, and a number ls will not use for itself.
  const int opened = open(temp.File("secret").c_str(), O_CREAT | O_WRONLY, 0600);
  const int fd = fcntl(opened, F_DUPFD, 50);
  close(opened);
  ASSERT_GE(fd, 50);
  const auto r = RunProcess("/bin/sh", {"-c", "ls /proc/self/fd > \"$0\"", temp.File("fds")}, true);
  close(fd);
  ASSERT_TRUE(r.finished);
  const std::string fds = ReadBytes(temp.File("fds"));
  EXPECT_EQ(fds.find("\n" + std::to_string(fd) + "\n"), std::string::npos) << fds;
}

TEST(ProcessRunner, FindExecutable) {
  EXPECT_EQ(FindExecutable("/bin/sh"), "/bin/sh");
  EXPECT_FALSE(FindExecutable("sh").empty());
  EXPECT_EQ(FindExecutable("no-such-program-anywhere"), "");
  EXPECT_EQ(FindExecutable(""), "");
}

}  // namespace ProcessRunnerTestFile
