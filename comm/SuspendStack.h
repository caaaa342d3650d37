#pragma once
// The suspend stack: the nesting counter through which every command,
// dialog or editor that talks to a device pauses the search thread first
// and lets it run again afterwards. The first push asks the thread to
// pause and waits for it (up to 30000 ms, then event 1046/8000); nested
// pushes only count; the last pop resumes the thread.
//
// Also the process-wide flags of the search that the main window reads.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform {
class PausableThread;
}
class TLoggerSystemCollection;

// A pause request is being waited for.
extern std::atomic<bool> SuspendPending;
// A full search is under way (the main window defers some events meanwhile).
extern std::atomic<bool> InSearch;
// The telemetry server is starting or serving: the main window leaves
// device changes alone meanwhile.
extern std::atomic<bool> TeleServerRunning;

// Pauses asked for by a thread that held the logger collection's lock (a
// fault: the search thread may need the lock to reach its pause).
extern std::atomic<int> PausesAskedUnderLock;

// Message 1046 code of a pause that did not happen in time.
constexpr int kEventThreadDidNotPause = 8000;

class TSuspendStack {
 public:
  int SuspendCount() const;
  bool Suspended() const { return SuspendCount() > 0; }

  // A push that could not pause the thread does not count; its pop then
  // resumes nothing. Both are meant for the GUI thread; the counter is
  // guarded all the same.
  void Push(platform::PausableThread* SearchThread);
  void Pop(platform::PausableThread* SearchThread);
  void SetSuspendCount(int n);

 private:
  mutable std::mutex mutex_;
  int FSuspendCount = 0;
};

extern TSuspendStack SearchSuspendStack;

// Asks Thread to pause and waits until it has (at most the pause limit).
// Ok is true only when this call made the thread pause; a thread that was
// paused already leaves it false.
void SuspendSearchThreadAndWait(platform::PausableThread* Thread, bool& Ok);

void PushSearchSuspend(platform::PausableThread* Thread);
void PopSearchSuspend(platform::PausableThread* Thread);
void SetSearchSuspendCount(int n);

// The longest wait for a pause, 30000 ms; tests shorten it.
int SuspendWaitLimitMs();
void SetSuspendWaitLimitMs(int ms);

// The search thread of the running communication (set by the main window
// between its start and stop), which the settings model's suspend services
// pause; nullptr when communication is stopped.
void SetCurrentSearchThread(platform::PausableThread* Thread);
platform::PausableThread* CurrentSearchThread();

// The logger system collection of the running communication, set and
// cleared together with the search thread; nullptr while communication is
// stopped. Readers hold its Lock() while they use what they find in it.
void SetCurrentLoggerSystems(TLoggerSystemCollection* Systems);
TLoggerSystemCollection* CurrentLoggerSystems();

// A download of a logger system runs (the download sets and clears it); the
// window may not close, hand-overs and device changes wait.
extern std::atomic<bool> DownloadRunning;
// The system being downloaded: its TObjectId (comm/ObjectIds.h) as message
// argument, 0 when none.
extern std::atomic<std::int64_t> DownloadSystem;

// Pushes on construction and pops on destruction, on the current thread.
// The pop goes to the search thread running then: a scan or a change of
// the settings meanwhile (a modal window held the guard) ended the thread
// paused and started another.
class TSuspendGuard {
 public:
  TSuspendGuard() : thread_(CurrentSearchThread()) { PushSearchSuspend(thread_); }
  ~TSuspendGuard() { PopSearchSuspend(thread_ ? CurrentSearchThread() : nullptr); }
  TSuspendGuard(const TSuspendGuard&) = delete;
  TSuspendGuard& operator=(const TSuspendGuard&) = delete;

 private:
  platform::PausableThread* thread_;
};
