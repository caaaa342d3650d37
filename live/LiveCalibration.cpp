/*
 * Sets channels to a value and turns sampled means into digits, in both cases choosing between the
 * fix formula and the ordinary calibration by asking the channel. A separate helper builds sort
 * keys from node texts.
 */
#include "live/LiveCalibration.h"

#include <cmath>
#include <limits>

#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"

bool SetLiveChannelValue(T_Channel& channel, double target) {
  if (channel.HasToBeCalibratedOverFixpoint())
    return AdjustFixOffset(channel, static_cast<std::int32_t>(channel.Value()), target);
  return CalibrateChannelOffset(channel, target);
}

std::int32_t CalibrationDigits(const T_Channel& channel, double mean) {
  double r = std::nearbyint(mean);
  // NaN and infinity become 0 here, so an infinite mean is not held at an end of the range.
  if (!std::isfinite(r)) r = 0;
  // Means of 32-bit channels may lie outside an Integer; they are held at its ends.
  r = std::fmax(r, static_cast<double>(std::numeric_limits<std::int32_t>::min()));
  r = std::fmin(r, static_cast<double>(std::numeric_limits<std::int32_t>::max()));
  const auto digits = static_cast<std::int32_t>(r);
  if (!channel.HasToBeCalibratedOverFixpoint()) return digits;
  return static_cast<std::int32_t>(InvertFixFormula(channel.Data, digits));
}

// "12 Oil " gives "Oil"; a text with nothing but blanks after its second character gives an empty
// key.
std::string MultiBarTextKey(const std::string& nodeText) {
  if (nodeText.size() <= 2) return {};
  const std::string rest = nodeText.substr(2);
  const auto b = rest.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = rest.find_last_not_of(" \t");
  return rest.substr(b, e - b + 1);
}
