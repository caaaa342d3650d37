#pragma once
// A named mutex shared by all processes of the user: an exclusive flock on a
// lock file in the runtime folder. The kernel releases the lock when its
// holder dies, so a crashed holder never blocks the next waiter (a Windows
// "abandoned" mutex, which counts as acquired).
//
// Within one process the object also serialises its callers (flock alone
// does not exclude two threads sharing one open file). It is not recursive:
// a thread that holds it must not wait for it again.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class LockFileMutex {
 public:
  // Opens the lock file of `name`, creating it (and its folder) when missing.
  explicit LockFileMutex(std::string_view name);
  ~LockFileMutex();

  LockFileMutex(const LockFileMutex&) = delete;
  LockFileMutex& operator=(const LockFileMutex&) = delete;

  // False when the lock file could not be opened; Wait then always fails.
  bool IsValid() const { return fd_ >= 0; }

  // Waits up to `timeout` for the mutex; true when it is now held.
  bool Wait(std::chrono::milliseconds timeout);
  bool TryWait() { return Wait(std::chrono::milliseconds(0)); }
  // Releases the mutex when this object holds it; otherwise does nothing.
  void Release();

  // The lock file that stands for `name`: the runtime folder, then
  // "Telvano-locks/", then the name with every byte other than letters,
  // digits, "-" and "_" written as "%XX" (so "Zorq Protocol" is
  // "Zorq%20Protocol.lock"); very long names are cut and end in a hash.
  static std::string LockFilePath(std::string_view name);
  // The runtime folder Qt reports; without XDG_RUNTIME_DIR a private folder
  // (0700) in the temporary folder.
  static std::string RuntimeFolder();

 private:
  int fd_ = -1;
  std::timed_mutex inProcess_;
  std::atomic<bool> held_{false};
};

}  // namespace platform
