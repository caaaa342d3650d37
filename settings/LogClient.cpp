/*
 * Passes log lines to a shared library that is loaded at run time and called by export name.
 * ProtOpenShortStr must succeed first; until then, and after ProtClose, lines are dropped. The
 * line-writing functions end in ProtocolPost, which limits bursts within the process and then
 * takes a lock-file mutex around the library call. The openClose lock covers loading, opening and
 * closing, burstLock covers the rate counters, and the atomic opened flag is read without a lock.
 */
#include "settings/LogClient.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/LocalClock.h"
#include "platform/LockFileMutex.h"
#include "platform/PathNames.h"
#include "platform/ProgramFile.h"
#include "settings/FileHelpers.h"
#include "settings/TextHelpers.h"

namespace {

using LineExport = void (*)(const unsigned char*);
using PlainExport = void (*)();

const char kLibraryFile[] = "Prot_Zorq.so";
const char kBurstWarning[] = "Too many messages per time for the protocol. Skipping lines...";
constexpr auto kMutexWait = std::chrono::milliseconds(2000);

// The 32-bit count wraps after about 49.7 days. Unsigned subtraction still gives the right
// distance: from 4294967291 to 5 is 10 ms.
std::uint32_t SteadyTick() {
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Process-wide state. Held through pointers that are never freed: threads and
// the final close may log while static objects are being destroyed.
struct Client {
  std::mutex openClose;  // open and close, and loading the library
  void* library = nullptr;
  std::atomic<bool> opened{false};
  std::atomic<bool> insideLibrary{false};

  std::mutex burstLock;
  ProtTickSource tick = SteadyTick;
  std::uint32_t lastCall = 0;
  std::uint32_t burstStart = 0;
  double rate = 0;
  std::int32_t count = 0;
  bool warned = false;

  Client() { lastCall = burstStart = tick(); }
};

Client& C() {
  static Client* client = new Client;
  return *client;
}

platform::LockFileMutex& ProtocolMutex() {
  static platform::LockFileMutex* mutex = new platform::LockFileMutex("Zorq Protocol");
  return *mutex;
}

// The library beside the program, by absolute path only.
void* LoadLibrary() {
  const std::string exe = platform::ExecutablePath();
  const std::string folder = exe.substr(0, exe.rfind('/'));
  // dlopen would look up a bare name in its search path and a relative one from the working
  // directory. A program directly in "/" gives an empty folder and so gets no library either.
  if (folder.empty() || folder[0] != '/') return nullptr;
  // RTLD_NOW makes a library with unresolved symbols fail here and not in the middle of logging.
  return ::dlopen((folder + "/" + kLibraryFile).c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Null when no library is loaded or the name is not exported; ProtocolCall and CallPlain then do
// nothing, without a message.
void* Export(const char* name) {
  void* library = C().library;
  return library ? ::dlsym(library, name) : nullptr;
}

void CallPlain(const char* name) {
  if (auto fn = reinterpret_cast<PlainExport>(Export(name))) fn();
}

std::string TimeOfDayText(std::chrono::local_seconds moment) {
  // The short time form: hours and minutes.
  return DateTimeToText(moment).substr(11, 5);
}

// Needs opened to be set already, because ProtWrite drops lines before that. These lines count
// towards the burst limit like others.
void WriteHeader() {
  const std::string exe = platform::ExecutablePath();
  const auto now = platform::LocalNow();
  ProtWrite("Protocol of " + LogPath(ExeFileName()) + " version " + GetFileVersionText(exe) +
            "  Date: " + DateToText(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(now))) +
            " Time: " + TimeOfDayText(now));
  struct stat st {};
  std::string fileDate = ::stat(exe.c_str(), &st) == 0 ? DateTimeToText(platform::LocalTime(st.st_mtime)) : "";
  ProtWrite("Filedate of executable: " + fileDate + "             User: " + GetCurrentUserName());
  ProtWrite(std::string(69, '='));
}

// Keeps the log's last lines when the program ends with the log still open.
struct Finaliser {
  ~Finaliser() { ProtClose(); }
} gFinaliser;

}  // namespace

void ProtocolCall(const char* exportName, const ProtShortStr& line) {
  auto fn = reinterpret_cast<LineExport>(Export(exportName));
  if (!fn) return;
  // One length byte plus at most 255 characters, with no terminator: "abc" is passed as 3, 'a',
  // 'b', 'c'. The buffer lives only for the duration of the call.
  unsigned char buffer[256];
  buffer[0] = static_cast<unsigned char>(line.size());
  std::memcpy(buffer + 1, line.data(), line.size());
  fn(buffer);
}

namespace {
thread_local bool tThreadLogging = true;
}  // namespace

// Affects the calling thread only. The returned state lets a caller restore what was set before,
// so such calls can be nested.
bool ProtSetThreadLogging(bool on) {
  const bool previous = tThreadLogging;
  tThreadLogging = on;
  return previous;
}

bool ProtThreadLogging() { return tThreadLogging; }

void ProtocolPost(const char* exportName, const ProtShortStr& line) {
  Client& c = C();
  if (!c.opened || !tThreadLogging) return;
  bool pass, warn = false;
  {
    std::lock_guard<std::mutex> guard(c.burstLock);
    const std::uint32_t now = c.tick();
    // A second without calls ends the burst and allows a new warning. Skipped lines renew lastCall
    // as well, so a steady flood does not end its own burst.
    if (now - c.lastCall >= 1000) {
      c.burstStart = now;
      c.rate = 0;
      c.count = 1;
      c.warned = false;
    } else {
      ++c.count;
      // The average since the burst began; a call in the same millisecond as the start would
      // divide by zero.
      c.rate = now == c.burstStart ? 0.0 : c.count * 1000.0 / static_cast<double>(now - c.burstStart);
    }
    // The first 999 lines of a burst pass at any speed. The 1000th after 500 ms has a rate of 2000
    // and is skipped, while the 3000th after 4 s has 750 and passes.
    pass = c.rate <= 1000.0 || c.count < 1000;
    if (!pass && !c.warned) c.warned = warn = true;
    c.lastCall = now;
  }
  if (!pass && !warn) return;
  // burstLock is released by now, so other threads can go on counting while this one waits up to
  // two seconds.
  platform::LockFileMutex& mutex = ProtocolMutex();
  if (!mutex.Wait(kMutexWait)) return;  // the line is lost
  // A line that does not pass gets here only as the first skipped one of its burst, and the
  // warning takes its place.
  if (pass) ProtocolCall(exportName, line);
  else ProtocolCall("ProtocolWarning", ProtShortStr(kBurstWarning));
  mutex.Release();
}

void ProtOpenShortStr(const ProtShortStr& logName) {
  Client& c = C();
  {
    std::lock_guard<std::mutex> guard(c.openClose);
    if (c.opened) return;
    ProtocolMutex();
    if (!c.library) c.library = LoadLibrary();
    // The client stays closed without this export. A library that was loaded is kept, so the next
    // open does not load it again.
    if (!Export("ProtocolOpen")) return;
    ProtocolCall("ProtocolOpen", logName);
    // Set only after the library has opened its log, so no thread posts a line before that.
    c.opened = true;
  }
  // ProtSetInsideLibrary has to be called before opening to suppress the header.
  if (!c.insideLibrary) WriteHeader();
}

void ProtOpen(std::string_view logName) { ProtOpenShortStr(ProtShortStr(logName)); }

void ProtWriteShortStr(const ProtShortStr& line) { ProtocolPost("ProtocolWrite", line); }
void ProtOverWriteShortStr(const ProtShortStr& line) { ProtocolPost("ProtocolOverWrite", line); }
void ProtWarningShortStr(const ProtShortStr& line) { ProtocolPost("ProtocolWarning", line); }
void ProtErrorShortStr(const ProtShortStr& line) { ProtocolPost("ProtocolError", line); }
void ProtCriticalShortStr(const ProtShortStr& line) { ProtocolPost("ProtocolCritical", line); }

std::string LogSafe(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // A line feed becomes the four characters \x0A, so the text cannot break a log line. Tabs
    // stay, and so do bytes from 0x80 up, which keeps UTF-8 intact.
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::string LogPath(std::string_view path) { return LogSafe(platform::PathToText(path)); }

void ProtWrite(std::string_view text) { ProtWriteShortStr(ProtShortStr(text)); }
void ProtOverWrite(std::string_view text) { ProtOverWriteShortStr(ProtShortStr(text)); }
void ProtWarning(std::string_view text) { ProtWarningShortStr(ProtShortStr(text)); }
void ProtError(std::string_view text) { ProtErrorShortStr(ProtShortStr(text)); }
void ProtCritical(std::string_view text) { ProtCriticalShortStr(ProtShortStr(text)); }

void ProtSaveShortStr(const ProtShortStr& path) {
  if (C().opened) ProtocolCall("ProtocolSave", path);
}

void ProtSaveCompleteShortStr(const ProtShortStr& path) {
  if (C().opened) ProtocolCall("ProtoSaveComplete", path);
}

void ProtSave(std::string_view path) { ProtSaveShortStr(ProtShortStr(platform::PathToText(path))); }
void ProtSaveComplete(std::string_view path) { ProtSaveCompleteShortStr(ProtShortStr(platform::PathToText(path))); }

void ProtActivateTimeStamps() {
  if (C().opened) CallPlain("ProtoActivateTimeStamps");
}

void ProtSetKeep(bool keep) {
  if (C().opened) CallPlain(keep ? "ProtoKeepOn" : "ProtoKeepOff");
}

namespace {
// The caller holds the open/close lock.
void SaveInDataFolder() {
  const std::string folder = GetDataFolder() + "Protocol";
  ForceFolder(folder);
  // ProtSave checks opened but does not take the open/close lock, so calling it with the lock held
  // cannot deadlock.
  ProtSave(folder + "/" + ExeFileName());
}
}  // namespace

void ProtSaveInDataFolder() {
  Client& c = C();
  // Holding the lock keeps ProtClose from closing the log between the check and the save.
  std::lock_guard<std::mutex> guard(c.openClose);
  if (c.opened) SaveInDataFolder();
}

void ProtClose() {
  Client& c = C();
  std::lock_guard<std::mutex> guard(c.openClose);
  if (!c.opened) return;
  // Must run before opened is cleared, or ProtSave would do nothing. The library stays loaded for
  // a later open, and a second close returns above.
  SaveInDataFolder();
  CallPlain("ProtocolClose");
  c.opened = false;
}

bool ProtIsOpen() { return C().opened; }

void ProtSetInsideLibrary(bool inside) { C().insideLibrary = inside; }

void ProtSetTickSource(ProtTickSource source) {
  Client& c = C();
  std::lock_guard<std::mutex> guard(c.burstLock);
  // Null brings back the steady clock. ProtocolPost calls the source with burstLock held, so a
  // source must not log itself.
  c.tick = source ? source : SteadyTick;
  // Times from two clocks cannot be compared, so the burst count starts afresh with the new one.
  c.lastCall = c.burstStart = c.tick();
  c.rate = 0;
  c.count = 0;
  c.warned = false;
}
