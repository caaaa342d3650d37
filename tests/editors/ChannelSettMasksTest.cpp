// The channel editor's value masks (border, alarm and trigger fields take
// the picture of the display format being edited) and the question of the
// "Use table" box about a fixpoint formula that is not the identity.
#include <gtest/gtest.h>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelSettModel.h"
#include "editors/channel/IniFieldSheet.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/Setting.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

namespace ChannelSettMasksTestFile {

// Channel editor model on a logger with an empty channel list. Tests add channels with Add, load
// one with SetData and read the controls back by name.
struct MasksFixture : ::testing::Test {
  testsupport::TempHome home;
  TestSettingsServices services;
  TBasicLogger logger{nullptr, 1, false};
  TChannelSettModel m;

  void SetUp() override {
    // The sheet state is process-wide, so it is reset before and after each test; otherwise one
    // test's fields could reach the next.
    ResetSheetInis();
    logger.Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
    logger.Setting.LoggerSetting.SamplingRate = 1000;
    logger.Setting.LoggerSetting.Comm.Adresse = 1;
    m.ShowMessage = [](const std::string&) {};
    m.PostCalcError = [] {};
    m.Init();
    m.MainSampling = 1000;
  }
  void TearDown() override { ResetSheetInis(); }

  // Appends a 16-bit channel. Tests hold on to the returned reference while adding more channels,
  // so SetLength must leave existing channel objects where they are.
  T_Channel& Add(std::int32_t typ, std::int32_t sub, std::uint8_t pre, std::uint8_t post) {
    T_Channels& chs = *logger.Channels();
    chs.SetLength(chs.Count() + 1);
    T_Channel& c = *chs.GetObject(chs.Count() - 1);
    ClearChannel(c, 1000);
    c.Data.Status.Typ = typ;
    c.Data.Status.SubTyp = sub;
    c.Data.Status.Sampling = 1000;
    c.Data.Status.Resolution = 16;
    // Physical value = digits * 0.5 - 1000, so 16-bit digits run from -1000 to 31767.5. The old
    // multiplier and divisor form is derived from it right after.
    c.Data.Calc.Calibration = {0.5f, -1000, 0, 1};
    CalibrationToMultiDivi(c.Data, false);
    c.Data.Format.Format.Pre = pre;
    c.Data.Format.Format.Post = post;
    c.Data.Name.Name = "ch";
    return c;
  }
  // The mask of a channel shown with this format (pre, post).
  static std::string MaskWith(const T_Channel& c, std::uint8_t pre, std::uint8_t post) {
    // The format is changed on a copy; the channel under test has to keep its own format, which
    // the tests check afterwards.
    T_Channel copy = c;
    copy.Data.Format.Format.Pre = pre;
    copy.Data.Format.Format.Post = post;
    return ChannelValueMask(&copy);
  }
  // The five value fields share one mask, and their length limit follows from it.
  void ExpectMasks(const std::string& mask, const char* what) {
    for (const char* n : {"LowerBorderEdit", "UpperBorderEdit", "LowAlarmEdit", "HighAlarmEdit", "TriggerThresholdValueEdit"}) {
      EXPECT_EQ(m.C(n).Picture, mask) << what << " " << n;
      EXPECT_EQ(m.C(n).MaxLength, static_cast<int>(mask.size())) << what << " " << n;
    }
  }
};

TEST_F(MasksFixture, TheFieldsTakeTheMaskOfTheFormatBeingEdited) {
  T_Channel& ref = Add(ChTypAnalog, 0, 8, 3);
  // Length 5, 1 after the point: the mask is computed with pre 6, post 1.
  T_Channel& a = Add(ChTypAnalog, 0, 5, 1);
  m.SetData(&logger, &a, false);
  ExpectMasks(MaskWith(a, 6, 1), "analog");
  EXPECT_EQ(a.Data.Format.Format.Pre, 5);
  EXPECT_EQ(a.Data.Format.Format.Post, 1);
  // Editing the places after the point changes the masks at once, while the record keeps 1.
  m.EditText("AfterEdit", "3");
  ExpectMasks(MaskWith(a, 6, 3), "after edited");
  EXPECT_EQ(a.Data.Format.Format.Post, 1);
  // On a display logger: an alert event counts 5.0, an output takes the
  // referenced channel's format, or its own without one.
  logger.Setting.LoggerSetting.Comm.Adresse = 240;
  // The alert event's own format of 2 and 2 plays no part in its mask.
  T_Channel& alert = Add(ChTypEvent, 0x200, 2, 2);
  m.SetData(&logger, &alert, false);
  ExpectMasks(MaskWith(alert, 5, 0), "alert event");
  T_Channel& out = Add(ChTypOutput, 0, 2, 2);
  // P3 is a list index starting at 0, so this refers to ref, the first channel added.
  out.Data.Params.P3 = 0;
  m.SetData(&logger, &out, false);
  ExpectMasks(MaskWith(out, ref.Data.Format.Format.Pre, ref.Data.Format.Format.Post), "output with reference");
  // Index 99 lies beyond the list, so the output falls back on its own format: 2 places before the
  // point become 3, as 5 became 6 above.
  out.Data.Params.P3 = 99;
  m.SetData(&logger, &out, false);
  ExpectMasks(MaskWith(out, 3, 2), "output without reference");
}

TEST_F(MasksFixture, UseTableAsksAboutAFixpointFormula) {
  const std::string question = "T4040100\rT4040101\r\rT4040102";
  // Multiplier, divisor and offset before and after the click. Only a formula that is in force and
  // differs from 1, 1, 0 raises the question.
  const struct Row {
    const char* what;
    std::int32_t sub, mode;
    std::int32_t multi, divi, offset;
    bool asked;
    platform::Answer answer;
    std::int32_t wantMulti, wantDivi, wantOffset;
    bool fixBoxAfter;
  } rows[] = {
      {"formula, answered yes: identity", 0, 0, 1, 2, 5, true, platform::Answer::Yes, 1, 1, 0, false},
      {"formula, answered no: kept", 0, 0, 1, 2, 5, true, platform::Answer::No, 1, 2, 5, false},
      {"device formula on, yes: switched off", 0x8000, 0x8000, 1, 2, 5, true, platform::Answer::Yes, 1, 2, 5, false},
      {"device formula off: no question", 0x8000, 0, 1, 2, 5, false, platform::Answer::Yes, 1, 2, 5, false},
      {"identity: no question", 0, 0, 1, 1, 0, false, platform::Answer::Yes, 1, 1, 0, false},
  };
  for (const Row& r : rows) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope{ui};
    // Bit 0 of the sub-type is added in each row because it lets the channel use a table; 0x8000
    // is the capability for the device formula.
    T_Channel& c = Add(ChTypAnalog, r.sub | 0x1, 5, 1);
    c.Data.Status.Mode = r.mode;
    TFixFormula& f = c.Data.FixFormula;
    f.GotFixFormula = true;
    // The formula and its Temp copy start out equal, and both are checked afterwards, so a click
    // that changes one alone is noticed.
    f.FixMulti = f.TempFixMulti = r.multi;
    f.FixDivi = f.TempFixDivi = r.divi;
    f.FixOffset = f.TempFixOffset = r.offset;
    m.SetData(&logger, &c, false);
    // An answer is queued only where a question is due. A question asked in another row would be
    // listed as unexpected.
    if (r.asked) ui.ExpectQuestion(r.answer, question);
    m.Click("ModeTableBox", true);
    EXPECT_EQ(ui.Pending(), 0u) << r.what;
    EXPECT_TRUE(ui.Unexpected().empty()) << r.what;
    EXPECT_EQ(f.FixMulti, r.wantMulti) << r.what;
    EXPECT_EQ(f.TempFixMulti, r.wantMulti) << r.what;
    EXPECT_EQ(f.FixDivi, r.wantDivi) << r.what;
    EXPECT_EQ(f.TempFixDivi, r.wantDivi) << r.what;
    EXPECT_EQ(f.FixOffset, r.wantOffset) << r.what;
    EXPECT_EQ(f.TempFixOffset, r.wantOffset) << r.what;
    // For a channel with the device formula the mode bit is off afterwards in both rows: once
    // cleared by the answer yes, once never set. The formula's numbers stay.
    if (r.sub & 0x8000) {
      EXPECT_EQ(c.Data.Status.Mode & 0x8000, 0) << r.what;
      EXPECT_EQ(m.C("ModeFixPointBox").Checked, r.fixBoxAfter) << r.what;
    }
    // Unticking asks nothing and leaves internal linearisation off.
    m.Click("ModeTableBox", false);
    EXPECT_TRUE(ui.Unexpected().empty()) << r.what;
    EXPECT_FALSE(m.C("ModeTabInternalBox").Checked) << r.what;
    EXPECT_FALSE(m.C("ModeTabInternalBox").Enabled) << r.what;
  }
}

}  // namespace ChannelSettMasksTestFile
