/*
 * Keeps a signal's spans and conversion factors in step with its two ranges, raw digits and
 * physical values. A value setter that accepts a new end calls Change, which recomputes the
 * derived fields before handing the notification to the base class, so the numbers already match
 * when it goes out. GetPPT then uses those factors to express a value in thousandths of the value
 * span.
 */
#include "gauges/SignalSettings.h"

#include <cmath>

#include "gauges/GaugeMath.h"

void TSignalSettings::SetValueFrom(float v) {
  if (v == FValueFrom || v == FValueTo) return;
  FValueFrom = v == 0 ? 1e-6f : v;
  if (LogScale) FValueFrom = static_cast<float>(RoundToDecade(FValueFrom));
  Change();
}

void TSignalSettings::SetValueTo(float v) {
  if (v == FValueFrom || v == FValueTo) return;
  FValueTo = v;
  if (LogScale) FValueTo = static_cast<float>(RoundToDecade(FValueTo));
  Change();
}

void TSignalSettings::Recompute() {
  const double vf = FValueFrom, vt = FValueTo;
  // By cases of sign; a range from a non-negative start down to a
  // non-positive end keeps the previous span.
  if (vf < 0 && vt < 0) TotalValue = static_cast<float>(std::fabs(vf) - std::fabs(vt));
  else if (vf < 0 && vt >= 0) TotalValue = static_cast<float>(std::fabs(vt) + std::fabs(vf));
  else if (vf >= 0 && vt > 0) TotalValue = static_cast<float>(std::fabs(vt) - std::fabs(vf));

  // The same cases on the digits: each computed case is DigitalTo −
  // DigitalFrom; a span beyond the digits' range keeps the previous one.
  std::int64_t total = 0;
  if (!(FDigitalFrom >= 0 && FDigitalTo <= 0) && !__builtin_sub_overflow(FDigitalTo, FDigitalFrom, &total))
    TotalDigit = total;

  // A span of zero or less leaves the factors that divide by it as they were. Values -20 to 80
  // over digits 0 to 1000 give spans of 100 and 1000, so ValuePerDigit is 0.1 while DigitPerValue
  // and PPTPerValue are both 10.
  if (TotalDigit > 0) ValuePerDigit = static_cast<float>(static_cast<double>(TotalValue) / TotalDigit);
  if (TotalValue > 0) {
    DigitPerValue = static_cast<float>(TotalDigit / static_cast<double>(TotalValue));
    PPTPerValue = static_cast<float>(1000.0 / TotalValue);
    ValueSizeStr = AbGetValueFormat(FValueFormat);
  }
}

void TSignalSettings::Change() {
  Recompute();
  TAbPersistent::Change();
}

std::int32_t TSignalSettings::GetPPT(float Value) {
  // PPTPerValue starts at 0 and StoreValueRange does not recompute, so the factors can still be
  // unset here and are filled in from TotalValue on first use.
  if (PPTPerValue == 0 && TotalValue != 0) {
    DigitPerValue = static_cast<float>(TotalDigit / static_cast<double>(TotalValue));
    PPTPerValue = static_cast<float>(1000.0 / TotalValue);
  }
  return RoundOr((static_cast<double>(Value) - FValueFrom) * PPTPerValue, 0);
}

std::string TSignalSettings::AbGetValueFormat(const std::string& FormatStr) {
  const std::size_t p = FormatStr.find(';');
  if (p == std::string::npos) return FormatStr;
  std::string first = FormatStr.substr(0, p);
  std::string rest = FormatStr.substr(p + 1);
  return first.size() > rest.size() ? first : rest;
}

void TSignalSettings::AssignFrom(const TSignalSettings& s) {
  SetDigitalFrom(s.FDigitalFrom);
  SetDigitalTo(s.FDigitalTo);
  SetName1(s.FName1);
  SetName2(s.FName2);
  SetValueFormat(s.FValueFormat);
  SetValueFrom(s.FValueFrom);
  SetValueTo(s.FValueTo);
  SetValueUnit(s.FValueUnit);
}
