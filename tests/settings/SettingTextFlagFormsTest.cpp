// The forms of the settings text that depend on a flag, the order in which
// sections are read and the limits of names: each expected line is worked
// out by hand from the format, one row per rule, so that a writer or reader
// that always writes a line, or never, or sorts or cuts differently, fails.
#include <gtest/gtest.h>

#include <functional>

#include "settings/ChannelFunctions.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"

namespace SettingTextFlagFormsTestFile {


// The line of a key in a text ("" when the key has no line).
std::string LineOf(const std::string& text, const std::string& key) {
  // Searching backwards from position 0 can only match at the start of the line, and the added
  // equals sign keeps key 1 from matching "10=". The first hit in any section wins, so callers
  // pass a text in which the wanted section comes first.
  for (const std::string& l : SplitSettingLines(text))
    if (l.rfind(key + "=", 0) == 0) return l;
  return "";
}

// The callback edits the interface in place inside the new setting, so the returned setting
// already contains its changes.
TSetting WithInterface(int kind, const std::function<void(TInterface&)>& fill) {
  TSetting s;
  TInterface& i = AddInterface(s.InterfaceSetting, kind);
  i.Typ = kind;
  fill(i);
  return s;
}

// The kind has to select the additional record named by the template argument; on a mismatch
// std::get throws, and the test fails instead of filling a wrong record.
template <class Record>
TSetting WithRecord(int kind, const std::function<void(Record&)>& fill) {
  return WithInterface(kind, [&](TInterface& i) { fill(std::get<Record>(i.Additional)); });
}

// The values are nonzero and nearly all different, so swapped or missing fields show up in the
// expected line. The cycle values are filled although HasCycleData is left alone: their absence
// from the line then has to come from the flag.
void FillCan(TCanInterface& c) {
  c.GlobalMaskShort = 0x7FF;
  c.GlobalMaskLong = 0x1FFFFFFF;
  c.BitTimingRegister = {0x05, 0x1C};
  c.BaseCanId = 0x100;
  c.CanParam = 2;
  c.SendCycleTime = 10;
  c.MaxIdsPerCycle = 3;
  c.CurIdsPerCycle = 1;
}

// FW_Version and FW_Name are filled in every case, so leaving them out can only be the effect of
// GotFWDef.
void FillVersion(TLoggerVersion& v) {
  v.Date = "01.01.24";
  v.Time = "12:00";
  v.Typ = 1;
  v.SerienNr = 0x1A2B;
  v.SoftwareNr = 2;
  v.FW_Version = 7;
  v.FW_Name = "FW";
}


TEST(SettingTextFlagForms, LinesWrittenOnlyWhenTheirFlagIsOn) {
  struct Case {
    const char* what;
    TSetting setting;
    const char* section;  // "1" interface 0, "2" logger
    const char* key;
    std::string expected;  // "" = no line
  };
  // The frame and flow control values are set even when both flags are off, so a missing line
  // proves that the flag decides and not a zero value.
  auto serial = [](bool frame, bool sio) {
    return WithRecord<TSerialInterface>(2, [=](TSerialInterface& r) {
      r.FrameHeader = 0xAA;
      r.SioToCanId = 0x10;
      r.CanToSioId = 0x20;
      r.RoutingInterface = 1;
      r.XonXoff = 1;
      r.HasSerialFrame = frame;
      r.HasSioSetting = sio;
    });
  };
  auto radio = [](bool count) {
    return WithRecord<TRadioInterface>(4, [=](TRadioInterface& r) {
      r.RadioChannelCount = 5;
      r.HasChannelCount = count;
    });
  };
  auto version = [](bool fwDef) {
    TSetting s;
    FillVersion(s.LoggerSetting.Version);
    s.LoggerSetting.Version.GotFWDef = fwDef;
    return s;
  };
  // Numbers are written in hexadecimal without leading zeros: the bit timing byte 0x05 appears as
  // 5 and the cycle time 10 as A.
  Case cases[] = {
      {"CAN key 2 stops after CanParam without cycle data",
       WithRecord<TCanInterface>(1, [](TCanInterface& c) { FillCan(c); }), "1", "2", "2=7FF,1FFFFFFF,0,5,1C,100,2,"},
      {"CAN key 2 carries the three cycle values with them",
       WithRecord<TCanInterface>(1,
                                 [](TCanInterface& c) {
                                   FillCan(c);
                                   c.HasCycleData = true;
                                 }),
       "1", "2", "2=7FF,1FFFFFFF,0,5,1C,100,2,A,3,1,"},
      {"serial key 2 only with a frame", serial(false, false), "1", "2", ""},
      {"serial key 2 with a frame: twelve values", serial(true, false), "1", "2", "2=AA,0,0,0,0,0,0,0,0,0,0,0,"},
      {"serial key 3 always", serial(false, false), "1", "3", "3=10,20,1,"},
      {"serial key 4 only with its setting", serial(false, false), "1", "4", ""},
      {"serial key 4 with its setting", serial(false, true), "1", "4", "4=1,0,0,0,"},
      {"radio key 9 only with a channel count", radio(false), "1", "9", ""},
      {"radio key 9 with one", radio(true), "1", "9", "9=5,"},
      {"logger key 4 stops after CompilerNr without the firmware fields", version(false), "2", "4",
       "4=01.01.24,12:00,1,1A2B,2,0,0,0,0,0,0,"},
      {"logger key 4 with them: eleven more, the last three padded", version(true), "2", "4",
       "4=01.01.24,12:00,1,1A2B,2,0,0,0,0,0,0,0,7,0,0,FW,0,0,0,\x7F,\x7F,\x7F,"},
  };
  for (Case& c : cases) {
    // The first character of the section column selects the writer, and LineOf then picks the key
    // from that text.
    const std::string text = c.section[0] == '1' ? InterfaceSectionText(c.setting, 0) : LoggerSectionText(c.setting);
    EXPECT_EQ(LineOf(text, c.key), c.expected) << c.what;
  }
}

TEST(SettingTextFlagForms, NegativeNumbersKeepTheirTwosComplementEverywhere) {
  TSetting s;
  s.LoggerSetting.SamplingRate = 100;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(1);
  ClearChannel(*ch[0], 100);
  TStatus& st = ch[0]->Data.Status;
  // The divider is the main rate divided by the channel's rate, with halves rounded to the even
  // neighbour: -2.5 becomes -2, but -3.5 becomes -4. A negative result is written as its 32-bit
  // pattern, so -2 appears as FFFFFFFE.
  struct Case {
    std::int32_t main;
    float sampling;
    const char* divider;
  } cases[] = {
      {-100, 40.0f, "FFFFFFFE"},  // -2.5 rounds to -2
      {-100, 20.0f, "FFFFFFFB"},  // -5
      {-7, 2.0f, "FFFFFFFC"},     // -3.5 rounds to -4
      {100, 20.0f, "5"},
  };
  for (const Case& c : cases) {
    st.MainSampling = c.main;
    st.Sampling = c.sampling;
    const std::string line = LineOf(ChannelsText(ch, 0), "1");
    // ExtractWord counts from 1, and substr(2) first removes the key and its equals sign.
    EXPECT_EQ(ExtractWord(5, line.substr(2), ","), c.divider) << c.main << "/" << c.sampling;
  }
}

TEST(SettingTextFlagForms, MultiIsSixteenBitsSignedBothWays) {
  // Only the low 16 bits count, and bit 15 is the sign: 0xFFFC is 65532 as stored but is written
  // as -4. 0x7FFF is the largest value that stays positive, and 0x8000 already turns into -32768.
  struct Case {
    std::int32_t multi;
    const char* written;
    std::int32_t readBack;
  } cases[] = {
      {-4, "FFFFFFFC", -4},          {0xFFFC, "FFFFFFFC", -4},   {0x7FFF, "7FFF", 0x7FFF},
      {0x8000, "FFFF8000", -32768},  {-32768, "FFFF8000", -32768}, {1, "1", 1},
  };
  for (const Case& c : cases) {
    TSetting s;
    s.LoggerSetting.ChannelCount = 1;
    T_Channels& ch = s.ChannelSetting.emplace();
    ch.SetLength(1);
    ClearChannel(*ch[0], 100);
    ch[0]->Data.Calc.Multi = c.multi;
    ch[0]->Data.Calc.Divi = 1;
    ch[0]->Data.Calc.Calibration = {1.0f, 0.0f, 0.0f, 1.0f};
    const std::string text = ChannelsText(ch, 0);
    EXPECT_EQ(ExtractWord(1, LineOf(text, "3").substr(2), ","), c.written) << c.multi;
    // The text is read back into the setting it came from. A reader that skipped key 3 would leave
    // 65532 in place for 0xFFFC and fail the next check.
    ReadSettingText(text, s);
    EXPECT_EQ(s.ChannelSetting->GetObject(0)->Data.Calc.Multi, c.readBack) << c.multi;
    // Written again, the line is the same: reader and writer agree.
    EXPECT_EQ(LineOf(ChannelsText(*s.ChannelSetting, 0), "3"), LineOf(text, "3")) << c.multi;
  }
  // A file holding the 16-bit form without sign extension reads as a device
  // reads it.
  TSetting s;
  s.LoggerSetting.ChannelCount = 1;
  s.ChannelSetting.emplace().SetLength(1);
  ClearChannel(*s.ChannelSetting->GetObject(0), 100);
  // 8000 has to give the same value as the sign-extended FFFF8000 in the table above.
  ReadSettingText("[300]\r\n3=8000,1,0,\r\n", s);
  EXPECT_EQ(s.ChannelSetting->GetObject(0)->Data.Calc.Multi, -32768);
}

TEST(SettingTextFlagForms, LoggerKeyFourIsTakenOnlyWhileTheSerialNumberIsUnknown) {
  const std::string text = "[200]\r\n4=02.02.24,13:00,3,1A2B,9,\r\n";
  TSetting unknown;
  ReadSettingText(text, unknown);
  EXPECT_EQ(unknown.LoggerSetting.Version.SerienNr, 0x1A2B);
  EXPECT_EQ(unknown.LoggerSetting.Version.Date, "02.02.24");
  EXPECT_EQ(unknown.LoggerSetting.Version.SoftwareNr, 9);

  TSetting known;
  // Any serial number other than 0 counts as known, and key 4 is then skipped as a whole: the date
  // stays "old" and the software number stays 0 although the text holds 9.
  known.LoggerSetting.Version.SerienNr = 0x55;
  known.LoggerSetting.Version.Date = "old";
  ReadSettingText(text, known);
  EXPECT_EQ(known.LoggerSetting.Version.SerienNr, 0x55);
  EXPECT_EQ(known.LoggerSetting.Version.Date, "old");
  EXPECT_EQ(known.LoggerSetting.Version.SoftwareNr, 0);
}

TEST(SettingTextFlagForms, SectionsAreReadInTheOrderOfTheirHexadecimalNumbers) {
  // Four channel sections beyond the count of an empty setting take the
  // positions 0, 1, 2, 3 in the order they are read: [30F], [310], [3FF],
  // [3100] as numbers ("3100" would come before "3FF" as text).
  TSetting s;
  s.ChannelSetting.emplace();
  // The sections stand in neither numeric nor text order. Reading them as they come would give
  // BCXA and sorting them as text AXCB, so only the numeric order gives AXBC.
  ReadSettingText("[3FF]\r\n4=B,\r\n[3100]\r\n4=C,\r\n[310]\r\n4=X,\r\n[30F]\r\n4=A,\r\n", s);
  // Stops here on a wrong count, because the loop below accesses four channels.
  ASSERT_EQ(s.ChannelSetting->Count(), 4);
  std::string names;
  for (int i = 0; i < 4; ++i) names += s.ChannelSetting->GetObject(i)->Data.Name.Name.str();
  EXPECT_EQ(names, "AXBC");
}

TEST(SettingTextFlagForms, TableNamesKeepTwentyCharacters) {
  // The 26 letters are cut after T, the twentieth, while a name of exactly 20 stays whole, which
  // pins the limit from both sides. A missing name is replaced by "Empty".
  struct Case {
    const char* name;
    const char* kept;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
      {"Short", "Short"},
      {"", "Empty"},
  };
  for (const Case& c : cases) {
    TSetting s;
    ReadSettingText("[401]\r\n1=2,2,10," + std::string(c.name) + ",0,0,0,\r\n", s);
    // The single table section has to create exactly one table before its name can be checked.
    ASSERT_EQ(s.TableSetting.size(), 1u) << c.name;
    EXPECT_EQ(s.TableSetting[0].Name.str(), c.kept) << c.name;
  }
}

}  // namespace SettingTextFlagFormsTestFile
