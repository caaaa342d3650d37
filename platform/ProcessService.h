#pragma once
// The one way the system starts a program outside itself (an editor, a
// desktop helper) when it needs the answer or the end of it: the program
// uses the system's processes, tests install a service of their own that
// records the starts and answers for the programs, as with the UI service.
#include <optional>
#include <string>
#include <vector>

#include "platform/ProcessRunner.h"

namespace platform {

class ProcessService {
 public:
  virtual ~ProcessService() = default;
  // Starts `program` (a path, or a name looked up along PATH) with
  // `arguments`, no shell between; with `wait` returns when it has ended.
  virtual ProcessResult Run(const std::string& program, const std::vector<std::string>& arguments, bool wait);
  // Runs `program` to its end and gives what it wrote to its standard
  // output; nothing when it could not be started, did not end with exit
  // code 0, or ran longer than `limitMs` (it is then ended).
  virtual std::optional<std::string> Output(const std::string& program, const std::vector<std::string>& arguments,
                                            int limitMs = 10000);
};

// The installed service, or the system's when none is installed.
ProcessService& Processes();
// Installs a service (null: the system's); returns the one installed before.
ProcessService* SetProcesses(ProcessService* service);

class ScopedProcesses {
 public:
  explicit ScopedProcesses(ProcessService& service) : previous_(SetProcesses(&service)) {}
  ~ScopedProcesses() { SetProcesses(previous_); }
  ScopedProcesses(const ScopedProcesses&) = delete;
  ScopedProcesses& operator=(const ScopedProcesses&) = delete;

 private:
  ProcessService* previous_;
};

}  // namespace platform
