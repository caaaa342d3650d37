#include "editors/logger/DisplayPages.h"

#include <gtest/gtest.h>

#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/comm/SettingFixtures.h"

namespace DisplayPagesTestFile {

TLoggerSetting Display(int subTyp) {
  TLoggerSetting s;
  s.Status.Typ = 255;
  s.Status.SubTyp = subTyp;
  s.Display.Line9Received = true;
  return s;
}

TEST(DisplayPages, SegmentDisplayContrastInTwoBars) {
  TLoggerSetting s = Display(2);
  s.Display.Contrast = 31 + 10 * 256;
  s.Display.BackLight = 3;
  s.Debug = {1, 0, 2, -1, 5};
  const TDashboardView v = DashboardView(s);
  EXPECT_EQ(v.ContrastMatrix, 31);
  EXPECT_EQ(v.ContrastSegment, 10);
  EXPECT_EQ(v.BackLightMax, 4);
  EXPECT_EQ(v.PageCount, 3);
  StoreDashboard(s, {1, 2, 31, 10, 100});
  EXPECT_EQ(s.Display.Contrast, 31 + 10 * 256);
  EXPECT_EQ(ScreenValue(s, TScreenChange::Contrast, 0, 31, 10, 0), 2591);
  EXPECT_EQ(ScreenValue(s, TScreenChange::BackLight, 4, 31, 10, 7), 4);
  EXPECT_EQ(ScreenValue(s, TScreenChange::Brightness, 4, 31, 10, 7), 7);

  TLoggerSetting matrix = Display(1);  // not a segment display
  matrix.Display.Contrast = 31 + 10 * 256;
  const TDashboardView m = DashboardView(matrix);
  EXPECT_EQ(m.BackLightMax, 1);
  EXPECT_EQ(m.ContrastSegment, 0);
  EXPECT_EQ(ScreenValue(matrix, TScreenChange::Contrast, 0, 31, 10, 0), 31);
  // The matrix bar writes the low byte; the byte no bar shows stays.
  StoreDashboard(matrix, {0, 0, 20, 10, 0});
  EXPECT_EQ(matrix.Display.Contrast, 20 + 10 * 256);
}

// An edit of one field of the page.
TDashboardEdit Only(std::optional<int> TDashboardEdit::*Field, int Value) {
  TDashboardEdit e;
  e.*Field = Value;
  return e;
}

// One bar moved (or the page chosen) on a setting holding values the bars
// cannot show: a contrast whose high byte no bar shows, bits above the
// segment byte, a backlight and a brightness beyond their bars. Stored, the
// display record differs from the one before in that field only.
TEST(DisplayPages, OneFieldChangedTheOthersKeepWhatTheSettingHolds) {
  const struct Row {
    const char* what;
    int subTyp;          // 2: segment display
    TDashboardEdit edit;
    // The record after, from the held one: AktPage 1, BackLight 7,
    // Contrast 12A1Fh, Brightness 300.
    int page, backLight, contrast, brightness;
  } rows[] = {
      {"brightness on a matrix display", 1, Only(&TDashboardEdit::Brightness, 2), 1, 7, 0x12A1F, 2},
      {"backlight on a matrix display", 1, Only(&TDashboardEdit::BackLight, 0), 1, 0, 0x12A1F, 300},
      {"page on a matrix display", 1, Only(&TDashboardEdit::CurrentPage, 0), 0, 7, 0x12A1F, 300},
      {"matrix contrast on a matrix display", 1, Only(&TDashboardEdit::ContrastMatrix, 5), 1, 7, 0x12A05, 300},
      // The segment bar means nothing on a matrix display.
      {"segment bar on a matrix display", 1, Only(&TDashboardEdit::ContrastSegment, 3), 1, 7, 0x12A1F, 300},
      {"brightness on a segment display", 2, Only(&TDashboardEdit::Brightness, 9), 1, 7, 0x12A1F, 9},
      {"matrix contrast on a segment display", 2, Only(&TDashboardEdit::ContrastMatrix, 4), 1, 7, 0x12A04, 300},
      {"segment contrast on a segment display", 2, Only(&TDashboardEdit::ContrastSegment, 3), 1, 7, 0x1031F, 300},
      {"no page selected", 1, Only(&TDashboardEdit::CurrentPage, -1), 1, 7, 0x12A1F, 300},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TLoggerSetting s = Display(r.subTyp);
    s.Display.AktPage = 1;
    s.Display.BackLight = 7;
    s.Display.Contrast = 0x12A1F;
    s.Display.Brightness = 300;
    TLoggerDisplay want = s.Display;
    want.AktPage = r.page;
    want.BackLight = r.backLight;
    want.Contrast = r.contrast;
    want.Brightness = r.brightness;
    StoreDashboard(s, r.edit);
    EXPECT_EQ(s.Display, want) << std::hex << s.Display.Contrast << " " << std::dec << s.Display.Brightness;
  }
}

// A display that sent no screen line keeps its values in the status words:
// the backlight in Status, contrast and brightness in Error (wide displays
// 16 + 8 bits, others 8 + 8, the top byte kept). Only the brightness moved:
// the contrast's byte stays.
TEST(DisplayPages, WithoutAScreenLineOnlyTheMovedValueChangesTheStatusWords) {
  TLoggerSetting s = Display(1);
  s.Display.Line9Received = false;
  s.Status.TotalResets = 1;
  s.Status.Status = 1;
  s.Status.Error = static_cast<std::int32_t>(0xAB00291Fu);  // brightness 29h, contrast 1Fh
  StoreDashboard(s, Only(&TDashboardEdit::Brightness, 2));
  EXPECT_EQ(static_cast<std::uint32_t>(s.Status.Error), 0xAB00021Fu);
  EXPECT_EQ(s.Status.Status, 1);
  EXPECT_EQ(s.Status.TotalResets, 1);
}

TEST(DisplayPages, BarsByDisplayKind) {
  struct Row {
    const char* name;
    int hw, rev, hwTyp;
    bool backlight, matrix, segment;
  };
  const Row rows[] = {
      {"ordinary", 9, 5, 0, true, true, true},
      {"single contrast", 9, 6, 0, true, true, false},
      {"no backlight", 9, 11, 1, false, false, false},
      {"revision 11 of another type", 9, 11, 0, true, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TLoggerSetting s = Display(2);
    s.Version.HardwareNr = r.hw;
    s.Version.RevisionsNr = r.rev;
    s.Version.HW_Typ = r.hwTyp;
    const TDashboardView v = DashboardView(s);
    EXPECT_EQ(v.BackLightVisible, r.backlight);
    EXPECT_EQ(v.MatrixVisible, r.matrix);
    EXPECT_EQ(v.SegmentVisible, r.segment);
  }
}

TEST(DisplayPages, FlashPatternTabsAndBoxes) {
  TLoggerSetting s;
  EXPECT_FALSE(DashboardView(s).FlashFrameVisible);
  s.Display.AlarmFlashRecs = {{0x3FF, 100}, {0x5, 200}, {0x2, 300}};
  s.Display.Line9Received = true;
  EXPECT_TRUE(DashboardView(s).FlashFrameVisible);
  TFlashView v = FlashView(s, 1);
  EXPECT_EQ(v.TabCount, 3);
  EXPECT_EQ(v.ActiveTab, 1);
  EXPECT_EQ(v.BoxCount, 8);  // no LED line
  EXPECT_EQ(v.BoxWidth, 184);
  EXPECT_EQ(v.Ticked, 0x5u);
  EXPECT_EQ(v.Time, 200);
  EXPECT_EQ(FlashView(s, 5).ActiveTab, 0);  // beyond the records: the first
  s.LEDLine.GotLEDLine = true;
  s.LEDLine.LEDCount = 6;
  v = FlashView(s, 0);
  EXPECT_EQ(v.BoxCount, 6);
  EXPECT_EQ(v.BoxWidth, 140);
  EXPECT_EQ(v.Ticked, 0x3Fu);  // boxes 7..10 unticked
  StoreFlash(s, 2, 0xFFF, 50);
  EXPECT_EQ(s.Display.AlarmFlashRecs[2].Mask, 0x3FF);
  EXPECT_EQ(s.Display.AlarmFlashRecs[2].Time, 50);
  StoreFlash(s, 3, 1, 1);  // no such record: nothing
  EXPECT_EQ(s.Display.AlarmFlashRecs.size(), 3u);
}

TSetting Module(const std::vector<std::int32_t>& typs) {
  TSetting s;
  T_Channels& c = s.ChannelSetting.emplace();
  c.SetLength(static_cast<int>(typs.size()));
  for (std::size_t i = 0; i < typs.size(); ++i) setfix::MakeChannel(*c[static_cast<int>(i)], static_cast<int>(i), typs[i], 16, 100);
  return s;
}

TEST(DisplayPages, ModuleChannelLists) {
  TSetting s = Module({0x40, 0x1, 0x40, 0x40, 0x800, 0x40, 0x40});
  s.LoggerSetting.Debug = {1, 0, 1};  // the pages use two outputs
  s.ChannelSetting->GetObject(3)->Disabled = true;
  s.ChannelSetting->GetObject(5)->Data.LEDUsage.GotLEDUsage = true;
  const TModuleChannels m = ModuleChannels(s);
  ASSERT_EQ(m.Outputs.size(), 2u);  // outputs 0 and 2 are the pages', 3 is disabled
  EXPECT_EQ(m.Outputs[0], s.ChannelSetting->GetObject(5));
  EXPECT_EQ(m.Outputs[1], s.ChannelSetting->GetObject(6));
  ASSERT_EQ(m.Alarms.size(), 1u);
  EXPECT_EQ(AlarmTabCaption(0, *m.Alarms[0]), "A1: Ch5");
  ASSERT_EQ(m.Shifts.size(), 1u);
  EXPECT_EQ(ShiftTabCaption(0, *m.Shifts[0]), "Shift 1: Ch6");

  TSetting alarms = Module(std::vector<std::int32_t>(17, 0x800));
  EXPECT_EQ(ModuleChannels(alarms).Alarms.size(), 16u);
}

TEST(DisplayPages, OutputSwitchingValues) {
  TSetting s = Module({0x1, 0x1, 0x40});
  T_Channel& out = *s.ChannelSetting->GetObject(2);
  out.Data.Params.P3 = static_cast<std::int32_t>(0xABCD0001u);
  out.Data.Params.MinAlarm = 100;
  out.Data.Params.MaxAlarm = 200;
  TOutputView v = OutputView(s, out);
  EXPECT_EQ(v.Input, 1);
  EXPECT_TRUE(v.BordersShown);
  EXPECT_FALSE(v.ColourShown);  // no LED line

  // Another input keeps the high word of P3.
  StoreOutput(s, out, 0, 1.0f, 2.0f, true, false, 0);
  EXPECT_EQ(static_cast<std::uint32_t>(out.Data.Params.P3), 0xABCD0000u);
  EXPECT_EQ(out.Data.Status.Mode & 0x40, 0x40);
  EXPECT_EQ(out.Data.Status.Mode & 0x10, 0x10);
  // Equal borders (not both 0): no switching window.
  StoreOutput(s, out, 0, 3.0f, 3.0f, false, false, 0);
  EXPECT_EQ(out.Data.Params.MinAlarm, out.Data.Params.MaxAlarm);
  EXPECT_NE(out.Data.Params.MinAlarm, 0);
  EXPECT_EQ(out.Data.Status.Mode & 0x10, 0);
  EXPECT_EQ(out.Data.Status.Mode & 0x40, 0);

  s.LoggerSetting.LEDLine.GotLEDLine = true;
  s.LoggerSetting.LEDLine.UsableLEDColors = 2;
  out.Data.Format.Format.Pre = 0;
  out.Data.Format.Format.Post = 4;
  v = OutputView(s, out);
  EXPECT_TRUE(v.ColourShown);
  EXPECT_EQ(v.Colour, 4);
  out.Data.Format.Format.Pre = 1;
  EXPECT_FALSE(OutputView(s, out).ColourShown);
  StoreOutput(s, out, 0, 0, 0, false, true, 6);
  EXPECT_EQ(out.Data.Format.Format.Post, 6);

  // Not an output: nothing stored.
  T_Channel& in = *s.ChannelSetting->GetObject(0);
  StoreOutput(s, in, 1, 1, 2, true, false, 0);
  EXPECT_EQ(in.Data.Params.P3, 0);
}

TEST(DisplayPages, LedColours) {
  EXPECT_EQ(LedColourRgb(0), -1);
  EXPECT_EQ(LedColourRgb(2), 0x00D000);
  EXPECT_EQ(LedColourRgb(3), 0x00D0D0);
  EXPECT_EQ(LedColourRgb(7), 0xFFFFFF);
  EXPECT_EQ(LedColourRgb(8), -1);
}

}  // namespace DisplayPagesTestFile
