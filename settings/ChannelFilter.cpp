/*
 * Averages the last raw values of a channel. SetNewValue writes into a ring and sums its filled
 * slots afresh each time; AktValue cuts the rounded mean back to the channel's bits.
 */
#include "settings/ChannelFilter.h"

#include <cmath>

TChannelFilter::TChannelFilter(std::int32_t aChannelResolution, bool aDigitsAreSigned, std::int32_t FilterDepth)
    : FilterTiefe(FilterDepth > 0 ? FilterDepth : 0),
      TiefeMinusEins(FilterDepth - 1),
      FilterArray(static_cast<std::size_t>(FilterDepth > 0 ? FilterDepth : 0), 0u),
      ChannelResolution(aChannelResolution),
      DigitsAreSigned(aDigitsAreSigned) {}

void TChannelFilter::SetNewValue(std::uint32_t v) {
  // A filter without depth has nothing to average; the value is dropped as
  // an arithmetic failure would be.
  if (FilterTiefe < 1) return;
  if (WerteGelesen < FilterTiefe) ++WerteGelesen;
  FilterArray[Index] = v;
  Index = (Index + 1) % FilterTiefe;
  const bool extend = DigitsAreSigned && ChannelResolution >= 1 && ChannelResolution <= 32;
  std::int64_t sum = 0;
  // Until the ring is full, the filled slots are exactly the first WerteGelesen ones, so empty
  // slots do not pull the mean down.
  for (std::int32_t i = 0; i < WerteGelesen; ++i) {
    std::int64_t e = FilterArray[i];
    // Extends the sign from the channel's top bit: at 12 bits 0xFFF counts as -1, so its mean with
    // 3 is 1 and not 2049.
    if (extend && ((e >> (ChannelResolution - 1)) & 1)) e |= ~((std::int64_t{1} << (ChannelResolution - 1)) - 1);
    sum += e;
  }
  Wert = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(sum) / WerteGelesen));
}

std::uint32_t TChannelFilter::AktValue() const {
  if (ChannelResolution <= 0) return 0;
  if (ChannelResolution >= 32) return static_cast<std::uint32_t>(Wert);
  return static_cast<std::uint32_t>(Wert) & ((std::uint32_t{1} << ChannelResolution) - 1);
}
