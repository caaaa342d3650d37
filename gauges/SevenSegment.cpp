/*
 * Supplies the geometry and content of a seven-segment display. A value becomes text padded to a
 * fixed number of cells, a character becomes a set of segments or dots, and the outlines give the
 * polygons for a cell of a given size. The clock function works apart from these and turns the
 * current time into what to show and whether to go on. Nothing is stored between calls.
 */
#include "gauges/SevenSegment.h"

#include <algorithm>
#include <cmath>

#include "settings/TextHelpers.h"

namespace {
// Cuts towards zero instead of rounding. The clamp comes before the cast because converting a
// double outside the int range is undefined.
int T(double x) { return std::isfinite(x) ? static_cast<int>(std::trunc(std::clamp(x, -1e9, 1e9))) : 0; }
}  // namespace

std::array<std::vector<TPoint>, 7> SevenSegmentOutlines(int qi, int hi) {
  const double q = qi, h = hi;
  std::array<std::vector<TPoint>, 7> s;
  // The outlines run clockwise from the top bar, with the middle bar last. Offsets of one or two
  // pixels keep neighbours apart: for a 40 by 66 cell the top bar ends at (35, 6) and the upper
  // right one begins at (36, 7).
  s[0] = {{T(q / 10) + 1, T(h / 11)}, {T(q - q / 10) - 1, T(h / 11)}, {T(q - q / 3.33) - 1, T(h / 5.5)},
          {T(q / 3.33) + 1, T(h / 5.5)}};
  s[1] = {{T(q - q / 10), T(h / 11) + 1}, {T(q - q / 10), T(h / 2) - 1}, {T(q - q / 3.33) + 1, T(h / 2 - h / 22) - 1},
          {T(q - q / 3.33) + 1, T(h / 5.5) + 1}};
  s[2] = {{T(q - q / 10), T(h - h / 11) - 1}, {T(q - q / 10), T(h - h / 2) + 1},
          {T(q - q / 3.33) + 1, T(h - h / 2 + h / 22) + 1}, {T(q - q / 3.33) + 1, T(h - h / 5.5) - 1}};
  s[3] = {{T(q / 10) + 1, T(h - h / 11)}, {T(q - q / 10) - 1, T(h - h / 11)}, {T(q - q / 3.33) - 1, T(h - h / 5.5)},
          {T(q / 3.33) + 1, T(h - h / 5.5)}};
  s[4] = {{T(q / 10), T(h - h / 11) - 1}, {T(q / 10), T(h - h / 2) + 1}, {T(q / 3.33) - 1, T(h - h / 2 + h / 22) + 1},
          {T(q / 3.33) - 1, T(h - h / 5.5) - 1}};
  s[5] = {{T(q / 10), T(h / 11) + 1}, {T(q / 10), T(h / 2) - 1}, {T(q / 3.33) - 1, T(h / 2 - h / 22) - 1},
          {T(q / 3.33) - 1, T(h / 5.5) + 1}};
  s[6] = {{T(q / 10) + 2, T(h / 2)},           {T(q / 3.33) + 1, T(h / 2 - h / 22)},
          {T(q - q / 3.33) - 1, T(h / 2 - h / 22)}, {T(q - q / 10) - 2, T(h / 2)},
          {T(q - q / 3.33) - 1, T(h / 2 + h / 22)}, {T(q / 3.33) + 1, T(h / 2 + h / 22)}};
  return s;
}

TCharSegments SegmentsOf(char c) {
  switch (c) {
    case '0': return {segA | segB | segC | segD | segE | segF};
    case '1': return {segB | segC};
    case '2': return {segA | segB | segD | segE | segG};
    case '3': return {segA | segB | segC | segD | segG};
    case '4': return {segB | segC | segF | segG};
    case '5': return {segA | segC | segD | segF | segG};
    case '6': return {segA | segC | segD | segE | segF | segG};
    case '7': return {segA | segB | segC};
    case '8': return {segA | segB | segC | segD | segE | segF | segG};
    case '9': return {segA | segB | segC | segD | segF | segG};
    case 'A': case 'a': return {segA | segB | segC | segE | segF | segG};
    case 'B': case 'b': return {segC | segD | segE | segF | segG};
    case 'C': case 'c': return {segA | segD | segE | segF};
    case 'D': case 'd': return {segB | segC | segD | segE | segG};
    case 'E': case 'e': return {segA | segD | segE | segF | segG};
    case 'F': case 'f': return {segA | segE | segF | segG};
    case '-': return {segG};
    case '.': case ',': return {0, true, false};
    case ':': return {0, true, true};
    // The underscore that DigitalValueText pads with has no case of its own and ends here.
    default: return {};
  }
}

TRect DotRect(int q, int h, bool upper) {
  const int r = std::min(q / 8, h / 8);
  const double hd = h;
  // The upper dot takes the height band of the middle bar: with h = 66 it runs from 30 to 36.
  if (upper) return TRect{q / 2 - r, T(hd / 2 - hd / 22), q / 2 + r, T(hd / 2 + hd / 22)};
  return TRect{q / 2 - r, T(hd - hd / 11), q / 2 + r, T(hd - hd / 5.5)};
}

int DigitalCellCount(const std::string& valueFormat, float valueTo) {
  // The formatted end value sets the width, and its decimal point takes a cell too: 100.0 needs
  // five.
  return static_cast<int>(FormatFloat(valueFormat, valueTo).size());
}

std::string DigitalValueText(TDigitalMode mode, float value, std::int32_t digit, const std::string& valueFormat,
                             float valueTo) {
  std::string text;
  switch (mode) {
    case TDigitalMode::dmFloat: text = FormatFloat(valueFormat, value); break;
    case TDigitalMode::dmDigit: text = std::to_string(digit); break;
    case TDigitalMode::dmHex: text = IntToHexText(digit, 4); break;
  }
  const std::size_t n = static_cast<std::size_t>(DigitalCellCount(valueFormat, valueTo));
  // Pads on the left so digits stay right-aligned: 7.5 in five cells becomes __7.5. Longer text is
  // not cut, so it can exceed the cell count.
  if (text.size() < n) text.insert(0, n - text.size(), '_');
  return text;
}

TClockStep DigitalClockStep(TClockMode mode, double now, double startTime, double alarmTime, bool absoluteTime,
                            bool continuous) {
  TClockStep s;
  // A span counts from the start; a negative one (the countdown's) by its size.
  const double target = absoluteTime ? std::fabs(alarmTime) : startTime + std::fabs(alarmTime);
  switch (mode) {
    case TClockMode::cmClock:
      s.Show = true;
      s.Shown = now;
      s.RunOn = true;
      break;
    case TClockMode::cmCountDown:
    case TClockMode::cmAlarm: {
      s.Show = true;
      // With a start of 100 and an alarm time of -5 the target is 105; at 103 the countdown shows
      // 2 and a relative alarm shows 3. Past the target the countdown stays at 0, while the alarm
      // time keeps growing.
      if (mode == TClockMode::cmCountDown) s.Shown = std::max(0.0, target - now);
      else s.Shown = absoluteTime ? now : now - startTime;
      // Reaching the target exactly already counts as over in both modes.
      const bool over = mode == TClockMode::cmCountDown ? target <= now : now >= target;
      if (over) {
        // Once over, the clock runs on only in continuous mode, and then a restart is requested as
        // well.
        s.RunOn = continuous;
        s.Restart = continuous;
      } else {
        s.RunOn = true;
      }
      break;
    }
    case TClockMode::cmLapTime:
      // Lap time returns the step with its default values.
      break;
  }
  return s;
}
