#pragma once
// The program settings: one ini file per program (the application-data
// folder + the program's name + ".Ini"), read and written through one
// global object. The getters are plain functions that read the global
// object on every call, so a change made anywhere is seen everywhere at
// once; without the object they give their defaults.
//
// The object may be read from other threads (the search thread) while the
// GUI thread writes or reloads it: every access to its ini object is
// serialised.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "settings/ProtIniDatei.h"

// The program settings' ini object; every operation holds one lock.
class TSharedProtIniDatei : public TProtIniDatei {
 public:
  friend void ResetProgramSettingsSaveFailureTold(TSharedProtIniDatei& Ini);
  using TProtIniDatei::TProtIniDatei;
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) const override;
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  void ReadSection(const std::string& Section, std::vector<std::string>& Strings) const override;
  void ReadSections(std::vector<std::string>& Strings) const override;
  void ReadSectionValues(const std::string& Section, std::vector<std::string>& Strings) const override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  // Creates the file's folder (owner-only) when it is missing, as on a
  // fresh account. A save that fails all the same is told to the user once
  // per run, with the file and the reason.
  bool SaveToFile(const std::string& FileName) override;
  void WriteSection(const std::string& Gruppe, const std::vector<std::string>& List);
  bool LoadFromFile(const std::string& FileName);
  void BeginUpdate();
  void EndUpdate();

 private:
  mutable std::recursive_mutex FLock;
  bool FSaveFailureTold = false;
};

// Shows a failed save of the program settings on the application's thread,
// after the current work (never inside the settings lock).
void TellProgramSettingsSaveFailure(const std::string& FileName, const std::string& Reason);
// Allows one more message (tests: a new run).
void ResetProgramSettingsSaveFailureTold(TSharedProtIniDatei& Ini);

class TParamHandler {
 public:
  // A missing file is logged; the getters then give their defaults and the
  // first write creates it.
  explicit TParamHandler(const std::string& Inifilename);
  ~TParamHandler();
  TParamHandler(const TParamHandler&) = delete;
  TParamHandler& operator=(const TParamHandler&) = delete;

  TSharedProtIniDatei* IniFile;

  // Kept for the rest of the run once read.
  std::atomic<int> StreamPacketSize{-1};
  std::atomic<int> UploadWaitTime{-1};
};

extern TParamHandler* ParamHandler;

// The main window's one-shot search mode: while active, the serial and TCP
// switches follow the mode (0 serial, 1 TCP) instead of the stored keys.
extern std::atomic<bool> SearchModeOverrideActive;
extern std::atomic<int> SearchModeOverride;

// Posts 1064 to the dashboard sibling's window ("TfKirrowMain") when there
// is one: the settings file was written.
void NotifySettingsChanged(TCustomIniFile* Sender);

// "<serial>": the serial number as 8 upper-case hexadecimal digits.
std::string SerialKey(std::uint32_t serial);

// --- COM
bool GetSerialCommunication();
void SetSerialCommunication(bool v);
bool GetTCPCommunication();
void SetTCPCommunication(bool v);
// The data wait time of the device link (ms); the options window shows
// the same default, so that its OK does not change what the program used.
constexpr int kMaxWaitTimeDefault = 500;
int GetMaxWaitTime();
// Keys that the options window and the program both read: each has one
// default here, so that the window shows what the program does and its OK
// on an untouched window changes nothing.
// Which TCP address slots are searched ("1," or "0," per slot).
inline constexpr const char* kTCPUsageDefault = "1,0,0,0,0,0,0,0,";
// The TCP address slots: the eight rows of the options window. Slot i is
// comma field i of "TCP IP Adresses", "TCP Port" and "TCP Usage" alike, an
// empty field a slot of its own, so that the search connects to the row
// the user sees ("a,,b," has b in the third slot).
inline constexpr int kTCPSlotCount = 8;
// Comma field Slot (from 0) of a list, untrimmed; empty when the list has
// fewer fields.
std::string TCPSlotField(const std::string& List, int Slot);
// "TCP Port" with no value stored: each of the eight ports followed by ",".
inline constexpr const char* kTCPPortDefault = "5890,5890,5890,5890,5890,5890,5890,5890,";
// The port of slot Slot, untrimmed: its field of the port list; a slot past
// the list's last field takes the default port, as the options window shows
// that row (the empty piece after a final comma is no field).
std::string TCPSlotPort(const std::string& Ports, int Slot);
// The bus addresses searched in setting mode ("SearchAdress") and in
// automatic download mode ("DownloadAdress") when none are stored.
inline constexpr const char* kAddressListDefault = "0";
// The download rate of a serial port ("WINDTXBAUD" + port).
constexpr int kDownloadBaudDefault = 921600;
int GetTCPPingTimeout();
int GetTCPDownloadTimeOut();
bool GetUsbDownloadWithoutChecksum();
bool GetSearchOnNativeSIO();
void SetSearchOnNativeSIO(bool v);
bool GetReplacePortsOnScan();
void SetReplacePortsOnScan(bool v);
bool GetSearchOnBlueTooth();
void SetSearchOnBlueTooth(bool v);
bool GetAutoScanPortsWanted();
void SetAutoScanPortsWanted(bool v);
std::string GetTCPIPAdresses();
void SetTCPIPAdresses(const std::string& v);
std::string GetTCPUsage();
void SetTCPUsage(const std::string& v);

