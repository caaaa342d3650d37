/*
 * Keeps a channel's value, its digit and the digit's distance from DigitalFrom in step: setting
 * either value or digit derives the other through the inherited scaling, then calls OnValueChange.
 */
#include "gauges/ChSettings.h"

#include "gauges/GaugeMath.h"

TChSettings::~TChSettings() {
  // Nobody is told about a channel that is going away.
  OnValueChange = nullptr;
  FVisible = false;
}

namespace {
// Digit − DigitalFrom, or `kept` where the difference leaves the digits' range.
std::int64_t AbsDigitOf(std::int64_t digit, std::int64_t digitalFrom, std::int64_t kept) {
  std::int64_t a = 0;
  return __builtin_sub_overflow(digit, digitalFrom, &a) ? kept : a;
}
}  // namespace

void TChSettings::SetDigit(std::int64_t d) {
  if (d == FDigit) return;
  FDigit = d;
  FValue = static_cast<float>((static_cast<double>(d) - static_cast<double>(DigitalFrom())) * ValuePerDigit + ValueFrom());
  AbsDigit = AbsDigitOf(d, DigitalFrom(), AbsDigit);
  if (OnValueChange) OnValueChange(this);
}

void TChSettings::SetValue(float v) {
  if (v == FValue) return;
  FDigit = RoundOrWide(static_cast<double>(DigitalFrom()) + (static_cast<double>(v) - ValueFrom()) * DigitPerValue, FDigit);
  FValue = v;
  AbsDigit = AbsDigitOf(FDigit, DigitalFrom(), AbsDigit);
  if (OnValueChange) OnValueChange(this);
}

void TChSettings::Change() {
  // Updated before the base call, so that code run by it reads the new distance: digit 150 with
  // DigitalFrom moved from 0 to 100 gives 50.
  AbsDigit = AbsDigitOf(FDigit, DigitalFrom(), AbsDigit);
  TSignalSettings::Change();
}

double TChSettings::AbsDigitToValue(std::int64_t a) const {
  return static_cast<double>(a) * ValuePerDigit + ValueFrom();
}

void TChSettings::AssignFrom(const TChSettings& s) {
  // The scaling comes first because SetValue and SetDigit convert with it. The digit goes last and
  // wins where the two disagree; when it already matches, the copied value stays unrounded.
  TSignalSettings::AssignFrom(s);
  SetValue(s.FValue);
  SetDigit(s.FDigit);
  SetColor(s.FColor);
  SetVisible(s.FVisible);
  SetPenWidth(s.FPenWidth);
}
