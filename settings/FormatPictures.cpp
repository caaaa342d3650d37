// FormatFloat and FormatDateTime of TextHelpers.h: the number and date-time
// pictures the instruments, boards and live views show their texts with.
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "settings/CustomIniFile.h"
#include "settings/TextHelpers.h"

namespace {

// Either quote character opens a literal that only the same character closes, so an apostrophe
// inside double quotes is plain text. SplitSections, Analyze and FormatDateTime all keep to this,
// and an unclosed quote runs to the end of the text.
bool IsQuote(char c) { return c == '"' || c == '\''; }

// The picture split at ";" outside quoted text.
std::vector<std::string> SplitSections(std::string_view picture) {
  // Starting with one section means sections[0] exists even for an empty picture; n separators
  // give n + 1 sections, some possibly empty.
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : picture) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (IsQuote(c)) {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    // Quote characters are kept here because Analyze has to recognise the literals again when it
    // reads the section.
    sections.back() += c;
  }
  return sections;
}

// What one section asks for, and its literal texts before and after the
// number.
struct Picture {
  bool hasNumber = false;
  int intPlaces = 0;   // digit places left of the point
  int intMin = 0;      // of them, from the first "0" on
  int decMax = 0;      // digit places right of the point
  int decMin = 0;      // up to the last "0" right of the point
  bool grouping = false;
  bool scientific = false;
  char expChar = 'E';
  bool expPlus = false;
  int expDigits = 0;
  std::string prefix, suffix;
};

// One pass collects digit places and literals together. Literals go to the prefix until the first
// digit place or point and to the suffix afterwards, so text between digit places moves behind the
// number: "00-00" becomes four places with the suffix "-".
Picture Analyze(std::string_view s) {
  Picture p;
  bool point = false;
  bool zeroSeen = false;
  bool numberDone = false;  // the exponent ends the number
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    std::string& literal = p.hasNumber ? p.suffix : p.prefix;
    if (IsQuote(c)) {
      std::size_t end = s.find(c, i + 1);
      if (end == std::string_view::npos) end = s.size();
      literal.append(s.substr(i + 1, end - i - 1));
      i = end;
      continue;
    }
    // Once the exponent has been read, even "0", "#" and "," are plain text for the suffix.
    if (numberDone) {
      p.suffix += c;
      continue;
    }
    if (c == '0' || c == '#') {
      p.hasNumber = true;
      if (!point) {
        ++p.intPlaces;
        if (c == '0') zeroSeen = true;
        // A "#" after the first "0" counts as a required place too: "#0#" gives intPlaces 3 and
        // intMin 2, so 5 shows as "05".
        if (zeroSeen) ++p.intMin;
      } else {
        ++p.decMax;
        if (c == '0') p.decMin = p.decMax;
      }
    } else if (c == '.' && !point) {
      p.hasNumber = true;
      point = true;
    } else if (c == ',') {
      // A comma before the exponent only switches grouping on, wherever it stands, and leaves no
      // text; Group decides the positions.
      p.grouping = true;
    } else if ((c == 'E' || c == 'e') && p.hasNumber && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      p.scientific = true;
      p.expChar = c;
      p.expPlus = s[i + 1] == '+';
      i += 2;
      while (i < s.size() && s[i] == '0') {
        ++p.expDigits;
        ++i;
      }
      // The inner loop stopped on the first character after the exponent zeros; stepping back lets
      // the outer ++i land on it.
      --i;
      numberDone = true;
    } else if (c == '.') {
      // a second point is no literal either
    } else {
      literal += c;
    }
  }
  return p;
}

// A non-negative decimal number: value = 0.digits × 10^point; digits empty
// for zero.
struct Decimal {
  std::string digits;
  int point = 0;
};

