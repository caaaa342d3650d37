/*
 * Stamps new extremes with the gauge clock and copies the look of their marks between objects.
 */
#include "gauges/MinMax.h"

#include "gauges/GaugeClock.h"

// One clock reading serves both stamps; this relies on FMaxDateTime being declared before
// FMinDateTime.
TMinMax::TMinMax() : FMaxDateTime(GaugeNow()), FMinDateTime(FMaxDateTime) {}

void TMinMax::SetMax(float v) {
  FMax = v;
  FMaxDateTime = GaugeNow();
}

void TMinMax::SetMin(float v) {
  FMin = v;
  FMinDateTime = GaugeNow();
}

void TMinMax::Reset() {
  SetMin(9999999.0f);
  SetMax(-9999999.0f);
}

// Copies appearance only: the target keeps its own extremes and time stamps.
void TMinMax::AssignFrom(const TMinMax& s) {
  SetMaxColor(s.FMaxColor);
  SetMinColor(s.FMinColor);
  SetUseSectorCol(s.FUseSectorCol);
  SetMinVisible(s.FMinVisible);
  SetMaxVisible(s.FMaxVisible);
}
