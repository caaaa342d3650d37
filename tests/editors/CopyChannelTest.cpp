// One channel copied onto another: sampling, the wide value split over two
// 16-bit slots, the compensation questions, masks moved between the two
// places a slot keeps them, the CAN port under the flag, and the exchange
// of two channels of one setting.
#include <gtest/gtest.h>

#include "tests/editors/CopyTestSupport.h"

namespace CopyChannelTestFile {

// One row of the ratio table: two main rates, whether their ratio must also be a power of two, and
// whether SamplingMismatch should report a mismatch.
struct MismatchCase {
  std::int32_t a, b;
  bool powerOfTwo, mismatch;
};

class MainRates : public testing::TestWithParam<MismatchCase> {};

TEST_P(MainRates, MismatchWhenNoWholeRatio) {
  EXPECT_EQ(SamplingMismatch(GetParam().a, GetParam().b, GetParam().powerOfTwo), GetParam().mismatch)
      << GetParam().a << " " << GetParam().b;
}

// The order of the rates does not matter: 400 to 100 and 100 to 400 both fit. With the power of
// two asked for, 1000 to 125 (8) and 256000 to 1000 (256) fit, but 10 does not, nor does 512,
// although it is a power of two. A rate of 0 is a mismatch on either side. The ratio has a small
// tolerance: 1001 to 1000 still counts as whole, 1015 to 1000 does not.
INSTANTIATE_TEST_SUITE_P(Table, MainRates,
                         testing::Values(MismatchCase{1000, 300, false, true}, MismatchCase{400, 100, false, false},
                                         MismatchCase{100, 400, false, false}, MismatchCase{1000, 100, false, false},
                                         MismatchCase{1000, 100, true, true}, MismatchCase{1000, 125, true, false},
                                         MismatchCase{1000, 1000, true, false}, MismatchCase{256000, 1000, true, false},
                                         MismatchCase{512000, 1000, true, true}, MismatchCase{0, 100, false, true},
                                         MismatchCase{100, 0, true, true}, MismatchCase{1001, 1000, false, false},
                                         MismatchCase{1015, 1000, false, true}));

// One row for AdaptSampling: the source's main rate and channel rate, the destination's main rate,
// and the channel rate the destination should end with.
struct AdaptCase {
  std::int32_t sourceMain;
  float sourceRate;
  std::int32_t destMain;
  float expected;
};

class Adapt : public testing::TestWithParam<AdaptCase> {};

TEST_P(Adapt, FirstRateNotAboveTheSourcesThenOneFaster) {
  TStatus s, d;
  s.MainSampling = GetParam().sourceMain;
  s.Sampling = GetParam().sourceRate;
  d.MainSampling = GetParam().destMain;
  // Only the three rates set above are given; the result is written into d.Sampling. The
  // candidates are the destination's main rate halved again and again, so a source rate of -5,
  // which no halving can reach, also checks that the search ends: at 300 / 512 = 0.5859375.
  AdaptSampling(s, d);
  EXPECT_FLOAT_EQ(d.Sampling, GetParam().expected);
}

// 300, 150, 75: 75 is the first not above 100, one faster: 150. Equal main
// rates stay at the first one found. A main rate of 0 ends at 0.
INSTANTIATE_TEST_SUITE_P(Table, Adapt,
                         testing::Values(AdaptCase{1000, 100, 300, 150}, AdaptCase{1000, 200, 300, 300}, AdaptCase{1000, 1000, 300, 300},
                                         AdaptCase{300, 100, 300, 75}, AdaptCase{1000, 1, 300, 2.34375f},
                                         AdaptCase{1000, -5, 300, 0.5859375f}, AdaptCase{1000, 100, 0, 0}));

TEST(CopyHelpers, TrailingZeroBitsAndEquality) {
  // Zero has no lowest set bit, and the answer is 0 rather than 32. A caller that shifts by the
  // result therefore leaves the value alone.
  EXPECT_EQ(CountTrailingZeroBits(0), 0);
  EXPECT_EQ(CountTrailingZeroBits(1), 0);
  EXPECT_EQ(CountTrailingZeroBits(0x0F00), 8);
  // The sign bit alone must count as bit 31, so a negative argument has to work too.
  EXPECT_EQ(CountTrailingZeroBits(static_cast<std::int32_t>(0x80000000u)), 31);
  TTempCorrection x{1, 2, 3, 4, true}, y{1, 2, 3, 4, false};
  // The two differ in their last member, the flag, and still count as equal: only the numbers are
  // compared.
  EXPECT_TRUE(TempCorrectionEqual(x, y));
  y.O2 = 5;
  EXPECT_FALSE(TempCorrectionEqual(x, y));
  TAccCompensation p{true, 1, 2, 3}, q{true, 1, 2, 3};
  EXPECT_TRUE(AccCompensationEqual(p, q));
  q.CompZ = 4;
  EXPECT_FALSE(AccCompensationEqual(p, q));
}

TEST_F(CopyTest, SamplingOfAnotherMainRateShownOncePerRun) {
  b.Setting.LoggerSetting.SamplingRate = 300;
  for (int i = 0; i < 2; ++i) {
    Add(a, ChTypAnalog, "A" + std::to_string(i)).Data.Status.Sampling = 100;
    Add(b, ChTypAnalog, "B" + std::to_string(i), 16, 0x2);
  }
  // Both channels need their rate adapted, but just one message is expected for the whole run.
  ui.ExpectMessage("T4009010");
  EXPECT_TRUE(CopySetting(&a, &b, 4, -1, -1, false));
  // The slot's main rate is 300, so the steps are 300, 150, 75. The first not above 100 is 75, and
  // since the main rates differ the next faster one, 150, is taken.
  EXPECT_FLOAT_EQ(D(b, 0).Status.Sampling, 150);
  EXPECT_FLOAT_EQ(D(b, 1).Status.Sampling, 150);
  // The destination keeps its own main rate; only the channel's rate is adapted to the source.
  EXPECT_EQ(D(b, 0).Status.MainSampling, 300);
}

TEST_F(CopyTest, WholeRatioCopiesTheRateCappedAtTheSlotsMainRate) {
  a.Setting.LoggerSetting.SamplingRate = 400;
  b.Setting.LoggerSetting.SamplingRate = 100;
  Add(a, ChTypAnalog, "A0").Data.Status.Sampling = 50;
  Add(a, ChTypAnalog, "A1").Data.Status.Sampling = 200;
  Add(b, ChTypAnalog, "B0");
  Add(b, ChTypAnalog, "B1");
  // 400 to 100 is a whole ratio, so rates are taken over unchanged where they fit: 50 stays 50,
  // while 200 is above the slot's main rate and becomes 100.
  EXPECT_TRUE(CopySetting(&a, &b, 4, -1, -1, false));
  EXPECT_FLOAT_EQ(D(b, 0).Status.Sampling, 50);
  EXPECT_FLOAT_EQ(D(b, 1).Status.Sampling, 100);
}

// A destination of 1200/s with memory records "Speed" at 400 (oversampling
// 3): a channel at 300 (4) copied over its spare channel is refused with the
// names and undone; one at 1200 (1) is copied. A clash the destination
// already had does not block a copy.
TEST_F(CopyTest, ACopyGivingRatesWhoseOversamplingsDoNotDivideIsRefusedAndUndone) {
  a.Setting.LoggerSetting.SamplingRate = b.Setting.LoggerSetting.SamplingRate = 1200;
  b.Setting.LoggerSetting.Memory.AnzBank = 64;
  b.Setting.LoggerSetting.Memory.Compression = 9;
  for (auto [name, rate] : {std::pair{"Gear", 300.0f}, std::pair{"Rpm", 1200.0f}}) {
    T_Channel& c = Add(a, ChTypAnalog, name, 16, 0x80);
    c.Data.Status.Sampling = rate;
    c.SetSwitchedOn(true);
  }
  T_Channel& speed = Add(b, ChTypAnalog, "Speed", 16, 0x80);
  speed.Data.Status.Sampling = 400;
  speed.SetSwitchedOn(true);
  T_Channel& spare = Add(b, ChTypAnalog, "Spare", 16, 0x80);
  spare.Data.Status.Sampling = 1200;
  // A full copy of the record, taken before the refused run, so that the comparison below covers
  // every member operator== looks at and not just the name.
  const TLoggerChannel before = spare.Data;

  ui.ExpectMessage("\"Speed\" (400 Hz) and \"Gear\" (300 Hz)");
  // The two indexes are the source channel and the destination slot: "Gear" (0) goes onto "Spare"
  // (1). Oversamplings 3 and 4 do not divide one another, so the copy must return false.
  EXPECT_FALSE(CopySetting(&a, &b, 16, 0, 1, false));
  EXPECT_TRUE(D(b, 1) == before);
  EXPECT_EQ(Shown().size(), 1u);

  // "Rpm" at 1200 has oversampling 1, which divides the 3 of "Speed". The slot also takes over the
  // switched-on state.
  EXPECT_TRUE(CopySetting(&a, &b, 16, 1, 1, false));
  EXPECT_EQ(D(b, 1).Name.Name, "Rpm");
  EXPECT_TRUE((*b.Setting.ChannelSetting)[1]->SwitchedOn());

  // Speed and a channel at 300 already clash: a copy elsewhere goes on.
  Add(b, ChTypAnalog, "Old", 16, 0x80).Data.Status.Sampling = 300;
  (*b.Setting.ChannelSetting)[2]->SetSwitchedOn(true);
  // "Speed" (3) and "Old" (4) clash before the copy, and "Rpm" adds no new clash. The count of
  // shown messages staying at 1 proves that nothing more was reported.
  EXPECT_TRUE(CopySetting(&a, &b, 16, 1, 1, false));
  EXPECT_EQ(Shown().size(), 1u);
}

// A 32-bit CAN value at byte 0 (Intel) onto two free 16-bit CAN slots.
void WideSource(CopyTest&, TBasicLogger& a, std::int32_t p2) {
  // Works on the first channel of a, so that channel must have been added before this is called.
  TLoggerChannel& s = (*a.Setting.ChannelSetting)[0]->Data;
  s.Status.Resolution = 32;
  s.Params.P1 = 0x321;
  s.Params.P2 = p2;
  // A factor other than 1 shows which half keeps the scaling after the split.
  s.Calc.Multi = 5;
}

TEST_F(CopyTest, WideCanValueSplitsIntoHiAndLoSlots) {
  Add(a, ChTypCanIn, "ABCDEFGH", 32, 0x2);
  WideSource(*this, a, 0x2000);  // 32 bits from bit 0, Intel
  Add(b, ChTypCanIn, "slot1", 16, 0x2, 0);
  Add(b, ChTypCanIn, "slot2", 16, 0x2, 2);
  ui.ExpectQuestion(platform::Answer::Yes, "T2700002");
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
  EXPECT_TRUE(CopyRunState().PairSplit);
  // The last two of the eight characters make way for Hi and Lo, so the names stay eight long and
  // can still be told apart.
  EXPECT_EQ(D(b, 0).Name.Name, "ABCDEFHi");
  EXPECT_EQ(D(b, 1).Name.Name, "ABCDEFLo");
  // The upper part 0x10 stands for 16 bits where the source had 0x20 for 32, and the lower part is
  // the start bit: 0x10 is bit 16. In Intel order the high half lies there and the low half at bit
  // 0.
  EXPECT_EQ(D(b, 0).Params.P2, 0x1010);  // high half: bytes 2 and 3
  EXPECT_EQ(D(b, 1).Params.P2, 0x1000);
  EXPECT_EQ(D(b, 1).Params.P1, 0x321);
  // The high half gets a neutral factor and calibration; the source's factor of 5 goes to the low
  // half only.
  EXPECT_EQ(D(b, 0).Calc.Multi, 1);
  EXPECT_EQ(D(b, 0).Calc.Calibration, (TCalibration{1, 0, 0, 1}));
  EXPECT_EQ(D(b, 1).Calc.Multi, 5);
  EXPECT_EQ(D(b, 0).Status.Resolution, 16);
  EXPECT_EQ(CountCode(1000), 2);
}

TEST_F(CopyTest, WideCanValueMotorolaHalves) {
  Add(a, ChTypCanIn, "ABCDEFGH", 32, 0x2);
  WideSource(*this, a, 0xA000);
  Add(b, ChTypCanIn, "slot1", 16, 0x2, 0);
  Add(b, ChTypCanIn, "slot2", 16, 0x2, 2);
  ui.ExpectQuestion(platform::Answer::Yes, "T2700002");
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
  // The same split with the Motorola bit 0x8000 set: the high half comes first, at bit 0, and the
  // low half follows at bit 16. This is the reverse of the Intel case.
  EXPECT_EQ(D(b, 0).Params.P2, 0x9000);
  EXPECT_EQ(D(b, 1).Params.P2, 0x9010);
}

TEST_F(CopyTest, WideCanValueRefusals) {
  Add(a, ChTypCanIn, "ABCDEFGH", 32, 0x2);
  WideSource(*this, a, 0x2000);
  Add(b, ChTypCanIn, "slot1", 16, 0x2, 6);
  Add(b, ChTypCanIn, "slot2", 16, 0x2, 8);  // the next block
  // First way out: No to the split question leaves the slot as it was.
  ui.ExpectQuestion(platform::Answer::No, "T2700002");
  EXPECT_FALSE(CopySetting(&a, &b, 16, 0, 0, false));
  EXPECT_EQ(D(b, 0).Name.Name, "slot1");
  // Second way out: the split is accepted, but the slots at 6 and 8 lie in different blocks. Both
  // names are checked afterwards, because a half-done split would leave one slot changed.
  ui.ExpectQuestion(platform::Answer::Yes, "T2700002").ExpectMessage("T3004000");
  EXPECT_FALSE(CopySetting(&a, &b, 16, 0, 0, false));
  EXPECT_EQ(D(b, 0).Name.Name, "slot1");
  EXPECT_EQ(D(b, 1).Name.Name, "slot2");

  D(b, 1).User.PosInRARecord = 7;  // same block, but in use
  D(b, 1).Params.P1 = 0x99;
  // Third way out: a second question asks about the neighbouring slot in use. No must spare both
  // slots, including the neighbour's P1 of 0x99.
  ui.ExpectQuestion(platform::Answer::Yes, "T2700002").ExpectQuestion(platform::Answer::No, "T2700003");
  EXPECT_FALSE(CopySetting(&a, &b, 16, 0, 0, false));
  EXPECT_EQ(D(b, 0).Name.Name, "slot1");
  EXPECT_EQ(D(b, 1).Params.P1, 0x99);
}

TEST_F(CopyTest, TemperatureCompensationAskedAndAnswerHonoured) {
  for (int i = 0; i < 2; ++i) {
    TLoggerChannel& s = Add(a, ChTypAnalog, "S" + std::to_string(i)).Data;
    s.TempCorrection = {1, 2, 3, 4, true};
    TLoggerChannel& d = Add(b, ChTypAnalog, "D" + std::to_string(i)).Data;
    d.TempCorrection = {5, 6, 7, 8, true};
  }
  // One answer for each channel, in copying order: true takes the source's correction, false keeps
  // the slot's.
  prompts.tempAnswers = {true, false};
  EXPECT_TRUE(CopySetting(&a, &b, 4, -1, -1, false));
  ASSERT_EQ(prompts.temp.size(), 2u);
  EXPECT_EQ(prompts.temp[0], (std::pair<std::string, std::string>{"S0", "D0"}));
  EXPECT_EQ(D(b, 0).TempCorrection, (TTempCorrection{1, 2, 3, 4, true}));
  EXPECT_EQ(D(b, 1).TempCorrection, (TTempCorrection{5, 6, 7, 8, true}));
}

TEST_F(CopyTest, NoQuestionWithoutTwoCompensations) {
  Add(a, ChTypAnalog, "S0");  // no temperature correction
  Add(b, ChTypAnalog, "D0").Data.TempCorrection = {5, 6, 7, 8, true};
  // The slot's pattern of "unset" (0, 0xFFFF, 0, 0) is overwritten silently.
  Add(a, ChTypAnalog, "S1").Data.TempCorrection = {1, 2, 3, 4, true};
  Add(b, ChTypAnalog, "D1").Data.TempCorrection = {0, 0xFFFF, 0, 0, true};
  // No answers are prepared, as neither pair should ask. A source without a correction does not
  // erase the slot's own: D0 keeps 5, 6, 7, 8.
  EXPECT_TRUE(CopySetting(&a, &b, 4, -1, -1, false));
  EXPECT_TRUE(prompts.temp.empty());
  EXPECT_EQ(D(b, 0).TempCorrection, (TTempCorrection{5, 6, 7, 8, true}));
  EXPECT_EQ(D(b, 1).TempCorrection, (TTempCorrection{1, 2, 3, 4, true}));
}

TEST_F(CopyTest, CrossCompensationRules) {
  // Source has one, slot has none: the slot stays without.
  Add(a, ChTypAnalog, "S0").Data.AccCompensation = {true, 1, 2, 3};
  Add(b, ChTypAnalog, "D0");
  // Both have one and they differ: asked; No keeps the slot's.
  Add(a, ChTypAnalog, "S1").Data.AccCompensation = {true, 1, 2, 3};
  Add(b, ChTypAnalog, "D1").Data.AccCompensation = {true, 9, 9, 9};
  // A unit axis on the slot is overwritten without a question.
  Add(a, ChTypAnalog, "S2").Data.AccCompensation = {true, 1, 2, 3};
  Add(b, ChTypAnalog, "D2").Data.AccCompensation = {true, 0xFFFF, 0, 0};
  // One answer is enough for three pairs, because only S1 and D1 have differing compensations that
  // both count.
  prompts.crossAnswers = {false};
  EXPECT_TRUE(CopySetting(&a, &b, 4, -1, -1, false));
  EXPECT_FALSE(D(b, 0).AccCompensation.GotAccCompensation);
  EXPECT_EQ(D(b, 1).AccCompensation, (TAccCompensation{true, 9, 9, 9}));
  EXPECT_EQ(D(b, 2).AccCompensation, (TAccCompensation{true, 1, 2, 3}));
  EXPECT_EQ(prompts.cross.size(), 1u);
}

TEST_F(CopyTest, MaskFromTemperatureFieldsIntoCalc) {
  TLoggerChannel& s = Add(a, ChTypCanIn, "S", 16, 0x1000 | 0x2).Data;
  s.TempCorrection = {0, 0, 0, 0x0F00, true};
  s.Calc.Divi = 3;
  Add(b, ChTypCanIn, "D", 16, 0x2 | 0x100);
  // The source keeps its mask in the temperature fields, the slot in Calc, so the copy has to move
  // it and make up for the mask's position.
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
  const TLoggerChannel& d = D(b, 0);
  EXPECT_EQ(d.Status.Mode & 0x100, 0x100);
  EXPECT_EQ(d.Calc.MaskValue, 0x0F00);
  // 0x0F00 has 8 zero bits below the mask, so the masked value is 2^8 = 256 times too large: the
  // divisor 3 becomes 768, and M1 becomes 1 / 256.
  EXPECT_EQ(d.Calc.Divi, 3 * 256);
  EXPECT_FLOAT_EQ(d.Calc.Calibration.M1, 1.0f / 256);

  // No mask in the source (0, 0, -1): the mask bit is cleared.
  D(a, 0).TempCorrection = {0, 0, 0, -1, true};
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
  EXPECT_EQ(D(b, 0).Status.Mode & 0x100, 0);

  // With a fixpoint formula the fixpoint divisor takes the shift.
  D(a, 0).TempCorrection = {0, 0, 0, 0x0010, true};
  D(a, 0).FixFormula = {1, 3, 0, 1, 3, 0, true, false};
  D(b, 0).FixFormula.GotFixFormula = true;
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
  // 0x0010 has 4 zero bits below it, so the divisor 3 becomes 3 * 16 = 48, in the working pair and
  // in the Temp pair alike.
  EXPECT_EQ(D(b, 0).FixFormula.FixDivi, 48);
  EXPECT_EQ(D(b, 0).FixFormula.TempFixDivi, 48);
  EXPECT_EQ(D(b, 0).Status.Mode & 0x8000, 0x8000);
}

TEST_F(CopyTest, MaskFromCalcIntoTemperatureFields) {
  TLoggerChannel& s = Add(a, ChTypCanIn, "S", 16, 0x2 | 0x100 | 0x8000).Data;
  s.Status.Mode = 0x100 | 0x8000;
  s.Calc.MaskValue = 0x00F0;
  s.FixFormula = {1, 32, 0, 1, 32, 0, true, false};
  Add(b, ChTypCanIn, "D", 16, 0x2 | 0x1000 | 0x8000).Data.FixFormula.GotFixFormula = true;
  // The opposite direction: the shift that Calc's divisor contained is taken out again. 0x00F0 has
  // 4 zero bits, so 32 becomes 32 / 16 = 2.
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
  TLoggerChannel& d = D(b, 0);
  EXPECT_EQ(d.TempCorrection.M1, 0);
  EXPECT_EQ(d.TempCorrection.O1, 0);
  EXPECT_EQ(d.TempCorrection.O2, 0x00F0);
  EXPECT_EQ(d.FixFormula.FixDivi, 2);  // 32 / 2^4 is whole
  EXPECT_EQ(d.FixFormula.TempFixDivi, 2);

  // A divisor that does not divide: the multiplier takes the shift.
  D(a, 0).FixFormula = {3, 1, 0, 3, 1, 0, true, false};
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
  // The divisor 1 cannot be divided by 16, so the multiplier grows instead: 3 * 16 = 48, which
  // gives the same ratio without a fraction.
  EXPECT_EQ(D(b, 0).FixFormula.FixMulti, 48);
  EXPECT_EQ(D(b, 0).FixFormula.FixDivi, 1);

  // No mask in use at the source: -1.
  D(a, 0).Status.Mode = 0;
  // Calc.MaskValue still holds 0x00F0 here. The mode bit decides whether a mask is in use, not the
  // value left behind.
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
  EXPECT_EQ(D(b, 0).TempCorrection.O2, -1);
}

TEST_F(CopyTest, FlagKeepsTheSlotsCanPort) {
  Add(a, ChTypCanIn, "S").Data.Params.P3 = 0x1230;
  Add(b, ChTypCanIn, "D").Data.Params.P3 = 0x2;
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, true));
  // The lowest digit is the port and stays the slot's 2; the digits above it, 0x1230, come from
  // the source.
  EXPECT_EQ(D(b, 0).Params.P3, 0x1232);
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
  EXPECT_EQ(D(b, 0).Params.P3, 0x1230) << "without the flag the port comes along";
}

