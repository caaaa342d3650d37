/*
 * Runs a derived class's Execute on a thread that starts on the first resume and afterwards pauses
 * only where it calls SuspendSelf. Requests from outside set flags and notify; the worker acts on
 * them in Sleep, in SuspendSelf or by asking itself. The started, paused and finished flags are
 * guarded by one mutex, and waiters test them again after each wake-up.
 */
#include "platform/PausableThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace platform {

PausableThread::PausableThread() = default;

PausableThread::~PausableThread() { TerminateAndWait(-1); }

void PausableThread::Resume() { ResumeIfSuspended(); }

bool PausableThread::ResumeIfSuspended() {
  std::unique_lock lock(mutex_);
  if (finished_) return false;
  if (!started_) {
    // A thread told to end before its first start is never created.
    if (terminated_.load()) return false;
    started_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  if (!paused_) return false;
  paused_ = false;
  changed_.notify_all();
  return true;
}

bool PausableThread::Suspended() const {
  std::lock_guard lock(mutex_);
  return !finished_ && (!started_ || paused_);
}

bool PausableThread::Started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

bool PausableThread::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void PausableThread::Terminate() {
  std::lock_guard lock(mutex_);
  terminated_.store(true);
  changed_.notify_all();
}

void PausableThread::SuspendRequest() {
  std::lock_guard lock(mutex_);
  suspendRequest_.store(true);
  changed_.notify_all();
}

bool PausableThread::WaitUntilSuspended(int timeoutMs, const std::function<void()>& pump) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  std::unique_lock lock(mutex_);
  auto done = [&] { return finished_ || !started_ || paused_; };
  while (!done()) {
    // Without a pump the wait is cut into one-second slices, with one into 10 ms slices; either
    // way the last slice ends at the deadline.
    auto until = steady_clock::now() + (pump ? milliseconds(10) : milliseconds(1000));
    if (timeoutMs >= 0) {
      if (steady_clock::now() >= deadline) return false;
      until = std::min(until, deadline);
    }
    changed_.wait_until(lock, until, done);
    if (pump && !done()) {
      // The lock is dropped around the pump because it may call methods of this object that take
      // the same mutex.
      lock.unlock();
      pump();
      lock.lock();
    }
  }
  return true;
}

bool PausableThread::TerminateAndWait(int timeoutMs) {
  {
    std::unique_lock lock(mutex_);
    terminated_.store(true);
    changed_.notify_all();
    if (!started_) {
      // With no thread to wait for, the object is marked finished, so a later Resume starts
      // nothing.
      finished_ = true;
      return true;
    }
    auto ended = [&] { return finished_; };
    if (timeoutMs < 0) {
      changed_.wait(lock, ended);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended)) {
      return false;
    }
  }
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  return true;
}

void PausableThread::SetPriority(int priority) {
  // Applied when the thread starts.
  priority_.store(priority < 0 ? 0 : priority > 6 ? 6 : priority);
}

void PausableThread::ApplyPriority() {
  // Nice values for idle, lowest and lower; normal and above stay at 0.
  static const int kNice[] = {19, 10, 5, 0, 0, 0, 0};
  // SetPriority clamps to 0..6, which keeps this index inside the seven entries.
  const int nice = kNice[priority_.load()];
  if (nice != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
}

void PausableThread::SuspendSelf(const std::function<void()>& hook) {
  std::unique_lock lock(mutex_);
  // Cleared before the pause, so that the request just served does not cause a second pause after
  // the resume.
  ClearSuspendRequest();
  if (terminated_.load()) return;
  if (hook) hook();
  paused_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return !paused_ || terminated_.load(); });
  // Resume has already cleared the flag, but Terminate leaves it set, so it is reset here for
  // both.
  paused_ = false;
}

bool PausableThread::Sleep(int ms, bool wakeOnSuspendRequest) {
  std::unique_lock lock(mutex_);
  auto wake = [&] { return terminated_.load() || (wakeOnSuspendRequest && suspendRequest_.load()); };
  // wait_for returns the final value of the condition, hence the negation: true means the full
  // time passed undisturbed.
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), wake);
}

void PausableThread::Run() {
  ApplyPriority();
  Execute();
  std::lock_guard lock(mutex_);
  finished_ = true;
  paused_ = false;
  changed_.notify_all();
}

}  // namespace platform
