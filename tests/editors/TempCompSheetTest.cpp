// The temperature compensation page: ini-described fields over the four
// correction words, the caption rule, the line file button, the formula
// editor's coefficients and charts, and the CCP fields. Expected words and
// texts are worked out by hand from the bit layout (field i: word (i-1) mod
// 4, shift 8 * ((i-1) div 4)).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelSettModel.h"
#include "editors/channel/IniFieldSheet.h"
#include "editors/channel/TempCompModel.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/MyMemIniFile.h"
#include "settings/Setting.h"
#include "settings/TextHelpers.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

namespace TempCompSheetTestFile {


using Words = std::array<std::int32_t, 4>;

// Checks the temperature compensation page in three layers. The sheet class is tested alone: it
// reads a description section, lays fields over four 32-bit words and merges edited texts back
// into them. The coefficient model is tested by computing lines and axes from those words. Last,
// the channel editor model joins both, choosing between described fields, the formula editor, the
// multiplex table and the CCP fields. These tests use a fixture with a temporary home and an
// in-memory logger, and go from SetData through edits to GetData.
std::int32_t W(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// An in-memory description with one section "S" and the given key lines.
struct Ini {
  TMyMemIniFile file{"", true};
  explicit Ini(std::initializer_list<std::pair<const char*, const char*>> keys) {
    for (const auto& [k, v] : keys) file.WriteString("S", k, v);
  }
};

// Stands in for the program's form texts and keeps the number visible, so a caption tells which
// text was asked for: 508001 becomes "F508001".
std::string Form(int n) { return "F" + std::to_string(n); }

TEST(IniFieldSheet, FieldsShowAndStoreTheirBitsOnly) {
  struct Row {
    const char* what;
    std::vector<std::pair<const char*, const char*>> keys;
    // Field 9 has index 8: 8 mod 4 = 0 picks M1, and 8 * (8 div 4) = 16 is the shift, so it shows
    // the upper half. Field 6 has index 5, which gives O1 and a shift of 8.
    int field;  // 1-based
    Words before;
    // Text and word are linked by word = text * multiplier + offset. With multiplier 2 and offset
    // 10, the word 30 shows as (30 - 10) / 2 = 10, and typing 7 stores 7 * 2 + 10 = 24.
    const char* shown;
    const char* typed;
    // A value is cut to the width of its field before it is merged. 300 is 0x12C, so an 8-bit
    // field stores 0x2C; 74565 is 0x12345, so a 16-bit field stores 0x2345.
    Words after;
  } rows[] = {
      {"field 9, 16 bits: the upper half of M1",
       {{"M1HiLoFieldEnabled", "1"}, {"M1HiLoFieldResolution", "16"}},
       9, {W(0x12345678), 7, 8, 9}, "4660", "1", {W(0x00015678), 7, 8, 9}},
      {"a mask with a dot and Multi 100",
       {{"M1FieldEnabled", "1"}, {"M1FieldMask", "####.##"}, {"M1FieldMulti", "100"}},
       1, {1234, 0, 0, 0}, "12.34", "12.35", {1235, 0, 0, 0}},
      {"offset and multiplier of an integer field",
       {{"O1FieldEnabled", "1"}, {"O1FieldOffset", "10"}, {"O1FieldMulti", "2"}},
       2, {0, 30, 0, 0}, "10", "7", {0, 24, 0, 0}},
      {"a 32-bit word is signed",
       {{"M2FieldEnabled", "1"}},
       3, {0, 0, -5, 0}, "-5", "-6", {0, 0, -6, 0}},
      {"8 bits in the second byte of O1; a wide value is cut",
       {{"O1LoHiFieldEnabled", "1"}, {"O1LoHiFieldResolution", "8"}},
       6, {0, W(0x1122AB33), 0, 0}, "171", "300", {0, W(0x11222C33), 0, 0}},
      {"16 bits from bit 8: a value too wide keeps both neighbours",
       {{"M1LoHiFieldEnabled", "1"}, {"M1LoHiFieldResolution", "16"}},
       5, {W(0x11223344), 0, 0, 0}, "8755", "74565", {W(0x11234544), 0, 0, 0}},
      {"a negative value in a 16-bit field fills that field only",
       {{"M1FieldEnabled", "1"}, {"M1FieldResolution", "16"}},
       1, {W(0xABCD0000), 0, 0, 0}, "0", "-1", {W(0xABCDFFFF), 0, 0, 0}},
      // A text rounded to the mask or the multiplier, left as shown, keeps
      // its bits: 1234 / 100 shows 12.3 (1230 when read back), 10 / 3
      // shows 3 (9).
      {"a mask with fewer decimals than the value",
       {{"M1FieldEnabled", "1"}, {"M1FieldMask", "###.#"}, {"M1FieldMulti", "100"}},
       1, {1234, 0, 0, 0}, "12.3", "12.4", {1240, 0, 0, 0}},
      {"an integer field whose multiplier does not divide the word",
       {{"O1FieldEnabled", "1"}, {"O1FieldMulti", "3"}},
       2, {0, 10, 0, 0}, "3", "4", {0, 12, 0, 0}},
      {"field 16 is the top byte of O2",
       {{"O2HiHiFieldEnabled", "1"}, {"O2HiHiFieldResolution", "8"}},
       16, {0, 0, 0, W(0x7F000001)}, "127", "1", {0, 0, 0, W(0x01000001)}},
  };
  for (const Row& r : rows) {
    TMyMemIniFile ini("", true);
    for (const auto& [k, v] : r.keys) ini.WriteString("S", k, v);
    TIniFieldSheet sheet(TempCompIniKeys);
    ASSERT_TRUE(sheet.Load(ini, "S", r.before)) << r.what;
    EXPECT_EQ(sheet.Count, 1) << r.what;
    // Checks all sixteen fields, so a key that turned on a neighbour as well would be noticed.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sheet.Fields[static_cast<std::size_t>(i)].Shown, i + 1 == r.field) << r.what;
    TIniField& f = sheet.Fields[static_cast<std::size_t>(r.field - 1)];
    EXPECT_EQ(f.Text, r.shown) << r.what;
    // The position depends on how many fields are shown, not on the field's number: even field 16
    // is at the top when it is alone.
    EXPECT_EQ(f.Top, 16) << r.what;
    EXPECT_EQ(f.LabelTop, 20) << r.what;
    // Unchanged text stores the same words.
    Words same = r.before;
    sheet.Store(same);
    EXPECT_EQ(same, r.before) << r.what;
    f.Text = r.typed;
    // Starts from the loaded words again. Store merges into the words it is given, so the bits
    // outside the field have to be there already.
    Words w = r.before;
    sheet.Store(w);
    EXPECT_EQ(w, r.after) << r.what;
  }
}

TEST(IniFieldSheet, FieldsStackInTheirOrderAndTakeMaskAndRange) {
  // A key with the value 0 is given on purpose: being present is not enough to show a field.
  Ini ini({{"M1FieldEnabled", "1"}, {"O2FieldEnabled", "1"}, {"O2FieldMask", "999"}, {"O2FieldRangeLo", "-5"},
           {"O2FieldRangeHi", "50"}, {"M1HiHiFieldEnabled", "0"}});
  TIniFieldSheet sheet(TempCompIniKeys);
  ASSERT_TRUE(sheet.Load(ini.file, "S", {}));
  EXPECT_EQ(sheet.Count, 2);
  EXPECT_EQ(sheet.Fields[0].Top, 16);
  // O2 is the second field shown, so it sits at 16 + 21 = 37. The hidden fields before it take up
  // no row.
  EXPECT_EQ(sheet.Fields[3].Top, 37);
  EXPECT_EQ(sheet.Fields[3].LabelTop, 41);
  // Without a mask in the description the field gets eleven places, just enough for -2147483648
  // with its sign.
  EXPECT_EQ(sheet.Fields[0].Mask, "iiiiiiiiiii");
  EXPECT_FALSE(sheet.Fields[0].IsDouble);
  EXPECT_EQ(sheet.Fields[3].Mask, "999");
  EXPECT_EQ(sheet.Fields[3].RangeLo, "-5");
  EXPECT_EQ(sheet.Fields[3].RangeHi, "50");
  EXPECT_FALSE(sheet.Fields[12].Shown);
  // Group: 16 + 21 * 2 + 5, no button.
  EXPECT_FALSE(sheet.ButtonVisible);
  EXPECT_EQ(sheet.GroupHeight, 63);
  TIniFieldSheet none(TempCompIniKeys);
  // A section that does not exist makes Load fail, and the sheet then has nothing to store: the
  // words below stay as they are.
  EXPECT_FALSE(none.Load(ini.file, "Other", {}));
  EXPECT_FALSE(none.Loaded);
  Words w{1, 2, 3, 4};
  none.Store(w);
  EXPECT_EQ(w, (Words{1, 2, 3, 4}));
}

// A whole-number field the ini gives no range takes only what its Integer
// holds, as it is typed; one with a range keeps the range for its leaving.
TEST(IniFieldSheet, AWholeNumberFieldTakesOnlyWhatItsIntegerHolds) {
  const struct {
    const char* lo;
    const char* hi;
    const char* typed;
    const char* shown;
  } rows[] = {{"", "", "99999999999", "999999999"},
              {"", "", "-2147483649", "-214748364"},
              {"0", "100", "12345", "12345"}};  // its own range: checked when left
  for (const auto& r : rows) {
    const TPictureRule rule = IniFieldRule("iiiiiiiiiii", false, r.lo, r.hi, true);
    std::string field;
    // The keys go in one at a time, and one that would leave the range is refused. Nine nines fit,
    // but a tenth would pass 2147483647, so the text stops there. In the same way -214748364
    // cannot take a final 9, since the lowest value ends in 8.
    for (const char* k = r.typed; *k; ++k) rule.TypeKey(field, *k);
    EXPECT_EQ(field, r.shown) << r.typed;
  }
  // A number with a fraction keeps its mask alone.
  EXPECT_FALSE(IniFieldRule("####.##", true, "", "", true).HasRange);
}

TEST(IniFieldSheet, TheTelemetryKeysNameTheirFields) {
  // The telemetry keys use other names for the same layout: MinWarn is the first word and MaxAlarm
  // the fourth.
  Ini ini({{"MaxAlarmLoLoFieldEnabled", "1"}, {"MinWarnHiHiFieldEnabled", "1"}, {"MinWarnHiHiFieldResolution", "8"}});
  TIniFieldSheet sheet(TeleSheetIniKeys);
  ASSERT_TRUE(sheet.Load(ini.file, "S", {0, 0, 0, W(0x89ABCDEF)}));
  EXPECT_TRUE(sheet.Fields[3].Shown);
  // A full-width field is signed, so 0x89ABCDEF with its top bit set shows as -1985229329.
  EXPECT_EQ(sheet.Fields[3].Text, std::to_string(W(0x89ABCDEF)));
  // Field 13: M-word (first), top byte.
  EXPECT_TRUE(sheet.Fields[12].Shown);
  EXPECT_EQ(sheet.Fields[12].Text, "0");
}

TEST(IniFieldSheet, CaptionRule) {
  struct Row {
    const char* what;
    const char* value;  // nullptr: key missing
    // The rows with a value carry tag 7, which must not show up in any caption. The tag is used
    // only when the key is missing, not when its value is unusable.
    int tag;
    const char* caption;
  } rows[] = {
      {"a literal drops its quotes", "'Gain'", 7, "Gain"},
      {"a literal of one quote", "'", 7, ""},
      {"0 is empty", "0", 7, ""},
      {"a number names a form text", "508001", 7, "F508001"},
      {"no number is empty", "abc", 7, ""},
      {"missing: the tag", nullptr, 506000, "F506000"},
      {"missing without a tag: empty", nullptr, 0, ""},
  };
  for (const Row& r : rows) {
    TMyMemIniFile ini("", true);
    // Another key keeps the section in existence, so the rows without a caption test a missing key
    // and not a missing section.
    ini.WriteString("S", "Other", "1");
    if (r.value) ini.WriteString("S", "TabCaption", r.value);
    EXPECT_EQ(SheetIniCaption(ini, "S", "TabCaption", r.tag, Form), r.caption) << r.what;
  }
}

TEST(IniFieldSheet, ButtonBindsOnlyTheKnownAction) {
  struct Row {
    const char* visible;
    const char* action;
    bool shown;
    // The action name has to match exactly, including upper and lower case. Any other name leaves
    // the button visible but bound to nothing, and a hidden button is not bound even with the
    // right name.
    TSheetButtonAction bound;
  } rows[] = {
      {"1", "LineFileReadButtonClick", true, TSheetButtonAction::LineFileRead},
      {"1", "linefilereadbuttonclick", true, TSheetButtonAction::None},
      {"1", "ShowMessage", true, TSheetButtonAction::None},
      {"0", "LineFileReadButtonClick", false, TSheetButtonAction::None},
  };
  for (const Row& r : rows) {
    TMyMemIniFile ini("", true);
    // One field puts one row above the button, which the positions below count on.
    ini.WriteString("S", "M1FieldEnabled", "1");
    ini.WriteString("S", "ButtonVisible", r.visible);
    ini.WriteString("S", "ButtonAction", r.action);
    ini.WriteString("S", "ButtonCaption", "'Read'");
    TIniFieldSheet sheet(TempCompIniKeys);
    sheet.FormText = Form;
    ASSERT_TRUE(sheet.Load(ini, "S", {}));
    EXPECT_EQ(sheet.ButtonVisible, r.shown) << r.action;
    EXPECT_EQ(sheet.ButtonAction, r.bound) << r.action;
    // Caption and position are checked only for a visible button.
    if (r.shown) {
      EXPECT_EQ(sheet.ButtonCaption, "Read");
      // 16 + 21 + 5, then the button and 5.
      EXPECT_EQ(sheet.ButtonTop, 42);
      EXPECT_EQ(sheet.GroupHeight, 42 + TIniFieldSheet::ButtonHeight + 5);
    }
  }
}

TEST(TempCompModel, CoefficientsAndChartPoints) {
  // M1 = 2^24: Mul_M = 1/256; O1 = 65536: Off_M = 1; M2 = 2 * 65536: Mul_O = 2;
  // O2 = 100: Off_O = 100.
  const TTempCompModel m(0x01000000, 65536, 131072, 100);
  EXPECT_DOUBLE_EQ(m.MulM, 0.00390625);
  EXPECT_DOUBLE_EQ(m.OffM, 1);
  EXPECT_DOUBLE_EQ(m.MulO, 2);
  EXPECT_DOUBLE_EQ(m.OffO, 100);
  // The text has eight decimals, enough to write 1/256 = 0.00390625 in full.
  EXPECT_EQ(m.MulMText(), FormatPicture("####.########", 0.00390625));
  const TTempChartData c = m.Charts(12);
  // m(-20) = 0.921875, m(70) = 1.2734375, m(30) = 1.1171875.
  ASSERT_EQ(c.M[0].size(), 2u);
  // -20 / 256 + 1 = 0.921875 at the cold end and 70 / 256 + 1 = 1.2734375 at the warm end.
  EXPECT_DOUBLE_EQ(c.M[0][0].second, 0.921875);
  EXPECT_DOUBLE_EQ(c.M[0][1].second, 1.2734375);
  // The second series is filled only for a model whose line is flat at zero, as in the next test.
  EXPECT_TRUE(c.M[1].empty());
  EXPECT_DOUBLE_EQ(c.MAxis.Min, 0.995 * 1.1171875);
  EXPECT_DOUBLE_EQ(c.MAxis.Max, 1.005 * 1.1171875);
  // o(-20) = 60, o(70) = 240.
  EXPECT_DOUBLE_EQ(c.O[0][0].second, 60);
  EXPECT_DOUBLE_EQ(c.O[0][1].second, 240);
  // This axis covers the whole line from 60 to 240 with half a percent added at both ends, unlike
  // the axis of m, which is centred on the value at 30 degrees.
  EXPECT_DOUBLE_EQ(c.OAxis.Min, 0.995 * 60);
  EXPECT_DOUBLE_EQ(c.OAxis.Max, 1.005 * 240);
  // 12 bits: 4095; at 20 degrees m = 1.078125, o = 140.
  EXPECT_DOUBLE_EQ(c.MaxDigits, 4095);
  EXPECT_DOUBLE_EQ(c.Temp[0][0].second, 100);
  // At 0 degrees m is 1 and o is 100, so the line ends at 4095 + 100 = 4195.
  EXPECT_DOUBLE_EQ(c.Temp[0][1].second, 4195);
  // At 0 digits only the offset is left: 2 * 20 + 100 = 140.
  EXPECT_DOUBLE_EQ(c.Temp[1][0].second, 140);
  EXPECT_DOUBLE_EQ(c.Temp[1][1].second, 1.078125 * 4095 + 140);
  // Lower: o(-20) = 60; upper 5454.7 held at 4095.
  EXPECT_DOUBLE_EQ(c.TempAxis.Min, 60);
  EXPECT_DOUBLE_EQ(c.TempAxis.Max, 4095);
}

TEST(TempCompModel, AFlatModelStillSpansItsAxes) {
  // All zero: m and o are 0 everywhere.
  const TTempChartData c = TTempCompModel(0, 0, 0, 0).Charts(16);
  ASSERT_EQ(c.M[1].size(), 2u);
  // With m equal to 0, half a percent of it would span nothing. The extra series runs from -0.01
  // to 0.01 and so gives the axis some height.
  EXPECT_DOUBLE_EQ(c.M[1][0].second, -0.01);
  EXPECT_DOUBLE_EQ(c.M[1][1].second, 0.01);
  ASSERT_EQ(c.O[1].size(), 2u);
  EXPECT_DOUBLE_EQ(c.O[1][1].second, 0.01);
  // 2^16 - 1 for a resolution of 16 bits.
  EXPECT_DOUBLE_EQ(c.MaxDigits, 65535);
  // The temperature axis gets no such help: its lower and upper ends are both 0 here.
  EXPECT_DOUBLE_EQ(c.TempAxis.Min, 0);
  EXPECT_DOUBLE_EQ(c.TempAxis.Max, 0);
  // m(30) negative: the axis runs from 1.005 m to 0.995 m. M1 = -2^31: Mul_M = -0.5.
  const TTempChartData n = TTempCompModel(W(0x80000000), 0, 0, 0).Charts(8);
  // m(30) = -0.5 * 30 = -15. For a negative value the larger factor gives the smaller number, so
  // the factors change places to keep Min below Max: -15.075 to -14.925.
  EXPECT_DOUBLE_EQ(n.MAxis.Min, 1.005 * -15);
  EXPECT_DOUBLE_EQ(n.MAxis.Max, 0.995 * -15);
}

// ---------------------------------------------------------------------------
// in the channel editor

struct TempCompFixture : ::testing::Test {
  // The home and the services are declared first, so they outlive the logger and the model below.
  testsupport::TempHome home;
  TestSettingsServices services;
  TBasicLogger logger{nullptr, 1, false};
  TChannelSettModel m;

  void SetUp() override {
    // Removes descriptions left from an earlier test; TearDown does the same for the next one.
    ResetSheetInis();
    logger.Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
    logger.Setting.LoggerSetting.SamplingRate = 1000;
    logger.Setting.LoggerSetting.Comm.Adresse = 1;
    // The model's callbacks are replaced by empty ones before Init, so no message or error post
    // leaves the model.
    m.ShowMessage = [](const std::string&) {};
    m.PostCalcError = [] {};
    m.Init();
    m.MainSampling = 1000;
  }
  void TearDown() override { ResetSheetInis(); }

  // The description file, written in another letter case than the program
  // asks for.
  void WriteIni(const std::string& text) {
    const std::string dir = home.Path("data/Telvano/SYSTEM");
    std::filesystem::create_directories(dir);
    testsupport::WriteFile(dir + "/tempcomp.INI", text);
    // Without this, a description loaded before would hide the text just written.
    ResetSheetInis();
  }

  // The flag `got` says whether the record has a correction. It decides whether the page appears
  // for an ordinary channel.
  T_Channel& Add(std::int32_t typ, std::int32_t sub, const std::string& name, bool got = true) {
    T_Channels& chs = *logger.Channels();
    chs.SetLength(chs.Count() + 1);
    T_Channel& c = *chs.GetObject(chs.Count() - 1);
    ClearChannel(c, 1000);
    c.Data.Status.Typ = typ;
    c.Data.Status.SubTyp = sub;
    c.Data.Status.Sampling = 1000;
    c.Data.Status.Resolution = 16;
    c.Data.Calc.Calibration = {1, 0, 0, 1};
    CalibrationToMultiDivi(c.Data, false);
    c.Data.Name.Name = name;
    // Four different words, so a field written to the wrong one would be noticed.
    c.Data.TempCorrection = {W(0x12345678), 2, 3, 4, got};
    return c;
  }
};

TEST_F(TempCompFixture, ASectionNamedLikeTheChannelGivesItsFields) {
  WriteIni("; sensor description\r\n[Press]\r\nM1HiLoFieldEnabled=1\r\nM1HiLoFieldResolution=16\r\n"
           "M1HiLoFieldLabel='Upper'\r\nTabCaption='Press comp'\r\n");
  T_Channel& c = Add(ChTypAnalog, 0, "Press");
  // The section is chosen here by the channel's name, so the file must be written before this
  // call.
  m.SetData(&logger, &c, false);
  EXPECT_TRUE(m.PageVisible("TempCompSheet"));
  EXPECT_EQ(m.C("TempCompSheet").Caption, "Press comp");
  EXPECT_FALSE(m.C("NameEdit").Enabled);
  EXPECT_TRUE(m.C("TempCompBox").Visible);
  EXPECT_FALSE(m.C("NewTempCompBox").Visible);
  EXPECT_TRUE(m.C("TCField9").Visible);
  EXPECT_FALSE(m.C("TCField1").Visible);
  EXPECT_EQ(m.C("TCLabel9").Caption, "Upper");
  // The upper half of 0x12345678 is 0x1234 = 4660.
  EXPECT_EQ(m.C("TCField9").Text, "4660");
  m.EditText("TCField9", "1");
  m.GetData();
  // Only the upper half takes the new 1; the lower half 0x5678 had no field and stays.
  EXPECT_EQ(c.Data.TempCorrection.M1, W(0x00015678));
  EXPECT_EQ(c.Data.TempCorrection.O1, 2);
  // Viewing another channel gives back the name field.
  T_Channel& other = Add(ChTypAnalog, 0, "Other");
  // No section is called Other, so the lock that Press put on the name has to be lifted on
  // loading.
  m.SetData(&logger, &other, false);
  EXPECT_TRUE(m.C("NameEdit").Enabled);
}

TEST_F(TempCompFixture, WithoutFileOrSectionTheFormulaEditorShowsTheWords) {
  // The pass without a file has to come first, because the file stays once it is written. In the
  // second pass the file exists but has no section for this channel, and the result must be the
  // same.
  for (bool withFile : {false, true}) {
    if (withFile) WriteIni("[Press]\r\nM1FieldEnabled=1\r\n");
    T_Channel& c = Add(ChTypAnalog, 0, "Temp");
    c.Data.TempCorrection = {0x01000000, 65536, 131072, 100, true};
    m.SetData(&logger, &c, false);
    EXPECT_TRUE(m.PageVisible("TempCompSheet"));
    EXPECT_EQ(m.C("TempCompSheet").Caption, "T4000500");
    EXPECT_FALSE(m.C("TempCompBox").Visible);
    EXPECT_TRUE(m.C("NewTempCompBox").Visible);
    EXPECT_EQ(m.C("TCM1Edit").Text, "16777216");
    EXPECT_EQ(m.C("TCO2Edit").Text, "100");
    // M2 is the multiplier of o: 131072 / 65536 = 2.
    EXPECT_EQ(m.C("Mul_O_Label").Caption, FormatPicture("####.########", 2));
    // At 0 degrees the multiplier is 65536 / 65536 = 1 and the offset 100, so full scale of 16
    // bits ends at 65535 + 100.
    EXPECT_DOUBLE_EQ(m.TempCharts.Temp[0][1].second, 65535 + 100.0);
    // Editing a word updates the labels and the record.
    m.EditText("TCO1Edit", "131072");
    // The label follows the edit before GetData has stored anything.
    EXPECT_EQ(m.C("Off_M_Label").Caption, FormatPicture("####.########", 2));
    m.GetData();
    EXPECT_EQ(c.Data.TempCorrection.O1, 131072);
    EXPECT_EQ(c.Data.TempCorrection.M1, 0x01000000);
  }
}

TEST_F(TempCompFixture, PageShownByTheRecordAndHiddenForSpecialKinds) {
  // The subtype matters as well as the type: CAN input hides the page with subtype 0x1000 and
  // shows it with 0.
  struct Row {
    const char* what;
    std::int32_t typ, sub;
    bool got, visible;
  } rows[] = {
      {"with correction", ChTypAnalog, 0, true, true},
      {"without", ChTypAnalog, 0, false, false},
      {"CCP input", ChTypCanIn, 0x1000, true, false},
      {"special digital", ChTypDigital, 0x2000, true, false},
      {"CAN input without CCP", ChTypCanIn, 0, true, true},
  };
  for (const Row& r : rows) {
    T_Channel& c = Add(r.typ, r.sub, "x", r.got);
    // A copy for comparing afterwards: shown or hidden, an unedited page must give back the same
    // correction, including the flag.
    const TTempCorrection before = c.Data.TempCorrection;
    m.SetData(&logger, &c, false);
    EXPECT_EQ(m.PageVisible("TempCompSheet"), r.visible) << r.what;
    m.GetData();
    EXPECT_EQ(c.Data.TempCorrection, before) << r.what;
  }
}

TEST_F(TempCompFixture, CcpFieldsRoundTripAsHexAndDecimal) {
  T_Channel& c = Add(ChTypCanIn, 0x1000, "ccp");
  // The address and the mask have their top bit set and are negative as signed words. The hex
  // fields must still show the plain eight digits and read them back.
  c.Data.TempCorrection = {W(0x8000ABCD), 17, 99, W(0xFF00FF00), true};
  m.SetData(&logger, &c, false);
  EXPECT_FALSE(m.PageVisible("TempCompSheet"));
  EXPECT_TRUE(m.C("CCPPanel").Visible);
  EXPECT_EQ(m.C("CCPMemAddressEdit").Text, "8000ABCD");
  EXPECT_EQ(m.C("CCPDaqNumberEdit").Text, "17");
  EXPECT_EQ(m.C("CCPMaskEdit").Text, "FF00FF00");
  m.GetData();
  EXPECT_EQ(c.Data.TempCorrection, (TTempCorrection{W(0x8000ABCD), 17, 99, W(0xFF00FF00), true}));
  // Blanks around the number and leading zeros are accepted, and the mask further down is typed in
  // lower case.
  m.EditText("CCPMemAddressEdit", " 00001234 ");
  m.EditText("CCPDaqNumberEdit", "255");
  m.EditText("CCPMaskEdit", "0000ffff");
  m.GetData();
  // M2 is not used by CCP and keeps its value.
  EXPECT_EQ(c.Data.TempCorrection, (TTempCorrection{0x1234, 255, 99, 0xFFFF, true}));
}

TEST_F(TempCompFixture, LineFileFillsTheFirstTwoFields) {
  WriteIni("[Press]\r\nM1FieldEnabled=1\r\nM1FieldMask=####.##\r\nM1FieldMulti=100\r\n"
           "O1FieldEnabled=1\r\nO1FieldMask=####.##\r\nO1FieldMulti=100\r\n"
           "ButtonVisible=1\r\nButtonAction=LineFileReadButtonClick\r\n");
  const std::string good = home.Path("good.line"), empty = home.Path("empty.line");
  // Only the first line is used, and both comma and dot work as the decimal sign: "1,5" gives 1.5.
  // The second line would give 9 if it were read.
  testsupport::WriteFile(good, "1,5 2.5\r\n9 9\r\n");
  testsupport::WriteFile(empty, "");
  T_Channel& c = Add(ChTypAnalog, 0, "Press");
  c.Data.TempCorrection = {100, 200, 0, 0, true};
  m.SetData(&logger, &c, false);
  EXPECT_TRUE(m.C("TempCompButton").Visible);
  platform::ScriptedUi ui;
  platform::ScopedUi scope(ui);
  // Choosing a file without content must leave the fields as loaded: 100 / 100 shows as 1.00.
  ui.ExpectPrompt(platform::PromptKind::OpenFile, empty);
  m.Press("TempCompButton");
  EXPECT_EQ(m.C("TCField1").Text, "1.00");
  ui.ExpectPrompt(platform::PromptKind::OpenFile, good);
  m.Press("TempCompButton");
  EXPECT_EQ(m.C("TCField1").Text, "1.50");
  EXPECT_EQ(m.C("TCField2").Text, "2.50");
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  ASSERT_EQ(ui.History().size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this tests that the dialog
  // opened in a path beginning with the event path.
  EXPECT_EQ(ui.History()[0].start.rfind(services.EventPath(), 0), 0u);
  m.GetData();
  // The texts filled in by the file are stored like typed ones: 1.50 * 100 = 150.
  EXPECT_EQ(c.Data.TempCorrection.M1, 150);
  EXPECT_EQ(c.Data.TempCorrection.O1, 250);
}

TEST_F(TempCompFixture, AnUnknownActionBindsNothing) {
  WriteIni("[Press]\r\nM1FieldEnabled=1\r\nButtonVisible=1\r\nButtonAction=DeleteAllFiles\r\n");
  T_Channel& c = Add(ChTypAnalog, 0, "Press");
  m.SetData(&logger, &c, false);
  EXPECT_TRUE(m.C("TempCompButton").Visible);
  platform::ScriptedUi ui;
  platform::ScopedUi scope(ui);
  // No prompt has been scripted. If the button did anything that asks the user, it would appear in
  // the history.
  m.Press("TempCompButton");
  EXPECT_TRUE(ui.History().empty());
}



TEST_F(TempCompFixture, CalculatedMultiplexChannelsEditTheirByteTable) {
  T_Channel& src = Add(ChTypAnalog, 0, "Speed");
  // Two bytes wide, so bytes 0 and 1 of Speed can be chosen. This is why the button for byte 2 is
  // disabled further down.
  src.Data.Status.Resolution = 16;
  T_Channel& c = Add(ChTypCalc, 0, "Mux");
  c.Data.Status.Mode = 0x400;
  // The upper half holds a 1 that must be gone after writing back. In the lower half, 0x23 is the
  // counter's value and the 5 its byte position counted from 0.
  c.Data.Params.P3 = W(0x00012350);
  c.Data.TempCorrection = {W(0x00002000), 0, 0, 0, true};  // byte 0: Speed, byte 1
  m.SetData(&logger, &c, false);
  EXPECT_TRUE(m.PageVisible("TempCompSheet"));
  EXPECT_FALSE(m.C("TempCompBox").Visible);
  EXPECT_FALSE(m.C("NewTempCompBox").Visible);
  EXPECT_TRUE(m.C("CalcMuxGroup").Visible);
  EXPECT_EQ(m.C("IDLabel").Caption, "0x000");
  EXPECT_TRUE(m.C("CalcMuxCounterBox6").Checked);
  EXPECT_TRUE(m.C("CalcMuxCounterEdit6").Visible);
  // 0x23 = 35, shown as a decimal number.
  EXPECT_EQ(m.C("CalcMuxCounterEdit6").Text, "35");
  // The byte taken by the counter offers no source channel.
  EXPECT_FALSE(m.C("CalcMuxChannelBox6").Visible);
  EXPECT_EQ(m.C("CalcMuxUsageLabel1").Caption, "Hi(Speed)");
  EXPECT_TRUE(m.C("CalcMuxByte1Button1").Checked);
  EXPECT_FALSE(m.C("CalcMuxByte2Button1").Enabled);
  // Writing back unchanged clears P3's upper half only.
  m.GetData();
  EXPECT_EQ(c.Data.Params.P3, 0x2350);
  EXPECT_EQ(c.Data.TempCorrection.M1, 0x2000);
  // The counter moves to byte 2 with 0; byte 1 takes Speed's low byte.
  m.Click("CalcMuxCounterBox3", true);
  EXPECT_FALSE(m.C("CalcMuxCounterBox6").Checked);
  EXPECT_EQ(m.C("CalcMuxCounterEdit3").Text, "0");
  // The first entry in the list is Speed, channel 0.
  m.Select("CalcMuxChannelBox2", 0);
  EXPECT_EQ(m.C("CalcMuxUsageLabel2").Caption, "Lo(Speed)");
  m.GetData();
  // Value 0 at byte position 2 gives 0x0020; the old value 0x23 is not carried along.
  EXPECT_EQ(c.Data.Params.P3, 0x0020);
  // Channel 0 with byte 0 is written as zeros, so the word looks the same although the second byte
  // now has a source.
  EXPECT_EQ(c.Data.TempCorrection.M1, 0x00002000);
}

TEST_F(TempCompFixture, AMultiplexChannelWhosePageStayedHiddenIsUnchanged) {
  // The last argument leaves the record without a correction, which keeps the page hidden even for
  // a multiplex channel.
  T_Channel& c = Add(ChTypCalc, 0, "Mux", false);
  c.Data.Status.Mode = 0x400;
  // Writing back a shown page clears the upper half, as the test before this one checks. The FFFF
  // that survives here proves that the hidden page wrote nothing.
  c.Data.Params.P3 = W(0xFFFF2350);
  c.Data.TempCorrection = {W(0x12345678), 1, 2, 3, false};
  const TLoggerChannel before = c.Data;
  m.SetData(&logger, &c, false);
  EXPECT_FALSE(m.PageVisible("TempCompSheet"));
  m.GetData();
  EXPECT_EQ(c.Data.TempCorrection, before.TempCorrection);
  EXPECT_EQ(c.Data.Params.P3, before.Params.P3);
}


}  // namespace TempCompSheetTestFile
