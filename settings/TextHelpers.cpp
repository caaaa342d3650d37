/*
 * Converts between Windows-1252 texts and integers, reals, hexadecimal, dates and durations, and
 * pads, cuts, splits and pictures texts. Real numbers read by TextToReal go through a prefix scan
 * and then StrToDoubleC, while those written go through RealToText, so neither follows the process
 * locale; DurationToText and FormatPicture build on the same pair. Dates are written and read in
 * one day.month.year order, so DateTimeToText output can go back through TextToDate. Nothing is
 * kept between calls except C locale objects created on first use, so the functions need no set
 * order of calls.
 */
#include "settings/TextHelpers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <stdexcept>
#include <vector>

#include "platform/ConvertError.h"
#include "platform/Cp1252Case.h"
#include "platform/LocalClock.h"

// strtod in the C locale: the process locale (which the widget library
// takes from the environment) must not change the decimal point, and strtod
// gives the usual results on overflow and underflow.
double StrToDoubleC(const char* text, char** end) {
  // Created once on the first call and kept for the life of the process; initialisation of a
  // function-local static is thread-safe.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(text, end, cLocale);
}

// Tries a fixed stack buffer first and formats a second time into the string only when the result
// is longer. A formatting error (negative count) gives an empty string.
std::string FormatC(const char* format, ...) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  // The C locale for this thread only, for the length of the call.
  const locale_t previous = uselocale(cLocale);
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy, taken before that
  // call.
  va_copy(again, args);
  char buffer[128];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  std::string out;
  // n does not count the closing NUL, so 127 characters still fit in the buffer and 128 do not.
  // The string is sized n + 1 for the NUL and then cut back to n.
  if (n >= static_cast<int>(sizeof buffer)) {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<std::size_t>(n));
  } else if (n > 0) {
    out.assign(buffer, static_cast<std::size_t>(n));
  }
  va_end(again);
  va_end(args);
  uselocale(previous);
  return out;
}

namespace {

bool TextHelpersIsDigit(char c) { return c >= '0' && c <= '9'; }
// The cast keeps Windows-1252 bytes from 0x80 up, such as umlauts, from turning negative where
// char is signed and being trimmed as control characters.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Returns a view into the caller's text, so the result lives no longer than that text.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

// Length of the longest prefix that reads as a decimal number with optional
// blanks, sign, fraction and exponent; 0 when it holds no digit.
std::size_t RealPrefixLength(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissaDigits = 0;
  while (i < text.size() && TextHelpersIsDigit(text[i])) ++i, ++mantissaDigits;
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    std::size_t fraction = 0;
    while (j < text.size() && TextHelpersIsDigit(text[j])) ++j, ++fraction;
    // A point belongs to the number when there is a digit on either side: "5." and ".5" are both
    // taken whole, a lone "." is not.
    if (mantissaDigits + fraction > 0) {
      i = j;
      mantissaDigits += fraction;
    }
  }
  if (mantissaDigits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t expDigits = 0;
    while (j < text.size() && TextHelpersIsDigit(text[j])) ++j, ++expDigits;
    // An exponent mark without digits stays outside the prefix, so "2e" and "2e+" read as 2.
    if (expDigits > 0) i = j;
  }
  return i;
}

// The copy supplies the closing NUL that strtod needs. It also confines strtod to the scanned
// prefix; given the whole text it would accept forms such as "0x10" or "inf" that RealPrefixLength
// does not.
double ReadRealPrefix(std::string_view prefix) {
  const std::string copy(prefix);
  return StrToDoubleC(copy.c_str(), nullptr);
}

// Pads only; a value of three or more digits is returned uncut.
std::string TwoDigits(long long value) {
  std::string s = std::to_string(value);
  return s.size() < 2 ? "0" + s : s;
}

bool IsPictureChar(char c) {
  switch (c) {
    case '#': case '@': case '*': case '$': case '-': case '+': case ',': case '.':
      return true;
    default:
      return false;
  }
}

bool IsDigitPosition(char c) { return c == '#' || c == '@' || c == '*' || c == '$'; }

}  // namespace

// --- numbers and texts ------------------------------------------------------

std::string IntToText(std::int64_t value) { return std::to_string(value); }

