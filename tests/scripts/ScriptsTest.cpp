// scripts/install-deps and scripts/run, run as a user runs them.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace ScriptsTestFile {


namespace fs = std::filesystem;


// A started process and the read end of the pipe that carries its output. The caller closes the
// pipe; Wait reaps the process.
struct Child {
  pid_t pid = -1;
  int out = -1;
};

// Starts args[0] without a search of PATH, so it must be a path. The child gets exactly the
// variables in env and inherits none of the test's own.
Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> a = args;
  std::vector<char*> argv, envp;
  // The pointers lead into the local copies, because posix_spawn wants writable strings. The
  // copies must not change until the call is done, and both lists end with a null pointer.
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> e = env;
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and error share one pipe, so a test for silence covers both.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  Child c;
  // The pid is set to -1 on failure because posix_spawn leaves it undefined then.
  if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // The parent's own write end had to be closed first: while it stayed open, a reader would never
  // see the end of the output.
  c.out = fds[0];
  return c;
}

// Collects output until the given text appears, the pipe ends or the time is up, and returns what
// came in each of these cases; the caller must check it. Without a text to wait for it reads to
// the end of the pipe, which comes only when the last process holding the write end has closed it.
std::string ReadOutput(int fd, int limitMs, const std::string& until = {}) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < end) {
    // The whole collected text is searched, so a marker split over two reads is still found.
    if (!until.empty() && out.find(until) != std::string::npos) break;
    pollfd p{fd, POLLIN, 0};
    // The short wait of 50 ms lets the loop look at its time limit even when the child prints
    // nothing.
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// Gives the exit code, or 128 plus the signal number as a shell does (SIGTERM, 15, gives 143). A
// process still running at the limit is killed and reaped, and the result is -1, which neither of
// the other two can be.
int Wait(pid_t pid, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The stream is a temporary and closes at the end of its statement. The file is therefore
// complete, and no longer open for writing, before it is made executable and run.
void WriteScript(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
  fs::permissions(path, fs::perms::owner_all);
}

// mkdtemp writes the chosen name over the X's in place, so the pattern itself is the result. An
// empty string means that no folder could be made.
std::string TempDir() {
  std::string pattern = (fs::temp_directory_path() / "scripts-XXXXXX").string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "";
  std::size_t start = 0;
  // For "/bin:/usr/bin" (13 characters) the entries are cut at 0 to 4 and 5 to 13; start then
  // becomes 14 and the loop ends.
  while (start <= p.size()) {
    const std::size_t end = p.find(':', start) == std::string::npos ? p.size() : p.find(':', start);
    if (::access((p.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Processes whose parent is `pid`, read from /proc.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> out;
  DIR* d = ::opendir("/proc");
  // If /proc cannot be opened the loop does not run and the list stays empty.
  while (dirent* e = d ? ::readdir(d) : nullptr) {
    const pid_t p = std::atoi(e->d_name);
    // Entries that are not processes, such as "self", convert to 0 and are passed over.
    if (p <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may itself hold blanks or a ")", so the fields
    // are counted from the last one: "12 (a) b) S 7" gives state S and parent 7. A process that
    // ended meanwhile leaves an empty line and is skipped.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid) out.push_back(p);
  }
  if (d) ::closedir(d);
  return out;
}

// An ended process keeps its /proc entry until it is reaped, so this is true only once somebody
// has waited for it.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  return !stat;
}


TEST(InstallDeps, ASecondRunChangesNothingAndPrintsNothing) {
  if (!OnPath("dpkg-query")) GTEST_SKIP() << "no Debian package tool here";
  const std::string tmp = TempDir();
  // Stand-ins that record a call instead of installing.
  for (const char* tool : {"apt-get", "sudo"})
    WriteScript(tmp + "/bin/" + tool, "#!/bin/sh\necho \"$0 $*\" >> " + tmp + "/calls\n");
  const std::string path = "PATH=" + tmp + "/bin:" + std::getenv("PATH");
  for (int run = 1; run <= 2; ++run) {
    Child c = Spawn({"/bin/bash", std::string(TELVANO_SOURCE_DIR) + "/scripts/install-deps"}, {path});
    const std::string out = ReadOutput(c.out, 60000);
    EXPECT_EQ(Wait(c.pid, 60000), 0);
    ::close(c.out);
    if (run == 2) {
      EXPECT_EQ(out, "") << "run " << run;
      // The record is not removed between the runs, so a call made by the first run fails here
      // too.
      EXPECT_FALSE(fs::exists(tmp + "/calls")) << "the package tool was called although every package is there";
    }
  }
  fs::remove_all(tmp);
}

class RunScript : public ::testing::TestWithParam<int> {};

// Runs the real programs under the script, signals the script and then looks for the children
// noted before.
TEST_P(RunScript, AStopSignalToTheScriptEndsTelvanoAndTheSimulatorAndIsWaitedFor) {
  const int sig = GetParam();
  const std::string tmp = TempDir();
  // A copy of the project's run script whose build step is already done.
  fs::create_directories(tmp + "/scripts");
  fs::copy_file(std::string(TELVANO_SOURCE_DIR) + "/scripts/run", tmp + "/scripts/run");
  WriteScript(tmp + "/scripts/build", "#!/bin/sh\nexit 0\n");
  fs::create_directories(tmp + "/build/bin");
  for (const char* program : {"telvano", "loggersim"})
    fs::create_symlink(std::string(TELVANO_BIN_DIR) + "/" + program, tmp + "/build/bin/" + program);
  const std::vector<std::string> env = {
      "PATH=" + std::string(std::getenv("PATH")), "HOME=" + tmp, "QT_QPA_PLATFORM=offscreen",
      "TELVANO_DEMO_LDD=" + std::string(TELVANO_FIXTURES) + "/loggersim/demo.LDD"};
  Child script = Spawn({"/bin/bash", tmp + "/scripts/run"}, env);
  ASSERT_GT(script.pid, 0);
  // The script keeps running with the pipe open, so reading stops at this text instead of at the
  // end of the output.
  const std::string out = ReadOutput(script.out, 60000, "Telvano's demo folder");
  ASSERT_NE(out.find("Telvano's demo folder"), std::string::npos) << out;
  // Telvano has started when the script has two children (simulator and
  // Telvano); give it the moment to reach its message loop.
  std::vector<pid_t> children;
  // Looks up to 2000 times, 5 ms apart, so the programs have at least ten seconds to appear.
  for (int i = 0; i < 2000 && children.size() < 2; ++i) {
    children = ChildrenOf(script.pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(children.size(), 2u);
  const std::string log = tmp + "/build/demo/state/Telvano/Protocol/telvano.log";
  // The log is read anew each time until the message loop is reported. If the line does not come,
  // the signal is sent all the same.
  for (int i = 0; i < 3000; ++i) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.find("Program block: message loop") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(script.pid, sig);  // the script alone, not its process group
  EXPECT_NE(Wait(script.pid, 60000), -1) << "the script did not end";
  ReadOutput(script.out, 100);
  ::close(script.out);
  // The children are checked at once after the script's end, without a grace period: a script that
  // only passed the signal on, and did not wait, could leave one here.
  for (pid_t p : children) {
    EXPECT_TRUE(Gone(p)) << "process " << p << " outlived the script";
    if (!Gone(p)) ::kill(p, SIGKILL);
  }
  fs::remove_all(tmp);
}

INSTANTIATE_TEST_SUITE_P(, RunScript, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Term" : "Int"; });

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Binary mode keeps the "\r\n" line ends for the comparison. A missing file reads as empty text.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program settings and the product-family file of the demo folder as
// the script leaves them for Telvano; "@PORT@" is the simulator's port and
// "@DEMO@" the demo folder. An empty "before" is a new demo folder.
struct DemoIniCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* settingsBefore;
  const char* mivoBefore;
  // Compared byte for byte, so the order of the keys and the line ends count as well.
  const char* settingsAfter;
  const char* mivoAfter;
};

// The second case also shows that names match without regard to case: "[com]" is taken as the
// section, and "tcp port" is replaced on its own line by "TCP Port". The keys it lacks go in
// before the blank line that closes the section.
const DemoIniCase kDemoIniCases[] = {
    {"NewDemoFolder", "", "",
     "[Special]\r\nTCPSearchStart=127.0.0.1\r\nTCPSearchStop=127.0.0.1\r\n"
     "[COM]\r\nSerial Communication=0\r\nTCP Communication=1\r\nTCP IP Adresses=127.0.0.1,,,,,,,,\r\n"
     "TCP Usage=1,0,0,0,0,0,0,0,\r\nTCP Port=@PORT@,5890,5890,5890,5890,5890,5890,5890,\r\n",
     "[ALL]\r\nSPRACHE=Englisch\r\nDATA_DRV=@DEMO@/documents/TelvanoData/\r\n[telvano]\r\nPROTOCOL=ON\r\n"},
    // What Telvano stored at its last end (layout, grid columns, recent
    // files, the measurement name template) stays; only the link keys and
    // the log switch are set, in place or added at their section's end.
    {"KeysOfTheLastRunKept",
     "[Appearance]\r\nSplitter=333\r\nGridColWidth0=80\r\n[com]\r\nWINCOM_PORT=7\r\ntcp port=5890,\r\n"
     "Serial Communication=1\r\n\r\n[User Interface]\r\nGridColumns=0,1,3,\r\n[FileHistory]\r\nFile1=/X/A.LDD\r\n",
     "[ALL]\r\nSPRACHE=Englisch\r\nDATA_DRV=/elsewhere/\r\n[telvano]\r\nPROTOCOL=OFF\r\nNameTemplate=%E_%N\r\n"
     "[Start]\r\nEvent=Track Day\r\n",
     "[Appearance]\r\nSplitter=333\r\nGridColWidth0=80\r\n[com]\r\nWINCOM_PORT=7\r\n"
     "TCP Port=@PORT@,5890,5890,5890,5890,5890,5890,5890,\r\nSerial Communication=0\r\nTCP Communication=1\r\n"
     "TCP IP Adresses=127.0.0.1,,,,,,,,\r\nTCP Usage=1,0,0,0,0,0,0,0,\r\n\r\n"
     "[User Interface]\r\nGridColumns=0,1,3,\r\n[FileHistory]\r\nFile1=/X/A.LDD\r\n",
     "[ALL]\r\nSPRACHE=Englisch\r\nDATA_DRV=/elsewhere/\r\n[telvano]\r\nPROTOCOL=ON\r\nNameTemplate=%E_%N\r\n"
     "[Start]\r\nEvent=Track Day\r\n"},
    // Neither section there yet: each is added with its keys.
    {"SectionsAdded", "[Appearance]\r\nSplitter=250\r\n", "[ALL]\r\nSPRACHE=Englisch\r\n",
     "[Appearance]\r\nSplitter=250\r\n[COM]\r\nSerial Communication=0\r\nTCP Communication=1\r\n"
     "TCP IP Adresses=127.0.0.1,,,,,,,,\r\nTCP Usage=1,0,0,0,0,0,0,0,\r\n"
     "TCP Port=@PORT@,5890,5890,5890,5890,5890,5890,5890,\r\n",
     "[ALL]\r\nSPRACHE=Englisch\r\n[telvano]\r\nPROTOCOL=ON\r\n"},
};

// GoogleTest finds this by its name and shows the case's name in messages instead of the bytes of
// the struct.
void PrintTo(const DemoIniCase& c, std::ostream* os) { *os << c.name; }

class RunScriptDemoIni : public ::testing::TestWithParam<DemoIniCase> {};

// The script wrote both files whole at every start, so what Telvano
// stored in them was gone at the next run.
TEST_P(RunScriptDemoIni, OnlyTheLinkKeysAndTheLogSwitchAreSetEveryOtherKeyIsKept) {
  const DemoIniCase& c = GetParam();
  const std::string tmp = TempDir();
  fs::create_directories(tmp + "/scripts");
  fs::copy_file(std::string(TELVANO_SOURCE_DIR) + "/scripts/run", tmp + "/scripts/run");
  WriteScript(tmp + "/scripts/build", "#!/bin/sh\nexit 0\n");
  fs::create_directories(tmp + "/build/bin");
  // The simulator is the real one, because the expected text needs the port it reports.
  fs::create_symlink(std::string(TELVANO_BIN_DIR) + "/loggersim", tmp + "/build/bin/loggersim");
  // Telvano's stand-in ends at once: the files are as the script left them.
  WriteScript(tmp + "/build/bin/telvano", "#!/bin/sh\nexit 0\n");
  const std::string demo = tmp + "/build/demo";
  const std::string settings = demo + "/data/Telvano/telvano.Ini", mivo = demo + "/data/Telvano/Mivo.ini";
  fs::create_directories(demo + "/data/Telvano");
  // An empty text writes no file at all, so the script meets a missing file and not an empty one.
  if (*c.settingsBefore) std::ofstream(settings, std::ios::binary) << c.settingsBefore;
  if (*c.mivoBefore) std::ofstream(mivo, std::ios::binary) << c.mivoBefore;
  const std::vector<std::string> env = {
      "PATH=" + std::string(std::getenv("PATH")), "HOME=" + tmp, "QT_QPA_PLATFORM=offscreen",
      "TELVANO_DEMO_LDD=" + std::string(TELVANO_FIXTURES) + "/loggersim/demo.LDD"};
  Child script = Spawn({"/bin/bash", tmp + "/scripts/run"}, env);
  ASSERT_GT(script.pid, 0);
  const std::string out = ReadOutput(script.out, 60000);
  EXPECT_EQ(Wait(script.pid, 60000), 0) << out;
  ::close(script.out);
  const std::string marker = "Simulated logger on 127.0.0.1:";
  const auto at = out.find(marker);
  ASSERT_NE(at, std::string::npos) << out;
  // The port runs from the end of the marker to the next blank or line end. With the marker (30
  // characters) at 0 and a line end at 35, the length is 35 - 0 - 30 = 5 digits.
  const std::string port = out.substr(at + marker.size(), out.find_first_of(" \n", at + marker.size()) - at - marker.size());
  auto expected = [&](const char* text) { return Replaced(Replaced(text, "@PORT@", port), "@DEMO@", demo); };
  EXPECT_EQ(FileText(settings), expected(c.settingsAfter));
  EXPECT_EQ(FileText(mivo), expected(c.mivoAfter));
  // The demo logger has a recorded memory to download.
  EXPECT_NE(FileText(demo + "/loggersim.out").find("memory: kind 2, 1 banks"), std::string::npos)
      << FileText(demo + "/loggersim.out");
  fs::remove_all(tmp);
}

INSTANTIATE_TEST_SUITE_P(, RunScriptDemoIni, ::testing::ValuesIn(kDemoIniCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace ScriptsTestFile
