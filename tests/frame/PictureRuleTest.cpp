// The picture rule of entry fields: what each mask takes, the length, the
// range checked on leaving, values read and written.
#include <gtest/gtest.h>

#include <string>

#include "frame/PictureRule.h"

namespace PictureRuleTestFile {


struct TypedRow {
  const char* mask;
  int maxLength;
  const char* typed;  // typed key by key into an empty field
  const char* shown;  // what the field holds afterwards
  TPictureCheck refused;  // the check that refused the last refused key
};

TEST(PictureRule, KeysTypedIntoTheField) {
  const TypedRow rows[] = {
      {"999", 0, "255", "255", TPictureCheck::None},
      {"999", 0, "2a5", "25", TPictureCheck::Mask},
      {"999", 0, "2556", "255", TPictureCheck::Mask},
      {"999", 2, "255", "25", TPictureCheck::Length},
      {"iiiiii", 0, "-12", "-12", TPictureCheck::None},
      {"iiiiii", 0, "-1-2", "-12", TPictureCheck::Mask},  // a second "-"
      {"iiiiii", 0, "1-", "1", TPictureCheck::Mask},
      {"##.#", 0, "12.5", "12.5", TPictureCheck::None},
      {"##.#", 0, "12.5.", "12.5", TPictureCheck::Mask},  // a second point
      {"##.#", 0, "1.2.", "1.2", TPictureCheck::Mask},
      {"##.#", 0, "123", "12", TPictureCheck::Mask},    // three places before the point
      {"##.#", 0, "1.23", "1.2", TPictureCheck::Mask},  // two after it
      {"##.#", 0, "-1.5", "-1.5", TPictureCheck::None},
      {"##.#", 0, "1,5,", "1,5", TPictureCheck::Mask},  // a comma is the point too, once
      {"KKKKKKKK", 0, "1aF", "1AF", TPictureCheck::None},  // lower case taken as upper
      {"KKKKKKKK", 0, "1g", "1", TPictureCheck::Mask},
      {"hh:mm", 0, "2359", "23:59", TPictureCheck::None},  // ":" put in after the hours
      {"hh:mm", 0, "23:59", "23:59", TPictureCheck::None},
      {"hh:mm", 0, "24", "2", TPictureCheck::Mask},  // 24:00 is no time of day
      {"hh:mm", 0, "0960", "09:0", TPictureCheck::Mask},  // minutes from 00 to 59
      {"hh:mm", 0, "3", "", TPictureCheck::Mask},
      // A fixed character of a positional mask (the ":" of minutes and
      // seconds) is put in when the key for the place after it comes; a
      // key that fits neither is refused and puts nothing in.
      {"99:99", 5, "0530", "05:30", TPictureCheck::None},
      {"99:99", 5, "0130", "01:30", TPictureCheck::None},
      {"99:99", 5, "90:30", "90:30", TPictureCheck::None},
      {"99:99", 5, "05a3", "05:3", TPictureCheck::Mask},
      {"99:99", 5, "053012", "05:30", TPictureCheck::Length},
      {"99:99", 5, "05::", "05:", TPictureCheck::Mask},
      // No mask (a name or a unit field): free text, only the length
      // bounds it. An emptied unit field once took no key at all.
      {"", 0, "km/h", "km/h", TPictureCheck::None},
      {"", 6, "m/s^2xy", "m/s^2x", TPictureCheck::Length},
  };
  for (const auto& r : rows) {
    TPictureRule rule;
    rule.Mask = r.mask;
    rule.MaxLength = r.maxLength;
    std::string field;
    TPictureCheck last = TPictureCheck::None;
    for (const char* k = r.typed; *k; ++k) {
      const TPictureCheck c = rule.TypeKey(field, *k);
      if (c != TPictureCheck::None) last = c;
    }
    EXPECT_EQ(field, r.shown) << r.mask << " typed " << r.typed;
    EXPECT_EQ(last, r.refused) << r.mask << " typed " << r.typed;
  }
}

TEST(PictureRule, RangeIsCheckedWhenLeaving) {
  TPictureRule rule;
  rule.Mask = "999";
  rule.HasRange = true;
  rule.RangeMin = 0;
  rule.RangeMax = 255;
  rule.ValueType = TPictureValueType::Integer;
  std::string field;
  for (char k : std::string("256")) EXPECT_EQ(rule.TypeKey(field, k), TPictureCheck::None) << "typing is not refused";
  EXPECT_EQ(rule.CheckLeave(field), TPictureCheck::Range);
  EXPECT_EQ(rule.CheckLeave("255"), TPictureCheck::None);
  EXPECT_EQ(rule.CheckLeave("0"), TPictureCheck::None);
  EXPECT_EQ(rule.CheckLeave(""), TPictureCheck::None);
}

TEST(PictureRule, ValuesInEachType) {
  TPictureRule rule;
  rule.Mask = "KKKKKKKK";
  rule.ValueType = TPictureValueType::Hex;
  EXPECT_EQ(rule.Value("FF"), 255.0);
  EXPECT_EQ(rule.Text(255), "FF");
  rule.Mask = "##.#";
  rule.ValueType = TPictureValueType::Double;
  EXPECT_EQ(rule.Value("12.5"), 12.5);
  EXPECT_EQ(rule.Value("12,5"), 12.5);
  EXPECT_EQ(rule.Text(2.5), "2.5");
  rule.ValueType = TPictureValueType::Single;
  EXPECT_EQ(rule.Value("0.1"), static_cast<double>(0.1f));
  rule.ValueType = TPictureValueType::Integer;
  rule.Mask = "iiiiii";
  EXPECT_EQ(rule.Value("-12"), -12.0);
  EXPECT_EQ(rule.Text(-12), "-12");
  EXPECT_FALSE(rule.Value("-").has_value());
  rule.Mask = "hh:mm";
  EXPECT_EQ(rule.Value("23:59"), 23 * 60 + 59.0);
}


// The hexadecimal fields of the CAN layout: one digit per "K", shown upper
// case, nothing past the mask.
TEST(PictureRule, HexMasksOfTheCanFields) {
  struct Row {
    const char* mask;
    const char* text;
    bool taken;
    const char* shown;
  } rows[] = {
      {"KKK", "", true, ""},          {"KKK", "7f", true, "7F"},
      {"KKK", "7fA", true, "7FA"},    {"KKK", "7fA0", false, ""},
      {"KKK", "7G", false, ""},       {"KKKKKKKK", "1fffffff", true, "1FFFFFFF"},
  };
  for (const auto& r : rows) {
    TPictureRule rule;
    rule.Mask = r.mask;
    rule.ValueType = TPictureValueType::Hex;
    std::string text = r.text;
    EXPECT_EQ(rule.CheckText(text) == TPictureCheck::None, r.taken) << r.mask << " " << r.text;
    if (r.taken) {
      EXPECT_EQ(text, r.shown) << r.mask << " " << r.text;
    }
  }
}

// A whole number that takes only what a 32-bit Integer holds: a key that
// takes the text past either end is refused as it is typed (more keys
// never bring it back); everything within is taken.
TEST(PictureRule, AWholeNumberTakesOnlyWhatItsIntegerHolds) {
  const TPictureRule rule = WholeNumberRule(11);
  const struct {
    const char* typed;
    const char* shown;
  } rows[] = {
      {"99999999999", "999999999"},   // the tenth 9 would pass 2147483647
      {"2147483648", "214748364"},    // one past the end
      {"2147483647", "2147483647"},   // the end itself
      {"-2147483648", "-2147483648"},
      {"-2147483649", "-214748364"},
      {"-12a3", "-123"},              // the mask as before
      {"0", "0"},
  };
  for (const auto& r : rows) {
    std::string field;
    for (const char* k = r.typed; *k; ++k) rule.TypeKey(field, *k);
    EXPECT_EQ(field, r.shown) << r.typed;
  }
  std::string pasted = "4294967296";
  EXPECT_EQ(rule.CheckText(pasted), TPictureCheck::Range);
  // A range short of the other end still lets the text grow into it.
  TPictureRule from100 = rule;
  from100.RangeMin = 100;
  std::string grows;
  for (char k : std::string("150")) EXPECT_EQ(from100.TypeKey(grows, k), TPictureCheck::None);
}

// A field given a value keeps that value while it shows the text it was
// given for it; another text holds its own value.
TEST(PictureRule, AnOfferedTextHoldsTheValueItWasGivenFor) {
  TPictureRule rule;
  rule.Mask = "#######.####";
  const std::string shown = rule.Text(10.123456);
  EXPECT_EQ(shown, "10.1235");
  EXPECT_EQ(rule.HeldValue(shown, shown, 10.123456), 10.123456);
  EXPECT_EQ(rule.HeldValue("10.1236", shown, 10.123456), 10.1236);
  EXPECT_EQ(rule.HeldValue("", shown, 10.123456), std::nullopt);
}

}  // namespace PictureRuleTestFile
