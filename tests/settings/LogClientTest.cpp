/*
 * Drives the log client from outside and checks what ends up on disk. Most tests open a log
 * through LogCapture, write with the Prot calls and compare the lines read back from the library's
 * working file. Where a second process is needed, Spawn starts the helper program, and ReadAll and
 * WaitFor collect its output and exit code. The fixture sets the private folders before a test
 * body runs, so a spawned helper inherits them.
 */
#include "settings/LogClient.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/LockFileMutex.h"
#include "settings/MyMemIniFile.h"
#include "tests/settings/LogCapture.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn hands the XDG folders
// set by LogTestHome on to the helpers, which then log into the same temporary folder.
extern char** environ;

namespace LogClientTestFile {



const std::string kHelper = std::string(TELVANO_BIN_DIR) + "/prot_log_helper";

// Returns the process id, or -1 when the pipe or the start fails. With stdoutFd the child's
// standard output goes into a pipe whose read end belongs to the caller afterwards; ReadAll closes
// it.
pid_t Spawn(const std::string& program, std::vector<std::string> args, int* stdoutFd = nullptr) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  // argv points into the strings of args, this function's own copy, so args must not change before
  // posix_spawn has returned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2] = {-1, -1};
  if (stdoutFd) {
    if (::pipe(fds) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its write end; while it stayed open, ReadAll would never reach the end of
  // the pipe.
  if (stdoutFd) {
    ::close(fds[1]);
    *stdoutFd = fds[0];
  }
  return pid;
}

// Reaps the child and gives its exit code, or -1 if a signal ended it, as for the killed holder
// below.
int WaitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Blocks until the last write end is closed, at the latest by the child's exit, and closes fd
// itself.
std::string ReadAll(int fd) {
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

// Clock set by hand: once TestTick is installed, time stands still for the log until a test
// changes gTick.
std::uint32_t gTick = 0;
std::uint32_t TestTick() { return gTick; }

// The tick source outlives a test, so TearDown takes it back; a later test would otherwise run on
// a gTick that stands still.
class LogClientTest : public ::testing::Test {
 protected:
  void SetUp() override { LogTestHome(); }
  void TearDown() override { ProtSetTickSource(nullptr); }
};


TEST_F(LogClientTest, HeaderLevelsAndOverwriteReachTheLibrary) {
  LogCapture log(true);
  ASSERT_TRUE(ProtIsOpen());
  ProtWrite("plain");
  ProtWarning("careful");
  ProtError("broken");
  ProtCritical("on fire");
  ProtWrite("step 1");
  ProtOverWrite("step 2");
  const auto lines = log.Lines();
  // Three header lines, four messages and one step: the overwrite replaced step 1 instead of
  // adding a ninth line.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Protocol of test_settings version [0-9.]*  Date: \d\d\.\d\d\.\d{4} Time: \d\d:\d\d)")))
      << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1],
                               std::regex(R"(Filedate of executable: \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d             User: .*)")))
      << lines[1];
  EXPECT_EQ(lines[2], std::string(69, '='));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{"plain", "Warning: careful", "Error: broken", "Critical: on fire", "step 2"}));
}

TEST_F(LogClientTest, TimeStampsOnceActivatedPrefixEveryLine) {
  LogCapture log;
  ProtWrite("before");
  ProtActivateTimeStamps();
  ProtSetKeep(true);
  ProtWrite("after");
  ProtSetKeep(false);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "before");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d\d:\d\d:\d\d\.\d{3} after)"))) << lines[1];
}

TEST_F(LogClientTest, ALongTextIsCutTo255Bytes) {
  LogCapture log;
  ProtWrite(std::string(300, 'x'));
  // A path cut to 255 bytes names another folder: no crash. It stays inside
  // the test's own folder so the cut path never lands in the working folder.
  const std::string base = LogTestHome() + "/";
  ProtSaveComplete(base + std::string(300, 'y'));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{std::string(255, 'x')});
}

