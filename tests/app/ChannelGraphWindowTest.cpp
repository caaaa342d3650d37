// The channel graph window drawn offscreen: a calibrated 12-bit channel is
// a red line through the points its calibration gives.
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <gtest/gtest.h>

#include "editors/channel/ChannelGraph.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "tests/support/TestSupport.h"

namespace ChannelGraphWindowTestFile {


// Searches the 7 by 7 square centred on p, so antialiasing and rounding of up to three pixels
// cannot miss the line. Positions outside the image are skipped, which makes a point far outside
// it come back false.
bool RedNear(const QImage& image, QPoint p) {
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const QPoint q = p + QPoint(dx, dy);
      if (!image.rect().contains(q)) continue;
      const QColor c = image.pixelColor(q);
      // White and light grey fail the green and blue limits and black fails the red one, so axes,
      // grid and background do not count.
      if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
    }
  return false;
}

TEST(ChannelGraphWindow, CalibratedTwelveBitChannelIsARedLine) {
  T_Channel ch;
  ch.Data.Status.Resolution = 12;
  ch.Data.Calc.Calibration = {0.1f, -50.0f, 0, 1};  // -50 .. 359.5
  ch.Data.Name.Name = "Pressure";
  ch.Data.Name.Dimension = "bar";
  TFChannelGraph form;
  form.resize(640, 480);
  form.SetData(ch);
  // One point per digit: 12 bits give 0 to 4095.
  EXPECT_EQ(form.Series()->count(), 4096);
  EXPECT_EQ(form.ChartItem()->title(), "Pressure");
  auto* view = qobject_cast<QChartView*>(form.centralWidget());
  ASSERT_NE(view, nullptr);
  const QImage image = view->grab().toImage();
  for (int d : {200, 1000, 2048, 3000, 3900}) {
    // The expected height comes from the calibration, not from the drawn series: digit 2048 gives
    // 2048 * 0.1 - 50 = 154.8.
    const QPointF value(d, GetChannelValueOfDigits(&ch, d));
    const QPointF scene = form.ChartItem()->mapToScene(form.ChartItem()->mapToPosition(value, form.Series()));
    // The grabbed image counts device pixels, the view logical ones: at a ratio of 2 the point
    // 100,50 is found at 200,100.
    const QPoint pixel = view->mapFromScene(scene) * view->devicePixelRatioF();
    EXPECT_TRUE(RedNear(image, pixel)) << "digit " << d << " at " << pixel.x() << "," << pixel.y();
  }
  // Far from the line (top left of the plot for a rising line) nothing is red.
  const QRectF plot = form.ChartItem()->plotArea();
  const QPoint corner = view->mapFromScene(form.ChartItem()->mapToScene(plot.topLeft() + QPointF(20, 20)));
  EXPECT_FALSE(RedNear(image, corner));
}

TEST(ChannelGraphWindow, AStoredSizeSurvivesReopening) {
  // Declared outside the block so that both windows use the same home; the second one could not
  // find the stored size otherwise.
  testsupport::TempHome home;
  {
    TFChannelGraph form;
    EXPECT_EQ(form.width(), 600) << "nothing stored: the designed size";
    EXPECT_EQ(form.height(), 400);
    form.setGeometry(20, 30, 520, 330);
    form.show();
  }  // destroyed: the geometry is stored
  TFChannelGraph again;
  EXPECT_EQ(again.width(), 520);
  EXPECT_EQ(again.height(), 330);
}

}  // namespace ChannelGraphWindowTestFile
