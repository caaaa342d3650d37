#pragma once
// The single-instance guard of a program: a lock file in the runtime folder
// that every running instance holds shared for as long as it runs. An
// instance is the first when nobody held the file as it started; the
// kernel drops the hold of an instance that dies, so a crashed instance
// never keeps the next start from being the first.
#include <string>
#include <string_view>

namespace platform {

class InstanceGuard {
 public:
  // Takes the hold on the lock file of `name` (LockFileMutex::LockFilePath).
  explicit InstanceGuard(std::string_view name);
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  // True only when the hold was taken and no other instance held the file.
  // Any failure on the way counts as "not the first".
  bool IsFirst() const { return first_; }
  bool Holds() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool first_ = false;
};

}  // namespace platform
