#pragma once
// A logger's complete setting held in memory: the logger-wide part, the
// channels, the interfaces, the conversion tables, the last settings text
// read, and the flags that say which parts have been read. The settings text
// is the serial form of exactly these records. A setting is a value: a copy
// is a deep copy (channels, interfaces, tables and texts included).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/Channels.h"
#include "settings/Interface.h"
#include "settings/KanalWertePtr.h"
#include "settings/LoggerChannel.h"
#include "settings/ShortString.h"
#include "settings/ValuePtr.h"

struct TLoggerStatus {
  std::int32_t Typ = 0, SubTyp = 0, Mode = 0, Status = 0, Error = 0, Resets = 0, TotalResets = 0,
               RateDivSelection = 0;
  bool operator==(const TLoggerStatus&) const = default;
};

struct TLoggerMemory {
  std::int32_t AktBank = 0, Pointer = 0, Error = 0, StopAdresse = 0;
  std::int32_t SpeicherLaeufe = 0;  // memory wrap-arounds
  std::int32_t BankSize = 0;
  std::int32_t AnzBank = 0;         // number of banks
  std::int32_t Compression = 0, DealerSettSize = 0, FactorySettSize = 0, VectorSize = 0;
  double VectorTime = 0;
  bool GotChannelCount = false;     // the six channel-count fields were received
  std::int32_t FastChannels = 0, HalfChannels = 0, QuarterChannels = 0, MaxSpread = 0, OverSChCount = 0,
               OverSampFactor = 0;
  bool operator==(const TLoggerMemory&) const = default;
};

struct TLoggerVersion {
  std::string Date, Time;
  std::int32_t Typ = 0, SerienNr = 0, SoftwareNr = 0, Quarz = 0, HardwareNr = 0, RevisionsNr = 0, BootVer = 0,
               BootType = 0, CompilerNr = 0;
  // from HW_Typ on: the extended fields (GotFWDef)
  std::int32_t HW_Typ = 0, FW_Version = 0, FW_Revision = 0, FW_Number = 0;
  std::string FW_Name;
  bool GotFWDef = false;
  bool GotKitLine = false;
  std::int32_t MinTelvanover = 0;  // minimum program version the device requires
  std::int32_t KernelVer = 0, BootRevision = 0;
  std::string Boot_Name, BootDate, BootTime;
  bool operator==(const TLoggerVersion&) const = default;
};

struct TLoggerComm {
  std::int32_t COMBaud = 0;  // command link
  std::int32_t DTXBaud = 0;  // data link
  std::int32_t Adresse = 0;  // bus address
  std::int32_t BufferSize = 0;
  std::vector<std::int32_t> PossibleRates;
  std::int8_t ComType = 0;   // interface over which the logger is reached; -1 none sent
  bool SendOnlyComm = false;
  bool operator==(const TLoggerComm&) const = default;
};

using TLoggerDebug = std::vector<std::int32_t>;

struct TFlashRec {
  std::int32_t Mask = 0, Time = 0;
  bool operator==(const TFlashRec&) const = default;
};

struct TLoggerDisplay {
  std::int32_t Status = 0, AktPage = 0, BackLight = 0, Contrast = 0, Brightness = 0;
  bool Line9Received = false;
  std::string DimensionList;
  std::vector<TFlashRec> AlarmFlashRecs;
  bool operator==(const TLoggerDisplay&) const = default;
};

struct TLoggerOpModes {
  std::int32_t PossibleOpModes = 0, CurrentOpMode = 0;
  std::string OpModeList;  // the mode names as the device sends them
  bool GotOpModes = false;
  bool operator==(const TLoggerOpModes&) const = default;
};

struct TLoggerAddOpModes {
  std::string OpModeName;
  std::int32_t CurrentOpMode = 0;
  std::string OpModeList;
  bool GotOpModes = false;
  bool operator==(const TLoggerAddOpModes&) const = default;
};

constexpr int LEDLineColors = 20;
struct TLoggerLEDLine {
  std::int32_t LEDCount = 0, PosLEDColors = 0, UsableLEDColors = 0, MaxSecondChSteps = 0;
  std::array<std::int32_t, LEDLineColors> PosLEDColorArray{};
  bool GotLEDLine = false;
  bool operator==(const TLoggerLEDLine&) const = default;
};

// Maximum text lengths the device stores.
struct TLoggerStrLength {
  std::int32_t Name = 0, Dimension = 0, Prefix = 0, SensorInfo = 0, SensorSerNum = 0;
  bool GotStrLength = false;
  bool operator==(const TLoggerStrLength&) const = default;
};

struct TLoggerTimeRec {
  ShortString<4> YearStr;
  ShortString<2> MonthStr, DayStr, HourStr, MinStr, SecStr;
  bool GotTimeRec = false;
  bool operator==(const TLoggerTimeRec&) const = default;
};

struct TLoggerMountPos {
  std::int16_t AngleX = 0, AngleY = 0, AngleZ = 0;
  std::int32_t Regression = 0;
  bool GotMountPos = false;
  bool operator==(const TLoggerMountPos&) const = default;
};

