// The LED definition frame of a shift-light channel: steps and colour boxes
// by the logger's LED line, the colour pattern packing, the columns and
// their second channel, the loading errors that keep what could not be
// shown, the channel editor's LED page, and the rotated channel label.
// Expected words are worked out by hand from the record layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <functional>

#include "frame/widgets/PictureEdit.h"
#include "comm/BasicLogger.h"
#include "editors/channel/AngleLabel.h"
#include "editors/channel/ChannelSettModel.h"
#include "editors/channel/IniFieldSheet.h"
#include "editors/channel/LEDDefinitionFrame.h"
#include "editors/channel/LedDefinitionModel.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/Setting.h"
#include "tests/settings/LogCapture.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"
#include "tests/editors/WidgetSuite.h"
#include "tests/editors/logger/FieldKeys.h"

namespace LedDefinitionTestFile {

struct LedFixture : public WidgetSuite {
  testsupport::TempHome home;
  TestSettingsServices services;
  TBasicLogger logger{nullptr, 1, false};
  TLedDefinitionModel m;
  std::vector<std::string> messages;
  T_Channel* led = nullptr;

  // Channels: 0 Rpm, 1 Gear (value = digits), 2 the shift light.
  void SetUp() override {
    logger.Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
    TLoggerSetting& ls = logger.Setting.LoggerSetting;
    ls.SamplingRate = 1000;
    ls.Comm.Adresse = 1;
    ls.LEDLine.GotLEDLine = true;
    ls.LEDLine.LEDCount = 8;
    ls.LEDLine.UsableLEDColors = 7;
    ls.LEDLine.MaxSecondChSteps = 8;
    Add(ChTypAnalog, "Rpm");
    Add(ChTypAnalog, "Gear");
    led = &Add(ChTypOutput, "Shift");
    TLEDUsage& u = led->Data.LEDUsage;
    u.GotLEDUsage = true;
    u.MaxColumn = 1;
    for (int f = 1; f <= 10; ++f) u.ColumnArray[0][static_cast<std::size_t>(f)] = 1000 * f;
    u.ColumnArray[0][0] = 3;
    led->Data.Params.P3 = static_cast<std::int32_t>(0xFFFF0000u);
    led->Data.Status.Mode = 0x40;
    m.ShowMessage = [this](const std::string& t) { messages.push_back(t); };
  }
  T_Channel& Add(std::int32_t typ, const std::string& name) {
    T_Channels& chs = *logger.Channels();
    chs.SetLength(chs.Count() + 1);
    T_Channel& c = *chs.GetObject(chs.Count() - 1);
    ClearChannel(c, 1000);
    c.Data.Status.Typ = typ;
    c.Data.Status.Resolution = 16;
    c.Data.Calc.Calibration = {1, 0, 0, 1};
    CalibrationToMultiDivi(c.Data, false);
    c.Data.Format.Format.Pre = 6;
    c.Data.Name.Name = name;
    return c;
  }
  std::size_t Posted(int code) const {
    std::size_t n = 0;
    for (const auto& p : services.Posted) n += std::get<1>(p) == code;
    return n;
  }
  // Rpm 0.25 a digit with two places, Gear 2 a digit.
  void RpmAndGearInSteps() {
    T_Channel& rpm = *logger.Channels()->GetObject(0);
    rpm.Data.Calc.Calibration = {0.25f, 0, 0, 1};
    CalibrationToMultiDivi(rpm.Data, false);
    rpm.Data.Format.Format.Post = 2;
    T_Channel& gear = *logger.Channels()->GetObject(1);
    gear.Data.Calc.Calibration = {2, 0, 0, 1};
    CalibrationToMultiDivi(gear.Data, false);
  }
};

TEST_F(LedFixture, EightLedsShowEightStepsOfEightBoxesAndPack) {
  TLEDUsage& u = led->Data.LEDUsage;
  u.ColorPattern[0] = 0x421;
  u.ColorPattern[8] = 0x7777;  // beyond the logger's steps: no box shows them
  u.ColorPattern[9] = 0x1;
  m.SetData(&logger, led);
  EXPECT_EQ(m.Steps, 8);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(m.Lines[static_cast<std::size_t>(k)].Visible, k < 8) << k;
    for (int n = 0; n < 10; ++n) EXPECT_EQ(m.Lines[0].BoxVisible[static_cast<std::size_t>(n)], n < 8) << n;
  }
  EXPECT_EQ(m.Lines[0].Items[0], (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(m.LedColour(0, 0), 1);
  EXPECT_EQ(m.LedColour(0, 1), 2);
  EXPECT_EQ(m.LedColour(0, 2), 4);
  EXPECT_EQ(m.LedColour(0, 3), 0);
  m.GetData();
  EXPECT_EQ(u.ColorPattern[0], 0x421);
  EXPECT_EQ(u.ColorPattern[8], 0x7777);
  EXPECT_EQ(u.ColorPattern[9], 0x1);
  // Colours chosen in the boxes: 1, 2, 4 on LEDs 0, 1, 2 of step 2.
  services.Posted.clear();
  m.SelectColour(1, 0, 1);
  m.SelectColour(1, 1, 2);
  m.SelectColour(1, 2, 4);
  EXPECT_EQ(Posted(1000), 3u);
  m.GetData();
  EXPECT_EQ(u.ColorPattern[1], 0x421);
  // Columns, P3 and the switch as read.
  EXPECT_EQ(led->Data.Params.P3, static_cast<std::int32_t>(0xFFFF0000u));
  EXPECT_EQ(u.ColumnArray[0][10], 10000);
  EXPECT_EQ(u.ColumnArray[0][0], 0);  // one column: no border
  EXPECT_EQ(led->Data.Status.Mode & 0x40, 0x40);
}

TEST_F(LedFixture, OneUsableColourOffersEachLedsFixedColourAndKeepsOthers) {
  TLoggerLEDLine& line = logger.Setting.LoggerSetting.LEDLine;
  line.UsableLEDColors = 1;
  line.LEDCount = 3;
  line.PosLEDColorArray[0] = 2;
  line.PosLEDColorArray[1] = 2;
  line.PosLEDColorArray[2] = 4;
  // LED 1 stores 5, which its box does not offer.
  led->Data.LEDUsage.ColorPattern[0] = 0x452;
  m.SetData(&logger, led);
  EXPECT_EQ(m.Lines[0].Items[0], (std::vector<int>{0, 2}));
  EXPECT_EQ(m.Lines[0].Items[2], (std::vector<int>{0, 4}));
  EXPECT_EQ(m.Lines[0].Selected[0], 1);
  EXPECT_EQ(m.Lines[0].Selected[1], -1);
  m.GetData();
  EXPECT_EQ(led->Data.LEDUsage.ColorPattern[0], 0x452);
  m.SelectColour(0, 1, 1);
  m.GetData();
  EXPECT_EQ(led->Data.LEDUsage.ColorPattern[0], 0x422);
}

TEST_F(LedFixture, ASecondChannelCreatesTheSecondColumnAndRemovingResetsIt) {
  m.SetData(&logger, led);
  EXPECT_EQ(m.MaxColumn, 1);
  EXPECT_FALSE(m.AddVisible);
  EXPECT_FALSE(m.RemoveVisible);
  EXPECT_EQ(m.Channel1Caption, "<-- Rpm");
  EXPECT_EQ(m.SecondIndex, 0);
  services.Posted.clear();
  m.SecondChannelBoxChange(2);  // Gear
  EXPECT_EQ(Posted(1000), 1u);
  EXPECT_EQ(m.MaxColumn, 2);
  EXPECT_EQ(led->Data.LEDUsage.MaxColumn, 2);
  EXPECT_TRUE(m.Columns[1].Visible);
  EXPECT_TRUE(m.Columns[0].BorderVisible);
  EXPECT_EQ(m.Columns[0].BorderText, "3");
  EXPECT_EQ(m.Columns[1].BorderText, "4");
  EXPECT_EQ(m.Columns[1].Values, m.Columns[0].Values);
  EXPECT_EQ(m.Channel2Caption, "Gear -->");
  EXPECT_TRUE(m.Channel2Visible);
  EXPECT_TRUE(m.AddVisible);
  EXPECT_TRUE(m.RemoveVisible);
  m.GetData();
  EXPECT_EQ(led->Data.Params.P3, 0x10000);
  EXPECT_EQ(led->Data.LEDUsage.ColumnArray[0][0], 3);
  EXPECT_EQ(led->Data.LEDUsage.ColumnArray[1][0], 4);
  EXPECT_EQ(led->Data.LEDUsage.ColumnArray[1][7], 7000);
  // Back to one column: the second list reads "- none -".
  m.RemoveColButtonClick();
  EXPECT_EQ(m.MaxColumn, 1);
  EXPECT_EQ(m.SecondIndex, 0);
  EXPECT_FALSE(m.Columns[0].BorderVisible);
  EXPECT_FALSE(m.Channel2Visible);
  m.GetData();
  EXPECT_EQ(led->Data.Params.P3, static_cast<std::int32_t>(0xFFFF0000u));
  EXPECT_EQ(led->Data.LEDUsage.MaxColumn, 1);
  EXPECT_EQ(led->Data.LEDUsage.ColumnArray[1][0], 0);
  EXPECT_EQ(led->Data.LEDUsage.ColumnArray[1][7], 0);
}

// A single column selects nothing by the second channel, so its list
// shows "- none -" whatever word P3 holds for it; storing the untouched
// page keeps that word (a device's 0 is not rewritten as FFFFh).
TEST_F(LedFixture, ASecondChannelWordOfASingleColumnStaysAsStored) {
  for (const std::uint32_t stored : {0x00000000u, 0x00010000u, 0xFFFF0000u, 0x00020001u}) {
    led->Data.LEDUsage.MaxColumn = 1;
    led->Data.Params.P3 = static_cast<std::int32_t>(stored);
    m.SetData(&logger, led);
    EXPECT_EQ(m.SecondIndex, 0) << std::hex << stored;
    m.GetData();
    EXPECT_EQ(static_cast<std::uint32_t>(led->Data.Params.P3), stored) << std::hex << stored;
  }
  // A second channel chosen and taken back to "- none -": the page is as
  // loaded, and so is the word.
  led->Data.Params.P3 = 0;
  m.SetData(&logger, led);
  m.SecondChannelBoxChange(2);
  m.SecondChannelBoxChange(0);
  m.GetData();
  EXPECT_EQ(static_cast<std::uint32_t>(led->Data.Params.P3), 0u);
}

TEST_F(LedFixture, ColumnsStopAtTheLoggersStepsAndAtEight) {
  const struct {
    int maxSecond, want;
  } rows[] = {{3, 3}, {8, 8}, {20, 8}, {1, 1}};
  for (const auto& r : rows) {
    logger.Setting.LoggerSetting.LEDLine.MaxSecondChSteps = r.maxSecond;
    led->Data.LEDUsage.MaxColumn = 1;
    led->Data.Params.P3 = static_cast<std::int32_t>(0xFFFF0000u);
    m.SetData(&logger, led);
    m.SecondChannelBoxChange(2);
    for (int i = 0; i < 12; ++i) {
      if (m.MaxColumn >= 2) {
        EXPECT_EQ(m.AddVisible, m.MaxColumn < 8) << r.maxSecond;
      }
      m.AddColButtonClick();
    }
    EXPECT_EQ(m.MaxColumn, r.want) << r.maxSecond;
    EXPECT_EQ(led->Data.LEDUsage.MaxColumn, r.want) << r.maxSecond;
  }
  // A stored count outside 1..8 is taken as the nearest.
  for (const auto& [stored, shown] : {std::pair{12, 8}, std::pair{0, 1}, std::pair{-3, 1}}) {
    led->Data.LEDUsage.MaxColumn = stored;
    led->Data.Params.P3 = 0x10000;
    m.SetData(&logger, led);
    EXPECT_EQ(m.MaxColumn, shown) << stored;
  }
}

TEST_F(LedFixture, AnInvalidChannelLogsShowsAndKeepsTheColumns) {
  const struct {
    const char* what;
    std::uint32_t p3;
    int maxColumn;
    const char* message;
  } rows[] = {
      {"first", 0xFFFF0063u, 1, "Error setting LED-Sheet! Invalid first channel number!"},
      {"second", 0x00630000u, 2, "Error setting LED-Sheet! Invalid second channel number!"},
  };
  for (const auto& r : rows) {
    LogCapture log;
    messages.clear();
    TLEDUsage& u = led->Data.LEDUsage;
    u.MaxColumn = r.maxColumn;
    u.ColumnArray[1][0] = 9;
    u.ColumnArray[1][1] = 1234;
    u.ColorPattern[0] = 0x3;
    led->Data.Params.P3 = static_cast<std::int32_t>(r.p3);
    const TLEDUsage before = u;
    m.SetData(&logger, led);
    ASSERT_EQ(messages.size(), 1u) << r.what;
    EXPECT_EQ(messages[0], r.message);
    int logged = 0;
    for (const std::string& l : log.Lines()) logged += l.find(r.message) != std::string::npos;
    EXPECT_EQ(logged, 1) << r.what;
    EXPECT_TRUE(m.Lines[0].Visible) << r.what;
    EXPECT_EQ(m.LedColour(0, 0), 3) << r.what;
    EXPECT_TRUE(m.KeepsColumns()) << r.what;
    // The patterns and the switch are written as shown; the rest as read.
    m.SelectColour(0, 0, 5);
    m.TurnOnBoxClick(false);
    m.GetData();
    EXPECT_EQ(led->Data.Params.P3, static_cast<std::int32_t>(r.p3)) << r.what;
    EXPECT_EQ(u.ColumnArray, before.ColumnArray) << r.what;
    EXPECT_EQ(u.MaxColumn, r.maxColumn) << r.what;
    EXPECT_EQ(u.ColorPattern[0], 0x5) << r.what;
    EXPECT_EQ(led->Data.Status.Mode & 0x40, 0) << r.what;
    led->Data.Status.Mode = 0x40;
    // Choosing a channel ends the keeping.
    m.FirstChannelBoxChange(1);
    EXPECT_FALSE(m.KeepsColumns());
  }
}

// One field of the page changed on a record holding what the page shows
// with fewer digits or not at all: 32-bit thresholds of eight digits and
// more (one beyond what a Single holds exactly), a border of 2^24 + 1, the
// steps and LEDs beyond the logger's four, thresholds of the steps not
// shown. Stored, the record differs from the one before in the changed
// field only. Read back from seven-digit text, the four thresholds were
// all 12345680.
TEST_F(LedFixture, OneFieldChangedTheRecordDiffersThereOnly) {
  for (int i : {0, 1}) {
    T_Channel& c = *logger.Channels()->GetObject(i);
    c.Data.Status.Resolution = 32;
    c.Data.Format.Format.Pre = 10;
  }
  logger.Setting.LoggerSetting.LEDLine.LEDCount = 4;
  TLEDUsage& u = led->Data.LEDUsage;
  u.MaxColumn = 2;
  led->Data.Params.P3 = 0x00010000;  // Rpm, columns by Gear
  u.ColumnArray[0] = {5, 12345678, 12345680, 12345682, 12345684, 16777217, 6, 7, 8, 9, 10};
  u.ColumnArray[1] = {16777217, 22345678, 22345680, 22345682, 22345684, 99999999, 0, 0, 0, 0, 0};
  u.ColorPattern[0] = 0x70001;  // LED 5 (beyond the four) holds 7
  u.ColorPattern[6] = 0x2222;   // step 7
  const TLoggerChannel before = led->Data;
  const struct Row {
    const char* what;
    std::function<void(TLedDefinitionModel&)> change;
    std::function<void(TLoggerChannel&)> expect;
  } rows[] = {
      {"nothing, every field left", [](TLedDefinitionModel&) {}, [](TLoggerChannel&) {}},
      {"step 1 LED 1 red", [](TLedDefinitionModel& f) { f.SelectColour(0, 0, 4); },
       [](TLoggerChannel& d) { d.LEDUsage.ColorPattern[0] = 0x70004; }},
      {"threshold 2 of column 1", [](TLedDefinitionModel& f) { f.EditValue(0, 2, "12345690"); },
       [](TLoggerChannel& d) { d.LEDUsage.ColumnArray[0][2] = 12345690; }},
      {"border of column 2", [](TLedDefinitionModel& f) { f.EditValue(1, 0, "7"); },
       [](TLoggerChannel& d) { d.LEDUsage.ColumnArray[1][0] = 7; }},
      {"switched off", [](TLedDefinitionModel& f) { f.TurnOnBoxClick(false); },
       [](TLoggerChannel& d) { d.Status.Mode &= ~0x40; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    led->Data = before;
    m.SetData(&logger, led);
    ASSERT_FALSE(m.KeepsColumns());
    EXPECT_EQ(m.Columns[0].Values[0], "12345678");
    r.change(m);
    // Every field passed through, as Tab does.
    for (int c = 0; c < 2; ++c)
      for (int f = 0; f <= LedMaxSteps; ++f) m.ShowHeld(c, f);
    m.GetData();
    TLoggerChannel want = before;
    r.expect(want);
    EXPECT_EQ(led->Data.LEDUsage.ColumnArray, want.LEDUsage.ColumnArray);
    EXPECT_EQ(led->Data.LEDUsage.ColorPattern, want.LEDUsage.ColorPattern);
    EXPECT_EQ(led->Data.Params, want.Params);
    EXPECT_TRUE(led->Data == want);
  }
}

// A threshold or border typed over and left shows the value of the whole
// digits the channel then holds of it, and the frame filled again from the
// channel shows the same. Rpm: 0.25 a digit, two places; Gear: 2 a digit.
TEST_F(LedFixture, AFieldLeftShowsWhatTheChannelHolds) {
  RpmAndGearInSteps();
  const struct Row {
    const char* what;
    int column, field;
    const char* typed;
    const char* shown;
  } rows[] = {
      // 4000.8 digits: 4001, 1000.25.
      {"threshold between two digits", 0, 3, "1000.2", "1000.25"},
      {"threshold on a digit stays as typed", 0, 3, "1000.50", "1000.50"},
      {"emptied threshold", 1, 8, "", "0"},
      // 2.5 digits round to the even 2: 4.
      {"border between two digits", 1, 0, "5", "4"},
      {"emptied border", 1, 0, "", "0"},
  };
  for (const Row& r : rows) {
    TLEDUsage& u = led->Data.LEDUsage;
    u.MaxColumn = 2;
    u.ColumnArray[1] = u.ColumnArray[0];
    u.ColumnArray[1][0] = 3;
    led->Data.Params.P3 = 0x00010000;
    TLEDDefinitionFrame frame;
    frame.SetData(&logger, led);
    TPictureEdit* e = frame.ValueEdit(r.column, r.field);
    fieldkeys::TypeOverAndLeave(e, r.typed);
    EXPECT_EQ(e->Text(), r.shown) << r.what;
    EXPECT_EQ(frame.Model().KeepsColumns(), false);
    frame.GetData();
    TLEDDefinitionFrame again;
    again.SetData(&logger, led);
    EXPECT_EQ(again.ValueEdit(r.column, r.field)->text().toDouble(), QString(r.shown).toDouble())
        << r.what << ": filled again";
  }
  // Columns kept as read (no first channel) take no entry.
  led->Data.Params.P3 = 0x00010063;
  TLEDDefinitionFrame frame;
  frame.Model().ShowMessage = [](const std::string&) {};
  frame.SetData(&logger, led);
  ASSERT_TRUE(frame.Model().KeepsColumns());
  EXPECT_TRUE(frame.ValueEdit(0, 1)->isReadOnly());
}

// Another first channel: each threshold shows what the column holds of
// it for that channel. Rpm 0.25 a digit, Gear 2 a digit: 1001 digits of Rpm
// are 250.25, 125.125 digits of Gear, held as 125, 250.
TEST_F(LedFixture, AnotherFirstChannelShowsTheThresholdsItHolds) {
  RpmAndGearInSteps();
  led->Data.LEDUsage.ColumnArray[0][1] = 1001;
  TLEDDefinitionFrame frame;
  frame.SetData(&logger, led);
  ASSERT_EQ(frame.ValueEdit(0, 1)->Text(), "250.25");
  frame.Model().FirstChannelBoxChange(2);
  frame.Sync();
  EXPECT_EQ(frame.ValueEdit(0, 1)->Text(), "250");
  frame.GetData();
  EXPECT_EQ(led->Data.LEDUsage.ColumnArray[0][1], 125);
}

TEST_F(LedFixture, OnTheChannelEditorsLedPage) {
  ResetSheetInis();
  TChannelSettModel ed;
  ed.ShowMessage = [](const std::string&) {};
  ed.PostCalcError = [] {};
  ed.Init();
  ed.SetData(&logger, led, false);
  EXPECT_TRUE(ed.C("LEDSheet").Visible);
  EXPECT_TRUE(ed.LEDFrame.TurnedOn);
  EXPECT_EQ(Posted(1000), 0u);
  ed.Click("ModeOnBox", false);
  EXPECT_FALSE(ed.LEDFrame.TurnedOn);
  ed.LEDFrame.TurnOnBoxClick(true);
  EXPECT_TRUE(ed.C("ModeOnBox").Checked);
  EXPECT_EQ(Posted(1000), 2u);
  ed.LEDFrame.SelectColour(0, 3, 6);
  ed.GetData();
  EXPECT_EQ(led->Data.LEDUsage.ColorPattern[0], 0x6000);
  EXPECT_EQ(led->Data.Status.Mode & 0x40, 0x40);
  // Without an LED usage the page stays hidden and the words are not touched.
  T_Channel& rpm = *logger.Channels()->GetObject(0);
  rpm.Data.Params.P3 = 0x55;
  ed.SetData(&logger, &rpm, false);
  EXPECT_FALSE(ed.C("LEDSheet").Visible);
  ResetSheetInis();
}

TEST_F(LedFixture, TheFrameShowsTheStepsAndBoxes) {
  TLEDDefinitionFrame frame;
  frame.resize(900, 600);
  frame.SetData(&logger, led);
  EXPECT_TRUE(frame.ColourBox(7, 7)->isVisibleTo(&frame));
  EXPECT_FALSE(frame.ColourBox(8, 0)->isVisibleTo(&frame));
  EXPECT_FALSE(frame.ColourBox(0, 8)->isVisibleTo(&frame));
  EXPECT_TRUE(frame.ValueEdit(0, 8)->isVisibleTo(&frame));
  EXPECT_FALSE(frame.ValueEdit(0, 9)->isVisibleTo(&frame));
  EXPECT_FALSE(frame.ValueEdit(0, 0)->isVisibleTo(&frame));
  EXPECT_EQ(frame.FirstChannelBox()->currentText(), "Rpm");
  frame.SecondChannelBox()->setCurrentIndex(2);
  emit frame.SecondChannelBox()->activated(2);
  EXPECT_TRUE(frame.ValueEdit(1, 1)->isVisibleTo(&frame));
  EXPECT_TRUE(frame.RemoveColButton()->isVisibleTo(&frame));
}

TEST(AngleLabel, DirectionsSnapToTheNearestEighth) {
  const struct {
    int angle;
    TantAngleDirection dir;
  // ((angle mod 360) + 23) mod 360 div 45.
  } rows[] = {{0, adEast},     {21, adEast},       {22, adNothEast}, {336, adSouthEast}, {66, adNothEast}, {67, adNoth},
              {90, adNoth},    {180, adWest},      {270, adSouth},   {-45, adSouthEast}, {337, adEast},
              {359, adEast},   {900, adWest},      {-720, adEast},   {135, adNothWest}, {225, adSouthWest}};
  for (const auto& r : rows) EXPECT_EQ(AngleDirectionOf(r.angle), r.dir) << r.angle;
}

TEST_F(LedFixture, TheRotatedCaptionStaysInsideTheLabel) {
  TantAngleLabel label;
  label.SetCaption("<-- Engine speed");
  for (int d = 0; d < 8; ++d) {
    label.SetAngleDirection(static_cast<TantAngleDirection>(d));
    EXPECT_EQ(label.Angle(), d * 45);
    const QSize size = label.sizeHint();
    // Painted into a larger picture at the label's place, nothing falls
    // outside the label's rectangle.
    QImage image(size.width() + 200, size.height() + 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRect rect(QPoint(100, 100), size);
    {
      QPainter p(&image);
      p.setPen(Qt::black);
      TantAngleLabel::PaintRotated(p, rect, label.Caption(), label.font(), label.Angle());
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) (rect.contains(x, y) ? inside : outside) += 1;
    EXPECT_GT(inside, 50) << d;
    EXPECT_EQ(outside, 0) << d;
  }
}

}  // namespace LedDefinitionTestFile
