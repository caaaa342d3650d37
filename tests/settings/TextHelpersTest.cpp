/*
 * Checks the text helpers for numbers, durations, padding, words and dates against written-out
 * results. Helpers whose result can be shown as text share one table of labelled calls, run in a
 * single loop. Helpers that change their argument, throw or return lists have tests of their own.
 * The expected texts have a fixed form, with a decimal comma from FormatPicture but a point from
 * RealToText and FormatC, so they must not depend on the locale of the process.
 */
#include "settings/TextHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ConvertError.h"

namespace TextHelpersTestFile {

using namespace std::chrono;


// One row of the case table. The call is stored rather than its result, so helpers with different
// arguments and return types fit one table and run only when the loop reaches them.
struct TextCase {
  const char* what;
  // Must return a string, so numeric results go through Str or Num first.
  std::function<std::string()> run;
  // Worked out by hand, not computed. DurationToText(754, 0, 10) is 754 / 10 = 75.4 seconds, hence
  // "1:15 min"; 650 at the same rate with one decimal is 65.0 seconds, hence "1:05.0 min". Exactly
  // 60 seconds still reads "60 sec".
  std::string expected;
};

// The 64-bit parameter takes each integer result without loss and keeps its sign, so -1 from
// "FFFFFFFF" stays visible. A bool arrives as 1 or 0, which is why the comparison rows expect
// those digits.
std::string Str(std::int64_t v) { return std::to_string(v); }
// Uses RealToText itself, so a fault there also fails the TextToReal rows. Look at the RealToText
// rows first when both groups break.
std::string Num(double v) { return RealToText(v, 6); }


// One table over the helpers whose result can be written as a text: the
// examples and edge cases they are known by, plus the boundaries that break
// a careless implementation.
TEST(TextHelpers, CaseTable) {
  // Reading stops instead of wrapping: after 214748364 the digit 8 would pass 2147483647, so it is
  // left out, while -2147483648 just fits. Hexadecimal input is all or nothing, so one wrong
  // character or a ninth digit gives 0, and FFFFFFFF is taken as the bit pattern of -1.
  // ReplaceAllText starts over after each replacement, so "xaabb" without "ab" becomes "xab" and
  // then "x". If the new text contains the old one, that would never end, so it replaces once:
  // "aa" becomes "aba". Positions count from 1, and 0 means not found.
  const TextCase cases[] = {
      // integer reading
      {"TextToInt plain", [] { return Str(TextToInt("123")); }, "123"},
      {"TextToInt stops at letter", [] { return Str(TextToInt("12abc")); }, "12"},
      {"TextToInt without digits", [] { return Str(TextToInt("abc")); }, "0"},
      {"TextToInt empty", [] { return Str(TextToInt("")); }, "0"},
      {"TextToInt sign and blanks", [] { return Str(TextToInt("  -42x")); }, "-42"},
      {"TextToInt lowest", [] { return Str(TextToInt("-2147483648")); }, "-2147483648"},
      {"TextToInt overflow digit stops", [] { return Str(TextToInt("2147483648")); }, "214748364"},
      {"AnsiTextToInt", [] { return Str(AnsiTextToInt("7;8")); }, "7"},
      // real reading
      {"TextToReal comma", [] { return Num(TextToReal("3,25")); }, "3.250000"},
      {"TextToReal trailing letters", [] { return Num(TextToReal("3.25abc")); }, "3.250000"},
      {"TextToReal letters", [] { return Num(TextToReal("abc")); }, "0.000000"},
      {"TextToReal empty", [] { return Num(TextToReal("")); }, "0.000000"},
      {"TextToReal exponent", [] { return Num(TextToReal("-1.5E2")); }, "-150.000000"},
      {"TextToReal comma then stop", [] { return Num(TextToReal("1,5,3")); }, "1.500000"},
      {"TextToReal leading comma", [] { return Num(TextToReal(",5")); }, "0.500000"},
      // real writing
      {"RealToText decimals", [] { return RealToText(3.14159, 2); }, "3.14"},
      {"RealToText no decimals", [] { return RealToText(-12.7, 0); }, "-13"},
      {"RealToText pads decimals", [] { return RealToText(2, 3); }, "2.000"},
      {"RealToText large", [] { return RealToText(1e20, 1); }, "100000000000000000000.0"},
      // printf forms with "." whatever the process locale (CI runs them
      // once more under a locale with a decimal comma)
      {"FormatC fixed", [] { return FormatC("%.2f", 2.5); }, "2.50"},
      {"FormatC general", [] { return FormatC("%.7g", 12.5); }, "12.5"},
      {"FormatC exponent", [] { return FormatC("%.6E", -0.00125); }, "-1.250000E-03"},
      {"FormatC longer than a line", [] { return FormatC("%0200.1f", 1.5); }, std::string(196, '0') + "01.5"},
      // hexadecimal
      {"IntToHexText width", [] { return IntToHexText(255, 4); }, "00FF"},
      {"IntToHexText longer than width", [] { return IntToHexText(0x12345, 2); }, "12345"},
      {"IntToHexText negative int32", [] { return IntToHexText(-1, 2); }, "FFFFFFFF"},
      {"IntToHexText byte", [] { return IntToHexText(std::uint8_t{0xAB}, 1); }, "AB"},
      {"HexTextToInt 8000", [] { return Str(HexTextToInt("8000")); }, "32768"},
      {"HexTextToInt lower case", [] { return Str(HexTextToInt("ff")); }, "255"},
      {"HexTextToInt invalid", [] { return Str(HexTextToInt("12G")); }, "0"},
      {"HexTextToInt prefix is invalid", [] { return Str(HexTextToInt("0x10")); }, "0"},
      {"HexTextToInt empty", [] { return Str(HexTextToInt("")); }, "0"},
      {"HexTextToInt 32 bits", [] { return Str(HexTextToInt("FFFFFFFF")); }, "-1"},
      {"HexTextToInt over 32 bits", [] { return Str(HexTextToInt("100000000")); }, "0"},
      {"HexAnsiTextToInt", [] { return Str(HexAnsiTextToInt("1A")); }, "26"},
      {"HexTextToSmallInt 8000", [] { return Str(HexTextToSmallInt("8000")); }, "-32768"},
      {"HexTextToSmallInt FFFF", [] { return Str(HexTextToSmallInt("FFFF")); }, "-1"},
      {"HexTextToSmallInt 7FFF", [] { return Str(HexTextToSmallInt("7FFF")); }, "32767"},
      {"HexTextToSmallInt above 16 bits", [] { return Str(HexTextToSmallInt("18000")); }, "98304"},
      // durations
      {"SecondsToText 59", [] { return SecondsToText(59); }, "59 sec"},
      {"SecondsToText 61", [] { return SecondsToText(61); }, "1:01 min"},
      {"SecondsToText 3661", [] { return SecondsToText(3661); }, "1:01:01 h"},
      {"SecondsToText 0", [] { return SecondsToText(0); }, "0 sec"},
      {"DurationToText minutes", [] { return DurationToText(650, 1, 10); }, "1:05.0 min"},
      {"DurationToText negative", [] { return DurationToText(-125, 1, 10); }, "-12.5 sec"},
      {"DurationToText exactly 60", [] { return DurationToText(60, 0, 1); }, "60 sec"},
      {"DurationToText rate 0", [] { return DurationToText(5, 2, 0); }, "0.00 sec"},
      {"DurationToText rest above 10", [] { return DurationToText(754, 0, 10); }, "1:15 min"},
      // padding and cutting
      {"PadLeftChar", [] { return PadLeftChar("7", 3, '0'); }, "007"},
      {"PadLeftChar longer", [] { return PadLeftChar("1234", 3, '0'); }, "1234"},
      {"PadRightChar", [] { return PadRightChar("ab", '.', 4); }, "ab.."},
      {"PadRightCharAnsi", [] { return PadRightCharAnsi("ab", '-', 3); }, "ab-"},
      {"PadRight", [] { return PadRight("ab", 4); }, "ab  "},
      {"PadRightAnsi", [] { return PadRightAnsi("abc", 2); }, "abc"},
      {"EnsureTrailingChar adds", [] { return EnsureTrailingChar("a;b", ';'); }, "a;b;"},
      {"EnsureTrailingChar present", [] { return EnsureTrailingChar("a;", ';'); }, "a;"},
      {"EnsureTrailingChar empty", [] { return EnsureTrailingChar("", ';'); }, ""},
      {"AddBackslash adds separator", [] { return AddBackslash("/data/x"); }, "/data/x/"},
      {"AddBackslash stored separator", [] { return AddBackslash("C:\\Data\\"); }, "C:\\Data\\"},
      {"AddBackslash drive", [] { return AddBackslash("C:"); }, "C:"},
      {"AddBackslash empty", [] { return AddBackslash(""); }, ""},
      {"CutToLastChar path", [] { return CutToLastChar("C:\\a\\b.txt", '\\'); }, "C:\\a\\"},
      {"CutToLastChar absent", [] { return CutToLastChar("b.txt", '\\'); }, ""},
      {"ReplaceChar", [] { return ReplaceChar("a.b.c", '.', ','); }, "a,b,c"},
      {"ReplaceChar delete", [] { return ReplaceChar("a.b.c", '.', '\0'); }, "abc"},
      {"DeleteAllOccurrences joins", [] { return DeleteAllOccurrences("aabbb", "ab"); }, "b"},
      {"DeleteAllOccurrences empty part", [] { return DeleteAllOccurrences("abc", ""); }, "abc"},
      {"ReplaceAllText once when contained", [] { return ReplaceAllText("aa", "a", "ab"); }, "aba"},
      {"ReplaceAllText all", [] { return ReplaceAllText("a-b-c", "-", "+"); }, "a+b+c"},
      {"ReplaceAllText joins new occurrences", [] { return ReplaceAllText("xaabb", "ab", ""); }, "x"},
      {"ReplaceAllText empty search", [] { return ReplaceAllText("abc", "", "x"); }, "abc"},
      {"LastPos", [] { return Str(LastPos("ab", "abcab")); }, "4"},
      {"LastPos absent", [] { return Str(LastPos("x", "abc")); }, "0"},
      {"LastPos empty part", [] { return Str(LastPos("", "abc")); }, "0"},
      // words
      {"WordCount runs of delimiters", [] { return Str(WordCount(",,a,,b,", ",")); }, "2"},
      {"WordCount several delimiters", [] { return Str(WordCount("a b;c", " ;")); }, "3"},
      {"WordCount empty", [] { return Str(WordCount("", ",")); }, "0"},
      {"WordPosition second", [] { return Str(WordPosition(2, ",,a,,bc,", ",")); }, "6"},
      {"WordPosition none", [] { return Str(WordPosition(3, ",,a,,bc,", ",")); }, "0"},
      {"ExtractWord second", [] { return ExtractWord(2, ",,a,,bc,", ","); }, "bc"},
      {"ExtractWord last without delimiter", [] { return ExtractWord(2, "a b", " "); }, "b"},
      {"ExtractWord none", [] { return ExtractWord(5, "a b", " "); }, ""},
      {"ExtractWord zero", [] { return ExtractWord(0, "a b", " "); }, ""},
      // assorted
      {"TextToHexDump", [] { return TextToHexDump("ABC"); }, "41 42 43"},
      {"TextToHexDump high byte", [] { return TextToHexDump("\xB0"); }, "B0"},
      {"TextToHexDump empty", [] { return TextToHexDump(""); }, ""},
      {"SpaceAfterCommas", [] { return SpaceAfterCommas("a,b,"); }, " a, b,"},
      {"RemoveSpaceAfterCommas", [] { return RemoveSpaceAfterCommas("a, b,c, d"); }, "a,b,c,d"},
      {"RemoveBlanksAnsi", [] { return RemoveBlanksAnsi(" a b "); }, "ab"},
      {"SameTextNoCase ascii", [] { return Str(SameTextNoCase("Mivo.INI", "mivo.ini")); }, "1"},
      {"SameTextNoCase accented", [] { return Str(SameTextNoCase("\xC4rger", "\xE4RGER")); }, "1"},
      {"SameTextNoCase differs", [] { return Str(SameTextNoCase("ab", "abc")); }, "0"},
      {"CharInText", [] { return Str(CharInText("abc", 'c')); }, "1"},
      // dates
      {"DateToText", [] { return DateToText(year{2020} / March / 5); }, "05.03.2020"},
      {"DateTimeToText",
       [] { return DateTimeToText(local_days{year{2021} / December / 31} + 7h + 8min + 9s); },
       "31.12.2021 07:08:09"},
  };
  for (const auto& c : cases) {
    // A mismatch does not stop the loop, so one run shows every wrong row, each with its label.
    EXPECT_EQ(c.run(), c.expected) << c.what;
  }
}

// The mask is written with "," for thousands and "." for decimals, but the result has them the
// other way round. A number that does not fit turns the digit places into stars. "#,###.##" has
// four places before the decimals: 1234.5 fills them, and -1234.5 has no place left for its minus
// and overflows. With "##,###.##" the fifth place takes the minus of -1234. A leading "-" or "+"
// reserves a place for the sign, which stays even on overflow, as in "-**".
TEST(TextHelpers, FormatPictureExamplesAndRules) {
  const struct {
    const char* mask;
    double value;
    const char* expected;
  } cases[] = {
      // the examples the helper is defined by
      {"###.#", 12.34, " 12,3"},
      {"#,###.##", 1234.5, "1.234,50"},
      {"##", 123, "**"},
      {"-###", -12, "- 12"},
      {"*###", 12345, "****"},
      // further rules
      {"", 5, ""},
      {"abc", 5, "abc"},                       // no field: mask unchanged
      {"Val: ###!", 42, "Val:  42!"},          // text around the field stays
      {"#,###.##", 12, "   12,00"},            // separator dropped when no digit is left of it
      {"*,***.**", 12, "***12,00"},            // "*" fill also takes the separator's place
      {"@@@@", 12, "0012"},                    // zero fill
      {"$#,###.##", 12, "   $12,00"},          // floating dollar
      {"$#,###.##", 1234.5, "$1.234,50"},
      {"#,###.##", -12, "  -12,00"},           // floating minus
      {"##,###.##", -1234, "-1.234,00"},
      {"#,###.##", -1234.5, "*.***,**"},       // no room for the minus
      {"+###", 12, "+ 12"},
      {"+###", -12, "- 12"},
      {"-###", 12, "  12"},
      {"-##", 123, " **"},                     // overflow keeps the sign rule
      {"+##", -123, "-**"},
  };
  for (const auto& c : cases) {
    // These rows have no label, so mask and value together identify a failing one.
    EXPECT_EQ(FormatPicture(c.mask, c.value), c.expected) << "mask '" << c.mask << "' value " << c.value;
  }
}

// Two-digit years up to 49 belong to 2000 and those from 50 to 1900; four digits are taken as they
// are.
TEST(TextHelpers, TextToDateCenturyRuleAndTime) {
  EXPECT_EQ(TextToDate("05.03.49"), year{2049} / March / 5);
  EXPECT_EQ(TextToDate("05.03.50"), year{1950} / March / 5);
  EXPECT_EQ(TextToDate("05.03.2020 14:33:10"), year{2020} / March / 5);
  // Blanks around the date and a month of one digit are accepted, and 2024 is a leap year, so 29
  // February exists.
  EXPECT_EQ(TextToDate("  29.2.2024  "), year{2024} / February / 29);
  // The text written by DateToText must be readable again, whichever day and month it holds.
  EXPECT_EQ(TextToDate(DateToText(year{1999} / January / 31)), year{1999} / January / 31);
}

// A date that does not exist is refused, never moved to a neighbouring day: 31 February, 29
// February in the common year 2023, day 0 and month 13. Text without a date and dashes as
// separators fail with the same exception type.
TEST(TextHelpers, TextToDateRejectsInvalidDates) {
  for (const char* text : {"", "31.02.2020", "29.02.2023", "00.01.2020", "1.13.2020", "abc", "05-03-2020"}) {
    EXPECT_THROW(TextToDate(text), platform::ConvertError) << text;
  }
}

// Positions count from 1. With a character given, it replaces the one at the position and the
// count applies to those after it; with '\0', the one at the position is deleted as well, so count
// + 1 characters go.
TEST(TextHelpers, ReplaceCharAt) {
  std::string s = "abcdef";
  // b becomes X, then c and d are removed.
  ReplaceCharAt(s, 2, 2, 'X');  // X at 2, then two characters after it deleted
  EXPECT_EQ(s, "aXef");
  s = "abcdef";
  ReplaceCharAt(s, 2, 2, '\0');  // three characters from position 2 deleted
  EXPECT_EQ(s, "aef");
  s = "abc";
  ReplaceCharAt(s, 3, 5, 'Z');  // count beyond the end stops at the end
  EXPECT_EQ(s, "abZ");
  // The string is now "abZ", so 0 and 4 are the nearest positions on either side of the valid 1 to
  // 3.
  EXPECT_THROW(ReplaceCharAt(s, 0, 1, 'x'), std::out_of_range);
  EXPECT_THROW(ReplaceCharAt(s, 4, 1, 'x'), std::out_of_range);
}

// A line ends at LF, and one CR directly before it belongs to the ending. An ending closes a line
// and does not open another, so "a\n" is one line and "\n" is one empty line, while empty text has
// no lines at all.
TEST(TextHelpers, SplitTextLinesTable) {
  using V = std::vector<std::string>;
  struct Row {
    const char* text;
    V lines;
  };
  const Row rows[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\r", {"a", "b"}},  // the CR of an unended last line goes too
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\rb\n", {"a\rb"}},  // a lone CR does not end a line
      {"a\r\r\n", {"a\r"}},  // only one CR belongs to the ending
      {"1 2\r\n3 4\r\n", {"1 2", "3 4"}},
  };
  // The text is printed between quotes so that blanks and line ends in a failing row can be seen.
  for (const Row& r : rows) EXPECT_EQ(SplitTextLines(r.text), r.lines) << '"' << r.text << '"';
}

// TodayText must use the form TextToDate reads, or the first line throws. Only a lower bound for
// the year is checked, since the exact day depends on the clock and may change at midnight during
// the test.
TEST(TextHelpers, TodayTextIsAReadableDate) {
  const auto today = TextToDate(TodayText());
  EXPECT_TRUE(today.ok());
  EXPECT_GE(today.year(), year{2024});
}

}  // namespace TextHelpersTestFile
