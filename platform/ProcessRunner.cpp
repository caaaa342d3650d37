/*
 * Starts other programs through posix_spawnp, either to run beside this one, to be waited for, or
 * to have their standard output collected within a time limit. Both ways of starting pass the
 * environment on, close descriptors from 3 upwards in the child and reap it through WaitFor, so
 * that no ended child stays behind as a zombie. RunProcess reports how the program went, while
 * RunForOutput gives text only for a run that ended with exit code 0.
 */
#include "platform/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {
namespace {

// A signal handled by this process can interrupt waitpid, so EINTR repeats the call; other errors
// come back as a negative result.
int WaitFor(pid_t pid, int& status) {
  for (;;) {
    const pid_t r = waitpid(pid, &status, 0);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// The program's name and its arguments as the new process gets them.
std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // Two more than the arguments: the program name in front and the closing null pointer. The
  // entries point into the caller's strings, which must stay alive and unchanged until the spawn
  // call has returned.
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

std::string FindExecutable(const std::string& name) {
  if (name.empty()) return {};
  // A name containing "/" is a path already and is not searched for in PATH.
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string dirs = path;
  std::size_t start = 0;
  // The test is <= so that a trailing ":" still yields its last, empty entry.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry means the current folder: "/usr/bin::/bin" is tried as "/usr/bin", "." and
    // "/bin".
    const std::string dir = end > start ? dirs.substr(start, end - start) : std::string(".");
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments, bool wait) {
  return RunProcess(program, arguments, wait, {});
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments, bool wait,
                         const std::string& workingFolder) {
  ProcessResult result;
  std::vector<char*> argv = ArgumentVector(program, arguments);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // Nothing but the standard descriptors reaches the new program.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  // A process group of its own: a Ctrl+C meant for us does not end it.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);

  pid_t pid = 0;
  // The error number is the return value itself; errno is not consulted.
  const int error = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    result.errorNumber = error;
    result.errorText = std::strerror(error);
    return result;
  }
  result.started = true;
  result.pid = pid;
  if (!wait) {
    // Nobody waits for this program, so a detached thread collects its exit status. It captures
    // only the pid, by value, and may outlive this call.
    std::thread([pid] {
      int status = 0;
      WaitFor(pid, status);
    }).detach();
    return result;
  }
  int status = 0;
  // When waiting fails, the result still says started but not finished, and carries no exit code.
  if (WaitFor(pid, status) < 0) return result;
  result.finished = true;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::optional<std::string> RunForOutput(const std::string& program, const std::vector<std::string>& arguments,
                                        int limitMs) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of programs that other threads start meanwhile; the
  // duplicate made as descriptor 1 does not inherit the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<char*> argv = ArgumentVector(program, arguments);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is empty, standard output the pipe; error stays ours.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (error != 0) {
    ::close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  bool inTime = true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    // Worked out anew on each pass, so output arriving in small pieces does not extend the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      inTime = false;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    // A pipe that cannot be watched ends the program as the limit does.
    if (ready < 0 && errno != EINTR) {
      inTime = false;
      break;
    }
    // A time-out or an interrupted poll goes back to the top, where the remaining time decides.
    if (ready <= 0) continue;
    // Reading goes on past the size cap, because a full pipe would stall the program. The size is
    // tested before appending, so the text can exceed one megabyte by up to 4095 bytes.
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that every write end is closed, which can only happen because this process closed
    // its own right after the spawn.
    if (n <= 0) break;
    // An answer, not a stream: what goes beyond a megabyte is not kept.
    if (out.size() < (1u << 20)) out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // Killed before the wait below, which has no limit of its own and would otherwise last as long
  // as the program.
  if (!inTime) ::kill(pid, SIGKILL);
  int status = 0;
  if (WaitFor(pid, status) < 0 || !inTime) return std::nullopt;
  // Output of a run that failed or died by a signal is dropped; a successful run that printed
  // nothing gives an empty string instead.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace platform
