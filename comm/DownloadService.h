#pragma once
// The download of a logger system as the main window reaches it: the
// recorded-data layer installs its implementation; until then (and in tests
// of the window) a stand-in answers. The window names the system by its id
// (comm/ObjectIds.h), which the download resolves under the collection's
// lock.
#include <string>

#include "comm/ObjectIds.h"

class TBasicLogger;

class TDownloadService {
 public:
  virtual ~TDownloadService() = default;
  // Downloads every logger of the system; true when all went well.
  // KeepSearchSuspended: the search thread stays paused afterwards.
  virtual bool DownloadLoggerSystem(const TObjectId& System, bool KeepSearchSuspended);
  // The bytes of one sampling vector, the longest and the recorded time in
  // seconds, as the decompressor computes them; zeros when unknown.
  virtual void GetRecordingTimes(TBasicLogger& Logger, int& VectorSize, int& MaxSeconds, int& RecordedSeconds);
  // Lowers the sampling rates until a sampling vector fits into one memory
  // sector of 512 bytes (event 6004 when something changed).
  virtual void FitVectorIntoSector(TBasicLogger& Logger);
};

// The service in use; SetDownloadService(nullptr) restores the stand-in,
// which downloads nothing (logged) and changes nothing.
TDownloadService& DownloadService();
void SetDownloadService(TDownloadService* Service);
