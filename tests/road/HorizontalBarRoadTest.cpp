// A horizontal bar on a software dashboard, made as a user makes it
// (dropped from the board's toolbar, its channel picked in its dialog),
// showing the live values of the simulated logger: with the minimum and
// maximum close together their labels are pushed apart, and each label's
// text is drawn in its own box.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <map>
#include <string>

#include "gauges/AbGraphicControl.h"
#include "gauges/AbHBar.h"
#include "live/forms/InstrumentBoard.h"
#include "live/forms/ObInsMeter.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace HorizontalBarRoadTestFile {

// The pixels of a label box's inside (within its one-pixel frame) that
// differ from the colour most of the inside has: its text, and the
// rounding of its corners, which all boxes of one height share.
int InkIn(const QImage& picture, const TRect& box) {
  std::map<QRgb, int> colours;
  for (int y = box.Top + 1; y <= box.Bottom - 3; ++y)
    for (int x = box.Left + 1; x <= box.Right - 3; ++x) ++colours[picture.pixel(x, y)];
  QRgb fill = 0;
  int most = 0;
  for (const auto& [colour, count] : colours)
    if (count > most) most = count, fill = colour;
  int ink = 0;
  for (const auto& [colour, count] : colours) {
    const QColor c(colour), f(fill);
    if (std::abs(c.red() - f.red()) + std::abs(c.green() - f.green()) + std::abs(c.blue() - f.blue()) > 48) ink += count;
  }
  return ink;
}

// Speed stays at one value, so that its minimum and maximum are the same
// number: the two labels, which reach towards each other, are pushed apart
// and must each show that number in its box. Their insides then hold the
// same text on the same colour: the same ink. The faults: the maximum's
// text stayed where its box had been, half over the minimum's label; and
// after the board reset minimum and maximum to the first value received,
// the labels went on showing the values from before the reset.
TEST(HorizontalBarRoad, CloseMinimumAndMaximumLabelsEachShowTheirTextInTheirBox) {
  testsupport::ProgramWindowOptions options;
  options.Loggers = {testsupport::SimkartLoggerWithSpeedOn()};
  options.SimReady = [](loggersim::LoggerSim& sim) {
    sim.Logger(0).SetSignal([](int position, std::uint64_t) { return position == 0 ? 100u : 0u; });
  };
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));
  TRect low, high;
  int lowInk = -1, highInk = -1;
  std::string minText, maxText;
  road::WhenShown board(road::Named("fInstrumentBoard"), [&](QWidget* w) {
    auto* b = static_cast<TfInstrumentBoard*>(w);
    {
      road::WhenShown made(road::Named("fObIns_Meter"), [](QWidget* d) {
        road::PickFromList(static_cast<TfObIns_Meter*>(d)->ChannelBox, "Speed");
        road::ClickButton(road::ButtonOf(d, "&OK"));
      });
      road::DropInstrument(w, 4);
      testsupport::ProcessEventsUntil([&] { return made.Done(); }, 10000);
    }
    road::Settle();
    TAbGraphicControl* bar = b->Instruments().empty() ? nullptr : b->Instruments().front().Instrument;
    auto* hbar = dynamic_cast<TAbHBar*>(bar);
    if (hbar) {
      // Both labels show once values came in; until the first value the
      // minimum and maximum still stand at their far ends, so the picture
      // is taken once both are the one value the logger sends.
      testsupport::ProcessEventsUntil([&] {
        bar->repaint();
        return bar->Layout().Rects.count("MinLabel") && bar->Layout().Rects.count("MaxLabel") &&
               hbar->Value() != 0 && hbar->MinMax().Min() == hbar->Value() && hbar->MinMax().Max() == hbar->Value();
      });
      minText = BarMarkerText(hbar->SignalSettings().ValueFormat(), hbar->MinMax().Min());
      maxText = BarMarkerText(hbar->SignalSettings().ValueFormat(), hbar->MinMax().Max());
      const QImage picture = bar->grab().toImage();
      const TGaugeLayout layout = bar->Layout();
      if (layout.Rects.count("MinLabel") && layout.Rects.count("MaxLabel")) {
        low = layout.Rects.at("MinLabel");
        high = layout.Rects.at("MaxLabel");
        lowInk = InkIn(picture, low);
        highInk = InkIn(picture, high);
      }
    }
    // The new board is not kept.
    program.Ui().ExpectQuestion(platform::Answer::No, "");
    w->close();
  });
  road::ClickMenuBar(&program.Main(), {"&View", "Software-Dashboard", "Create &New"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return board.Done(); }));
  ASSERT_GE(lowInk, 0) << "the bar showed no minimum and maximum labels";
  // Apart, side by side.
  EXPECT_LE(low.Right, high.Left);
  EXPECT_GT(lowInk, 0);
  EXPECT_EQ(maxText, minText) << "the minimum and maximum did not settle on the one value sent";
  EXPECT_EQ(highInk, lowInk) << "the maximum's box does not hold the same text as the minimum's (" << minText << ", "
                             << maxText << ")";
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace HorizontalBarRoadTestFile
