// The channel editor's multiplex group of a multiplexed CAN input (position
// and value of the multiplexer byte, the SID byte before it, the marks in
// the CAN message layout read back through its byte captions) and the
// trigger threshold group of an event that triggers on another channel.
// Expected words are worked out by hand from the bit layout of P3 and P2.
#include <gtest/gtest.h>

#include <algorithm>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelSettModel.h"
#include "editors/channel/IniFieldSheet.h"
#include "editors/interface/CanLayout.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/Setting.h"
#include "tests/settings/LogCapture.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

namespace MuxTriggerTestFile {

// Joins the channel editor's model to a real CAN layout through the same callbacks the widgets
// would use, so that marks written by the model can be read back as byte captions. Texts passed to
// ShowMessage are collected in messages.
struct MuxFixture : ::testing::Test {
  testsupport::TempHome home;
  TestSettingsServices services;
  TBasicLogger logger{nullptr, 1, false};
  TChannelSettModel m;
  TCanLayout layout;
  std::vector<std::string> messages;

  void SetUp() override {
    // The sheet inis live outside the fixture, so they are reset before and after each test to
    // keep one test from seeing another's state.
    ResetSheetInis();
    // Gives the logger an empty channel list, which Add then extends. Add dereferences
    // logger.Channels(), so this has to come first.
    logger.Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
    logger.Setting.LoggerSetting.SamplingRate = 1000;
    logger.Setting.LoggerSetting.Comm.Adresse = 1;
    logger.SetLoggerName("Box");
    m.ShowMessage = [this](const std::string& t) { messages.push_back(t); };
    m.PostCalcError = [] {};
    // The CAN sub-frame's state, as the frame widget binds it.
    m.CanFrameSetData = [this](const TSetting& s, T_Channel* c) { layout.SetData(s, c); };
    m.CanFrameGetData = [this](TLoggerChannel& r) { layout.GetData(r); };
    m.CanByteCaption = [this](int tag) { return layout.Caption(tag); };
    m.SetCanByteMark = [this](int tag, const std::string& mark) { layout.SetByteMark(tag, mark); };
    // Exactly one of the two identifier fields is visible, chosen by the layout's extended flag,
    // and the text goes into that one only.
    m.CanFrameIds = [this] {
      TCanIdFields ids;
      ids.LongVisible = layout.ExtendedId();
      ids.ShortVisible = !layout.ExtendedId();
      (ids.LongVisible ? ids.LongText : ids.ShortText) = layout.IdText();
      return ids;
    };
    // Comes after the callbacks are bound, so Init and every later SetData find them in place.
    m.Init();
    m.MainSampling = 1000;
  }
  void TearDown() override { ResetSheetInis(); }

