// The simulator as a program: the address line only once it serves, a
// clear error and a non-zero exit otherwise, addresses it cannot read
// refused, and a stop signal taken at any moment of its start.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the simulator
// runs with the environment of the test.
extern char** environ;

namespace SimProgramTestFile {



const std::string kSim = std::string(TELVANO_BIN_DIR) + "/loggersim";
const std::string kLdd = std::string(TELVANO_FIXTURES) + "/loggersim/basic.LDD";

// The caller owns both: the process must be collected with Wait and the descriptor closed. A pid
// of -1 means that nothing was started.
struct SimRun {
  pid_t pid = -1;
  int out = -1;  // stdout and stderr of the program
};

// Runs the simulator with both output streams on one pipe. The parent closes its own write end
// after the spawn, because ReadOutput could otherwise never see the end of the output when the
// program ends.
SimRun Start(std::vector<std::string> args) {
  args.insert(args.begin(), kSim);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so kSim has to be inserted before this loop and
  // args must stay unchanged until the spawn returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  SimRun r;
  if (posix_spawn(&r.pid, kSim.c_str(), &actions, nullptr, argv.data(), environ) != 0) r.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  r.out = fds[0];
  return r;
}

// Output until the program closes it (it ended) or the limit passes.
std::string ReadOutput(int fd, int limitMs, const std::string& until = {}) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  // Waiting in slices of 50 ms lets the limit be checked again even when nothing arrives. `until`
  // is needed for a program that goes on serving, since its output does not end by itself.
  while (std::chrono::steady_clock::now() < end) {
    if (!until.empty() && out.find(until) != std::string::npos) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// The exit status, or -1 when the program has not ended within the limit
// (it is then killed).
int Wait(pid_t pid, int limitMs, bool* bySignal = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  // With WNOHANG, 0 means still running. A program ended by a signal gives 128 plus its number,
  // 143 for SIGTERM, so -1 remains the mark of a passed limit; in that case bySignal is left
  // untouched.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (bySignal) *bySignal = WIFSIGNALED(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}


TEST(SimProgram, ABusyPortGivesAnErrorAndANonZeroExitWithoutAnAddressLine) {
  int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so the kernel picks a free one; getsockname then tells which port is now
  // busy.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  socklen_t len = sizeof addr;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&addr), &len);
  const int port = ntohs(addr.sin_port);

  SimRun r = Start({"--tcp", std::to_string(port), "--ldd", kLdd});
  ASSERT_GT(r.pid, 0);
  // Reading comes before Wait: it runs to the end of the output, so the text is complete and the
  // program cannot block on a full pipe.
  const std::string out = ReadOutput(r.out, 10000);
  EXPECT_EQ(Wait(r.pid, 10000), 1);
  EXPECT_EQ(out.find("TCP 127.0.0.1:"), std::string::npos) << out;
  EXPECT_NE(out.find("loggersim: cannot serve TCP port " + std::to_string(port)), std::string::npos) << out;
  ::close(r.out);
  ::close(holder);
}

TEST(SimProgram, AddressesAndPortsAreReadWhollyOrRefused) {
  struct Row {
    std::vector<std::string> args;
    int exit;
    std::string output;
  };
  // "0x1G" and "18x" start with readable digits, so a parser that stops at the first bad character
  // would accept them. 256 is one more than two hex digits can hold. Exit code 2 sets unreadable
  // arguments apart from the busy port, which gives 1.
  const std::vector<Row> rows = {
      {{"--address", "0x1G"}, 2, "cannot read the address \"0x1G\""},
      {{"--address", "256"}, 2, "cannot read the address \"256\""},
      {{"--address", "-1"}, 2, "cannot read the address \"-1\""},
      {{"--address", "18x"}, 2, "cannot read the address \"18x\""},
      {{"--address", ""}, 2, "cannot read the address \"\""},
      {{"--serial", "12Z"}, 2, "cannot read the serial number \"12Z\""},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args = {"--tcp", "0", "--ldd", kLdd};
    args.insert(args.end(), row.args.begin(), row.args.end());
    SimRun r = Start(args);
    ASSERT_GT(r.pid, 0);
    const std::string out = ReadOutput(r.out, 10000);
    EXPECT_EQ(Wait(r.pid, 10000), row.exit) << row.args[1];
    EXPECT_NE(out.find(row.output), std::string::npos) << out;
    EXPECT_EQ(out.find("TCP 127.0.0.1:"), std::string::npos) << out;
    ::close(r.out);
  }
  // The bad port is tested outside the table because each row there already runs with a valid
  // --tcp 0.
  SimRun bad = Start({"--tcp", "80x", "--ldd", kLdd});
  EXPECT_NE(ReadOutput(bad.out, 10000).find("cannot read the port \"80x\""), std::string::npos);
  EXPECT_EQ(Wait(bad.pid, 10000), 2);
  ::close(bad.out);
}

// The request is joined from pieces because in a single literal the digits of "12" would be read
// as part of the \x04 escape.
TEST(SimProgram, AHexadecimalAddressIsTaken) {
  // "0x12" is address 0x12, never 0.
  SimRun r = Start({"--tcp", "0", "--ldd", kLdd, "--address", "0x12"});
  ASSERT_GT(r.pid, 0);
  // The program keeps running, so reading stops at the line end instead of waiting for the output
  // to close.
  const std::string out = ReadOutput(r.out, 10000, "\n");
  ASSERT_EQ(out.rfind("TCP 127.0.0.1:", 0), 0u) << out;
  const int port = std::atoi(out.c_str() + 14);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // "SE" to address 0x12 (EOT, "12", command, ENQ): the serial number comes back.
  const std::string ask = std::string("\x04") + "12SE" + "\x05";
  ASSERT_EQ(::send(fd, ask.data(), ask.size(), 0), static_cast<ssize_t>(ask.size()));
  EXPECT_NE(ReadOutput(fd, 5000, "\x03").find("h00001A2B"), std::string::npos);
  ::close(fd);
  ::kill(r.pid, SIGTERM);
  EXPECT_EQ(Wait(r.pid, 10000), 0);
  ::close(r.out);
}

TEST(SimProgram, AStopSignalAtAnyMomentOfTheStartEndsIt) {
  // Stopped at once, again and again: it never hangs; from main on the
  // stop goes through its own orderly path.
  for (int i = 0; i < 40; ++i) {
    SimRun r = Start({"--tcp", "0", "--ldd", kLdd});
    ASSERT_GT(r.pid, 0);
    // Even rounds send the signal at once, odd ones after 200 µs times i, from 0.2 ms up to 7.8
    // ms, to hit different moments of the start.
    if (i % 2) std::this_thread::sleep_for(std::chrono::microseconds(200 * i));
    ::kill(r.pid, i % 3 == 0 ? SIGINT : SIGTERM);
    const int status = Wait(r.pid, 10000);
    // A signal that comes before a handler is in place ends the process by default, giving 130 or
    // 143. That is accepted here; only a hang is not.
    EXPECT_NE(status, -1) << "start " << i << " hung";
    ::close(r.out);
  }
  // Once serving, a stop is handled: exit code 0.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SimRun r = Start({"--tcp", "0", "--ldd", kLdd});
    // The address line is awaited first, because only then must the signal lead to exit code 0.
    ASSERT_NE(ReadOutput(r.out, 10000, "\n").find("TCP 127.0.0.1:"), std::string::npos);
    ::kill(r.pid, sig);
    // Starts as true so that the check below fails unless Wait really stored false.
    bool bySignal = true;
    EXPECT_EQ(Wait(r.pid, 10000, &bySignal), 0) << sig;
    EXPECT_FALSE(bySignal);
    ::close(r.out);
  }
}

}  // namespace SimProgramTestFile
