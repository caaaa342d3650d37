// The window placement's rectangle, the instruments' rectangle and the
// instrument dialogs' rectangle are types of their own: a file of the
// program may use all of them, and one program links them all.
#include <gtest/gtest.h>

#include <type_traits>

#include "frame/FormGeometry.h"
#include "gauges/GaugeGeometry.h"
#include "live/InstrumentDialogs.h"

namespace GeometryHeadersTestFile {

TEST(GeometryHeaders, TheRectanglesLiveInOneFile) {
  static_assert(!std::is_same_v<TScreenRect, TRect>);
  static_assert(!std::is_same_v<TScreenRect, TDialogRect>);
  const TScreenRect window{10, 20, 110, 220};
  TRect gauge;
  gauge.Right = 5;
  // Left, top, width, height: not right and bottom as the window's.
  const TDialogRect dialog = PlaceInstrumentDialog(10, 20, 0, 0, 100, 200, {0, 0, 800, 600}, {0, 0, 800, 560},
                                                   {0, 0, 800, 600});
  EXPECT_EQ(window.Bottom - window.Top, 200);
  EXPECT_EQ(gauge.Width(), 5);
  EXPECT_EQ(dialog, (TDialogRect{10, 20, 100, 200}));
}

}  // namespace GeometryHeadersTestFile