  // Appends a channel and returns it for further setup. Tests keep these references while adding
  // more channels, which relies on the list leaving existing objects where they are when it grows.
  T_Channel& Add(std::int32_t typ, std::int32_t sub, std::int32_t mode = 0, const std::string& name = "ch") {
    T_Channels& chs = *logger.Channels();
    chs.SetLength(chs.Count() + 1);
    T_Channel& c = *chs.GetObject(chs.Count() - 1);
    // Has to come before the assignments below, which would otherwise be cleared again.
    ClearChannel(c, 1000);
    c.Data.Status.Typ = typ;
    c.Data.Status.SubTyp = sub;
    c.Data.Status.Mode = mode;
    c.Data.Status.Sampling = 1000;
    c.Data.Status.Resolution = 16;
    c.Data.Calc.Calibration = {1, 0, 0, 1};
    // Derives the integer form from the calibration set just above. A test that changes the
    // calibration later and needs both forms to agree must repeat this call.
    CalibrationToMultiDivi(c.Data, false);
    c.Data.Name.Name = name;
    return c;
  }
  // Byte captions 0..7 of the CAN layout.
  std::vector<std::string> Captions() const {
    std::vector<std::string> v;
    for (int t = 1; t <= 8; ++t) v.push_back(layout.Caption(t));
    return v;
  }
  // The value field shown (-1: none, or the group is hidden).
  int VisibleMux() const {
    std::string f;
    return m.C("MuxGroup").Visible && m.FindVisibleMuxEdit(f) ? f.back() - '0' : -1;
  }
  int VisibleSid() const {
    std::string f;
    return m.C("MuxGroup").Visible && m.FindVisibleSidEdit(f) ? f.back() - '0' : -1;
  }
  // Counts by the second tuple element alone; the message number and the last parameter are not
  // looked at.
  std::size_t Posted(int code) const {
    return static_cast<std::size_t>(std::count_if(services.Posted.begin(), services.Posted.end(),
                                                  [code](const auto& p) { return std::get<1>(p) == code; }));
  }
};

TEST_F(MuxFixture, LoadingPlacesMultiplexerAndSidBytes) {
  // P3 holds the position in bits 4-7, the value in bits 8-15 and in SID mode the SID in bits
  // 16-23. So 0x12530 is position 3, value 0x25, SID 0x01, and 0x7F52 is position 5, value 0x7F =
  // 127. In mux and sid, -1 stands for no field shown.
  const struct Row {
    const char* what;
    std::int32_t typ, sub, mode, p3;
    bool shown;
    int mux, sid;
    const char* muxText;
    const char* sidText;
    const char* picture;
  } rows[] = {
      // SID mode: position 3, value 0x25 in hexadecimal, SID 0x01 at byte 2.
      {"SID mode 0x12530", ChTypCanIn, 0x2000, 0x2000, 0x12530, true, 3, 2, "25", "01", "KK"},
      // Position 0 in SID mode: the multiplexer goes to byte 1, the SID to 0.
      {"SID mode at 0", ChTypCanIn, 0x2000, 0x2000, 0x0AB05, true, 1, 0, "AB", "00", "KK"},
      // Plain multiplexing: decimal value, no SID.
      {"mux at 5 value 127", ChTypCanIn, 0x400, 0x400, 0x7F52, true, 5, -1, "127", "", "999"},
      {"may be multiplexed but is not", ChTypCanIn, 0x400, 0, 0x7F52, false, -1, -1, "", "", "999"},
      {"CAN out", ChTypCanOut, 0x400, 0x400, 0x7F52, false, -1, -1, "", "", ""},
      {"CAN in that cannot be multiplexed", ChTypCanIn, 0, 0x400, 0x7F52, false, -1, -1, "", "", ""},
  };
  // All rows go through the same model and layout, so each load must also remove the marks of the
  // one before. The fourth row proves it: byte 5 was "MUX" in the third and has to read "5" again.
  for (const Row& r : rows) {
    T_Channel& c = Add(r.typ, r.sub, r.mode);
    c.Data.Params.P3 = r.p3;
    m.SetData(&logger, &c, false);
    EXPECT_EQ(m.C("MuxGroup").Visible, r.shown) << r.what;
    EXPECT_EQ(VisibleMux(), r.mux) << r.what;
    EXPECT_EQ(VisibleSid(), r.sid) << r.what;
    if (r.mux >= 0) {
      EXPECT_EQ(m.C("MuxValueEdit" + std::to_string(r.mux)).Text, r.muxText) << r.what;
    }
    if (r.sid >= 0) {
      EXPECT_EQ(m.C("SIDValueEdit" + std::to_string(r.sid)).Text, r.sidText) << r.what;
    }
    // The picture is read from field 0 even where the multiplexer sits elsewhere, so it must be
    // set on the fields regardless of position. SID mode uses the two-place "KK", plain
    // multiplexing the three-place "999".
    if (r.shown) {
      EXPECT_EQ(m.C("MuxValueEdit0").Picture, r.picture) << r.what;
    }
    // An unmarked byte shows its own number, so this loop finds missing marks as well as marks
    // left in the wrong place.
    for (int i = 0; i < 8; ++i) {
      std::string want = std::to_string(i);
      if (i == r.mux) want = "MUX";
      if (i == r.sid) want = "SID";
      EXPECT_EQ(layout.Caption(i + 1), want) << r.what << " byte " << i;
    }
  }
  // Loading alone must not report a change to the main window.
  EXPECT_EQ(Posted(1000), 0u);
}

TEST_F(MuxFixture, WritingBackTakesPositionValueAndSid) {
  // SID mode unchanged: the same word comes back.
  T_Channel& sid = Add(ChTypCanIn, 0x2000, 0x2000);
  // Position 3, value 0x25, SID 0x01. Nothing is edited before the first GetData, so the word has
  // to be put together again from the fields alone.
  sid.Data.Params.P3 = 0x12530;
  m.SetData(&logger, &sid, false);
  m.GetData(sid);
  EXPECT_EQ(sid.Data.Params.P3, 0x12530);
  // A new SID value fills bits 16-31.
  m.EditText("SIDValueEdit2", "AB");
  m.EditText("MuxValueEdit3", "0F");
  m.GetData(sid);
  // SID 0xAB in bits 16-23, value 0x0F in bits 8-15, position 3 in bits 4-7 and the low four bits
  // still 0.
  EXPECT_EQ(sid.Data.Params.P3, 0xAB0F30);

  // Plain: port 2 stays, position 4, value 200 = 0xC8.
  T_Channel& plain = Add(ChTypCanIn, 0x400, 0x400);
  plain.Data.Params.P3 = 0x7F52;
  m.SetData(&logger, &plain, false);
  // A byte is clicked with its negated number as tag, so -4 is byte 4. The click has to come first
  // because it moves the multiplexer to the field that is edited next.
  m.TntLabel1Click(-4);
  m.EditText("MuxValueEdit4", "200");
  m.GetData(plain);
  // 200 = 0xC8 goes to bits 8-15 and position 4 to bits 4-7. The 2 in the low four bits was in the
  // word before and is kept.
  EXPECT_EQ(plain.Data.Params.P3, 0xC842);
  EXPECT_EQ(plain.Data.Status.Mode & 0x400, 0x400);

  // Not multiplexed: P3 as read.
  T_Channel& none = Add(ChTypCanIn, 0x400, 0);
  // Uses all 32 bits, so taking the word apart into position and value and rebuilding it would
  // show. Without the mode bit P3 must not be touched.
  none.Data.Params.P3 = 0x12345671;
  m.SetData(&logger, &none, false);
  m.GetData(none);
  EXPECT_EQ(none.Data.Params.P3, 0x12345671);
}

TEST_F(MuxFixture, ClickingAByteMovesTheMultiplexerUnlessItCarriesData) {
  // The value lies in bytes 0 and 1 (16 bits from bit 0).
  T_Channel& c = Add(ChTypCanIn, 0x400, 0x400);
  // The low byte is the start bit 0 and the next byte the length 0x10 = 16 bits, which fills bytes
  // 0 and 1. The layout marks them "Lo" and "Hi".
  c.Data.Params.P2 = 0x1000;
  c.Data.Params.P3 = 0x0530;  // multiplexer at byte 3, value 5
  m.SetData(&logger, &c, false);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Lo", "Hi", "2", "MUX", "4", "5", "6", "7"}));
  // Drops whatever was posted so far, so that the counts below belong to the clicks alone.
  services.Posted.clear();
  // Bytes 0 and 1 carry the value and byte 3 is the multiplexer itself. All three count as taken:
  // each click gives the message once, moves nothing and posts nothing.
  for (int tag : {0, -1, -3}) {
    m.TntLabel1Click(tag);
    EXPECT_EQ(messages.size(), 1u) << tag;
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "A recorded byte can not be used as multiplex byte!");
    messages.clear();
    EXPECT_EQ(VisibleMux(), 3) << tag;
    EXPECT_EQ(Posted(1000), 0u) << tag;
  }
  // Byte 6 is free, so the multiplexer moves there with its value 5, byte 3 gets its number back,
  // and exactly one change is posted.
  m.TntLabel1Click(-6);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(VisibleMux(), 6);
  EXPECT_EQ(m.C("MuxValueEdit6").Text, "5");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Lo", "Hi", "2", "3", "4", "5", "MUX", "7"}));
  EXPECT_EQ(Posted(1000), 1u);
}

