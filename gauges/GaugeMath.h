#pragma once
// Number helpers of the instruments: decimal logarithms and decades, and
// the one way a computed value becomes an integer (halves to even, and a
// fallback instead of undefined arithmetic for a value that is not finite or
// does not fit).
#include <cmath>
#include <cstdint>
#include <limits>

double Log10Of(double x);
double PowerOf(double exponent, double base);
// 10 raised to k = Round(log10(x)) (x ≤ 0 taken as 1); k in `exponent`.
double RoundToDecade(double x, int& exponent);
inline double RoundToDecade(double x) {
  int e = 0;
  return RoundToDecade(x, e);
}

// Round(x) halves to even when it is finite and fits an Integer; otherwise
// `fallback`.
inline std::int32_t RoundOr(double x, std::int32_t fallback) {
  if (!std::isfinite(x)) return fallback;
  const double r = std::nearbyint(x);
  if (r < -2147483648.0 || r > 2147483647.0) return fallback;
  return static_cast<std::int32_t>(r);
}
// The same for raw digits, which are wide (a 32-bit channel's 2^32).
inline std::int64_t RoundOrWide(double x, std::int64_t fallback) {
  if (!std::isfinite(x)) return fallback;
  const double r = std::nearbyint(x);
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return fallback;
  return static_cast<std::int64_t>(r);
}
