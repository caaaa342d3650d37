#pragma once
// Running the decompressor: in a worker thread while the download still
// writes the bank files, or synchronously on bank files already on disk.
// Both prepare a logger from the saved setting file, add the additional
// stream channels of a CAN stream logger, number the channels, decode,
// write the setting next to the measurement and may delete the raw files
// of a temporary download. Also the size queries other windows ask of the
// decompressor and the rate adjuster that fits a vector into one sector.
#include <functional>
#include <memory>
#include <string>

#include "recorded/Zerteiler.h"
#include "settings/Setting.h"

class TBasicLogger;
class TLDataSourceFile;

// What one decompression run found out beside its result; it belongs to
// the run that filled it.
struct TDecompressRun {
  std::string LapSourceFile, SectionSourceFile;  // lap and section tables of the setting file
  bool TempFilesDeleted = false;
  int AddedStreamChannelCount = 0;
};

// The flag that a decompressor runs (logged whenever it is set).
bool GetDecompressorRunning();
void SetDecompressorRunning(bool Value);

// The options of a stream logger's decompression; false: cancelled. Until
// that window is installed, the options count as confirmed.
using TStreamOptionsFunction = std::function<bool(TBasicLogger& Logger, const std::string& FileName)>;
void SetStreamOptionsFunction(TStreamOptionsFunction fn);
TStreamOptionsFunction CurrentStreamOptionsFunction();
bool ShowStreamOptions(TBasicLogger& Logger, const std::string& FileName);

// Opens the stream report (kind 7 with [CAN-Stream] "ShowStreamStatistics").
using TOpenStreamReportFunction = std::function<void(const std::string& Path)>;
void SetOpenStreamReportFunction(TOpenStreamReportFunction fn);
TOpenStreamReportFunction CurrentOpenStreamReportFunction();

// [COM] "LocalDownload" in any case is "TEMP".
bool IsTempDownload();

// Appends the switched-on channels of "LddFiles/AdditionalStreamChannels.LDD"
// in SystemFolder that the logger does not have as stream channels yet
// (kind 7 only); the number appended.
int AddAdditionalStreamChannels(TBasicLogger& Logger, const std::string& SystemFolder);
// Numbers the channels and gives each its file extension.
void NumberDecompressChannels(TBasicLogger& Logger);
// Every CAN channel with a signal length gets a resolution of whole 16 bits.
void RoundCanResolutions(T_Channels& Channels);
// Deletes RawName.* (stops at the first file that cannot be deleted); true
// when a file was deleted.
bool DeleteTemporaryFiles(const std::string& RawName);

// The synchronous core and the synchronous run from a setting file.
// Reporter and clock may be null (status window, real clock).
bool DecompressLoggerData(TBasicLogger& Logger, const std::string& RawName, const std::string& FileName,
                          TDownloadInfo& Info, TDecompressRun* Run = nullptr,
                          TDecompressReporter* Reporter = nullptr, TWaitClock* Clock = nullptr);
bool DecompressFromSettingFile(const std::string& LDDFile, const std::string& RawName, const std::string& FileName,
                               TDownloadInfo& Info, TDecompressRun* Run = nullptr,
                               TDecompressReporter* Reporter = nullptr, TWaitClock* Clock = nullptr);

// The thread. Its start-up (loading the setting, the options of a stream
// logger) runs in the calling GUI thread before the worker starts, and the
// running flag is set before that, so a waiting download never misses it.
class TZerteilerThread {
 public:
  TZerteilerThread(const std::string& aLDDFilename, const std::string& aRawName, const std::string& aFileName,
                   TDecompressReporter* Reporter = nullptr, TWaitClock* Clock = nullptr);
  ~TZerteilerThread();
  TZerteilerThread(const TZerteilerThread&) = delete;
  TZerteilerThread& operator=(const TZerteilerThread&) = delete;

  void Start();
  void Join();

  std::string RawName, FileName, LDDFilename;
  bool InitResult = false;
  TDecompressRun Run;

 private:
  void InitDecompressorThread();
  void Execute();
  void DeInitDecompressorThread();

  std::unique_ptr<TLDataSourceFile> LDSource;
  std::unique_ptr<TBasicLogger> Logger;
  std::unique_ptr<TZerteiler> Zerteiler;
  std::unique_ptr<TDecompressReporter> ownReporter_;
  TDecompressReporter* reporter_ = nullptr;
  TWaitClock* clock_ = nullptr;
  bool decoded_ = false;
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

// One decompressor thread at a time: a finished earlier one is joined
// first. The thread's messages go to the main window as 1056 with 10.
bool StartThreadedDecompression(const std::string& LDDFile, const std::string& RawName, const std::string& FileName,
                                TDownloadInfo& Info, TDecompressReporter* Reporter = nullptr,
                                TWaitClock* Clock = nullptr);
bool CreateDecompressorThread(const std::string& LDDFile, const std::string& RawName, const std::string& FileName,
                              TDownloadInfo& Info, TDecompressReporter* Reporter = nullptr,
                              TWaitClock* Clock = nullptr);
// Waits for the current thread to end (the program's end, tests); the run
// it filled, or an empty one.
TDecompressRun JoinDecompressorThread();

// Size queries.
int GetVectorSize(TBasicLogger& Logger);
void GetVectorSizeAndPeriod(TBasicLogger& Logger, int& VectorSize, double& Period);
void GetRecordingTimes(TBasicLogger& Logger, int& VectorSize, int& MaxSeconds, int& RecordedSeconds);
// Doubles the slowest switched-on channel's rate (at most the logger rate)
// when the rates differ; posts 1046 with 6003 naming the channel.
bool DoubleSlowestRate(TBasicLogger& Logger);
// Doubles the slowest rate while a vector is longer than one sector; posts
// 1046 with 6004 when anything changed.
void FitVectorIntoSector(TBasicLogger& Logger);
// Installs GetVectorSize as the logger's vector size function.
void InstallDecompressorVectorSize();
