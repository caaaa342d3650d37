#pragma once
// Moving average over the last raw values of a channel, used to steady the
// digits shown while calibrating.
#include <cstdint>
#include <vector>

class TChannelFilter {
public:
  TChannelFilter(std::int32_t aChannelResolution, bool aDigitsAreSigned, std::int32_t FilterDepth);

  void SetNewValue(std::uint32_t v);
  // The current average, masked to the channel's resolution.
  std::uint32_t AktValue() const;

  std::int32_t WerteGelesen = 0;  // values received so far, at most the depth
  std::int32_t FilterTiefe = 0;
  std::int32_t TiefeMinusEins = 0;
  std::int64_t Wert = 0;
  std::vector<std::uint32_t> FilterArray;
  std::int32_t Index = 0;
  std::int32_t ChannelResolution = 0;
  bool DigitsAreSigned = false;
};
