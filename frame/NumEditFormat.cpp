/*
 * Converts between numbers and the texts of a numeric edit field. The integer and plain double
 * readers hand over to the text helpers, while NumEditReadWhole insists on a complete number and
 * NumEditReadSingle builds on it. Both floating-point writers end in TrimZeros, so the field shows
 * no needless zeros.
 */
#include "frame/NumEditFormat.h"

#include "settings/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

std::string TrimZeros(std::string text) {
  // Zeros go only when there is a point: "2.500" becomes "2.5" and "2.000" becomes "2", but "100"
  // stays.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
  }
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

std::int64_t NumEditReadInteger(std::string_view text, bool asHex) {
  if (!asHex) return TextToInt(text);
  while (!text.empty() && text.back() == 'h') text.remove_suffix(1);
  return HexTextToInt(text);
}

std::string NumEditWriteInteger(std::int64_t value, bool asHex, int nachKomma) {
  if (!asHex) return IntToText(value);
  return IntToHexText(value, nachKomma == 0 ? 8 : nachKomma) + "h";
}

double NumEditReadDouble(std::string_view text) { return TextToReal(text); }

std::string NumEditWriteDouble(double value, int nachKomma) {
  return TrimZeros(RealToText(value, nachKomma == 0 ? 15 : nachKomma));
}

bool NumEditReadWhole(std::string_view text, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars accepts no leading plus sign, so it is taken off here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double d = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  // Text left over after the number makes the whole entry invalid: "1.5 V" gives false, not 1.5.
  if (text.empty() || ec != std::errc() || p != text.data() + text.size()) {
    value = 0;
    return false;
  }
  value = d;
  return true;
}

bool NumEditReadSingle(std::string_view text, float& value) {
  double d = 0;
  // A number that fits a double can be too large for a single: 1e39 would turn into infinity and
  // is refused.
  if (!NumEditReadWhole(text, d) || std::isinf(static_cast<float>(d))) {
    value = 0;
    return false;
  }
  value = static_cast<float>(d);
  return true;
}

std::string NumEditWriteSingle(float value, int significantDigits) {
  // A single holds 7 significant digits (its 24 bits); more would show the
  // noise of its binary form: 1e-5f * 65535 is 0.65534997 as a single.
  const int s = std::min(significantDigits == 0 ? 7 : significantDigits, 7);
  if (value == 0) return "0";
  const double v = value;
  const double a = std::fabs(v);
  std::string picture;
  if (a >= 1) {
    // Digits before the point: 123.4 has log10 2.09, so n is 3 and seven digits give "###.####".
    const int n = static_cast<int>(std::trunc(std::log10(a))) + 1;
    picture = std::string(n, '#');
    if (n < s) picture += "." + std::string(s - n, '#');
  } else {
    // Zeros right after the point come on top of the significant digits: 0.00123 has log10 -2.91,
    // so n is 2 and the picture has nine decimals.
    const int n = static_cast<int>(std::trunc(std::fabs(std::log10(a))));
    picture = "#." + std::string(n + s, '#');
  }
  // Room for the minus sign.
  if (v < 0) picture.insert(0, "#");
  std::string text = FormatPicture(picture, v);
  // A leading "*" means the number did not fit the picture; one more place is tried.
  if (!text.empty() && text.front() == '*') text = FormatPicture("#" + picture, v);
  for (auto& c : text) {
    if (c == ',') c = '.';
  }
  return TrimZeros(text);
}

bool NumEditTakeText(std::string& offered, const std::string& text, double& number) {
  // Texts are compared, not numbers, so retyping the same text leaves number at full precision.
  if (text == offered) return false;
  number = NumEditReadDouble(text);
  offered = text;
  return true;
}
