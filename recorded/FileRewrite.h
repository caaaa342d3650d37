#pragma once
// A decompression writes its files afresh. The old file is removed rather
// than truncated: truncating a file whose data the system has not yet
// written out makes the file system write it out first (ext4 protects
// replaced files that way), which made a second decompression into the
// same folder several times slower; a removed file's pending data is
// simply dropped. A missing file is no error; a name that cannot be
// removed (a folder, no right) fails in the open that follows.
//
// Cheaper still, an existing plain file with no other name is written over
// from its start and then cut to the new length (never to zero, which
// would make the system write it out as above): its cached pages are
// reused, and nothing is removed or created in the folder, whose lock
// every other thread's creating and removing there waits for. A link, a
// file with more names, anything that is not a plain file or cannot be
// opened for writing is removed and created afresh.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

inline void RemoveFileToRewrite(const std::string& path) { ::unlink(path.c_str()); }

struct TRewriteFile {
  int Fd = -1;              // -1: failed (errno says why)
  bool WritesOver = false;  // an old file written over: CutRewrittenFile
};

// Opens `path` for the first write of a run. `mayExist` false (the folder
// was listed without it) opens a new file at once.
inline TRewriteFile OpenToRewrite(const std::string& path, bool mayExist) {
  if (mayExist) {
    // Never waits for a reader of a named pipe, never follows a link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st {};
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && ::fcntl(fd, F_SETFL, 0) == 0)
        return TRewriteFile{fd, true};
      ::close(fd);
      RemoveFileToRewrite(path);
    } else if (errno != ENOENT) {
      RemoveFileToRewrite(path);
    }
  }
  return TRewriteFile{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), false};
}

// After the writes through f: an old file written over loses what lies
// beyond `length`, the bytes written. False when that fails.
inline bool CutRewrittenFile(const TRewriteFile& f, std::uint64_t length) {
  if (!f.WritesOver || f.Fd < 0) return true;
  struct stat st {};
  if (::fstat(f.Fd, &st) != 0) return false;
  if (static_cast<std::uint64_t>(st.st_size) <= length) return true;
  return ::ftruncate(f.Fd, static_cast<off_t>(length)) == 0;
}

// Writes len bytes at the file's position; the bytes written, fewer when
// a write failed.
inline std::size_t WriteFileBytes(int fd, const void* data, std::size_t len) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t written = 0;
  while (fd >= 0 && written < len) {
    const ssize_t n = ::write(fd, bytes + written, len - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  return written;
}

// The whole write of a file opened with OpenToRewrite: the bytes, the cut
// of an old file to them, the close. False when any step failed; written
// holds the bytes written.
inline bool WriteRewrittenFile(const TRewriteFile& f, const void* data, std::size_t len, std::size_t& written) {
  written = WriteFileBytes(f.Fd, data, len);
  const bool cut = CutRewrittenFile(f, written);
  const bool closed = ::close(f.Fd) == 0;
  return written == len && cut && closed;
}
