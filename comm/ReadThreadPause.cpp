/*
 * Pauses and resumes a read thread as a pair: WasRunning carries the state between the calls, so a
 * thread that was already suspended, finished or null is left alone.
 */
#include "comm/ReadThreadPause.h"

#include "comm/MainThreadPump.h"
#include "platform/PausableThread.h"

void PauseReadThread(platform::PausableThread* Thread, bool& WasRunning, bool PumpMessages) {
  WasRunning = false;
  if (!Thread || Thread->Suspended() || Thread->Finished()) return;
  Thread->SuspendRequest();
  Thread->WaitUntilSuspended(-1, PumpMessages ? MainThreadMessagePump() : std::function<void()>{});
  WasRunning = true;
}

void ResumeReadThread(platform::PausableThread* Thread, bool WasRunning) {
  if (Thread && WasRunning) Thread->Resume();
}
