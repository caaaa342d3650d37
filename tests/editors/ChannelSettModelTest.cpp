// The channel editor's decisions: which pages, boxes and fields a channel
// shows, what each field writes back into the record, the change reports to
// the main window and the record comparison of the channel-setting window.
// Expected values are worked out from the rules, not taken from the code.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <tuple>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/channel/ChannelSettModel.h"
#include "editors/channel/ValuePrompts.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/ChannelValues.h"
#include "settings/Setting.h"
#include "settings/TextTrim.h"
#include "settings/TableFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/settings/TestSettingsServices.h"

namespace ChannelSettModelTestFile {


// With M1 = 1, M2 = 0 and D2 = 1 the physical value equals the digits, so expected numbers need no
// conversion.
constexpr TCalibration kIdentity{1, 0, 0, 1};

// Base of the model tests: a logger with an empty channel list, the model under test, and hooks
// that record what would otherwise be shown or posted.
struct ModelFixture : ::testing::Test {
  TestSettingsServices services;
  TBasicLogger logger{nullptr, 1, false};
  TChannelSettModel m;

  void SetUp() override {
    logger.Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
    logger.Setting.LoggerSetting.SamplingRate = 1000;
    // An address below 240 makes this an ordinary logger. Tests about displays set 240 or more
    // before loading.
    logger.Setting.LoggerSetting.Comm.Adresse = 1;
    // Gives the change reports predictable ids: channel number 3 reports as 103.
    SetChannelIdProc([](const T_Channel& c) { return 100 + c.Data.User.ChannelNr; });
    m.PostCalcError = [this] { ++calcErrorPosts; };
    m.ShowMessage = [this](const std::string& t) { messages.push_back(t); };
    m.Init();
    m.MainSampling = 1000;
  }
  // The id function is process-wide and is taken out again after each test.
  void TearDown() override { SetChannelIdProc({}); }

  // A channel appended to the logger with its kind bits and an identity
  // calibration.
  T_Channel& Add(std::int32_t typ, std::int32_t sub, std::int32_t mode = 0, const std::string& name = "ch") {
    // The new channel is the last in the list. References returned earlier stay in use while the
    // list grows, so SetLength must not move existing channels.
    T_Channels& chs = *logger.Channels();
    chs.SetLength(chs.Count() + 1);
    T_Channel& c = *chs.GetObject(chs.Count() - 1);
    ClearChannel(c, 1000);
    c.Data.Status.Typ = typ;
    c.Data.Status.SubTyp = sub;
    c.Data.Status.Mode = mode;
    c.Data.Status.Sampling = 1000;
    c.Data.Calc.Calibration = kIdentity;
    CalibrationToMultiDivi(c.Data, false);
    c.Data.Name.Name = name;
    // Channel numbers start at 1, while references such as P3 are list indexes starting at 0: the
    // first channel added has number 1 and index 0.
    c.Data.User.ChannelNr = chs.Count();
    return c;
  }

  void Load(T_Channel& c, bool sendCalcError = false) { m.SetData(&logger, &c, sendCalcError); }

  // Collects the visible pages as a set, so comparing it finds a page too many as well as one too
  // few.
  std::set<std::string> VisiblePages() const {
    std::set<std::string> v;
    for (const char* p : ChannelSettPages)
      if (m.PageVisible(p)) v.insert(p);
    return v;
  }

