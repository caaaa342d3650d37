#pragma once
// TLoggerReadThread: polls the live values of every active logger of one
// logger system (values its devices send on their own) and tells its
// window when the devices have been silent for more than 5000 ms.
#include <cstdint>

#include "comm/CommEvents.h"
#include "platform/PausableThread.h"

class TLoggerSystem;

class TLoggerReadThread : public platform::PausableThread {
 public:
  // Starts at once. The system is not owned; UpdateHandle posts to the
  // thread's window.
  TLoggerReadThread(TLoggerSystem* aLoggerSystem, CommEventSink HandleOfGraphicWindow);
  ~TLoggerReadThread() override;

  TLoggerSystem* const LoggerSystem;
  const CommEventSink UpdateHandle;

 protected:
  void Execute() override;
};

void PauseLoggerReadThread(TLoggerReadThread* Thread, bool& WasRunning);
void ResumeLoggerReadThread(TLoggerReadThread* Thread, bool WasRunning);
