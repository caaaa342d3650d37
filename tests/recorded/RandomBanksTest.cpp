// The fuzz target's body on a fixed set of random banks, so the normal and
// the sanitizer builds run it too.
#include <gtest/gtest.h>

#include <random>

#include "recorded/fuzz/BankDecoderFuzz.cpp"

namespace RandomBanksTestFile {

TEST(RandomBanks, EveryKindSurvivesRandomBytes) {
  std::mt19937 random(20);
  for (int round = 0; round < 3; ++round) {
    for (int selector = 0; selector < 22; ++selector) {
      std::vector<std::uint8_t> bytes(1 + random() % 6000);
      for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
      // Mostly plausible stream headers for the stream kind.
      if (selector % 11 == 6 && bytes.size() > 17 && round > 0) {
        bytes[2] = bytes[3] = 0;
        bytes[8] = 0x60;
        bytes[4] = 4;
      }
      bytes[0] = static_cast<std::uint8_t>(selector);
      EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    }
  }
}

}  // namespace RandomBanksTestFile
