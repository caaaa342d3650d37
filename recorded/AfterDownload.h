#pragma once
// The steps after a good download: the memory of the recording loggers is
// cleared, a setting queued for a logger is sent, and the user is told
// that the loggers are ready.
#include <functional>

class TLoggerSystem;

// The system's exclamation sound before the ready window (the program
// installs its sound service; without one nothing sounds).
void SetExclamationBeepFunction(std::function<void()> fn);

// Only with [Special] "EmptyLoggerAfterDownload" on.
void AfterGoodDownload(TLoggerSystem& System, bool KeepSearchSuspended);
// Stops and clears every logger of the system at a recording start address
// that is not reached over CAN.
void ClearLoggerMemories(TLoggerSystem& System);
