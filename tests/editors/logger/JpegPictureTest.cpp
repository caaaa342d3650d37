/*
 * Writes a grey JPEG into a temporary home folder, loads it as a QImage and lets DrawHighLight
 * paint shapes onto it from a comma-separated text, then probes single pixels for red. A failed
 * load has to give a null image and fill the error text.
 */
#include "editors/logger/JpegPicture.h"

#include "tests/support/JpegFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace JpegPictureTestFile {


// A grey picture written with libjpeg at high quality.
void WriteGreyJpeg(const std::string& file, int w, int h) { ASSERT_TRUE(testsupport::WriteGreyJpeg(file, w, h)) << file; }

// The grey background, near 128 in each channel, misses all three limits, so only drawn pixels
// pass.
bool Reddish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

TEST(JpegPicture, DecodesAndDrawsTheAreaInRed) {
  testsupport::TempHome home;
  const std::string file = home.Path("device.jpg");
  WriteGreyJpeg(file, 120, 80);
  std::string error;
  QImage picture = LoadJpegPicture(file, error);
  ASSERT_FALSE(picture.isNull()) << error;
  EXPECT_EQ(picture.size(), QSize(120, 80));
  // JPEG is lossy, so 124 to 132 is accepted.
  EXPECT_NEAR(qRed(picture.pixel(5, 5)), 128, 4);

  // The four numbers are two corners, not a corner and a size: the right edge is at x = 60, not
  // 80.
  DrawHighLight(picture, "Grafic_0,RECTANGLE,20,10,60,50,POLYLINE,0,0,119,79");
  EXPECT_TRUE(Reddish(picture.pixel(20, 30))) << "left edge of the box";
  EXPECT_TRUE(Reddish(picture.pixel(40, 10))) << "top edge";
  EXPECT_TRUE(Reddish(picture.pixel(60, 30))) << "right edge";
  EXPECT_FALSE(Reddish(picture.pixel(40, 30))) << "not filled";
  EXPECT_FALSE(Reddish(picture.pixel(100, 70))) << "a polyline draws nothing";

  // Loaded again because the first picture already carries the red box.
  QImage ellipse = LoadJpegPicture(file, error);
  DrawHighLight(ellipse, "Grafic_0,ELLIPSE,20,10,60,50");
  EXPECT_TRUE(Reddish(ellipse.pixel(20, 30))) << "leftmost point of the ellipse";
  EXPECT_FALSE(Reddish(ellipse.pixel(21, 11))) << "the box's corner lies outside";
}

TEST(JpegPicture, MissingAndCorruptFilesGiveLibjpegsMessage) {
  testsupport::TempHome home;
  std::string error;
  EXPECT_TRUE(LoadJpegPicture(home.Path("none.jpg"), error).isNull());
  EXPECT_FALSE(error.empty());
  const std::string bad = home.Path("bad.jpg");
  testsupport::WriteFile(bad, "this is no picture");
  EXPECT_TRUE(LoadJpegPicture(bad, error).isNull());
  EXPECT_NE(error.find("JPEG"), std::string::npos) << error;
}


}  // namespace JpegPictureTestFile
