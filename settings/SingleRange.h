#pragma once
// Values become Singles in many places (table outputs, channel values, map
// cells). A double beyond the range of a Single becomes an infinity of its
// sign, as the hardware would give it; a plain conversion would be undefined.
#include <limits>

inline float SaturateToSingle(double v) {
  constexpr double max = std::numeric_limits<float>::max();
  if (v > max) return std::numeric_limits<float>::infinity();
  if (v < -max) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}
