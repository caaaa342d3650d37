// Every single-value instrument at its default size in a normal, an alarm
// and a missing-channel state, written to the picture gallery for review.
#include <gtest/gtest.h>

#include <memory>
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


template <class Control>
void Gallery(const std::string& name) {
  ManualGaugeClock clock;
  ResetFlashTimer();
  auto c = std::make_unique<Control>();
  const QSize size = c->size();
  c->ParamChange(c.get());
  c->SetValue(45);
  c->SetValue(45);
  TRenderedGauge r = RenderGauge(*c);
  EXPECT_EQ(r.Picture.size(), size) << name;
  AddToGallery(r.Picture, "default-" + name + "-normal");
  c->SetValue(120);  // above the scale and the upper limit
  c->WMFlash(16, 1);
  AddToGallery(RenderGauge(*c).Picture, "default-" + name + "-alarm");
  const int staticPaints = c->StaticPaintCount();
  c->SetChannelPresent(false);
  r = RenderGauge(*c);
  AddToGallery(r.Picture, "default-" + name + "-missing-channel");
  EXPECT_EQ(c->StaticPaintCount(), staticPaints + 1) << name;
  ResetFlashTimer();
}

TEST(GaugeGallery, EveryControlAtItsDefaultSize) {
  Gallery<TAb120Meter>("ab120meter");
  Gallery<TAb180Meter>("ab180meter");
  Gallery<TAb270Meter>("ab270meter");
  Gallery<TAbVMeter>("abvmeter");
  Gallery<TAbHMeter>("abhmeter");
  Gallery<TAbHBar>("abhbar");
  Gallery<TAbVBar>("abvbar");
  Gallery<TAbThermometer>("abthermometer");
  Gallery<TAbValueInd>("abvalueind");
  Gallery<TDigital>("digital");
}


}  // namespace GalleryTestFile