  int calcErrorPosts = 0;
  std::vector<std::string> messages;
};

using Posts = std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>>;

// ---------------------------------------------------------------------------
// loading

TEST_F(ModelFixture, PagesFollowTheChannelsKindCapabilitiesAndRecord) {
  // Address 1 (below 240) and no output: the telemetry page is there too.
  const std::set<std::string> base{"GeneralSeite", "AnalyseSeite", "ParameterSeite", "SensorSheet", "TeleSheet"};
  // Each row names the difference from the base set. The channels pile up in one logger, but the
  // pages depend on the loaded one.
  struct Row {
    const char* what;
    std::int32_t typ, sub, mode;
    int extra;  // 1 data type, 2 additional text, 3 cross compensation
    std::set<std::string> added, removed;
  } rows[] = {
      {"analog", 0x2, 0x2, 0, 0, {}, {}},
      {"calc keeps no sensor page", 0x100, 0, 0, 0, {}, {"SensorSheet"}},
      {"alarm keeps no sensor page", 0x800, 0, 0, 0, {}, {"SensorSheet"}},
      {"hidden parameters", 0x2, 0x4000, 0x4000, 0, {}, {"AnalyseSeite", "ParameterSeite"}},
      {"fixpoint box on", 0x2, 0x8000, 0x8000, 0, {"FixFormulaSheet"}, {}},
      {"fixpoint bit without the capability", 0x2, 0, 0x8000, 0, {}, {}},
      {"data type", 0x2, 0, 0, 1, {"DataTypeSheet"}, {}},
      {"additional values", 0x2, 0, 0, 2, {"AdditionalSheet"}, {}},
      {"cross compensation", 0x2, 0, 0, 3, {"AccCompSheet"}, {}},
  };
  for (const Row& r : rows) {
    T_Channel& c = Add(r.typ, r.sub, r.mode);
    // These three pages follow from the record's contents and not from its type bits: a data type
    // flag, a text of additional values, a compensation flag.
    if (r.extra == 1) c.Data.Calc.GotDataType = true;
    if (r.extra == 2) c.Data.Additional = "A=0001,";
    if (r.extra == 3) c.Data.AccCompensation.GotAccCompensation = true;
    Load(c);
    std::set<std::string> want = base;
    for (const auto& p : r.added) want.insert(p);
    for (const auto& p : r.removed) want.erase(p);
    EXPECT_EQ(VisiblePages(), want) << r.what;
  }
}

TEST_F(ModelFixture, ModeBoxesShowTheModeAndAreEnabledByTheCapabilities) {
  // The sub-type holds what a channel can do and the mode what is switched on, at the same bit
  // positions. The rows use 0x100 for box 9, 0x400 for box 11, 0x800 for box 12, then 0x2000,
  // 0x4000 and 0x80000 for boxes 13 to 15.
  struct Row {
    const char* what;
    std::int32_t typ, sub, mode, address, compression;
    const char* box;
    bool enabled, checked;
    const char* caption;  // nullptr: not checked
  } rows[] = {
      {"analog box 15", 0x2, 0x80000, 0x80000, 1, 0, "ModeBox15", true, true, "T1200005"},
      {"box 15 only for analog", 0x1, 0x80000, 0x80000, 1, 0, "ModeBox15", false, false, ""},
      {"box 13 for CAN in", 0x4, 0x2000, 0x2000, 1, 0, "ModeBox13", true, true, "OBDE active"},
      {"box 13 not for analog", 0x2, 0x2000, 0x2000, 1, 0, "ModeBox13", false, false, ""},
      {"box 14 for digital", 0x1, 0x4000, 0, 1, 0, "ModeBox14", true, false, "T1200015"},
      {"digital box 9", 0x1, 0x100, 0x100, 1, 0, "ModeBox9", true, true, "T1200011"},
      {"bit set but not allowed", 0x2, 0, 0x100, 1, 0, "ModeBox9", false, true, "T1200001"},
      {"display output: box 9 off", 0x40, 0x100, 0x100, 240, 0, "ModeBox9", false, false, nullptr},
      {"display event: box 12 off", 0x20, 0x800, 0x800, 241, 0, "ModeBox12", false, false, nullptr},
      {"calc with bit 10 names box 11", 0x100, 0x400, 0, 1, 0, "ModeBox11", true, false, "T1200023"},
      {"calc: box 9 without caption", 0x100, 0x500, 0x100, 1, 0, "ModeBox9", false, true, ""},
      {"output compression 5 names box 12", 0x40, 0x800, 0x800, 1, 5, "ModeBox12", true, true, "T1200030"},
      {"output compression 4: no caption", 0x40, 0x800, 0x800, 1, 4, "ModeBox12", false, true, ""},
      {"fix box enabled shows mode", 0x2, 0x8000, 0, 1, 0, "ModeFixPointBox", true, false, nullptr},
      {"record bit", 0x2, 0x80, 0x80, 1, 0, "ModeRecordingBox", true, true, nullptr},
      {"on box caption", 0x2, 0x40, 0x40, 1, 0, "ModeOnBox", true, true, "T1100010"},
  };
  for (const Row& r : rows) {
    // Address and compression decide which boxes are enabled and how they are named, and loading
    // reads them, so they are set before Load.
    logger.Setting.LoggerSetting.Comm.Adresse = r.address;
    logger.Setting.LoggerSetting.Memory.Compression = r.compression;
    T_Channel& c = Add(r.typ, r.sub, r.mode);
    Load(c);
    EXPECT_EQ(m.C(r.box).Enabled, r.enabled) << r.what;
    EXPECT_EQ(m.C(r.box).Checked, r.checked) << r.what;
    // A null caption means that the row does not check the text; an empty string demands that
    // there is none.
    if (r.caption) {
      EXPECT_EQ(m.C(r.box).Caption, r.caption) << r.what;
    }
  }
}

TEST_F(ModelFixture, TheFixpointBoxWithoutCapabilityShowsTheFormulaButWritesNoBit) {
  T_Channel& c = Add(0x2, 0, 0x8000);
  c.Data.FixFormula.GotFixFormula = true;
  Load(c);
  EXPECT_FALSE(m.C("ModeFixPointBox").Enabled);
  EXPECT_TRUE(m.C("ModeFixPointBox").Checked);
  EXPECT_TRUE(m.PageVisible("FixFormulaSheet"));
  m.GetData();
  // The mode bit was set when loading. Storing drops it, because the box counts only while it is
  // enabled.
  EXPECT_EQ(c.Data.Status.Mode & 0x8000, 0);
}

// The caption changes between software numbers 68 and 69. Loading the same channel again is enough
// to pick up the new number.
TEST_F(ModelFixture, TheOnBoxOfAnAlertEventFollowsTheFirmware) {
  T_Channel& c = Add(0x20, 0x200);
  logger.Setting.LoggerSetting.Version.SoftwareNr = 68;
  Load(c);
  EXPECT_EQ(m.C("ModeOnBox").Caption, "T1100009");
  logger.Setting.LoggerSetting.Version.SoftwareNr = 69;
  Load(c);
  EXPECT_EQ(m.C("ModeOnBox").Caption, "T1100016");
}

TEST_F(ModelFixture, TypeLabelNamesKindGpsAndNothingElse) {
  T_Channel& gps = Add(0x1, 0x1000);
  Load(gps);
  EXPECT_EQ(m.C("TypeLabel").Caption, "DigitalGPS");
  // The GPS sub-type 0x1000 hides the parameter group of a digital channel, which a plain digital
  // channel does show.
  EXPECT_FALSE(m.ShowParameter);
  EXPECT_FALSE(m.C("ParameterGroup").Visible);
  T_Channel& out = Add(0x40, 0);
  Load(out);
  EXPECT_EQ(m.C("TypeLabel").Caption, "Output");
}

TEST_F(ModelFixture, RateListAndItsSelection) {
  // MaxSpread 0 counts as 128: eight halvings of the base rate.
  T_Channel& c = Add(0x2, 0);
  // 250 is the base rate 1000 divided by 4, the third entry of the list, hence index 2 below. The
  // last entry is 1000 / 128 = 7.8125.
  c.Data.Status.Sampling = 250;
  Load(c);
  const std::vector<std::string> want{"1000", "500", "250", "125", "62.5", "31.25", "15.625", "7.8125"};
  EXPECT_EQ(m.C("RateBox").Items, want);
  EXPECT_EQ(m.C("RateBox").ItemIndex, 2);
  EXPECT_FALSE(m.C("RateBox").Editable);
  // MaxSpread 4: 1000, 500, 250.
  logger.Setting.LoggerSetting.Memory.MaxSpread = 4;
  // 300 is not among 1000, 500 and 250. The box then selects nothing, becomes editable and shows
  // the rate as text.
  c.Data.Status.Sampling = 300;
  Load(c);
  EXPECT_EQ(m.C("RateBox").Items.size(), 3u);
  EXPECT_EQ(m.C("RateBox").ItemIndex, -1);
  EXPECT_TRUE(m.C("RateBox").Editable);
  EXPECT_EQ(m.C("RateBox").Text, "300");
  // A free rate is written back as it was.
  m.GetData();
  EXPECT_EQ(c.Data.Status.Sampling, 300.0f);
}

// A logger of 1200/s with memory: its dividers 1 to 4 list 1200, 600, 400
// and 300. Against a recording channel at 600 (oversampling 2), 400 (3) is
// refused where it is picked, 300 (4) is taken; switching on a channel at
// 400 is refused the same way. The box shows the rate the channel keeps.
TEST_F(ModelFixture, ARateWhoseOversamplingDoesNotDivideTheOthersIsRefusedWhereItIsPicked) {
  TLoggerSetting& ls = logger.Setting.LoggerSetting;
  ls.SamplingRate = 1200;
  ls.Memory.AnzBank = 64;
  ls.Memory.Compression = 9;
  // One list of dividers, selected by index 0. The rates come out as 1200 / 1, 1200 / 2, 1200 / 3
  // and 1200 / 4.
  ls.RateDivArrayArray = {{1, 2, 3, 4}};
  m.MainSampling = 1200;
  // The recording bit 0x80 makes this channel count in the check. It runs at divider 2, so a
  // second recording channel at divider 3 does not fit, while 1 and 4 do.
  Add(0x2, 0, 0x80, "Speed").Data.Status.Sampling = 600;
  T_Channel& gear = Add(0x2, 0, 0x80, "Gear");
  gear.Data.Status.Sampling = 1200;
  T_Channel& spare = Add(0x2, 0, 0, "Spare");
  // Not recording, so its 400 Hz disturbs nobody until the recording box is ticked.
  spare.Data.Status.Sampling = 400;

  Load(gear);
  ASSERT_EQ(m.C("RateBox").Items, (std::vector<std::string>{"1200", "600", "400", "300"}));
  // Index 2 is 400 Hz. The refusal names both channels with their rates, and the box goes back to
  // the entry it had.
  m.Select("RateBox", 2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("\"Speed\" (600 Hz)"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("\"Gear\" (400 Hz)"), std::string::npos) << messages[0];
  EXPECT_EQ(m.C("RateBox").ItemIndex, 0);
  EXPECT_EQ(m.C("RateBox").Text, "1200");
  // Storing after the refusal has to write the old rate, not the refused one.
  m.GetData();
  EXPECT_EQ(gear.Data.Status.Sampling, 1200.0f);
  m.Select("RateBox", 3);
  EXPECT_EQ(messages.size(), 1u);
  m.GetData();
  EXPECT_EQ(gear.Data.Status.Sampling, 300.0f);

  Load(spare);
  // Here the rate stays and the switch is refused: 400 Hz is divider 3, against divider 2 of the
  // recording channel at 600 Hz.
  m.Click("ModeRecordingBox", true);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[1].find("\"Spare\" (400 Hz)"), std::string::npos) << messages[1];
  EXPECT_FALSE(m.C("ModeRecordingBox").Checked);
  m.GetData();
  EXPECT_FALSE(spare.SwitchedOn());
  // Off again, or on at a rate that divides: no message.
  m.Click("ModeRecordingBox", false);
  // The rate is changed while the channel is off, so no check stands in the way; the following
  // tick then finds divider 1, which fits both others.
  m.Select("RateBox", 0);
  m.Click("ModeRecordingBox", true);
  EXPECT_EQ(messages.size(), 2u);
  m.GetData();
  EXPECT_TRUE(spare.SwitchedOn());
  EXPECT_EQ(spare.Data.Status.Sampling, 1200.0f);
}

TEST_F(ModelFixture, RateDividersOfTheLogger) {
  // Two lists; RateDivSelection picks one by index. The first gives 1000 / 1, 1000 / 2 and 1000 /
  // 4.
  logger.Setting.LoggerSetting.RateDivArrayArray = {{1, 2, 0, 4}, {2, 2}};
  T_Channel& c = Add(0x2, 0);
  c.Data.Status.Sampling = 500;
  Load(c);
  // A divider of 0 adds no item.
  EXPECT_EQ(m.C("RateBox").Items, (std::vector<std::string>{"1000", "500", "250"}));
  // A rate listed twice selects the later item.
  logger.Setting.LoggerSetting.Status.RateDivSelection = 1;
  Load(c);
  EXPECT_EQ(m.C("RateBox").Items, (std::vector<std::string>{"500", "500"}));
  // The second list holds divider 2 twice, so 500 stands at index 0 and 1, and the channel's rate
  // selects the later one.
  EXPECT_EQ(m.C("RateBox").ItemIndex, 1);
  // A selection outside the lists adds nothing.
  logger.Setting.LoggerSetting.Status.RateDivSelection = 7;
  // Index 7 lies outside the two lists. Loading has to cope with that and leaves the box empty.
  Load(c);
  EXPECT_TRUE(m.C("RateBox").Items.empty());
}

TEST_F(ModelFixture, ParameterGroupByKind) {
  // Rows whose P3 is 0 refer to this channel, so it has to be the first one added.
  T_Channel& src = Add(0x2, 0, 0, "source");  // channel 1, index 0
  src.Data.Calc.Calibration = {0.5f, 0, 0, 1};
  // For each kind, some fields that must be visible and some labels with their texts. Fields a row
  // does not list are not checked.
  struct Row {
    const char* what;
    std::int32_t typ, sub;
    const char* name;
    std::int32_t p1, p2, p3, mode;
    std::vector<const char*> shown;
    std::vector<std::pair<const char*, const char*>> captions;
  } rows[] = {
      {"digital", 0x1, 0, "d", 1, 2, 0x05000010, 0, {"P1Edit", "P2Edit", "P3Edit", "ThresHoldEdit"},
       {{"P1Label", "T1000713"}, {"P2Label", "T1000714"}, {"P3Label", "Timeout (\xC2\xB5sec)"}}},
      {"digital output", 0x41, 0, "d", 0, 0, 0, 0, {"P1Edit", "P2Edit"}, {{"P3Label", "T1000722"}}},
      {"analog 5 V", 0x2, 0, "a", 0x20, 0, 0, 0, {"P2Edit", "V5Radio", "V10Radio", "V20Radio"},
       {{"P1Label", "T1000715"}, {"P2Label", "T1000716"}, {"V5Radio", "5 V"}}},
      {"analog bipolar", 0x2, 0, "a", 0x30, 0, 0, 0x800, {"V20Radio"}, {{"V20Radio", "\xC2\xB1 20 V"}}},
      {"analog plain numbers", 0x2, 0x100, "a", 7, 25, 0x1234, 0, {"P1Edit", "P2Edit", "P3Edit", "MVoltLabel"},
       {{"P1Label", "T1000723"}, {"P3Label", "T1000724"}}},
      {"counter", 0x10, 0, "c", 0, 0, 0, 0, {"ChannelNrBox"}, {{"P3Label", "T1000717"}}},
      {"event kind 1", 0x20, 0x100, "e", 0, 1, 0, 0, {"P1Edit", "PageBox", "ChannelNrBox"},
       {{"P2Label", "Page"}, {"P3Label", "T1000720"}}},
      {"event kind 2", 0x20, 0x200, "e", 0, 0, 0, 0, {"P1Edit", "P2Edit", "ChannelNrBox"},
       {{"P1Label", "T1100000"}, {"P2Label", "T1100001"}, {"P3Label", "T1100002"}}},
      {"event kind 8", 0x20, 0x800, "e", 0, 0, 0, 0, {"GrenzwertEdit", "ChannelNrBox"},
       {{"P2Label", "Switch at"}, {"P3Label", "T1000720"}}},
      {"event named GAP", 0x20, 0x600, "GAP", 0, 0, 0, 0, {"P1Edit", "TimeLabel"}, {{"P1Label", "Timeout (m)"}, {"TimeLabel", "m"}}},
      {"calc", 0x100, 0, "x", 0, 0, 0, 0, {"P1Edit", "P2Edit", "P3Edit"}, {{"P1Label", "P1"}}},
      {"output", 0x40, 0, "o", 0, 0, 0, 0, {"ChannelNrBox"}, {{"P2Label", "T1009201"}, {"P3Label", "T1000720"}}},
      {"can", 0x4, 0x1000, "n", 0, 0, 0, 0, {"CanFrame", "CCPPanel"}, {}},
  };
  for (const Row& r : rows) {
    T_Channel& c = Add(r.typ, r.sub, r.mode, r.name);
    // The parameters are set before Load, because the layout depends on them as well as on the
    // type, for example P1 for the voltage buttons.
    c.Data.Params.P1 = r.p1;
    c.Data.Params.P2 = r.p2;
    c.Data.Params.P3 = r.p3;
    Load(c);
    EXPECT_TRUE(m.C("ParameterGroup").Visible) << r.what;
    for (const char* s : r.shown) EXPECT_TRUE(m.C(s).Visible) << r.what << " " << s;
    for (const auto& [n, cap] : r.captions) EXPECT_EQ(m.C(n).Caption, cap) << r.what << " " << n;
  }
  // Digital: P3's low 16 bits and the top byte.
  T_Channel& d = Add(0x1, 0);
  // Three parts in one number: 0x1234 = 4660 is shown in the P3 field, 0xC8 = 200 in the threshold
  // field, and 0xAB between them in neither.
  d.Data.Params.P3 = static_cast<std::int32_t>(0xC8AB1234u);
  Load(d);
  EXPECT_EQ(m.C("P3Edit").Text, "4660");
  EXPECT_EQ(m.C("ThresHoldEdit").Text, "200");
  // Analog P1 0x20 shows 5 V and keeps 5 V as the input range.
  T_Channel& a = Add(0x2, 0);
  a.Data.Params.P1 = 0x20;
  Load(a);
  EXPECT_TRUE(m.C("V5Radio").Checked);
  // MaxVolts follows the chosen button: 5 for P1 0x20 and 10 for 0x10.
  EXPECT_EQ(m.MaxVolts, 5.0f);
  a.Data.Params.P1 = 0x10;
  Load(a);
  EXPECT_TRUE(m.C("V10Radio").Checked);
  EXPECT_EQ(m.MaxVolts, 10.0f);
  // REMAIN in any case gets the time field; "gap" does not get the GAP caption.
  T_Channel& remain = Add(0x20, 0, 0, "ReMaIn");
  // P1 holds hours * 100 + minutes. 2507 is hour 25, shown modulo 24 as 01, and minute 07.
  remain.Data.Params.P1 = 2507;
  Load(remain);
  EXPECT_EQ(m.C("P1Edit").Text, "01:07");
  EXPECT_EQ(m.C("P1Label").Caption, "T1000725");
  // The special caption needs the name in capitals, unlike REMAIN, which is recognised in mixed
  // case above.
  T_Channel& gap = Add(0x20, 0, 0, "gap");
  Load(gap);
  EXPECT_NE(m.C("P1Label").Caption, "Timeout (m)");
}

TEST_F(ModelFixture, AReferenceBeyondTheListShowsZeroAndSelectsNothing) {
  Add(0x2, 0, 0, "a");
  T_Channel& out = Add(0x40, 0);
  out.Data.Status.Resolution = 1;
  // The list has two channels, so index 50 refers to nothing and no calibration is there to
  // convert the border with.
  out.Data.Params.P3 = 50;
  out.Data.Params.P2 = 77;
  Load(out);
  EXPECT_EQ(m.C("GrenzwertEdit").Text, "0");
  EXPECT_EQ(m.C("ChannelNrBox").ItemIndex, -1);
  // A copy of the record before storing, to show that the offset of this 1-bit output is left
  // alone too.
  const TLoggerChannel before = out.Data;
  m.GetData();
  // Nothing converted through a missing channel is stored as 0 digits.
  EXPECT_EQ(out.Data.Params.P3, 50);
  EXPECT_EQ(out.Data.Params.P2, 77);
  EXPECT_EQ(out.Data.Calc.Offset, before.Calc.Offset);
}

TEST_F(ModelFixture, ChannelListsNameEveryChannelAndSelectTheReference) {
  Add(0x2, 0, 0, "speed");
  Add(0x2, 0, 0, "rpm");
  T_Channel& counter = Add(0x10, 0, 0, "cnt");
  // Index 1 is the second channel, shown with its number as Ch 2. The counter itself is in the
  // list as well.
  counter.Data.Params.P3 = 1;
  Load(counter);
  EXPECT_EQ(m.C("ChannelNrBox").Items[0], "speed  (Ch 1)");
  EXPECT_EQ(m.C("ChannelNrBox").Items[2], "cnt  (Ch 3)");
  EXPECT_EQ(m.C("ChannelNrBox").ItemIndex, 1);
  m.Select("ChannelNrBox", 0);
  // The choice reaches P3 when GetData stores it; the index in the box is the value stored.
  m.GetData();
  EXPECT_EQ(counter.Data.Params.P3, 0);
}

// ---------------------------------------------------------------------------
// alarm group

TEST_F(ModelFixture, AlarmLayoutChecksAndWritesBack) {
  // The boxes follow from the enable bit and the two borders. A high border equal to the low one
  // counts as no alarm, and a low border of 0 as no low alarm.
  struct Row {
    const char* what;
    std::int32_t mode, lo, hi;
    bool alarm, low;
  } rows[] = {
      {"both borders", 0x10, 10, 20, true, true},
      {"high only", 0x10, 0, 20, true, false},
      {"equal borders", 0x10, 20, 20, false, false},
      {"not enabled", 0, 10, 20, false, false},
      {"no borders", 0x10, 0, 0, false, false},
  };
  for (const Row& r : rows) {
    // Sub-type 0x10 lets the channel have an alarm; mode 0x10 switches it on. The rows vary the
    // mode only.
    T_Channel& c = Add(0x2, 0x10, r.mode);
    c.Data.Params.MinAlarm = r.lo;
    c.Data.Params.MaxAlarm = r.hi;
    Load(c);
    EXPECT_FALSE(m.IsAlert);
    EXPECT_EQ(m.C("AlarmCheckBox").Checked, r.alarm) << r.what;
    EXPECT_EQ(m.C("LowAlarmCheckBox").Checked, r.low) << r.what;
    EXPECT_EQ(m.C("LowAlarmEdit").Enabled, r.low) << r.what;
    EXPECT_EQ(m.C("HighAlarmEdit").Enabled, r.alarm) << r.what;
    EXPECT_EQ(m.C("Label5").Caption, "T1100003");
  }
  // Equal borders: GetData unchecks "Alarm enabled" and stores no high border.
  T_Channel& eq = Add(0x2, 0x10, 0x10);
  // Both borders at 30 leave no range between them. The alarm box is then unticked on storing
  // although the channel was loaded with the alarm on.
  eq.Data.Params.MinAlarm = eq.Data.Params.MaxAlarm = 30;
  Load(eq);
  m.GetData();
  EXPECT_FALSE(m.C("ModeAlarmBox").Checked);
  EXPECT_EQ(eq.Data.Params.MaxAlarm, 0);
  EXPECT_EQ(eq.Data.Params.MinAlarm, 0);
  // Unchecking the low border stores 0 there; the high border keeps its digits.
  T_Channel& c = Add(0x2, 0x10, 0x10);
  c.Data.Params.MinAlarm = 10;
  c.Data.Params.MaxAlarm = 20;
  Load(c);
  // Unticking the box decides what is stored, not the text still in the field: the low border
  // becomes 0.
  m.Click("LowAlarmCheckBox", false);
  m.GetData();
  EXPECT_EQ(c.Data.Params.MinAlarm, 0);
  EXPECT_EQ(c.Data.Params.MaxAlarm, 20);
}

TEST_F(ModelFixture, BordersAreConvertedThroughTheCalibration) {
  T_Channel& c = Add(0x2, 0x12, 0x10);
  // Physical value = digits * 0.5 + 10, so 100 digits show as 60 and 200 as 110.
  c.Data.Calc.Calibration = {0.5f, 10, 0, 1};
  c.Data.Params.MinAlarm = 100;
  c.Data.Params.MaxAlarm = 200;
  Load(c);
  EXPECT_EQ(m.C("LowAlarmEdit").Text, "60");
  EXPECT_EQ(m.C("HighAlarmEdit").Text, "110");
  // Back through the calibration: (120 - 10) / 0.5 = 220 digits. The low border was not typed over
  // and returns to the same 100.
  m.EditText("HighAlarmEdit", "120");
  m.GetData();
  EXPECT_EQ(c.Data.Params.MinAlarm, 100);
  EXPECT_EQ(c.Data.Params.MaxAlarm, 220);
}

TEST_F(ModelFixture, AlertLayoutStoresRawValues) {
  T_Channel& c = Add(0x20, 0x210, 0x10);
  // The factor 2 would show 7 digits as 14. An alert event shows 7, so its borders bypass the
  // calibration.
  c.Data.Calc.Calibration = {2, 0, 0, 1};
  c.Data.Params.MinAlarm = 7;
  c.Data.Params.MaxAlarm = 0;
  // An index outside the list must not disturb the alert layout, since its borders need no other
  // channel.
  c.Data.Params.P3 = 5;  // no such channel
  Load(c);
  EXPECT_TRUE(m.IsAlert);
  EXPECT_TRUE(m.C("AlarmCheckBox").Checked);
  EXPECT_FALSE(m.C("LowAlarmCheckBox").Visible);
  EXPECT_EQ(m.C("AlarmCheckBox").Caption, "T1100008");
  EXPECT_EQ(m.C("LowAlarmEdit").Text, "7");
  // Typed fractions are rounded to the nearest whole number: 12.4 gives 12 and 13.6 gives 14.
  m.EditText("LowAlarmEdit", "12.4");
  m.EditText("HighAlarmEdit", "13.6");
  m.GetData();
  EXPECT_EQ(c.Data.Params.MinAlarm, 12);
  EXPECT_EQ(c.Data.Params.MaxAlarm, 14);
}

// ---------------------------------------------------------------------------
// writing back

TEST_F(ModelFixture, ModeBitsOutsideTheBoxesAreCleared) {
  // Every bit is set except bit 14 and the sign bit. The channel has no capability bits, so what
  // survives storing is decided by the boxes' own rules.
  T_Channel& c = Add(0x2, 0, 0x7FFFBFFF);
  Load(c);
  m.GetData();
  // bit 1 kept; boxes 0, 2, 4-11 and box 15 (analog, bit 19) as shown;
  // the boxes that count only while enabled are disabled; 3, 12, 17, 18
  // and 20-31 cleared.
  EXPECT_EQ(c.Data.Status.Mode, 0x1 | 0x2 | 0x4 | 0xF0 | 0xF00 | 0x80000);
}

TEST_F(ModelFixture, RoundTripChangesOnlyWhatTheRulesChange) {
  // Stays at index 0, where the rows with P3 = 0 find it as their reference.
  T_Channel& ref = Add(0x2, 0x2, 0, "ref");
  ref.Data.Calc.Calibration = {0.25f, 0, 0, 1};
  struct Row {
    const char* what;
    std::int32_t typ, sub, mode = 0;
  } rows[] = {
      {"digital", 0x1, 0x0},         {"gps digital", 0x1, 0x1000},   {"special digital", 0x1, 0x2000},
      {"analog", 0x2, 0x12, 0x10},         {"analog plain", 0x2, 0x102},   {"bipolar", 0x2, 0x800, 0x800},
      {"can in", 0x4, 0x0},          {"can out", 0x8, 0x1000},       {"counter", 0x10, 0x0},
      {"event 1", 0x20, 0x100},      {"event 2", 0x20, 0x210, 0x10}, {"event 6", 0x20, 0x600},
      {"event 8", 0x20, 0x800},      {"output", 0x40, 0x10, 0x10},   {"time", 0x80, 0},
      {"calc", 0x100, 0x0},          {"memory", 0x400, 0},           {"alarm", 0x800, 0},
      {"pid2 master", 0x2000, 0x40}, {"pid2 slave", 0x2000, 0},      {"table", 0x2, 0x10001, 0x1},
  };
  for (const Row& r : rows) {
    T_Channel& c = Add(r.typ, r.sub, r.mode, r.what);
    // An analog channel stores only the range bits of P1, so the start value has to be one of
    // them; 3 would not come back. The other kinds keep 3.
    c.Data.Params.P1 = (r.typ == 0x2 && !(r.sub & 0x100)) ? 16 : 3;
    // A channel of type 0x2000 keeps a floating-point number in the bits of P2. bit_cast copies
    // the bits without converting the value.
    c.Data.Params.P2 = (r.typ == 0x2000) ? std::bit_cast<std::int32_t>(2.5f) : 40;
    // Without sub-type bit 0x40 P3 is such a number as well. With it, P3 holds two channel
    // indexes, and 0 refers to the first channel twice.
    c.Data.Params.P3 = (r.typ == 0x2000 && !(r.sub & 0x40)) ? std::bit_cast<std::int32_t>(0.75f) : 0;
    // Plain numbers keep just the low byte of P3, so the value is chosen to fit into it.
    if (r.typ == 0x2 && (r.sub & 0x100)) c.Data.Params.P3 = 0x17;
    c.Data.Params.MinAlarm = 100;
    c.Data.Params.MaxAlarm = 200;
    c.Data.Diverse.InGruppen = 0x80000005;
    c.Data.Diverse.Farbe = 0xFF0000;
    c.Data.Diverse.GrenzeUnten = -12.5f;
    c.Data.Diverse.GrenzeOben = 1234.5f;
    c.Data.Format.Filter = 3;
    // A calculated channel keeps its formula in this text, so it gets one that reads as a formula.
    c.Data.Name.SensorInfo = r.typ == 0x100 ? "A+B" : "probe";
    c.Data.Name.SensorTyp = 4;
    // Set to a number other than 0, so that the check at the end shows that storing clears the
    // error code.
    c.Data.Status.ErrorCode = 9;
    c.Data.Calc.Calibration.D2 = 0;
    c.Data.Calc.Calibration.M1 = 1;
    c.Data.Additional = "A=000A,0014,\nB=0001,";
    Load(c);
    // Taken after loading, so that repairs made by Load count as expected and only changes made by
    // GetData are found.
    TLoggerChannel want = c.Data;  // D2 0 -> 1 happens while loading
    EXPECT_EQ(want.Calc.Calibration.D2, 1.0f) << r.what;
    m.GetData();
    want.Status.ErrorCode = 0;
    // A sub-kind 8 event triggers on its channel: P2 keeps only the
    // condition in its top byte.
    if (r.typ == 0x20 && r.sub == 0x800) want.Params.P2 &= static_cast<std::int32_t>(0xFF000000u);
    if (r.typ == 0x800 || r.typ == 0x100) {
      // no sensor page: the sensor fields stay
    }
    if (r.typ == 0x40) {
      // A resolution-1 output is not among these: its offset stays.
    }
    // This comparison allows small differences in the alarm borders and skips some fields, so the
    // exact checks below are needed as well.
    EXPECT_FALSE(ChannelRecordsDiffer(c.Data, want)) << r.what;
    EXPECT_EQ(c.Data.Params.P1, want.Params.P1) << r.what;
    EXPECT_EQ(c.Data.Params.P2, want.Params.P2) << r.what;
    EXPECT_EQ(c.Data.Params.P3, want.Params.P3) << r.what;
    EXPECT_EQ(c.Data.Params.MinAlarm, want.Params.MinAlarm) << r.what;
    EXPECT_EQ(c.Data.Params.MaxAlarm, want.Params.MaxAlarm) << r.what;
    EXPECT_EQ(c.Data.Status.Mode, want.Status.Mode) << r.what;
    EXPECT_EQ(c.Data.Additional, want.Additional) << r.what;
    EXPECT_EQ(c.Data.Diverse, want.Diverse) << r.what;
    EXPECT_EQ(c.Data.Status.ErrorCode, 0) << r.what;
  }
}

TEST_F(ModelFixture, AnalogRangeButtonsWriteTheRangeBits) {
  T_Channel& c = Add(0x2, 0);
  // The seven low bits are set, so stray ones would show after storing. The buttons write 16 for
  // 10 V, 0 for 5 V and 48 for 20 V and clear the rest.
  c.Data.Params.P1 = 0x7F;
  Load(c);
  m.Click("V10Radio", true);
  m.GetData();
  EXPECT_EQ(c.Data.Params.P1, 16);
  m.Click("V5Radio", true);
  m.GetData();
  EXPECT_EQ(c.Data.Params.P1, 0);
  m.Click("V20Radio", true);
  m.GetData();
  EXPECT_EQ(c.Data.Params.P1, 48);
  // P1 0x20 (bit 5 only) shows 5 V and is written back as 0.
  c.Data.Params.P1 = 0x20;
  Load(c);
  m.GetData();
  EXPECT_EQ(c.Data.Params.P1, 0);
}

TEST_F(ModelFixture, FieldsWriteTheirBits) {
  // Each block edits a channel of another kind, since the same parameter is packed differently in
  // each.
  T_Channel& d = Add(0x1, 0);
  Load(d);
  m.EditText("P3Edit", "70000");  // only the low 16 bits count
  // The threshold goes into the top byte, 200 << 24. From the P3 field 70000 & 0xFFFF = 4464 is
  // left.
  m.EditText("ThresHoldEdit", "200");
  m.GetData();
  EXPECT_EQ(static_cast<std::uint32_t>(d.Data.Params.P3), (200u << 24) | (70000u & 0xFFFF));

  T_Channel& plain = Add(0x2, 0x100);
  Load(plain);
  m.EditText("P1Edit", "9");
  // This P2 is kept in tenths: 2.5 is stored as 25.
  m.EditText("P2Edit", "2.5");
  m.EditText("P3Edit", "300");
  m.GetData();
  EXPECT_EQ(plain.Data.Params.P1, 9);
  EXPECT_EQ(plain.Data.Params.P2, 25);
  // 300 does not fit into the low byte; 44 is left.
  EXPECT_EQ(plain.Data.Params.P3, 300 & 0xFF);

  T_Channel& remain = Add(0x20, 0, 0, "REMAIN");
  Load(remain);
  // The time is stored as hours * 100 + minutes: 13 * 100 + 45 = 1345.
  m.EditText("P1Edit", "13:45");
  m.GetData();
  EXPECT_EQ(remain.Data.Params.P1, 1345);

  T_Channel& groups = Add(0x2, 0);
  Load(groups);
  m.CheckItem("MemberList", 0, true);
  // The list index is the bit number. Item 31 is the sign bit of the record's field, hence the
  // comparison as an unsigned number.
  m.CheckItem("MemberList", 31, true);
  m.GetData();
  EXPECT_EQ(static_cast<std::uint32_t>(groups.Data.Diverse.InGruppen), 0x80000001u);

  T_Channel& master = Add(0x2000, 0x40);
  // Two channel indexes share P3: the source in the low 16 bits, here 1, and the set point above
  // them, here 3.
  master.Data.Params.P3 = (3 << 16) | 1;
  Load(master);
  EXPECT_EQ(m.C("PID2SourceChannelBox").ItemIndex, 1);
  EXPECT_EQ(m.C("PID2SetPointChannelBox").ItemIndex, 3);
  m.EditText("Pid2MasterLowerLimitEdit", "1.5");
  // Changes the upper half of P3 alone; the source index 1 in the lower half must survive.
  m.Select("PID2SetPointChannelBox", 2);
  m.GetData();
  EXPECT_EQ(master.Data.Params.P1, std::bit_cast<std::int32_t>(1.5f));
  EXPECT_EQ(master.Data.Params.P3, (2 << 16) | 1);

  T_Channel& acc = Add(0x2, 0);
  acc.Data.AccCompensation.GotAccCompensation = true;
  acc.Data.AccCompensation.CompX = -2;
  Load(acc);
  // Ten characters are shown: FFFFFFFE is -2 in 32 bits, and FF is put in front because the value
  // is negative.
  EXPECT_EQ(m.C("CompXEdit").Text, "FFFFFFFFFE");
  m.EditText("CompYEdit", "0000001234");
  m.GetData();
  EXPECT_EQ(acc.Data.AccCompensation.CompX, -2);
  // The typed field is read as hexadecimal, so 1234 becomes 0x1234. The neighbour that was not
  // edited returns to -2.
  EXPECT_EQ(acc.Data.AccCompensation.CompY, 0x1234);
}

// A cross compensation field left shows ten characters: more than seven
// typed keep their last eight, widened with 00 when the first of those is
// below 8, else FF; seven or fewer are padded with 0. The channel takes
// characters 3 to 10 as hexadecimal, on leaving and on a store straight
// from the field alike. The fault: nothing padded the text, so 1234 was
// read from its third character on, as 34h.
TEST_F(ModelFixture, ACrossCompensationFieldIsWidenedOnLeavingAndStoredSo) {
  // Typed text, text after widening, and the value the channel holds. In the row with ten
  // characters the leading AB is dropped and 00 takes its place, because the kept part begins with
  // 1.
  const struct {
    const char* typed;
    const char* shown;
    std::int32_t held;
  } rows[] = {
      {"1234", "0000001234", 0x1234},
      {" 7 ", "0000000007", 7},
      {"FFFFFFFE", "FFFFFFFFFE", -2},
      {"12345678", "0012345678", 0x12345678},
      {"89ABCDEF", "FF89ABCDEF", static_cast<std::int32_t>(0x89ABCDEFu)},
      {"AB12345678", "0012345678", 0x12345678},
  };
  T_Channel& acc = Add(0x2, 0);
  acc.Data.AccCompensation.GotAccCompensation = true;
  // Both ways of finishing an edit must store the same value: leaving the field first, or storing
  // while its text is still as typed.
  for (const bool left : {true, false}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(left ? "left " : "stored straight ") + r.typed);
      EXPECT_EQ(CrossCompensationText(r.typed), r.shown);
      // Loading again resets the field, so no row starts from the text of the row before.
      Load(acc);
      m.EditText("CompZEdit", r.typed);
      if (left) {
        m.Exit("CompZEdit");
        // Checked only after leaving; without that the field still holds the raw text and the
        // widening takes place while storing.
        EXPECT_EQ(m.C("CompZEdit").Text, r.shown);
      }
      m.GetData();
      EXPECT_EQ(acc.Data.AccCompensation.CompZ, r.held);
    }
  }
}