// Takes a finite, non-negative value, which the caller ensures with its NAN and INF tests and
// fabs; a minus sign would upset the fixed positions cut out below. 1234.5 becomes digits "12345"
// with point 4, and 0.05 becomes "5" with point -1.
Decimal ToDecimal(double value) {
  Decimal d;
  if (value == 0) return d;
  char buffer[64];
  // Fourteen places after the point make 15 significant digits, which hides binary noise before
  // RoundDigits sees it: 1.005, stored slightly too low, becomes "1005" and rounds to 1.01 at two
  // places.
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  std::string text(buffer, r.ptr);  // d.dddddddddddddde±xx
  const std::size_t e = text.find('e');
  d.digits = text.substr(0, 1) + text.substr(2, e - 2);
  d.point = std::stoi(text.substr(e + 1)) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps `keep` leading digits, the rest rounded with halves up.
void RoundDigits(Decimal& d, int keep) {
  // The last wanted place lies left of the first digit by more than one position, so the value is
  // below a tenth of that place and rounds to zero: 0.0004 at two places gives keep -1.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  if (static_cast<std::size_t>(keep) >= d.digits.size()) return;
  // With keep 0 the first digit alone decides: 0.005 at two places leaves no digits, then carries
  // into a new "1" with point -1, which is 0.01.
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      char& c = d.digits[static_cast<std::size_t>(i)];
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        break;
      }
    }
    // The carry ran past the first digit, so the number gains a place: 9.996 kept to 3 digits
    // turns "999" into "000", then "1000" with point 2, trimmed to "1", that is 10.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.point = 0;
}

// Positions outside the stored digits read as "0". This supplies both the trimmed trailing zeros
// and the zeros after the point of small numbers, where the index is negative.
char DigitAt(const Decimal& d, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < d.digits.size() ? d.digits[static_cast<std::size_t>(index)] : '0';
}

// Scientific notation needs at least one digit before the point, even for a picture such as
// ".00E+0".
int SignificantIntPlaces(const Picture& p) { return p.intPlaces > 0 ? p.intPlaces : 1; }

// The value rounded as the section wants it.
Decimal Rounded(const Picture& p, double value) {
  Decimal d = ToDecimal(value);
  if (d.digits.empty()) return d;
  // Scientific pictures keep a fixed count of digits, while fixed ones count from the point:
  // 1234.567 with "0.00" has point 4, keeps 4 + 2 digits and gives 1234.57.
  RoundDigits(d, p.scientific ? SignificantIntPlaces(p) + p.decMax : d.point + p.decMax);
  return d;
}

// A comma goes in wherever a multiple of three digits remains: "1234567" gives "1,234,567".
// Padding zeros are already in the text, so 5 with "0,000" shows as "0,005".
std::string Group(const std::string& digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// `first` is the index of the digit right behind the point. Optional zeros are dropped down to
// decMin, and with no digits left the point goes as well: 3 with "0.##" shows as "3".
std::string Fraction(const Decimal& d, int first, const Picture& p) {
  std::string frac;
  for (int i = 0; i < p.decMax; ++i) frac += DigitAt(d, first + i);
  while (static_cast<int>(frac.size()) > p.decMin && frac.back() == '0') frac.pop_back();
  return frac.empty() ? std::string() : "." + frac;
}

std::string NumberText(const Picture& p, const Decimal& d) {
  if (p.scientific) {
    const int places = SignificantIntPlaces(p);
    // Derived after rounding, so a carry is included: 9.99 with "0.0E+0" rounds to digit "1" with
    // point 2, exponent 1, and shows as "1.0E+1".
    const int exponent = d.digits.empty() ? 0 : d.point - places;
    std::string integer;
    if (d.digits.empty()) {
      integer.assign(static_cast<std::size_t>(p.intMin), '0');
    } else {
      for (int i = 0; i < places; ++i) integer += DigitAt(d, i);
    }
    std::string exp = std::to_string(std::abs(exponent));
    if (static_cast<int>(exp.size()) < p.expDigits) exp.insert(0, static_cast<std::size_t>(p.expDigits) - exp.size(), '0');
    const char* sign = exponent < 0 ? "-" : (p.expPlus ? "+" : "");
    return (p.grouping ? Group(integer) : integer) + Fraction(d, places, p) + p.expChar + sign + exp;
  }
  std::string integer;
  // Digits left of the point are all written, however few places the picture has. Below 1 the loop
  // adds nothing, so 0.5 with "#.0" shows as ".5".
  for (int i = 0; i < d.point; ++i) integer += DigitAt(d, i);
  if (static_cast<int>(integer.size()) < p.intMin) integer.insert(0, static_cast<std::size_t>(p.intMin) - integer.size(), '0');
  return (p.grouping ? Group(integer) : integer) + Fraction(d, d.point, p);
}

}  // namespace

