/*
 * Compares QtFileFilter's result with the expected text for a table of system filters, where names
 * and patterns alternate between bars and semicolons part the patterns; Qt gets the patterns in
 * brackets, parted by spaces, with two semicolons between entries.
 */
#include "frame/widgets/WidgetServices.h"

#include <gtest/gtest.h>

namespace FileFilterTestFile {

TEST(QtFileFilter, SystemFiltersBecomeQtFilters) {
  struct Row {
    const char* system;
    const char* qt;
  } rows[] = {
      {"", ""},
      {"Settings|*.LDD", "Settings (*.LDD)"},
      {"Settings|*.LDD;*.DDD|All files|*.*", "Settings (*.LDD *.DDD);;All files (*.*)"},
      {"Boards (*.BRD)|*.BRD", "Boards (*.BRD)"},                // shows its patterns already
      {"Boards (*.brd)|*.BRD;*.brd", "Boards (*.brd) (*.BRD *.brd)"},  // shows other ones
      {"Text only", "Text only"},
      {"Gr\xF6\xDF" "e|*.txt", "Gr\xC3\xB6\xC3\x9F" "e (*.txt)"},  // Windows-1252 text in UTF-8
  };
  for (const Row& r : rows) EXPECT_EQ(QtFileFilter(r.system), r.qt) << r.system;
}

}  // namespace FileFilterTestFile
