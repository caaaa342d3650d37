// The kit display sheets' decisions without widgets: display kinds and bar
// ranges, the contrast word, screen values through the status words, and
// the shift-light steps in the text form and the LED form.
#include "editors/logger/KitDisplayModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/Setting.h"
#include "tests/settings/LogCapture.h"

namespace KitDisplayModelTestFile {

struct KindRow {
  int Typ, SubTyp, Hardware, Revision;
  bool Big, HQ, Midi;
  TKitDashKind Kind;
  int BackLightMax;
  const char* Picture;
};

TEST(KitDisplayKinds, DecidedByTypeSubTypeHardwareAndRevision) {
  const std::vector<KindRow> rows = {
      // type 254: big and high quality, whatever the sub-type
      {254, 0, 0, 0, true, true, false, TKitDashKind::Big, 4, "Telvano_BigDashHQ.BMP"},
      {254, 0x13, 9, 6, true, true, false, TKitDashKind::Big, 4, "Telvano_BigDashHQ.BMP"},
      // low nibble 2 with any other type: big without the HQ picture
      {100, 0x12, 0, 0, true, false, false, TKitDashKind::Big, 4, "Telvano_BigDash.BMP"},
      {255, 2, 9, 5, true, false, false, TKitDashKind::Big, 4, "Telvano_BigDash.BMP"},
      // 255/9/6: midi, also when not big, and the midi sheet also when big
      {255, 0, 9, 6, false, false, true, TKitDashKind::Midi, 4, "Telvano_BigDash.BMP"},
      {255, 2, 9, 6, true, false, true, TKitDashKind::Midi, 4, "Telvano_BigDash.BMP"},
      // one of the three numbers off: the mini display
      {255, 0, 9, 5, false, false, false, TKitDashKind::Mini, 1, "Telvano_BigDash.BMP"},
      {255, 0, 8, 6, false, false, false, TKitDashKind::Mini, 1, "Telvano_BigDash.BMP"},
      {254, 0x20, 0, 0, true, true, false, TKitDashKind::Big, 4, "Telvano_BigDashHQ.BMP"},
      {253, 9, 9, 6, false, false, false, TKitDashKind::Mini, 1, "Telvano_BigDash.BMP"},
      {0, 3, 0, 0, false, false, false, TKitDashKind::Mini, 1, "Telvano_BigDash.BMP"},
      {0, 6, 0, 0, false, false, false, TKitDashKind::Mini, 1, "Telvano_BigDash.BMP"},
      {0, 0x1A, 0, 0, false, false, false, TKitDashKind::Mini, 1, "Telvano_BigDash.BMP"},
  };
  for (const KindRow& r : rows) {
    TLoggerSetting s;
    s.Status.Typ = r.Typ;
    s.Status.SubTyp = r.SubTyp;
    s.Version.HardwareNr = r.Hardware;
    s.Version.RevisionsNr = r.Revision;
    SCOPED_TRACE(std::to_string(r.Typ) + "/" + std::to_string(r.SubTyp) + "/" + std::to_string(r.Hardware) + "/" +
                 std::to_string(r.Revision));
    EXPECT_EQ(IsBigDash(s), r.Big);
    EXPECT_EQ(IsBigDashHQ(s), r.HQ);
    EXPECT_EQ(IsMidiDash(s), r.Midi);
    EXPECT_EQ(KitDashKind(&s), r.Kind);
    EXPECT_EQ(KitBackLightMax(KitDashKind(&s)), r.BackLightMax);
    EXPECT_EQ(BigDashPictureName(s), r.Picture);
  }
  EXPECT_EQ(KitDashKind(nullptr), TKitDashKind::None);
}

TEST(KitDisplayContrast, MatrixInTheLowByteSegmentInTheNext) {
  EXPECT_EQ(KitContrast(20, 3), 788);
  EXPECT_EQ(KitContrast(31, 31), 31 + 31 * 256);
  EXPECT_EQ(KitContrast(0, 0), 0);
  EXPECT_EQ(KitContrastMatrix(788), 20);
  EXPECT_EQ(KitContrastSegment(788), 3);
  EXPECT_EQ(KitContrastSegment(0x7F0314), 3);
}

TEST(KitDisplayScreen, ValuesComeFromTheStatusWordsWithoutADisplayLine) {
  // Big (sub-type nibble 2: the wide packing): contrast in the low word,
  // brightness in bits 16..23.
  TLoggerSetting big;
  big.Status.SubTyp = 2;
  big.Status.Status = 3;
  big.Status.Error = 0x7FC80314;
  EXPECT_EQ(ReadKitScreenValues(big), (TKitScreenValues{3, 200, 20, 3}));
  // Mini: contrast bits 0..7, brightness bits 8..15.
  TLoggerSetting mini;
  mini.Status.Status = 1;
  mini.Status.Error = 0x0000C814;
  EXPECT_EQ(ReadKitScreenValues(mini), (TKitScreenValues{1, 200, 20, 0}));
  // With a display line the status words are not read.
  TLoggerSetting line9;
  line9.Display.Line9Received = true;
  line9.Display.BackLight = 2;
  line9.Display.Brightness = 17;
  line9.Display.Contrast = 5 + 7 * 256;
  line9.Status.Error = 0x12345678;
  EXPECT_EQ(ReadKitScreenValues(line9), (TKitScreenValues{2, 17, 5, 7}));
}

TEST(KitDisplayScreen, StoringPacksTheStatusWordsOnlyWithoutADisplayLine) {
  TLoggerSetting big;
  big.Status.SubTyp = 2;
  big.Status.Error = 0x7F000000;
  StoreKitScreenValues(big, TKitDashKind::Big, {4, 150, 20, 3});
  EXPECT_EQ(big.Display.Contrast, 788);
  EXPECT_EQ(big.Status.Status, 4);
  EXPECT_EQ(static_cast<std::uint32_t>(big.Status.Error), 0x7F960314u);

  // Bits of the contrast above the two bars' stay.
  big.Display.Line9Received = true;
  big.Display.Contrast = 0x12A1F;
  StoreKitScreenValues(big, TKitDashKind::Big, {4, 150, 0x1F, 3});
  EXPECT_EQ(big.Display.Contrast, 0x1031F);

  // The mini sheet has no contrast: the setting keeps its own.
  TLoggerSetting mini;
  mini.Display.Line9Received = true;
  mini.Display.Contrast = 0x14;
  mini.Status.Error = 0x11;
  StoreKitScreenValues(mini, TKitDashKind::Mini, {1, 99, 30, 30});
  EXPECT_EQ(mini.Display.Contrast, 0x14);
  EXPECT_EQ(mini.Display.BackLight, 1);
  EXPECT_EQ(mini.Display.Brightness, 99);
  EXPECT_EQ(mini.Status.Error, 0x11);  // a display line: status words untouched
  EXPECT_EQ(mini.Status.Status, 0);
}

TEST(KitShiftLightText, ItemsOfAllValuePartsJoined) {
  struct Row {
    const char* Text;
    TShiftDigits Digits;
    bool Complete;
  };
  const std::vector<Row> rows = {
      {"SL1=01F4,0226,0258,028A,02BC,02EE,0320,0352,\nSL2=0384,03B6,03E8,041A,044C,047E,04B0,04E2,\n",
       {500, 550, 600, 650, 700, 750, 800, 850}, true},
      // two lines: the first eight items of both value parts
      {"A=0001,0002,0003,\nB=0004,0005,0006,0007,0008,0009,\n", {1, 2, 3, 4, 5, 6, 7, 8}, true},
      {"K=00ff,0100,FFFFFFFF,1,2,3,4,5,", {255, 256, -1, 1, 2, 3, 4, 5}, true},
      // too few or garbled items: 0 in their place
      {"K=0010,0020,\n", {16, 32, 0, 0, 0, 0, 0, 0}, false},
      {"K=0010,0G20,0030,0040,0050,0060,0070,0080,\n", {16, 0, 48, 64, 80, 96, 112, 128}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Text);
    bool complete = !r.Complete;
    EXPECT_EQ(ShiftLightTextDigits(r.Text, &complete), r.Digits);
    EXPECT_EQ(complete, r.Complete);
  }
}

TEST(KitShiftLightText, EveryLineKeepsItsKeyAndGetsTheSameEightItems) {
  const TShiftDigits d = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
  EXPECT_EQ(ShiftLightTextWithDigits("SL1=0001,0002,\nSL2=0003,\n", d),
            "SL1=0010,0011,0012,0013,0014,0015,0016,0017,\n"
            "SL2=0010,0011,0012,0013,0014,0015,0016,0017,\n");
  // at least four digits; negative digits as their 32-bit pattern
  EXPECT_EQ(ShiftLightTextWithDigits("X=1", {0x12345, -1, 0, 1, 2, 3, 4, 5}),
            "X=12345,FFFFFFFF,0000,0001,0002,0003,0004,0005,\n");
  // cut to 255 characters: five lines of 44, then 35 of the sixth
  const TShiftDigits one = {1, 2, 3, 4, 5, 6, 7, 8};
  std::string full;
  for (int n = 1; n <= 5; ++n) full += "K" + std::to_string(n) + "=0001,0002,0003,0004,0005,0006,0007,0008,\n";
  EXPECT_EQ(ShiftLightTextWithDigits("K1=\nK2=\nK3=\nK4=\nK5=\nK6=\n", one),
            full + "K6=0001,0002,0003,0004,0005,0006,00");
}

// Channel helpers: an output channel with a sub-type, a calibration factor
// (value = Factor * digits) and an additional text.
void Output(T_Channel& c, const char* name, int subTyp, float factor, const char* text = "") {
  c.Data.Name.Name = name;
  c.Data.Status.Typ = ChTypOutput;
  c.Data.Status.SubTyp = subTyp;
  c.Data.Calc.Calibration = {factor, 0, 0, 1};
  c.Data.Additional = text;
}
void Source(T_Channel& c, const char* name, float factor) {
  c.Data.Name.Name = name;
  c.Data.Status.Typ = ChTypAnalog;
  c.Data.Calc.Calibration = {factor, 0, 0, 1};
}
void Led(T_Channel& c, const char* name, int source) {
  Output(c, name, 0x100, 1);
  c.Data.LEDUsage.GotLEDUsage = true;
  c.Data.Params.P3 = 0x70000 + source;  // only the low word names the source
}

TEST(KitShiftLightChannels, TheTextChannelIsTheLastMatchingOutput) {
  T_Channels ch;
  ch.SetLength(8);
  Output(*ch[7], "Seventeen", 0x1100, 1, "F=1");  // bits 8..15 hold 0x11
  Output(*ch[0], "First", 0x100, 1, "A=1");
  Output(*ch[1], "Second", 0x10105, 1, "B=1");  // bits 8..15 hold 1
  Output(*ch[2], "NoText", 0x100, 1, "");
  Output(*ch[3], "Three", 0x300, 1, "C=1");  // bits 8..15 hold 3
  Source(*ch[4], "Analog", 1);
  ch[4]->Data.Status.SubTyp = 0x100;
  ch[4]->Data.Additional = "D=1";
  Output(*ch[5], "Low", 0x1, 1, "E=1");
  Output(*ch[6], "NoLed", 0x0, 1, "");
  ASSERT_NE(FindShiftLightTextChannel(&ch), nullptr);
  EXPECT_EQ(FindShiftLightTextChannel(&ch)->Data.Name.Name.str(), "Second");
  ch[1]->Data.Additional = "";
  EXPECT_EQ(FindShiftLightTextChannel(&ch)->Data.Name.Name.str(), "First");
  EXPECT_EQ(FindShiftLightTextChannel(nullptr), nullptr);
}

TEST(KitShiftLightChannels, LedChannelsCountFromTheFirst) {
  T_Channels ch;
  ch.SetLength(5);
  Source(*ch[0], "RPM", 2);
  Output(*ch[1], "TextOnly", 0x100, 1, "A=1");  // no LED use received
  Led(*ch[2], "Led1", 0);
  Led(*ch[3], "Led2", 0);
  ch[3]->Data.Status.SubTyp = 0x300;  // bit 8 set as well
  Led(*ch[4], "Led3", 0);
  ch[4]->Data.Status.Typ = ChTypAnalog;  // not an output
  EXPECT_EQ(FindShiftLightLedChannel(&ch, 1)->Data.Name.Name.str(), "Led1");
  EXPECT_EQ(FindShiftLightLedChannel(&ch, 2)->Data.Name.Name.str(), "Led2");
  EXPECT_EQ(FindShiftLightLedChannel(&ch, 3), nullptr);
  EXPECT_EQ(FindShiftLightLedChannel(&ch, 0), nullptr);
  EXPECT_EQ(LedSourceChannel(&ch, *ch[2]), ch[0]);
}

TEST(KitShiftSteps, TextFormReadAndWrittenThroughTheChannel) {
  TSetting s;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(2);
  Output(*ch[0], "SL", 0x100, 10,
         "SL1=01F4,0226,0258,028A,02BC,02EE,0320,0352,\nSL2=01F4,0226,0258,028A,02BC,02EE,0320,0352,\n");
  Source(*ch[1], "RPM", 1);
  for (TKitDashKind kind : {TKitDashKind::Mini, TKitDashKind::Big, TKitDashKind::Midi}) {
    const TKitShiftRead r = ReadKitShiftSteps(s, kind);
    EXPECT_TRUE(r.Found);
    EXPECT_FALSE(r.WithoutText);
    EXPECT_EQ(r.Steps, (TShiftSteps{5000, 5500, 6000, 6500, 7000, 7500, 8000, 8500}));
  }
  // 5000 rpm at 10 per digit is 500 = 01F4, and so on.
  WriteKitShiftSteps(s, TKitDashKind::Mini, {5000, 5100, 5200, 5300, 5400, 5500, 5600, 5700});
  EXPECT_EQ(ch[0]->Data.Additional.str(),
            "SL1=01F4,01FE,0208,0212,021C,0226,0230,023A,\nSL2=01F4,01FE,0208,0212,021C,0226,0230,023A,\n");
}

TEST(KitShiftSteps, AGarbledTextIsReadWithALogLine) {
  LogCapture log;
  TSetting s;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(1);
  Output(*ch[0], "SL", 0x100, 10, "K=01F4,zz,\n");
  const TKitShiftRead r = ReadKitShiftSteps(s, TKitDashKind::Mini);
  EXPECT_TRUE(r.Found);
  EXPECT_EQ(r.Steps, (TShiftSteps{5000, 0, 0, 0, 0, 0, 0, 0}));
  int lines = 0;
  for (const std::string& line : log.Lines())
    lines += line.find("shift light text of channel SL") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST(KitShiftSteps, TheBigSheetWritesEveryTextChannelWithItsOwnConversion) {
  TSetting s;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(3);
  Output(*ch[0], "SL_A", 0x100, 10, "A=0001,\n");
  Output(*ch[1], "Other", 0x200, 10, "O=0001,\n");
  Output(*ch[2], "SL_B", 0x100, 5, "B=0001,\n");
  const TShiftSteps steps = {5000, 5000, 5000, 5000, 5000, 5000, 5000, 100};
  TSetting mini = s;
  WriteKitShiftSteps(mini, TKitDashKind::Mini, steps);  // only the last text channel
  EXPECT_EQ(mini.ChannelSetting->GetObject(0)->Data.Additional.str(), "A=0001,\n");
  EXPECT_EQ(mini.ChannelSetting->GetObject(2)->Data.Additional.str(), "B=03E8,03E8,03E8,03E8,03E8,03E8,03E8,0014,\n");
  WriteKitShiftSteps(s, TKitDashKind::Big, steps);
  EXPECT_EQ(ch[0]->Data.Additional.str(), "A=01F4,01F4,01F4,01F4,01F4,01F4,01F4,000A,\n");
  EXPECT_EQ(ch[1]->Data.Additional.str(), "O=0001,\n");
  EXPECT_EQ(ch[2]->Data.Additional.str(), "B=03E8,03E8,03E8,03E8,03E8,03E8,03E8,0014,\n");
}

TEST(KitShiftSteps, LedFormOnlyForTheBigSheetThroughEachSourceChannel) {
  TSetting s;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(4);
  Source(*ch[0], "RPM", 2);
  Source(*ch[1], "RPM2", 4);
  Led(*ch[2], "Led1", 0);
  Led(*ch[3], "Led2", 1);
  for (int k = 0; k <= 10; ++k) ch[2]->Data.LEDUsage.ColumnArray[0][k] = 1000 + 100 * k;
  ch[2]->Data.LEDUsage.ColumnArray[1][0] = 77;
  // element k of the first LED channel, raw digits of RPM (2 per digit)
  const TKitShiftRead big = ReadKitShiftSteps(s, TKitDashKind::Big);
  EXPECT_TRUE(big.Found);
  EXPECT_TRUE(big.WithoutText);
  EXPECT_EQ(big.Steps, (TShiftSteps{2200, 2400, 2600, 2800, 3000, 3200, 3400, 3600}));
  EXPECT_FALSE(ReadKitShiftSteps(s, TKitDashKind::Mini).Found);
  EXPECT_FALSE(ReadKitShiftSteps(s, TKitDashKind::Midi).Found);
  EXPECT_FALSE(ReadKitShiftSteps(s, TKitDashKind::Midi).WithoutText);

  const TShiftSteps steps = {6000, 6400, 6800, 7200, 7600, 8000, 8400, 8800};
  TSetting mini = s;
  WriteKitShiftSteps(mini, TKitDashKind::Mini, steps);
  EXPECT_EQ(mini.ChannelSetting->GetObject(2)->Data.LEDUsage, ch[2]->Data.LEDUsage);
  WriteKitShiftSteps(s, TKitDashKind::Big, steps);
  const auto& a = ch[2]->Data.LEDUsage.ColumnArray;
  const auto& b = ch[3]->Data.LEDUsage.ColumnArray;
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(a[0][k], steps[k - 1] / 2) << k;
    EXPECT_EQ(b[0][k], steps[k - 1] / 4) << k;
  }
  // elements 0, 9, 10 and the next column stay
  EXPECT_EQ(a[0][0], 1000);
  EXPECT_EQ(a[0][9], 1900);
  EXPECT_EQ(a[0][10], 2000);
  EXPECT_EQ(a[1][0], 77);
}

TEST(KitShiftSteps, AnLedChannelWithoutItsSourceKeepsItsSteps) {
  TSetting s;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(1);
  Led(*ch[0], "Led1", 5);  // no channel 5
  ch[0]->Data.LEDUsage.ColumnArray[0][1] = 123;
  EXPECT_FALSE(ReadKitShiftSteps(s, TKitDashKind::Big).Found);
  WriteKitShiftSteps(s, TKitDashKind::Big, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(ch[0]->Data.LEDUsage.ColumnArray[0][1], 123);
}

}  // namespace KitDisplayModelTestFile
