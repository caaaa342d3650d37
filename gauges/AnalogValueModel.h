#pragma once
// The value routine of a one-signal instrument, without any widget: Value and
// Digit kept in step on a linear or logarithmic scale, the scale position in
// per mille, the three sectors with their entry events and the alarm sound,
// the two limits, overflow, minimum/maximum and the automatic hint.
// TAbAnalogGControl is this model on a widget; tests drive it directly.
#include <cstdint>
#include <string>

#include "gauges/AbGraphicState.h"
#include "gauges/GaugeColor.h"
#include "gauges/GaugeGeometry.h"
#include "gauges/MinMax.h"
#include "gauges/SectorSettings.h"
#include "gauges/SignalSettings.h"

enum THintOption : std::uint8_t {
  hoAutoHint = 1 << 0,
  hoValue = 1 << 1,
  hoName1 = 1 << 2,
  hoName2 = 1 << 3,
  hoMin = 1 << 4,
  hoMax = 1 << 5,
  hoMinMaxDate = 1 << 6,
  hoMinMaxTime = 1 << 7,
};
using THintOptions = std::uint8_t;
constexpr THintOptions kAllHintOptions = 0xFF;

using TOverflowEvent = std::function<void(TAbObject* Sender, std::int32_t PPT)>;
using TLimitEvent = std::function<void(TAbObject* Sender, bool Lower, bool Upper)>;
using TSectorChangeEvent = std::function<void(TAbObject* Sender, bool Sector1, bool Sector2, bool Sector3, bool Enter)>;

// Byte offsets of the value record a copy-data message carries.
struct TGaugeValueRecordLayout {
  static constexpr std::size_t Variant = 2;
  static constexpr std::size_t Kind = 18;
  static constexpr std::size_t Unit = 19;     // length byte + 16
  static constexpr std::size_t Caption = 36;  // length byte + 255
  static constexpr std::size_t Size = 292;
};

class TAnalogValueModel : public virtual TAbGraphicState {
 public:
  TAnalogValueModel();

  std::int32_t Digit() const { return FDigit; }
  // Value follows; then the value routine (ParamChange in design state).
  void SetDigit(std::int32_t d);
  float Value() const { return FValue; }
  // Digit follows; on a log scale a value ≤ 0 is ignored entirely.
  void SetValue(float v);
  float LimitUpper() const { return FLimitUpper; }
  void SetLimitUpper(float x);
  float LimitLower() const { return FLimitLower; }
  // 0 is stored as 0.0001.
  void SetLimitLower(float x);
  THintOptions HintOptions() const { return FHintOptions; }
  void SetHintOptions(THintOptions v);
  bool LogScale() const { return FLogScale; }
  void SetLogScale(bool b);

  TSignalSettings& SignalSettings() { return FSignalSettings; }
  TSectorSettings& SectorSettings() { return FSectorSettings; }
  TMinMax& MinMax() { return FMinMax; }

  // Min and Max become the current value, then MinMaxChange and the hint.
  void ResetMinMax();
  void CheckLimits();
  void UpdateHint();
  // The hint text last built.
  const std::string& Hint() const { return FHint; }

  void ParamChange(TAbObject* Sender) override;
  void Loaded() override;
  void DoWMCopyData(TAbObject* Sender, TWMCopyData& Message) override;

  virtual void ValueChange();
  virtual void OverflowChange(std::int32_t PPT);
  virtual void LimitChange();
  virtual void MinMaxChange(TAbObject* Sender);
  virtual void LogScaleChange();
  // Tells the widget its new hint.
  virtual void HintChanged() {}

  TNotifyEvent OnMinMaxChange, OnSettingsChange, OnValueChange, OnPosChanged;
  TOverflowEvent OnOverflow;
  TSectorChangeEvent OnSectorChange;
  TLimitEvent OnLimit;

  double LogFactor1 = 0;
  double LogFactor2 = 0;
  TPoint pPosLeftTop;
  int pWidth = 0;
  int pHeight = 0;
  std::uint32_t InAlarmRangeStartTime = 0;
  std::string ValueStr;
  std::string DigitStr;
  bool UOverflow = false;
  bool LOverflow = false;
  bool ULimit = true;
  bool LLimit = true;
  std::int32_t ULimitPPT = 900;
  std::int32_t LLimitPPT = 100;
  std::int32_t PPT = 500;
  TColor cAlarm0 = clYellow;
  TColor cAlarm1 = clRed;
  std::int32_t MaxPPT = 0;
  std::int32_t MinPPT = 0;
  bool InSector1 = false;
  bool InSector2 = false;
  bool InSector3 = false;
  TColor ActSectorCol = clBlack;

 private:
  // The digit of a value by the rule of the current scale; `fallback` when
  // it cannot be computed.
  std::int32_t DigitOfValue(double v, std::int32_t fallback) const;
  void ComputeLogFactors();

  TSignalSettings FSignalSettings;
  TSectorSettings FSectorSettings;
  TMinMax FMinMax;
  std::int32_t FDigit = 500;
  float FValue = 50.0f;
  float FLimitUpper = 90.0f;
  float FLimitLower = 10.0f;
  THintOptions FHintOptions = kAllHintOptions;
  bool FLogScale = false;
  std::string FHint;
};
