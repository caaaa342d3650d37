/*
 * Gives the running program's path from /proc/self/exe, unless a path set under the mutex takes
 * its place.
 */
#include "platform/ProgramFile.h"

#include <unistd.h>

#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex gMutex;
std::string gOverride;

}  // namespace

std::string ExecutablePath() {
  {
    std::lock_guard lock(gMutex);
    if (!gOverride.empty()) return gOverride;
  }
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink cuts a long path without an error, so a full buffer (4096 of 4096 bytes) may be
    // cut; it is doubled and read again.
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

void SetExecutablePathForTesting(const std::string& path) {
  std::lock_guard lock(gMutex);
  gOverride = path;
}

}  // namespace platform
