/*
 * Looks for two recording channels whose rates cannot be combined and words the message about
 * them. Each channel is reduced to a whole oversampling factor, the logger rate divided by its
 * own, and the factors are compared pair by pair; the first clash ends the search. Overrides stand
 * in for a channel's stored rate and recording state without changing the setting.
 */
#include "settings/OversamplingRule.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include "settings/Channel.h"

namespace {

std::string RateText(double rate) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << std::setprecision(10) << rate;
  return s.str();
}

}  // namespace

TOversamplingClash FindOversamplingClash(const TSetting& Setting, const std::vector<TRateOverride>& Overrides) {
  const TLoggerSetting& ls = Setting.LoggerSetting;
  if (!Setting.ChannelSetting || ls.SamplingRate <= 0 || ls.Memory.AnzBank <= 0 || ls.Memory.Compression == 7)
    return {};
  const double loggerRate = ls.SamplingRate;
  struct TUsed {
    const T_Channel* Channel;
    double Rate;
    long Oversampling;
    bool Overridden;
  };
  std::vector<TUsed> used;
  const T_Channels& channels = *Setting.ChannelSetting;
  for (int i = 0; i < channels.Count(); ++i) {
    const T_Channel* c = channels[i];
    if (!c) continue;
    double rate = c->Data.Status.Sampling;
    bool recording = c->SwitchedOn();
    bool overridden = false;
    // There is no break, so the last override for a channel counts.
    for (const TRateOverride& o : Overrides)
      if (o.Channel == c) {
        rate = o.Rate;
        recording = o.Recording;
        overridden = true;
      }
    // As the decompressor counts a channel: recording, at a rate above 0
    // and not above the logger's.
    if (!recording || !(rate > 0) || rate > loggerRate) continue;
    // Rounded to the nearest whole number: 1000 Hz over 300 Hz is 3.33 and counts as 3.
    used.push_back({c, rate, std::lround(loggerRate / rate), overridden});
  }
  for (std::size_t a = 0; a < used.size(); ++a)
    for (std::size_t b = a + 1; b < used.size(); ++b) {
      const long x = used[a].Oversampling, y = used[b].Oversampling;
      // One factor must divide the other. At 1000 Hz, channels at 500 and 250 Hz have 2 and 4 and
      // fit; 500 and 200 Hz have 2 and 5 and clash. Testing for zero first keeps % from dividing
      // by it.
      if (x <= 0 || y <= 0 || x % y == 0 || y % x == 0) continue;
      // When overrides are given, a clash between two channels they don't touch is passed over.
      if (!Overrides.empty() && !used[a].Overridden && !used[b].Overridden) continue;
      TOversamplingClash clash;
      clash.Found = true;
      clash.First = used[a].Channel->Data.Name.Name.str();
      clash.Second = used[b].Channel->Data.Name.Name.str();
      clash.FirstRate = used[a].Rate;
      clash.SecondRate = used[b].Rate;
      clash.LoggerRate = loggerRate;
      return clash;
    }
  return {};
}

std::string OversamplingClashText(const TOversamplingClash& Clash) {
  return "The channels \"" + Clash.First + "\" (" + RateText(Clash.FirstRate) + " Hz) and \"" + Clash.Second + "\" (" +
         RateText(Clash.SecondRate) + " Hz) cannot record together at the logger rate of " +
         RateText(Clash.LoggerRate) + " Hz: neither rate is a whole multiple of the other, and memory recorded so " +
         "could not be decompressed.\r\rChoose rates of which the faster is a whole multiple of the slower.";
}
