#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace Cp1252TestFile {

using namespace platform;

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << "byte " << b;
  }
}

TEST(Cp1252, KnownCharacters) {
  struct Case { unsigned char byte; const char* utf8; } cases[] = {
      {0x80, "\xE2\x82\xAC"},  // euro sign
      {0xB0, "\xC2\xB0"},      // degree sign
      {0xB2, "\xC2\xB2"},      // superscript two
      {0x9F, "\xC5\xB8"},      // Y with diaeresis
      {0x81, "\xC2\x81"},      // undefined in Windows-1252: kept as C1 control
      {0x8D, "\xC2\x8D"}, {0x8F, "\xC2\x8F"}, {0x90, "\xC2\x90"}, {0x9D, "\xC2\x9D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
  }
}

TEST(Cp1252, UnmappableBecomesQuestionMarkAndBrokenUtf8StaysBytes) {
  EXPECT_EQ(Utf8ToCp1252("a\xE4\xB8\xAD" "b"), "a?b");  // CJK character
  EXPECT_EQ(Utf8ToCp1252("\xE4x"), "\xE4x");            // truncated sequence
  EXPECT_EQ(Utf16ToCp1252(u"\u00E4\u20AC\u4E2D"), "\xE4\x80?");
}

}  // namespace Cp1252TestFile
