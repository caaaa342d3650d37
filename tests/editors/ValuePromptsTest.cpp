// The additional-value and real-value prompts, answered by installed
// windows.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "editors/channel/CalDlg.h"
#include "editors/channel/CalDlgForm.h"
#include "editors/channel/PromptForms.h"
#include "editors/channel/ValuePrompts.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "tests/editors/WidgetSuite.h"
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

// A prompt left as it offered its value keeps the value itself, not the
// number of the rounded text: the raw 1234 of a channel with M1 = 0.001 and
// 2 decimals shows 1.23 in the entry's mask (1230 digits); the preset 262.5251 shows 262.53. A
// typed text takes effect.
TEST_F(ValuePrompts, APromptLeftAsOfferedKeepsItsValue) {
  T_Channel ch;
  ch.Data.Status.Resolution = 16;
  ch.Data.Calc.Calibration = {0.001f, 0, 0, 1};
  ch.Data.Format.Format.Pre = 5;
  ch.Data.Format.Format.Post = 2;
  std::string shown;
  SetAddValueWindow([&](TAddValuePrompt& p) {
    shown = p.Text;
    return true;
  });
  std::int32_t value = 1234;
  ASSERT_TRUE(EditSingleAddValue(1, value, &ch));
  EXPECT_EQ(shown, "1.23");
  EXPECT_EQ(value, 1234);
  SetAddValueWindow([](TAddValuePrompt& p) {
    p.Text = "1.5";
    return true;
  });
  ASSERT_TRUE(EditSingleAddValue(1, value, &ch));
  EXPECT_EQ(value, 1500);

  // The real-value prompt as its window uses it: the entry shows the
  // offered text and is read back.
  std::string offered;
  const char* typed = nullptr;
  SetRealValueWindow([&](TRealValuePrompt& p) {
    offered = p.Offer();
    p.Take(typed ? std::string(typed) : offered);
    return true;
  });
  double v = 262.5251;
  ASSERT_TRUE(AskRealValue("Cap", "How much?", v, true));
  EXPECT_EQ(offered, "262.53");
  EXPECT_EQ(v, 262.5251);
  typed = "50";
  ASSERT_TRUE(AskRealValue("Cap", "How much?", v, true));
  EXPECT_EQ(v, 50);
}

// The OK button of a prompt window.
QPushButton* OkButtonOf(QWidget* w) {
  for (auto* b : w->findChildren<QPushButton*>())
    if (b->text() == "&OK") return b;
  return nullptr;
}

// The windows as the program shows them: what the entries offer, and OK
// (Enter) with an entry left or typed over.
class ValuePromptWindows : public WidgetSuite {
 protected:
  TestSettingsServices services;
};

TEST_F(ValuePromptWindows, TheRealValuePromptKeepsAnUntouchedPreset) {
  for (const char* typed : {static_cast<const char*>(nullptr), "50"}) {
    TRealValuePrompt p;
    p.Preset = true;
    p.Value = 262.5251;
    QString shown;
    WhenOpen([&](QWidget* w) {
      auto* field = w->findChild<QLineEdit*>();
      shown = field->text();
      if (typed) {
        field->selectAll();
        QTest::keyClicks(field, typed);
      }
      QTest::keyClick(field, Qt::Key_Return);
    });
    ASSERT_TRUE(RunRealValuePrompt(p));
    EXPECT_EQ(shown, "262.53");
    EXPECT_EQ(p.Value, typed ? 50 : 262.5251);
  }
}

// The rule-of-three window: 0.00001 * 65535 with 8 significant digits shows
// 0.65535; OK with the entry left keeps the number itself, typed over it
// takes the typed one.
TEST_F(ValuePromptWindows, TheRuleOfThreeWindowShowsTheDigitsAndKeepsAnUntouchedValue) {
  for (const char* typed : {static_cast<const char*>(nullptr), "0.7"}) {
    TCalDlgModel m;
    m.SignificantDigits = 8;
    m.MaxDigits = 65535;
    m.UpperPoint = 65535;
    m.LowerPhys = 0;
    m.UpperPhys = static_cast<double>(1e-5f) * 65535;
    const double exact = m.UpperPhys;
    QString shown;
    WhenOpen([&](QWidget* w) {
      auto* field = w->findChild<QLineEdit*>("UpperPhysEdit");
      shown = field->text();
      if (typed) {
        field->selectAll();
        QTest::keyClicks(field, typed);
      }
      QTest::keyClick(field, Qt::Key_Return);
    });
    ASSERT_TRUE(RunCalDlg(m));
    EXPECT_EQ(shown, "0.65535");
    EXPECT_EQ(m.UpperPhys, typed ? 0.7 : exact);
  }
}

// What an entry of the value prompt holds as a number: only a text that
// reads whole as one (the decimal comma as the point).
TEST(RealValueEntry, HoldsANumberOnlyWhenItsWholeTextReadsAsOne) {
  const struct {
    const char* text;
    bool holds;
  } rows[] = {{"", false},   {" ", false},    {"-", false},   {".", false},  {"+", false},
              {"0", true},   {"-3", true},    {"2.5", true},  {"2,5", true}, {" 7 ", true},
              {"1e3", true}, {"1.2.3", false}, {"12a", false}, {"--1", false}};
  for (const auto& r : rows) EXPECT_EQ(TRealValuePrompt::HoldsNumber(r.text), r.holds) << '"' << r.text << '"';
}

// A prompt without a preset opens empty: OK and Enter wait for a number, so
// no value nobody typed (0) is set; the typed one is taken.
TEST_F(ValuePromptWindows, AnEmptyEntryIsNoValue) {
  TRealValuePrompt p;
  p.Value = 0;
  bool okWhileEmpty = true, okWhileSign = true, stayedOpen = false;
  WhenOpen([&](QWidget* w) {
    auto* field = w->findChild<QLineEdit*>();
    auto* ok = OkButtonOf(w);
    okWhileEmpty = ok->isEnabled();
    QTest::keyClick(field, Qt::Key_Return);
    stayedOpen = w->isVisible();
    QTest::keyClick(field, Qt::Key_Minus);
    okWhileSign = ok->isEnabled();
    QTest::keyClicks(field, "4,5");
    QTest::keyClick(field, Qt::Key_Return);
  });
  ASSERT_TRUE(RunRealValuePrompt(p));
  EXPECT_FALSE(okWhileEmpty);
  EXPECT_TRUE(stayedOpen) << "Enter on an empty entry closed the prompt";
  EXPECT_FALSE(okWhileSign);
  EXPECT_EQ(p.Value, -4.5);
}

}  // namespace ValuePromptsTestFile
