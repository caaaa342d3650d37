// The telemetry page: when it is shown, the four borders through the
// calibration, the described fields over the border words, the pictures of
// the border fields and the mirrors between the page's alarm borders and
// the alarm group. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <filesystem>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelSettModel.h"
#include "editors/channel/IniFieldSheet.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/Setting.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

namespace TeleSheetTestFile {


// Drives the channel editor model without any window and checks its telemetry page. A test adds
// channels to an in-memory logger, may write a description file, loads a channel with SetData,
// changes controls by name and writes back with GetData. Results are read from the model's
// controls, the channel record and the messages the services collected. Descriptions have to be
// written before SetData, which is when they take effect on the page.
struct TeleFixture : ::testing::Test {
  // The temporary home and the services come before the logger and the model, so they are built
  // first and destroyed last.
  testsupport::TempHome home;
  TestSettingsServices services;
  TBasicLogger logger{nullptr, 1, false};
  TChannelSettModel m;

  void SetUp() override {
    // Dropped before and after a test, so that a description read in one test does not carry over
    // into the next.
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

  void WriteIni(const std::string& text) {
    const std::string dir = home.Path("data/Telvano/System");
    std::filesystem::create_directories(dir);
    testsupport::WriteFile(dir + "/teleSHEET.ini", text);
    // Makes the next SetData read the file just written instead of a description loaded earlier.
    ResetSheetInis();
  }

  // value = 0.5 * digits + 10 unless given otherwise; 12 bits, format 5.1.
  T_Channel& Add(std::int32_t typ, std::int32_t sub, const std::string& name = "ch",
                 TCalibration cal = {0.5f, 10, 0, 1}) {
    T_Channels& chs = *logger.Channels();
    chs.SetLength(chs.Count() + 1);
    T_Channel& c = *chs.GetObject(chs.Count() - 1);
    // Runs before the fields below are set, as clearing afterwards would undo them.
    ClearChannel(c, 1000);
    c.Data.Status.Typ = typ;
    c.Data.Status.SubTyp = sub;
    c.Data.Status.Sampling = 1000;
    c.Data.Calc.Calibration = cal;
    // Works on the record it is given, so the calibration has to be stored there first.
    CalibrationToMultiDivi(c.Data, false);
    c.Data.Name.Name = name;
    return c;
  }
  // Counts only the posts with code 999, the ones the alarm mirrors cause, and ignores whatever
  // else was posted.
  std::size_t Posted999() const {
    std::size_t n = 0;
    for (const auto& [msg, code, id] : services.Posted)
      if (code == 999) ++n;
    return n;
  }
};

TEST_F(TeleFixture, ThePageIsShownByAddressKindAndDescription) {
  WriteIni("[CanSpeed]\r\nChannelType=0004\r\nMinWarnLoLoFieldEnabled=1\r\n"
           "[AnyOut]\r\nMinWarnLoLoFieldEnabled=1\r\n");
  // A matching section shows the page even at address 240 or for an output channel. A section
  // whose ChannelType does not cover the channel's kind hides it even for an analog channel at
  // address 1.
  struct Row {
    const char* what;
    std::int32_t address, typ;
    const char* name;
    bool visible;
  } rows[] = {
      {"analog below 240", 1, ChTypAnalog, "x", true},
      {"analog at 240", 240, ChTypAnalog, "x", false},
      {"output below 240", 1, ChTypOutput, "x", false},
      {"CAN-in described for 0004 at 240", 240, ChTypCanIn, "CanSpeed", true},
      {"analog described for 0004", 1, ChTypAnalog, "CanSpeed", false},
      {"output described without a type: FFFF", 1, ChTypOutput, "AnyOut", true},
  };
  for (const Row& r : rows) {
    logger.Setting.LoggerSetting.Comm.Adresse = r.address;
    T_Channel& c = Add(r.typ, 0, r.name);
    // Taken by value, so that the comparison after GetData sees the state before loading. Neither
    // a hidden page nor an unedited one may alter the border.
    const TLoggerChannel before = c.Data;
    m.SetData(&logger, &c, false);
    EXPECT_EQ(m.PageVisible("TeleSheet"), r.visible) << r.what;
    m.GetData();
    EXPECT_EQ(c.Data.Params.MinWarn, before.Params.MinWarn) << r.what;
  }
}

TEST_F(TeleFixture, BordersRoundTripThroughTheCalibration) {
  T_Channel& c = Add(ChTypAnalog, 0);
  c.Data.Params.MinWarn = 100;   // 60.0
  c.Data.Params.MaxWarn = 101;   // 60.5
  c.Data.Params.MinAlarm = 0;    // 10.0
  c.Data.Params.MaxAlarm = 200;  // 110.0
  m.SetData(&logger, &c, false);
  EXPECT_EQ(m.C("TeleSheet").Caption, "");
  EXPECT_TRUE(m.C("TeleWarnBox").Visible);
  EXPECT_FALSE(m.C("TeleParamBox").Visible);
  EXPECT_EQ(m.C("TeleLowWarnBorderEdit").Text, "60.0");
  EXPECT_EQ(m.C("TeleHighWarnBorderEdit").Text, "60.5");
  EXPECT_EQ(m.C("TeleLowAlarmBorderEdit").Text, "10.0");
  EXPECT_EQ(m.C("TeleHighAlarmBorderEdit").Text, "110.0");
  // No text was edited, so the digits must come back exactly as they were.
  m.GetData();
  EXPECT_EQ(c.Data.Params.MinWarn, 100);
  EXPECT_EQ(c.Data.Params.MaxWarn, 101);
  EXPECT_EQ(c.Data.Params.MaxAlarm, 200);
  // 70 -> (70 - 10) / 0.5 = 120; 11 -> 2.
  m.EditText("TeleLowWarnBorderEdit", "70");
  m.EditText("TeleHighAlarmBorderEdit", "11");
  m.GetData();
  EXPECT_EQ(c.Data.Params.MinWarn, 120);
  // This border was not edited and keeps its digits, though two others were converted.
  EXPECT_EQ(c.Data.Params.MaxWarn, 101);
  EXPECT_EQ(c.Data.Params.MaxAlarm, 2);
}

TEST_F(TeleFixture, ABorderFinerThanTheDisplayKeepsItsDigits) {
  // 0.01 per digit shown with one decimal: 3 digits show as "0.0".
  T_Channel& c = Add(ChTypAnalog, 0, "ch", {0.01f, 0, 0, 1});
  c.Data.Params.MinWarn = 3;
  m.SetData(&logger, &c, false);
  EXPECT_EQ(m.C("TeleLowWarnBorderEdit").Text, "0.0");
  // Reading "0.0" back through the calibration would give 0 digits. An untouched text must
  // therefore leave the record alone.
  m.GetData();
  EXPECT_EQ(c.Data.Params.MinWarn, 3);
  m.EditText("TeleLowWarnBorderEdit", "0.5");
  m.GetData();
  // 0.5 / 0.01 = 50 digits: once edited, the text is what counts.
  EXPECT_EQ(c.Data.Params.MinWarn, 50);
}

TEST_F(TeleFixture, TheDecimalsBeingEditedGiveTheBorderPictures) {
  T_Channel& c = Add(ChTypAnalog, 0);
  m.SetData(&logger, &c, false);
  // Counts the characters behind the dot: for "###.#" the size is 5 and the dot is at 3, so 5 - 3
  // - 1 = 1. A mask without a dot has none.
  const auto decimals = [](const std::string& mask) {
    const auto dot = mask.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(mask.size() - dot - 1);
  };
  EXPECT_EQ(decimals(m.TeleMask), 1);
  // The field takes as many characters as its mask has, so the length has to follow when the mask
  // changes.
  EXPECT_EQ(m.C("TeleLowWarnBorderEdit").MaxLength, static_cast<int>(m.TeleMask.size()));
  // The new decimals reach the masks at once, before any GetData.
  m.EditText("AfterEdit", "3");
  EXPECT_EQ(decimals(m.TeleMask), 3);
  EXPECT_EQ(m.C("TeleHighAlarmBorderEdit").MaxLength, static_cast<int>(m.TeleMask.size()));
  // The record's own format is left alone.
  EXPECT_EQ(c.Data.Format.Format.Post, 1);
}

TEST_F(TeleFixture, DescribedFieldsLieOverTheBorderWords) {
  WriteIni("[Press]\r\nTabCaption='Borders'\r\nMaxAlarmLoHiFieldEnabled=1\r\nMaxAlarmLoHiFieldResolution=8\r\n"
           "MaxAlarmLoHiFieldLabel='Byte 1'\r\n");
  T_Channel& c = Add(ChTypAnalog, 0, "Press");
  c.Data.Params.MaxAlarm = 0x11223344;
  c.Data.Params.MinWarn = 5;
  m.SetData(&logger, &c, false);
  EXPECT_TRUE(m.PageVisible("TeleSheet"));
  EXPECT_FALSE(m.C("TeleWarnBox").Visible);
  EXPECT_FALSE(m.C("TeleAlarmBox").Visible);
  EXPECT_TRUE(m.C("TeleParamBox").Visible);
  // The section is found by the channel's name, so the name is locked while a section describes
  // the channel.
  EXPECT_FALSE(m.C("NameEdit").Enabled);
  EXPECT_EQ(m.C("TeleSheet").Caption, "Borders");
  // Field 8: MaxAlarm, second byte 0x33.
  EXPECT_TRUE(m.C("TPField8").Visible);
  EXPECT_EQ(m.C("TPLabel8").Caption, "Byte 1");
  EXPECT_EQ(m.C("TPField8").Text, "51");
  // The section gives no range for this field, so none is set.
  EXPECT_TRUE(m.TeleFields.Fields[7].RangeLo.empty());
  m.EditText("TPField8", "1");
  m.GetData();
  // Only the second byte changes, from 0x33 to 0x01; the three bytes around it stay.
  EXPECT_EQ(c.Data.Params.MaxAlarm, 0x11220144);
  EXPECT_EQ(c.Data.Params.MinWarn, 5);
}

TEST_F(TeleFixture, UserEditsMirrorIntoTheAlarmGroup) {
  // Channel 0 is the reference (identity); channel 1 has alarm borders.
  Add(ChTypAnalog, 0x2, "ref", {1, 0, 0, 1});
  T_Channel& c = Add(ChTypAnalog, 0x12, "ch", {1, 0, 0, 1});
  c.Data.Params.P3 = 0;
  m.SetData(&logger, &c, false);
  // Forgets what loading posted, so that the count below covers the edits alone.
  services.Posted.clear();
  EXPECT_FALSE(m.C("ModeAlarmBox").Checked);
  m.EditText("TeleLowAlarmBorderEdit", "5");
  EXPECT_EQ(m.C("LowAlarmEdit").Text, "5");
  EXPECT_TRUE(m.C("LowAlarmCheckBox").Checked);
  // A low border of 0 takes the check mark away again, while 5 had set it.
  m.EditText("TeleLowAlarmBorderEdit", "0");
  EXPECT_FALSE(m.C("LowAlarmCheckBox").Checked);
  m.EditText("TeleLowAlarmBorderEdit", "3");
  m.EditText("TeleHighAlarmBorderEdit", "7");
  EXPECT_EQ(m.C("HighAlarmEdit").Text, "7");
  EXPECT_TRUE(m.C("ModeAlarmBox").Checked);
  EXPECT_TRUE(m.C("AlarmCheckBox").Checked);
  EXPECT_TRUE(m.C("LowAlarmCheckBox").Checked);
  // Four edits of the page's alarm borders, 5, 0, 3 and 7, give four posts.
  EXPECT_EQ(Posted999(), 4u);
  m.GetData();
  EXPECT_EQ(c.Data.Params.MinAlarm, 3);
  EXPECT_EQ(c.Data.Params.MaxAlarm, 7);
  // The mirrored check box reaches the record as mode bit 0x10.
  EXPECT_TRUE(c.Data.Status.Mode & 0x10);
  // The alarm group's edits reach the page.
  m.EditText("HighAlarmEdit", "9");
  EXPECT_EQ(m.C("TeleHighAlarmBorderEdit").Text, "9");
}

TEST_F(TeleFixture, LoadingNeverSwitchesTheAlarmOn) {
  Add(ChTypAnalog, 0x2, "ref", {1, 0, 0, 1});
  T_Channel& c = Add(ChTypAnalog, 0x12, "ch", {1, 0, 0, 1});
  c.Data.Params.MinAlarm = 4;
  c.Data.Params.MaxAlarm = 8;
  // Borders are present but the alarm bit is off. Loading fills the page's fields, and that must
  // not act like a user's edit, which would check the box.
  c.Data.Status.Mode = 0;
  m.SetData(&logger, &c, false);
  EXPECT_EQ(m.C("TeleLowAlarmBorderEdit").Text, "4.0");
  EXPECT_FALSE(m.C("ModeAlarmBox").Checked);
  m.GetData();
  EXPECT_FALSE(c.Data.Status.Mode & 0x10);
  // Loading and writing back post no alarm change either.
  EXPECT_EQ(Posted999(), 0u);
}


}  // namespace TeleSheetTestFile
