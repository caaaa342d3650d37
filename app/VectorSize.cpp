/*
 * Decides from a logger's address, data source and compression whether its vector must be checked,
 * and has the download service lower the rates if it exceeds one sector.
 */
#include "app/VectorSize.h"

#include "comm/BasicLogger.h"
#include "comm/DownloadService.h"
#include "comm/LDataSourceFile.h"
#include "platform/Cp1252Case.h"

namespace {
constexpr int kSectorBytes = 512;

bool IsSettingFileLogger(const TBasicLogger& Logger) {
  // The cast also gives null for a logger without a data source, which then counts as no file.
  const auto* file = dynamic_cast<const TLDataSourceFile*>(Logger.LoggerDataSource());
  if (!file) return false;
  const std::string& name = file->FileName();
  const auto dot = name.find_last_of('.');
  const auto sep = name.find_last_of("/\\");
  // A dot before the last separator belongs to a folder, as in "a.b/file", and is no extension.
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return false;
  return platform::Cp1252UpperText(name.substr(dot)) == ".LDD";
}
}  // namespace

bool VectorSizeMatters(const TBasicLogger& Logger) {
  if ((Logger.LoggerAdresse() & 15) != 1) return false;
  if (IsSettingFileLogger(Logger)) return false;
  const int compression = Logger.Setting.LoggerSetting.Memory.Compression;
  return compression < 4 || compression > 11;
}

void CheckVectorSize(TBasicLogger& Logger) {
  if (!VectorSizeMatters(Logger)) return;
  int vector = 0, maxSeconds = 0, recorded = 0;
  DownloadService().GetRecordingTimes(Logger, vector, maxSeconds, recorded);
  // Exactly 512 bytes still fits.
  if (vector > kSectorBytes) DownloadService().FitVectorIntoSector(Logger);
}