std::int32_t TextToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The negative limit is one larger (2147483648), so "-2147483648" still reads in full. Working
  // in 64 bits lets both the limit and the next step be formed without overflow.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                      : std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; i < text.size() && TextHelpersIsDigit(text[i]); ++i) {
    const std::int64_t next = value * 10 + (text[i] - '0');
    // The digit that would overflow is dropped together with the rest: "2147483648" gives
    // 214748364, not the maximum.
    if (next > limit) break;
    value = next;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t AnsiTextToInt(std::string_view text) { return TextToInt(text); }

// Scans, and when the scan stops at a comma, turns that comma into a point and scans again. "3,25"
// first gives length 1 with the stop at the comma, then "3.25" gives length 4. "1,234,5" ends as
// "1.234.5" and yields 1.234, since a second point ends the number. Each repeat uses up one comma,
// so the loop ends.
double TextToReal(std::string_view text) {
  std::string work(text);
  for (;;) {
    const std::size_t length = RealPrefixLength(work);
    // Where reading stops: the first character after the number, or the
    // first non-blank one when there is no number at all.
    std::size_t stop = length;
    if (length == 0) {
      // With no number found, a comma may still start a fraction: for "-,5" the stop is behind the
      // sign, and the next pass reads "-.5".
      stop = 0;
      while (stop < work.size() && work[stop] == ' ') ++stop;
      if (stop < work.size() && (work[stop] == '+' || work[stop] == '-')) ++stop;
      while (stop < work.size() && TextHelpersIsDigit(work[stop])) ++stop;
    }
    if (stop < work.size() && work[stop] == ',') {
      work[stop] = '.';
      continue;
    }
    return length == 0 ? 0.0 : ReadRealPrefix(std::string_view(work).substr(0, length));
  }
}

std::string RealToText(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
  // The largest double has 309 digits before the point (max_exponent10 is 308); the 8 extra bytes
  // cover that last digit, the sign and the point.
  std::vector<char> buffer(std::numeric_limits<double>::max_exponent10 + decimals + 8);
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  // to_chars writes no closing NUL, so the length comes from result.ptr.
  return std::string(buffer.data(), result.ptr);
}

