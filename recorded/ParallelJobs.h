#pragma once
// TParallelJobs: independent jobs of one decompression (one per store or
// per channel file) on a few worker threads. The calling thread stays the
// only one that talks to the log and the reporter: each job's log lines
// are kept and written by it in job order, followed by the job's step, so
// the log and the progress read as if one thread had done the jobs one
// after the other. The first job (in job order) that throws ends the run
// with its exception, once every worker has stopped; jobs after it are not
// started any more and their lines are dropped.
#include <cstddef>
#include <functional>
#include <string_view>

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
  // job(i, worker) for i = 0 .. n - 1 (worker 0 .. workers - 1 says whose
  // scratch memory the job may use), then after(i) on the calling thread
  // in order of i. With no workers every job runs on the calling thread
  // and its lines go straight to the log.
  static void Run(std::size_t n, int workers, const std::function<void(std::size_t, int)>& job,
                  const std::function<void(std::size_t)>& after, const std::function<void(int)>& marker = {});
};
