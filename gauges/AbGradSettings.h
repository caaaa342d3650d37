/*
 * Holds the two colours, the style and the visibility of a gradient. Single writes go through
 * SetProp, while a copy from another object writes the fields directly.
 */
#pragma once
// A gradient fill of a surface.
#include "gauges/AbPersistent.h"
#include "gauges/GaugeColor.h"
#include "gauges/GaugeDrawing.h"

class TAbGradSettings : public TAbPersistent {
 public:
  TColor ColorFrom() const { return FColorFrom; }
  void SetColorFrom(TColor v) { SetProp(FColorFrom, v); }
  TColor ColorTo() const { return FColorTo; }
  void SetColorTo(TColor v) { SetProp(FColorTo, v); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { SetProp(FVisible, v); }
  TGradientStyle Style() const { return FStyle; }
  void SetStyle(TGradientStyle v) { SetProp(FStyle, v); }

  void Assign(const TAbPersistent& source) { AssignSame(*this, source); }
  // Bypasses the setters so that Change runs once, when all four values are in place, and never
  // with a half-copied gradient.
  void AssignFrom(const TAbGradSettings& s) {
    FColorFrom = s.FColorFrom;
    FColorTo = s.FColorTo;
    FVisible = s.FVisible;
    FStyle = s.FStyle;
    Change();
  }

 private:
  TColor FColorFrom = RGBColor(226, 226, 226);
  TColor FColorTo = RGBColor(143, 143, 143);
  bool FVisible = false;
  TGradientStyle FStyle = TGradientStyle::gsHorizontal1;
};