namespace text_helpers_detail {
std::string HexDigits(std::uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The loop runs at least once so that 0 gives "0". `digits` is a minimum: longer values are not
  // cut.
  do {
    out.insert(out.begin(), kHex[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (digits > 0 && out.size() < static_cast<std::size_t>(digits)) {
    out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
  }
  return out;
}
}  // namespace text_helpers_detail

std::int32_t HexTextToInt(std::string_view text) {
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return 0;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    // Checked after each digit, so the 64-bit value cannot wrap however long the text is, while
    // leading zeros beyond eight digits do no harm.
    if (value > 0xFFFFFFFFu) return 0;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::int32_t HexAnsiTextToInt(std::string_view text) { return HexTextToInt(text); }

std::int32_t HexTextToSmallInt(std::string_view text) {
  const std::int32_t value = HexTextToInt(text);
  // Values from 0x10000 up are left alone: "18000" stays 98304 although its bit 15 is set.
  if (value >= 0 && value < 0x10000 && (value & 0x8000) != 0) return value - 0x10000;
  return value;
}

std::string DateToText(std::chrono::year_month_day date) {
  return TwoDigits(static_cast<unsigned>(date.day())) + "." + TwoDigits(static_cast<unsigned>(date.month())) +
         "." + std::to_string(static_cast<int>(date.year()));
}

std::string TodayText() {
  return DateToText(std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(platform::LocalNow())});
}

// Parts that are missing or unreadable come out of TextToInt as 0. A day or month of 0 is rejected
// below, but a year of 0 falls under the two-digit rule and becomes 2000, so "5.3" is 5 March
// 2000. Anything after a third "." is ignored.
std::chrono::year_month_day TextToDate(std::string_view text) {
  std::string_view trimmed = TrimBlanks(text);
  const std::size_t blank = trimmed.find(' ');
  if (blank != std::string_view::npos) trimmed = trimmed.substr(0, blank);
  int parts[3] = {0, 0, 0};
  std::string_view rest = trimmed;
  for (int k = 0; k < 3; ++k) {
    const std::size_t dot = rest.find('.');
    parts[k] = TextToInt(rest.substr(0, dot));
    rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
  }
  int y = parts[2];
  if (y < 50) y += 2000;
  else if (y < 100) y += 1900;
  const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(parts[1])},
                                         std::chrono::day{static_cast<unsigned>(parts[0])}};
  // The plain integers are tested as well as the date, because the chrono types store day, month
  // and year in narrower fields where a negative number could look valid. date.ok() catches days
  // the month does not have, such as 31.2.
  if (parts[0] < 1 || parts[1] < 1 || y < 1 || y > 9999 || !date.ok()) {
    throw platform::ConvertError("'" + std::string(text) + "' is not a valid date");
  }
  return date;
}

std::string DateTimeToText(std::chrono::local_seconds moment) {
  using namespace std::chrono;
  // floor rounds towards the past, so moments before 1970 also get a time of day that is not
  // negative.
  const auto dayStart = floor<days>(moment);
  const hh_mm_ss<seconds> time{moment - dayStart};
  return DateToText(year_month_day{dayStart}) + " " + TwoDigits(time.hours().count()) + ":" +
         TwoDigits(time.minutes().count()) + ":" + TwoDigits(time.seconds().count());
}

// Picks the largest unit that fits: 3661 gives "1:01:01 h". Negative values pass both tests and
// appear as plain seconds, so -90 gives "-90 sec".
std::string SecondsToText(std::int64_t seconds) {
  if (seconds >= 3600) {
    return std::to_string(seconds / 3600) + ":" + TwoDigits(seconds % 3600 / 60) + ":" + TwoDigits(seconds % 60) +
           " h";
  }
  if (seconds >= 60) return std::to_string(seconds / 60) + ":" + TwoDigits(seconds % 60) + " min";
  return std::to_string(seconds) + " sec";
}

std::string DurationToText(double count, int decimals, double rate) {
  double duration = rate == 0 ? 0.0 : std::fabs(count) / rate;
  // Rounds to the shown places before choosing the unit and splitting off minutes. With one
  // decimal, 119.97 becomes 120.0 and shows "2:00.0 min"; unrounded it would split into 1 minute
  // and 59.97, shown as "1:60.0 min". A result of exactly 60 stays in seconds.
  duration = TextToReal(RealToText(duration, decimals));
  std::string text;
  std::string unit;
  if (duration > 60) {
    const double minutes = std::trunc(duration / 60);
    const double rest = duration - minutes * 60;
    text = RealToText(minutes, 0) + ":" + (rest < 10 ? "0" : "") + RealToText(rest, decimals);
    unit = "min";
  } else {
    text = RealToText(duration, decimals);
    unit = "sec";
  }
  if (count < 0) text.insert(0, "-");
  return text + " " + unit;
}

// --- texts ------------------------------------------------------------------

std::string PadLeftChar(std::string_view text, std::size_t length, char fill) {
  std::string out(text);
  if (out.size() < length) out.insert(0, length - out.size(), fill);
  return out;
}

std::string PadRightChar(std::string_view text, char fill, std::size_t length) {
  std::string out(text);
  if (out.size() < length) out.append(length - out.size(), fill);
  return out;
}

std::string PadRightCharAnsi(std::string_view text, char fill, std::size_t length) {
  return PadRightChar(text, fill, length);
}

std::string PadRight(std::string_view text, std::size_t length) { return PadRightChar(text, ' ', length); }

std::string PadRightAnsi(std::string_view text, std::size_t length) { return PadRightChar(text, ' ', length); }

std::string EnsureTrailingChar(std::string_view text, char c) {
  std::string out(text);
  if (!out.empty() && out.back() != c) out.push_back(c);
  return out;
}

std::string AddBackslash(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out.back() != '/' && out.back() != '\\' && out.back() != ':') out.push_back('/');
  return out;
}

std::string CutToLastChar(std::string_view text, char c) {
  const std::size_t pos = text.rfind(c);
  return pos == std::string_view::npos ? std::string() : std::string(text.substr(0, pos + 1));
}

std::string ReplaceChar(std::string_view text, char from, char to) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != from) out.push_back(c);
    else if (to != '\0') out.push_back(to);
  }
  return out;
}

// On "abcdef" with position 2 and count 2, 'X' gives "aXef" and '\0' gives "aef". A count reaching
// past the end deletes up to the end.
void ReplaceCharAt(std::string& text, std::size_t position, std::size_t count, char c) {
  if (position < 1 || position > text.size()) {
    throw std::out_of_range("ReplaceCharAt: position " + std::to_string(position) + " outside a text of " +
                            std::to_string(text.size()) + " characters");
  }
  const std::size_t index = position - 1;
  if (c == '\0') {
    text.erase(index, count + 1);
  } else {
    text[index] = c;
    text.erase(index + 1, count);
  }
}