TEST_F(ModelFixture, EventOfSubKindEightStoresChannelAndTriggerThreshold) {
  T_Channel& a = Add(0x2, 0, 0, "a");
  Add(0x2, 0, 0, "b");
  T_Channel& c3 = Add(0x2, 0, 0, "c");
  // The two calibrations differ on purpose: converted through this one the threshold would not
  // come out as 15.
  a.Data.Calc.Calibration = {1, 0, 0, 1};
  c3.Data.Calc.Calibration = {0.5f, 0, 0, 1};
  T_Channel& ev = Add(0x20, 0x800);
  ev.Data.Params.P3 = 0;
  Load(ev);
  // The channel is chosen before the values are typed, so they are meant in the units of the third
  // channel.
  m.Select("ChannelNrBox", 2);
  m.EditText("GrenzwertEdit", "7.5");
  m.Select("TriggerWhenBox", 1);
  m.EditText("TriggerThresholdValueEdit", "7.5");
  m.GetData();
  EXPECT_EQ(ev.Data.Params.P3, 2);
  // The trigger group writes P2 last: the condition, its lower bits 0; the
  // threshold goes to MinAlarm through the chosen channel (7.5 / 0.5).
  EXPECT_EQ(ev.Data.Params.P2, 0x01000000);
  EXPECT_EQ(ev.Data.Params.MinAlarm, 15);
}