TEST_F(CopyTest, IncompatibleLinearAmplificationKeepsTheParameters) {
  TLoggerChannel& s = Add(a, ChTypAnalog, "S", 16, 0x100).Data;
  s.Params = {7, 8, 9, 1, 2, 0, 0, false};
  Add(b, ChTypAnalog, "Dst").Data.Params = {4, 5, 6, 0, 0, 0, 0, false};
  ui.ExpectMessage("Parameters of destination channel S not overwritten because of incompatible channel subtype! "
                   "(Linear amplification)");
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
  // P1 to P3 belong to the slot's own hardware type and stay together at the slot's values,
  // whereas the alarm limits in the same structure are still taken from the source.
  EXPECT_EQ(D(b, 0).Params.P1, 4);
  EXPECT_EQ(D(b, 0).Params.P3, 6);
  EXPECT_EQ(D(b, 0).Params.MinAlarm, 1) << "limits stay copied";
}

TEST_F(CopyTest, FormulaTooLongKeepsTheTextAndTellsSo) {
  a.Setting.LoggerSetting.StrLength.SensorInfo = 40;
  b.Setting.LoggerSetting.StrLength.SensorInfo = 10;
  Add(a, ChTypCalc, "Calc").Data.Name.SensorInfo = "  A+B+C+D+E+F  ";
  Add(b, ChTypCalc, "C2");
  ui.ExpectMessage("The calculation formula of the source channels \"Calc\"is longer than the maximum length of 10 "
                   "characters!\r\rThe formula was truncated and will not work correctely!");
  // Too long a formula is reported but does not stop the copy, and the text arrives whole, with
  // its blanks.
  EXPECT_TRUE(CopySetting(&a, &b, 16, 0, 0, false));
  EXPECT_EQ(D(b, 0).Name.SensorInfo, "  A+B+C+D+E+F  ");
}