// --- Special
bool GetFullLogIn();
void SetFullLogIn(bool v);
bool GetTerminate();
void SetTerminate(bool v);
int GetThreadPriority();
bool GetReadFromAnalyzer();
void SetReadFromAnalyzer(bool v);
bool GetWriteToAnalyzer();
void SetWriteToAnalyzer(bool v);
bool GetEmptyLoggerAfterDownload();
std::string GetUpdatePath();
void SetUpdatePath(const std::string& v);
bool GetShowTimer();
bool GetSingleChannelRead();
bool GetCheckFirmwareVersions();
double GetClockTimer();  // days since 30.12.1899
void SetClockTimer(double v);
int GetMemoryStreamSize();
int GetDashBoardTimerInterval();
int GetBackupFileCount();
bool GetTerminateOnUSBRemoval();
void SetTerminateOnUSBRemoval(bool v);
int GetSpeedChannelNumber();
bool GetBlockCheck();
std::string GetShadowSettingSubDir();
bool GetCombineCanDBChannels();
void SetCombineCanDBChannels(bool v);
bool GetCalibrationBeepWanted();
void SetCalibrationBeepWanted(bool v);
std::string GetTCPSearchStart();
void SetTCPSearchStart(const std::string& v);
std::string GetTCPSearchStop();
void SetTCPSearchStop(const std::string& v);
int GetStreamPacketSize();
int GetReadChannelValueCycleTime();
double GetCalibSamplingTime();  // seconds
void SetCalibSamplingTime(double seconds);
int GetSendIDIncrement();
void SetSendIDIncrement(int v);
int GetUploadWaitTime();
bool GetAutoExchangeUsbPorts();
void SetAutoExchangeUsbPorts(bool v);
bool GetQuickPartlyDownload();
bool GetLoadFileAndSendWanted();
bool GetFillSpecGroupAtDownload();
bool GetSpecGroupAtDownloadHaveToBeFilled();
bool GetAskNoPermanentFileQuestion();
bool GetFreqNotTwoPower();
bool GetCompleteProtocol();
bool GetCompareSentSetting();
// Back to setting mode after the downloads of the automatic download mode.
constexpr bool kAutoDLReturnDefault = false;
bool GetAutoDLReturn();

// --- User Interface
struct TFontSetting {
  std::string Name;
  int Size = 9;
  int Style = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
  int Color = 0;
};
TFontSetting ReadFontSetting(const std::string& Prefix);
void WriteFontSetting(const std::string& Prefix, const TFontSetting& Font);
int GetGridCellHeight();
void SetGridCellHeight(int v);
// The channel grid pads its values to the right; the properties dialog
// shows and stores the same key.
bool GetRightAlignValues();
void SetRightAlignValues(bool v);
bool GetActAsKitSystem();
void SetActAsKitSystem(bool v);
bool GetSimultaneousSampling();
void SetSimultaneousSampling(bool v);
int GetBlockBackGroundColor();
void SetBlockBackGroundColor(int v);