std::string DeleteAllOccurrences(std::string_view text, std::string_view part) {
  std::string out(text);
  if (part.empty()) return out;
  // Searches from the start each time, so an occurrence formed by joining the pieces goes too:
  // deleting "ab" from "aabb" leaves "". The text shrinks with each step, so the loop ends; an
  // empty part would not shrink it, hence the early return.
  for (std::size_t pos; (pos = out.find(part)) != std::string::npos;) out.erase(pos, part.size());
  return out;
}

// Each search starts at the front, so text produced by a replacement is replaced again: two blanks
// to one turns a run of four blanks into a single one.
std::string ReplaceAllText(std::string_view text, std::string_view search, std::string_view replacement) {
  std::string out(text);
  if (search.empty()) return out;
  const bool once = replacement.find(search) != std::string_view::npos;
  constexpr int kMaxReplacements = 1'000'000;
  for (int n = 0; n < kMaxReplacements; ++n) {
    const std::size_t pos = out.find(search);
    if (pos == std::string::npos) break;
    out.replace(pos, search.size(), replacement);
    if (once) break;
  }
  return out;
}

std::size_t LastPos(std::string_view part, std::string_view text) {
  if (part.empty()) return 0;
  const std::size_t pos = text.rfind(part);
  return pos == std::string_view::npos ? 0 : pos + 1;
}

bool SameTextNoCase(std::string_view a, std::string_view b) { return platform::Cp1252EqualNoCase(a, b); }

bool CharInText(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

std::size_t WordCount(std::string_view text, std::string_view delimiters) {
  std::size_t count = 0;
  bool inWord = false;
  for (char c : text) {
    const bool delimiter = delimiters.find(c) != std::string_view::npos;
    if (!delimiter && !inWord) ++count;
    inWord = !delimiter;
  }
  return count;
}

std::size_t WordPosition(std::size_t n, std::string_view text, std::string_view delimiters) {
  std::size_t count = 0;
  bool inWord = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool delimiter = delimiters.find(text[i]) != std::string_view::npos;
    // count goes up only at the first character of a word, because && skips it otherwise. With n
    // of 0 nothing matches and the result is 0.
    if (!delimiter && !inWord && ++count == n) return i + 1;
    inWord = !delimiter;
  }
  return 0;
}

std::string ExtractWord(std::size_t n, std::string_view text, std::string_view delimiters) {
  const std::size_t start = WordPosition(n, text, delimiters);
  if (start == 0) return {};
  const std::size_t end = text.find_first_of(delimiters, start - 1);
  // start is 1-based and end 0-based, so the length is end - (start - 1). For word 2 of
  // "ab,,cd,e", start is 5 and end is 6, which gives the two characters "cd".
  return std::string(text.substr(start - 1, end == std::string_view::npos ? std::string_view::npos : end - start + 1));
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

std::string TextToHexDump(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (!out.empty()) out.push_back(' ');
    // Without the cast a byte such as E4 would be sign-extended where char is signed and print as
    // sixteen digits.
    out += text_helpers_detail::HexDigits(static_cast<unsigned char>(c), 2);
  }
  return out;
}

std::string SpaceAfterCommas(std::string_view text) {
  std::string spaced;
  for (char c : text) {
    spaced.push_back(c);
    if (c == ',') spaced.push_back(' ');
  }
  // Trimming also removes the blank added after a final comma, so "a," gives " a,".
  return " " + std::string(TrimBlanks(spaced));
}

