/*
 * Passes over the active loggers of one system again and again, fetches the values their devices
 * sent on their own, and posts kMsgLoggerSilent when nothing arrived for longer than
 * kSilenceLimitMs.
 */
#include "comm/LoggerReadThread.h"

#include "comm/LinkHelpers.h"
#include "comm/LoggerSystem.h"
#include "comm/ReadThreadPause.h"

TLoggerReadThread::TLoggerReadThread(TLoggerSystem* aLoggerSystem, CommEventSink HandleOfGraphicWindow)
    : LoggerSystem(aLoggerSystem), UpdateHandle(std::move(HandleOfGraphicWindow)) {
  Resume();
}

// Ends the body here, while the members it reads still exist.
TLoggerReadThread::~TLoggerReadThread() { TerminateAndWait(); }

void TLoggerReadThread::Execute() {
  bool watching = false;
  std::uint32_t since = 0;
  while (!Terminated()) {
    bool any = false;
    for (const auto& logger : LoggerSystem->LoggerImSystem) {
      if (!logger->ActiveReading || !logger->LoggerDataSource()) continue;
      bool received = false;
      logger->LoggerDataSource()->GetAutoReadResults(logger->Setting, received);
      any = any || received;
    }
    if (any) {
      watching = false;
    } else if (!watching) {
      watching = true;
      since = GetMilliseconds();
    }
    // Active loggers are told to stop sending before the thread sleeps; clearing watching
    // afterwards keeps the pause from counting as silence.
    if (SuspendRequested()) {
      for (const auto& logger : LoggerSystem->LoggerImSystem)
        if (logger->ActiveReading && logger->LoggerDataSource())
          logger->LoggerDataSource()->StopAutoReadChannels(logger->Setting);
      SuspendSelf();
      watching = false;
    }
    // The watch starts anew on the next empty pass, so lasting silence is reported again about
    // once per kSilenceLimitMs.
    if (watching && MillisecondsSince(since) > static_cast<std::uint32_t>(kSilenceLimitMs)) {
      if (UpdateHandle) UpdateHandle(kMsgLoggerSilent, 0, 0);
      watching = false;
    }
    // The values come in records every few milliseconds; between them the
    // thread need not spin.
    if (!any) Sleep(1);
  }
}

void PauseLoggerReadThread(TLoggerReadThread* Thread, bool& WasRunning) { PauseReadThread(Thread, WasRunning, true); }
void ResumeLoggerReadThread(TLoggerReadThread* Thread, bool WasRunning) { ResumeReadThread(Thread, WasRunning); }
