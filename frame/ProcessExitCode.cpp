/*
 * Keeps the process exit code in one atomic, shared by all threads.
 */
#include "frame/ProcessExitCode.h"

#include <atomic>

namespace {
std::atomic<int> g_exitCode{0};
}

void SetProcessExitCode(int Code) { g_exitCode.store(Code); }
int ProcessExitCode() { return g_exitCode.load(); }