// The sections stand for positive, negative and zero values. The value is rounded by the first
// section before one is chosen, so -0.004 with "0.00" counts as zero and shows no minus.
std::string FormatFloat(std::string_view picture, double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (picture.empty()) return IniText::FormatFloat(value);
  const std::vector<std::string> sections = SplitSections(picture);
  const Picture first = Analyze(sections[0]);
  const double magnitude = std::fabs(value);
  Decimal d = Rounded(first, magnitude);
  // Fixed notation stops at 18 digits before the point; larger values use the general number form.
  if (!first.scientific && d.point > 18) return IniText::FormatFloat(value);

  const Picture* chosen = &first;
  // Declared outside the branches because `chosen` may point to it until the text is built.
  Picture other;
  bool minus = false;
  if (d.digits.empty()) {
    if (sections.size() > 2 && !sections[2].empty()) {
      other = Analyze(sections[2]);
      chosen = &other;
      d = Decimal{};
    }
  } else if (value < 0) {
    if (sections.size() > 1 && !sections[1].empty()) {
      other = Analyze(sections[1]);
      chosen = &other;
      // The negative section rounds afresh from the unrounded magnitude, as its places may differ:
      // -1.25 with "0.00;(0.0)" gives "(1.3)". Its own literals show the sign, so no minus is
      // added.
      d = Rounded(other, magnitude);
      if (!other.scientific && d.point > 18) return IniText::FormatFloat(magnitude);
    } else {
      minus = true;
    }
  }
  // The minus precedes the prefix: -5 with "$0" gives "-$5".
  std::string out = minus ? "-" : "";
  out += chosen->prefix;
  // A section without digit places shows only its literals, which lets a zero section hold a word.
  if (chosen->hasNumber) out += NumberText(*chosen, d);
  out += chosen->suffix;
  return out;
}

// --- date-time pictures ---------------------------------------------------------