// --- Appearance
bool GetFilterActive();
void SetFilterActive(bool v);
int GetFilterDepth();
void SetFilterDepth(int v);
bool GetShowTable(const std::string& Name);
bool GetShowDeviceGraphic();
void SetShowDeviceGraphic(bool v);
int GetProtocolWidth(int Maximum);
void SetProtocolWidth(int v);
bool GetProtocolDocked();
void SetProtocolDocked(bool v);

// --- Telemetry
int GetSettingPort();
int GetDataPort();
int GetTelemetryCOM();
int GetTelemetryCOMBaudrate();
int GetMaxTimeWithoutData();
std::string GetTelemetrySetting();
void SetTelemetrySetting(const std::string& v);
bool GetShowSpeedButtons();
void SetShowSpeedButtons(bool v);
bool GetUseTeleServerRingBuffer();
bool GetWriteErrorsToProtocol();

// --- Decompressor
int GetMinimumRunLength();
void SetMinimumRunLength(int v);
int MultiplyByMinimumRunLength(int n);
bool GetDivideByOnOffTable();
void SetDivideByOnOffTable(bool v);
bool GetDivideByStartStopTable();
void SetDivideByStartStopTable(bool v);

// --- CAN-Stream
bool GetCreateStatisticChannels();
void SetCreateStatisticChannels(bool v);
bool GetShowStreamStatistics();
void SetShowStreamStatistics(bool v);
bool GetShowStreamOptions();
void SetShowStreamOptions(bool v);

// --- Sio2CAN (the setters also write "Stream2Text.Ini" beside the file)
bool GetSio2CANAutoDetect();
void SetSio2CANTextFileIds(const std::string& v);
void SetSio2CANPairing(const std::string& v);
void SetStream2TextDeviceName(std::uint32_t Identifier, const std::string& Name);
std::string Stream2TextIniFileName();

// --- Recent
std::string GetLastDash();
void SetLastDash(const std::string& v);
std::string GetLastDBCFile();
void SetLastDBCFile(const std::string& v);
std::string GetLastA2LFile();
void SetLastA2LFile(const std::string& v);
std::string GetLastCCPFile();
void SetLastCCPFile(const std::string& v);
std::string GetLastDBCExportPath();
void SetLastDBCExportPath(const std::string& FileName);  // stores the folder part
std::string GetLastSoundPath();
void SetLastSoundPath(const std::string& v);
std::string GetFactoryDealerpath();
void SetFactoryDealerpath(const std::string& v);
std::string GetStreamDDDPath();
void SetStreamDDDPath(const std::string& v);
std::string GetStreamLDDPath();
void SetStreamLDDPath(const std::string& v);
std::string GetLoadSettingPath();
void SetLoadSettingPath(const std::string& v);
std::string GetSaveSettingPath();
void SetSaveSettingPath(const std::string& v);

// --- VideoHandling, TrendGrid
bool GetAutomaticVideoToDataCombination();
int GetHystereseCount();
int GetHystereseTime();

// --- per calibration name and per logger
int GetCalibrationType(const std::string& Name);
void SetCalibrationType(const std::string& Name, int v);
int GetLastDownload(std::uint32_t Serial);
void SetLastDownload(std::uint32_t Serial, int v);
int GetDownloadBreak(std::uint32_t Serial);
void SetDownloadBreak(std::uint32_t Serial, int v);  // 0 deletes the key and its two companions
std::string GetDownloadBreakPathDL(std::uint32_t Serial);
void SetDownloadBreakPathDL(std::uint32_t Serial, const std::string& v);
std::string GetDownloadBreakPathMes(std::uint32_t Serial);
void SetDownloadBreakPathMes(std::uint32_t Serial, const std::string& v);
std::string GetSendSettingAfterDownload(std::uint32_t Serial, std::string* Name = nullptr);
void SetSendSettingAfterDownload(std::uint32_t Serial, const std::string& File, const std::string& Name);
bool HasSendSettingAfterDownload(std::uint32_t Serial);
std::string GetSendSettingOfKey(const std::string& Key);
std::string GetSendSettingNameOfKey(const std::string& Key);
bool AnySendSettingAfterDownload();
bool IsInQQTestList(std::uint32_t Serial);
bool GetQQTestList(std::uint32_t Serial);
void SetQQTestList(std::uint32_t Serial, bool v);
