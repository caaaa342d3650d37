/*
 * Pauses the search thread for nested users and keeps the process-wide state of the search and the
 * download. Push and Pop count the nesting, and only the outermost pair touches the thread,
 * through SuspendSearchThreadAndWait and ResumeIfSuspended. The flags and current pointers are
 * atomics that any thread may read, but the pointers do not own what they point to.
 */
#include "comm/SuspendStack.h"

#include "comm/CommEvents.h"
#include "comm/LoggerSystemCollection.h"
#include "platform/PausableThread.h"
#include "settings/LogClient.h"

std::atomic<bool> SuspendPending{false};
std::atomic<bool> InSearch{false};
std::atomic<bool> TeleServerRunning{false};
std::atomic<bool> DownloadRunning{false};
std::atomic<std::int64_t> DownloadSystem{0};
std::atomic<int> PausesAskedUnderLock{0};
TSuspendStack SearchSuspendStack;

namespace {
std::atomic<int> g_waitLimitMs{30000};
std::atomic<platform::PausableThread*> g_currentSearchThread{nullptr};
std::atomic<TLoggerSystemCollection*> g_currentLoggerSystems{nullptr};
}  // namespace

int SuspendWaitLimitMs() { return g_waitLimitMs.load(); }
// A negative limit becomes 0.
void SetSuspendWaitLimitMs(int ms) { g_waitLimitMs.store(ms < 0 ? 0 : ms); }

void SetCurrentSearchThread(platform::PausableThread* Thread) { g_currentSearchThread.store(Thread); }
platform::PausableThread* CurrentSearchThread() { return g_currentSearchThread.load(); }

void SetCurrentLoggerSystems(TLoggerSystemCollection* Systems) { g_currentLoggerSystems.store(Systems); }
TLoggerSystemCollection* CurrentLoggerSystems() { return g_currentLoggerSystems.load(); }

void SuspendSearchThreadAndWait(platform::PausableThread* Thread, bool& Ok) {
  Ok = false;
  if (!Thread) return;
  SuspendPending = true;
  // The destructor clears SuspendPending on every return below, the early ones and the time-out
  // included.
  struct Reset {
    ~Reset() { SuspendPending = false; }
  } reset;
  if (Thread->Suspended()) return;
  // This only counts and logs the case; the pause is still requested.
  if (const TLoggerSystemCollection* systems = CurrentLoggerSystems(); systems && systems->LockedByThisThread()) {
    ++PausesAskedUnderLock;
    ProtError("The search was asked to pause while the logger collection was locked");
  }
  Thread->SuspendRequest();
  // The search thread only posts to the main window, so this wait cannot
  // hold up a thread that waits for the caller.
  if (!Thread->WaitUntilSuspended(SuspendWaitLimitMs())) {
    ProtError("Unable to suspend thread! Thread teminated! New thread started!");
    // The time-out is reported by an event and Ok stays false, so the caller goes on with a thread
    // that may still be running.
    PostCommEvent(kMsgCommEvent, kEventThreadDidNotPause, 0);
    return;
  }
  Ok = true;
}

int TSuspendStack::SuspendCount() const {
  std::lock_guard lock(mutex_);
  return FSuspendCount;
}

// Changes only the counter; no thread is paused or resumed. After a call with 3, three pops are
// needed before the thread is resumed.
void TSuspendStack::SetSuspendCount(int n) {
  std::lock_guard lock(mutex_);
  FSuspendCount = n;
}

void TSuspendStack::Push(platform::PausableThread* SearchThread) {
  if (!SearchThread) {
    ProtWrite("SuspendStack.Push No Thread");
    return;
  }
  // The lock is held through the wait for the pause, so a second Push from another thread waits
  // for the outcome and then only counts.
  std::lock_guard lock(mutex_);
  if (FSuspendCount > 0) {
    ++FSuspendCount;
    return;
  }
  bool ok = false;
  SuspendSearchThreadAndWait(SearchThread, ok);
  // The thread's own state decides here, not ok, because ok is also false for a thread that was
  // already paused, and that push must count.
  if (SearchThread->Suspended()) FSuspendCount = 1;
}

void TSuspendStack::Pop(platform::PausableThread* SearchThread) {
  if (!SearchThread) return;
  std::lock_guard lock(mutex_);
  if (FSuspendCount > 0) --FSuspendCount;
  // Push, Push, Pop, Pop takes the count through 1, 2, 1, 0, and only the last step resumes. At 0
  // the count goes no lower, but a resume is still tried and logged if the thread was not paused.
  if (FSuspendCount == 0 && !SearchThread->ResumeIfSuspended()) ProtWrite("SuspendStack.Pop 0 Already Resumed");
}

void PushSearchSuspend(platform::PausableThread* Thread) { SearchSuspendStack.Push(Thread); }
void PopSearchSuspend(platform::PausableThread* Thread) { SearchSuspendStack.Pop(Thread); }
void SetSearchSuspendCount(int n) { SearchSuspendStack.SetSuspendCount(n); }
