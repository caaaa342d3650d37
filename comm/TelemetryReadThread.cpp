/*
 * Polls one logger's data source in a loop until the thread is terminated. Pausing is cooperative:
 * the loop looks for a suspend request once per pass, after the read.
 */
#include "comm/TelemetryReadThread.h"

#include "comm/BasicLogger.h"
#include "comm/ReadThreadPause.h"
#include "settings/LogClient.h"

TTelemetryReadThread::TTelemetryReadThread(TBasicLogger* aLogger, CommEventSink HandleOfGraphicWindow)
    : Logger(aLogger), UpdateHandle(std::move(HandleOfGraphicWindow)) {
  ProtWrite("TelemetryReadThread created!");
}

TTelemetryReadThread::~TTelemetryReadThread() {
  // The thread must have ended before the members go, since Execute still uses Logger.
  TerminateAndWait();
  ProtWrite("TelemetryReadThread destroyed");
}

void TTelemetryReadThread::Execute() {
  while (!Terminated()) {
    bool received = false;
    if (TLoggerDataSource* ds = Logger->LoggerDataSource()) ds->GetAutoReadResults(Logger->Setting, received);
    if (SuspendRequested()) SuspendSelf();
    // Sleeps only after an empty pass, so waiting data is read without delay.
    if (!received) Sleep(1);
  }
}

void PauseTelemetryReadThread(TTelemetryReadThread* Thread, bool& WasRunning) {
  PauseReadThread(Thread, WasRunning, false);
}
void ResumeTelemetryReadThread(TTelemetryReadThread* Thread, bool WasRunning) { ResumeReadThread(Thread, WasRunning); }
