#pragma once
// Conversions between texts and numbers, padding and cutting of texts, word
// splitting and picture formatting. Every part of the system converts through
// these so that all of them read and write numbers the same way.
//
// Texts are std::string holding Windows-1252 bytes. Where the system has an
// "Ansi" (8-bit) twin of a function, both names exist and do the same.
// Positions are 1-based; 0 means "not found".
#include <chrono>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// --- numbers and texts ------------------------------------------------------

std::string IntToText(std::int64_t value);

// Leading blanks and one sign are accepted; reading stops at the first
// character that is not a digit and converts what came before it ("12abc" is
// 12, "abc" is 0). A digit that would carry the value out of the 32-bit range
// counts as such a character.
std::int32_t TextToInt(std::string_view text);
std::int32_t AnsiTextToInt(std::string_view text);

// "." is the decimal point; a "," where reading stops is taken as "." and
// reading starts again ("3,25" is 3.25); otherwise the part before the first
// unreadable character is converted ("3.25abc" is 3.25); "" and "abc" are 0.
double TextToReal(std::string_view text);
// std::strtod with "." as decimal point whatever the process locale.
double StrToDoubleC(const char* text, char** end);

// Fixed-point text with `decimals` places and "." as decimal point, no
// padding; independent of the process locale.
std::string RealToText(double value, int decimals);
// std::snprintf into a string with "." as decimal point whatever the
// process locale (which the widget library takes from the user's
// environment): the numbers the system shows and writes are its own.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace text_helpers_detail {
std::string HexDigits(std::uint64_t value, int digits);
}

// Upper-case hexadecimal, at least `digits` digits. Negative values show
// their two's complement in the width of their type (-1 as int32 is FFFFFFFF).
template <std::integral T>
std::string IntToHexText(T value, int digits) {
  using U = std::make_unsigned_t<T>;
  return text_helpers_detail::HexDigits(static_cast<U>(value), digits);
}

// The whole text read as hexadecimal without prefix (at most 32 bits; the
// result is the 32-bit pattern, so FFFFFFFF is -1); 0 when the text is empty
// or holds anything but hexadecimal digits.
std::int32_t HexTextToInt(std::string_view text);
std::int32_t HexAnsiTextToInt(std::string_view text);
// As HexTextToInt; a result below 0x10000 with bit 15 set is sign-extended
// from 16 bits (FFFF is -1, 7FFF is 32767, 8000 is -32768).
std::int32_t HexTextToSmallInt(std::string_view text);

// Dates are shown as dd.mm.yyyy: the system reads dates back with
// TextToDate, which expects exactly that order, so the short date format is
// fixed to it instead of following the desktop's locale.
std::string DateToText(std::chrono::year_month_day date);
std::string TodayText();
// Trimmed, cut at its first blank, split at "." into day, month and year; a
// year below 50 gets 2000 added, 50..99 gets 1900 added. Throws
// platform::ConvertError when that is no valid date.
std::chrono::year_month_day TextToDate(std::string_view text);
// The name the update downloader uses for the same.
inline std::chrono::year_month_day DateTextToDate(std::string_view text) { return TextToDate(text); }
// d.m.y h:m:s, all two-digit except the year ("05.03.2020 07:08:09").
std::string DateTimeToText(std::chrono::local_seconds moment);
// "59 sec", "1:01 min", "1:01:01 h".
std::string SecondsToText(std::int64_t seconds);
// |count| / rate seconds (0 when rate is 0) with `decimals` places: "12.5 sec",
// "1:05.0 min"; a negative count puts "-" in front.
std::string DurationToText(double count, int decimals, double rate);

// --- texts ------------------------------------------------------------------

std::string PadLeftChar(std::string_view text, std::size_t length, char fill);
std::string PadRightChar(std::string_view text, char fill, std::size_t length);
std::string PadRightCharAnsi(std::string_view text, char fill, std::size_t length);
std::string PadRight(std::string_view text, std::size_t length);
std::string PadRightAnsi(std::string_view text, std::size_t length);

