#pragma once
// TNewLoggerReadThread: polls the live values one logger sends on its own
// (the live views) and tells its window once when the device has been
// silent for more than 5000 ms, again only after data came in between.
#include "comm/CommEvents.h"
#include "platform/PausableThread.h"

class TBasicLogger;

class TNewLoggerReadThread : public platform::PausableThread {
 public:
  // Created paused; the creator resumes it.
  TNewLoggerReadThread(TBasicLogger* aLogger, CommEventSink HandleOfGraphicWindow);
  ~TNewLoggerReadThread() override;

  TBasicLogger* const Logger;
  const CommEventSink UpdateHandle;

 protected:
  void Execute() override;
};

void PauseNewLoggerReadThread(TNewLoggerReadThread* Thread, bool& WasRunning);
void ResumeNewLoggerReadThread(TNewLoggerReadThread* Thread, bool WasRunning);
