#pragma once
// TRunFiles: the files a decompression has written so far. The first write
// of a run to a file replaces an older one, later writes append; the jobs
// of a run on several threads ask at once.
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>

#include "recorded/FileRewrite.h"

class TRunFiles {
 public:
  // True the first time `name` is asked for (the write that replaces it).
  bool FirstWrite(const std::string& name) {
    std::lock_guard lock(mutex_);
    return names_.insert(name).second;
  }
  // Notes the files of `folder` before the run writes there (as folder /
  // file name). Removing a name, even one that is not there, locks the
  // folder against every other thread's creating and removing; a name the
  // folder did not hold needs no removal. Called before any job runs.
  void ListFolder(const std::string& folder);
  // Whether `path` was in the listed folder (true without a listing).
  bool MayExist(const std::string& path) const { return !listed_ || present_.count(path) > 0; }
  // Opens `path` for the run's first write to it (see FileRewrite.h): a
  // name the listing did not hold is created at once.
  TRewriteFile OpenFirst(const std::string& path) const { return OpenToRewrite(path, MayExist(path)); }

 private:
  std::mutex mutex_;
  std::set<std::string> names_;
  // Written before the jobs start, only read while they run.
  bool listed_ = false;
  std::unordered_set<std::string> present_;
};
