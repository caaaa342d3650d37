/*
 * Replaces a whole file in one step, or reads one whole. Both public writers share WriteAtomic and
 * differ only in whether an existing file's permission bits are kept. It fills a temporary file
 * beside the target, flushes it and renames it over the target, so a failure on the way leaves the
 * old content in place.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

void SetError(std::string* error, const std::string& what, int code) {
  if (error) *error = what + ": " + std::strerror(code);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take only part of the bytes; the rest goes in the next round.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

namespace {
bool WriteAtomic(const std::string& path, std::string_view bytes, std::string* error, bool ownerOnly);
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
  return WriteAtomic(path, bytes, error, false);
}

bool WriteSecretFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
  return WriteAtomic(path, bytes, error, true);
}

namespace {

bool WriteAtomic(const std::string& path, std::string_view bytes, std::string* error, bool ownerOnly) {
  std::string target = path;
  struct stat st {};
  // rename() would replace the link itself, so a link is first resolved to the file it leads to.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) target = resolved;
  }
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    SetError(error, "cannot replace folder " + target, EISDIR);
    return false;
  }

  std::size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // The temporary file shares the target's folder because rename() does not work across file
  // systems: conf/app.ini gives conf/.app.ini.XXXXXX, whose X's mkostemp fills in.
  std::string temp = (slash == std::string::npos ? "" : folder) + "." + name + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    SetError(error, "cannot create a temporary file in " + folder, errno);
    return false;
  }
  bool ok = true;
  int code = 0;
  std::string step;
  // mkostemp creates the file with mode 0600, which stays for a new or an owner-only file.
  if (exists && !ownerOnly && ::fchmod(fd, st.st_mode & 07777) != 0) ok = false, code = errno, step = "cannot set permissions";
  if (ok && !WriteAll(fd, bytes)) ok = false, code = errno, step = "cannot write";
  // Flushed before the rename, so the name does not come to point at data still unwritten.
  if (ok && ::fsync(fd) != 0) ok = false, code = errno, step = "cannot flush";
  // Runs even after a failure, to free the descriptor, but does not overwrite an earlier error.
  if (::close(fd) != 0 && ok) ok = false, code = errno, step = "cannot close";
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false, code = errno, step = "cannot replace";
  if (!ok) {
    ::unlink(temp.c_str());
    SetError(error, step + " " + target, code);
  }
  return ok;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, "cannot open " + path, errno);
    return false;
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      SetError(error, "cannot read " + path, code);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Assigned only here, so a failed read leaves the caller's bytes as they were.
  bytes = std::move(out);
  return true;
}

}  // namespace platform
