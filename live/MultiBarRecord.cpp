/*
 * Turns a channel's settings into the entry an instrument draws from: name, unit, and matching
 * digit and value ranges. The raw range comes from the resolution and goes through the calibration
 * to values; display limits, where set, go the other way, from values back to digits. Entries hold
 * a pointer to their channel, so the channels must outlive the record.
 */
#include "live/MultiBarRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"

namespace {

// Stored in an Integer: clamped, so a 32-bit channel's top digits stay a
// number instead of an overflow.
std::int32_t Clamped(double v) {
  // NaN would fail both comparisons below and reach the cast, which is undefined for it.
  if (!std::isfinite(v)) return 0;
  const double r = std::nearbyint(v);
  // Tested before the cast, which is undefined out of range: 32 bits give 4294967295, stored as
  // 2147483647.
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<std::int32_t>(r);
}

}  // namespace

std::string MultiBarFormat(int post) {
  std::string mask = "##0";
  if (post > 0) mask += "." + std::string(static_cast<std::size_t>(post), '0');
  return mask;
}

TInstrumentenParameterOneChannel MultiBarEntry(T_Channel& channel) {
  const TLoggerChannel& d = channel.Data;
  const TCalibration& cal = d.Calc.Calibration;
  TInstrumentenParameterOneChannel e;
  e.Channel = &channel;
  e.FormatStr = MultiBarFormat(d.Format.Format.Post);
  e.Name1 = "";
  e.Name2 = d.Name.Name.str();
  e.Dimension = d.Name.Dimension.str().substr(0, 6);
  // 2^|Resolution| - 1 in floating point: exact up to 53 bits, never a shift.
  const double top = std::ldexp(1.0, std::abs(d.Status.Resolution)) - 1.0;
  e.DigitsFrom = 0;
  e.DigitsTo = Clamped(top);
  const double v0 = CalibratedValue(cal, 0.0), v1 = CalibratedValue(cal, top);
  // A falling calibration gives v0 above v1; sorting keeps ValueFrom the lower one, while the
  // digits still start at 0.
  e.ValueFrom = std::min(v0, v1);
  e.ValueTo = std::max(v0, v1);
  if (d.Status.Mode & (1 << 4)) {
    e.LimitFrom = CalibratedValue(cal, d.Params.MinAlarm);
    e.LimitTo = CalibratedValue(cal, d.Params.MaxAlarm);
  }
  const double low = d.Diverse.GrenzeUnten, high = d.Diverse.GrenzeOben;
  // Equal limits mean no override. Otherwise values and digits are replaced together, so both
  // ranges describe the same span.
  if (low != high) {
    e.ValueFrom = low;
    e.ValueTo = high;
    e.DigitsFrom = Clamped(UncalibratedValue(cal, low));
    e.DigitsTo = Clamped(UncalibratedValue(cal, high));
  }
  return e;
}

TInstrumentenParameter MultiBarRecord(const std::vector<T_Channel*>& ticked) {
  TInstrumentenParameter record;
  for (T_Channel* ch : ticked) {
    if (ch) record.ParamArray.push_back(MultiBarEntry(*ch));
  }
  return record;
}

TInstrumentenParameterOneChannel LiveDisplayEntry(T_Channel& channel) {
  const TLoggerChannel& d = channel.Data;
  const TCalibration& cal = d.Calc.Calibration;
  TInstrumentenParameterOneChannel e;
  e.Channel = &channel;
  e.Name1 = d.Name.Name.str();
  e.Dimension = d.Name.Dimension.str().substr(0, 6);
  const double top = std::ldexp(1.0, std::abs(d.Status.Resolution)) - 1.0;
  e.DigitsFrom = 0;
  e.DigitsTo = Clamped(top);
  e.ValueFrom = CalibratedValue(cal, 0.0);
  e.ValueTo = CalibratedValue(cal, top);
  return e;
}
