/*
 * Keeps the fixed facts of each instrument type in one constant table and derives decisions from
 * it. A lookup by type number yields a row, and the limit decision combines that row's limit kind
 * with entry 0 of a record. Nothing here touches a gauge; callers get a description of what to do.
 */
#include "live/InstrumentTypes.h"

#include <array>

// Rounds to the nearest multiple of 16 for positive numbers, halves upward: 23 gives 16, 24 gives
// 32. Truncation makes -20 give 0.
int SnapToGrid16(int A) { return (A + 8) / 16 * 16; }

namespace {
using S = TEntriesShown;
using L = TLimitKind;
// Rows must stay in type order without gaps, since the lookup uses type - 1 as index and never
// reads the Type field. A new type goes at the end and needs a larger array size.
const std::array<TInstrumentTypeInfo, 19> kTypes{{
    {1, "TDDAb120Meter", 1, S::One, 0, 0, L::MeterOptions, false},
    {2, "TDDAb180Meter", 1, S::One, 0, 0, L::MeterOptions, false},
    {3, "TDDAb270Meter", 1, S::One, 0, 0, L::MeterOptions, false},
    {4, "TDDAbHBar", 1, S::One, 0, 0, L::BarOverflow, false},
    {5, "TDDAbVBar", 1, S::One, 0, 0, L::BarOverflow, false},
    {6, "TDDAbHMeter", 1, S::One, 0, 0, L::MeterOptions, false},
    {7, "TDDAbVMeter", 1, S::One, 0, 0, L::MeterOptions, false},
    {8, "TDDAbThermometer", 1, S::One, 0, 0, L::LimitsOnly, false},
    {9, "TDDAbValueInd", 1, S::One, 0, 0, L::LimitsOnly, false},
    {10, "TDDDigital", 1, S::One, 0, 0, L::SectorColours, false},
    {11, "TDDDigital", 1, S::One, 0, 0, L::None, true},
    {12, "TDDAbMiniTrend", 2, S::Two, 0, 0, L::None, true},
    {13, "TDDAbOperatingPoint", 2, S::Two, 0, 0, L::None, true},
    {14, "TDDDigital", 1, S::One, 0, 0, L::None, true},
    {15, "TDDMultiHBar", 0, S::List, 399, 95, L::None, true},
    {16, "TDDDigitalClock", 0, S::None, 0, 0, L::None, true},
    {17, "TDDValueGrid", 0, S::List, 207, 95, L::None, false},
    {18, "TDDLapTimeInstrument", 0, S::One, 207, 95, L::None, true},
    {19, "TDDTrendValueGrid", 0, S::List, 255, 95, L::None, false},
}};
}  // namespace

// Callers must be ready for nullptr, which covers 0 and negative numbers as well as those past the
// table.
const TInstrumentTypeInfo* InstrumentTypeInfo(int type) {
  if (type < 1 || type > static_cast<int>(kTypes.size())) return nullptr;
  return &kTypes[static_cast<std::size_t>(type - 1)];
}

bool EntryHasSource(const TInstrumentenParameterOneChannel& e) { return e.Channel != nullptr || e.IsCalcChannel; }

TLimitDecision LimitDecisionOf(int type, const TInstrumentenParameter& params) {
  TLimitDecision d;
  const TInstrumentTypeInfo* info = InstrumentTypeInfo(type);
  // An unknown type or an empty record gives the default decision, which changes nothing.
  if (!info || params.ParamArray.empty()) return d;
  const TInstrumentenParameterOneChannel& e = params.ParamArray[0];
  // A scale of zero width has no place for limit markers.
  const bool given = e.LimitFrom != e.LimitTo && e.ValueFrom != e.ValueTo;
  switch (info->Limits) {
    case L::MeterOptions:
      if (given) {
        d.SetLimits = true;
        d.SetOverflowAndLimit = type == 3;
      } else {
        d.ClearOverflow = d.ClearLimit = true;
      }
      break;
    case L::BarOverflow:
      if (given) d.SetLimits = true;
      else d.ClearOverflow = true;
      break;
    case L::LimitsOnly:
      // Without limits no flag is set at all, unlike the meters and bars, which then clear
      // options.
      d.SetLimits = given;
      break;
    case L::SectorColours:
      d.UseSectorColours = given;
      break;
    case L::None:
      break;
  }
  // Lower and Upper are filled only together with SetLimits; for sector colours they stay 0.
  if (d.SetLimits) {
    d.Lower = e.LimitFrom;
    d.Upper = e.LimitTo;
  }
  return d;
}