TEST_F(LogClientTest, ClosingSavesTheLogInTheDataFolderAndSaveCompleteIntoAFolder) {
  std::string name;
  {
    LogCapture log;
    name = log.Name();
    ProtWrite("kept line");
    // Nothing in the test makes this folder, so the call has to create it; the file in it carries
    // the log's name.
    ProtSaveComplete(LogTestHome() + "/measurement/Protocol");
    EXPECT_EQ(ReadBytes(LogTestHome() + "/measurement/Protocol/" + name + ".log"), "kept line\r\n");
  }
  EXPECT_FALSE(ProtIsOpen());
  EXPECT_EQ(ReadBytes(LogTestHome() + "/data/Telvano/Protocol/test_settings"), "kept line\r\n");
  ProtWrite("after close");  // closed: nothing happens
  EXPECT_EQ(ReadBytes(LogWorkFile(name)), "kept line\r\n");
}

// The copy a support mail takes: the log folder holds the lines so far and
// the log goes on; the next copy holds the later lines as well.
TEST_F(LogClientTest, SavingInTheDataFolderKeepsTheLogOpen) {
  LogCapture log;
  const std::string saved = LogTestHome() + "/data/Telvano/Protocol/test_settings";
  ProtWrite("first");
  ProtSaveInDataFolder();
  EXPECT_TRUE(ProtIsOpen());
  EXPECT_EQ(ReadBytes(saved), "first\r\n");
  ProtWrite("second");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"first", "second"}));
  ProtSaveInDataFolder();
  // A save replaces the earlier copy; appending would have given first, first, second.
  EXPECT_EQ(ReadBytes(saved), "first\r\nsecond\r\n");
}

TEST_F(LogClientTest, ABurstIsCutAfterOneWarningAndAPauseEndsIt) {
  gTick = 5000;
  ProtSetTickSource(TestTick);
  LogCapture log;
  // Lines at the same tick as the burst's start have rate 0 and all pass.
  for (int i = 0; i < 1200; ++i) ProtWrite("same tick " + std::to_string(i));
  // A pause of a second starts a new burst; then two lines per millisecond.
  gTick += 1000;
  const std::uint32_t start = gTick;
  for (int i = 1; i <= 1500; ++i) {
    // Whole-number division pairs the lines: i = 2 and 3 both get start + 1, and i = 1500 gets
    // start + 750.
    gTick = start + static_cast<std::uint32_t>(i / 2);
    ProtWrite("fast " + std::to_string(i));
  }
  gTick += 1000;
  ProtWrite("after the pause");

  std::vector<std::string> expected;
  for (int i = 0; i < 1200; ++i) expected.push_back("same tick " + std::to_string(i));
  for (int i = 1; i <= 999; ++i) expected.push_back("fast " + std::to_string(i));
  expected.push_back("Warning: Too many messages per time for the protocol. Skipping lines...");
  expected.push_back("after the pause");
  EXPECT_EQ(log.Lines(), expected);
}

TEST_F(LogClientTest, ALineWaitsAtMost2000MsForAHeldMutexAndIsThenLost) {
  LogCapture log;
  platform::LockFileMutex other("Zorq Protocol");  // another holder, as another process would be
  ASSERT_TRUE(other.TryWait());
  ProtWrite("lost");
  other.Release();
  ProtWrite("kept");
  // The first line is dropped for good, not queued until the release.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"kept"});
}

TEST_F(LogClientTest, AHolderThatDiesDoesNotBlockTheNextWriter) {
  LogCapture log;
  int out = -1;
  pid_t holder = Spawn(kHelper, {"hold"}, &out);
  ASSERT_GT(holder, 0);
  char buf[8] = {};
  // Waiting for this word makes sure the helper holds the mutex before it is killed; SIGKILL then
  // leaves it no chance to release it.
  ASSERT_EQ(::read(out, buf, 5), 5);  // "held\n"
  ::close(out);
  ::kill(holder, SIGKILL);
  WaitFor(holder);
  ProtWrite("after the holder died");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"after the holder died"});
}