TEST_F(MuxFixture, InSidModeAnyFreeByteKeepsTheMultiplexerAtByteOne) {
  T_Channel& c = Add(ChTypCanIn, 0x2000, 0x2000);
  c.Data.Params.P3 = 0x12530;
  m.SetData(&logger, &c, false);
  // Byte 6 is clicked, but in SID mode the result is the fixed pair of SID at byte 0 and
  // multiplexer at byte 1. Both values move along from bytes 2 and 3.
  m.TntLabel1Click(-6);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(VisibleMux(), 1);
  EXPECT_EQ(VisibleSid(), 0);
  EXPECT_EQ(m.C("MuxValueEdit1").Text, "25");
  EXPECT_EQ(m.C("SIDValueEdit0").Text, "01");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"SID", "MUX", "2", "3", "4", "5", "6", "7"}));
  m.GetData(c);
  // Only the position in bits 4-7 differs from the loaded 0x12530: it is now 1 instead of 3. Value
  // 0x25 and SID 0x01 are kept.
  EXPECT_EQ(c.Data.Params.P3, 0x12510);
}

TEST_F(MuxFixture, TheMultiplexBoxSwitchesTheGroup) {
  // Ticking on a plain CAN input: written, reloaded, shown at P3's position;
  // a layout starting at bit 0 is dropped (P2 low byte 0), one at bit 16 kept.
  const struct {
    // Both layouts are 16 bits long, from bit 0 and from bit 16. Only the first is expected to be
    // cleared when multiplexing is switched on.
    std::int32_t p2, wantP2;
  } rows[] = {{0x1000, 0}, {0x1010, 0x1010}};
  for (const auto& r : rows) {
    T_Channel& c = Add(ChTypCanIn, 0x400, 0);
    c.Data.Params.P1 = 0x100;
    c.Data.Params.P2 = r.p2;
    // Position 4 and value 9. The word is there before multiplexing is switched on, and ticking
    // the box makes the group show it.
    c.Data.Params.P3 = 0x0940;
    m.SetData(&logger, &c, false);
    EXPECT_FALSE(m.C("MuxGroup").Visible);
    // Box 11 stands for mode bit 10, which is 0x400. The click writes straight into the loaded
    // channel, so the record is checked below without a GetData.
    m.Click("ModeBox11", true);
    EXPECT_EQ(c.Data.Status.Mode & 0x400, 0x400);
    EXPECT_EQ(c.Data.Params.P2, r.wantP2);
    EXPECT_TRUE(m.C("MuxGroup").Visible);
    EXPECT_EQ(VisibleMux(), 4);
    EXPECT_EQ(m.C("MuxValueEdit4").Text, "9");
    EXPECT_EQ(layout.Caption(5), "MUX");
    // Unticking clears the marks and hides the group.
    m.Click("ModeBox11", false);
    EXPECT_EQ(c.Data.Status.Mode & 0x400, 0);
    EXPECT_FALSE(m.C("MuxGroup").Visible);
    // Byte 4 has the tag 5 and shows its own number again once the mark is gone.
    EXPECT_EQ(layout.Caption(5), "4");
  }
}