TEST_F(ModelFixture, SignedDigitsAreExtendedByTheChannelsWidth) {
  T_Channel& w16 = Add(0x2, 0);
  // With 16 bits and data type 1, 65535 is taken as 65535 - 65536 = -1.
  w16.Data.Status.Resolution = 16;
  w16.Data.Calc.DataType = 1;
  w16.SetValue(65535);
  Load(w16);
  EXPECT_EQ(m.C("AktualValueLabel").Caption, "-1");
  T_Channel& w32 = Add(0x2, 0);
  w32.Data.Status.Resolution = 32;
  w32.Data.Calc.DataType = 1;
  // In 32 bits 0xFFFE0000 stands for -0x20000 = -131072. Extending it from 16 bits would give 0,
  // so the width must come from the channel.
  w32.SetValue(0xFFFE0000u);
  Load(w32);
  EXPECT_EQ(m.C("AktualValueLabel").Caption, "-131072");
}

TEST_F(ModelFixture, AdditionalValuesReadAndWrittenAlike) {
  T_Channel& c = Add(0x2, 0);
  c.Data.Additional = "A=000A,0014,\nB=0001,";
  Load(c);
  // The numbers in the text are hexadecimal, 000A = 10 and 0014 = 20. The array runs on across the
  // lines and leaves out the names.
  EXPECT_EQ(m.AdditionalArray, (std::vector<std::int64_t>{10, 20, 1}));
  m.GetData();
  EXPECT_EQ(c.Data.Additional.str(), "A=000A,0014,\nB=0001,");
  Load(c);
  // Index 1 is the second number of the first line. Values are written with at least four digits
  // and with more where needed, so 1FFFF takes five.
  ASSERT_TRUE(m.SetAdditionalValue(1, 0x1FFFF));
  m.GetData();
  EXPECT_EQ(c.Data.Additional.str(), "A=000A,1FFFF,\nB=0001,");
  // A text of 250 characters cannot take a value one digit longer.
  std::string big = "A=";
  while (big.size() < 250) big += "0001,";
  // The loop ends at 2 + 50 * 5 = 252. Replacing the four digits 0001 by the eight of 0x12345678
  // would give 256, one more than the 255 allowed.
  c.Data.Additional = big;  // 252 characters
  Load(c);
  EXPECT_FALSE(m.SetAdditionalValue(0, 0x12345678));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "The additional values cannot hold this value (255 characters at most).");
  // The refused value must not stay in the array either, or a later store would try to write it.
  EXPECT_EQ(m.AdditionalArray[0], 1);
}

// ---------------------------------------------------------------------------
// formula and table

