/*
 * Checks text typed into an input field against a mask, a maximum length and a number range, and
 * converts between that text and its value. The mask's form picks the check: "hh:mm" is a time, a
 * mask with a point is a number, anything else is matched place by place. While the user types,
 * TypeKey passes each candidate to CheckText, which accepts unfinished text. CheckLeave then
 * applies the full range to the finished entry.
 */
#include "frame/PictureRule.h"
#include "settings/TextHelpers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool TimeMask(const std::string& mask) { return mask == "hh:mm"; }

// A prefix of "hh:mm" with hours 00..23 and minutes 00..59.
bool TimePrefix(const std::string& t) {
  if (t.size() > 5) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    switch (i) {
      case 0: if (c < '0' || c > '2') return false; break;
      // The second hour digit depends on the first: "19" passes, while "24" is refused because
      // after a 2 only 0 to 3 may follow.
      case 1: if (!IsDigit(c) || (t[0] == '2' && c > '3')) return false; break;
      case 2: if (c != ':') return false; break;
      case 3: if (c < '0' || c > '5') return false; break;
      default: if (!IsDigit(c)) return false; break;
    }
  }
  return true;
}

// A number mask of "#" (or "i") with one "." : places before and after.
bool NumberPrefix(const std::string& mask, const std::string& t) {
  // The mask must contain a point, which CheckText makes sure of before it calls here. "###.##"
  // gives three places before the point and two after.
  const std::size_t point = mask.find('.');
  const std::size_t before = point;
  const std::size_t after = mask.size() - point - 1;
  const bool minusAllowed = !mask.empty() && (mask[0] == '#' || mask[0] == 'i');
  std::size_t nBefore = 0, nAfter = 0;
  bool seenPoint = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '-' && i == 0 && minusAllowed) {
      // A minus uses up one place before the point, so "##.#" takes "-5.2" but not "-12.0".
      ++nBefore;
    } else if (c == '.' || c == ',') {  // the point as the program's number format writes it
      if (seenPoint) return false;
      seenPoint = true;
    } else if (IsDigit(c)) {
      (seenPoint ? nAfter : nBefore)++;
    } else {
      return false;
    }
  }
  // Only upper limits are tested, so unfinished entries such as "-" or "12." pass.
  return nBefore <= before && nAfter <= after;
}

// Changes t as it goes, since hex digits for "K" become upper case. A refusal can leave t partly
// changed, so CheckText hands in a copy.
bool PositionalPrefix(const std::string& mask, std::string& t) {
  if (t.size() > mask.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char m = mask[i];
    char& c = t[i];
    switch (m) {
      case '9': if (!IsDigit(c)) return false; break;
      case 'i':
      case '#': if (!IsDigit(c) && !(c == '-' && i == 0)) return false; break;
      case 'K':
        if (!IsHex(c)) return false;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        break;
      default: if (c != m) return false; break;
    }
  }
  return true;
}

// A place of the mask that holds a fixed character rather than one the
// user types: the ":" of a time, any character of a positional mask other
// than "9", "i", "#" and "K". Number masks (with a point) have none: their
// point is typed.
bool FixedPlace(const std::string& mask, std::size_t i) {
  if (i >= mask.size()) return false;
  if (TimeMask(mask)) return mask[i] == ':';
  if (mask.find('.') != std::string::npos) return false;
  const char m = mask[i];
  return m != '9' && m != 'i' && m != '#' && m != 'K';
}

}  // namespace

TPictureCheck TPictureRule::CheckText(std::string& text) const {
  if (MaxLength > 0 && static_cast<int>(text.size()) > MaxLength) return TPictureCheck::Length;
  std::string t = text;
  bool ok;
  // Without a mask the field takes free text (a name, a unit).
  if (Mask.empty()) ok = true;
  else if (TimeMask(Mask)) ok = TimePrefix(t);
  else if (Mask.find('.') != std::string::npos) ok = NumberPrefix(Mask, t);
  else ok = PositionalPrefix(Mask, t);
  if (!ok) return TPictureCheck::Mask;
  // More digits only move a number away from zero, so only a bound already passed in that
  // direction refuses the text. With a range of 10 to 50, "60" is refused but "5" is kept, as it
  // may become "50"; CheckLeave catches a "5" left that way.
  if (RangeWhileTyping && HasRange) {
    if (const std::optional<double> v = Value(t); v && ((*v > 0 && *v > RangeMax) || (*v < 0 && *v < RangeMin)))
      return TPictureCheck::Range;
  }
  // The caller's text changes only on acceptance, and then takes over the upper-case hex digits.
  text = t;
  return TPictureCheck::None;
}

