#include "platform/ProcessService.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

extern char** environ;

namespace platform {
namespace {

std::atomic<ProcessService*> gProcesses{nullptr};

ProcessService& SystemProcesses() {
  static ProcessService service;
  return service;
}

int WaitForChild(pid_t pid, int& status) {
  for (;;) {
    const pid_t r = waitpid(pid, &status, 0);
    if (r >= 0 || errno != EINTR) return r;
  }
}

}  // namespace

ProcessResult ProcessService::Run(const std::string& program, const std::vector<std::string>& arguments, bool wait) {
  return RunProcess(program, arguments, wait);
}

std::optional<std::string> ProcessService::Output(const std::string& program, const std::vector<std::string>& arguments,
                                                  int limitMs) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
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
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      inTime = false;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // An answer, not a stream: what goes beyond a megabyte is not kept.
    if (out.size() < (1u << 20)) out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (!inTime) ::kill(pid, SIGKILL);
  int status = 0;
  if (WaitForChild(pid, status) < 0 || !inTime) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

ProcessService& Processes() {
  ProcessService* service = gProcesses.load();
  return service != nullptr ? *service : SystemProcesses();
}

ProcessService* SetProcesses(ProcessService* service) { return gProcesses.exchange(service); }

}  // namespace platform
