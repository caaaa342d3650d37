/*
 * Copies entries of a parameter record into a gauge's settings through their setters. Each entry
 * goes through one helper, which leaves the two scale ends to SetSignalRange because their write
 * order matters. Sector bounds are worked out separately from the entry's limits and then written
 * one by one. An empty record changes nothing.
 */
#include "live/InstrumentParams.h"

#include <cmath>
#include <limits>
#include <optional>

#include "gauges/SectorSettings.h"
#include "gauges/SignalSettings.h"

namespace {
// Position of v on the scale in thousandths: 30 on 0…120 gives 250. Nothing is clamped, so 150 on
// that scale gives 1250. A falling scale works too: 30 on 120…0 gives 750.
std::optional<int> PerMille(double v, double from, double to) {
  if (from == to) return std::nullopt;
  const double r = std::nearbyint((v - from) * 1000.0 / (to - from));
  // Tested before the cast, because converting a double outside int's range is undefined.
  if (!std::isfinite(r) || r < std::numeric_limits<int>::min() + 1.0 || r > std::numeric_limits<int>::max() - 1.0)
    return std::nullopt;
  return static_cast<int>(r);
}

void ApplyEntry(TSignalSettings& s, const TInstrumentenParameterOneChannel& e, bool names) {
  s.SetValueFormat(e.FormatStr.str());
  s.SetName1(names ? e.Name1.str() : std::string());
  s.SetName2(names ? e.Name2.str() : std::string());
  SetSignalRange(s, e.ValueFrom, e.ValueTo);
  s.SetDigitalFrom(e.DigitsFrom);
  s.SetDigitalTo(e.DigitsTo);
  s.SetValueUnit(e.Dimension.str());
}
}  // namespace

void SetSignalRange(TSignalSettings& signal, double from, double to) {
  const float f = static_cast<float>(from), t = static_cast<float>(to);
  // With 0…100 set and 100…200 wanted, writing 100 as the lower end first would be ignored. The
  // upper end is parked at 401 (1 + 100 + 200 + 0 + 100), then 100 and 200 are both accepted.
  if (f != t && (f == signal.ValueTo() || t == signal.ValueFrom())) {
    // The upper end first goes where none of the four values is, so that
    // neither write below is refused.
    float away = 1.0f;
    for (float v : {f, t, signal.ValueFrom(), signal.ValueTo()}) away += std::fabs(v);
    if (!std::isfinite(away)) away = 1.5f;
    for (float v : {f, t, signal.ValueFrom()})
      if (away == v) away = -away - 1.0f;
    signal.SetValueTo(away);
  }
  signal.SetValueFrom(f);
  signal.SetValueTo(t);
}

TSectorBounds SectorsOfEntry(const TInstrumentenParameterOneChannel& e) {
  TSectorBounds b;
  if (e.LimitFrom == e.LimitTo) return b;
  const auto lo = PerMille(e.LimitFrom, e.ValueFrom, e.ValueTo);
  const auto hi = PerMille(e.LimitTo, e.ValueFrom, e.ValueTo);
  if (!lo || !hi) return b;
  // Both limits belong to the outer sectors: 20 and 80 on 0…100 give 0…200, 201…799 and 800…1000.
  b.Sector1From = 0;
  b.Sector1To = *lo;
  b.Sector2From = *lo + 1;
  b.Sector2To = *hi - 1;
  b.Sector3From = *hi;
  b.Sector3To = 1000;
  return b;
}

void ApplyParamsToSettings(TSignalSettings& signal, TSectorSettings* sectors, const TInstrumentenParameter& params) {
  if (params.ParamArray.empty()) return;
  const TInstrumentenParameterOneChannel& e = params.ParamArray[0];
  ApplyEntry(signal, e, params.DrawNames);
  // Runs after ApplyEntry so that the text replaces its captions, even when DrawNames is off.
  if (!e.Channel && !e.IsCalcChannel) {
    // The gauge names the missing channel.
    signal.SetName1(std::string());
    signal.SetName2(MissingChannelText(e));
  }
  if (!sectors) return;
  // Written without limits too, so the default bounds replace sectors left from an earlier record.
  const TSectorBounds b = SectorsOfEntry(e);
  sectors->SetSector1From(b.Sector1From);
  sectors->SetSector1To(b.Sector1To);
  sectors->SetSector2From(b.Sector2From);
  sectors->SetSector2To(b.Sector2To);
  sectors->SetSector3From(b.Sector3From);
  sectors->SetSector3To(b.Sector3To);
}

void ApplyParamsToTwoSignals(TSignalSettings& signal1, TSignalSettings& signal2, const TInstrumentenParameter& params) {
  if (params.ParamArray.empty()) return;
  ApplyEntry(signal1, params.ParamArray[0], true);
  // With a single entry the second signal keeps its settings.
  if (params.ParamArray.size() >= 2) ApplyEntry(signal2, params.ParamArray[1], true);
}
