/*
 * Checks the functions that turn a logger setting into what its pages show, and those that turn
 * entered text, ticks and numbers back into stored values. Each test builds its own data, calls
 * the functions directly and compares texts, numbers, flags or positions, so no window is needed
 * and no state passes from one test to the next. Conversions that run both ways, such as the gap
 * and mounting values, are checked in both directions with the same figures. The calibration file
 * test works on real files in a temporary folder.
 */
#include "editors/logger/LoggerPages.h"

#include "settings/Channel.h"
#include "settings/Channels.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace LoggerPagesTestFile {

// Returns the value of the first entry with this caption. A caption not in the list gives
// "<missing>", which cannot be confused with a figure that is present but shown as "n.a.".
std::string Figure(const TFigureList& l, const std::string& caption) {
  for (const auto& [c, v] : l)
    if (c == caption) return v;
  return "<missing>";
}

TEST(LoggerPages, SamplingRateListWithoutPossibleRates) {
  struct Row {
    std::int32_t rate;
    std::vector<std::string> items;
  };
  // The list starts at four times the rate and goes down by halves, keeping whole numbers only: 50
  // gives 200, 100, 50 and 25, while 25 ends at itself because 12.5 is not whole.
  const Row rows[] = {
      {50, {"200", "100", "50", "25"}},        // even, not divisible by 4
      {100, {"400", "200", "100", "50", "25"}},  // divisible by 4
      {25, {"100", "50", "25"}},               // odd
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rate);
    TLoggerSetting s;
    s.SamplingRate = r.rate;
    const TSamplingItems items = SamplingRateItems(s);
    EXPECT_EQ(items.Items, r.items);
    // Four times and twice the rate come first, so index 2 is the setting's own rate in each row.
    EXPECT_EQ(items.Selected, 2);
  }
}

TEST(LoggerPages, SamplingRateListFromPossibleRatesStopsAtTheFirstZero) {
  TLoggerSetting s;
  s.GotPossibleRates = true;
  s.SamplingRate = 200;
  s.PossibleBaseRates[0] = 100;
  s.PossibleBaseRates[1] = 200;
  s.PossibleBaseRates[2] = 500;
  s.PossibleBaseRates[4] = 1000;  // after the zero: not listed
  const TSamplingItems items = SamplingRateItems(s);
  EXPECT_EQ(items.Items, (std::vector<std::string>{"100", "200", "500"}));
  // Here the selection is found by value: 200 stands at index 1 of the listed rates.
  EXPECT_EQ(items.Selected, 1);
}

TEST(LoggerPages, SamplingRateText) {
  // Blank text gives 400, not the 50 passed in; that second argument is the fallback for text that
  // is not a number, as "2x" shows.
  EXPECT_EQ(SamplingRateFromText("", 50), 400);
  EXPECT_EQ(SamplingRateFromText("  ", 50), 400);
  EXPECT_EQ(SamplingRateFromText(" 200 ", 50), 200);
  EXPECT_EQ(SamplingRateFromText("2x", 50), 50);
}

TEST(LoggerPages, RateDividerItems) {
  TLoggerSetting s;
  s.SamplingRate = 100;
  s.RateDivArrayArray = {{1, 2, 4}, {3}};
  // Each inner list of dividers becomes one item. The rate in the combo box text is divided, not
  // the setting's 100: 200 / 1, 200 / 2 and 200 / 4, then 200 / 3 with 15 significant digits.
  EXPECT_EQ(RateDivItems(s, "200"), (std::vector<std::string>{"200 / 100 / 50", "66.6666666666667"}));
  // No integer in the combo box: the setting's rate.
  EXPECT_EQ(RateDivItems(s, "abc"), (std::vector<std::string>{"100 / 50 / 25", "33.3333333333333"}));
}

TEST(LoggerPages, DebugPageFromNineEntries) {
  TLoggerDebug eight(8, 1);
  EXPECT_FALSE(DebugPageShown(eight));
  TLoggerDebug nine = {0, 1, 2, 3, 4, 5, 6, 255, -1};
  EXPECT_TRUE(DebugPageShown(nine));
  const auto rows = DebugRows(nine);
  ASSERT_EQ(rows.size(), 9u);
  // A row holds the entry's number counted from 1, the value as eight hex digits and the decimal
  // value right-aligned to eight characters. Negative values appear in hex as 32-bit two's
  // complement.
  EXPECT_EQ(rows[7], (std::array<std::string, 3>{"8", "000000FF", "     255"}));
  EXPECT_EQ(rows[8], (std::array<std::string, 3>{"9", "FFFFFFFF", "      -1"}));
}

