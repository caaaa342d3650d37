/*
 * Runs numbered jobs on worker threads while the calling thread takes their results in job order.
 * Workers draw the next index under the mutex, run the job unlocked and collect its log lines in
 * the job's slot; Run waits for each slot in turn, writes its lines to the log and calls the
 * follow-up step. One condition variable wakes the workers, the other the waiting caller. A failed
 * job stops further starts, and its exception reaches the caller.
 */
#include "recorded/ParallelJobs.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

#include "settings/LogClient.h"

namespace {

// The lines of the job this thread runs; null outside a job.
thread_local std::vector<TParallelJobs::Line>* jobLines = nullptr;

void PutJobLines(const std::vector<TParallelJobs::Line>& lines, const std::function<void(int)>& marker) {
  for (const TParallelJobs::Line& l : lines) {
    switch (l.Level) {
      case 0: ProtWrite(l.Text); break;
      case 1: ProtWarning(l.Text); break;
      case 2: ProtError(l.Text); break;
      default:
        if (marker) marker(l.Code);
        break;
    }
  }
}

// The affinity mask counts only processors this process may use. The fallback can return 0, which
// makes WorkersFor choose no workers.
int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

void KeepJobLine(int level, std::string_view text, int code) {
  if (jobLines) {
    jobLines->push_back(TParallelJobs::Line{level, std::string(text), code});
    return;
  }
  switch (level) {
    case 0: ProtWrite(text); break;
    case 1: ProtWarning(text); break;
    case 2: ProtError(text); break;
    default: break;
  }
}

}  // namespace

void JobLogWrite(std::string_view text) { KeepJobLine(0, text, 0); }
void JobLogWarning(std::string_view text) { KeepJobLine(1, text, 0); }
void JobLogError(std::string_view text) { KeepJobLine(2, text, 0); }
void JobLogMarker(int code) {
  if (jobLines) KeepJobLine(3, {}, code);
}

// Result 0 makes Run work on the calling thread. Ten jobs, eight processors and limit 4 give 4
// workers; three jobs give 3.
int TParallelJobs::WorkersFor(std::size_t jobs, int limit) {
  const int processors = UsableProcessors();
  if (jobs < 2 || processors < 2 || limit < 2) return 0;
  return static_cast<int>(std::min<std::size_t>({jobs, static_cast<std::size_t>(processors), static_cast<std::size_t>(limit)}));
}

TParallelJobs::TParallelJobs(int workers) {
  for (int w = 0; w < workers; ++w) {
    try {
      threads_.emplace_back(&TParallelJobs::Work, this, w);
    } catch (const std::system_error&) {
      break;  // the threads there are do the jobs
    }
  }
}

TParallelJobs::~TParallelJobs() {
  {
    // Set under the lock, so a worker between its check and its wait cannot miss the wake-up.
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TParallelJobs::Work(int worker) {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return quit_ || (!stop_ && next_ < count_); });
    if (quit_) return;
    const std::size_t i = next_++;
    const std::function<void(std::size_t, int)>& job = *job_;
    Slot& slot = slots_[i];
    ++running_;
    lock.unlock();
    jobLines = &slot.Lines;
    try {
      job(i, worker);
    } catch (...) {
      // An exception leaving a thread function would end the program, so it is kept for Run.
      slot.Error = std::current_exception();
    }
    jobLines = nullptr;
    lock.lock();
    slot.Done = true;
    --running_;
    // Every job before this one has started already.
    if (slot.Error) stop_ = true;
    // Only Run's thread waits here, either for the awaited job or for the last running one.
    if (i == awaited_ || (stop_ && running_ == 0)) done_.notify_one();
  }
}

// Afterwards no worker holds a reference to the job or a slot. A second call finds nothing running
// and returns at once.
void TParallelJobs::EndRound(std::unique_lock<std::mutex>& lock) {
  stop_ = true;
  done_.wait(lock, [&] { return running_ == 0; });
  count_ = next_ = 0;
  job_ = nullptr;
}

void TParallelJobs::Run(std::size_t n, const std::function<void(std::size_t, int)>& job,
                        const std::function<void(std::size_t)>& after, const std::function<void(int)>& marker) {
  if (threads_.empty() || n < 2) {
    for (std::size_t i = 0; i < n; ++i) {
      job(i, 0);
      after(i);
    }
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Cleared first, because resize alone would keep old slots with Done set.
    slots_.clear();
    slots_.resize(n);
    job_ = &job;
    next_ = 0;
    count_ = n;
    awaited_ = 0;
    stop_ = false;
  }
  work_.notify_all();
  // However the calling thread leaves, no job runs any more then.
  struct RoundEnd {
    TParallelJobs& Jobs;
    ~RoundEnd() {
      std::unique_lock lock(Jobs.mutex_);
      Jobs.EndRound(lock);
    }
  } roundEnd{*this};
  for (std::size_t i = 0; i < n; ++i) {
    Slot* slot;
    {
      std::unique_lock lock(mutex_);
      awaited_ = i;
      slot = &slots_[i];
      // A job that finished before its turn sent no signal; the predicate sees its Done at once.
      done_.wait(lock, [&] { return slot->Done; });
    }
    // Written before the error check, so a failed job's lines still reach the log.
    PutJobLines(slot->Lines, marker);
    if (slot->Error) {
      // The workers finish the jobs they run; then the job's own exception.
      const std::exception_ptr error = slot->Error;
      {
        std::unique_lock lock(mutex_);
        EndRound(lock);
      }
      std::rethrow_exception(error);
    }
    after(i);
  }
}
