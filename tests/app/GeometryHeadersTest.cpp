// The window placement's rectangle and the instruments' rectangle are two
// types of their own: a file of the program may use both.
#include <gtest/gtest.h>

#include <type_traits>

#include "frame/FormGeometry.h"
#include "gauges/GaugeGeometry.h"

namespace GeometryHeadersTestFile {

TEST(GeometryHeaders, BothRectanglesLiveInOneFile) {
  static_assert(!std::is_same_v<TScreenRect, TRect>);
  const TScreenRect window{10, 20, 110, 220};
  TRect gauge;
  gauge.Right = 5;
  EXPECT_EQ(window.Bottom - window.Top, 200);
  EXPECT_EQ(gauge.Width(), 5);
}

}  // namespace GeometryHeadersTestFile
