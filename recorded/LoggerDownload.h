#pragma once
// The download of a logger system: the recorded memory of its main logger
// becomes a measurement folder. Recording is stopped, the tables read, the
// settings saved, the decompressor thread started, the banks transferred
// while the thread decodes them, and the documents and after-download
// steps follow. Runs in the GUI thread; one download at a time.
//
// The steps that belong to other windows and editors are reached through
// hooks that the program installs (TDownloadHooks); each has a default
// that keeps a download working without them.
#include <functional>
#include <string>

#include "comm/DownloadService.h"
#include "settings/Setting.h"

class TBasicLogger;
class TLoggerSystem;
class TWaitClock;
class TDecompressReporter;

struct TDownloadHooks {
  // A full snapshot of a setting and its restoration (default: a plain copy).
  std::function<TSetting(const TSetting&)> DuplicateSetting;
  std::function<void(TSetting& Target, const TSetting& Copy)> RestoreSetting;
  // The DBC import calculation include (default: none needed, nothing done).
  std::function<bool(TBasicLogger&)> NeedsDbcImportCalc;
  std::function<void(bool Needed)> AddDbcImportInclude;
  // Shows a downloaded table without waiting (position kinds 0, 3, 1, 2).
  std::function<void(TBasicLogger&, const TLoggerTable&, int PositionKind)> ShowTableAt;
  // The data sheet and the calculation file of the measurement.
  std::function<void(TSetting&, const std::string& HedFile, const TDownloadInfo&)> SpecSheetWriter;
  std::function<void(TLoggerSystem&, const std::string& BaseName)> CalFileWriter;
  // The calculation programs (true when one was started) and the programs
  // after a good download.
  std::function<bool(const std::string& MesPath)> RunHobrin, RunJastel, RunHobrinWithJastelCCF;
  std::function<void(const std::string& MesPath, const std::string& MesName, bool RunCustomer)> StartAfterDownloadPrograms;
  // The main window: the marks of its logger tree, the memory-dump switch.
  std::function<void()> UnmarkAllNodes;
  std::function<void(bool)> SwitchMemoryDump;
};
void SetDownloadHooks(TDownloadHooks Hooks);
// A copy of the hooks in use.
TDownloadHooks CurrentDownloadHooks();

// The fixed waits of the download (GUI side) and of its decompressor thread
// go through these clocks; tests hand in their own. Null: the real clock.
void SetDownloadClocks(TWaitClock* Download, TWaitClock* Decompressor);
// The reporter of the decompressor thread (null: the main window's 1056).
void SetDownloadDecompressReporter(TDecompressReporter* Reporter);

// The whole download of the system; true when the transfer, the
// decompression and the unhiding of the measurement folder succeeded.
bool DownloadLoggerSystem(TLoggerSystem* System, bool KeepSearchSuspended);

// The per-logger sequence and the start of the decompressor.
bool DownloadMainLogger(TLoggerSystem& System, const std::string& MesPath, const std::string& MesName,
                        TDownloadInfo& Info);
bool StartDecompression(TLoggerSystem& System, const std::string& MesPath, const std::string& MesName,
                        TDownloadInfo& Info);

// The folder of the raw bank files of the current download (with "/").
std::string CurrentRawDataPath();

// The service the main window calls: resolves the system under the running
// collection's lock and downloads it.
class TLoggerDownloadService : public TDownloadService {
 public:
  bool DownloadLoggerSystem(const TObjectId& System, bool KeepSearchSuspended) override;
  void GetRecordingTimes(TBasicLogger& Logger, int& VectorSize, int& MaxSeconds, int& RecordedSeconds) override;
  void FitVectorIntoSector(TBasicLogger& Logger) override;
};
// Installs the service (and the decompressor's vector size function).
void InstallLoggerDownloadService();
