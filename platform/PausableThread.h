#pragma once
// A worker thread that is created paused, pauses itself at points of its
// own choosing and is resumed by others: the thread model of the device
// link's workers (search, read and collect threads). Nothing here stops a
// thread from outside: a pause is asked for and taken by the thread at a
// safe point, and an end is asked for with Terminate and waited for.
//
// Every change of state happens under one lock and is announced on one
// condition variable, so a resume can never slip in between a thread's
// decision to pause and its pause, and a waiter never misses a change.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class PausableThread {
 public:
  PausableThread();
  // A derived class must call TerminateAndWait in its own destructor (the
  // thread may still use the derived part until then).
  virtual ~PausableThread();
  PausableThread(const PausableThread&) = delete;
  PausableThread& operator=(const PausableThread&) = delete;

  // Starts the thread (the first time) or wakes it from its own pause.
  void Resume();
  // Resumes only a paused thread; true when it did. The test and the
  // resume are one step.
  bool ResumeIfSuspended();
  // Not started yet, or paused by itself.
  bool Suspended() const;
  bool Started() const;
  bool Finished() const;

  // Asks the thread to end; a paused thread is woken so that it can.
  void Terminate();
  bool Terminated() const { return terminated_.load(); }

  // Asks the thread to pause at its next safe point.
  void SuspendRequest();
  bool SuspendRequested() const { return suspendRequest_.load(); }

  // Waits until the thread is paused or has ended; false after timeoutMs
  // (negative: no limit). With a pump, the wait calls it about every 10 ms
  // (the GUI thread keeps handling its events meanwhile).
  bool WaitUntilSuspended(int timeoutMs, const std::function<void()>& pump = {});

  // Terminate, then wait for the thread to end (negative: no limit); true
  // when it ended (a thread never started counts as ended). The thread is
  // joined when it ended.
  bool TerminateAndWait(int timeoutMs = -1);

  // 0 idle .. 3 normal .. 6 time-critical. Lower priorities lower the
  // thread's scheduling weight; higher ones need rights the program does
  // not ask for and stay normal.
  void SetPriority(int priority);
  int Priority() const { return priority_.load(); }

 protected:
  // The thread's body; it should return soon after Terminated() is set.
  virtual void Execute() = 0;
  // From Execute: clears the pause request, pauses until Resume or
  // Terminate. hook runs under the state lock just before the pause
  // begins, so what it publishes is seen together with the pause.
  void SuspendSelf(const std::function<void()>& hook = {});
  void ClearSuspendRequest() { suspendRequest_.store(false); }
  // Sleeps up to ms; returns early (false) when the thread is asked to end
  // or, with wakeOnSuspendRequest, to pause.
  bool Sleep(int ms, bool wakeOnSuspendRequest = true);

 private:
  void Run();
  void ApplyPriority();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  bool started_ = false;
  bool paused_ = false;
  bool finished_ = false;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> suspendRequest_{false};
  std::atomic<int> priority_{3};
};

}  // namespace platform
