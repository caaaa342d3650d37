/*
 * Passes program starts on to the process runner and keeps the service that Processes() hands out;
 * with none installed, a function-local one built on first use serves.
 */
#include "platform/ProcessService.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<ProcessService*> gProcesses{nullptr};

ProcessService& SystemProcesses() {
  static ProcessService service;
  return service;
}

}  // namespace

ProcessResult ProcessService::Run(const std::string& program, const std::vector<std::string>& arguments, bool wait) {
  return RunProcess(program, arguments, wait);
}

std::optional<std::string> ProcessService::Output(const std::string& program, const std::vector<std::string>& arguments,
                                                  int limitMs) {
  return RunForOutput(program, arguments, limitMs);
}

ProcessService& Processes() {
  ProcessService* service = gProcesses.load();
  return service != nullptr ? *service : SystemProcesses();
}

// The exchange swaps in one step and returns the old pointer, null included, for restoring later.
ProcessService* SetProcesses(ProcessService* service) { return gProcesses.exchange(service); }

}  // namespace platform