TEST(LoggerPages, VersionFieldsWithoutFirmwareDefinition) {
  TLoggerVersion v;
  v.SerienNr = 0x1A2B;
  v.HW_Typ = 5;
  v.FW_Name = "Main";
  v.Boot_Name = "Boot";
  v.KernelVer = 0x01020304;
  const TFigureList without = VersionFigures(v);
  // The serial number does not depend on GotFWDef; the captions in the loop below do.
  EXPECT_EQ(Figure(without, "Seriennr."), "00001A2B");
  for (const char* c : {"HW Type", "Version", "Revision", "FW-Nr.", "Firmware", "Boot Revision", "Boot firmware",
                        "Kernelversion"})
    EXPECT_EQ(Figure(without, c), "n.a.") << c;
  v.GotFWDef = true;
  const TFigureList with = VersionFigures(v);
  EXPECT_EQ(Figure(with, "HW Type"), "5");
  EXPECT_EQ(Figure(with, "Firmware"), "Main");
  EXPECT_EQ(Figure(with, "Boot firmware"), "Boot");
  // One decimal number for each byte, highest first: 0x01020304 gives 1.2.3.4.
  EXPECT_EQ(Figure(with, "Kernelversion"), "1.2.3.4");
  v.Boot_Name.clear();
  EXPECT_EQ(Figure(VersionFigures(v), "Boot firmware"), "n.a.");
}

TEST(LoggerPages, MinTelvanoText) {
  EXPECT_EQ(MinTelvanoText(0), "n.a.");
  EXPECT_EQ(MinTelvanoText(0x0A0B0C), "20??.?.10.11.12");
  EXPECT_EQ(MinTelvanoText(0x7F000102), "20??.?.0.1.2");  // bits above 23 are not shown
}

TEST(LoggerPages, BootGroupCaptionWithDate) {
  TLoggerVersion v;
  EXPECT_EQ(BootGroupCaption("Boot-Firmware", v), "Boot-Firmware");
  v.BootDate = "01.02.2020";
  v.BootTime = "12:00";
  EXPECT_EQ(BootGroupCaption("Boot-Firmware", v), "Boot-Firmware  (01.02.2020 12:00)");
}

TEST(LoggerPages, StatusAndCommunicationTexts) {
  TLoggerSetting s;
  s.Status.Typ = 7;
  s.Status.SubTyp = 0x400;
  s.Status.Error = -2;
  s.Comm.Adresse = 10;
  s.Comm.PossibleRates = {9600, 19200, 115200};
  EXPECT_EQ(Figure(StatusFigures(s), "Typ"), "7");
  EXPECT_EQ(Figure(StatusFigures(s), "Subtyp"), "00000400");
  EXPECT_EQ(Figure(StatusFigures(s), "Error"), "FFFFFFFE");
  EXPECT_EQ(Figure(CommFigures(s.Comm), "Adress"), "0x0A");
  EXPECT_EQ(Figure(CommFigures(s.Comm), "Possible COM-Rates"), "9600, 19200, 115200");
}

TEST(LoggerPages, ModeBitsAndTheirEnabling) {
  TLoggerSetting s;
  s.Status.Mode = 0x2 | 0x10 | 0x2000 | 0x20000 | 0x100000;
  s.Status.SubTyp = 0x40;
  s.Status.Status = 0x20000000;
  const TModeView v = ModeView(s, /*IntelFormat*/ true, /*RoutingChangeable*/ false);
  const bool checked[6] = {true, false, false, true, true, true};
  const bool enabled[6] = {true, true, true, true, true, false};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v.Boxes[i].Checked, checked[i]) << i;
    EXPECT_EQ(v.Boxes[i].Enabled, enabled[i]) << i;
  }
  EXPECT_FALSE(v.GroupEnabled);
  EXPECT_TRUE(ModeView(s, false, true).GroupEnabled);
  // The variable CAN box can be ticked and disabled at once: the tick comes from 0x20000 in the
  // mode.
  EXPECT_FALSE(v.VarCanEnabled);
  EXPECT_TRUE(v.VarCanChecked);
  EXPECT_TRUE(v.FactoryVisible);
  EXPECT_FALSE(v.DealerVisible);

  // Write-back: each box its bit, other bits kept; 0x20000 only while the
  // variable CAN box is enabled.
  EXPECT_EQ(StoreModeBits(0x100000, {true, true, false, false, true, false}, false, true), 0x100000 | 0x2 | 0x4 | 0x40);
  // The box is disabled, so 0x20000 survives although the box is unticked, while 0x2000 is cleared
  // with its own box.
  EXPECT_EQ(StoreModeBits(0x20000 | 0x2000, {false, false, false, false, false, false}, false, false), 0x20000);
  EXPECT_EQ(StoreModeBits(0x20000, {false, false, false, false, false, false}, true, false), 0);
  EXPECT_EQ(StoreModeBits(0, {false, false, false, false, false, false}, true, true), 0x20000);
}

