#pragma once
// The description of one logger channel: kind, raw-to-physical conversion,
// names, storage, display limits, alarm limits and the optional device
// features. Each part matches one group (key) of a channel section of the
// settings text; the group is named beside each part.
#include <array>
#include <cstdint>
#include <vector>

#include "settings/ShortString.h"

// Channel kind bits of TStatus::Typ.
constexpr std::int32_t ChTypDigital = 0x1;
constexpr std::int32_t ChTypAnalog = 0x2;
constexpr std::int32_t ChTypCanIn = 0x4;
constexpr std::int32_t ChTypCanOut = 0x8;
constexpr std::int32_t ChTypCounter = 0x10;
constexpr std::int32_t ChTypEvent = 0x20;
constexpr std::int32_t ChTypOutput = 0x40;
constexpr std::int32_t ChTypTime = 0x80;
constexpr std::int32_t ChTypCalc = 0x100;
constexpr std::int32_t ChTypHidden = 0x200;  // never written into a settings text
constexpr std::int32_t ChTypMemory = 0x400;
constexpr std::int32_t ChTypAlarm = 0x800;
constexpr std::int32_t ChTypPID = 0x1000;
constexpr std::int32_t ChTypPID2 = 0x2000;

// (M1·x + M2) ÷ (D1·x + D2); identity 1, 0, 0, 1.
struct TCalibration {
  float M1 = 0, M2 = 0, D1 = 0, D2 = 0;
  bool operator==(const TCalibration&) const = default;
};

// group 1
struct TStatus {
  std::int32_t Typ = 0;
  std::int32_t SubTyp = 0;
  std::int32_t Mode = 0;
  std::int32_t Status = 0;
  float Sampling = 0;
  std::int32_t Resolution = 0;
  std::int32_t MainSampling = 0;
  // The cell holding the channel's current raw value (its T_Channel's
  // value); empty for a record outside an object. A reference, not a value:
  // record comparison ignores it.
  std::uint32_t* LastValue = nullptr;
  std::int32_t ErrorPos = 0;
  std::int32_t ErrorCode = 0;

  bool operator==(const TStatus& o) const {
    return Typ == o.Typ && SubTyp == o.SubTyp && Mode == o.Mode && Status == o.Status &&
           Sampling == o.Sampling && Resolution == o.Resolution && MainSampling == o.MainSampling &&
           ErrorPos == o.ErrorPos && ErrorCode == o.ErrorCode;
  }
};

// group 2
struct TParams {
  std::int32_t P1 = 0, P2 = 0, P3 = 0;
  std::int32_t MinAlarm = 0, MaxAlarm = 0, MinWarn = 0, MaxWarn = 0;
  bool WarnRead = false;
  bool operator==(const TParams&) const = default;
};

// group 3
struct TCalc {
  std::int32_t Multi = 0;
  std::int32_t Divi = 0;
  std::int32_t Offset = 0;
  TCalibration Calibration;
  std::int32_t DataType = 0;  // bit 0 signed digits, bit 1 32-bit float
  bool GotDataType = false;
  bool CalibrationCalculated = false;
  std::int32_t MaskValue = 0;
  bool GotMask = false;
  bool operator==(const TCalc&) const = default;
};

// group 4
struct TName {
  ShortString<128> Name;
  ShortString<16> Dimension;
  ShortString<5> Prefix;
  std::int32_t PossibleDims = 0;
  ShortString<255> SensorInfo;
  bool GotSensorInfo = false;
  std::int32_t SensorTyp = 0;
  bool GotSensorTyp = false;
  ShortString<255> SensorSerNum;
  bool GotSensorSerNum = false;
  bool operator==(const TName&) const = default;
};

struct TFrmtRec {
  std::uint8_t Post = 0;  // digits after the point
  std::uint8_t Pre = 0;   // digits before it
  bool operator==(const TFrmtRec&) const = default;
};

// group 5
struct TFormat {
  std::int32_t TabNr = 0;
  TFrmtRec Format;
  std::int32_t Filter = 0, Size = 0, MinScal = 0, MaxScal = 0;
  bool operator==(const TFormat&) const = default;
};

// group 6
struct TUser {
  std::int32_t Storage = 0;     // bytes per value; 4, 8 float; -4, -8, ±1, ±2 integer
  ShortString<3> StorageType;   // "U" open, "W" unsigned, "I" signed, "F" float
  ShortString<255> DummyStr;
  ShortString<16> Extension;    // measurement file extension without the "."
  ShortString<255> TabellenName;
  std::int32_t ChannelNr = 0;   // 1-based position in the setting
  std::int32_t PosInRARecord = 0;
  bool operator==(const TUser&) const = default;
};

// group 7
struct TDiverse {
  std::int32_t InGruppen = 0;  // bit n-1: member of display group n
  std::int32_t Farbe = 0;
  float GrenzeUnten = 0, GrenzeOben = 0;
  std::int32_t AnzeigeFormat = 0;
  bool ReceivedFromDevice = false;
  bool operator==(const TDiverse&) const = default;
};

// group 9
struct TFixFormula {
  std::int32_t FixMulti = 0, FixDivi = 0, FixOffset = 0;
  std::int32_t TempFixMulti = 0, TempFixDivi = 0, TempFixOffset = 0;
  bool GotFixFormula = false;
  bool Changed = false;
  bool operator==(const TFixFormula&) const = default;
};

// group A
struct TTempCorrection {
  std::int32_t M1 = 0, O1 = 0, M2 = 0, O2 = 0;
  bool GotTempCorrection = false;
  bool operator==(const TTempCorrection&) const = default;
};

// group B (LED bar modules)
constexpr int LEDUsageMaxLEDs = 10;
constexpr int LEDUsageColumns = 8;
struct TLEDUsage {
  std::array<std::int64_t, LEDUsageMaxLEDs> ColorPattern{};
  // per column: element 0 the switching value, 1..10 one value per LED
  std::array<std::array<std::int32_t, LEDUsageMaxLEDs + 1>, LEDUsageColumns> ColumnArray{};
  std::int32_t MaxColumn = 0;
  std::int32_t LEDCount = 0;
  bool GotLEDUsage = false;
  bool operator==(const TLEDUsage&) const = default;
};

// group C
struct TAccCompensation {
  bool GotAccCompensation = false;
  std::int32_t CompX = 0, CompY = 0, CompZ = 0;
  bool operator==(const TAccCompensation&) const = default;
};

struct TLoggerChannel {
  TStatus Status;
  TParams Params;
  TCalc Calc;
  TName Name;
  TFormat Format;
  TUser User;
  TDiverse Diverse;
  TFixFormula FixFormula;
  TTempCorrection TempCorrection;
  TLEDUsage LEDUsage;
  TAccCompensation AccCompensation;
  ShortString<255> Additional;  // further key=value lines, separated by LF (group 8 and others)
  bool SwapWords = false;
  bool Selected = false;
  bool IsExported = false;
  void* MyLogger = nullptr;  // the device object the channel belongs to; not compared

  bool operator==(const TLoggerChannel& o) const {
    return Status == o.Status && Params == o.Params && Calc == o.Calc && Name == o.Name &&
           Format == o.Format && User == o.User && Diverse == o.Diverse && FixFormula == o.FixFormula &&
           TempCorrection == o.TempCorrection && LEDUsage == o.LEDUsage &&
           AccCompensation == o.AccCompensation && Additional == o.Additional &&
           SwapWords == o.SwapWords && Selected == o.Selected && IsExported == o.IsExported;
  }
};

using TLoggerChannelArray = std::vector<TLoggerChannel>;
