#pragma once
// TBasicLogger: the program's object for one device on a bus (a logger, a
// display, a kit or tire module, a serial-to-CAN converter). It binds a data
// source to the device's complete setting and carries the live-value
// transmit list, the quick-download list and the predicates that classify
// the device from its version record.
//
// The object has no lock: it is created in the search thread and read in the
// GUI and read threads; the suspend protocol keeps the search thread paused
// while a dialog changes a setting.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "comm/LoggerDataSource.h"
#include "settings/Setting.h"

// The main window's memory-dump switch: the next download reads the whole
// memory.
extern std::atomic<bool> MemoryDumpMode;

class TBasicLogger;

// The vector size (bytes per sampling vector) of the switched-on channels
// of a logger, as the decompressor computes it. The decompressor installs
// it; without one the quick partial download cannot be estimated and the
// block count is left as the memory gives it.
using TVectorSizeFunction = std::function<int(TBasicLogger& Logger)>;
void SetVectorSizeFunction(TVectorSizeFunction fn);
TVectorSizeFunction CurrentVectorSizeFunction();

class TBasicLogger {
 public:
  // With a data source: the logger at aAdress; ReadLogger reads the logger
  // part at once. The data source is not owned.
  TBasicLogger(TLoggerDataSource* aLoggerDataSource, int aAdress, bool ReadLogger);
  virtual ~TBasicLogger();
  // The setting of the device object a channel names as its MyLogger;
  // nullptr for none, or for an object that no longer exists (a channel
  // copied from a removed device keeps its old owner).
  static TSetting* SettingOfLiveLogger(const void* Logger);
  TBasicLogger(const TBasicLogger&) = delete;
  TBasicLogger& operator=(const TBasicLogger&) = delete;

  // Fields, in the original order.
  TLoggerDataSource* fLDataSource = nullptr;
  TConnected fConnected = TConnected::Via_Nothing;
  bool WasAvailable = false;
  TSetting Setting;
  bool ActiveReading = false;
  TTransmitList TransmitList;
  int DeviceID = -1;

  // ---- properties ----
  TLoggerDataSource* LoggerDataSource() const { return fLDataSource; }
  void SetLoggerDataSource(TLoggerDataSource* ds) { fLDataSource = ds; }
  std::string LoggerName() const { return Setting.LoggerSetting.Name; }
  void SetLoggerName(const std::string& name) { Setting.LoggerSetting.Name = name; }
  int LoggerAdresse() const { return Setting.LoggerSetting.Comm.Adresse; }
  // Sends only the communication lines of the logger part with the new
  // address; a refused write restores the old address.
  void SetLoggerAdresse(int Value);
  std::int32_t LoggerMainSampling() const { return Setting.LoggerSetting.SamplingRate; }
  void SetLoggerMainSampling(std::int32_t rate) { Setting.LoggerSetting.SamplingRate = rate; }
  std::uint16_t RecordableChannels() const { return Setting.LoggerSetting.RecordableChannels; }
  std::uint16_t AdditionalChannels() const { return Setting.LoggerSetting.AdditionalChannels; }
  std::uint16_t ChannelCount() const { return Setting.LoggerSetting.ChannelCount; }
  TLoggerMemory& LoggerMemory() { return Setting.LoggerSetting.Memory; }
  TLoggerVersion& LoggerVersion() { return Setting.LoggerSetting.Version; }
  TLoggerStatus& LoggerStatus() { return Setting.LoggerSetting.Status; }
  TLoggerComm& LoggerComm() { return Setting.LoggerSetting.Comm; }
  TLoggerDebug& LoggerDebug() { return Setting.LoggerSetting.Debug; }
  T_Channels* Channels() const { return Setting.ChannelSetting.get(); }
  TConnected Connected() const { return fConnected; }
  // Bus address as two hex digits, "h", the serial number as eight; upper case.
  std::string Identifier() const;

  // ---- kind predicates ----
  bool IsDisplay() const;
  bool IsPandowLogger() const;
  bool IsIntelFormat() const;
  bool IsSioToCan() const;
  bool IsConnectedOverCan() const;
  bool IsBluetoothLogger() const;
  bool IsTraskoLogger() const;
  bool IsTireModule() const;
  bool IsVaroskUnit() const;
  // The value of the channel named "RecTime", whole seconds; 0 without one.
  std::int64_t RecordedTimeInSeconds() const;
  int RecordingChannels() const;
  int NumberOfCanInts() const;
  // The number of memory blocks a download reads.
  int BlocksToDownload() { return ComputeBlocksToDownload(); }
  int ComputeBlocksToDownload();

  // ---- operations through the data source ----
  virtual bool ReadChannels();
  virtual bool Reset(int Grad);
  virtual void StopRecording();
  // Asks the device for its identifier and compares it with the setting's;
  // takes the serial number from the answer while it is not known yet.
  virtual bool Available();

  // The name of the Number-th (0-based) interface of kind 1, 4 or 6.
  std::string GetCanRFIntefaceName(int Number) const;
  // Every channel without a logger gets this one.
  void SetLoggerOfChannels();

  // ---- transmit list ----
  void ClearTransmitList();
  void InvalidateTransmitList() { ClearTransmitList(); }
  // Channel numbers are 1-based as the editors show them.
  void AddChannelNrToTransmitList(std::uint16_t ChannelNumber);
  void RemoveChannelNrFromTransmitList(std::uint16_t ChannelNumber);
  // Fills the list with the default records of the device kind and sends it.
  bool RestoreDefaultTransmitList();
  bool TransmitListIsEmpty() const;
  // Whether the device numbers its live records (0, 1, 2, ...) rather than
  // giving their offsets (0, 16, 32, ...).
  bool UsesRecordNumbers() const;
  // The live record that holds the channel at index (0-based).
  int RecordOfChannel(int index) const;

  // ---- quick-download list (0-based channel indexes) ----
  void EmptyQuickDownList();
  void AddChannelToQuickDownList(int Number);
};

// True when the logger exists and is the kit CAN module.
bool IsKitTevrin(const TBasicLogger* logger);

// Whether the channel's parameters are hidden: its own hide bit, or a CAN
// channel whose interface hides CAN parameters.
bool IsChannelParamHidden(const TBasicLogger* logger, const T_Channel* channel);

// The two lists hold the same set of record identifiers (order and
// repetition ignored).
bool SameTransmitList(const TTransmitList& A, const TTransmitList& B);
// The 32 slots as 64 upper-case hex digits.
std::string TransmitListToHex(const TTransmitList& list);

// Marks the channels the dealer or factory setting disables (channels named
// "N/A" whose mode there has neither bit 6 nor bit 7).
void MarkDisabledChannels(TSetting& Setting);
void MarkDisabledChannelsFromText(T_Channels& Channels, const std::string& Text);

// The program's own packed version (from its version note) is older than
// MinVersion (word 2 × 65536 + word 3 × 256 + word 4).
bool ProgramOlderThan(std::int32_t MinVersion);
// "xxxx.x." + the three low bytes of MinVersion as decimal numbers.
std::string MinVersionText(std::int32_t MinVersion);
// Tests: replaces the program's packed version (-1 reads it again).
void SetProgramVersionForTesting(std::int32_t packed);