TEST(LoggerPages, ClockFields) {
  TLoggerTimeRec t;
  t.YearStr = "2020";
  t.MonthStr = "01";
  t.DayStr = "02";
  t.HourStr = "03";
  t.MinStr = "04";
  t.SecStr = "05";
  EXPECT_EQ(ClockTexts(t), (std::array<std::string, 6>{"2020", "01", "02", "03", "04", "05"}));
  StoreClock(t, {"2021x", "1a", "", "123", "07", "08"});
  // The letter is looked for in the uncut text; cutting "2021x" to four characters first would
  // have stored 2021.
  EXPECT_EQ(t.YearStr, "2020");  // a letter: not stored
  EXPECT_EQ(t.MonthStr, "01");
  EXPECT_EQ(t.DayStr, "");       // empty: stored empty
  EXPECT_EQ(t.HourStr, "12");    // cut to two
  EXPECT_EQ(t.MinStr, "07");
  EXPECT_EQ(t.SecStr, "08");
  EXPECT_EQ(SystemTimeTexts(2026, 3, 14, 9, 0, 59), (std::array<std::string, 6>{"2026", "03", "14", "09", "00", "59"}));
}

TEST(LoggerPages, AdditionalOperationModesLayout) {
  TLoggerSetting s;
  // Nine present groups (0, 2, ..., 16 would exceed: take 0..8 with 3 absent).
  for (int g : {0, 1, 2, 4, 5, 6, 7, 8, 9}) s.AdditionalOpModes[g].GotOpModes = true;
  // Eight frames fill the left column, rows 0 to 7, and the ninth opens the right one. Places
  // lists present groups only, so with group 3 absent index 8 holds group 9.
  const TAddOpModeLayout l = AddOpModeLayout(s, /*FrameWidth*/ 200, /*FrameHeight*/ 40, /*PageWidth*/ 800);
  EXPECT_EQ(l.Count, 9);
  EXPECT_EQ(l.Gap, 0);
  ASSERT_EQ(l.Places.size(), 9u);
  EXPECT_EQ(l.Places[0].Left, 800 / 2 - 200 - 10);
  EXPECT_EQ(l.Places[7].Top, 7 * 40);
  EXPECT_EQ(l.Places[8].Group, 9);
  EXPECT_EQ(l.Places[8].Left, 800 / 2 + 10);  // right column
  EXPECT_EQ(l.Places[8].Top, 0);              // row 0

  TLoggerSetting few;
  few.AdditionalOpModes[3].GotOpModes = true;
  few.AdditionalOpModes[5].GotOpModes = true;
  const TAddOpModeLayout f = AddOpModeLayout(few, 200, 40, 800);
  EXPECT_EQ(f.Gap, 10);
  ASSERT_EQ(f.Places.size(), 2u);
  // One frame height plus the gap: 40 + 10. A single column is centred, (800 - 200) / 2 = 300.
  EXPECT_EQ(f.Places[1].Top, 50);
  EXPECT_EQ(f.Places[1].Left, 300);  // centred

  TLoggerSetting six;
  for (int g = 0; g < 6; ++g) six.AdditionalOpModes[g].GotOpModes = true;
  // Six frames still fit one column but already stand without a gap.
  EXPECT_EQ(AddOpModeLayout(six, 200, 40, 800).Gap, 0);
  EXPECT_EQ(OpModeItems("Off,Race,Rain"), (std::vector<std::string>{"Off", "Race", "Rain"}));
}

TEST(LoggerPages, GapFunctionConversions) {
  // The device holds 90 %: 4500 m entered -> 4050; 90 s -> 81000 ms.
  EXPECT_EQ(GapTrackLengthStored(4500), 4050);
  EXPECT_EQ(GapTrackLengthShown(4050), 4500);
  EXPECT_EQ(GapLaptimeStored(90), 81000);
  EXPECT_EQ(GapLaptimeShown(81000), 90);
  EXPECT_EQ(GapTrackLengthShown(1000), 1111);  // 1111.1 rounded
}

TEST(LoggerPages, GapPageShownWithoutChannelsReadOrWithTableAndBothChannels) {
  TSetting s;
  s.ChannelRead = false;
  // Until the channels are read the page is shown, even with no channel and no table present.
  EXPECT_TRUE(FindGapChannels(s).PageShown);
  s.ChannelRead = true;
  s.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
  // Appends one channel and returns a pointer to it, still owned by the list. The pointer kept in
  // gap is used further down, after the last channel has been added.
  auto add = [&](const char* name, std::int32_t typ) {
    T_Channels& ch = *s.ChannelSetting;
    ch.SetLength(ch.Count() + 1);
    T_Channel* c = ch[ch.Count() - 1];
    c->Data.Name.Name = name;
    c->Data.Status.Typ = typ;
    return c;
  };
  add("laptime", 0x20);
  EXPECT_FALSE(FindGapChannels(s).PageShown);
  T_Channel* gap = add("GAP", 0x20);
  EXPECT_FALSE(FindGapChannels(s).PageShown);  // no table
  TLoggerTable t;
  // The table is "gap" and the channel "GAP", yet both are found: case does not matter here.
  t.Name = "gap";
  s.TableSetting.push_back(t);
  const TGapChannels g = FindGapChannels(s);
  EXPECT_TRUE(g.PageShown);
  EXPECT_EQ(g.Gap, gap);
  gap->Data.Status.Typ = 0x1;  // no event bit
  EXPECT_FALSE(FindGapChannels(s).PageShown);
}

