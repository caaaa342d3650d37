/*
 * Changes a logger's transmit list and active-reading flag between pausing and resuming the read
 * thread; without a data source only the logger's own state changes.
 */
#include "live/LiveChannelToggle.h"

#include "comm/BasicLogger.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerReadThread.h"

void ToggleLiveChannel(TLoggerReadThread* thread, TBasicLogger& logger, std::uint16_t channelNr, bool show) {
  bool wasRunning = false;
  if (thread) PauseLoggerReadThread(thread, wasRunning);
  TLoggerDataSource* ds = logger.LoggerDataSource();
  if (show) {
    logger.ActiveReading = true;
    logger.AddChannelNrToTransmitList(channelNr);
    if (ds) {
      ds->SetTransmitList(logger.Setting, logger.TransmitList);
      ds->StartAutoReadChannels(logger.Setting);
    }
  } else {
    logger.RemoveChannelNrFromTransmitList(channelNr);
    if (ds) ds->SetTransmitList(logger.Setting, logger.TransmitList);
    // Tested after the removal, so hiding the last channel ends active reading and sends no new
    // start.
    if (logger.TransmitListIsEmpty()) {
      logger.ActiveReading = false;
    } else if (ds) {
      ds->StartAutoReadChannels(logger.Setting);
    }
  }
  if (thread) ResumeLoggerReadThread(thread, wasRunning);
}
