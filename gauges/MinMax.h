#pragma once
// The minimum and maximum a control has seen, with their time stamps, and
// how their marks look.
#include "gauges/AbPersistent.h"
#include "gauges/GaugeColor.h"

class TMinMax : public TAbPersistent {
 public:
  TMinMax();

  float Max() const { return FMax; }
  // Stores the value and stamps it with the current time (no Change).
  void SetMax(float v);
  double MaxDateTime() const { return FMaxDateTime; }
  float Min() const { return FMin; }
  void SetMin(float v);
  double MinDateTime() const { return FMinDateTime; }
  TColor MaxColor() const { return FMaxColor; }
  void SetMaxColor(TColor v) { SetProp(FMaxColor, v); }
  TColor MinColor() const { return FMinColor; }
  void SetMinColor(TColor v) { SetProp(FMinColor, v); }
  bool UseSectorCol() const { return FUseSectorCol; }
  void SetUseSectorCol(bool v) { SetProp(FUseSectorCol, v); }
  bool MinVisible() const { return FMinVisible; }
  void SetMinVisible(bool v) { SetProp(FMinVisible, v); }
  bool MaxVisible() const { return FMaxVisible; }
  void SetMaxVisible(bool v) { SetProp(FMaxVisible, v); }

  // Min 9999999, Max −9999999, both stamped now.
  void Reset();
  // Both values without touching the time stamps.
  void StoreValues(float min, float max) {
    FMin = min;
    FMax = max;
  }

  void Assign(const TAbPersistent& source) { AssignSame(*this, source); }
  void AssignFrom(const TMinMax& s);

 private:
  float FMax = -9999999.0f;
  double FMaxDateTime = 0;
  float FMin = 9999999.0f;
  double FMinDateTime = 0;
  TColor FMaxColor = clAqua;
  TColor FMinColor = clAqua;
  bool FUseSectorCol = true;
  bool FMinVisible = true;
  bool FMaxVisible = true;
};