TEST_F(MuxFixture, TheMaskBoxRefillsTheSubFrameAndTheMarksStay) {
  // SubTyp 0x500 allows both multiplexing (0x400) and the mask (0x100), while Mode switches on
  // only the first. The mask therefore starts hidden.
  T_Channel& c = Add(ChTypCanIn, 0x500, 0x400);
  c.Data.Params.P3 = 0x0320;
  c.Data.Calc.MaskValue = 0x00F0;
  m.SetData(&logger, &c, false);
  EXPECT_FALSE(layout.MaskVisible());
  services.Posted.clear();
  // Box 9 stands for mode bit 8, which is 0x100. Switching it refills the CAN layout, and the
  // multiplexer mark has to be there again afterwards: P3 = 0x0320 puts it at byte 2, which has
  // the tag 3.
  m.Click("ModeBox9", true);
  EXPECT_EQ(c.Data.Status.Mode & 0x100, 0x100);
  EXPECT_TRUE(layout.MaskVisible());
  // The mask is shown in hexadecimal with its leading zeros, four digits for this 16-bit channel.
  EXPECT_EQ(layout.MaskText(), "00F0");
  EXPECT_EQ(layout.Caption(3), "MUX");
  EXPECT_EQ(Posted(1000), 1u);
}

TEST_F(MuxFixture, TheIdentifierCopiesFollowTheSubFrame) {
  T_Channel& c = Add(ChTypCanIn, 0x400, 0x400);
  // Shown in hexadecimal, so 0x123 reads "123". The identifier is not an extended one, so the
  // short copy is visible and the long one hidden.
  c.Data.Params.P1 = 0x123;
  m.SetData(&logger, &c, false);
  EXPECT_EQ(m.C("MuxIDFeld").Text, "123");
  EXPECT_TRUE(m.C("MuxIDFeld").Visible);
  EXPECT_FALSE(m.C("MuxIdFeldLong").Visible);
  // The layout's text is changed first because the CanFrameIds callback reads it from there. The
  // next call then tells the model of the change, as the sub-frame would.
  layout.SetIdText("456");
  m.CanIdChanged("456");
  EXPECT_EQ(m.C("MuxIDFeld").Text, "456");
}