std::string RemoveSpaceAfterCommas(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    // Drops a single blank per comma: "a,  b" becomes "a, b".
    if (text[i] == ',' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

std::string RemoveBlanksAnsi(std::string_view text) { return ReplaceChar(text, ' ', '\0'); }

// Formats the absolute value right-aligned into s, puts fill, "$" and minus into its leading
// blanks, then lays s over the mask from the right. With "#,###.##" and 1234.5 the mask becomes
// "#.###,##", places is 2, digits is 7 and s is "1234.50", giving "1.234,50". Text around the
// field is kept, and a mask without picture characters is returned unchanged.
std::string FormatPicture(std::string_view maskIn, double value) {
  if (maskIn.empty()) return {};
  std::string mask(maskIn);
  char fill = ' ';
  std::size_t decimalPos = std::string::npos;
  bool dollar = false;
  bool addMinus = true;
  const bool negative = value < 0;
  value = std::fabs(value);

  std::size_t start = 0;
  while (start < mask.size() && !IsPictureChar(mask[start])) ++start;
  if (start == mask.size()) return mask;
  std::size_t end = start;
  // Each separator overwrites decimalPos, so the last one wins even if it is alone: "#,###" has
  // three decimal places, and 5 shows as "5.000".
  for (; end < mask.size() && IsPictureChar(mask[end]); ++end) {
    switch (mask[end]) {
      case '*': fill = '*'; break;
      case '@': fill = '0'; break;
      case '$': dollar = true; break;
      case '+': case '-': addMinus = false; break;
      case ',': decimalPos = end; mask[end] = '.'; break;
      case '.': decimalPos = end; mask[end] = ','; break;
      default: break;
    }
  }

  // Zero fill switches off the floating dollar sign; the "$" still counts as a digit position.
  if (fill == '0') dollar = false;
  int extras = dollar ? 1 : 0;
  int digits = 0;
  int places = 0;
  for (std::size_t i = start; i < end; ++i) {
    if (!IsDigitPosition(mask[i])) continue;
    ++digits;
    if (decimalPos != std::string::npos && i > decimalPos) ++places;
  }
  // s contains a decimal point as well as digits, so the width it may take grows by one.
  if (places > 0) ++digits;
  // extras counts the leading blanks needed for "$" and a floating minus. The minus floats only
  // with blank fill; with "*" or "0" fill a sign appears only where the mask has "+" or "-".
  if (negative && addMinus && fill == ' ') ++extras;
  else addMinus = false;

  std::string s = RealToText(value, places);
  if (s.size() < static_cast<std::size_t>(digits)) s.insert(0, static_cast<std::size_t>(digits) - s.size(), ' ');
  std::size_t blanks = 0;
  while (blanks < s.size() && s[blanks] == ' ') ++blanks;

  // Also taken when the digits fit but the sign does not: -1234.5 in "#,###.##" leaves no blank
  // for the minus and gives "*.***,**".
  if (s.size() > static_cast<std::size_t>(digits) || blanks < static_cast<std::size_t>(extras)) {
    for (std::size_t i = start; i < end; ++i) {
      if (IsDigitPosition(mask[i])) mask[i] = '*';
      else if (mask[i] == '+') mask[i] = negative ? '-' : '+';
      else if (mask[i] == '-') mask[i] = negative ? '-' : ' ';
    }
    return mask;
  }

  for (std::size_t i = 0; i < blanks; ++i) s[i] = fill;
  // The signs go right before the number, with the minus left of the dollar sign. The overflow
  // test above has made sure there are enough blanks for them.
  if (blanks > 0) {
    std::size_t last = blanks - 1;
    if (dollar) {
      s[last] = '$';
      if (addMinus && last > 0) s[last - 1] = '-';
    } else if (addMinus) {
      s[last] = '-';
    }
  }

  // Walk the field backwards, taking the characters of s from its end. A
  // separator left of the decimal point becomes a digit position once the
  // number itself (everything of s after its leading blanks) is placed.
  std::size_t next = s.size();  // characters of s not yet placed: [0, next)
  for (std::size_t i = end; i-- > start;) {
    char& m = mask[i];
    bool digitPosition = IsDigitPosition(m);
    // Keeps a thousands separator from standing in front of a short number: 12.5 in "#,###.##"
    // gives "12,50" with three leading blanks instead of a stray "." among them.
    if ((m == ',' || m == '.') && decimalPos != std::string::npos && i < decimalPos && next <= blanks) {
      digitPosition = true;
    }
    if (digitPosition) {
      // The mask already holds its own decimal separator, so the "." in s is skipped rather than
      // placed.
      if (next > 0 && s[next - 1] == '.') --next;
      if (next > 0) m = s[--next];
      else m = fill;
    } else if (m == '+') {
      m = negative ? '-' : '+';
    } else if (m == '-') {
      m = negative ? '-' : ' ';
    }
  }
  return mask;
}
