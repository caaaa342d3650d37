#pragma once
// A parameter record into a gauge's signal and sector settings: the value
// format, captions, scale, digits and unit of an entry, and the three
// sectors its limits make on the scale (in per mille).
#include "gauges/InstrumentParameter.h"

class TSignalSettings;
class TSectorSettings;

struct TSectorBounds {
  int Sector1From = 0, Sector1To = 0, Sector2From = 0, Sector2To = 1000, Sector3From = 1000, Sector3To = 1000;
  bool operator==(const TSectorBounds&) const = default;
};

// The sectors of an entry: below the lower limit, between, above the upper
// one. Equal limits, a scale of zero width or positions that cannot be
// computed give 0…0, 0…1000, 1000…1000.
TSectorBounds SectorsOfEntry(const TInstrumentenParameterOneChannel& e);

// Entry 0 into one signal setting (and the sector setting when given);
// nothing for an empty record.
void ApplyParamsToSettings(TSignalSettings& signal, TSectorSettings* sectors, const TInstrumentenParameter& params);
// Entries 0 and 1 into two signal settings, the names whatever DrawNames says.
void ApplyParamsToTwoSignals(TSignalSettings& signal1, TSignalSettings& signal2, const TInstrumentenParameter& params);

// Both ends of a scale, in an order the signal setting accepts (it ignores
// an end equal to the other end as it stands).
void SetSignalRange(TSignalSettings& signal, double from, double to);
