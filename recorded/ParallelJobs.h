#pragma once
// TParallelJobs: a few worker threads for the independent jobs of one
// decompression (one per store or per channel file), kept for the run's
// rounds of jobs. The calling thread stays the only one that talks to the
// log and the reporter: each job's log lines are kept and written by it in
// job order, followed by the job's step, so the log and the progress read
// as if one thread had done the jobs one after the other. The first job (in
// job order) that throws ends the round with its exception, once no job
// runs any more; jobs after it are not started any more and their lines
// are dropped.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Log lines of code that may run as a job: kept for the job on a worker,
// straight to the log on any other thread.
void JobLogWrite(std::string_view text);
void JobLogWarning(std::string_view text);
void JobLogError(std::string_view text);
// A point in a job's lines at which the calling thread's `marker` runs with
// `code` when it writes them (lines the job cannot know on its own); nothing
// outside a job.
void JobLogMarker(int code);

class TParallelJobs {
 public:
  // Workers for `jobs` jobs: at most `limit` and at most the processors
  // this process may run on; 0 (the jobs run on the calling thread) for
  // fewer than two jobs or one processor.
  static int WorkersFor(std::size_t jobs, int limit = 4);

  // Starts up to `workers` threads (fewer if the system gives no more).
  explicit TParallelJobs(int workers);
  // Waits for the threads to end.
  ~TParallelJobs();
  TParallelJobs(const TParallelJobs&) = delete;
  TParallelJobs& operator=(const TParallelJobs&) = delete;
  // The threads there are; 0: every job runs on the calling thread.
  int Workers() const { return static_cast<int>(threads_.size()); }

  // job(i, worker) for i = 0 .. n - 1 (worker 0 .. Workers() - 1 says
  // whose scratch memory the job may use), then after(i) on the calling
  // thread in order of i. Without workers every job runs on the calling
  // thread and its lines go straight to the log. One round at a time, from
  // one thread.
  void Run(std::size_t n, const std::function<void(std::size_t, int)>& job, const std::function<void(std::size_t)>& after,
           const std::function<void(int)>& marker = {});

  struct Line {
    int Level;  // 0 line, 1 warning, 2 error, 3 marker
    std::string Text;
    int Code = 0;
  };

 private:
  struct Slot {
    std::vector<Line> Lines;
    std::exception_ptr Error;
    bool Done = false;
  };
  void Work(int worker);
  // Ends the round: no job is started any more, and none runs on return.
  void EndRound(std::unique_lock<std::mutex>& lock);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  // The round (guarded by mutex_; the slots' contents belong to the job's
  // thread until it is done).
  const std::function<void(std::size_t, int)>* job_ = nullptr;
  std::vector<Slot> slots_;
  std::size_t next_ = 0, count_ = 0;
  std::size_t awaited_ = 0;  // the job the calling thread waits for
  int running_ = 0;          // jobs started and not yet done
  bool stop_ = false;        // no job of the round is started any more
  bool quit_ = false;        // the threads end
};