TEST_F(LogClientTest, TwoProcessesLoggingAtOnceWriteWholeUnmixedLines) {
  const std::string name = "TwoWriters";
  std::filesystem::remove(LogWorkFile(name));
  const std::string go = LogTestHome() + "/go-two-writers";
  // A leftover file would let the first helper start writing before the second exists.
  std::filesystem::remove(go);
  const int count = 900;  // below the burst limit
  pid_t a = Spawn(kHelper, {"write", name, "A", std::to_string(count), go});
  pid_t b = Spawn(kHelper, {"write", name, "B", std::to_string(count), go});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  WriteBytes(go, "");
  EXPECT_EQ(WaitFor(a), 0);
  EXPECT_EQ(WaitFor(b), 0);

  // For each writer, the number its next line must carry; a lost, doubled or swapped line breaks
  // the count.
  std::map<std::string, int> next{{"A", 0}, {"B", 0}};
  int headers = 0;
  for (const std::string& line : SplitLines(ReadBytes(LogWorkFile(name)))) {
    // Each process writes its own three header lines, so two make six, and they may stand between
    // the other's messages.
    if (line.rfind("Protocol of ", 0) == 0 || line.rfind("Filedate of ", 0) == 0 || line == std::string(69, '=')) {
      ++headers;
      continue;
    }
    const std::string tag = line.substr(0, 1);
    // A line starting with anything but A or B fails here, an empty one too, before tag[0] is
    // read.
    ASSERT_TRUE(next.count(tag)) << line;
    // Each process's lines arrive whole and in its own order.
    ASSERT_EQ(line, tag + ":" + std::to_string(next[tag]) + ":" + std::string(200, tag[0]));
    ++next[tag];
  }
  EXPECT_EQ(headers, 6);
  EXPECT_EQ(next["A"], count);
  EXPECT_EQ(next["B"], count);
}

TEST_F(LogClientTest, ThreadsLoggingAtOnceLoseNoLine) {
  LogCapture log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) ProtWrite("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (auto& th : threads) th.join();
  // 4 threads with 200 lines each make 800, which stays under the burst limit; the order between
  // threads is left open.
  EXPECT_EQ(log.Lines().size(), 800u);
}

TEST_F(LogClientTest, WithoutTheLibraryBesideTheProgramEveryCallDoesNothing) {
  // The same program copied into a folder of its own, without the library.
  TempFolder alone;
  const std::string copy = alone.File("prot_log_helper");
  std::filesystem::copy_file(kHelper, copy);
  int out = -1;
  pid_t pid = Spawn(copy, {"open", "NoLibrary"}, &out);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ReadAll(out), "closed\n");
  EXPECT_EQ(WaitFor(pid), 0);
  EXPECT_FALSE(std::filesystem::exists(LogWorkFile("NoLibrary")));

  // With the library beside it, the same program logs.
  std::filesystem::copy_file(std::string(TELVANO_BIN_DIR) + "/Prot_Zorq.so", alone.File("Prot_Zorq.so"));
  pid = Spawn(copy, {"open", "WithLibrary"}, &out);
  EXPECT_EQ(ReadAll(out), "open\n");
  EXPECT_EQ(WaitFor(pid), 0);
  EXPECT_TRUE(std::filesystem::exists(LogWorkFile("WithLibrary")));
}

TEST_F(LogClientTest, OutsideTextsHaveTheirControlBytesEscaped) {
  struct Row {
    std::string in, out;
  };
  // Control bytes become \x and two capital hex digits, except the tab; 0x20 and 0x7E stay. The
  // row with the zero byte gives its length, 5, because a plain literal would end at that byte.
  const std::vector<Row> rows = {
      {"plain name.LDD", "plain name.LDD"},
      {"a\nb", "a\\x0Ab"},
      {"a\r\nb", "a\\x0D\\x0Ab"},
      {"tab\tstays", "tab\tstays"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x1F\x20\x7E\x7F", "\\x1F ~\\x7F"},
      {"\xE4\x80\xFF", "\xE4\x80\xFF"},  // Windows-1252 text above 0x7F stays
  };
  for (const auto& r : rows) EXPECT_EQ(LogSafe(r.in), r.out);
}

TEST_F(LogClientTest, AFileNameWithANewlineCannotForgeALogLine) {
  LogCapture log;
  const std::string dir = LogTestHome() + "/no such folder";
  TMyMemIniFile ini(dir + "/x.ini\nError: forged", true);
  ini.WriteString("S", "K", "V");
  // The save fails on the folder that does not exist and logs the path. Unescaped, the newline in
  // it would put a second line, Error: forged, into the log.
  EXPECT_FALSE(ini.SaveToFile(""));
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("x.ini\\x0AError: forged"), std::string::npos) << lines[0];
}

}  // namespace LogClientTestFile
