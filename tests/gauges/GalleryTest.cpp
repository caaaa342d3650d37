// Every single-value instrument at its default size in a normal, an alarm
// and a missing-channel state, as a user sees it on a shown window, written
// to the picture gallery for review; at the bottom and at the top of its
// scale the area where it draws its value must differ.
#include <gtest/gtest.h>

#include <QWidget>

#include <string>

#include "gauges/AbHBar.h"
#include "gauges/AbHMeter.h"
#include "gauges/AbRMeter.h"
#include "gauges/AbThermometer.h"
#include "gauges/AbVBar.h"
#include "gauges/AbVMeter.h"
#include "gauges/AbValueInd.h"
#include "gauges/Digital.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace GalleryTestFile {

// A value drawn anew covers more than a few stray pixels, also as text.
constexpr int kMovedPixels = 20;

// `valueRect` names the layout's rectangle the value is drawn in. The
// seven-segment display has none here: it keeps sizing itself after it is
// placed and may draw nothing while it grows, so until it settles on its
// size it is only checked for not being blank.
template <class Control>
void Gallery(const std::string& name, const char* valueRect) {
  ManualGaugeClock clock;
  ResetFlashTimer();
  QWidget board;
  board.resize(400, 400);
  auto* c = new Control(&board);  // the board owns it
  c->move(8, 8);
  const QSize size = c->size();
  c->ParamChange(c);
  c->SetValue(45);
  c->SetValue(45);
  TRenderedGauge r = RenderOnBoard(board, *c);
  EXPECT_EQ(r.Picture.size(), c->size()) << name;
  if (valueRect) {
    EXPECT_EQ(c->size(), size) << name;  // the others keep their default size
  }
  EXPECT_FALSE(IsBlank(r.Picture)) << name << " draws nothing";
  AddToGallery(r.Picture, "default-" + name + "-normal");

  c->SetValue(c->SignalSettings().ValueFrom());
  const TRenderedGauge bottom = RenderOnBoard(board, *c);
  c->SetValue(c->SignalSettings().ValueTo());
  const TRenderedGauge top = RenderOnBoard(board, *c);
  AddToGallery(bottom.Picture, "default-" + name + "-bottom");
  AddToGallery(top.Picture, "default-" + name + "-top");
  if (valueRect) {
    const auto area = top.Layout.Rects.find(valueRect);
    ASSERT_NE(area, top.Layout.Rects.end()) << name << " has not drawn its value";
    EXPECT_GE(DifferingPixels(bottom.Picture, top.Picture, area->second), kMovedPixels)
        << name << ": the value area looks the same at the bottom and at the top of the scale";
  }

  c->SetValue(120);  // above the scale and the upper limit
  c->WMFlash(16, 1);
  AddToGallery(RenderOnBoard(board, *c).Picture, "default-" + name + "-alarm");
  const int staticPaints = c->StaticPaintCount();
  c->SetChannelPresent(false);
  r = RenderOnBoard(board, *c);
  AddToGallery(r.Picture, "default-" + name + "-missing-channel");
  EXPECT_EQ(c->StaticPaintCount(), staticPaints + 1) << name;
  ResetFlashTimer();
}

TEST(GaugeGallery, EveryControlAtItsDefaultSize) {
  Gallery<TAb120Meter>("ab120meter", "PointerArea");
  Gallery<TAb180Meter>("ab180meter", "PointerArea");
  Gallery<TAb270Meter>("ab270meter", "PointerArea");
  Gallery<TAbVMeter>("abvmeter", "Strip");
  Gallery<TAbHMeter>("abhmeter", "Strip");
  Gallery<TAbHBar>("abhbar", "Bar");
  Gallery<TAbVBar>("abvbar", "Bar");
  Gallery<TAbThermometer>("abthermometer", "Column");
  Gallery<TAbValueInd>("abvalueind", "Value");
  Gallery<TDigital>("digital", nullptr);
}

}  // namespace GalleryTestFile