TEST_F(ModelFixture, BothFormulaFormsStayInStep) {
  T_Channel& c = Add(0x2, 0x2);
  Load(c);
  EXPECT_EQ(m.C("MultiplicatorEdit").Text, "1");
  EXPECT_EQ(m.C("OffSetEdit").Text, "0");
  m.EditText("MultiplicatorEdit", "2");
  m.EditText("OffSetEdit", "3");
  // Edits on the formula fields go into the record at once, without GetData. The old form is
  // derived from the new one in the same step.
  EXPECT_EQ(c.Data.Calc.Calibration, (TCalibration{2, 3, 0, 1}));
  EXPECT_EQ(m.C("ZaehlerEdit").Text, std::to_string(c.Data.Calc.Multi));
  EXPECT_EQ(m.C("NennerEdit").Text, std::to_string(c.Data.Calc.Divi));
  EXPECT_EQ(m.C("OldOffsetEdit").Text, std::to_string(c.Data.Calc.Offset));
  // Old form: (digits - offset) * 3 / 2.
  m.EditText("ZaehlerEdit", "3");
  m.EditText("NennerEdit", "2");
  m.EditText("OldOffsetEdit", "4");
  // The other direction: 3 / 2 = 1.5 as the factor and -4 * 1.5 = -6 as the offset.
  EXPECT_EQ(m.C("MultiplicatorEdit").Text, "1.5");
  EXPECT_EQ(m.C("OffSetEdit").Text, "-6");
  // A divisor of 0 shows 1 and 0.
  m.EditText("NennerEdit", "0");
  EXPECT_EQ(m.C("MultiplicatorEdit").Text, "1");
  EXPECT_EQ(m.C("OffSetEdit").Text, "0");
}

// The multiplicator and offset show 7 significant digits. Left as shown
// they store the calibration's own numbers: 9.0000105 (the single after
// 9.0000095) shows 9.00001, which reads back as the single before; a
// divided (old form) calibration is stored in the new form, M1/D2 and M2/D2
// over 1; a rational one, which the fields cannot show, stays. A typed
// multiplicator takes effect with the offset as it stands: M2/D2 = -12 / 7.
TEST_F(ModelFixture, MultiplicatorAndOffsetLeftAsShownKeepTheCalibration) {
  // The next larger single after the one that 9.00001 reads back as. With seven digits both show
  // the same text, so storing from the text would change it.
  const float nextAfterShown = std::nextafter(9.00001f, 10.0f);
  // Calibration before, the text shown for its multiplicator, and the calibration after an
  // edit-free visit. The numbers stand for M1, M2, a factor of the digits in the divisor, and D2.
  struct Row {
    const char* what;
    TCalibration cal;
    const char* multiShown;
    TCalibration stored;
  } rows[] = {
      {"seven digits do not tell the single apart", {nextAfterShown, 0, 0, 1}, "9.00001", {nextAfterShown, 0, 0, 1}},
      {"divided (old form)", {3, -12, 0, 7}, "0.4285714",
       {static_cast<float>(3.0 / 7), static_cast<float>(-12.0 / 7), 0, 1}},
      {"rational", {2, 1, 0.01f, 1}, "2", {2, 1, 0.01f, 1}},
  };
  for (const Row& r : rows) {
    T_Channel& c = Add(0x2, 0x2, 0, r.what);
    c.Data.Calc.Calibration = r.cal;
    Load(c);
    EXPECT_EQ(m.C("MultiplicatorEdit").Text, r.multiShown) << r.what;
    // Visiting the fixpoint page reads the formula fields, as a store does.
    m.PageChanged("FixFormulaSheet");
    m.PageChanged("AnalyseSeite");
    m.GetData();
    EXPECT_EQ(c.Data.Calc.Calibration, r.stored) << r.what;
  }
  T_Channel& c = Add(0x2, 0x2, 0, "typed");
  c.Data.Calc.Calibration = {3, -12, 0, 7};
  Load(c);
  m.EditText("MultiplicatorEdit", "2");
  // The offset keeps its full precision as the single nearest to -12 / 7; reading back its
  // shortened text could give a neighbouring number.
  EXPECT_EQ(c.Data.Calc.Calibration, (TCalibration{2, static_cast<float>(-12.0 / 7), 0, 1}));
  m.GetData();
  EXPECT_EQ(c.Data.Calc.Calibration, (TCalibration{2, static_cast<float>(-12.0 / 7), 0, 1}));
  // Typed back to the text the field was loaded with: the typed number.
  T_Channel& back = Add(0x2, 0x2, 0, "typed back");
  back.Data.Calc.Calibration = {0.25f, 0, 0, 1};
  Load(back);
  m.EditText("MultiplicatorEdit", "0.2");
  // The text is now the loaded one again, yet an edit took place. The field has to follow the
  // typed number and not stay at 0.2.
  m.EditText("MultiplicatorEdit", "0.25");
  EXPECT_EQ(back.Data.Calc.Calibration.M1, 0.25f);
  // A typed offset leaves the multiplicator shown with 7 digits as it was.
  T_Channel& o = Add(0x2, 0x2, 0, "offset typed");
  o.Data.Calc.Calibration = {nextAfterShown, 0, 0, 1};
  Load(o);
  // Editing one field must not make the other be read from its text: the multiplicator keeps the
  // single that its text cannot express.
  m.EditText("OffSetEdit", "1");
  m.GetData();
  EXPECT_EQ(o.Data.Calc.Calibration, (TCalibration{nextAfterShown, 1, 0, 1}));
}

TEST_F(ModelFixture, SwitchingToTheOldFormWithDivisorZeroWarns) {
  T_Channel& c = Add(0x2, 0x2);
  Load(c);
  // Set after Load, so the divisor is 0 at the moment the button is pressed, whatever loading made
  // of it.
  c.Data.Calc.Divi = 0;
  m.Press("FormulaModeButton");
  EXPECT_TRUE(m.OldFormulaMode);
  EXPECT_EQ(messages, std::vector<std::string>{"T2001000"});
  EXPECT_EQ(m.C("FormulaModeButton").Caption, "T1005002");
  EXPECT_TRUE(m.C("ZaehlerEdit").Visible);
  // The button toggles. The second press goes back to the new form, and its caption changes with
  // the form.
  m.Press("FormulaModeButton");
  EXPECT_EQ(m.C("FormulaModeButton").Caption, "T1005001");
}

TEST_F(ModelFixture, UseTableMovesTheUsageCountersAndGovernsLinearisation) {
  TLoggerTable t0, t1;
  t0.Name = "LIN1";
  t0.Number = 0;
  t0.Typ = 0x80;
  t1.Name = "LIN2";
  t1.Number = 1;
  t1.Typ = 0x80;
  // The usage counters start at 0 and count the channels using a table. The clicks below have to
  // keep them in step.
  logger.Setting.TableSetting = {t0, t1};
  // Sub-type bits 0x1, 0x2 and 0x10000 allow a table, the calibration and internal linearisation.
  // The mode has the last one on but the table off.
  T_Channel& c = Add(0x2, 0x10003, 0x10000);
  c.Data.Format.TabNr = 1;
  Load(c);
  EXPECT_FALSE(m.C("DispTableBox").Visible);
  EXPECT_TRUE(m.AnalyseEnabled);
  m.Click("ModeTableBox", true);
  // TabNr 1 was stored beforehand, so ticking the box takes up the second table and counts one
  // user there.
  EXPECT_EQ(logger.Setting.TableSetting[1].UsageCounter, 1);
  EXPECT_EQ(c.Data.Status.Mode & 1, 1);
  EXPECT_TRUE(m.C("DispTableBox").Visible);
  EXPECT_EQ(m.C("DispTableBox").Items, (std::vector<std::string>{"1: LIN1", "2: LIN2"}));
  EXPECT_EQ(m.C("DispTableBox").ItemIndex, 1);
  EXPECT_TRUE(m.C("ModeTabInternalBox").Enabled);
  EXPECT_FALSE(m.AnalyseEnabled);  // a table channel's calibration comes from its table
  m.Select("DispTableBox", 0);
  // The new table is in the record at once. The count moves along with it, one less on the old
  // table and one more on the new, so the sum stays 1.
  EXPECT_EQ(c.Data.Format.TabNr, 0);
  EXPECT_EQ(logger.Setting.TableSetting[0].UsageCounter, 1);
  EXPECT_EQ(logger.Setting.TableSetting[1].UsageCounter, 0);
  m.Click("ModeTableBox", false);
  EXPECT_EQ(logger.Setting.TableSetting[0].UsageCounter, 0);
  EXPECT_FALSE(m.C("ModeTabInternalBox").Enabled);
  EXPECT_FALSE(m.C("ModeTabInternalBox").Checked);
  m.GetData();
  // Without a table both bits are gone, even though the mode had the linearisation bit when
  // loaded.
  EXPECT_EQ(c.Data.Status.Mode & 0x10001, 0);
}

TEST_F(ModelFixture, ASpecialTableBeforeTheListedOnesIsLeftAlone) {
  TLoggerTable special, lin;
  special.Name = "SPEC";
  // Number 250 keeps this table out of the box, so rows of the box and indexes of TableSetting
  // differ by one here.
  special.Number = 250;
  lin.Name = "LIN";
  lin.Number = 0;
  lin.Typ = 0x80;
  logger.Setting.TableSetting = {special, lin};
  T_Channel& c = Add(0x2, 0x1, 0x1);
  // TabNr is an index into TableSetting: 1 means LIN, which is row 0 of the box.
  c.Data.Format.TabNr = 1;
  Load(c);
  EXPECT_EQ(m.C("DispTableBox").Items, std::vector<std::string>{"1: LIN"});
  EXPECT_EQ(m.C("DispTableBox").ItemIndex, 0);
  // Selecting row 0 must be translated back to index 1. Storing the row itself would give the
  // channel the special table.
  m.Select("DispTableBox", 0);
  m.GetData();
  EXPECT_EQ(c.Data.Format.TabNr, 1);
  EXPECT_EQ(logger.Setting.TableSetting[0].UsageCounter, 0);
}

// ---------------------------------------------------------------------------
// change reports

TEST_F(ModelFixture, LoadingPostsNothingAndOneEditPostsOnce) {
  T_Channel& c = Add(0x2, 0x12, 0x10);
  c.Data.Params.MinAlarm = 10;
  c.Data.Params.MaxAlarm = 20;
  Load(c);
  // Loading fills many fields by program. None of that may look like an edit to the main window.
  EXPECT_TRUE(services.Posted.empty());
  m.EditText("NameEdit", "new");
  // One edit gives one report with the id from the fixture's function, 100 plus the channel
  // number.
  EXPECT_EQ(services.Posted, (Posts{{1046, 1000, 100 + c.Data.User.ChannelNr}}));
}

TEST_F(ModelFixture, WithoutUpdateMessagesOnlyAlarmEditsPost) {
  T_Channel& c = Add(0x2, 0x12, 0x10);
  c.Data.Params.MaxAlarm = 20;
  Load(c);
  // Switched off after loading. The name and the zero box then stay silent, but the alarm fields
  // still report, with 999 in place of 1000.
  m.SendUpdateMessages = false;
  m.EditText("NameEdit", "x");
  m.Click("ModeZeroBox", true);
  EXPECT_TRUE(services.Posted.empty());
  m.EditText("HighAlarmEdit", "21");
  m.Click("AlarmCheckBox", false);
  const std::int64_t id = 100 + c.Data.User.ChannelNr;
  EXPECT_EQ(services.Posted, (Posts{{1046, 999, id}, {1046, 999, id}}));
  // The alarm box in the alarm group and the one among the modes go together: unticking the first
  // clears the second.
  EXPECT_FALSE(m.C("ModeAlarmBox").Checked);
}

TEST_F(ModelFixture, PullupOnSharesTheAlarmHandler) {
  T_Channel& c = Add(0x1, 0x210, 0x10);
  c.Data.Params.MaxAlarm = 20;
  Load(c);
  // For a digital channel this box runs through the alarm handler, so it reports 999. The alarm's
  // own box must not change with it.
  m.Click("ModeBox10", true);
  EXPECT_EQ(services.Posted.size(), 1u);
  EXPECT_EQ(std::get<1>(services.Posted[0]), 999);
  EXPECT_TRUE(m.C("AlarmCheckBox").Checked);
}

TEST_F(ModelFixture, NameLeftChangedPostsOnce) {
  T_Channel& c = Add(0x2, 0, 0, "old");
  Load(c);
  // Leaving a field whose text is unchanged reports nothing.
  m.Exit("NameEdit");
  EXPECT_TRUE(services.Posted.empty());
  // Keeps the edit itself silent, so the one report left is the one sent on leaving the field.
  m.SendUpdateMessages = false;
  m.EditText("NameEdit", "new");
  m.Exit("NameEdit");
  EXPECT_EQ(services.Posted, (Posts{{1046, 1003, 0}}));
  EXPECT_EQ(c.Data.Name.Name.str(), "new");
}

