// The temperature compensation page on screen (offscreen): the formula
// editor's three charts draw their lines where the model puts them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QAbstractButton>
#include <QLineSeries>
#include <cstdlib>
#include <functional>
#include <memory>

#include "frame/widgets/PictureEdit.h"
#include "comm/BasicLogger.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/channel/IniFieldSheet.h"
#include "editors/channel/TempCompCharts.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"
#include "tests/editors/WidgetSuite.h"

namespace TempCompPageTestFile {


// Shows the real channel editor frame and checks what its temperature compensation page draws and
// how its controls are wired. Channels are built in memory and given to the frame with
// ShowChannel; the event loop then runs so that layout and painting are done before pixels or
// visibility are read. Lines in the charts are found by colour around a computed point. The other
// tests look at controls by name and at the record after GetData.
class TempCompPageTest : public WidgetSuite {
 protected:
  void SetUp() override {
    ResetSheetInis();
    logger.Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
    logger.Setting.LoggerSetting.SamplingRate = 1000;
    logger.Setting.LoggerSetting.Comm.Adresse = 1;
  }
  void TearDown() override { ResetSheetInis(); }

  T_Channel& Add(const std::string& name) {
    T_Channels& chs = *logger.Channels();
    chs.SetLength(chs.Count() + 1);
    T_Channel& c = *chs.GetObject(chs.Count() - 1);
    ClearChannel(c, 1000);
    c.Data.Status.Typ = ChTypAnalog;
    c.Data.Status.Sampling = 1000;
    // Twelve bits give the charts a digit range of 0 to 4095.
    c.Data.Status.Resolution = 12;
    // Factor 1 and offset 0, so values equal digits.
    c.Data.Calc.Calibration = {1, 0, 0, 1};
    CalibrationToMultiDivi(c.Data, false);
    c.Data.Name.Name = name;
    return c;
  }

  testsupport::TempHome home;
  // Built before the logger and destroyed after it, so the services exist for as long as the
  // logger does.
  TestSettingsServices services;
  TBasicLogger logger{nullptr, 1, false};
};

// Whether a pixel near the point of `series` at (x, y) has the colour test.
bool ColourNear(QChartView* view, QLineSeries* series, QPointF point, const std::function<bool(QColor)>& test) {
  // Grabs the view as an image, turns the point from axis values into a pixel by way of the
  // series' axes, and searches the pixels around it.
  const QImage img = view->grab().toImage();
  const QPoint at = view->mapFromScene(view->chart()->mapToPosition(point, series));
  // Seven by seven pixels, which allows for rounding of the position and for the width of the
  // line.
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const QPoint p = at + QPoint(dx, dy);
      // A point near or beyond the edge can put part of the square outside the image, where there
      // is no pixel to read.
      if (img.rect().contains(p) && test(img.pixelColor(p))) return true;
    }
  return false;
}

TEST_F(TempCompPageTest, TheChartsDrawTheModelsLines) {
  TChannelSettFrame frame;
  // A fixed size gives the charts enough room for the few pixels of tolerance to tell a line from
  // its surroundings.
  frame.resize(900, 700);
  frame.show();
  // Mul_M = 1/256, Off_M = 0.5, Mul_O = 5, Off_O = 100; 12 bits: 4095 digits.
  T_Channel& c = Add("Temp");
  // The multiplier of m is 2^24 / 2^32 = 1/256 and its offset 32768 / 65536 = 0.5; for o they are
  // 5 * 65536 / 65536 = 5 and 100.
  c.Data.TempCorrection = {0x01000000, 32768, 5 * 65536, 100, true};
  TChannelSettFrame::ShowChannel(&frame, &logger, &c);
  frame.ShowPage("TempCompSheet");
  // Lets the pending layout and paint events run; the charts are grabbed only after that.
  QApplication::processEvents();
  TTempCompCharts* charts = frame.TempCompCharts();
  ASSERT_NE(charts, nullptr);
  ASSERT_TRUE(charts->isVisibleTo(&frame));
  // The colours are tested by limits and not by exact values, because drawing blends the edges of
  // a line with the background.
  const auto black = [](QColor p) { return p.red() < 90 && p.green() < 90 && p.blue() < 90; };
  const auto red = [](QColor p) { return p.red() > 170 && p.green() < 100 && p.blue() < 100; };
  const auto blue = [](QColor p) { return p.blue() > 170 && p.red() < 100 && p.green() < 100; };
  const auto white = [](QColor p) { return p.red() > 240 && p.green() > 240 && p.blue() > 240; };
  // m's axis spans half a percent around m(30) = 30 / 256 + 0.5; o at 25: 225.
  EXPECT_TRUE(ColourNear(charts->MChart, charts->M[0], {30, 30.0 / 256 + 0.5}, black));
  // At 0 degrees m is 0.5, well below the axis, which starts at about 0.614. The line is therefore
  // absent at this height.
  EXPECT_FALSE(ColourNear(charts->MChart, charts->M[0], {0, 30.0 / 256 + 0.5}, black));
  // 5 * 25 + 100 = 225.
  EXPECT_TRUE(ColourNear(charts->OChart, charts->O[0], {25, 225}, black));
  // Off the line the chart stays unpainted.
  EXPECT_FALSE(ColourNear(charts->OChart, charts->O[0], {25, 100}, black));
  // 70 degrees (red): from 450 at 0 digits to 0.7734375 * 4095 + 450 at 4095;
  // 0 degrees (blue): from 100 to 0.5 * 4095 + 100.
  EXPECT_TRUE(ColourNear(charts->TempChart, charts->Temp[3], {2047.5, (450 + 0.7734375 * 4095 + 450) / 2}, red));
  // Halfway along the digits the blue line is at (100 + 2147.5) / 2 = 1123.75.
  EXPECT_TRUE(ColourNear(charts->TempChart, charts->Temp[0], {2047.5, (100 + 0.5 * 4095 + 100) / 2}, blue));
  // The steepest line, the red one, is only at about 2034 here, so 3500 lies above all of them.
  EXPECT_TRUE(ColourNear(charts->TempChart, charts->Temp[0], {2047.5, 3500}, white));
  // The degree sign is the single byte B0 in Latin-1, hence the conversion from that encoding.
  EXPECT_EQ(charts->Temp[1]->name(), QString::fromLatin1("20\xB0"));
}

