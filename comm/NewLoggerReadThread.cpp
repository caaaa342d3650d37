/*
 * Runs a polling loop that fetches a logger's automatic readings while it is actively read over a
 * comm link and no channel filling is going on. Empty polls start a silence timer, and data ends
 * it and arms the report again.
 */
#include "comm/NewLoggerReadThread.h"

#include "comm/LinkHelpers.h"
#include "comm/BasicLogger.h"
#include "comm/LiveValueDecoder.h"
#include "comm/ReadThreadPause.h"
#include "settings/LogClient.h"

TNewLoggerReadThread::TNewLoggerReadThread(TBasicLogger* aLogger, CommEventSink HandleOfGraphicWindow)
    : Logger(aLogger), UpdateHandle(std::move(HandleOfGraphicWindow)) {
  ProtWrite("NewLoggerReadThread created!");
}

TNewLoggerReadThread::~TNewLoggerReadThread() {
  // Must come first: the loop uses this object's members and its Execute override.
  TerminateAndWait();
  ProtWrite("NewLoggerReadThread destroyed");
}

void TNewLoggerReadThread::Execute() {
  bool watching = false;
  bool reported = false;
  std::uint32_t since = 0;
  while (!Terminated()) {
    bool received = false;
    TLoggerDataSource* ds = Logger->LoggerDataSource();
    if (Logger->ActiveReading && Logger->Connected() == TConnected::Via_Comm && ds && !ChannelFillingActive()) {
      ds->GetAutoReadResults(Logger->Setting, received);
      if (received) {
        watching = false;
        reported = false;
      } else if (!watching) {
        watching = true;
        since = GetMilliseconds();
      }
    }
    if (SuspendRequested()) {
      if (Logger->ActiveReading && ds) ds->StopAutoReadChannels(Logger->Setting);
      SuspendSelf();
      // Time spent suspended must not count as silence, so the timer starts afresh at the next
      // empty poll. The reported flag stays, as no data has come in.
      watching = false;
    }
    if (watching && MillisecondsSince(since) > static_cast<std::uint32_t>(kSilenceLimitMs)) {
      since = GetMilliseconds();
      if (!reported) {
        reported = true;
        if (UpdateHandle) UpdateHandle(kMsgLoggerSilent, 0, 0);
        Sleep(100);
      }
    }
    // Only an empty pass rests; waiting data is fetched without delay.
    if (!received) Sleep(1);
  }
}

void PauseNewLoggerReadThread(TNewLoggerReadThread* Thread, bool& WasRunning) {
  PauseReadThread(Thread, WasRunning, false);
}
void ResumeNewLoggerReadThread(TNewLoggerReadThread* Thread, bool WasRunning) { ResumeReadThread(Thread, WasRunning); }
