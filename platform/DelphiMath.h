#pragma once
// Rounding and truncation as the system's number rules want them: Round
// takes halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), Trunc
// cuts towards zero. A value that does not fit the target type (or is NaN or
// infinite) throws std::range_error instead of wrapping around.
#include <cmath>
#include <concepts>
#include <limits>
#include <stdexcept>
#include <string>

namespace platform {

namespace delphi_math_detail {
[[noreturn]] void ThrowOutOfRange(const char* what, double value);

// Whether the whole number `x` lies within T; exact for 64-bit types, where
// the limits themselves are not all representable as doubles.
template <std::integral T>
bool FitsIn(double x) {
  if (!std::isfinite(x)) return false;
  // 2^digits is exact in double; T's range is [-2^digits, 2^digits) for
  // signed and [0, 2^digits) for unsigned types.
  const double bound = std::ldexp(1.0, std::numeric_limits<T>::digits);
  const double low = std::is_signed_v<T> ? -bound : 0.0;
  return x >= low && x < bound;
}
}  // namespace delphi_math_detail

// Nearest whole number, halves to even; std::range_error outside T.
template <std::integral T = long long>
T CheckedRound(double value) {
  // nearbyint follows the current rounding mode, which is to-nearest-even
  // unless someone changed it; the system never does.
  const double r = std::nearbyint(value);
  if (!delphi_math_detail::FitsIn<T>(r)) delphi_math_detail::ThrowOutOfRange("Round", value);
  return static_cast<T>(r);
}

// Whole part towards zero; std::range_error outside T.
template <std::integral T = long long>
T CheckedTrunc(double value) {
  const double t = std::trunc(value);
  if (!delphi_math_detail::FitsIn<T>(t)) delphi_math_detail::ThrowOutOfRange("Trunc", value);
  return static_cast<T>(t);
}

// Round and Trunc into a 64-bit integer, as the system's Round and Trunc.
inline long long DelphiRound(double value) { return CheckedRound<long long>(value); }
inline long long DelphiTrunc(double value) { return CheckedTrunc<long long>(value); }

}  // namespace platform
