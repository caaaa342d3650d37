#pragma once
// The seven-segment digits without drawing: the segment outlines of a cell,
// the segments each character lights, and the texts the display and the
// clock show.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gauges/GaugeGeometry.h"

enum TSegment : std::uint8_t { segA = 1, segB = 2, segC = 4, segD = 8, segE = 16, segF = 32, segG = 64 };

// Outlines of the segments A … G of a cell q wide and h high, in cell
// coordinates (every coordinate truncated toward zero).
std::array<std::vector<TPoint>, 7> SevenSegmentOutlines(int q, int h);

struct TCharSegments {
  std::uint8_t Segments = 0;
  bool Dot = false;    // "." and ","
  bool Colon = false;  // ":": a second dot
};
// "_", blank and any character without a pattern leave the cell empty.
TCharSegments SegmentsOf(char c);
// The dots of a cell: the lower one, and the upper one of a colon.
TRect DotRect(int q, int h, bool upper);

enum class TDigitalMode { dmFloat, dmDigit, dmHex };
// The cell count: the length of ValueTo in the value format.
int DigitalCellCount(const std::string& valueFormat, float valueTo);
// The text of a value by mode, padded on the left with "_" to the cell
// count (a longer text is cut at the right when drawn).
std::string DigitalValueText(TDigitalMode mode, float value, std::int32_t digit, const std::string& valueFormat,
                             float valueTo);

enum class TClockMode { cmClock, cmCountDown, cmAlarm, cmLapTime };

// One tick of the clock: what it shows (a date-time for the format), whether
// it shows anything, and whether its timer runs on.
struct TClockStep {
  bool Show = false;
  double Shown = 0;
  bool RunOn = false;
  bool Restart = false;  // StartTime := now
};
TClockStep DigitalClockStep(TClockMode mode, double now, double startTime, double alarmTime, bool absoluteTime,
                            bool continuous);