TEST_F(TempCompPageTest, IniFieldsTakeTheirMaskAndRange) {
  const std::string dir = home.Path("data/Telvano/System");
  std::filesystem::create_directories(dir);
  // Written before the first ShowChannel. SetUp has already dropped older descriptions, so no
  // further reset is needed.
  testsupport::WriteFile(dir + "/TempComp.ini",
                         "[Press]\r\nO1FieldEnabled=1\r\nO1FieldMask=###.#\r\nO1FieldRangeLo=0\r\nO1FieldRangeHi=50\r\n");
  TChannelSettFrame frame;
  frame.show();
  T_Channel& c = Add("Press");
  // O1 is 125, above the upper limit of 50 in the file. It is still shown as it is: the range does
  // not alter a loaded value.
  c.Data.TempCorrection = {0, 125, 0, 0, true};
  TChannelSettFrame::ShowChannel(&frame, &logger, &c);
  QApplication::processEvents();
  auto* e = static_cast<TPictureEdit*>(frame.Control("TCField2"));
  EXPECT_EQ(e->Text(), "125.0");
  EXPECT_EQ(e->Rule().Mask, "###.#");
  EXPECT_TRUE(e->Rule().HasRange);
  EXPECT_DOUBLE_EQ(e->Rule().RangeMax, 50);
  EXPECT_FALSE(frame.Control("NameEdit")->isEnabled());
  EXPECT_FALSE(frame.Control("TCField1")->isVisibleTo(&frame));
}

TEST_F(TempCompPageTest, TheMultiplexBytesAreWiredToTheModel) {
  TChannelSettFrame frame;
  frame.show();
  // This is channel 0, the source that the multiplex channel's table refers to.
  Add("Speed").Data.Status.Resolution = 16;
  T_Channel& c = Add("Mux");
  c.Data.Status.Typ = ChTypCalc;
  c.Data.Status.Mode = 0x400;
  // The second byte, 0x23, is the counter's value; the digit 5 below it is its byte position
  // counted from 0, so box 6 is checked.
  c.Data.Params.P3 = 0x2350;
  c.Data.TempCorrection = {0x2000, 0, 0, 0, true};
  TChannelSettFrame::ShowChannel(&frame, &logger, &c);
  frame.ShowPage("TempCompSheet");
  QApplication::processEvents();
  auto* counter3 = static_cast<QAbstractButton*>(frame.Control("CalcMuxCounterBox3"));
  ASSERT_NE(counter3, nullptr);
  EXPECT_TRUE(static_cast<QAbstractButton*>(frame.Control("CalcMuxCounterBox6"))->isChecked());
  // A real click goes through the widget's signals, which is the wiring under test.
  counter3->click();
  QApplication::processEvents();
  EXPECT_FALSE(static_cast<QAbstractButton*>(frame.Control("CalcMuxCounterBox6"))->isChecked());
  EXPECT_TRUE(frame.Control("CalcMuxCounterEdit3")->isVisibleTo(&frame));
  // Radios of different bytes do not switch each other off.
  EXPECT_TRUE(static_cast<QAbstractButton*>(frame.Control("CalcMuxByte1Button1"))->isChecked());
  EXPECT_TRUE(static_cast<QAbstractButton*>(frame.Control("CalcMuxByte0Button2"))->isChecked());
  frame.GetData();
  // The counter now has the value 0 at position 2, which gives 0x0020.
  EXPECT_EQ(c.Data.Params.P3, 0x0020);
}


}  // namespace TempCompPageTestFile
