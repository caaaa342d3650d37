#pragma once
// What a round meter decides without drawing: the pointer's angle for a
// scale position, the pies of its sector ring, its min/max marks, when it
// blinks and in which colour, and its value text.
#include <cstdint>
#include <string>
#include <vector>

#include "gauges/GaugeColor.h"
#include "gauges/GaugeGeometry.h"
#include "gauges/SectorSettings.h"

// The round meters' options (their own names: the bars have an opUnit too).
struct TRMeterOption {
  enum : std::uint8_t {
    opBevelInner = 1 << 0,
    opBevelOuter = 1 << 1,
    opName1 = 1 << 2,
    opName2 = 1 << 3,
    opOverflow = 1 << 4,
    opLimit = 1 << 5,
    opSector = 1 << 6,
    opUnit = 1 << 7,
  };
};
using TRMeterOptions = std::uint8_t;
constexpr TRMeterOptions kAllRMeterOptions = 0xFF;

enum class TMeterType { Ab360Meter, Ab270Meter, Ab180Meter, Ab120Meter };

// Degrees clockwise from 12 o'clock for a scale position.
double RMeterPointerAngle(int startAngle, int rotAngle, int ppt);

struct TSectorPie {
  int Sector = 0;  // 1 … 3
  TColor Color = clBlack;
  double AlphaFrom = 0;
  double Alpha = 0;
};
// The pies of the sectors that are painted: span above 4, To above 0 and
// From below 1000; a negative From starts at the scale's start.
std::vector<TSectorPie> RMeterSectorPies(const TSectorSettings& s, int startAngle, int rotAngle);

// The min (or max) mark at rest: (px, sl1 + a), (px, 1), (px ∓ a, 1) with
// a = Round(sl1 × 0.6), pointing to 12 o'clock.
std::vector<TPoint> RMeterMarkTriangle(int px, int sl1, bool maxMark);

// Whether the pointer blinks: an overflow with opOverflow or a limit
// violation with opLimit (PPT unclamped).
bool RMeterFlashing(TRMeterOptions options, int ppt, bool lowerLimit, bool upperLimit);
// The colour of a flash phase.
inline TColor RMeterFlashColor(std::int32_t lParam, TColor alarm0, TColor alarm1) {
  return lParam != 0 ? alarm1 : alarm0;
}

// The value text: the signal's format with every "0" turned into "#", as a
// picture mask, trimmed.
std::string RMeterValueText(const std::string& valueFormat, double value);
