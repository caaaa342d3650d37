#pragma once
// The nineteen dashboard instrument types: which gauge each one is, how many
// entries its record holds at creation and shows, its fixed default size,
// and how a record's limits reach its options. The type number is also the
// section's type in a board file and the tag of the board's insert button.
#include <cstdint>
#include <string>

#include "gauges/InstrumentParameter.h"

// (A + 8) div 16 × 16, the division truncating toward zero.
int SnapToGrid16(int A);

enum class TEntriesShown { None, One, Two, List };

// What a record's limits do to the gauge's options.
enum class TLimitKind {
  MeterOptions,    // round and linear meters: limits set, or opOverflow and opLimit cleared
  BarOverflow,     // bars: limits set, or opOverflow cleared
  LimitsOnly,      // thermometer, value indicator: limits set, no option changed
  SectorColours,   // 7-segment float display: opUseSectorCol and the sector colours
  None,            // no limits at all
};

struct TInstrumentTypeInfo {
  int Type = 0;
  const char* ClassName = "";
  int EntriesAtCreation = 0;
  TEntriesShown Shows = TEntriesShown::None;
  // The size the factory gives before the caller places it; 0 × 0 where the
  // gauge's own default size is snapped instead.
  int Width = 0, Height = 0;
  TLimitKind Limits = TLimitKind::None;
  // The refresh reads channel values only (no calculation lines).
  bool ChannelsOnly = false;
};

// The row of a type (1 … 19), or nullptr for any other number.
const TInstrumentTypeInfo* InstrumentTypeInfo(int type);

// The entry shows something: it has a channel or is a calculation line.
bool EntryHasSource(const TInstrumentenParameterOneChannel& e);

// What the single-channel factory does with the limits of entry 0.
struct TLimitDecision {
  bool SetLimits = false;  // LimitLower := Lower, LimitUpper := Upper
  double Lower = 0, Upper = 0;
  bool SetOverflowAndLimit = false;    // the 270° meter with limits
  bool ClearOverflow = false;
  bool ClearLimit = false;
  bool UseSectorColours = false;       // type 10 with limits
};
// Limits count as given when LimitFrom ≠ LimitTo on a scale of non-zero width.
TLimitDecision LimitDecisionOf(int type, const TInstrumentenParameter& params);
