/*
 * Turns typed values into ini texts and back on top of the virtual calls ReadString and
 * WriteString, which a derived class supplies. The writers format a value and pass the text to
 * WriteString; the readers fetch a text and convert it, falling back to the caller's Default.
 * IniText holds the conversions for integers, floats and times, while dates go through TextToDate
 * and DateToText. The file name is the only state kept here.
 */
#include "settings/CustomIniFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ConvertError.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

// Takes at most four digits, so value cannot overflow. A fifth digit stays at i, where ParseTime
// expects a colon or the end and refuses the text.
bool ReadNumber(std::string_view text, std::size_t& i, int& value) {
  std::size_t start = i;
  value = 0;
  while (i < text.size() && i - start < 4 && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
  return i > start;
}

}  // namespace

namespace IniText {

bool ParseInteger(const std::string& Text, int32_t& Value) {
  std::string s = Text;
  // Brings both hexadecimal forms to one, so the code below knows only "$": "0x1F" becomes "$1F".
  if (s.size() >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.replace(0, 2, "$");
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  // Blanks, a sign or "$" without a digit after them are no number.
  if (i == s.size()) return false;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Checked after each digit, so the 64-bit v cannot wrap however long the text is. The decimal
    // bound is one above the largest int32_t, because -2147483648 must pass.
    if (v > (hex ? 0xFFFFFFFFull : 0x80000000ull)) return false;
  }
  if (hex) {
    // Hexadecimal covers the full 32 bits; $FFFFFFFF is -1.
    auto bits = static_cast<uint32_t>(v);
    // Unsigned negation wraps in a defined way: "-$1" gives 0xFFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    Value = static_cast<int32_t>(bits);
    return true;
  }
  if (!negative && v > 0x7FFFFFFFull) return false;
  // Negated in 64 bits, since 2147483648 does not fit a positive int32_t.
  Value = negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  return true;
}

std::string FormatFloat(double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  // Catches -0.0 as well, which is written without its sign.
  if (Value == 0.0) return "0";
  // 15 significant digits, rounded as printf rounds; the exponent is the one
  // of the rounded value, so 999999999999999.9 becomes 1E15.
  const std::string text = FormatC("%.14e", std::fabs(Value));
  std::string digits;
  const char* p = text.c_str();
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits.push_back(*p);
  // p stands on the "e", so atoi reads the signed exponent after it, such as "+03" as 3.
  int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = Value < 0 ? "-" : "";
  if (exponent >= 15 || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent >= 0) {
    // 1234.5 leaves the digits "12345" and exponent 3, so four digits go before the point. 1500
    // leaves only "15", and the two stripped zeros are filled in again.
    auto intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits + std::string(intDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
  } else {
    // 0.00012 has the digits "12" and exponent -4, so 4 - 1 = 3 zeros follow the point.
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return out;
}

std::string FormatTime(std::chrono::seconds Value) {
  // Whole days drop out: 25 hours give "01:00:00".
  const std::chrono::hh_mm_ss<std::chrono::seconds> t{Value % std::chrono::days(1)};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(t.hours().count()),
                static_cast<int>(t.minutes().count()), static_cast<int>(t.seconds().count()));
  return buf;
}

// Value is set only on success. "7:5" gives 7 * 3600 + 5 * 60 = 25500 seconds; "7:5:" is refused,
// as a second colon demands seconds.
bool ParseTime(const std::string& Text, std::chrono::seconds& Value) {
  std::string_view s = TrimView(Text);
  std::size_t i = 0;
  int h, m, sec = 0;
  // The order of the tests matters: the end of the text is checked before the separator is read.
  if (!ReadNumber(s, i, h) || i == s.size() || s[i++] != ':' || !ReadNumber(s, i, m)) return false;
  if (i < s.size() && (s[i++] != ':' || !ReadNumber(s, i, sec))) return false;
  if (i != s.size() || h > 23 || m > 59 || sec > 59) return false;
  Value = std::chrono::seconds(h * 3600 + m * 60 + sec);
  return true;
}

}  // namespace IniText

TCustomIniFile::TCustomIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

TCustomIniFile::~TCustomIniFile() = default;

bool TCustomIniFile::SectionExists(const std::string& Section) const {
  std::vector<std::string> names;
  ReadSection(Section, names);
  return !names.empty();
}

// Looks through the key names of the section, without regard to case, and not at the value.
bool TCustomIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
  std::vector<std::string> names;
  ReadSection(Section, names);
  for (const auto& n : names)
    if (SameTextNoCase(n, Ident)) return true;
  return false;
}

int32_t TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const {
  int32_t value;
  if (IniText::ParseInteger(ReadString(Section, Ident, ""), value)) return value;
  return Default;
}

// The same as WriteString by default; a class whose WriteString passes over some values has to
// override it.
void TCustomIniFile::StoreString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  WriteString(Section, Ident, Value);
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

// An integer other than 0 is true. A text such as "yes" is no integer and gives Default, which
// travels through ReadInteger as 1 or 0.
bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

std::chrono::year_month_day TCustomIniFile::ReadDate(const std::string& Section, const std::string& Name,
                                                     std::chrono::year_month_day Default) const {
  try {
    // TextToDate reports a bad text by throwing; the catch turns that into Default.
    return TextToDate(ReadString(Section, Name, ""));
  } catch (const platform::ConvertError&) {
    return Default;
  }
}

std::chrono::local_seconds TCustomIniFile::ReadDateTime(const std::string& Section, const std::string& Name,
                                                        std::chrono::local_seconds Default) const {
  const std::string text(TrimView(ReadString(Section, Name, "")));
  std::chrono::seconds time{0};
  const std::size_t blank = text.find(' ');
  // A lone time is counted from 1970-01-01, the zero point of local_seconds. If the text is no
  // time, time stays 0 and the text is read as a date at midnight.
  if (blank == std::string::npos && IniText::ParseTime(text, time)) return std::chrono::local_seconds(time);
  // Everything after the first blank must be a time; otherwise the whole value is Default, not the
  // date alone.
  if (blank != std::string::npos && !IniText::ParseTime(text.substr(blank + 1), time)) return Default;
  try {
    return std::chrono::local_days(TextToDate(text)) + time;
  } catch (const platform::ConvertError&) {
    return Default;
  }
}

double TCustomIniFile::ReadFloat(const std::string& Section, const std::string& Name, double Default) const {
  std::string text = ReadString(Section, Name, "");
  if (text.empty()) return Default;
  return TextToReal(text);
}

std::chrono::seconds TCustomIniFile::ReadTime(const std::string& Section, const std::string& Name,
                                              std::chrono::seconds Default) const {
  std::chrono::seconds value;
  return IniText::ParseTime(ReadString(Section, Name, ""), value) ? value : Default;
}

void TCustomIniFile::WriteDate(const std::string& Section, const std::string& Name, std::chrono::year_month_day Value) {
  WriteString(Section, Name, DateToText(Value));
}

void TCustomIniFile::WriteDateTime(const std::string& Section, const std::string& Name,
                                   std::chrono::local_seconds Value) {
  WriteString(Section, Name, DateTimeToText(Value));
}

// The text carries 15 significant digits, so a double that needs more does not read back bit for
// bit.
void TCustomIniFile::WriteFloat(const std::string& Section, const std::string& Name, double Value) {
  WriteString(Section, Name, IniText::FormatFloat(Value));
}

void TCustomIniFile::WriteTime(const std::string& Section, const std::string& Name, std::chrono::seconds Value) {
  WriteString(Section, Name, IniText::FormatTime(Value));
}