TPictureCheck TPictureRule::TypeKey(std::string& text, char key) const {
  std::string candidate = text + key;
  TPictureCheck check = CheckText(candidate);
  // A key typed where the mask has a fixed character is meant for the place
  // after it: the fixed characters are put in first, as the field shows
  // them ("0530" into "99:99" is 05:30, not 05).
  std::string filled = text;
  while (FixedPlace(Mask, filled.size()) && key != Mask[filled.size()]) filled += Mask[filled.size()];
  if (check != TPictureCheck::None && filled.size() > text.size()) {
    std::string after = filled + key;
    if (CheckText(after) == TPictureCheck::None) {
      candidate = after;
      check = TPictureCheck::None;
    }
  }
  // A refused key leaves the text as it was, and the result names the reason the plain candidate
  // failed.
  if (check == TPictureCheck::None) text = candidate;
  return check;
}

std::optional<double> TPictureRule::Value(const std::string& text) const {
  if (text.empty()) return std::nullopt;
  if (TimeMask(Mask)) {
    if (text.size() != 5 || !TimePrefix(text)) return std::nullopt;
    // Minutes since midnight: "05:30" gives 300 + 30 = 330.
    return (text[0] - '0') * 600 + (text[1] - '0') * 60 + (text[3] - '0') * 10 + (text[4] - '0');
  }
  char* end = nullptr;
  double v = 0;
  std::string t = text;
  for (char& c : t)
    if (c == ',') c = '.';
  if (ValueType == TPictureValueType::Hex) v = static_cast<double>(std::strtoull(t.c_str(), &end, 16));
  else if (ValueType == TPictureValueType::Integer) v = static_cast<double>(std::strtoll(t.c_str(), &end, 10));
  else v = StrToDoubleC(t.c_str(), &end);
  // The conversion must use up the whole text, so a lone "-" or an integer with a decimal part has
  // no value.
  if (!end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  // Narrowed to float precision, so the range checks compare the rounded value.
  if (ValueType == TPictureValueType::Single) v = static_cast<float>(v);
  return v;
}

std::string TPictureRule::Text(double value) const {
  char buf[64];
  switch (ValueType) {
    case TPictureValueType::Integer:
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::nearbyint(value)));
      break;
    case TPictureValueType::Hex:
      std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(std::nearbyint(value)));
      break;
    default: {
      const std::size_t point = Mask.find('.');
      // The mask sets the decimals: "###.##" gives 6 - 3 - 1 = 2, and a mask without a point gives
      // none.
      const int decimals = point == std::string::npos ? 0 : static_cast<int>(Mask.size() - point - 1);
      return FormatC("%.*f", decimals, value);
    }
  }
  return buf;
}

std::optional<double> TPictureRule::HeldValue(const std::string& text, const std::string& offered,
                                             double offeredValue) const {
  // Text rounds to the mask's decimals, so an untouched field returns the original number: 1.23456
  // offered as "1.23" stays 1.23456.
  if (text == offered) return offeredValue;
  return Value(text);
}

TPictureRule WholeNumberRule(int places) {
  TPictureRule rule;
  // With places at zero or below, the mask still has one place, while MaxLength then switches off
  // the length check. A minus counts as a place.
  rule.Mask = std::string(static_cast<std::size_t>(places > 0 ? places : 1), 'i');
  rule.MaxLength = places;
  rule.ValueType = TPictureValueType::Integer;
  rule.HasRange = true;
  rule.RangeMin = std::numeric_limits<std::int32_t>::min();
  rule.RangeMax = std::numeric_limits<std::int32_t>::max();
  rule.RangeWhileTyping = true;
  return rule;
}

TPictureCheck TPictureRule::CheckLeave(const std::string& text) const {
  if (!HasRange || text.empty()) return TPictureCheck::None;
  const std::optional<double> v = Value(text);
  // Text without a value, such as an unfinished time, is reported as out of range; an empty field
  // may be left.
  if (!v || *v < RangeMin || *v > RangeMax) return TPictureCheck::Range;
  return TPictureCheck::None;
}
