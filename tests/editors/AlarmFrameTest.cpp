// The display alarm frame: every packed field of P1, P2, P3, the alarm words,
// the text and the "Turned On" flag shown and written back, the choices no
// list offers kept as read, the output and priority lists, the colour box,
// the reports, and the frame inside the channel editor. Expected words are
// worked out by hand from the field layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include <functional>

#include "frame/widgets/PictureEdit.h"
#include "comm/BasicLogger.h"
#include "editors/channel/AlarmFrame.h"
#include "editors/channel/AlarmFrameModel.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/channel/ChannelSettModel.h"
#include "editors/channel/LEDDefinitionFrame.h"
#include "editors/interface/CanFrame.h"
#include <QTabWidget>
#include "editors/channel/IniFieldSheet.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/Setting.h"
#include "tests/settings/LogCapture.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"
#include "tests/editors/WidgetSuite.h"
#include "tests/editors/logger/FieldKeys.h"

namespace AlarmFrameTestFile {

std::int32_t W(std::uint32_t v) { return static_cast<std::int32_t>(v); }

struct AlarmFixture : public WidgetSuite {
  testsupport::TempHome home;
  TestSettingsServices services;
  TBasicLogger logger{nullptr, 1, false};
  TAlarmFrameModel m;
  T_Channel* alarm = nullptr;

