#include "gauges/ChSettings.h"

#include "gauges/GaugeMath.h"

TChSettings::~TChSettings() {
  // Nobody is told about a channel that is going away.
  OnValueChange = nullptr;
  FVisible = false;
}

void TChSettings::SetDigit(std::int32_t d) {
  if (d == FDigit) return;
  FDigit = d;
  FValue = static_cast<float>((static_cast<double>(d) - DigitalFrom()) * ValuePerDigit + ValueFrom());
  AbsDigit = RoundOr(static_cast<double>(d) - DigitalFrom(), AbsDigit);
  if (OnValueChange) OnValueChange(this);
}

void TChSettings::SetValue(float v) {
  if (v == FValue) return;
  FDigit = RoundOr(DigitalFrom() + (static_cast<double>(v) - ValueFrom()) * DigitPerValue, FDigit);
  FValue = v;
  AbsDigit = RoundOr(static_cast<double>(FDigit) - DigitalFrom(), AbsDigit);
  if (OnValueChange) OnValueChange(this);
}

float TChSettings::AbsDigitToValue(std::int32_t a) const {
  return static_cast<float>(static_cast<double>(a) * ValuePerDigit + ValueFrom());
}

void TChSettings::AssignFrom(const TChSettings& s) {
  TSignalSettings::AssignFrom(s);
  SetValue(s.FValue);
  SetDigit(s.FDigit);
  SetColor(s.FColor);
  SetVisible(s.FVisible);
  SetPenWidth(s.FPenWidth);
}