// Adds an event that triggers on another channel. ref is the first channel of the list and ev the
// second, and ev names ref by its index in P3.
struct TriggerFixture : MuxFixture {
  // Reference channel 0: value = -digits + 64300.5, so 0xFFFF digits mean
  // -1234.5; format 6.1.
  T_Channel* ref = nullptr;
  T_Channel* ev = nullptr;
  void SetUp() override {
    // Has to run first: it creates the channel list that Add extends and binds the model's
    // callbacks.
    MuxFixture::SetUp();
    ref = &Add(ChTypAnalog, 0, 0, "Ref");
    // 0xFFFF = 65535 digits give -65535 + 64300.5 = -1234.5. The slope is negative, so the lowest
    // value belongs to the highest digits and needs room for a sign.
    ref->Data.Calc.Calibration = {-1, 64300.5f, 0, 1};
    CalibrationToMultiDivi(ref->Data, false);
    ref->Data.Format.Format.Pre = 6;
    ref->Data.Format.Format.Post = 1;
    ev = &Add(ChTypEvent, 0x800, 0, "Trig");
    // Index 0, which is ref. Loading the event looks up the format and the calibration for the
    // threshold there.
    ev->Data.Params.P3 = 0;
  }
};

TEST_F(TriggerFixture, TheReferenceFormatIsWidenedSoTheThresholdFits) {
  // Pre is the whole width and Post the decimals, so with decimals Pre - Post - 1 places are left
  // before the point. The third and fourth rows reach 65535 + 34464 = 99999 at full digits, and
  // the last one is 0.5 throughout because its slope is 0.
  const struct {
    float m1, m2;
    std::uint8_t pre, post, wantPre;
  } rows[] = {
      {-1, 64300.5f, 6, 1, 7},   // -1234.5: 4 digits + sign = 5; 6-1-1 = 4 < 5 -> 5+1+1
      {-1, 64300.5f, 9, 2, 9},   // 9-2-1 = 6 >= 5: as it is
      {1, 34464, 3, 0, 5},       // 99999: 5 digits, no decimals -> 5
      {1, 34464, 5, 0, 5},       // fits already
      {0, 0.5f, 0, 0, 1},        // below 1: one digit
  };
  for (const auto& r : rows) {
    ref->Data.Calc.Calibration = {r.m1, r.m2, 0, 1};
    ref->Data.Format.Format.Pre = r.pre;
    ref->Data.Format.Format.Post = r.post;
    // Loading the event writes into the record of the other channel, ref. The width may only grow:
    // the second row has 6 places where 5 are needed and stays at 9.
    m.SetData(&logger, ev, false);
    EXPECT_EQ(ref->Data.Format.Format.Pre, r.wantPre) << r.m1 << " " << r.m2 << " " << int(r.pre);
    EXPECT_EQ(ref->Data.Format.Format.Post, r.post);
  }
}

TEST_F(TriggerFixture, ConditionAndThresholdLoadAndStore) {
  // The condition sits in bits 24-31, so this is condition 1, the second entry of the list.
  ev->Data.Params.P2 = 0x01000000;
  // The threshold is stored in digits and shown as a value: -64000 + 64300.5 = 300.5.
  ev->Data.Params.MinAlarm = 64000;  // 300.5
  m.SetData(&logger, ev, false);
  EXPECT_TRUE(m.C("TriggerThresholdBox").Visible);
  EXPECT_FALSE(m.C("TeleSheet").Visible);
  EXPECT_EQ(m.C("TriggerWhenBox").ItemIndex, 1);
  EXPECT_EQ(m.C("TriggerThresholdValueEdit").Text, "300.5");
  EXPECT_TRUE(m.C("TriggerThresholdValueEdit").Enabled);
  EXPECT_FALSE(m.C("TriggerThresholdValueEdit").Picture.empty());
  // The input length follows the picture, so a wider reference format also lets longer thresholds
  // be typed.
  EXPECT_EQ(m.C("TriggerThresholdValueEdit").MaxLength, static_cast<int>(m.C("TriggerThresholdValueEdit").Picture.size()));
  m.Select("TriggerWhenBox", 0);
  m.EditText("TriggerThresholdValueEdit", "-100.5");
  m.GetData(*ev);
  EXPECT_EQ(ev->Data.Params.P2, 0);
  // The value is turned back into digits through the reference: 64300.5 + 100.5 = 64401.
  EXPECT_EQ(ev->Data.Params.MinAlarm, 64401);
  // A second GetData on the same loaded channel must take the new choice; the model is not loaded
  // again in between.
  m.Select("TriggerWhenBox", 4);
  m.GetData(*ev);
  EXPECT_EQ(ev->Data.Params.P2, 0x04000000);
}

