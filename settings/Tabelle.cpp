/*
 * Turns raw digits into a number or a text through one loaded table. GetValue and GetNewDigits
 * take the same path: IndexOf scales and clamps the digits, Entry reads the element there, and
 * GetValue alone then applies Calibrated. GetResultString leaves the entries aside and picks from
 * Strings. All of them are const and leave the table as it is.
 */
#include "settings/Tabelle.h"

#include "settings/Setting.h"
#include "settings/SingleRange.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The value an empty table stands for, by element kind.
bool NoEntryValue(std::int8_t elementSize, std::int64_t& v) {
  switch (elementSize) {
    case 1: v = 0xFF; return true;
    case 2: v = 0xFFFF; return true;
    case 4:
    case -4: v = 0x7FFFFFFF; return true;
    default: return false;
  }
}


}  // namespace

bool TTabelle::Scales() const {
  return Divi != 0 && !(Divi == 1 && Multi == 1 && Offset == 0);
}

// With Multi 1, Divi 10 and Offset 100, digits 125 give 2.5 and select entry 2. Callers test
// EntryCount first, because an empty table has no valid index.
std::int32_t TTabelle::IndexOf(std::int32_t Digits) const {
  const std::int32_t count = EntryCount();
  double index = Scales() ? std::nearbyint((Digits - Offset) * Multi / Divi) : (Digits & 0xFFF);
  if (!(index > 0)) return 0;  // negative (or not a number) selects the first entry
  // Clamping while the index is still a double keeps the cast below within the int32 range.
  if (index >= count) return count - 1;
  return static_cast<std::int32_t>(index);
}

// i is not checked here; it must come from IndexOf on a table with entries. The buffer holds plain
// bytes, so memcpy reads the wider kinds without relying on alignment.
bool TTabelle::Entry(std::int32_t i, double& v) const {
  const std::uint8_t* p = KP.Buffer.data();
  switch (KP.ElementSize) {
    case 1:
      v = p[i];
      return true;
    case 2: {
      std::uint16_t e;
      std::memcpy(&e, p + 2 * static_cast<size_t>(i), 2);
      v = e;
      return true;
    }
    case 4:
    case -4: {
      std::int32_t e;
      std::memcpy(&e, p + 4 * static_cast<size_t>(i), 4);
      v = e;
      return true;
    }
    default:
      return false;
  }
}

float TTabelle::Calibrated(double v) const {
  const double den = v * D1 + D2;
  if (den == 0) return 0.0f;
  return SaturateToSingle((v * M1 + M2) / den);
}

float TTabelle::GetValue(std::int32_t Digits) const {
  if (TableType & TableTypString) return Calibrated(Digits);
  double v = 0;
  if (EntryCount() == 0) {
    std::int64_t none = 0;
    if (!NoEntryValue(KP.ElementSize, none)) return Calibrated(0);
    v = static_cast<double>(none);
  } else if (!Entry(IndexOf(Digits), v)) {
    v = 0;
  }
  return Calibrated(v);
}

std::int32_t TTabelle::GetNewDigits(std::int32_t Digits) const {
  if (TableType & TableTypString) return Digits;
  if (EntryCount() == 0) {
    std::int64_t none = 0;
    return NoEntryValue(KP.ElementSize, none) ? static_cast<std::int32_t>(none) : 0;
  }
  double v = 0;
  if (!Entry(IndexOf(Digits), v)) return 0;
  return static_cast<std::int32_t>(v);
}

// Text numbers start at 1 for a state table, while bit 0 picks the first text of a bit-set table:
// bits 5 with texts A, B, C give "A/C". Without a match the number and "undefined" remain.
std::string TTabelle::GetResultString(std::int32_t Digits) const {
  std::int64_t n = Digits;
  if (Scales()) {
    const double scaled = std::nearbyint((Digits - Offset) * Multi / Divi);
    // Just below the int64 maximum of about 9.22e18, so the cast of a clamped value is defined.
    constexpr double limit = 9.2e18;
    n = std::isfinite(scaled) ? static_cast<std::int64_t>(std::clamp(scaled, -limit, limit)) : 0;
  }
  std::string result = std::to_string(n) + " undefined";
  const std::int64_t texts = static_cast<std::int64_t>(Strings.size());
  if (!(TableType & TableTypBitSet)) {
    if (n >= 1 && n <= texts) result = Strings[static_cast<size_t>(n - 1)];
    return result;
  }
  std::string flags;
  const std::uint32_t bits = static_cast<std::uint32_t>(n);
  for (int b = 0; b < 32 && b < texts; ++b)
    if (bits & (1u << b)) flags += Strings[static_cast<size_t>(b)] + "/";
  if (!flags.empty()) {
    flags.pop_back();
    result = flags;
  }
  return result;
}
