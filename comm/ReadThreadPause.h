#pragma once
// Pausing and resuming the live-value read threads around other uses of
// their device: the pause asks the thread to stop its device's
// transmission and pause, and waits until it has; the resume lets it run
// again only when the pause found it running.
#include <cstdint>

namespace platform {
class PausableThread;
}

// Message of a read thread to its window: the device sent nothing for
// more than 5000 ms.
constexpr std::uint32_t kMsgLoggerSilent = 1049;  // WM_USER + 25
constexpr int kSilenceLimitMs = 5000;

// WasRunning := whether the thread ran. With PumpMessages the wait handles
// the GUI thread's events; otherwise it sleeps 1 ms per round.
void PauseReadThread(platform::PausableThread* Thread, bool& WasRunning, bool PumpMessages);
void ResumeReadThread(platform::PausableThread* Thread, bool WasRunning);
