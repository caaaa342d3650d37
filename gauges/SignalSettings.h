#pragma once
// The scaling between a signal's raw digits and its physical value, its
// captions, unit and value format.
#include <cstdint>
#include <string>

#include "gauges/AbPersistent.h"

class TSignalSettings : public TAbPersistent {
 public:
  // Raw digits are wide: a 32-bit logger channel spans 2^32 digits, more
  // than an Integer holds.
  std::int64_t DigitalFrom() const { return FDigitalFrom; }
  void SetDigitalFrom(std::int64_t v) { SetProp(FDigitalFrom, v); }
  std::int64_t DigitalTo() const { return FDigitalTo; }
  void SetDigitalTo(std::int64_t v) { SetProp(FDigitalTo, v); }
  const std::string& Name1() const { return FName1; }
  void SetName1(const std::string& v) { SetProp(FName1, v); }
  const std::string& Name2() const { return FName2; }
  void SetName2(const std::string& v) { SetProp(FName2, v); }
  const std::string& ValueFormat() const { return FValueFormat; }
  void SetValueFormat(const std::string& v) { SetProp(FValueFormat, v); }
  float ValueFrom() const { return FValueFrom; }
  // Ignored when equal to either end; 0 is kept as 1e-6; on a log scale the
  // value snaps to its decade.
  void SetValueFrom(float v);
  float ValueTo() const { return FValueTo; }
  void SetValueTo(float v);
  const std::string& ValueUnit() const { return FValueUnit; }
  void SetValueUnit(const std::string& v) { SetProp(FValueUnit, v); }

  // Recomputes the spans and factors, then OnChange.
  void Change() override;
  // The spans and factors without OnChange.
  void Recompute();

  // Round((Value − ValueFrom) × PPTPerValue); 0 when that is not finite or
  // out of range.
  std::int32_t GetPPT(float Value);
  // The longer section of a value format ("a;b": the longer of a and b, b on
  // a tie).
  static std::string AbGetValueFormat(const std::string& FormatStr);

  void Assign(const TAbPersistent& source) { AssignSame(*this, source); }
  void AssignFrom(const TSignalSettings& s);

  // Set directly by the owning control (no Change).
  void StoreValueRange(float from, float to) {
    FValueFrom = from;
    FValueTo = to;
  }

  bool LogScale = false;
  float TotalValue = 100.0f;
  std::int64_t TotalDigit = 1000;
  float ValuePerDigit = 0;
  std::string ValueSizeStr = "##0.0";
  float DigitPerValue = 0;
  float PPTPerValue = 0;

 private:
  std::int64_t FDigitalFrom = 0;
  std::int64_t FDigitalTo = 1000;
  std::string FName1 = "SignalName1";
  std::string FName2 = "SignalName2";
  std::string FValueFormat = "##0.0";
  float FValueFrom = 0.0f;
  float FValueTo = 100.0f;
  std::string FValueUnit = "%";
};
