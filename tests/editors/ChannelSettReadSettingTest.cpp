// The channel editor's decisions on channels of a setting read from a
// settings text: the "Pullup on" box and the alarm bit, a rate picked from a
// list that took free text, single-precision fields read back unchanged,
// the parameter group's rows, the masks of the fields, the focus for the
// sensor info and the report of a table file. Expected values are worked
// out from the rules, not taken from the code.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelSettModel.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/Setting.h"
#include "settings/SettingTextReader.h"
#include "settings/TableFiles.h"
#include "tests/settings/TestSettingsServices.h"

namespace ChannelSettReadSettingTestFile {

namespace fs = std::filesystem;

// A logger of 1000 Hz, address 1, device kind 2, with eight channels.
const char* const kLogger =
    "[200]\r\n"
    "1=Kart,3E8,8,0,0,0,1,,\r\n"
    "3=0,0,0,0,0,0,0,2,\r\n"
    "5=1,0,0,0,0,\r\n";

// Channel sections: [300+i], 1=typ,subtyp,mode,status,divider,resolution,
// main rate; 2=P1,P2,P3,MinAlarm,MaxAlarm; 3=calibration; 4=name; 5=table,
// format; 7=groups,colour,lower,upper border; A=temperature correction.
std::string Channel(int index, const std::string& status, const std::string& params, const std::string& name,
                    const std::string& more = {}) {
  char section[16];
  std::snprintf(section, sizeof section, "[%X]", 0x300 + index);
  return std::string(section) + "\r\n1=" + status + ",\r\n2=" + params + ",\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=" +
         name + ",V,,0,\"\",0,,\r\n5=0,51,0,0,0,0,\r\n" + more;
}

struct ReadSettingFixture : ::testing::Test {
  TestSettingsServices services;
  TBasicLogger logger{nullptr, 1, false};
  TChannelSettModel m;

