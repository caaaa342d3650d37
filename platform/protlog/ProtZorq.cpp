// The log library. Each export takes the address of a length-prefixed
// Windows-1252 string (one length byte, then the bytes) or nothing.
//
// Lines go to a working file "<XDG state home>/Telvano/Protocol/<log name>.log"
// (owner-only), which every process that opens the same log name appends
// to; the callers serialise their line calls through a named mutex. A line
// is one write of its bytes and CR LF.
//   ProtocolWarning/Error/Critical  the line with "Warning: ", "Error: ",
//                                   "Critical: " in front
//   ProtocolOverWrite               replaces this process's last line while
//                                   it is still the last one in the file,
//                                   else appends
//   ProtocolSave(path)              copies the lines since this process
//                                   opened the log to the file `path`
//   ProtoSaveComplete(path)         the same into the folder `path`
//                                   (created), as "<log name>.log"
//   ProtoActivateTimeStamps         "hh:mm:ss.zzz " before every later line
//   ProtoKeepOn/ProtoKeepOff        while on, every line is flushed to disk
//                                   before the call returns
//   ProtocolClose                   later lines are ignored until the next
//                                   ProtocolOpen
// A working file above 8 MiB is moved to "<log name>.old.log" at open.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/PathNames.h"

#define PROT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Never destroyed: a program may still log from its own finalisation after
// this library's static objects would have gone.
struct State {
  std::mutex lock;
  bool open = false;
  std::string logName;   // Windows-1252
  std::string workFile;  // file-system path
  off_t sessionStart = 0;
  off_t lastLineStart = -1;
  off_t lastLineEnd = -1;
  bool timeStamps = false;
  bool keep = false;
};
State& S() {
  static State* state = new State;
  return *state;
}

std::string_view Arg(const unsigned char* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s + 1), s[0]) : std::string_view();
}

// A path handed over as text: Windows-1252, "\" or "/" between components.
std::string PathFromArg(const unsigned char* s) { return platform::NativePath(platform::PathFromText(Arg(s))); }

// The log name as one file name ("Protocol" for a name that cannot be one).
std::string FileNameOf(std::string_view logName) {
  return platform::PathFromText(platform::MakePathComponent(logName).value_or("Protocol"));
}

std::string WorkFolder() {
  std::string base;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : "/tmp";
    }
    base = std::string(home) + "/.local/state";
  }
  return base + "/Telvano/Protocol";
}

bool MakeFolders(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (std::filesystem::is_directory(folder, ec)) ::chmod(folder.c_str(), 0700);
  return std::filesystem::is_directory(folder, ec);
}

off_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

std::string TimeStamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm parts{};
  localtime_r(&t, &parts);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d ", parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000));
  return buf;
}

// Appends one line (or replaces this process's last line); caller holds the lock.
void PutLine(State& s, std::string_view prefix, std::string_view text, bool overwrite) {
  if (!s.open) return;
  int fd = ::open(s.workFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  ::fstat(fd, &st);
  if (overwrite && s.lastLineEnd >= 0 && st.st_size == s.lastLineEnd && ::ftruncate(fd, s.lastLineStart) == 0)
    st.st_size = s.lastLineStart;
  std::string line = s.timeStamps ? TimeStamp() : std::string();
  line.append(prefix).append(text).append("\r\n");
  ssize_t n = ::write(fd, line.data(), line.size());
  if (n == static_cast<ssize_t>(line.size())) {
    // With O_APPEND the line went to the end, wherever that was by then.
    s.lastLineEnd = ::lseek(fd, 0, SEEK_END);
    s.lastLineStart = s.lastLineEnd - static_cast<off_t>(line.size());
    if (s.keep) ::fdatasync(fd);
  }
  ::close(fd);
}

void Line(const unsigned char* text, std::string_view prefix, bool overwrite = false) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  PutLine(s, prefix, Arg(text), overwrite);
}

bool SaveSession(State& s, const std::string& target) {
  std::string bytes;
  if (!platform::ReadWholeFile(s.workFile, bytes)) bytes.clear();
  const auto start = static_cast<std::size_t>(s.sessionStart);
  return platform::WriteFileAtomic(target, start <= bytes.size() ? std::string_view(bytes).substr(start) : "");
}

void SetFlag(bool State::*flag, bool value) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.*flag = value;
}

}  // namespace

PROT_EXPORT void ProtocolOpen(const unsigned char* name) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  const std::string folder = WorkFolder();
  if (!MakeFolders(folder)) return;
  s.logName = std::string(Arg(name));
  const std::string file = FileNameOf(s.logName);
  s.workFile = folder + "/" + file + ".log";
  if (FileSize(s.workFile) > 8 * 1024 * 1024) ::rename(s.workFile.c_str(), (folder + "/" + file + ".old.log").c_str());
  s.sessionStart = FileSize(s.workFile);
  s.lastLineStart = s.lastLineEnd = -1;
  s.timeStamps = s.keep = false;
  s.open = true;
}

PROT_EXPORT void ProtocolWrite(const unsigned char* line) { Line(line, ""); }
PROT_EXPORT void ProtocolOverWrite(const unsigned char* line) { Line(line, "", true); }
PROT_EXPORT void ProtocolWarning(const unsigned char* line) { Line(line, "Warning: "); }
PROT_EXPORT void ProtocolError(const unsigned char* line) { Line(line, "Error: "); }
PROT_EXPORT void ProtocolCritical(const unsigned char* line) { Line(line, "Critical: "); }

PROT_EXPORT void ProtocolSave(const unsigned char* path) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.workFile.empty()) SaveSession(s, PathFromArg(path));
}

PROT_EXPORT void ProtoSaveComplete(const unsigned char* path) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  const std::string folder = PathFromArg(path);
  if (s.workFile.empty() || folder.empty() || !MakeFolders(folder)) return;
  SaveSession(s, folder + "/" + FileNameOf(s.logName) + ".log");
}

PROT_EXPORT void ProtocolClose() { SetFlag(&State::open, false); }
PROT_EXPORT void ProtoActivateTimeStamps() { SetFlag(&State::timeStamps, true); }
PROT_EXPORT void ProtoKeepOn() { SetFlag(&State::keep, true); }
PROT_EXPORT void ProtoKeepOff() { SetFlag(&State::keep, false); }