TEST_F(ModelFixture, PageKeysPostAndLeaveTheRate) {
  T_Channel& c = Add(0x2, 0);
  c.Data.Status.Sampling = 500;
  Load(c);
  const int rate = m.C("RateBox").ItemIndex;
  // Codes 34 and 33 are taken and reported as 2001 and 2002; code 35 is passed on. The return
  // value tells which of the two happened.
  EXPECT_TRUE(m.KeyDown("RateBox", 34));
  EXPECT_TRUE(m.KeyDown("NameEdit", 33));
  EXPECT_FALSE(m.KeyDown("NameEdit", 35));
  // The key must not also move the selection in the rate box, which would change the channel's
  // rate unnoticed.
  EXPECT_EQ(m.C("RateBox").ItemIndex, rate);
  EXPECT_EQ(services.Posted, (Posts{{1046, 2001, 0}, {1046, 2002, 0}}));
}

TEST_F(ModelFixture, CalcErrorIsPostedOnlyWhenAsked) {
  T_Channel& c = Add(0x100, 0);
  // An error code together with a calculated channel is what makes a report due; the argument of
  // Load decides whether it is sent.
  c.Data.Status.ErrorCode = 152;
  c.Data.Name.SensorInfo = "  A+  ";
  Load(c, false);
  EXPECT_EQ(calcErrorPosts, 0);
  // The formula comes from the sensor text without its surrounding blanks.
  EXPECT_EQ(m.C("CalcFormulaEdit").Text, "A+");
  EXPECT_TRUE(m.C("CalcGroup").Visible);
  Load(c, true);
  EXPECT_EQ(calcErrorPosts, 1);
  T_Channel& a = Add(0x2, 0);
  // An analog channel without an error code sends nothing, even when asked to.
  Load(a, true);
  EXPECT_EQ(calcErrorPosts, 1);
}

// The identifier check itself is the CAN sub-frame's (once per typed
// identifier: ChannelSettingWindowTest).
TEST_F(ModelFixture, CanIdentifierChangePostsOnce) {
  T_Channel& c = Add(0x4, 0);
  Load(c);
  // The new identifier is reported once, with 999 as for the alarm fields.
  m.CanIdChanged("1A0");
  EXPECT_EQ(services.Posted.size(), 1u);
  EXPECT_EQ(std::get<1>(services.Posted[0]), 999);
}

TEST_F(ModelFixture, FocusRemembersTheFieldsTag) {
  T_Channel& c = Add(0x2, 0);
  std::vector<std::string> ends;
  // Collects the fields whose caret is sent to the end. The text field is among them, the rate box
  // is not, although both set FieldID.
  m.CaretToEnd = [&](const std::string& n) { ends.push_back(n); };
  Load(c);
  m.Enter("P2Edit");
  EXPECT_EQ(m.FieldID, 32);
  m.Enter("RateBox");
  EXPECT_EQ(m.FieldID, 20);
  EXPECT_EQ(ends, std::vector<std::string>{"P2Edit"});
}

// ---------------------------------------------------------------------------
// change detection

TEST(ChannelRecordsDifferTest, FieldsAndTolerances) {
  TLoggerChannel base;
  base.Calc.Calibration = {1, 0, 0, 1};
  base.Name.Name = "speed";
  base.Name.Dimension = "km/h";
  struct Row {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. Each one changes a
    // fresh copy of base in one place.
    void (*edit)(TLoggerChannel&);
    bool differ;
  } rows[] = {
      {"nothing", [](TLoggerChannel&) {}, false},
      {"error code", [](TLoggerChannel& r) { r.Status.ErrorCode = 5; }, false},
      {"selected", [](TLoggerChannel& r) { r.Selected = true; }, false},
      {"error position", [](TLoggerChannel& r) { r.Status.ErrorPos = 3; }, false},
      {"mode", [](TLoggerChannel& r) { r.Status.Mode = 1; }, true},
      {"sampling", [](TLoggerChannel& r) { r.Status.Sampling = 0.5f; }, true},
      {"min warn +5", [](TLoggerChannel& r) { r.Params.MinWarn = 5; }, false},
      {"min warn +6", [](TLoggerChannel& r) { r.Params.MinWarn = 6; }, true},
      {"min alarm -5", [](TLoggerChannel& r) { r.Params.MinAlarm = -5; }, false},
      {"max alarm 6", [](TLoggerChannel& r) { r.Params.MaxAlarm = 6; }, true},
      {"factor 1.000005", [](TLoggerChannel& r) { r.Calc.Calibration.M1 = 1.000005f; }, false},
      {"factor 1.0001", [](TLoggerChannel& r) { r.Calc.Calibration.M1 = 1.0001f; }, true},
      {"offset 0 to 1e-9", [](TLoggerChannel& r) { r.Calc.Calibration.M2 = 1e-9f; }, true},
      {"dimension blanks", [](TLoggerChannel& r) { r.Name.Dimension = " km/h "; }, false},
      {"name blanks", [](TLoggerChannel& r) { r.Name.Name = "speed "; }, true},
      {"data type", [](TLoggerChannel& r) { r.Calc.DataType = 1; }, true},
      {"got data type", [](TLoggerChannel& r) { r.Calc.GotDataType = true; }, false},
      {"mask", [](TLoggerChannel& r) { r.Calc.MaskValue = 1; }, true},
      {"temp fix", [](TLoggerChannel& r) { r.FixFormula.TempFixDivi = 2; }, true},
      {"fix changed flag", [](TLoggerChannel& r) { r.FixFormula.Changed = true; }, false},
      {"led pattern", [](TLoggerChannel& r) { r.LEDUsage.ColorPattern[9] = 1; }, true},
      {"led count", [](TLoggerChannel& r) { r.LEDUsage.LEDCount = 3; }, false},
      {"acc z", [](TLoggerChannel& r) { r.AccCompensation.CompZ = 1; }, true},
      {"additional", [](TLoggerChannel& r) { r.Additional = "A=0001,"; }, true},
      {"sensor serial", [](TLoggerChannel& r) { r.Name.SensorSerNum = "1"; }, true},
      {"temp correction", [](TLoggerChannel& r) { r.TempCorrection.O2 = 1; }, true},
      {"table name", [](TLoggerChannel& r) { r.User.TabellenName = "X"; }, true},
      {"groups", [](TLoggerChannel& r) { r.Diverse.InGruppen = 2; }, true},
      {"display format flag", [](TLoggerChannel& r) { r.Diverse.AnzeigeFormat = 2; }, false},
  };
  for (const Row& r : rows) {
    // Copying base for each row keeps the edits from adding up, which matters for rows just inside
    // a tolerance.
    TLoggerChannel a = base;
    r.edit(a);
    EXPECT_EQ(ChannelRecordsDiffer(a, base), r.differ) << r.what;
  }
  // LAPTIME events compare their alarm borders exactly, whatever the case.
  TLoggerChannel lap = base;
  lap.Status.Typ = 0x20;
  lap.Name.Name = "laptime";
  TLoggerChannel lap2 = lap;
  // A border moved by 1 is within the tolerance of 5 that the rows show for other channels. Here
  // it counts as a difference.
  lap2.Params.MinAlarm = 1;
  EXPECT_TRUE(ChannelRecordsDiffer(lap2, lap));
}

TEST(NearlyEqualTest, Table) {
  // The tolerance is relative and lies between 0.000005 and 0.00002 of the value. Next to 0 there
  // is none, so 1e-9 already differs, and so do numbers of opposite sign.
  struct Row {
    float a, b;
    bool equal;
  } rows[] = {{0, 0, true}, {1e-9f, 0, false}, {0, 1, false}, {1.000005f, 1, true}, {1.00002f, 1, false},
              {-2, -2.00001f, true}, {3, -3, false}};
  for (const Row& r : rows) EXPECT_EQ(NearlyEqual(r.a, r.b), r.equal) << r.a << " " << r.b;
}


// ---------------------------------------------------------------------------
// table files chosen with the "..." buttons


namespace fs = std::filesystem;

// Adds a file dialog that answers with `chosen` and a folder outside the table folder to choose
// from.
struct TableFileFixture : ModelFixture {
  void SetUp() override {
    // The base fixture comes first: it creates the channel list and initialises the model this one
    // adds a hook to.
    ModelFixture::SetUp();
    fs::create_directories(source);
    m.AskTableFile = [this](const std::string& filters) {
      lastFilters = filters;
      // An empty name stands for a cancelled dialog.
      return chosen;
    };
  }
  // A table file named `file` in folder whose table is called `tableName`.
  void MakeFile(const std::string& folder, const std::string& file, const std::string& tableName, int count) {
    TLoggerTable t;
    t.Name = tableName;
    t.Number = 0;
    t.MaxEntries = count;
    t.Count = count;
    t.Resolution = 8;
    WriteTableFile(t);  // into the table folder as <tableName>.TBL
    // The writer names the file after the table and puts it into the table folder. The move gives
    // it its final name and leaves nothing behind there.
    fs::rename(services.Tables() + tableName + ".TBL", folder + file);
  }
  // Typ 0x80 and a low number make a slot that the table box lists; a number of 250 keeps it out.
  static TLoggerTable Slot(const std::string& name, int number) {
    TLoggerTable t;
    t.Name = name;
    t.Number = number;
    t.Typ = 0x80;
    return t;
  }
  // Uses services of the base class, which is fully built before this member is initialised.
  std::string source = services.Root.File("Chosen/");
  std::string chosen, lastFilters;
};

TEST_F(TableFileFixture, ANewFileIsCopiedAndLoadedIntoTheListedTablesSlot) {
  logger.Setting.TableSetting = {Slot("LIN", 0)};
  MakeFile(source, "LINX.TBL", "LINX", 3);
  chosen = source + "LINX.TBL";
  // The table bit is on and TabNr is 0, so the button loads into the first slot.
  T_Channel& c = Add(0x2, 0x3, 0x1);
  Load(c);
  m.Press("TableAttachButton");
  EXPECT_EQ(lastFilters, "Text-Tablefiles|*.TBL|Tablefiles|*.TAB|Any Files|*.*");
  // The chosen file is copied into the table folder under its own name; the slot then takes name
  // and entries from the file.
  EXPECT_TRUE(fs::exists(services.Tables() + "LINX.TBL"));
  EXPECT_EQ(logger.Setting.TableSetting[0].Name.str(), "LINX");
  EXPECT_EQ(logger.Setting.TableSetting[0].Count, 3);
  // The new content must leave the slot with the kind 0x80, or the box would no longer list it.
  EXPECT_EQ(logger.Setting.TableSetting[0].Typ & 0xF0, 0x80);
  EXPECT_EQ(c.Data.User.TabellenName.str(), "LINX");
  EXPECT_EQ(c.Data.Format.TabNr, 0);
  EXPECT_EQ(m.C("DispTableBox").Items, std::vector<std::string>{"1: LINX"});
}