  void SetUp() override {
    m.PostCalcError = [] {};
    m.ShowMessage = [](const std::string&) {};
    m.Init();
  }
  void Read(const std::string& channels) {
    ASSERT_TRUE(ReadSettingText(std::string(kLogger) + channels, logger.Setting));
    m.MainSampling = logger.Setting.LoggerSetting.SamplingRate;
  }
  T_Channel& Ch(int i) { return *logger.Channels()->GetObject(i); }
  void Load(int i) { m.SetData(&logger, &Ch(i), false); }
};

using Posts = std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>>;

// "Pullup on" (ModeBox10) shares the alarm handler, which copies "Alarm
// enabled" into the group's box: the alarm bit itself follows only the
// alarm box. Both readings agree only when the alarm is on and Pullup is
// ticked; the other three rows tell them apart.
TEST_F(ReadSettingFixture, PullupOnLeavesTheAlarmBit) {
  const struct Row {
    const char* what;
    const char* mode;
    bool pullupAfter;
    std::int32_t wantBits;  // Mode & 0x210 written back
    bool wantAlarmBox;
  } rows[] = {
      {"alarm on, pullup ticked", "10", true, 0x210, true},
      {"alarm on, pullup unticked", "210", false, 0x010, true},
      {"alarm off, pullup ticked", "0", true, 0x200, false},
      {"alarm off, pullup unticked", "200", false, 0x000, false},
  };
  for (const Row& r : rows) {
    // A digital input with alarm borders 0 .. 20 digits and a pull-up.
    Read(Channel(0, std::string("1,210,") + r.mode + ",0,1,A,3E8", "0,0,0,0,14", "Door"));
    Load(0);
    services.Posted.clear();
    m.Click("ModeBox10", r.pullupAfter);
    EXPECT_EQ(services.Posted.size(), 1u) << r.what;
    if (!services.Posted.empty()) {
      EXPECT_EQ(std::get<1>(services.Posted[0]), 999) << r.what;
    }
    EXPECT_EQ(m.C("AlarmCheckBox").Checked, r.wantAlarmBox) << r.what;
    EXPECT_EQ(m.C("ModeAlarmBox").Checked, r.wantAlarmBox) << r.what;
    m.GetData(Ch(0));
    EXPECT_EQ(Ch(0).Data.Status.Mode & 0x210, r.wantBits) << r.what;
  }
}

// A rate that is not in the list makes the list take free text; an item
// picked from it afterwards is stored all the same, and counts as a change.
TEST_F(ReadSettingFixture, ARatePickedFromAListThatTookFreeTextIsStored) {
  // Divider 3 of 1000 Hz: 333.33 Hz, none of 1000, 500, 250, ...
  Read(Channel(0, "2,2,0,0,3,C,3E8", "0,0,0,0,0", "Speed"));
  Load(0);
  ASSERT_TRUE(m.C("RateBox").Editable);
  ASSERT_EQ(m.C("RateBox").ItemIndex, -1);
  const TLoggerChannel kept = Ch(0).Data;
  ASSERT_GE(m.C("RateBox").Items.size(), 2u);
  EXPECT_EQ(m.C("RateBox").Items[1], "500");
  m.Select("RateBox", 1);
  m.GetData(Ch(0));
  EXPECT_EQ(Ch(0).Data.Status.Sampling, 500.0f);
  EXPECT_TRUE(ChannelRecordsDiffer(Ch(0).Data, kept));
  // Free text typed into the list leaves the rate as it is.
  Load(0);
  m.Select("RateBox", -1, "123");
  m.GetData(Ch(0));
  EXPECT_EQ(Ch(0).Data.Status.Sampling, 500.0f);
}

// Single-precision values that take more than seven digits come back from
// their fields as they were: storing an untouched frame is no change.
TEST_F(ReadSettingFixture, SinglesReadBackFromTheirFieldsUnchanged) {
  // Borders -3.3333333 and 123456.79 (as Singles).
  Read(Channel(0, "2,2,0,0,1,C,3E8", "0,0,0,0,0", "Temp", "7=0,0,C0555555,47F12065,0,\r\n"));
  const TLoggerChannel kept = Ch(0).Data;
  ASSERT_EQ(kept.Diverse.GrenzeUnten, -3.3333333f);
  ASSERT_EQ(kept.Diverse.GrenzeOben, 123456.79f);
  Load(0);
  EXPECT_EQ(m.C("LowerBorderEdit").Text, "-3.3333333");
  EXPECT_EQ(m.C("UpperBorderEdit").Text, "123456.79");
  T_Channel stored = Ch(0);
  m.GetData(stored);
  EXPECT_EQ(stored.Data.Diverse.GrenzeUnten, kept.Diverse.GrenzeUnten);
  EXPECT_EQ(stored.Data.Diverse.GrenzeOben, kept.Diverse.GrenzeOben);
  EXPECT_FALSE(ChannelRecordsDiffer(stored.Data, kept));
}

// The masks, lengths and ranges each field of the parameter group, the
// display format, the temperature model and the multiplex counter takes.
TEST_F(ReadSettingFixture, FieldsTakeTheirMasksLengthsAndRanges) {
  Read(Channel(0, "20,0,0,0,1,10,3E8", "2C1,0,0,0,0", "remain") +  // REMAIN event, P1 705
       Channel(1, "20,0,0,0,1,10,3E8", "2C1,0,0,0,0", "Gap") +
       Channel(2, "2,100,0,0,1,C,3E8", "5,4D2,3,0,0", "Bridge") +  // bridge input: P2 123.4
       Channel(3, "1,2000,0,0,1,1,3E8", "0,0,0,0,0", "Switch") +
       Channel(4, "2,0,0,0,1,C,3E8", "0,0,0,0,0", "Plain", "A=1,2,3,4,\r\n") +
       Channel(5, "100,0,400,0,1,10,3E8", "0,0,2350,0,0", "Mux", "A=0,0,0,0,\r\n") +
       Channel(6, "40,0,0,0,1,10,3E8", "0,0,0,0,0", "Out") + Channel(7, "400,0,0,0,1,10,3E8", "0,0,0,0,0", "Mem"));
  struct Want {
    const char* field;
    std::string mask;
    int length;
    bool ranged;
  };
  const auto expect = [&](const char* what, std::initializer_list<Want> wants) {
    for (const Want& w : wants) {
      const TCtlState& c = m.C(w.field);
      EXPECT_EQ(c.Picture, w.mask) << what << " " << w.field;
      EXPECT_EQ(c.MaxLength, w.length) << what << " " << w.field;
      EXPECT_EQ(c.HasRange, w.ranged) << what << " " << w.field;
      if (w.ranged) {
        EXPECT_EQ(std::make_pair(c.RangeMin, c.RangeMax), std::make_pair(0.0, 255.0)) << what << " " << w.field;
      }
    }
  };
  Load(0);
  expect("remain", {{"P1Edit", "hh:mm", 5, false}, {"P3Edit", "iiiiiiiiiii", 11, false}});
  EXPECT_EQ(m.C("P1Edit").Text, "07:05");
  Load(1);
  expect("gap", {{"P1Edit", "iiiiiiiiiii", 11, false}});
  Load(2);
  expect("bridge", {{"P1Edit", "iiiiiiiiiii", 11, false}, {"P2Edit", "####.#", 6, false}, {"P3Edit", "iiiiiiiiiii", 11, false}});
  EXPECT_EQ(m.C("P2Edit").Text, "123.4");
  Load(3);
  expect("special digital", {{"P1Edit", "iiiiiiiiiii", 11, false},
                             {"P2Edit", "iiiiiiiiiii", 11, false},
                             {"ThresHoldEdit", "999", 3, true},
                             {"SpezialDigitalLowerBorderEdit", "iiiiiiiiiii", 11, false},
                             {"SpezialDigitalUpperBorderEdit", "iiiiiiiiiii", 11, false},
                             {"BeforeEdit", "ii", 2, false},
                             {"AfterEdit", "i", 1, false}});
  Load(4);
  expect("temperature model", {{"TCM1Edit", "iiiiiiiiiii", 11, false},
                               {"TCO1Edit", "iiiiiiiiiii", 11, false},
                               {"TCM2Edit", "iiiiiiiiiii", 11, false},
                               {"TCO2Edit", "iiiiiiiiiii", 11, false}});
  Load(5);
  expect("multiplex counter", {{"CalcMuxCounterEdit6", "999", 3, true}, {"CalcMuxCounterEdit1", "999", 3, true}});
  Load(7);
  expect("memory", {{"P1Edit", "iiiiiiiiiii", 8, false}});
  // Clean texts: the time field stores hours * 100 + minutes.
  Load(0);
  m.EditText("P1Edit", "09:30");
  m.GetData(Ch(0));
  EXPECT_EQ(Ch(0).Data.Params.P1, 930);
}

// The P2 field of an analog input on a logger of kind 5..11 is a physical
// field with the display format's picture and two places more.
TEST_F(ReadSettingFixture, TheP2FieldOfAnAnalogInputOnALoggerOfKindFiveToElevenIsPhysical) {
  Read(Channel(0, "2,0,0,0,1,C,3E8", "0,0,0,0,0", "Volt"));
  logger.Setting.LoggerSetting.Memory.Compression = 6;
  Ch(0).Data.Format.Format = {2, 4};  // 4 long, 2 after the point
  Load(0);
  // Length 4 + 1 = 5 with 2 decimals: "##.##", then "##".
  EXPECT_EQ(m.C("P2Edit").Picture, "##.####");
  EXPECT_EQ(m.C("P2Edit").MaxLength, 7);
  EXPECT_TRUE(m.UsesSingleP2);
}

// The parameter group stacks its fields: the first row belongs to P1, the
// listed fields follow one row each, a CAN sub-frame takes 4 rows (6 with
// the CCP panel), the threshold 1 (4 with the special digital fields); the
// group is one row higher than its rows.
TEST_F(ReadSettingFixture, TheParameterGroupStacksItsRows) {
  Read(Channel(0, "1,0,0,0,1,1,3E8", "0,0,0,0,0", "In") +          // digital: P1, P2, P3, threshold
       Channel(1, "1,2000,0,0,1,1,3E8", "0,0,0,0,0", "Sd") +       // with the special digital rows
       Channel(2, "2,0,0,0,1,C,3E8", "0,0,0,0,0", "An") +          // analog: P1 (range buttons), P2
       Channel(3, "4,1000,0,0,1,10,3E8", "0,0,0,0,0", "Ccp") +     // CAN with CCP panel
       Channel(4, "10,0,0,0,1,10,3E8", "0,0,0,0,0", "Count") +     // counter: channel list only
       Channel(5, "800,0,0,0,1,10,3E8", "0,0,0,0,0", "Alarm"));    // display alarm: no rows
  using Rows = std::vector<std::pair<std::string, int>>;
  const auto rows = [&] {
    Rows r;
    for (const auto& p : m.ParamRows) r.emplace_back(p.Field, p.Row);
    return r;
  };
  Load(0);
  EXPECT_EQ(rows(), (Rows{{"P1Edit", 0}, {"P2Edit", 1}, {"P3Edit", 2}, {"ThresHoldEdit", 3}}));
  EXPECT_EQ(m.ParamRowCount, 4);
  Load(1);
  EXPECT_EQ(rows(), (Rows{{"P1Edit", 0}, {"P2Edit", 1}, {"P3Edit", 2}, {"ThresHoldEdit", 3},
                          {"SpezialDigitalChannelBox", 4}, {"SpezialDigitalLowerBorderEdit", 5},
                          {"SpezialDigitalUpperBorderEdit", 6}}));
  EXPECT_EQ(m.ParamRowCount, 7);
  Load(2);
  EXPECT_EQ(rows(), (Rows{{"P1Edit", 0}, {"P2Edit", 1}}));
  EXPECT_EQ(m.ParamRowCount, 2);
  Load(3);
  EXPECT_EQ(rows(), (Rows{{"CanFrame", 0}, {"CCPPanel", 4}}));
  EXPECT_EQ(m.ParamRowCount, 6);
  Load(4);
  EXPECT_EQ(rows(), (Rows{{"ChannelNrBox", 0}}));
  EXPECT_EQ(m.ParamRowCount, 1);
  EXPECT_EQ(m.ParamRows[0].Label, "P3Label");
  Load(5);
  EXPECT_EQ(m.ParamRowCount, 0);
  EXPECT_TRUE(m.C("ParameterGroup").Visible);  // an alarm channel keeps it
}

// The sensor info goes to the sensor page, else to the display alarm's text,
// else to the calculation formula.
TEST_F(ReadSettingFixture, TheSensorInfoFocusFindsTheAlarmText) {
  Read(Channel(0, "2,0,0,0,1,C,3E8", "0,0,0,0,0", "An") + Channel(1, "800,0,0,0,1,10,3E8", "0,0,0,0,0", "Alarm") +
       Channel(2, "100,0,0,0,1,10,3E8", "0,0,0,0,0", "Calc"));
  Load(0);
  EXPECT_EQ(ChannelEditFocus(m, cetSInfo, 0).Control, "SensorInfoEdit");
  Load(1);
  ASSERT_TRUE(m.C("AlarmFrame").Visible);
  const TFocusTarget t = ChannelEditFocus(m, cetSInfo, 0);
  EXPECT_EQ(t.Page, "ParameterSeite");
  EXPECT_EQ(t.Control, "AlarmTextEdit");
  Load(2);
  EXPECT_EQ(ChannelEditFocus(m, cetSInfo, 0).Control, "CalcFormulaEdit");
}

// A table file loaded with the button beside the table list is reported as
// a change of the table record (code 1000 with the table's id).
TEST_F(ReadSettingFixture, ATableFileIsReportedAsTheTablesChange) {
  TLoggerSystemCollection systems{TLoggerSystemCollection::Empty{}};
  systems.AddDataSource(std::make_unique<TLoggerDataSource>());
  auto owned = std::make_unique<TBasicLogger>(systems.GetLoggerDataSource(1), 1, false);
  TBasicLogger* device = nullptr;
  ASSERT_TRUE(ReadSettingText(std::string(kLogger) + "[400]\r\n1=8,5,10,Lin,1,0,3,\r\n2=0#2,5#1,100#2,\r\n" +
                                  "[401]\r\n1=8,5,10,Gear,1,0,3,\r\n2=0#2,5#1,100#2,\r\n" +
                                  Channel(0, "2,3,1,0,1,C,3E8", "0,0,0,0,0", "Lambda"),
                              owned->Setting));
  owned->Setting.PointerToLogger = owned.get();
  systems.AddSingleLogger(std::move(owned), &device);
  ASSERT_NE(device, nullptr);
  SetCurrentLoggerSystems(&systems);
  // The chosen file: a table "LINX" written into the table folder.
  TLoggerTable t;
  t.Name = "LINX";
  t.MaxEntries = t.Count = 3;
  t.Resolution = 8;
  WriteTableFile(t);
  const std::string file = services.Tables() + "LINX.TBL";
  m.AskTableFile = [&](const std::string&) { return file; };
  m.MainSampling = 1000;
  T_Channel& c = *device->Channels()->GetObject(0);
  m.SetData(device, &c, false);
  m.Select("DispTableBox", 1);
  services.Posted.clear();
  m.Press("TableAttachButton");
  SetCurrentLoggerSystems(nullptr);
  EXPECT_EQ(device->Setting.TableSetting[1].Name.str(), "LINX");
  EXPECT_EQ(services.Posted, (Posts{{1046, 1000, TableObjectId(systems, *device, 1).ToMessageArgument()}}));
}

}  // namespace ChannelSettReadSettingTestFile
