#pragma once
// One loaded conversion table: raw digits are scaled to an index, the entry
// there is taken (no interpolation) and passed through the table's rational
// output calibration. String tables name a state per digit value, bit-set
// string tables one flag per set bit.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/KanalWertePtr.h"

constexpr std::int32_t TableTypBitSet = 0x400;  // bit-set string table

class TTabelle {
 public:
  std::string Name;
  // The entries: unsigned 8-bit (ElementSize 1), unsigned 16-bit (2) or
  // signed 32-bit (4 or -4).
  Kanal_Werte_Ptr KP;
  double Multi = 1, Divi = 1, Offset = 0;    // input scaling of the digits
  double M1 = 1, M2 = 0, D1 = 0, D2 = 1;     // (M1·v + M2) / (D1·v + D2)
  std::int32_t TableType = 0;
  std::vector<std::string> Strings;

  float GetValue(std::int32_t Digits) const;
  std::int32_t GetNewDigits(std::int32_t Digits) const;
  std::string GetResultString(std::int32_t Digits) const;

  std::int32_t EntryCount() const { return KP_Count(KP); }
  // The input scaling applies (anything but the identity, with Divi not 0).
  bool Scales() const;
  // The digits scaled to an index (rounded, halves to even), or masked to
  // 12 bits when no scaling applies; clamped to the entries.
  std::int32_t IndexOf(std::int32_t Digits) const;
  // The value v of entry i; false for an element kind without numbers.
  bool Entry(std::int32_t i, double& v) const;
  // v through the output calibration; 0 when the denominator is 0.
  float Calibrated(double v) const;
};
