#include "comm/DownloadService.h"

#include <atomic>

#include "settings/LogClient.h"

namespace {
TDownloadService g_standIn;
std::atomic<TDownloadService*> g_service{nullptr};
}  // namespace

bool TDownloadService::DownloadLoggerSystem(const TObjectId&, bool) {
  ProtWarning("Download of a logger system is not available in this build!");
  return false;
}

void TDownloadService::GetRecordingTimes(TBasicLogger&, int& VectorSize, int& MaxSeconds, int& RecordedSeconds) {
  VectorSize = MaxSeconds = RecordedSeconds = 0;
}

void TDownloadService::FitVectorIntoSector(TBasicLogger&) {}

TDownloadService& DownloadService() {
  TDownloadService* s = g_service.load();
  return s ? *s : g_standIn;
}

// The pointer is not owned, so the object must stay alive until another one or nullptr is set.
void SetDownloadService(TDownloadService* Service) { g_service.store(Service); }
