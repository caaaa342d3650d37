/*
 * Turns the values of a logger table into a file rate, a trimmed value buffer and the texts of the
 * table window. Values are read from raw bytes, and the count used is limited to what the buffer
 * holds.
 */
#include "recorded/TableFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "settings/ChannelFunctions.h"
#include "settings/TextHelpers.h"

namespace {

// Value i of the buffer, widened to 32 bits (1 and 2 bytes unsigned).
std::int64_t ValueAt(const Kanal_Werte_Ptr& k, int i) {
  // The sign of ElementSize is ignored, and a place outside the buffer reads as 0. Bytes are
  // joined from the least significant up: 0x34, 0x12 give 4660. Four bytes of 0xFF read as -1, two
  // of them as 65535.
  const int size = std::abs(static_cast<int>(k.ElementSize));
  if (size == 0) return 0;
  const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(size);
  if (at + static_cast<std::size_t>(size) > k.Buffer.size()) return 0;
  std::uint32_t v = 0;
  for (int b = 0; b < size && b < 4; ++b) v |= static_cast<std::uint32_t>(k.Buffer[at + static_cast<std::size_t>(b)]) << (8 * b);
  if (size >= 4) return static_cast<std::int32_t>(v);
  return v;
}

}  // namespace

std::int32_t TableFileRate(const TLoggerTable& Table, std::int32_t LoggerRate) {
  if (Table.Calc.CalcRead && Table.Calc.M1 != 0) {
    // A factor of 0.01 gives 100. One so small that the result would not fit 32 bits falls back to
    // the logger's rate.
    const double r = std::nearbyint(1.0 / Table.Calc.M1);
    if (std::isfinite(r) && std::fabs(r) < 2147483647.0) return static_cast<std::int32_t>(r);
  }
  return LoggerRate;
}

int TableValueCount(const TLoggerTable& Table) {
  return std::clamp(Table.Count, 0, static_cast<std::int32_t>(KP_Count(Table.Values)));
}

Kanal_Werte_Ptr TableEntries(const TLoggerTable& Table) {
  Kanal_Werte_Ptr k = Table.Values;
  const int size = std::abs(static_cast<int>(k.ElementSize));
  const int n = TableValueCount(Table);
  // Cuts a copy, so the table keeps its full buffer: 3 laps of 4 bytes in room for 64 leave 12
  // bytes.
  k.Buffer.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(size));
  k.ByteSize = static_cast<std::int32_t>(k.Buffer.size());
  k.Count = n;
  return k;
}

std::string TableColumnTitle(int Number, int Column) {
  switch (Number) {
    case 255: return Column == 0 ? "Lap" : "Laptime";
    case 254: return Column == 0 ? "Section" : "Sectime";
    case 253: return Column == 0 ? "Off" : "Offtime";
    case 252: return Column == 0 ? "Stop" : "Stoptime";
    default: return "   ";
  }
}

std::string TableRowDuration(const TLoggerTable& Table, int Row) {
  TCalibration cal;
  cal.M1 = Table.Calc.M1;
  cal.M2 = Table.Calc.M2;
  cal.D1 = 0;
  cal.D2 = 1;
  // Without a factor one count lasts 1 / SampleRate, or 0.0025 when that rate is 0 too.
  if (cal.M1 == 0) cal.M1 = Table.Values.SampleRate != 0 ? 1.0f / static_cast<float>(Table.Values.SampleRate) : 0.0025f;
  const int n = KP_Count(Table.Values);
  auto value = [&](int i) -> std::int64_t { return i < 0 || i >= n ? 0 : ValueAt(Table.Values, i); };
  // Values 400 and 1000 give 400 for row 1 and 600 for row 2. The test on Row matters just past
  // the end, where the difference would be minus the last value.
  const std::int64_t d = Row - 1 < n ? value(Row - 1) - value(Row - 2) : 0;
  const double seconds = CalibratedValue(cal, static_cast<double>(d));
  return DurationToText(std::nearbyint(seconds * 1000.0), 2, 1000);
}
