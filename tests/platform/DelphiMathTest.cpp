/*
 * Pins how doubles are turned into integers: rounding takes halves to the even neighbour,
 * truncation drops the fraction. The checked forms raise range_error when the converted result
 * does not fit the target type, so it is the result and not the input that is measured against the
 * limits.
 */
#include "platform/DelphiMath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace DelphiMathTestFile {

using namespace platform;

TEST(DelphiMath, RoundTakesHalvesToEven) {
  // 1e15 + 0.5 is still held exactly by a double, so it is a true half and goes to the even 1e15.
  const struct { double in; long long out; } cases[] = {
      {0.5, 0},  {1.5, 2},   {2.5, 2},   {3.5, 4},     {-0.5, 0}, {-1.5, -2},
      {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {1e15 + 0.5, 1000000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(DelphiRound(c.in), c.out) << c.in;
}

TEST(DelphiMath, TruncCutsTowardsZero) {
  EXPECT_EQ(DelphiTrunc(2.9), 2);
  EXPECT_EQ(DelphiTrunc(-2.9), -2);
  EXPECT_EQ(CheckedTrunc<std::uint8_t>(255.99), 255);
  EXPECT_EQ(CheckedTrunc<std::int8_t>(-128.7), -128);  // whole part -128 still fits
}

TEST(DelphiMath, OutOfRangeThrowsInsteadOfWrapping) {
  EXPECT_THROW(CheckedTrunc<std::uint8_t>(256.0), std::range_error);
  EXPECT_THROW(CheckedTrunc<std::uint8_t>(-1.0), std::range_error);
  EXPECT_NO_THROW(CheckedTrunc<std::uint8_t>(-0.9));  // whole part 0
  EXPECT_THROW(CheckedRound<std::int16_t>(32767.5), std::range_error);  // rounds to 32768
  EXPECT_EQ(CheckedRound<std::int16_t>(-32768.5), -32768);             // half to even stays in range
  EXPECT_EQ(CheckedRound<std::int32_t>(2147483647.4), 2147483647);
  EXPECT_THROW(CheckedRound<std::int32_t>(2147483648.0), std::range_error);
  EXPECT_EQ(CheckedTrunc<std::uint32_t>(4294967295.0), 4294967295u);
  EXPECT_THROW(CheckedTrunc<std::uint32_t>(4294967296.0), std::range_error);
  // -2^63 is exactly the smallest int64 and passes. No double equals 2^63 - 1, so 2^63 is the
  // first value above the range.
  EXPECT_EQ(CheckedTrunc<std::int64_t>(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
  EXPECT_THROW(DelphiTrunc(9223372036854775808.0), std::range_error);  // 2^63
  EXPECT_THROW(DelphiRound(std::numeric_limits<double>::quiet_NaN()), std::range_error);
  EXPECT_THROW(DelphiRound(std::numeric_limits<double>::infinity()), std::range_error);
}

}  // namespace DelphiMathTestFile