namespace {

struct DateTimeParts {
  std::chrono::year_month_day date;
  int weekday = 0;  // 0 Sunday
  int hour = 0, minute = 0, second = 0, msec = 0;
  bool hasTime = false;
};

DateTimeParts Decode(double dateTime) {
  using namespace std::chrono;
  DateTimeParts p;
  double whole = std::trunc(dateTime);
  // The fraction counts forward within the day even for negative values: -1.25 is 29 December
  // 1899, 06:00. Rounding to whole milliseconds comes before the split, so all parts agree.
  double ms = std::nearbyint(std::fabs(dateTime - whole) * 86400000.0);
  // Infinity minus infinity is not a number; such input ends up as midnight of day 0, 30 December
  // 1899.
  if (!std::isfinite(ms)) ms = 0;
  if (ms >= 86400000.0) {  // rounding reached the next day
    ms -= 86400000.0;
    whole += dateTime < 0 ? -1 : 1;
  }
  // Far outside the calendar the day number is held at its edge.
  whole = std::isfinite(whole) ? std::fmax(-700000.0, std::fmin(whole, 3000000.0)) : 0.0;
  // The limits above must be applied before this cast, since converting a double outside the range
  // of long is undefined.
  const sys_days day = sys_days(year{1899} / December / 30) + days(static_cast<long>(whole));
  p.date = year_month_day(day);
  p.weekday = static_cast<int>(weekday(day).c_encoding());
  const long total = static_cast<long>(ms);
  p.hasTime = total != 0;
  p.hour = static_cast<int>(total / 3600000);
  p.minute = static_cast<int>(total / 60000 % 60);
  p.second = static_cast<int>(total / 1000 % 60);
  p.msec = static_cast<int>(total % 1000);
  return p;
}

std::string Two(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string Padded(int v, std::size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// Indexed by the weekday with Sunday as 0, so the order is fixed; the month tables are indexed by
// month - 1.
constexpr std::array<const char*, 7> kShortDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 7> kLongDays{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kShortMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kLongMonths{"January", "February", "March",     "April",   "May",      "June",
                                                  "July",    "August",   "September", "October", "November", "December"};

// Changes ASCII letters only, independent of the locale; other bytes pass through unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// `at` must not exceed the text's length, or the unsigned subtraction wraps round.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view part) {
  if (text.size() - at < part.size()) return false;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (Upper(text[at + i]) != Upper(part[i])) return false;
  }
  return true;
}

}  // namespace

// Walks the format in runs of the same letter, ignoring case; the run length picks the form.
// Quoted text and am/pm markers are handled before the letter switch, which would otherwise read
// the "m" as a month.
std::string FormatDateTime(std::string_view format, double dateTime) {
  const DateTimeParts t = Decode(dateTime);
  const int year = static_cast<int>(t.date.year());
  const int month = static_cast<int>(static_cast<unsigned>(t.date.month()));
  const int day = static_cast<int>(static_cast<unsigned>(t.date.day()));
  // A 12-hour clock when the format holds am/pm or a/p anywhere.
  bool twelve = false;
  // The scan runs ahead of the output because the hour usually stands before its marker.
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (StartsWithNoCase(format, i, "am/pm") || StartsWithNoCase(format, i, "a/p")) twelve = true;
  }
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int hour = twelve ? (t.hour % 12 == 0 ? 12 : t.hour % 12) : t.hour;
  const std::string shortDate = Two(day) + "." + Two(month) + "." + Padded(year, 4);
  // Built from t.hour, so the "t" and "c" tokens stay on the 24-hour clock even when a marker is
  // present.
  const std::string longTime = Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second);

  std::string out;
  bool afterHour = false;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    const char u = Upper(c);
    std::size_t run = 1;
    while (i + run < format.size() && Upper(format[i + run]) == u) ++run;
    if (IsQuote(c)) {
      std::size_t end = format.find(c, i + 1);
      if (end == std::string_view::npos) end = format.size();
      out.append(format.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (StartsWithNoCase(format, i, "am/pm")) {
      // The case of the marker's first letter sets the case of the output.
      const bool upper = format[i] == 'A';
      out += t.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
      i += 5;
      continue;
    }
    if (StartsWithNoCase(format, i, "a/p")) {
      const bool upper = format[i] == 'A';
      out += t.hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
      i += 3;
      continue;
    }
    bool timeToken = false;
    switch (u) {
      case 'D':
        if (run == 1) out += std::to_string(day);
        else if (run == 2) out += Two(day);
        else if (run == 3) out += kShortDays[static_cast<std::size_t>(t.weekday)];
        else if (run == 4) out += kLongDays[static_cast<std::size_t>(t.weekday)];
        else out += shortDate;
        break;
      case 'M':
        // One or two "m" mean minutes when the last token was an hour: "hh:mm" gives minutes,
        // "dd/mm" the month. Three or more always name the month.
        if (afterHour && run <= 2) {
          out += run == 1 ? std::to_string(t.minute) : Two(t.minute);
        } else if (run == 1) {
          out += std::to_string(month);
        } else if (run == 2) {
          out += Two(month);
        } else if (run == 3) {
          out += kShortMonths[static_cast<std::size_t>(month - 1)];
        } else {
          out += kLongMonths[static_cast<std::size_t>(month - 1)];
        }
        break;
      case 'Y':
        out += run <= 2 ? Two(year % 100) : Padded(year, 4);
        break;
      case 'H':
        out += run == 1 ? std::to_string(hour) : Two(hour);
        timeToken = true;
        break;
      case 'N':
        out += run == 1 ? std::to_string(t.minute) : Two(t.minute);
        break;
      case 'S':
        out += run == 1 ? std::to_string(t.second) : Two(t.second);
        break;
      case 'Z':
        // Up to two letters give the plain number, three or more pad it: 7 ms shows as "7" or
        // "007".
        out += run >= 3 ? Padded(t.msec, 3) : std::to_string(t.msec);
        break;
      case 'T':
        out += run == 1 ? Two(t.hour) + ":" + Two(t.minute) : longTime;
        break;
      case 'C':
        out += shortDate;
        // Exactly at midnight the time is left out and the date stands alone.
        if (t.hasTime) out += " " + longTime;
        break;
      case '/':
        // The slash is the date separator and comes out as a dot, matching shortDate. Unlike ":"
        // it also ends the hour context, so "hh/mm" shows the month.
        out.append(run, '.');
        break;
      default:
        out.append(run, c);
        i += run;
        continue;  // literals leave the hour context as it was
    }
    // Only an hour token sets the context, and an "m" uses it up: in "hh:mm mm" the second "mm" is
    // the month.
    if (u != 'M') afterHour = timeToken;
    else afterHour = false;
    i += run;
  }
  return out;
}
