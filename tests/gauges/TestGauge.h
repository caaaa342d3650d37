#pragma once
// A control built only for the tests of the foundation: a bevel with a
// gradient surface, a horizontal scale, an LED bar with its value text and a
// pointer, all from the shared look settings and drawing procedures.
#include "gauges/AbAnalogGControl.h"
#include "gauges/AbSBevel.h"
#include "gauges/ArrowSettings.h"
#include "gauges/BarSettings.h"
#include "gauges/ScaleSettings.h"

class TTestGauge : public TAbAnalogGControl {
 public:
  TTestGauge();

  TAbSBevel Bevel;
  TBarSettings Bar;
  TScaleSettings Scale;
  TArrowSettings Arrow;

  TGaugeLayout Layout() const override { return layout_; }
  void ListFonts(TFontRegistry& registry) override;
  void ValueChange() override;
  // The pointer's angle for a scale position.
  static double PointerAngle(int ppt) { return -135.0 + ppt * 270.0 / 1000.0; }

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;

 private:
  TGaugeLayout layout_;
};