  // Channels: 0 Src (analog), 1 Out1, 2 Out2, 3 Out3 (SubTyp 0x1000, never
  // offered), 4 Out4, 5 the alarm. Every value = 0.5 * digits + 10.
  void SetUp() override {
    logger.Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
    TLoggerSetting& ls = logger.Setting.LoggerSetting;
    ls.SamplingRate = 1000;
    ls.Comm.Adresse = 1;
    ls.LEDLine.GotLEDLine = true;
    ls.LEDLine.UsableLEDColors = 7;
    ls.Display.AlarmFlashRecs.resize(4);
    Add(ChTypAnalog, 0, "Src");
    Add(ChTypOutput, 0, "Out1");
    Add(ChTypOutput, 0, "Out2");
    Add(ChTypOutput, 0x1000, "Out3");
    Add(ChTypOutput, 0, "Out4");
    alarm = &Add(ChTypAlarm, 0, "Alarm");
    logger.Channels()->NumberChannels();
    Base();
  }
  T_Channel& Add(std::int32_t typ, std::int32_t sub, const std::string& name) {
    T_Channels& chs = *logger.Channels();
    chs.SetLength(chs.Count() + 1);
    T_Channel& c = *chs.GetObject(chs.Count() - 1);
    ClearChannel(c, 1000);
    c.Data.Status.Typ = typ;
    c.Data.Status.SubTyp = sub;
    c.Data.Status.Resolution = 16;
    c.Data.Calc.Calibration = {0.5f, 10, 0, 1};
    CalibrationToMultiDivi(c.Data, false);
    c.Data.Format.Format.Pre = 6;
    c.Data.Format.Format.Post = 1;
    c.Data.Name.Name = name;
    return c;
  }
  // Checked channel 0, shown channel 1 (show index 2), alarm on.
  void Base() {
    TLoggerChannel& d = alarm->Data;
    d.Params.P1 = 0;
    d.Params.P2 = 0;
    d.Params.P3 = 0x00020000;
    d.Params.MinAlarm = 0;
    d.Params.MaxAlarm = 0;
    d.Name.SensorInfo = "";
    d.Status.Mode = 0x40;
  }
  struct Words {
    std::int32_t p1, p2, p3, minA, maxA, mode;
    std::string text;
    bool operator==(const Words&) const = default;
  };
  Words Now() const {
    const TLoggerChannel& d = alarm->Data;
    return {d.Params.P1, d.Params.P2, d.Params.P3, d.Params.MinAlarm, d.Params.MaxAlarm, d.Status.Mode,
            d.Name.SensorInfo.str()};
  }
  std::size_t Posted(int code) const {
    std::size_t n = 0;
    for (const auto& p : services.Posted) n += std::get<1>(p) == code;
    return n;
  }
};

std::ostream& operator<<(std::ostream& o, const AlarmFixture::Words& w) {
  return o << std::hex << w.p1 << " " << w.p2 << " " << w.p3 << " " << std::dec << w.minA << " " << w.maxA << " "
           << w.mode << " '" << w.text << "'";
}

TEST_F(AlarmFixture, EachFieldLoadsAndComesBackUnchanged) {
  const struct Row {
    const char* what;
    std::function<void(TLoggerChannel&)> set;
    std::function<bool(const TAlarmFrameModel&)> shows;
  } rows[] = {
      {"compare 8 mod 6", [](TLoggerChannel& d) { d.Params.P1 = 8; }, [](const auto& f) { return f.OperatorIndex == 2; }},
      {"flashing", [](TLoggerChannel& d) { d.Params.P1 = 0x80; }, [](const auto& f) { return f.Flashing; }},
      {"output 2", [](TLoggerChannel& d) { d.Params.P1 = 0x200; },
       [](const auto& f) { return f.OutputIndex == 2 && f.OutputItems[2] == "3 Out2"; }},
      {"priority 3", [](TLoggerChannel& d) { d.Params.P1 = 0x3000; }, [](const auto& f) { return f.PriorityIndex == 3; }},
      {"minimal duration 500", [](TLoggerChannel& d) { d.Params.P1 = 0x01F40000; },
       [](const auto& f) { return f.MinDurationText == "500"; }},
      {"value 100 digits", [](TLoggerChannel& d) { d.Params.P2 = 100; }, [](const auto& f) { return f.ValueText == "60"; }},
      {"colour 5", [](TLoggerChannel& d) { d.Params.P2 = 0x00050000; }, [](const auto& f) { return f.ColourIndex == 5; }},
      {"checked channel 2", [](TLoggerChannel& d) { d.Params.P3 = 0x00020002; },
       [](const auto& f) { return f.SourceIndex == 2 && f.SourceItems[2] == "Ch 3: Out2"; }},
      {"show: checked channel", [](TLoggerChannel& d) { d.Params.P3 = 0; },
       [](const auto& f) { return f.ShowIndex == 0 && f.ShowItems[0] == "Checked channel"; }},
      {"show channel 3", [](TLoggerChannel& d) { d.Params.P3 = 0x00040000; },
       [](const auto& f) { return f.ShowIndex == 4 && f.ShowItems[4] == "Ch 4: Out3"; }},
      {"delay", [](TLoggerChannel& d) { d.Params.MinAlarm = 1500; }, [](const auto& f) { return f.DelayText == "1500"; }},
      {"maximal duration", [](TLoggerChannel& d) { d.Params.MaxAlarm = 65535; },
       [](const auto& f) { return f.MaxDurationText == "65535"; }},
      {"text of 14", [](TLoggerChannel& d) { d.Name.SensorInfo = "Oil pressure!!"; },
       [](const auto& f) { return f.AlarmText == "Oil pressure!!"; }},
      {"turned off", [](TLoggerChannel& d) { d.Status.Mode = 0; }, [](const auto& f) { return !f.TurnedOn; }},
      // Stored choices no list offers: kept.
      {"output 15 beyond the list", [](TLoggerChannel& d) { d.Params.P1 = 0xF00; },
       [](const auto& f) { return f.OutputIndex == -1 && f.OutputItems.size() == 4; }},
      {"priority 6 of 4", [](TLoggerChannel& d) { d.Params.P1 = 0x6000; }, [](const auto& f) { return f.PriorityIndex == -1; }},
      {"colour 0xCD", [](TLoggerChannel& d) { d.Params.P2 = W(0xABCD0064); }, [](const auto& f) { return f.ColourIndex == -1; }},
      {"show channel beyond", [](TLoggerChannel& d) { d.Params.P3 = 0x00630000; }, [](const auto& f) { return f.ShowIndex == -1; }},
  };
  for (const Row& r : rows) {
    Base();
    r.set(alarm->Data);
    // The compare function is shown modulo 6; left so, its bits stay.
    const Words before = Now();
    m.SetData(&logger, alarm);
    EXPECT_TRUE(r.shows(m)) << r.what;
    m.GetData();
    EXPECT_EQ(Now(), before) << r.what;
  }
  EXPECT_EQ(Posted(1000), 0u);
}

TEST_F(AlarmFixture, EachEditPacksItsField) {
  const struct Row {
    const char* what;
    std::function<void(TAlarmFrameModel&)> edit;
    Words want;
  } rows[] = {
      {"compare AND", [](auto& f) { f.SelectOperator(5); }, {5, 0, 0x20000, 0, 0, 0x40, ""}},
      {"flashing", [](auto& f) { f.FlashingBoxClick(true); }, {0x80, 0, 0x20000, 0, 0, 0x40, ""}},
      // Items: <None>, 2 Out1, 3 Out2, 5 Out4: item 3 is Out4.
      {"output Out4", [](auto& f) { f.SelectOutput(3); }, {0x300, 0, 0x20000, 0, 0, 0x40, ""}},
      {"priority 3", [](auto& f) { f.SelectPriority(3); }, {0x3000, 0, 0x20000, 0, 0, 0x40, ""}},
      {"minimal duration", [](auto& f) { f.EditMinDuration("65535"); }, {W(0xFFFF0000), 0, 0x20000, 0, 0, 0x40, ""}},
      // (70 - 10) / 0.5 = 120 digits.
      {"value 70", [](auto& f) { f.EditValue("70"); }, {0, 120, 0x20000, 0, 0, 0x40, ""}},
      {"colour red", [](auto& f) { f.SelectColour(4); }, {0, 0x40000, 0x20000, 0, 0, 0x40, ""}},
      {"checked Out4", [](auto& f) { f.SelectSource(4); }, {0, 0, 0x20004, 0, 0, 0x40, ""}},
      {"show: checked channel", [](auto& f) { f.SelectShow(0); }, {0, 0, 0, 0, 0, 0x40, ""}},
      {"delay", [](auto& f) { f.EditDelay("250"); }, {0, 0, 0x20000, 250, 0, 0x40, ""}},
      {"maximal duration", [](auto& f) { f.EditMaxDuration("3000"); }, {0, 0, 0x20000, 0, 3000, 0x40, ""}},
      {"text cut to 14", [](auto& f) { f.EditText("Oil pressure low"); }, {0, 0, 0x20000, 0, 0, 0x40, "Oil pressure l"}},
      {"turned off", [](auto& f) { f.ModeOnBoxClick(false); }, {0, 0, 0x20000, 0, 0, 0, ""}},
  };
  for (const Row& r : rows) {
    Base();
    m.SetData(&logger, alarm);
    services.Posted.clear();
    r.edit(m);
    EXPECT_EQ(Posted(1000), 1u) << r.what;
    m.GetData();
    EXPECT_EQ(Now(), r.want) << r.what;
  }
}

// The checked channel missing from the logger: the page shows the value as
// 0, and the index and the compare value stay as stored, also when the user
// changes another field or types a value nothing converts, until another
// channel is checked: then the value is the one shown, for that channel.
TEST_F(AlarmFixture, ACheckedChannelBeyondTheListKeepsItsIndexAndItsValue) {
  alarm->Data.Params.P2 = 0x00030064;
  alarm->Data.Params.P3 = 0x00020063;
  m.SetData(&logger, alarm);
  EXPECT_EQ(m.SourceIndex, -1);
  EXPECT_EQ(m.ValueText, "0");
  EXPECT_EQ(m.ValuePicture, "#####.###");
  m.EditDelay("250");
  m.ShowHeld();
  m.GetData();
  EXPECT_EQ(alarm->Data.Params.P3, 0x00020063);
  EXPECT_EQ(alarm->Data.Params.P2, 0x00030064);
  EXPECT_EQ(alarm->Data.Params.MinAlarm, 250);
  m.EditValue("70");
  m.ShowHeld();
  EXPECT_EQ(m.ValueText, "0");
  m.GetData();
  EXPECT_EQ(alarm->Data.Params.P2, 0x00030064);
  // Src checked: the value shown (0) is -20 digits, FFECh in 16 bits.
  m.SelectSource(0);
  m.GetData();
  EXPECT_EQ(alarm->Data.Params.P3, 0x00020000);
  EXPECT_EQ(alarm->Data.Params.P2, 0x0003FFEC);
}

// One field of the page changed on a record holding what the page shows
// with fewer digits or not at all: a checked channel whose value carries
// eight digits (10000000 + digits), a compare function beyond the list's
// six, bit 15 of P1, which no control holds, and a text longer than the
// field's fourteen characters. Stored, the record differs from the one
// before in the changed field only. Read back from seven-digit text, the
// value 10001234 was 10001230 (4CEh).
TEST_F(AlarmFixture, OneFieldChangedTheRecordDiffersThereOnly) {
  T_Channel& src = *logger.Channels()->GetObject(0);
  src.Data.Calc.Calibration = {1, 10000000, 0, 1};
  CalibrationToMultiDivi(src.Data, false);
  src.Data.Format.Format.Pre = 8;
  src.Data.Format.Format.Post = 0;
  Base();
  TLoggerChannel& d = alarm->Data;
  d.Params.P1 = W(0x01F4B208);  // minimal 500, bit 15, priority 3, output 2, compare 8
  d.Params.P2 = W(0x000504D2);  // magenta, 1234 digits
  d.Params.P3 = 0x00020000;
  d.Params.MinAlarm = 100;
  d.Params.MaxAlarm = 2000;
  d.Name.SensorInfo = "Oil pressure too low";
  const TLoggerChannel before = d;
  const struct Row {
    const char* what;
    std::function<void(TAlarmFrameModel&)> change;
    std::function<void(TLoggerChannel&)> expect;
  } rows[] = {
      {"nothing, every field left", [](TAlarmFrameModel&) {}, [](TLoggerChannel&) {}},
      {"delay", [](TAlarmFrameModel& f) { f.EditDelay("150"); }, [](TLoggerChannel& c) { c.Params.MinAlarm = 150; }},
      {"colour", [](TAlarmFrameModel& f) { f.SelectColour(1); }, [](TLoggerChannel& c) { c.Params.P2 = 0x000104D2; }},
      // 10001300 is 1300 = 514h digits.
      {"value", [](TAlarmFrameModel& f) { f.EditValue("10001300"); },
       [](TLoggerChannel& c) { c.Params.P2 = 0x00050514; }},
      {"compare <", [](TAlarmFrameModel& f) { f.SelectOperator(1); },
       [](TLoggerChannel& c) { c.Params.P1 = W(0x01F4B201); }},
      {"priority 1", [](TAlarmFrameModel& f) { f.SelectPriority(1); },
       [](TLoggerChannel& c) { c.Params.P1 = W(0x01F49208); }},
      {"text", [](TAlarmFrameModel& f) { f.EditText("Oil"); }, [](TLoggerChannel& c) { c.Name.SensorInfo = "Oil"; }},
      {"turned off", [](TAlarmFrameModel& f) { f.ModeOnBoxClick(false); },
       [](TLoggerChannel& c) { c.Status.Mode &= ~0x40; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    d = before;
    m.SetData(&logger, alarm);
    EXPECT_EQ(m.ValueText, "10001234");
    r.change(m);
    m.ShowHeld();
    m.GetData();
    TLoggerChannel want = before;
    r.expect(want);
    EXPECT_EQ(Now(), (Words{want.Params.P1, want.Params.P2, want.Params.P3, want.Params.MinAlarm,
                            want.Params.MaxAlarm, want.Status.Mode, want.Name.SensorInfo.str()}));
    EXPECT_TRUE(d == want);
  }
}

TEST_F(AlarmFixture, WithoutColourLedsTheBoxIsHiddenAndTheDigitsFillP2) {
  logger.Setting.LoggerSetting.LEDLine.UsableLEDColors = 6;
  alarm->Data.Params.P2 = 0x00050064;
  m.SetData(&logger, alarm);
  EXPECT_FALSE(m.ColourVisible);
  EXPECT_EQ(m.ValueText, "60");
  // Left as shown: the word stays whole.
  m.GetData();
  EXPECT_EQ(alarm->Data.Params.P2, 0x00050064);
  m.EditValue("60");
  m.GetData();
  EXPECT_EQ(alarm->Data.Params.P2, 100);
  // A value below the channel's zero gives negative digits, all 32 bits.
  m.EditValue("9.5");
  m.GetData();
  EXPECT_EQ(alarm->Data.Params.P2, -1);
}

TEST_F(AlarmFixture, TheColourIsLogged) {
  LogCapture log;
  alarm->Data.Params.P2 = 0x00050064;
  m.SetData(&logger, alarm);
  m.GetData();
  int set = 0, p2 = 0;
  for (const std::string& l : log.Lines()) {
    set += l.find("Farbe Setzen 5 P2: 00050064") != std::string::npos;
    p2 += l.find("P2 Setzen 00050064") != std::string::npos;
  }
  EXPECT_EQ(set, 1);
  EXPECT_EQ(p2, 1);
}

TEST_F(AlarmFixture, OutputsAfterTheDebugSumAndPrioritiesUpToEight) {
  logger.Setting.LoggerSetting.Debug = {1, 0, 1};
  logger.Setting.LoggerSetting.Display.AlarmFlashRecs.resize(9);
  m.SetData(&logger, alarm);
  EXPECT_EQ(m.OutputItems, (std::vector<std::string>{"<None>", "5 Out4"}));
  EXPECT_EQ(m.PriorityItems, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
  m.SelectOutput(1);
  m.SelectPriority(7);
  m.GetData();
  EXPECT_EQ(alarm->Data.Params.P1, 0x7100);
  // No flash records: one priority.
  logger.Setting.LoggerSetting.Display.AlarmFlashRecs.clear();
  m.SetData(&logger, alarm);
  EXPECT_EQ(m.PriorityItems, (std::vector<std::string>{"0"}));
}

TEST_F(AlarmFixture, AChannelThatIsNoDisplayAlarmIsNeverChanged) {
  alarm->Data.Status.Typ = ChTypAnalog;
  alarm->Data.Params.P1 = 0x123;
  m.SetData(&logger, alarm);
  m.SelectOperator(4);
  m.EditText("x");
  const Words before = Now();
  m.GetData();
  EXPECT_EQ(Now(), before);
}

TEST_F(AlarmFixture, TurningOffDisablesTheControlsAndTheValuesAreStillStored) {
  TTAlarmFrame frame;
  frame.SetData(&logger, alarm);
  EXPECT_TRUE(frame.OperatorBox()->isEnabled());
  EXPECT_TRUE(frame.LEDColorBox()->isVisibleTo(&frame));
  frame.ModeOnBox()->click();
  EXPECT_FALSE(frame.ModeOnBox()->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{frame.OperatorBox(), frame.AlarmSourceChannelBox(),
                                                    frame.AlarmShowChannelBox(), frame.AlarmOutputBox(),
                                                    frame.PriorityBox(), frame.LEDColorBox(), frame.FlashingBox(),
                                                    frame.AlarmValueEdit(), frame.AlarmTextEdit()})
    EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
  frame.Model().EditText("Stored");
  frame.GetData();
  EXPECT_EQ(alarm->Data.Name.SensorInfo.str(), "Stored");
  EXPECT_EQ(alarm->Data.Status.Mode & 0x40, 0);
  EXPECT_EQ(Posted(1000), 2u);
}

// A number field typed over and left shows what the channel then holds of
// it, and the frame filled again from the channel shows the same. The value
// is stored as whole digits of the checked channel (0.5 * digits + 10) in
// the 16 bits of P2.
TEST_F(AlarmFixture, ANumberFieldLeftShowsWhatTheChannelHolds) {
  const struct Row {
    const char* what;
    TPictureEdit* (TTAlarmFrame::*field)() const;
    const char* typed;
    const char* shown;
  } rows[] = {
      // (70.3 - 10) / 0.5 = 120.6: 121 digits, 70.5.
      {"value between two digits", &TTAlarmFrame::AlarmValueEdit, "70.3", "70.5"},
      {"value on a digit stays as typed", &TTAlarmFrame::AlarmValueEdit, "070.5", "070.5"},
      // 79980 digits keep 14444 in 16 bits: 0.5 * 14444 + 10.
      {"value beyond 16 bits", &TTAlarmFrame::AlarmValueEdit, "40000", "7232"},
      // 0 is -20 digits, 65516 in 16 bits.
      {"emptied value", &TTAlarmFrame::AlarmValueEdit, "", "32768"},
      {"emptied minimal duration", &TTAlarmFrame::MinDurationEdit, "", "0"},
      {"emptied delay", &TTAlarmFrame::DelayEdit, "", "0"},
      {"emptied maximal duration", &TTAlarmFrame::MaxDurationEdit, "", "0"},
      {"minimal duration", &TTAlarmFrame::MinDurationEdit, "1200", "1200"},
  };
  for (const Row& r : rows) {
    Base();
    alarm->Data.Params.P1 = 0x00070000;
    alarm->Data.Params.P2 = 100;
    alarm->Data.Params.MinAlarm = 9;
    alarm->Data.Params.MaxAlarm = 11;
    TTAlarmFrame frame;
    frame.SetData(&logger, alarm);
    fieldkeys::TypeOverAndLeave((frame.*r.field)(), r.typed);
    EXPECT_EQ((frame.*r.field)()->Text(), r.shown) << r.what;
    frame.GetData();
    TTAlarmFrame again;
    again.SetData(&logger, alarm);
    EXPECT_EQ((again.*r.field)()->text().toDouble(), QString(r.shown).toDouble()) << r.what << ": filled again";
  }
}

// Another channel to check, chosen in a frame no host fills again (the
// shift-light module's): the value field takes that channel's picture and
// shows what P2 holds of the value for it. Out4: 2 units a digit, no
// places.
TEST_F(AlarmFixture, AnotherCheckedChannelShowsTheValueItHolds) {
  T_Channel& out4 = *logger.Channels()->GetObject(4);
  out4.Data.Calc.Calibration = {2, 0, 0, 1};
  CalibrationToMultiDivi(out4.Data, false);
  out4.Data.Format.Format.Post = 0;
  alarm->Data.Params.P2 = 121;  // 70.5 of Src
  TTAlarmFrame frame;
  frame.SetData(&logger, alarm);
  ASSERT_EQ(frame.AlarmValueEdit()->Text(), "70.5");
  frame.Model().SelectSource(4);
  frame.Sync();
  // 70.5 is 35.25 digits of Out4: 35, 70.
  EXPECT_EQ(frame.AlarmValueEdit()->Text(), "70");
  EXPECT_EQ(frame.AlarmValueEdit()->Rule().Mask, ChannelValueMask(&out4));
  frame.GetData();
  EXPECT_EQ(alarm->Data.Params.P2 & 0xFFFF, 35);
}

TEST_F(AlarmFixture, InsideTheChannelEditor) {
  ResetSheetInis();
  TChannelSettModel ed;
  ed.ShowMessage = [](const std::string&) {};
  ed.PostCalcError = [] {};
  ed.Init();
  alarm->Data.Params.P1 = 0x3085;
  ed.SetData(&logger, alarm, false);
  EXPECT_TRUE(ed.C("AlarmFrame").Visible);
  EXPECT_FALSE(ed.C("DisplayGroup").Visible);
  EXPECT_TRUE(ed.AlarmFrame.TurnedOn);
  EXPECT_EQ(Posted(1000), 0u);
  // The three "Turned on" boxes show one state.
  ed.Click("ModeOnBox", false);
  EXPECT_FALSE(ed.AlarmFrame.TurnedOn);
  ed.AlarmFrame.ModeOnBoxClick(true);
  EXPECT_TRUE(ed.C("ModeOnBox").Checked);
  EXPECT_EQ(Posted(1000), 2u);
  // Choosing the checked channel writes the frame back and fills it again.
  ed.AlarmFrame.SelectSource(4);
  EXPECT_EQ(alarm->Data.Params.P3 & 0xFFFF, 4);
  EXPECT_EQ(ed.AlarmFrame.SourceIndex, 4);
  EXPECT_EQ(Posted(1000), 3u);
  ed.AlarmFrame.EditText("Hot");
  ed.GetData();
  EXPECT_EQ(alarm->Data.Name.SensorInfo.str(), "Hot");
  EXPECT_EQ(alarm->Data.Params.P1, 0x3085);
  EXPECT_EQ(alarm->Data.Status.Mode & 0x40, 0x40);
  // Another kind: no frame, the display group back.
  T_Channel& out = *logger.Channels()->GetObject(1);
  ed.SetData(&logger, &out, false);
  EXPECT_FALSE(ed.C("AlarmFrame").Visible);
  EXPECT_TRUE(ed.C("DisplayGroup").Visible);
  ResetSheetInis();
}

TEST_F(AlarmFixture, TheDockedFrameBindsTheSubFrames) {
  ResetSheetInis();
  T_Channel& can = Add(ChTypCanIn, 0x2000, "Sid");
  can.Data.Status.Mode = 0x2000;
  can.Data.Params.P1 = 0x123;
  can.Data.Params.P3 = 0x12530;
  T_Channel& led = Add(ChTypOutput, 0, "Shift");
  led.Data.LEDUsage.GotLEDUsage = true;
  led.Data.LEDUsage.MaxColumn = 1;
  logger.Setting.LoggerSetting.LEDLine.LEDCount = 4;
  {
    TChannelSettFrame frame;
    frame.resize(900, 700);
    frame.SetData(&logger, alarm, false);
    frame.ShowPage("ParameterSeite");
    EXPECT_TRUE(frame.AlarmFrame()->isVisibleTo(&frame));
    EXPECT_EQ(frame.AlarmFrame()->AlarmTextEdit()->Text(), "");
    // The multiplexer and SID marks reach the CAN layout's byte captions.
    frame.SetData(&logger, &can, false);
    frame.ShowPage("ParameterSeite");
    EXPECT_FALSE(frame.AlarmFrame()->isVisibleTo(&frame));
    EXPECT_EQ(frame.CanFrame()->ByteCaption(4), "MUX");
    EXPECT_EQ(frame.CanFrame()->ByteCaption(3), "SID");
    EXPECT_EQ(frame.Model.C("MuxIDFeld").Text, "123");
    frame.SetData(&logger, &led, false);
    EXPECT_TRUE(frame.PageShown("LEDSheet"));
    EXPECT_TRUE(frame.LEDFrame()->ColourBox(3, 3)->isVisibleTo(frame.LEDFrame()));
  }
  ResetSheetInis();
}

}  // namespace AlarmFrameTestFile
