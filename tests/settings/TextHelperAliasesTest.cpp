/*
 * Checks that word counting and word access skip empty words alike, and that two-digit years get
 * their century.
 */
#include <gtest/gtest.h>

#include "settings/TextHelpers.h"

namespace TextHelperAliasesTestFile {

TEST(TextHelperAliases, DelimitedWordsSkipEmptyWords) {
  EXPECT_EQ(CountDelimitedWords(",,a,,b,", ","), 2u);
  EXPECT_EQ(GetDelimitedWord(2, ",,a,,b,", ","), "b");
  EXPECT_EQ(GetDelimitedWord(3, ",,a,,b,", ","), "");
  EXPECT_EQ(GetDelimitedWord(2, "7=1,0", ",="), "1");
}

TEST(TextHelperAliases, DateTextToDate) {
  using namespace std::chrono;
  // Year 49 becomes 2049 and 50 becomes 1950; the time is ignored.
  EXPECT_EQ(DateTextToDate("05.03.49 12:00"), year_month_day(year(2049), month(3), day(5)));
  EXPECT_EQ(DateTextToDate("05.03.50"), year_month_day(year(1950), month(3), day(5)));
}

}  // namespace TextHelperAliasesTestFile