TEST(LoggerPages, MountingPosition) {
  EXPECT_DOUBLE_EQ(MountAngleShown(-32768), -327.68);
  EXPECT_EQ(MountAngleStored(-327.68), -32768);
  EXPECT_EQ(MountAngleStored(12.345), 1234);  // 1234.5 to even
  // 400 degrees would be 40000 hundredths, more than a signed 16-bit field holds.
  EXPECT_EQ(MountAngleStored(400), 32767);    // beyond the field: its limit
  EXPECT_DOUBLE_EQ(RegressionShown(250, 100), 2.5);
  // A zero divisor gives 0 instead of a division by zero.
  EXPECT_DOUBLE_EQ(RegressionShown(250, 0), 0.0);
  EXPECT_EQ(RegressionStored(2.5, 100), 250);
}

TEST(LoggerPages, PageVisibility) {
  TSetting s;
  s.ChannelRead = true;
  auto v = PageVisibility(s, false, false);
  for (int p : {kGeneralPage, kChannelsPage, kStatusPage, kMemoryPage, kVersionPage, kCommPage}) EXPECT_TRUE(v[p]);
  for (int p : {kOpModePage, kDebugPage, kDashboardPage, kGapPage, kClockPage, kDDDPage, kMountPosPage,
                kAddOpModePage, kLedPage})
    EXPECT_FALSE(v[p]) << p;
  s.LoggerSetting.OpModes.GotOpModes = true;
  // One present group is enough for the page, even the one at index 15.
  s.LoggerSetting.AdditionalOpModes[15].GotOpModes = true;
  s.LoggerSetting.TimeRec.GotTimeRec = true;
  s.LoggerSetting.LEDLine.GotLEDLine = true;
  v = PageVisibility(s, false, true);
  for (int p : {kOpModePage, kDashboardPage, kClockPage, kAddOpModePage, kLedPage}) EXPECT_TRUE(v[p]) << p;
  // The second argument swaps the usual pages for kDDDPage and also overrules the dashboard, which
  // the same third argument showed one call earlier.
  v = PageVisibility(s, true, true);
  EXPECT_TRUE(v[kDDDPage]);
  for (int p : {kGeneralPage, kChannelsPage, kStatusPage, kMemoryPage, kVersionPage, kCommPage, kDashboardPage})
    EXPECT_FALSE(v[p]) << p;
}

TEST(LoggerPages, CalibrationFilePageFromAMeasurementFolder) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/Run7";
  std::filesystem::create_directories(folder);
  {
    // The inner block closes the stream, so the text is on disk before DDDView reads it. The file
    // has the folder's name in other case, run7 in Run7, and is still found.
    std::ofstream hed(folder + "/run7.hed");
    hed << "[Download]\nLoggername=Car 12\nRun recording [s]=125\nMileage calculated= 12.5 km (from GPS)\n";
  }
  const TDDDView v = DDDView(folder + "/Cal.DDD", 14);
  EXPECT_EQ(v.Folder, folder);
  EXPECT_EQ(v.Channels, "14");
  EXPECT_EQ(v.LoggerName, "Car 12");
  // 125 seconds are 2 minutes and 5 seconds, the seconds padded to two digits.
  EXPECT_EQ(v.Length, "2:05 min");
  EXPECT_EQ(v.Mileage, "12.5 km");

  // Removed so that the folder holds just one header file, this time with its extension in
  // capitals.
  std::filesystem::remove(folder + "/run7.hed");
  {
    std::ofstream hed(folder + "/Run7.HED");
    hed << "[Download]\nLoggername=X\nRun recording [s]=0\nMileage calculated=n.a.\n";
  }
  const TDDDView n = DDDView(folder + "/Cal.DDD", 1);
  EXPECT_EQ(n.Length, "n.a.");
  EXPECT_EQ(n.Mileage, "n.a.");
  // The folder Other does not exist; the result is "n.a.", not an exception.
  const TDDDView none = DDDView(dir.path().toStdString() + "/Other/Cal.DDD", 1);
  EXPECT_EQ(none.LoggerName, "n.a.");
}

}  // namespace LoggerPagesTestFile