TEST_F(TableFileFixture, ANameAlreadyInTheTableFolderIsKeptAndLoaded) {
  logger.Setting.TableSetting = {Slot("LIN", 0)};
  MakeFile(services.Tables(), "LINX.TBL", "OLDX", 2);
  // A file of the same name in the events folder, with a table name of its own, shows that the
  // table folder is the one that counts.
  MakeFile(services.Events(), "LINX.TBL", "EVTX", 4);
  // The chosen file's name differs from the existing one in case alone, and that is enough for the
  // two to count as the same.
  MakeFile(source, "linx.tbl", "NEWX", 5);
  const std::string before = testsupport::ReadFile(services.Tables() + "LINX.TBL");
  chosen = source + "linx.tbl";
  T_Channel& c = Add(0x2, 0x3, 0x1);
  Load(c);
  m.Press("TableAttachButton");
  EXPECT_EQ(testsupport::ReadFile(services.Tables() + "LINX.TBL"), before);
  // No second file may appear beside LINX.TBL. This check needs a file system that tells the two
  // spellings apart.
  EXPECT_FALSE(fs::exists(services.Tables() + "linx.tbl"));
  EXPECT_EQ(logger.Setting.TableSetting[0].Name.str(), "OLDX");
  EXPECT_EQ(logger.Setting.TableSetting[0].Count, 2);
  // The channel takes the name of the chosen file as written, while the slot takes the table name
  // found inside the file that was kept.
  EXPECT_EQ(c.Data.User.TabellenName.str(), "linx");
}

TEST_F(TableFileFixture, ATabFileIsLoadedAsSuch) {
  logger.Setting.TableSetting = {Slot("LIN", 0)};
  // The ending has to survive the copy: the file must be found as GEAR.TAB when it is loaded into
  // the slot.
  MakeFile(source, "GEAR.TAB", "GEAR", 6);
  chosen = source + "GEAR.TAB";
  T_Channel& c = Add(0x2, 0x3, 0x1);
  Load(c);
  m.Press("TableAttachButton");
  EXPECT_TRUE(fs::exists(services.Tables() + "GEAR.TAB"));
  EXPECT_EQ(logger.Setting.TableSetting[0].Name.str(), "GEAR");
  EXPECT_EQ(logger.Setting.TableSetting[0].Count, 6);
}

TEST_F(TableFileFixture, ASpecialTableBeforeTheListedOnesStaysUntouched) {
  logger.Setting.TableSetting = {Slot("SPEC", 250), Slot("LIN", 0)};
  MakeFile(source, "LINX.TBL", "LINX", 3);
  chosen = source + "LINX.TBL";
  T_Channel& c = Add(0x2, 0x3, 0x1);
  // Index 1 is the listed table, although it is row 0 in the box. Loading by row would overwrite
  // the special one.
  c.Data.Format.TabNr = 1;
  Load(c);
  m.Press("TableAttachButton");
  EXPECT_EQ(logger.Setting.TableSetting[0].Name.str(), "SPEC");
  EXPECT_EQ(logger.Setting.TableSetting[0].Count, 0);
  EXPECT_EQ(logger.Setting.TableSetting[1].Name.str(), "LINX");
  EXPECT_EQ(c.Data.Format.TabNr, 1);
}

TEST_F(TableFileFixture, TheNameFieldsButtonNamesTheTable) {
  MakeFile(source, "FREE.TBL", "FREE", 2);
  chosen = source + "FREE.TBL";
  // The table bit is off and the logger has no slots. This button then only names a table for the
  // channel, without loading it.
  T_Channel& c = Add(0x2, 0x3, 0);
  Load(c);
  EXPECT_TRUE(m.TableEditActive);
  m.Press("AttachButton");
  EXPECT_TRUE(fs::exists(services.Tables() + "FREE.TBL"));
  EXPECT_EQ(c.Data.User.TabellenName.str(), "FREE");
  // Choosing a file for the name field also switches table use on.
  EXPECT_EQ(c.Data.Status.Mode & 1, 1);
  EXPECT_EQ(m.C("TabellenNameFeld").Text, "FREE");
  // Cancelled: nothing changes.
  chosen.clear();
  c.Data.User.TabellenName = "KEEP";
  m.Press("AttachButton");
  EXPECT_EQ(c.Data.User.TabellenName.str(), "KEEP");
}


// ---------------------------------------------------------------------------
// fixpoint page


struct FixFixture : ModelFixture {
  // Adds a channel that has the device formula and uses it: fixed digits = digits * multi / divi +
  // offset.
  T_Channel& Fix(std::int32_t multi, std::int32_t divi, std::int32_t offset, int resolution = 12) {
    T_Channel& c = Add(0x2, 0x8002, 0x8000);
    c.Data.Status.Resolution = resolution;
    // The formula is given twice, as the working values and as their Temp copy. The last flag
    // starts false, so a test can see an edit set it.
    c.Data.FixFormula = {multi, divi, offset, multi, divi, offset, true, false};
    return c;
  }
  // The curve is spread over three series; adding them up counts the plotted points whichever
  // series they fall into.
  std::size_t Points() const {
    return m.FixSeries[0].size() + m.FixSeries[1].size() + m.FixSeries[2].size();
  }
};

TEST_F(FixFixture, IdentityOnTwelveBitsStaysInRange) {
  T_Channel& c = Fix(1, 1, 0);
  Load(c);
  EXPECT_TRUE(m.PageVisible("FixFormulaSheet"));
  // The two ends of the input, 0 and 2 to the power of 12 minus 1, go through the formula
  // unchanged.
  EXPECT_EQ(m.C("FixDigLabel1").Caption, "0");
  EXPECT_EQ(m.C("FixDigLabel3").Caption, "4095");
  EXPECT_FALSE(m.C("FixDigLabel1").Red);
  EXPECT_FALSE(m.C("FixDigLabel3").Red);
  EXPECT_FALSE(m.FixRangeMinShown);
  EXPECT_FALSE(m.FixRangeMaxShown);
  // |4095 * 1 / 1| steps, not below 64.
  EXPECT_EQ(m.C("FixResolutionLabel").Caption, "4095");
  EXPECT_FALSE(m.C("FixResolutionLabel").Red);
  // 4096 / 256 = 16 digits per point: x = 0, 16, ... 4080.
  EXPECT_EQ(Points(), 256u);
  // With both ends in range the first series gets nothing; the 256 points lie in the other two.
  EXPECT_TRUE(m.FixSeries[0].empty());
  EXPECT_EQ(m.C("FixMultiEdit").Text, "1");
}

TEST_F(FixFixture, SignedDigitsOutsideTheSignedRangeAreRed) {
  // Signed 16-bit digits end at 32767, so the offset alone pushes even the low end out of range.
  T_Channel& c = Fix(1, 1, 35905);
  c.Data.Calc.GotDataType = true;
  c.Data.Calc.DataType = 1;
  Load(c);
  // 4095 + 35905 = 40000, shown as a signed 16-bit number.
  EXPECT_EQ(m.C("FixDigLabel3").Caption, "-25536");
  EXPECT_TRUE(m.C("FixDigLabel3").Red);
  EXPECT_TRUE(m.C("FixDigLabel1").Red);  // 35905 > 32767
  EXPECT_TRUE(m.FixRangeMaxShown);
}

TEST_F(FixFixture, FewStepsAreRed) {
  // Dividing by 100 squeezes 4096 input values into about 41 steps, fewer than the 64 below which
  // the label turns red.
  T_Channel& c = Fix(1, 100, 0);
  Load(c);
  // round(4095 / 100) = 41 < 64
  EXPECT_EQ(m.C("FixResolutionLabel").Caption, "41");
  EXPECT_TRUE(m.C("FixResolutionLabel").Red);
}

TEST_F(FixFixture, ASixBitChannelPlotsEveryDigitAndReturns) {
  // Six bits have 64 values, fewer than the 256 points aimed at. 64 / 256 as a whole number would
  // be a step of 0, with which the plot would not advance.
  T_Channel& c = Fix(1, 1, 0, 6);
  Load(c);
  // N = 63, a step of at least one digit: x = 0 .. 62.
  EXPECT_EQ(Points(), 63u);
}

TEST_F(FixFixture, InvertTwiceGivesTheFirstSignAgain) {
  T_Channel& c = Fix(2, 1, 0);
  Load(c);
  m.Press("FixInvertButton");
  // P0 = 0, PMax = 8190 through the identity: offset 8190.
  EXPECT_EQ(c.Data.FixFormula.FixMulti, -2);
  EXPECT_EQ(c.Data.FixFormula.FixOffset, 8190);
  // The Temp copy follows the button at once; the test does not store in between.
  EXPECT_EQ(c.Data.FixFormula.TempFixOffset, 8190);
  EXPECT_TRUE(c.Data.FixFormula.Changed);
  EXPECT_EQ(services.Posted, (Posts{{1046, 1000, 100 + c.Data.User.ChannelNr}}));
  m.Press("FixInvertButton");
  EXPECT_EQ(c.Data.FixFormula.FixMulti, 2);
  EXPECT_EQ(c.Data.FixFormula.FixOffset, 0);
}

TEST_F(FixFixture, InvertWithoutAnIntegerMultiplierUsesTheCalibration) {
  T_Channel& c = Fix(1, 1, 0);
  c.Data.Calc.Calibration = {0.5f, 0, 0, 1};
  Load(c);
  // Set after Load, which may derive it from the calibration. With 0 here the button has to work
  // from the calibration's own factor, 4095 * 0.5 = 2047.5.
  c.Data.Calc.Multi = 0;
  m.Press("FixInvertButton");
  // (2047.5 - 0) * 1 / 0.5 = 4095
  EXPECT_EQ(c.Data.FixFormula.FixOffset, 4095);
  EXPECT_EQ(c.Data.FixFormula.FixMulti, -1);
  T_Channel& z = Fix(1, 1, 7);
  // A factor of 0 gives the same physical value for any digits. There is nothing to divide by, so
  // the offset must stay at 7.
  z.Data.Calc.Calibration = {0, 3, 0, 1};
  Load(z);
  z.Data.Calc.Multi = 0;
  m.Press("FixInvertButton");
  EXPECT_EQ(z.Data.FixFormula.FixOffset, 7);
}

TEST_F(FixFixture, ResetAsksAndOnlyYesResets) {
  T_Channel& c = Fix(3, 2, 100);
  Load(c);
  {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    ui.ExpectQuestion(platform::Answer::No, "T3200500");
    m.Press("FixResetButton");
    EXPECT_EQ(ui.Pending(), 0u);
  }
  EXPECT_EQ(c.Data.FixFormula.FixMulti, 3);
  // The answer no must leave formula and main window alone. The reports checked at the end
  // therefore all come from the second press.
  EXPECT_TRUE(services.Posted.empty());
  {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    ui.ExpectQuestion(platform::Answer::Yes, "T3200500");
    m.Press("FixResetButton");
  }
  EXPECT_EQ(c.Data.FixFormula.FixMulti, 1);
  EXPECT_EQ(c.Data.FixFormula.FixDivi, 1);
  EXPECT_EQ(c.Data.FixFormula.FixOffset, 0);
  EXPECT_EQ(m.C("FixMultiEdit").Text, "1");
  const std::int64_t id = 100 + c.Data.User.ChannelNr;
  // A confirmed reset sends two messages, the usual change report and then one with 4 and no
  // channel id.
  EXPECT_EQ(services.Posted, (Posts{{1046, 1000, id}, {1046, 4, 0}}));
}

TEST_F(FixFixture, EditingTheFormulaTakesItAtOnce) {
  T_Channel& c = Fix(1, 1, 0);
  Load(c);
  m.EditText("FixMultiEdit", "3");
  EXPECT_EQ(c.Data.FixFormula.FixMulti, 3);
  EXPECT_TRUE(c.Data.FixFormula.Changed);
  // The range labels are worked out again with each edit: 4095 * 3 = 12285.
  EXPECT_EQ(m.C("FixDigLabel3").Caption, "12285");
  // A lone minus sign is not a number yet. The formula keeps 3, so that a negative number can be
  // typed key by key.
  m.EditText("FixMultiEdit", "-");  // half typed: nothing taken
  EXPECT_EQ(c.Data.FixFormula.FixMulti, 3);
  m.EditText("FixMultiEdit", "4000");
  // 40000 is above 32767, the end of the signed 16-bit range. The text returns to the last
  // accepted one and the formula keeps it too.
  m.EditText("FixMultiEdit", "40000");  // beyond 16 bits: the last key is taken back
  EXPECT_EQ(m.C("FixMultiEdit").Text, "4000");
  EXPECT_EQ(c.Data.FixFormula.FixMulti, 4000);
  m.GetData();
  // Storing brings the Temp copy up to the edited formula.
  EXPECT_EQ(c.Data.FixFormula.TempFixMulti, 4000);
}