TEST_F(TriggerFixture, ChangeConditionsDisableTheThreshold) {
  const struct {
    std::uint32_t cond;
    int index;
    bool enabled;
  } rows[] = {{0, 0, true}, {1, 1, true}, {2, 2, false}, {3, 3, false}, {4, 4, true}};
  for (const auto& r : rows) {
    // Puts the condition into the top byte. The shift is done unsigned and the result converted to
    // the signed field afterwards.
    ev->Data.Params.P2 = static_cast<std::int32_t>(r.cond << 24);
    m.SetData(&logger, ev, false);
    EXPECT_EQ(m.C("TriggerWhenBox").ItemIndex, r.index) << r.cond;
    EXPECT_EQ(m.C("TriggerThresholdValueEdit").Enabled, r.enabled) << r.cond;
  }
  // "value @ change" chosen again from the list enables the field;
  // "value changes" disables it.
  m.Select("TriggerWhenBox", 3);
  EXPECT_TRUE(m.C("TriggerThresholdValueEdit").Enabled);
  m.Select("TriggerWhenBox", 2);
  EXPECT_FALSE(m.C("TriggerThresholdValueEdit").Enabled);
}

TEST_F(TriggerFixture, AStoredConditionTheListLacksIsKept) {
  // Condition 7 has no entry in the list, so the box shows no selection. GetData must then leave
  // the stored word alone and not write the index -1 into it.
  ev->Data.Params.P2 = 0x07000000;
  ev->Data.Params.MinAlarm = 64000;
  m.SetData(&logger, ev, false);
  EXPECT_EQ(m.C("TriggerWhenBox").ItemIndex, -1);
  m.GetData(*ev);
  EXPECT_EQ(ev->Data.Params.P2, 0x07000000);
  EXPECT_EQ(ev->Data.Params.MinAlarm, 64000);
}

TEST_F(TriggerFixture, ABadReferenceLogsAndKeepsConditionAndThreshold) {
  // Created before the load, which is when the warning is written.
  LogCapture log;
  // The list holds only the channels 0 and 1, so index 7 points to no channel.
  ev->Data.Params.P3 = 7;
  // The low byte is set as well, to show that the whole word survives and not only the condition
  // in the top byte.
  ev->Data.Params.P2 = 0x01000055;
  ev->Data.Params.MinAlarm = 1234;
  const std::uint8_t pre = ref->Data.Format.Format.Pre;
  m.SetData(&logger, ev, false);
  EXPECT_TRUE(m.C("TriggerThresholdBox").Visible);
  EXPECT_EQ(ref->Data.Format.Format.Pre, pre);
  int warned = 0;
  // Adds 1 for each matching line, so a warning written twice would fail as well as a missing one.
  for (const std::string& l : log.Lines())
    warned += l.find("Channel Trig of device Box has a bad channel reference in P3!") != std::string::npos;
  EXPECT_EQ(warned, 1);
  // Without a reference the threshold cannot be converted between digits and value, so writing
  // back must leave condition and threshold as they were loaded.
  m.GetData(*ev);
  EXPECT_EQ(ev->Data.Params.P2, 0x01000055);
  EXPECT_EQ(ev->Data.Params.MinAlarm, 1234);
}

TEST_F(TriggerFixture, OtherEventsHaveNoTriggerGroup) {
  ev->Data.Status.SubTyp = 0x100;
  m.SetData(&logger, ev, false);
  EXPECT_FALSE(m.C("TriggerThresholdBox").Visible);
}