struct TLoggerFirmwareModuleList {
  bool GotFirmwareModuleList = false;
  std::vector<std::string> ModuleList;
  bool operator==(const TLoggerFirmwareModuleList&) const = default;
};

using TLoggerRateDivArray = std::vector<std::int32_t>;

constexpr int AdditionalOpModeGroups = 16;
constexpr int PossibleBaseRateSlots = 16;

struct TLoggerSetting {
  std::string Name;
  std::int32_t SamplingRate = 0;
  std::int32_t OrgSampling = 0;
  std::uint16_t RecordableChannels = 0;
  std::uint16_t AdditionalChannels = 0;
  std::uint16_t ChannelCount = 0;  // RecordableChannels + AdditionalChannels after reading
  std::uint16_t Zabrin1 = 0;
  std::uint16_t Zabrin2 = 0;
  std::uint16_t TabellenAnzahl = 0;
  std::string InfoLine;
  bool GotInfoLine = false;
  TLoggerStatus Status;
  TLoggerMemory Memory;
  TLoggerVersion Version;
  TLoggerComm Comm;
  TLoggerDebug Debug;
  TLoggerDisplay Display;
  TLoggerOpModes OpModes;
  TLoggerLEDLine LEDLine;
  std::array<TLoggerAddOpModes, AdditionalOpModeGroups> AdditionalOpModes{};
  TLoggerStrLength StrLength;
  TLoggerTimeRec TimeRec;
  TLoggerMountPos MountPos;
  std::string FormatFunc;
  std::array<std::int32_t, PossibleBaseRateSlots> PossibleBaseRates{};  // ends at the first 0
  bool GotPossibleRates = false;
  TLoggerFirmwareModuleList FirmwareModuleList;
  std::vector<TLoggerRateDivArray> RateDivArrayArray;  // one divider list per base rate
  bool operator==(const TLoggerSetting&) const = default;
};

struct TTableCalc {
  std::int32_t Multi = 0, Divi = 0, Offset = 0;
  float M1 = 0, M2 = 0, D1 = 0, D2 = 0;
  std::int32_t DataType = 0;
  bool CalcRead = false;
  bool operator==(const TTableCalc&) const = default;
};

constexpr std::int32_t TableTypString = 0x200;  // entries are texts in Strings

struct TLoggerTable {
  ShortString<23> Name;
  std::int32_t Number = 0;
  std::int32_t MaxEntries = 0;
  std::int32_t Count = 0;
  std::int32_t Resolution = 0;  // bits per entry
  std::int32_t Typ = 0;
  std::int32_t Index = 0;
  Kanal_Werte_Ptr Values;
  std::vector<std::string> Strings;
  bool ContentsRead = false;
  TTableCalc Calc;
  std::int32_t UsageCounter = 0;
  std::int32_t Dimension = 0;
  bool HasToBeSend = false;
  std::array<float, 20> InputCalibrations{};  // ten pairs
  std::int32_t IC_Count = 0;
  bool operator==(const TLoggerTable&) const = default;
};

using TTableSetting = std::vector<TLoggerTable>;

struct TDownloadInfo {
  std::int32_t Fehleranzahl = 0;
  std::string Userlevel;
  double Start = 0, Ende = 0;  // days since 1899-12-30
  std::string ProgrammVersion, SystemID;
  std::int32_t ZerteilerDauer = 0;
  bool UserBreak = false;
};

enum class TConnected { Via_Nothing, Via_File, Via_Comm, Via_Test, Via_CommButLost };

struct TSetting {
  TLoggerSetting LoggerSetting;
  ValuePtr<T_Channels> ChannelSetting;  // may be empty
  TTableSetting TableSetting;
  TIntArray InterfaceSetting;  // index = interface number
  std::vector<std::string> SettingAsText;  // the last settings text read for this logger
  std::int32_t LoggerVectorSize = 0;
  bool SettingChanged = false;
  bool LoggerRead = false;
  bool InterfaceRead = false;
  bool ChannelRead = false;
  bool TableRead = false;
  bool EmptyNeeded = false;
  void* PointerToLogger = nullptr;  // the device object owning the setting
  TLoggerChannelArray LoggerChannels;  // used instead of ChannelSetting when filled
  bool Trasko_ChannelReSort = false;
  bool RunNoChecker = false;
  ShortString<255> ShadowFileName;
  bool ShadowWarningShown = false;
  std::string FactorySetting;
  std::string DealerSetting;
  std::vector<std::int32_t> ChannelQuickDownList;
  bool Was_A2L_Import = false;
};

// Bus address as two hex digits + "h" + serial number as eight (01h00001A2B).
std::string LoggerIdText(const TSetting& setting);
bool GetTableByNumber(const TTableSetting& tables, std::int32_t number, TLoggerTable& table);
// Overwrites the first table with that number; nothing when none has it.
void PutTableByNumber(TTableSetting& tables, std::int32_t number, const TLoggerTable& table);
void UnpackDisplayStatus(TLoggerSetting& logger);
void PackDisplayStatus(TLoggerSetting& logger);
// Releases what the setting holds (channels, tables, interfaces, lists, text).
void FreeSetting(TSetting& setting);