TEST_F(FixFixture, TheFixpointBoxShowsThePage) {
  T_Channel& c = Fix(1, 1, 0);
  // The capability stays, the mode bit goes: the page is hidden at first although the record holds
  // a formula.
  c.Data.Status.Mode = 0;
  Load(c);
  EXPECT_FALSE(m.PageVisible("FixFormulaSheet"));
  EXPECT_EQ(m.C("Label12").Caption, "Digits");
  m.Click("ModeFixPointBox", true);
  EXPECT_TRUE(m.PageVisible("FixFormulaSheet"));
  // The label changes with the box, because the digits meant there are now those after the device
  // formula.
  EXPECT_EQ(m.C("Label12").Caption, "Fixdigits");
  m.GetData();
  EXPECT_EQ(c.Data.Status.Mode & 0x8000, 0x8000);
}



TEST_F(ModelFixture, GridEditsGoThroughThePromptAndTheRowMovesOn) {
  T_Channel& c = Add(0x2, 0);
  c.Data.Calc.Calibration = {2, 0, 0, 1};  // physical = 2 * digits
  c.Data.Additional = "A=000A,0014,\nB=0001,";
  Load(c);
  std::vector<std::string> prompts;
  std::string answer = "30";
  // Takes the place of the prompt window: it notes the caption, types the answer and confirms.
  SetAddValueWindow([&](TAddValuePrompt& p) {
    prompts.push_back(p.Caption);
    p.Text = answer;
    return true;
  });
  // Grid rows count from 1, array entries from 0, so row 1 is the first value.
  m.GridDblClick(1);
  EXPECT_EQ(prompts, std::vector<std::string>{"Change additional value 1"});
  m.GridDblClick(3);
  // The prompt takes physical values: 30 at 2 per digit is stored as 15. Rows 1 and 3 were
  // changed, 20 between them was not.
  EXPECT_EQ(m.AdditionalArray, (std::vector<std::int64_t>{15, 20, 15}));
  // After the last row the selection moves up one row.
  EXPECT_FALSE(m.GridGoDown);
  EXPECT_EQ(m.AdditionalRow, 2);
  // The control counts its rows from 0, so row 2 of the model is index 1.
  EXPECT_EQ(m.C("AdditionalGrid").ItemIndex, 1);
  // Entering the page again walks downwards.
  m.PageChanged("AdditionalSheet");
  EXPECT_TRUE(m.GridGoDown);
  m.GetData();
  // 15 is written back as 000F, and names and line break of the text stay as they were.
  EXPECT_EQ(c.Data.Additional.str(), "A=000F,0014,\nB=000F,");
  EXPECT_EQ(std::get<1>(services.Posted.back()), 1000);
  // The callback refers to locals of this test and has to be removed before they go.
  SetAddValueWindow({});
}



TEST_F(ModelFixture, SpecialDigitalBordersShowTheirDigits) {
  // The special digital channel reads its input from here: M2 = 0 is the index of this first
  // channel, whose 12 bits give 4095 as 100 %.
  T_Channel& in = Add(0x2, 0, 0, "in");
  in.Data.Status.Resolution = 12;
  T_Channel& d = Add(0x1, 0x2000);
  // The two borders are kept as percentages, 50 in M1 and 10 in O1. The halves 2047.5 and 409.5
  // are rounded up in the labels.
  d.Data.TempCorrection.M1 = 50;
  d.Data.TempCorrection.O1 = 10;
  d.Data.TempCorrection.M2 = 0;
  Load(d);
  EXPECT_EQ(m.C("sdInputChannelLabel").Caption, "T1000722");
  EXPECT_EQ(m.C("Label104").Caption, "<-> 2048 Digits");  // 50 % of 4095
  EXPECT_EQ(m.C("Label105").Caption, "<-> 410 Digits");   // 10 % of 4095
  // Only the label follows while typing. The record gets the percentage, not the digits, when it
  // is stored.
  m.EditText("SpezialDigitalUpperBorderEdit", "100");
  EXPECT_EQ(m.C("Label105").Caption, "<-> 4095 Digits");
  m.GetData();
  EXPECT_EQ(d.Data.TempCorrection.M1, 50);
  EXPECT_EQ(d.Data.TempCorrection.O1, 100);
  EXPECT_EQ(d.Data.TempCorrection.M2, 0);
}

TEST_F(ModelFixture, ColourChoiceReportsOnlyANewColour) {
  T_Channel& c = Add(0x2, 0);
  // The bytes run from red in the lowest to blue in the highest, so 0x0000FF is red.
  c.Data.Diverse.Farbe = 0x0000FF;
  Load(c);
  std::int32_t offered = -1;
  m.AskColour = [&](std::int32_t& colour) {
    offered = colour;
    // Confirming the dialog is not enough for a report; the colour has to differ from the one
    // offered.
    return true;  // confirmed unchanged
  };
  m.Press("ColorPanel");
  EXPECT_EQ(offered, 0xFF);
  EXPECT_TRUE(services.Posted.empty());
  m.AskColour = [](std::int32_t& colour) {
    colour = 0xFF0000;  // blue
    return true;
  };
  m.Press("ColorPanel");
  EXPECT_EQ(services.Posted.size(), 1u);
  // The new colour reaches the record when the fields are stored.
  m.GetData();
  EXPECT_EQ(c.Data.Diverse.Farbe, 0xFF0000);
}

TEST_F(FixFixture, TheColumnsShowVoltsDigitsAndPhysicalValues) {
  // 16 bits, offset 30000: the high end 65535 + 30000 leaves the range; the
  // input stays usable up to 65535 - 30000 = 35535 digits, 35535 * 5 V /
  // 65535 = 2.7111 V. The picture "##.####" writes the point as "," and
  // keeps its four places; the step text loses trailing zeros down to three
  // characters.
  T_Channel& c = Fix(1, 1, 30000, 16);
  c.Data.Name.Dimension = "bar";
  Load(c);
  EXPECT_EQ(m.C("Label52").Caption, "Physical value [bar]");
  EXPECT_EQ(m.C("Label69").Caption, "Digits");
  EXPECT_EQ(m.C("MaxInputDigitLabel").Caption, "65535");
  EXPECT_EQ(m.C("DigRangeLabel").Caption, "0..65535");
  EXPECT_EQ(m.C("MaxInputVoltLabel").Caption, "5,0000");
  EXPECT_EQ(m.C("MinInputVoltLabel").Caption, "0,0000");
  EXPECT_EQ(m.C("StepLabel2").Caption, "65535 * 1 / 1 = ");
  // One digit is worth 1 bar under the identity. Trailing zeros go, but three characters stay, so
  // it reads 1,0 and not 1.
  EXPECT_EQ(m.C("FixStepLabel").Caption, "1,0 bar");
  // Texts are compared with the program's own conversion, so the test does not depend on the
  // channel's display format.
  const auto phys = [&](std::int64_t d) { return Trim(GetChannelValueOfDigitsAsString(&c, d)); };
  // Low end inside: the Min column stays hidden and repeats the first.
  EXPECT_EQ(m.C("PhysLabel1").Caption, phys(30000));
  // The end of the range is 65535 here, because the channel has no signed data type. 30000
  // therefore stays black, and only the high end turns red.
  EXPECT_FALSE(m.C("PhysLabel1").Red);
  EXPECT_EQ(m.C("FixDigitLabel4").Caption, "30000");
  EXPECT_EQ(m.C("PhysLabel4").Caption, phys(30000));
  for (const char* n : {"FixDigitLabel4", "PhysLabel4", "RangeMinInputDigitLabel", "RangeMinInputVoltLabel"})
    EXPECT_FALSE(m.C(n).Visible) << n;
  // High end outside: red, and the Max column shows where the range ends.
  EXPECT_EQ(m.C("PhysLabel3").Caption, phys(95535));
  EXPECT_TRUE(m.C("PhysLabel3").Red);
  EXPECT_EQ(m.C("RangeMaxInputDigitLabel").Caption, "35535");
  EXPECT_EQ(m.C("RangeMaxInputVoltLabel").Caption, "2,7111");
  EXPECT_EQ(m.C("FixDigitLabel5").Caption, "65535");
  EXPECT_EQ(m.C("PhysLabel5").Caption, phys(65535));
  for (const char* n : {"FixDigitLabel5", "PhysLabel5", "RangeMaxInputDigitLabel", "RangeMaxInputVoltLabel",
                        "MaxInputVoltLabel", "Label42"})
    EXPECT_TRUE(m.C(n).Visible) << n;
  // A CAN channel has no volts; its digits column has the next text.
  T_Channel& can = Add(0x4, 0x8002, 0x8000);
  // Same width and same formula as above, so the range ends at the same digit and the differences
  // come from the channel kind.
  can.Data.Status.Resolution = 16;
  can.Data.FixFormula = {1, 1, 30000, 1, 1, 30000, true, false};
  Load(can);
  EXPECT_EQ(m.C("Label69").Caption, "CAN digits");
  for (const char* n : {"MaxInputVoltLabel", "CurInputVoltLabel", "MinInputVoltLabel", "Label42", "RangeMaxInputVoltLabel"})
    EXPECT_FALSE(m.C(n).Visible) << n;
  // The end of the range in digits is still shown; just its voltage has no meaning for a CAN
  // channel.
  EXPECT_TRUE(m.C("RangeMaxInputDigitLabel").Visible);
}

TEST_F(FixFixture, TheCalibrationCopyEditsTheAnalysePagesFormula) {
  T_Channel& c = Fix(1, 1, 0);
  c.Data.Name.Dimension = "V";
  Load(c);
  EXPECT_TRUE(m.C("FixNewFormulaPanel").Visible);
  // The fixpoint page carries a copy of both formula forms, and the panel shown is the one of the
  // form in use.
  EXPECT_FALSE(m.C("FixOldFormulaPanel").Visible);
  EXPECT_EQ(m.C("FixMultiplicatorEdit").Text, m.C("MultiplicatorEdit").Text);
  // Cleared so that the next check counts the reports of one edit. An edit on the copy must not
  // report a second time when it is passed on to the original field.
  services.Posted.clear();
  m.EditText("FixMultiplicatorEdit", "2.5");
  EXPECT_EQ(services.Posted.size(), 1u);
  EXPECT_EQ(m.C("MultiplicatorEdit").Text, "2.5");
  // The quotient is compared, not M1 by itself, so it does not matter how the factor is split
  // between M1 and D2.
  EXPECT_FLOAT_EQ(c.Data.Calc.Calibration.M1 / c.Data.Calc.Calibration.D2, 2.5f);
  EXPECT_EQ(m.C("FixStepLabel").Caption, "2,5 V");
  m.EditText("FixAnaOffSetEdit", "-4");
  EXPECT_EQ(m.C("OffSetEdit").Text, "-4");
  EXPECT_FLOAT_EQ(c.Data.Calc.Calibration.M2 / c.Data.Calc.Calibration.D2, -4.0f);
  // The old form: (digits - offset) * multiplier / divisor.
  m.EditText("FixNennerEdit", "8");
  // Typing into a field of the old form switches the whole editor to that form, without the
  // button.
  EXPECT_TRUE(m.OldFormulaMode);
  EXPECT_EQ(m.C("NennerEdit").Text, "8");
  EXPECT_EQ(c.Data.Calc.Divi, 8);
  m.GetData();
  // Storing must take the divisor from the old form's fields and not replace it with one derived
  // from the multiplicator.
  EXPECT_EQ(c.Data.Calc.Divi, 8);
}


}  // namespace ChannelSettModelTestFile
