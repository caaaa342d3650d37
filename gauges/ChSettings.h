#pragma once
// One channel of the recording trend: its scaling plus its current value,
// colour and pen.
#include <cstdint>

#include "gauges/GaugeColor.h"
#include "gauges/SignalSettings.h"

class TChSettings : public TSignalSettings {
 public:
  ~TChSettings() override;

  float Value() const { return FValue; }
  // When different: the digit follows, then OnValueChange.
  void SetValue(float v);
  std::int64_t Digit() const { return FDigit; }
  void SetDigit(std::int64_t d);
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { SetProp(FColor, v); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { SetProp(FVisible, v); }
  std::int32_t PenWidth() const { return FPenWidth; }
  void SetPenWidth(std::int32_t v) { SetProp(FPenWidth, v); }

  // Digit − DigitalFrom of the current digit.
  std::int64_t GetAbsDigit() const { return AbsDigit; }
  // a × ValuePerDigit + ValueFrom.
  double AbsDigitToValue(std::int64_t a) const;

  // The scale changed: AbsDigit follows a new DigitalFrom at once, also for
  // a digit that stays as it is.
  void Change() override;

  void Assign(const TAbPersistent& source) { AssignSame(*this, source); }
  void AssignFrom(const TChSettings& s);

  TNotifyEvent OnValueChange;
  float PixelPerDigit = 0;
  std::int64_t AbsDigit = 0;

 private:
  float FValue = 0;
  std::int64_t FDigit = 0;
  TColor FColor = clBlack;
  bool FVisible = true;
  std::int32_t FPenWidth = 1;
};
