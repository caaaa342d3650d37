// What a picture entry field takes: one character per position, "K" a
// hexadecimal digit shown upper case, "#" a decimal digit, others as they are.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frame/PictureRule.h"

namespace {

struct RuleCase {
  const char* picture;
  const char* text;
  std::optional<std::string> accepted;
  bool complete;
};

TEST(PictureRule, AcceptsWhatThePositionsAllow) {
  const RuleCase cases[] = {
      {"KKK", "", "", false},
      {"KKK", "7f", "7F", false},
      {"KKK", "7fA", "7FA", true},
      {"KKK", "7fA0", std::nullopt, false},
      {"KKK", "7G", std::nullopt, false},
      {"KKKKKKKK", "1fffffff", "1FFFFFFF", true},
      {"##.#", "12.5", "12.5", true},
      {"##.#", "12,5", std::nullopt, false},
      {"##", "1a", std::nullopt, false},
      {"", "anything", "anything", false},
  };
  for (const auto& c : cases) {
    const TPictureRule rule(c.picture);
    EXPECT_EQ(rule.Accept(c.text), c.accepted) << c.picture << " " << c.text;
    EXPECT_EQ(rule.Complete(c.text), c.complete) << c.picture << " " << c.text;
  }
  EXPECT_EQ(TPictureRule("KKKK").MaxLength(), 4);
}

}  // namespace