// ---------------------------------------------------------------------------

TEST_F(CopyTest, ExchangeSwapsRecordsKeepsPlacesAndRepointsReferences) {
  TLoggerChannel& x = Add(a, ChTypCanIn, "X").Data;
  x.Params.P3 = 0x00AB0001;  // port 1, multiplexer value and SID above
  Add(a, ChTypCanIn, "Y").Data.Params.P3 = 0;
  TLoggerChannel& out = Add(a, ChTypOutput, "Out").Data;
  out.Status.Mode = 0x40;
  // A reference by index, counted from 0: the output points at X.
  out.Params.P3 = 0;
  TLoggerChannel& calc = Add(a, ChTypCalc, "Calc").Data;
  calc.Status.Mode = 0x40;
  ui.ExpectMessage("T4001002\r\r3 Out").ExpectMessage("T4001003\r\r4 Calc");
  // A and B name the places in the list, not the contents. After the exchange A therefore holds
  // Y's data.
  T_Channel& A = *(*a.Setting.ChannelSetting)[0];
  T_Channel& B = *(*a.Setting.ChannelSetting)[1];
  // Taken before the exchange to show that the pointer to the last value stays with the place and
  // does not travel with the record.
  const std::uint32_t* cellA = A.Data.Status.LastValue;
  EXPECT_TRUE(ExchangeChannels(a.Setting, A, B));
  EXPECT_EQ(A.Data.Name.Name, "Y");
  EXPECT_EQ(B.Data.Name.Name, "X");
  // The whole of P3 moves with X, port included, while channel number and record position below
  // stay with the place.
  EXPECT_EQ(B.Data.Params.P3, 0x00AB0001);
  EXPECT_EQ(A.Data.User.ChannelNr, 1);
  EXPECT_EQ(B.Data.User.PosInRARecord, 2);
  EXPECT_EQ(A.Data.Status.LastValue, cellA);
  // X now sits at index 1, so the output's reference follows it from 0 to 1.
  EXPECT_EQ(D(a, 2).Params.P3, 1);
  EXPECT_EQ(CountCode(1000), 1);
}

TEST_F(CopyTest, ExchangeOfDifferentWidthsRefused) {
  Add(a, ChTypCanIn, "X", 16);
  Add(a, ChTypCanIn, "Y", 32);
  ui.ExpectMessage("T4001001");
  // Widths of 16 and 32 cannot trade places, since each place keeps its position in the record.
  // The refusal must leave both channels untouched.
  EXPECT_FALSE(ExchangeChannels(a.Setting, *(*a.Setting.ChannelSetting)[0], *(*a.Setting.ChannelSetting)[1]));
  EXPECT_EQ(D(a, 0).Name.Name, "X");
  EXPECT_EQ(D(a, 1).Name.Name, "Y");
}

}  // namespace CopyChannelTestFile
