#include "platform/InstanceGuard.h"

#include "platform/LockFileMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform {
namespace {

int LockRetrying(int fd, int operation) {
  int r;
  do {
    r = ::flock(fd, operation);
  } while (r != 0 && errno == EINTR);
  return r;
}

}  // namespace

InstanceGuard::InstanceGuard(std::string_view name) {
  // The test "does anybody hold it" and taking our own shared hold are two
  // steps; a gate mutex keeps two starts from interleaving them (flock
  // changes an exclusive lock to a shared one non-atomically).
  LockFileMutex gate(std::string(name) + " gate");
  if (!gate.Wait(std::chrono::milliseconds(10000))) return;
  const std::string path = LockFileMutex::LockFilePath(name);
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ >= 0) {
    const bool alone = LockRetrying(fd_, LOCK_EX | LOCK_NB) == 0;
    if (LockRetrying(fd_, LOCK_SH) == 0) {
      first_ = alone;
    } else {
      ::close(fd_);
      fd_ = -1;
    }
  }
  gate.Release();
}

InstanceGuard::~InstanceGuard() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
