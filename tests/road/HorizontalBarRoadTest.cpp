// A horizontal bar on a software dashboard, made as a user makes it
// (dropped from the board's toolbar, its channel picked in its dialog),
// showing the live values of the simulated logger: with the minimum and
// maximum close together their labels are pushed apart, and each label's
// text is drawn in its own box.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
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

// What the bar's two labels show once its minimum and maximum both stand
// at `value`: their boxes, the ink inside them, and the texts they should
// hold.
struct TLabels {
  TRect Low, High;
  int LowInk = -1, HighInk = -1;
  std::string MinText, MaxText;
};

TLabels LabelsAt(TAbHBar* bar, float value) {
  TLabels l;
  testsupport::ProcessEventsUntil([&] {
    bar->repaint();
    return bar->Layout().Rects.count("MinLabel") && bar->Layout().Rects.count("MaxLabel") && bar->Value() == value &&
           bar->MinMax().Min() == value && bar->MinMax().Max() == value;
  });
  l.MinText = BarMarkerText(bar->SignalSettings().ValueFormat(), bar->MinMax().Min());
  l.MaxText = BarMarkerText(bar->SignalSettings().ValueFormat(), bar->MinMax().Max());
  const QImage picture = bar->grab().toImage();
  const TGaugeLayout layout = bar->Layout();
  if (layout.Rects.count("MinLabel") && layout.Rects.count("MaxLabel")) {
    l.Low = layout.Rects.at("MinLabel");
    l.High = layout.Rects.at("MaxLabel");
    l.LowInk = InkIn(picture, l.Low);
    l.HighInk = InkIn(picture, l.High);
  }
  return l;
}

// Both labels side by side, each showing the one value in its box: the
// same text on the same colour, so the same ink.
void ExpectOneValueInBoth(const TLabels& l, const std::string& when) {
  SCOPED_TRACE(when);
  ASSERT_GE(l.LowInk, 0) << "the bar showed no minimum and maximum labels";
  EXPECT_LE(l.Low.Right, l.High.Left);
  EXPECT_GT(l.LowInk, 0);
  EXPECT_EQ(l.MaxText, l.MinText) << "the minimum and maximum did not settle on the one value sent";
  EXPECT_EQ(l.HighInk, l.LowInk) << "the maximum's box does not hold the same text as the minimum's (" << l.MinText
                                 << ", " << l.MaxText << ")";
}

// A new board with a horizontal bar on "Speed", made as the user makes it;
// `withBar` runs while the board is shown, and the board is then closed
// without keeping it.
void OnNewBar(testsupport::ProgramWindow& program, const std::function<void(TfInstrumentBoard*, TAbHBar*)>& withBar) {
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));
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
    auto* bar = b->Instruments().empty() ? nullptr : dynamic_cast<TAbHBar*>(b->Instruments().front().Instrument);
    EXPECT_NE(bar, nullptr) << "no horizontal bar on the board";
    if (bar) withBar(b, bar);
    program.Ui().ExpectQuestion(platform::Answer::No, "");
    w->close();
  });
  road::ClickMenuBar(&program.Main(), {"&View", "Software-Dashboard", "Create &New"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return board.Done(); }));
}

// Speed stays at one value, so that its minimum and maximum are the same
// number: the two labels, which reach towards each other, are pushed apart
// and must each show that number in its box. The faults: the maximum's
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
  TLabels labels;
  OnNewBar(program, [&](TfInstrumentBoard*, TAbHBar* bar) { labels = LabelsAt(bar, 100); });
  ExpectOneValueInBoth(labels, "the logger sends 100");
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

// Speed falls from 100 to 5 and stays there; "Reset &Min-Max" on the bar's
// popup makes 5 its minimum and maximum, and both labels show it (the
// labels' one-digit picture shows 100 as "*"). The fault: the labels kept
// showing 5 and "*" until the value moved again.
TEST(HorizontalBarRoad, ResetFromTheBarsPopupShowsTheValueResetTo) {
  auto speed = std::make_shared<std::atomic<unsigned>>(100u);
  testsupport::ProgramWindowOptions options;
  options.Loggers = {testsupport::SimkartLoggerWithSpeedOn()};
  options.SimReady = [speed](loggersim::LoggerSim& sim) {
    sim.Logger(0).SetSignal([speed](int position, std::uint64_t) { return position == 0 ? speed->load() : 0u; });
  };
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  TLabels before, after;
  float minBefore = 0, maxBefore = 0;
  OnNewBar(program, [&](TfInstrumentBoard*, TAbHBar* bar) {
    before = LabelsAt(bar, 100);
    *speed = 5;
    testsupport::ProcessEventsUntil([&] { return bar->Value() == 5; });
    road::Settle();
    minBefore = bar->MinMax().Min();
    maxBefore = bar->MinMax().Max();
    road::ClickPopupAt(bar, QPoint(bar->width() / 2, bar->height() / 2), "Reset &Min-Max");
    after = LabelsAt(bar, 5);
  });
  ExpectOneValueInBoth(before, "the logger sends 100");
  EXPECT_EQ(minBefore, 5);
  EXPECT_EQ(maxBefore, 100);
  ExpectOneValueInBoth(after, "the logger sends 5, then Reset Min-Max");
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace HorizontalBarRoadTestFile