// Loading and writing back without an edit keeps every field of a channel
// of each special kind (the trigger's P2 holds only its condition).
TEST_F(MuxFixture, SpecialChannelsComeBackUnchanged) {
  // The output channel below uses the LED line, so the logger gets one with 4 LEDs.
  logger.Setting.LoggerSetting.LEDLine = {};
  logger.Setting.LoggerSetting.LEDLine.GotLEDLine = true;
  logger.Setting.LoggerSetting.LEDLine.LEDCount = 4;
  logger.Setting.LoggerSetting.LEDLine.UsableLEDColors = 7;
  logger.Setting.LoggerSetting.LEDLine.MaxSecondChSteps = 8;
  logger.Setting.LoggerSetting.Display.AlarmFlashRecs.resize(4);
  // These two plain channels take the indexes 0 and 1. The trigger's P3 = 0 therefore finds a
  // valid reference.
  Add(ChTypAnalog, 0, 0, "Rpm");
  Add(ChTypAnalog, 0, 0, "Gear");
  T_Channel& sid = Add(ChTypCanIn, 0x2000, 0x2040, "Sid");
  sid.Data.Params.P1 = 0x123;
  sid.Data.Params.P2 = 0x1010;
  // Like the word 0x12530 of the other tests, but with 1 in the low four bits, which must come
  // back along with position, value and SID.
  sid.Data.Params.P3 = 0x12531;
  T_Channel& plain = Add(ChTypCanIn, 0x400, 0x440, "Mux");
  plain.Data.Params.P1 = 0x124;
  // 8 bits from bit 0, so the value takes byte 0 only and the multiplexer at byte 5 does not
  // collide with it.
  plain.Data.Params.P2 = 0x0800;
  plain.Data.Params.P3 = 0x7F52;
  T_Channel& trig = Add(ChTypEvent, 0x800, 0x40, "Trig");
  trig.Data.Params.P2 = 0x03000000;
  trig.Data.Params.P3 = 0;
  trig.Data.Params.MinAlarm = 1234;
  T_Channel& led = Add(ChTypOutput, 0, 0x40, "Shift");
  led.Data.LEDUsage.GotLEDUsage = true;
  led.Data.LEDUsage.MaxColumn = 2;
  led.Data.LEDUsage.ColorPattern = {0x1234, 0x4321, 0x7, 0x70};
  // Gives each entry its own number, 0 to 10 in the first column and 100 to 110 in the second, so
  // swapped columns or shifted entries would show in the comparison.
  for (int c = 0; c < 2; ++c)
    for (int f = 0; f <= 10; ++f) led.Data.LEDUsage.ColumnArray[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] = 100 * c + f;
  led.Data.Params.P3 = 0x10000;
  T_Channel& alarm = Add(ChTypAlarm, 0, 0x40, "Alarm");
  alarm.Data.Params.P1 = 0x21F43085;
  alarm.Data.Params.P2 = 0x00040064;
  alarm.Data.Params.P3 = 0x00020001;
  alarm.Data.Params.MinAlarm = 100;
  alarm.Data.Params.MaxAlarm = 2000;
  alarm.Data.Name.SensorInfo = "Shift up";
  // Numbers the channels once the list is complete; a channel added later would not be covered.
  logger.Channels()->NumberChannels();
  for (T_Channel* c : {&sid, &plain, &trig, &led, &alarm}) {
    m.SetData(&logger, c, false);
    // Copied after the load and before the write-back, so the comparison shows just what GetData
    // does to the record.
    const TLoggerChannel want = c->Data;
    m.GetData(*c);
    const std::string what = c->Data.Name.Name.str();
    // Compares the records as a whole. The single checks below name the field that differs when
    // something does, and what tells which channel it was.
    EXPECT_FALSE(ChannelRecordsDiffer(c->Data, want)) << what;
    EXPECT_EQ(c->Data.Params.P1, want.Params.P1) << what;
    EXPECT_EQ(c->Data.Params.P2, want.Params.P2) << what;
    EXPECT_EQ(c->Data.Params.P3, want.Params.P3) << what;
    EXPECT_EQ(c->Data.Params.MinAlarm, want.Params.MinAlarm) << what;
    EXPECT_EQ(c->Data.Params.MaxAlarm, want.Params.MaxAlarm) << what;
    EXPECT_EQ(c->Data.Status.Mode, want.Status.Mode) << what;
    EXPECT_EQ(c->Data.LEDUsage, want.LEDUsage) << what;
    EXPECT_EQ(c->Data.Name.SensorInfo, want.Name.SensorInfo) << what;
  }
  // Covers all five channels: neither loading nor writing back without an edit reports a change.
  EXPECT_EQ(Posted(1000), 0u);
}

}  // namespace MuxTriggerTestFile
