// The additional-value and real-value prompts, answered by installed
// windows.
#include <gtest/gtest.h>

#include "editors/channel/ValuePrompts.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "tests/settings/TestSettingsServices.h"

namespace ValuePromptsTestFile {


class ValuePrompts : public ::testing::Test {
 protected:
  ~ValuePrompts() override {
    SetAddValueWindow(nullptr);
    SetRealValueWindow(nullptr);
  }
  TestSettingsServices services;
};

TEST_F(ValuePrompts, AdditionalValueIsShownPhysicalAndStoredAsDigits) {
  T_Channel ch;
  ch.Data.Status.Resolution = 12;
  ch.Data.Calc.Calibration = {0.5f, 0, 0, 1};  // value = digits / 2
  ch.Data.Format.Format.Pre = 5;
  ch.Data.Format.Format.Post = 1;
  std::int32_t value = 100;
  TAddValuePrompt seen;
  SetAddValueWindow([&](TAddValuePrompt& p) {
    seen = p;
    p.Text = "60";
    return true;
  });
  ASSERT_TRUE(EditSingleAddValue(3, value, &ch));
  EXPECT_EQ(seen.Caption, "Change additional value 3");
  EXPECT_EQ(seen.Rule.Mask, ChannelValueMask(&ch));
  EXPECT_EQ(seen.Rule.MaxLength, static_cast<int>(seen.Rule.Mask.size()));
  // 100 digits / 2 in the mask's one decimal.
  EXPECT_EQ(seen.Text, "50.0") << "mask " << seen.Rule.Mask;
  EXPECT_EQ(value, 120);

  SetAddValueWindow([](TAddValuePrompt& p) {
    p.Text = "10";
    return false;
  });
  EXPECT_FALSE(EditSingleAddValue(3, value, &ch));
  EXPECT_EQ(value, 120) << "a cancel leaves the value";
}

// A channel whose display format has no places (a setting that leaves the
// format 0) has an empty display text; its additional value is offered all
// the same, in the entry's own mask ("#####" for 16 bits, identity). The
// fault: the prompt opened empty.
TEST_F(ValuePrompts, AnAdditionalValueIsOfferedWhateverTheDisplayFormat) {
  T_Channel ch;
  ch.Data.Status.Resolution = 16;
  ch.Data.Calc.Calibration = {1, 0, 0, 1};
  ch.Data.Format.Format.Pre = 0;
  ch.Data.Format.Format.Post = 0;
  ASSERT_EQ(GetChannelValueOfDigitsAsString(&ch, 2), "");
  std::int32_t value = 2;
  TAddValuePrompt seen;
  SetAddValueWindow([&](TAddValuePrompt& p) {
    seen = p;
    return false;
  });
  EXPECT_FALSE(EditSingleAddValue(2, value, &ch));
  EXPECT_EQ(seen.Rule.Mask, "#####");
  EXPECT_EQ(seen.Text, "2");
}

TEST_F(ValuePrompts, RealValueIsReturnedAlsoOnCancel) {
  TRealValuePrompt seen;
  SetRealValueWindow([&](TRealValuePrompt& p) {
    seen = p;
    p.Value = 7.25;
    return false;
  });
  double v = 3.5;
  EXPECT_FALSE(AskRealValue("Cap", "How much?", v, true));
  EXPECT_EQ(v, 7.25);
  EXPECT_EQ(seen.Caption, "Cap");
  EXPECT_EQ(seen.Prompt, "How much?");
  EXPECT_EQ(seen.Value, 3.5) << "preset";
  AskRealValue("Cap", "How much?", v, false);
  EXPECT_EQ(seen.Value, 0) << "not preset";
}


}  // namespace ValuePromptsTestFile