// Appends `c` unless the text is empty or already ends with it.
std::string EnsureTrailingChar(std::string_view text, char c);
// Appends the path separator "/" unless the text is empty or already ends in
// "/", "\" or ":" (paths in memory use "/"; stored ones may still use "\").
std::string AddBackslash(std::string_view text);
// Cuts characters off the end until the last one is `c`; "" when `c` does not
// occur.
std::string CutToLastChar(std::string_view text, char c);
// Every `from` becomes `to`; with to == '\0' every `from` is deleted.
std::string ReplaceChar(std::string_view text, char from, char to);
// Puts `c` at `position` and deletes `count` characters after it; with
// c == '\0' deletes count + 1 characters at the position. Throws
// std::out_of_range for a position outside the text.
void ReplaceCharAt(std::string& text, std::size_t position, std::size_t count, char c);
// Deletes `part` again and again until it no longer occurs.
std::string DeleteAllOccurrences(std::string_view text, std::string_view part);
// Replaces the first occurrence again and again until none is left; only one
// replacement when the replacement itself contains the search text. A
// rewriting that would never end stops after a million replacements.
std::string ReplaceAllText(std::string_view text, std::string_view search, std::string_view replacement);
std::size_t LastPos(std::string_view part, std::string_view text);
// Equal after upper-casing both (Windows-1252 letters included).
bool SameTextNoCase(std::string_view a, std::string_view b);
bool CharInText(std::string_view text, char c);

// Words are maximal runs of characters not in `delimiters`.
std::size_t WordCount(std::string_view text, std::string_view delimiters);
// Start of the n-th word (1-based), 0 when there is none.
std::size_t WordPosition(std::size_t n, std::string_view text, std::string_view delimiters);
std::string ExtractWord(std::size_t n, std::string_view text, std::string_view delimiters);
// The names the editors and the update downloader use for the same: runs of
// delimiters separate, so there are no empty words.
inline std::size_t CountDelimitedWords(std::string_view text, std::string_view delimiters) {
  return WordCount(text, delimiters);
}
inline std::string GetDelimitedWord(std::size_t n, std::string_view text, std::string_view delimiters) {
  return ExtractWord(n, text, delimiters);
}

// The lines of a text file's bytes: each ends at LF, a CR right before the
// LF (or at the end of the last line) is dropped, a last line without LF
// counts; no line follows a final LF, so "" has no lines and "a\n\n" has
// "a" and "". A CR elsewhere stays in its line.
std::vector<std::string> SplitTextLines(std::string_view text);

// "ABC" gives "41 42 43".
std::string TextToHexDump(std::string_view text);
// A blank after every ",", trimmed, one blank in front: "a,b" gives " a, b".
std::string SpaceAfterCommas(std::string_view text);
std::string RemoveSpaceAfterCommas(std::string_view text);
std::string RemoveBlanksAnsi(std::string_view text);

// Merges the digits of `value` into a picture mask. Picture characters are
// # @ * $ - + , . and the first run of them is the field. Within the field
// "," and "." swap places in the output and the last of them is the decimal
// point, so "#,###.##" shows 1234.5 as "1.234,50". "*" fills with "*", "@"
// with "0", "$" floats a dollar sign, "+"/"-" show the sign. A number that
// does not fit turns every digit position into "*".
std::string FormatPicture(std::string_view mask, double value);

// --- format pictures of the instruments -------------------------------------

// A number formatted by a format-float picture: "0" a digit always shown, "#"
// a digit shown when significant, the first "." the decimal point, a "," left
// of it groups thousands, "E+0"/"E-0"/"e+0"/"e-0" the exponent form (as many
// exponent digits as "0"s; "+" shows the sign always, "-" only when
// negative), text in "..." or '...' literal, and up to three sections
// "positive;negative;zero". The value's decimal text (15 significant digits)
// is rounded with halves away from zero, so 5.25 with "##0.0" is "5.3". A
// negative value shown by the first section gets a "-" in front; the zero
// section is used when the value rounds to zero. An empty picture, and a
// fixed picture for a number beyond 18 integer digits, give the general
// form. The C locale always: "." and "," are never the desktop's.
std::string FormatFloat(std::string_view picture, double value);

// A date-time (days since 30 December 1899, the fraction the time of day)
// formatted by a date-time picture: d dd ddd dddd ddddd (dd.mm.yyyy), m mm mmm
// mmmm (minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t
// (hh:nn) tt (hh:nn:ss), c (date, and the time when there is one), am/pm and
// a/p (12-hour clock), "/" the date separator ".", ":" the time separator,
// text in "..." or '...' literal. The time of day is rounded to the
// millisecond.
std::string FormatDateTime(std::string_view format, double dateTime);
