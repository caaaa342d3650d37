#include "platform/LockFileMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace platform {
namespace {

bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

bool MakePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(path);
}

std::string Encode(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  // File names end at 255 bytes; long names keep a readable start and a hash
  // of the whole name so that two of them stay apart.
  const std::size_t kMax = 180;
  if (out.size() > kMax) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    char hash[20];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(h));
    out = out.substr(0, kMax) + hash;
  }
  return out;
}

}  // namespace

std::string LockFileMutex::RuntimeFolder() {
  std::string folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
  if (!folder.empty()) return folder;
  // Qt gives nothing when its fallback folder is not private; use our own.
  folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation).toStdString() + "/telvano-runtime-" +
           std::to_string(::getuid());
  MakePrivateFolder(folder);
  return folder;
}

std::string LockFileMutex::LockFilePath(std::string_view name) {
  return RuntimeFolder() + "/Telvano-locks/" + Encode(name) + ".lock";
}

LockFileMutex::LockFileMutex(std::string_view name) {
  const std::string path = LockFilePath(name);
  if (!MakePrivateFolder(path.substr(0, path.rfind('/')))) return;
  // O_CLOEXEC: a started program must not inherit (and so keep) the lock.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

LockFileMutex::~LockFileMutex() {
  if (fd_ >= 0) ::close(fd_);  // also drops a lock still held
}

bool LockFileMutex::Wait(std::chrono::milliseconds timeout) {
  if (fd_ < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (!inProcess_.try_lock_until(deadline)) return false;
  // flock cannot wait with a time-out; poll, starting fine and backing off.
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
  inProcess_.unlock();
  return false;
}

void LockFileMutex::Release() {
  if (!held_.exchange(false)) return;
  ::flock(fd_, LOCK_UN);
  inProcess_.unlock();
}

}  // namespace platform
