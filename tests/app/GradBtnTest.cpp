/*
 * Checks the gradient button by painting it into an image and reading single pixels, and by
 * sending it mouse events. Expected colours come mostly from GradientStep, which is first checked
 * against fixed numbers, and Rgb turns them into the image's pixel format. Each test builds its
 * own button, so no state passes between tests.
 */
#include "frame/widgets/GradBtn.h"

#include <QMouseEvent>
#include <QApplication>
#include <gtest/gtest.h>

namespace GradBtnTestFile {

// TColor keeps red in the lowest byte and blue in the third, the reverse of QRgb: 0x800000 gives
// red 0, green 0, blue 128.
QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TEST(GradBtn, GradientStepsUseIntegerParts) {
  EXPECT_EQ(GradientStep(0x800000, 0xFFFF00, 0, 12), 0x800000u);
  EXPECT_EQ(GradientStep(0x800000, 0xFFFF00, 12, 12), 0xFFFF00u);
  EXPECT_EQ(GradientStep(0x000000, 0x0000FF, 1, 2), 0x00007Fu);  // 255 / 2 cut
  EXPECT_EQ(GradientStep(0x123456, 0xFFFFFF, 5, 0), 0x123456u) << "no division by zero";
}

TEST(GradBtn, VerticalCentreFacePaintsBeginAtEdgesAndEndInTheMiddle) {
  TGradBtn b;
  b.resize(75, 25);
  b.SetTextStyle(tsNormal);
  QImage face = b.PaintFace();
  ASSERT_EQ(face.size(), QSize(75, 25));
  // At height 25 the middle is row 25 / 2 = 12, so row 1 is step 1 of 12, and row 23, just as far
  // from the bottom edge, has the same colour.
  EXPECT_EQ(face.pixel(10, 1), Rgb(GradientStep(0x800000, 0xFFFF00, 1, 12)));
  EXPECT_EQ(face.pixel(10, 12), Rgb(0xFFFF00));
  EXPECT_EQ(face.pixel(10, 23), Rgb(GradientStep(0x800000, 0xFFFF00, 1, 12)));
  // The frame: light side at the top-left while up, flipped when pressed.
  EXPECT_NE(face.pixel(0, 10), face.pixel(74, 10));
  b.setDown(true);
  QImage pressed = b.PaintFace();
  EXPECT_EQ(pressed.pixel(10, 12), Rgb(0x800000)) << "colours swap while pressed";
  EXPECT_EQ(pressed.pixel(0, 10), face.pixel(74, 10));
}

TEST(GradBtn, EveryStylePaintsTinySizesWithoutFault) {
  TGradBtn b;
  for (auto style : {gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter}) {
    b.SetGradientStyle(style);
    for (QSize size : {QSize(0, 0), QSize(1, 1), QSize(1, 25), QSize(75, 1), QSize(2, 2)}) {
      b.resize(size);
      QImage face = b.PaintFace();
      EXPECT_EQ(face.isNull(), size.isEmpty()) << style;
    }
  }
}

TEST(GradBtn, FrameSizeLimitAndCaptionAccelerators) {
  TGradBtn b;
  b.resize(75, 25);
  b.SetBtnFrameSize(10);
  // A size above the limit is refused, not cut down to it: after 10 the size still reads 1, while
  // 7 itself is taken.
  EXPECT_EQ(b.BtnFrameSize(), 1) << "limit is 25 / 2 - 5 = 7";
  b.SetBtnFrameSize(7);
  EXPECT_EQ(b.BtnFrameSize(), 7);
  b.SetCaption("Save && Exit");
  EXPECT_EQ(b.Caption2(), "Save & Exit");
  EXPECT_EQ(CaptionWithoutAccelerators("&Cancel"), "Cancel");
  EXPECT_EQ(CaptionWithoutAccelerators("End&"), "End&");
}

TEST(GradBtn, DraggingOutReleasesTheFaceAndBackInPressesIt) {
  TGradBtn b;
  b.resize(75, 25);
  b.show();
  int clicks = 0;
  QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
  // sendEvent delivers before it returns, so isDown can be checked right after each step. The
  // button is 75 wide, so x = 200 lies outside it.
  auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, b.mapToGlobal(at), button, held, {});
    QApplication::sendEvent(&b, &e);
  };
  send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(b.isDown());
  send(QEvent::MouseMove, {200, 10}, Qt::NoButton, Qt::LeftButton);
  EXPECT_FALSE(b.isDown());
  send(QEvent::MouseMove, {20, 10}, Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(b.isDown());
  send(QEvent::MouseButtonRelease, {20, 10}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(b.isDown());
  EXPECT_EQ(clicks, 1);
}

}  // namespace GradBtnTestFile
