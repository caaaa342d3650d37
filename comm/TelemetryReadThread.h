#pragma once
// TTelemetryReadThread: takes the live-value bytes one logger sends on its
// own for the telemetry server (which decodes or forwards them through the
// data source's callback).
#include "comm/CommEvents.h"
#include "platform/PausableThread.h"

class TBasicLogger;

class TTelemetryReadThread : public platform::PausableThread {
 public:
  // Created paused; the creator resumes it.
  TTelemetryReadThread(TBasicLogger* aLogger, CommEventSink HandleOfGraphicWindow);
  ~TTelemetryReadThread() override;

  TBasicLogger* const Logger;
  const CommEventSink UpdateHandle;

 protected:
  void Execute() override;
};

void PauseTelemetryReadThread(TTelemetryReadThread* Thread, bool& WasRunning);
void ResumeTelemetryReadThread(TTelemetryReadThread* Thread, bool WasRunning);
