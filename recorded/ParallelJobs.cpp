#include "recorded/ParallelJobs.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "settings/LogClient.h"

namespace {

enum class JobLineLevel { Write, Warning, Error, Marker };

struct JobLine {
  JobLineLevel Level;
  std::string Text;
  int Code = 0;
};

// The lines of the job this thread runs; null outside a job.
thread_local std::vector<JobLine>* jobLines = nullptr;

void PutJobLines(const std::vector<JobLine>& lines, const std::function<void(int)>& marker) {
  for (const JobLine& l : lines) {
    switch (l.Level) {
      case JobLineLevel::Write: ProtWrite(l.Text); break;
      case JobLineLevel::Warning: ProtWarning(l.Text); break;
      case JobLineLevel::Error: ProtError(l.Text); break;
      case JobLineLevel::Marker:
        if (marker) marker(l.Code);
        break;
    }
  }
}

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

void JobLogWrite(std::string_view text) {
  if (jobLines) jobLines->push_back(JobLine{JobLineLevel::Write, std::string(text)});
  else ProtWrite(text);
}

void JobLogWarning(std::string_view text) {
  if (jobLines) jobLines->push_back(JobLine{JobLineLevel::Warning, std::string(text)});
  else ProtWarning(text);
}

void JobLogError(std::string_view text) {
  if (jobLines) jobLines->push_back(JobLine{JobLineLevel::Error, std::string(text)});
  else ProtError(text);
}

void JobLogMarker(int code) {
  if (jobLines) jobLines->push_back(JobLine{JobLineLevel::Marker, std::string(), code});
}

int TParallelJobs::WorkersFor(std::size_t jobs, int limit) {
  const int processors = UsableProcessors();
  if (jobs < 2 || processors < 2 || limit < 2) return 0;
  return static_cast<int>(std::min<std::size_t>({jobs, static_cast<std::size_t>(processors), static_cast<std::size_t>(limit)}));
}

void TParallelJobs::Run(std::size_t n, int workers, const std::function<void(std::size_t, int)>& job,
                        const std::function<void(std::size_t)>& after, const std::function<void(int)>& marker) {
  if (workers <= 0 || n < 2) {
    for (std::size_t i = 0; i < n; ++i) {
      job(i, 0);
      after(i);
    }
    return;
  }
  struct Slot {
    std::vector<JobLine> Lines;
    std::exception_ptr Error;
    bool Done = false;
  };
  std::vector<Slot> slots(n);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;  // the next job to start (guarded by mutex)
  bool stop = false;     // no job is started any more (guarded by mutex)
  // The job the calling thread waits for (guarded by mutex): only its end
  // wakes it.
  std::size_t awaited = 0;
  auto work = [&](int worker) {
    for (;;) {
      std::size_t i;
      {
        std::lock_guard lock(mutex);
        if (stop || next >= n) return;
        i = next++;
      }
      Slot& slot = slots[i];
      jobLines = &slot.Lines;
      try {
        job(i, worker);
      } catch (...) {
        slot.Error = std::current_exception();
      }
      jobLines = nullptr;
      bool wake;
      {
        std::lock_guard lock(mutex);
        slot.Done = true;
        // Every job before this one has started already and is finished.
        if (slot.Error) stop = true;
        wake = i == awaited;
      }
      if (wake) changed.notify_one();
    }
  };
  std::vector<std::thread> threads;
  // However the calling thread leaves, no worker outlives the run.
  struct Joiner {
    std::vector<std::thread>& Threads;
    std::mutex& Mutex;
    bool& Stop;
    ~Joiner() {
      {
        std::lock_guard lock(Mutex);
        Stop = true;
      }
      for (std::thread& t : Threads) t.join();
    }
  } joiner{threads, mutex, stop};
  for (int w = 0; w < workers; ++w) {
    try {
      threads.emplace_back(work, w);
    } catch (const std::system_error&) {
      break;  // the threads there are do the jobs
    }
  }
  if (threads.empty()) {
    // No thread to be had: the jobs one after the other here, their lines
    // kept and written as the workers' would be.
    for (std::size_t i = 0; i < n; ++i) {
      jobLines = &slots[i].Lines;
      try {
        job(i, 0);
      } catch (...) {
        jobLines = nullptr;
        PutJobLines(slots[i].Lines, marker);
        throw;
      }
      jobLines = nullptr;
      PutJobLines(slots[i].Lines, marker);
      after(i);
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    Slot& slot = slots[i];
    {
      std::unique_lock lock(mutex);
      awaited = i;
      changed.wait(lock, [&] { return slot.Done; });
    }
    PutJobLines(slot.Lines, marker);
    if (slot.Error) {
      // The workers finish what they run; then the job's own exception.
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      for (std::thread& t : threads) t.join();
      threads.clear();
      std::rethrow_exception(slot.Error);
    }
    after(i);
  }
}
