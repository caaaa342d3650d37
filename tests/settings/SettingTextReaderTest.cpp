/*
 * Checks the settings reader by feeding it short texts and looking at the TSetting records, the
 * log lines or the text that the writer makes from the result. The golden text and SampleSetting()
 * serve the full round trips, while the other tests build only the sections they need. Reading
 * updates the setting it is given, so several tests read twice into the same one to show which
 * fields survive. Where a channel section is read without a logger section, the test usually sets
 * ChannelCount first, because the count decides at which position the section lands. LogCapture is
 * created before the read whose messages are examined.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"
#include "tests/settings/LogCapture.h"
#include "tests/settings/SampleSetting.h"
#include "tests/settings/SettingTextGolden.h"

namespace SettingTextReaderTestFile {

using ::testing::ElementsAre;
using ::testing::HasSubstr;


std::string Lines(std::initializer_list<std::string> lines) { return JoinLines(lines); }

// The result has no trailer, so it can be compared directly with JoinLines output.
std::string WriteBack(TSetting& s) { return BuildSettingText(s, "0", -1); }

// Needs a setting whose channel list exists and reaches position i. The reference points into the
// setting, so changes to the list can invalidate it.
TLoggerChannel& Channel(TSetting& s, int i) { return s.ChannelSetting->GetObject(i)->Data; }

// The equals sign belongs to the prefix, so key 1 does not match a line such as 11=. The first
// match wins whatever its section, and a missing key gives an empty string, which a test can
// expect on purpose.
std::string LineOf(const std::string& text, const std::string& key) {
  for (const std::string& l : SplitSettingLines(text))
    if (l.rfind(key + "=", 0) == 0) return l;
  return "";
}

// The cleared channel a gap at position 1 of the sample reads back as.
std::vector<std::string> ClearedChannel1() {
  // The last item of key 6 is the channel number, position 1 plus one. The 3E8 in key 1 equals the
  // sampling rate in the golden logger section.
  return {"[301]",
          "1=0,0,0,0,0,C,3E8,0,0,0,",
          "2=0,0,0,0,0,0,0,",
          "3=0,0,0,0,0,0,0,",
          "4=unknown,\x7F,\x7F,0,\"\x7F\",0,\x7F,",
          "5=0,51,0,0,0,0,",
          "6=2,U,Zorq,,,2,",
          "7=0,0,0,0,0,"};
}


// Three reads are needed: the first turns the gap into a cleared channel, the second resolves that
// channel's derived values, and the third proves that nothing changes any more. The first text
// carries the checksum trailer and the later ones do not, so the reader has to accept both.
TEST(SettingTextReader, TextInTheWritersFormReadsBackToTheSameText) {
  TSetting s;
  std::string text = GoldenSettingText();
  AppendSettingChecksum(text);
  ASSERT_TRUE(ReadSettingText(text, s));
  EXPECT_TRUE(s.LoggerRead && s.InterfaceRead && s.ChannelRead && s.TableRead);
  // The hidden channel's gap comes back as a cleared channel that keeps the
  // positions (and so the numbers and file extensions) of the others.
  std::vector<std::string> expected = GoldenInterfaceLines();
  for (auto part : {GoldenLoggerLines(), GoldenChannel0Lines(), ClearedChannel1(), GoldenChannel2And3Lines(),
                    GoldenTableLines()})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(WriteBack(s), JoinLines(expected));

  // Read once more, the cleared channel takes the form a read channel has
  // (divider from the sampling rate, calibration and storage type resolved);
  // from then on the text is stable.
  TSetting again;
  ASSERT_TRUE(ReadSettingText(JoinLines(expected), again));
  const std::string second = WriteBack(again);
  std::vector<std::string> normal = expected;
  // Searching for the header keeps the offsets right when earlier blocks grow. The section lists
  // keys 1 to 7 in order, so at + 3 is the line of key 3.
  const auto at = std::find(normal.begin(), normal.end(), "[301]") - normal.begin();
  // The fifth item is the divider: 0 has become 1, which leaves the sampling rate undivided.
  normal[at + 1] = "1=0,0,0,0,1,C,3E8,0,0,0,";
  // The divisor becomes 1 and the last float 3F800000, which is 1.0.
  normal[at + 3] = "3=0,1,0,0,0,0,3F800000,";
  normal[at + 6] = "6=2,W,Zorq,,,2,";
  EXPECT_EQ(second, JoinLines(normal));
  TSetting third;
  ASSERT_TRUE(ReadSettingText(second, third));
  EXPECT_EQ(WriteBack(third), second);
}

// Compares records instead of text, so a value that the writer and the reader both misplace in the
// same way would show up here. Of the interfaces, 6, 8 and 9 are left out because their sections
// contain empty texts.
TEST(SettingTextReader, RecordsMatchTheSettingTheTextWasWrittenFrom) {
  TSetting original = SampleSetting();
  const std::string text = BuildSettingText(original, "0", -1);
  TSetting s;
  ASSERT_TRUE(ReadSettingText(text, s));
  // Interfaces whose texts are not empty read back field for field.
  for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 10u, 11u})
    EXPECT_EQ(s.InterfaceSetting[i].Data, original.InterfaceSetting[i].Data) << i;
  EXPECT_EQ(s.LoggerSetting.Status, original.LoggerSetting.Status);
  EXPECT_EQ(s.LoggerSetting.Memory, original.LoggerSetting.Memory);
  EXPECT_EQ(s.LoggerSetting.Display, original.LoggerSetting.Display);
  EXPECT_EQ(s.LoggerSetting.LEDLine, original.LoggerSetting.LEDLine);
  EXPECT_EQ(s.LoggerSetting.RateDivArrayArray, original.LoggerSetting.RateDivArrayArray);
  // The hidden channel counts as well. In the golden logger line the third and fourth items are 3
  // and 1, which add up to 4.
  EXPECT_EQ(s.LoggerSetting.ChannelCount, 4);
  const TLoggerChannel& c0 = Channel(s, 0);
  const TLoggerChannel& o0 = original.ChannelSetting->GetObject(0)->Data;
  EXPECT_EQ(c0.Calc, o0.Calc);
  EXPECT_EQ(c0.Name, o0.Name);
  EXPECT_EQ(c0.FixFormula, o0.FixFormula);
  EXPECT_EQ(c0.Additional, o0.Additional);
  EXPECT_EQ(s.ChannelSetting->GetObject(0)->Value(), 0x123u);
  EXPECT_EQ(Channel(s, 2).LEDUsage, original.ChannelSetting->GetObject(2)->Data.LEDUsage);
  // Channel numbers start at 1, so position 2 has number 3 although the section before it is
  // absent.
  EXPECT_EQ(Channel(s, 2).User.ChannelNr, 3);
  ASSERT_EQ(s.TableSetting.size(), 2u);
  EXPECT_EQ(s.TableSetting[1].Strings, (std::vector<std::string>{"N", "1", "2"}));
}

// The two channel sections are also in falling order, so positions have to come from the section
// numbers and not from the order of reading.
TEST(SettingTextReader, SectionOrderInTheTextDoesNotMatter) {
  // Channel sections before the logger section: the logger's sampling rate
  // is known when the channels are read, whatever the order.
  const std::string logger = Lines({"[200]", "1=L,64,2,0,0,0,0,"});
  const std::string channels = Lines({"[301]", "1=2,0,0,0,4,C,64,0,0,0,", "[300]", "1=1,0,0,0,2,8,64,0,0,0,"});
  TSetting a, b;
  ReadSettingText(logger + channels, a);
  ReadSettingText(channels + logger, b);
  EXPECT_EQ(WriteBack(a), WriteBack(b));
  // The logger's rate 64 is 100 in decimal, and the divider 4 of [301] gives 25.
  EXPECT_FLOAT_EQ(Channel(b, 1).Status.Sampling, 25.0f);
  EXPECT_EQ(Channel(b, 0).Status.Typ, 1);
}

// The three reads build on one another. In 2=7,8 the 8 has no comma after it, so the second field
// keeps the 6 of the first read. In the last line the two empty items leave 7 and 6 alone, while
// zz has its comma and therefore stores a 0.
TEST(SettingTextReader, ValuesNeedTheirCommaAndEmptyItemsKeepTheField) {
  TSetting s;
  // A start value of 9 shows which fields a line did not reach, which zeros could not.
  s.LoggerSetting.Status = {9, 9, 9, 9, 9, 9, 9, 9};
  ReadSettingText(Lines({"[200]", "2=5,6,"}), s);
  EXPECT_EQ(s.LoggerSetting.Status, (TLoggerStatus{5, 6, 9, 9, 9, 9, 9, 9}));
  ReadSettingText(Lines({"[200]", "2=7,8"}), s);
  EXPECT_EQ(s.LoggerSetting.Status, (TLoggerStatus{7, 6, 9, 9, 9, 9, 9, 9}));
  ReadSettingText(Lines({"[200]", "2=,,1,zz,"}), s);  // bad numbers read as 0
  EXPECT_EQ(s.LoggerSetting.Status, (TLoggerStatus{7, 6, 1, 0, 9, 9, 9, 9}));
}

// A number after the colon in a key is the index of the first element to fill. With 7:2 the list
// grows to four elements and the two skipped ones are 0. Key 6 starts at the front in spite of its
// :5, drops the empty item and translates rate codes, so 2D00 becomes 115200 and 3841 becomes
// 144000.
TEST(SettingTextReader, StartPositionsAndLists) {
  TSetting s;
  ReadSettingText(Lines({"[200]", "7:2=A,B,", "11:1=C8,", "6:5=2580,2D00,,3841,"}), s);
  EXPECT_THAT(s.LoggerSetting.Debug, ElementsAre(0, 0, 0xA, 0xB));
  EXPECT_EQ(s.LoggerSetting.PossibleBaseRates[1], 200);
  EXPECT_TRUE(s.LoggerSetting.GotPossibleRates);
  EXPECT_THAT(s.LoggerSetting.Comm.PossibleRates, ElementsAre(9600, 115200, 144000)) << "key 6 ignores the start";
}

TEST(SettingTextReader, NormalisingCases) {
  // Each of these reads into a record that the writer then puts differently.
  struct Case {
    const char* name;
    std::string text;
    std::string key;
    // An empty string means that the writer must leave the line out altogether.
    std::string written;
  } cases[] = {
      {"rate code 19200 is 1.5 Mbaud", Lines({"[200]", "5=1,3A9A,2580,0,0,"}), "5", "5=1,16E360,2580,0,0,"},
      {"a signed zero reads as zero", Lines({"[300]", "3=1,1,0,3F800000,80000000,0,3F800000,"}), "3",
       "3=1,1,0,3F800000,0,0,3F800000,"},
      {"bank count FFFF means none", Lines({"[200]", "3=0,0,0,0,0,0,FFFF,"}), "3", "3=0,0,0,0,0,0,0,0,0,0,"},
      {"Multi 0 is derived from the calibration", Lines({"[300]", "3=0,0,0,40000000,C1200000,0,3F800000,"}), "3",
       "3=2,1,5,40000000,C1200000,0,3F800000,"},
      {"an all-zero fixpoint formula is none", Lines({"[300]", "9=0,0,0,"}), "9", ""},
      {"storage follows the resolution", Lines({"[300]", "1=2,0,0,0,1,20,64,0,0,0,", "6=2,U,Zorq,,,1,"}), "6",
       "6=FFFFFFFC,W,Zorq,,,1,"},
      {"the channel number is the position", Lines({"[300]", "6=2,W,Zorq,,,7,"}), "6", "6=2,W,Zorq,,,1,"},
  };
  for (const Case& c : cases) {
    TSetting s;
    // Puts [300] inside the channel count. The logger cases do not depend on it.
    s.LoggerSetting.ChannelCount = 1;
    ASSERT_TRUE(ReadSettingText(c.text, s)) << c.name;
    // Keys repeat between sections, and LineOf returns the first match. Building only the sections
    // that start with 3 or 2 keeps key 3 of the logger from being taken for key 3 of the channel.
    const std::string text = c.text.find("[300]") != std::string::npos ? BuildSettingText(s, "3", -1)
                                                                        : BuildSettingText(s, "2", -1);
    EXPECT_EQ(LineOf(text, c.key), c.written) << c.name;
  }
}

// A line with all-zero calibration floats gets them from Multi 3, Divi 2 and Offset 10: M1 = 3 / 2
// = 1.5 and M2 = -10 * 1.5 = -15, with D1 = 0 and D2 = 1 as the neutral denominator. The second
// line brings its own floats into the same channel, so it also shows that the flag from the first
// read stays set.
TEST(SettingTextReader, CalibrationFromTheIntegerCalculation) {
  TSetting s;
  s.LoggerSetting.ChannelCount = 1;
  ReadSettingText(Lines({"[300]", "3=3,2,A,0,0,0,0,"}), s);
  const TCalc& c = Channel(s, 0).Calc;
  EXPECT_FLOAT_EQ(c.Calibration.M1, 1.5f);
  EXPECT_FLOAT_EQ(c.Calibration.M2, -15.0f);
  EXPECT_EQ(c.Calibration.D1, 0.0f);
  EXPECT_EQ(c.Calibration.D2, 1.0f);
  EXPECT_TRUE(c.CalibrationCalculated);
  EXPECT_EQ(c.Offset, 10);
  // Offset and Multi are sign-extended from 16 bits (Multi as the writer
  // writes it and a device reads it), Divi is not.
  ReadSettingText(Lines({"[300]", "3=FFFF,FFFF,FFFF,3F800000,0,0,3F800000,7,1F,"}), s);
  // FFFF becomes -1 in the signed fields but 65535 in Divi.
  EXPECT_EQ(Channel(s, 0).Calc.Multi, -1);
  EXPECT_EQ(Channel(s, 0).Calc.Divi, 0xFFFF);
  EXPECT_EQ(Channel(s, 0).Calc.Offset, -1);
  EXPECT_EQ(Channel(s, 0).Calc.DataType, 3);
  EXPECT_TRUE(Channel(s, 0).Calc.CalibrationCalculated) << "kept once set";
}

// In IEEE 754 single precision 7F800000 is infinity and 7FC00000 is not a number. Both limits
// become 0, and each bad item logs its own line, hence two lines for one text line.
TEST(SettingTextReader, InvalidHexFloatReadsAsZeroWithAnErrorLine) {
  LogCapture log;
  TSetting s;
  s.LoggerSetting.ChannelCount = 1;
  ReadSettingText(Lines({"[300]", "7=0,0,7F800000,7FC00000,0,"}), s);
  EXPECT_EQ(Channel(s, 0).Diverse.GrenzeUnten, 0.0f);
  EXPECT_EQ(Channel(s, 0).Diverse.GrenzeOben, 0.0f);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Error: Received invalid hexadecimal float number! Group: 300 Line: 7=0,0,7F800000,7FC00000,0,");
  EXPECT_EQ(DecodeHexFloat("3F800000"), 1.0f);
  // The bit pattern 1 is the smallest denormal float, about 1.4e-45.
  EXPECT_EQ(DecodeHexFloat("1"), 0.0f) << "below 1e-20";
  EXPECT_EQ(DecodeHexFloat("xyz"), 0.0f);
}

// Some codes are the rate divided by a power of ten, plus a small mark: 3841 hex is 14401 and
// stands for 144000, 2D02 hex is 11522 and stands for 1152000. A plain rate such as 9600 or
// 1500000 comes back unchanged, while negative codes and the unknown 99 give 38400.
TEST(SettingTextReader, RateCodeToBaud) {
  struct Case {
    std::int32_t code, rate;
  } cases[] = {{0x3841, 144000}, {0x2D00, 115200}, {0x2580, 9600},   {-1, 38400},     {-20, 38400},
               {0x3A9A, 1500000}, {0x2D02, 1152000}, {0xE101, 576000}, {99, 38400},     {0x16E360, 1500000}};
  for (const Case& c : cases) EXPECT_EQ(RateCodeToBaud(c.code), c.rate) << c.code;
}

// A section inside the channel count keeps the position given by its number. One beyond the count
// is appended behind the channels instead, so a stray high number cannot stretch the list.
TEST(SettingTextReader, ChannelPositions) {
  {
    // [3FF] into a setting with three channels becomes the fourth channel.
    TSetting s;
    s.LoggerSetting.ChannelCount = 3;
    // The list has to match ChannelCount, so that the new channel is appended at position 3 and
    // gets number 4.
    s.ChannelSetting.emplace().SetLength(3);
    ReadSettingText(Lines({"[3FF]", "6=2,W,Zorq,X,,0,"}), s);
    ASSERT_EQ(s.ChannelSetting->Count(), 4);
    EXPECT_EQ(Channel(s, 3).User.Extension, "X");
    EXPECT_EQ(Channel(s, 3).User.ChannelNr, 4);
  }
  {
    // Below the count a section keeps its position; the gap is a cleared
    // channel and the numbers after it do not shift.
    TSetting s;
    // The third logger item gives six channels, but only positions 0, 4 and 5 have a section.
    ReadSettingText(Lines({"[200]", "1=L,64,6,0,0,0,0,", "[300]", "4=a,", "[304]", "4=e,", "[305]", "4=f,"}), s);
    ASSERT_EQ(s.ChannelSetting->Count(), 6);
    EXPECT_EQ(Channel(s, 4).Name.Name, "e");
    EXPECT_EQ(Channel(s, 4).User.ChannelNr, 5);
    // The cleared name ends in a blank in the record, while the writer puts unknown without it.
    EXPECT_EQ(Channel(s, 2).Name.Name, "unknown ");
    // Position 5 has number 6 and so the extension .A06, although only three sections were read. A
    // shift here would give the channel another file name.
    EXPECT_EQ(ChannelFileExtension(1, Channel(s, 5).User.ChannelNr), ".A06");
  }
  {
    // Two sections beyond the count: the second does not overwrite the first.
    LogCapture log;
    TSetting s;
    s.LoggerSetting.ChannelCount = 1;
    // Positions are handed out in reading order: [3FE] takes 1, just behind the count, and [3FF]
    // takes the next free one, 2.
    ReadSettingText(Lines({"[300]", "4=a,", "[3FE]", "4=b,", "[3FF]", "4=c,"}), s);
    ASSERT_EQ(s.ChannelSetting->Count(), 3);
    EXPECT_EQ(Channel(s, 1).Name.Name, "b");
    EXPECT_EQ(Channel(s, 2).Name.Name, "c");
    EXPECT_THAT(log.Lines().at(0), HasSubstr("[3FE] lies beyond the channel count 1; read as position 1"));
  }
}

// No logger section gives a count here, so the number of channel sections takes its place. Because
// of the gap at position 1, three sections lead to four channels.
TEST(SettingTextReader, ReadChannelSettingTextCountsTheChannelSections) {
  T_Channels channels;
  std::vector<std::string> lines = {"[300]", "4=a,", "[302]", "4=c,", "[3A0]", "4=z,"};
  ASSERT_TRUE(ReadChannelSettingText(lines, channels));
  // Three channel sections: [302] keeps its place, [3A0] lies beyond and
  // becomes position 3.
  ASSERT_EQ(channels.Count(), 4);
  EXPECT_EQ(channels[0]->Data.Name.Name, "a");
  EXPECT_EQ(channels[2]->Data.Name.Name, "c");
  EXPECT_EQ(channels[3]->Data.Name.Name, "z");
  // An empty list of lines counts as success, not as an error.
  EXPECT_TRUE(ReadChannelSettingText({}, channels));
}

// Sends one line for each of several key groups and checks how each is cleaned up. Key 2 has six
// items and key A three, one fewer than in the golden text, so WarnRead and GotTempCorrection stay
// false.
TEST(SettingTextReader, ChannelGroups) {
  TSetting s;
  s.LoggerSetting.SamplingRate = 1000;
  s.LoggerSetting.ChannelCount = 1;
  ReadSettingText(Lines({"[300]", "1=4,0,0,0,0,20,3E8,55,0,0,", "2=1,2,3,4,5,6,", "4= Oil ,bar  ,x,3,\"a \"q\" b \",7,SN,",
                         "5=2,A3,1,2,3,4,", "6=4,U,D,.A07,T,9,", "7=1,0,0,3F800000,2,", "A=1,2,3,", "C=1,2,3,",
                         "1:2=5,", "8=,,,", "E=x,"}),
                  s);
  const TLoggerChannel& c = Channel(s, 0);
  EXPECT_FLOAT_EQ(c.Status.Sampling, 1000.0f) << "divider 0 reads as 1";
  // The eighth item of key 1 ends up as the value of the channel object, outside the Data record.
  EXPECT_EQ(s.ChannelSetting->GetObject(0)->Value(), 0x55u);
  EXPECT_FALSE(c.Params.WarnRead);
  EXPECT_EQ(c.Name.Name, "Oil");
  EXPECT_EQ(c.Name.Dimension, "bar");
  // Only the outer quotes and the blank at the end are removed; the quotes around q belong to the
  // text.
  EXPECT_EQ(c.Name.SensorInfo, "a \"q\" b");
  EXPECT_EQ(c.Name.SensorTyp, 7);
  EXPECT_EQ(c.Name.SensorSerNum, "SN");
  EXPECT_TRUE(c.Name.GotSensorInfo && c.Name.GotSensorTyp && c.Name.GotSensorSerNum);
  // One hex byte holds two numbers: in A3 the high digit A is Pre and the low digit 3 is Post.
  EXPECT_EQ(c.Format.Format.Pre, 0xA);
  EXPECT_EQ(c.Format.Format.Post, 3);
  EXPECT_EQ(c.User.Extension, "A07");
  EXPECT_EQ(c.User.StorageType, "F");
  EXPECT_EQ(c.Calc.DataType & 2, 2) << "a 32-bit CAN channel stored as 4 bytes is a float";
  EXPECT_TRUE(c.Diverse.ReceivedFromDevice);
  EXPECT_FALSE(c.TempCorrection.GotTempCorrection);
  // Passes when no compensation was taken over, and also when it was and CompZ is 3. It fails only
  // for a group marked as received with a wrong last value.
  EXPECT_FALSE(c.AccCompensation.GotAccCompensation && c.AccCompensation.CompZ != 3);
  EXPECT_EQ(c.Status.Typ, 4) << "a channel key with a colon is ignored";
  // Keys without a field of their own are collected here, ended by a plain line feed and not by CR
  // LF.
  EXPECT_EQ(c.Additional, "E=x,\n") << "a line of commas only is not kept";
}

// With no [200] in the text, the channel's own 3E8 replaces the preset 100. The divider 4 then
// works on the new rate: 1000 / 4 = 250.
TEST(SettingTextReader, SamplingRateFromTheChannelsWhenNoLoggerSectionWasRead) {
  TSetting s;
  s.LoggerSetting.SamplingRate = 100;
  s.LoggerSetting.ChannelCount = 1;
  ReadSettingText(Lines({"[300]", "1=1,0,0,0,4,C,3E8,"}), s);
  EXPECT_EQ(s.LoggerSetting.SamplingRate, 1000);
  EXPECT_FLOAT_EQ(Channel(s, 0).Status.Sampling, 250.0f);
}

// The first read plays the device, the second a stored copy merged into it, the third an ordinary
// read. The short key 4 carries no sensor items: during the merge the Got flags survive, while
// without it the same line clears them.
TEST(SettingTextReader, ShadowMergeKeepsWhatTheDeviceSent) {
  TSetting s;
  s.LoggerSetting.ChannelCount = 1;
  ReadSettingText(Lines({"[300]", "4=A,,,0,\"dev\",1,", "7=1,2,0,0,0,"}), s);
  TSettingTextContext merge;
  merge.ShadowMergeActive = true;
  ReadSettingText(Lines({"[300]", "4=A,,,0,", "7=5,6,0,0,0,"}), s, merge);
  const TLoggerChannel& c = Channel(s, 0);
  EXPECT_TRUE(c.Name.GotSensorInfo && c.Name.GotSensorTyp);
  // The first line ended before the serial number, so there was nothing to keep.
  EXPECT_FALSE(c.Name.GotSensorSerNum);
  EXPECT_EQ(c.Diverse.InGruppen, 1) << "group 7 from the device is kept";
  ReadSettingText(Lines({"[300]", "4=A,,,0,"}), s);
  EXPECT_FALSE(Channel(s, 0).Name.GotSensorInfo);
}

// Key B holds one pattern per LED and then rows of LED count + 1 items. With two LEDs the nine
// items after the two patterns make three rows of three: 1,0,0, then 0,0,0, then 7,8,9. The row
// length depends on the count, so LEDCount has to be set before the read.
TEST(SettingTextReader, LEDUsageFollowsTheLoggersLEDCount) {
  TSetting s;
  s.LoggerSetting.ChannelCount = 1;
  s.LoggerSetting.LEDLine.LEDCount = 2;
  ReadSettingText(Lines({"[300]", "B=F00000000,2,1,0,0,0,0,0,7,8,9,"}), s);
  const TLEDUsage& led = Channel(s, 0).LEDUsage;
  EXPECT_EQ(led.LEDCount, 2);
  // The pattern needs 36 bits, so reading it through a 32-bit type would lose the upper digits.
  EXPECT_EQ(led.ColorPattern[0], 0xF00000000);
  EXPECT_THAT(led.ColumnArray[0], ElementsAre(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_THAT(led.ColumnArray[2], ElementsAre(7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(led.MaxColumn, 3);
}

// The first table has room for six 8-bit entries. In its key 2, 0#2 gives three zeros and 5
// follows, and the rest of the buffer stays 0. The second table holds names: the empty item is
// skipped, and d is dropped because only three entries fit.
TEST(SettingTextReader, Tables) {
  TSetting s;
  s.LoggerSetting.SamplingRate = 50;
  ReadSettingText(Lines({"[405]", "1=6,4,8,,1,2,3,", "2=0#2,5,", "3=1,2,3,0,0,0,0,4,", "4=3F800000,40000000,40400000,",
                         "[406]", "1=3,3,8,Names,200,0,0,", "2=a,b,,c,d,"}),
                  s);
  ASSERT_EQ(s.TableSetting.size(), 2u);
  const TLoggerTable& t = s.TableSetting[0];
  EXPECT_EQ(t.Number, 5);
  EXPECT_EQ(t.Name, "Empty");
  EXPECT_THAT(t.Values.Buffer, ElementsAre(0, 0, 0, 5, 0, 0));
  // The 50 does not occur in the text; it comes from the logger's sampling rate.
  EXPECT_EQ(t.Values.SampleRate, 50);
  EXPECT_EQ(t.Values.Count, 4);
  EXPECT_TRUE(t.ContentsRead && t.Calc.CalcRead && s.TableRead);
  // The last float of the calibration is 0 in the text and is replaced by 1.
  EXPECT_EQ(t.Calc.D2, 1.0f);
  EXPECT_EQ(t.IC_Count, 3);
  EXPECT_EQ(s.TableSetting[1].Strings, (std::vector<std::string>{"a", "b", "c"})) << "no more than MaxEntries";
  // A known table is updated in place.
  ReadSettingText(Lines({"[405]", "2:4=9,"}), s);
  EXPECT_THAT(s.TableSetting[0].Values.Buffer, ElementsAre(0, 0, 0, 5, 9, 0));
  EXPECT_EQ(s.TableSetting.size(), 2u);
}

// [105] is not in the list and is appended at index 2, although its number would suggest index 5.
// [101] exists, so the 3 in its key 1 does not turn the serial interface into another kind.
TEST(SettingTextReader, Interfaces) {
  TSetting s;
  AddInterface(s.InterfaceSetting, 1);
  AddInterface(s.InterfaceSetting, 2);
  ReadSettingText(Lines({"[105]", "1=5,1,2,3,1F4,0,0,CCP,", "2=1,2,3,4,", "9=A,B,", "[101]", "1=3,", "3=1,,2,"}), s);
  ASSERT_EQ(s.InterfaceSetting.size(), 3u) << "an unknown number appends one interface";
  const TInterface& ccp = s.InterfaceSetting[2].Data;
  EXPECT_EQ(ccp.Typ, 5);
  EXPECT_EQ(ccp.Name, "CCP");
  const auto& rec = std::get<TCcpInterface>(ccp.Additional);
  EXPECT_EQ(rec.SendId, 2);
  EXPECT_EQ(rec.ReceiveId, 3);
  // The fourth item of key 2 is 4, which is bit 2, the burst flag.
  EXPECT_TRUE(rec.BurstMode);
  EXPECT_THAT(rec.Routes, ElementsAre(0xA, 0xB));
  EXPECT_EQ(s.InterfaceSetting[1].Data.Typ, 2) << "an existing interface keeps its kind";
  // The empty second item leaves the field at 0, and the 2 after it still reaches
  // RoutingInterface. std::get throws if the record is not a serial one, so this line also checks
  // the kind.
  EXPECT_EQ(std::get<TSerialInterface>(s.InterfaceSetting[1].Data.Additional).CanToSioId, 0);
  EXPECT_EQ(std::get<TSerialInterface>(s.InterfaceSetting[1].Data.Additional).RoutingInterface, 2);
  EXPECT_TRUE(s.InterfaceRead);
}

// An empty item must hold its place here, or the port 21 would slide into the address.
TEST(SettingTextReader, GsmTextsKeepTheirPlacesAndSecretsNeverShow) {
  TSetting s;
  TSettingTextContext ctx;
  // The literal is split after \x7F so that the 1 is not read as part of the hex escape. The
  // marker itself does not appear in the PIN that is read.
  ReadSettingText(Lines({"[100]", "1=7,", "2=\x7F" "1;2,addr,\x7F,pw,", "3=,21,u,,p,f,"}), s, ctx);
  const auto& g = std::get<TGsmInterface>(s.InterfaceSetting[0].Data.Additional);
  EXPECT_EQ(g.ProviderPin, "1;2") << "no comment removal";
  EXPECT_EQ(g.ProviderUser, "");
  EXPECT_EQ(g.FtpAddress, "");
  EXPECT_EQ(g.FtpPort, "21");
  EXPECT_EQ(g.FtpPassword, "");
  EXPECT_EQ(g.FtpFileName, "f");
  EXPECT_EQ(ctx.CurrentSection, "100");
  // The context names the section and line being read. For lines that may carry a PIN or password
  // it holds a placeholder, so that a message built from it does not reveal them.
  EXPECT_EQ(ctx.CurrentLine, "<hidden>");
}

TEST(SettingTextReader, SemicolonsAreNotComments) {
  TSetting s;
  s.LoggerSetting.ChannelCount = 1;
  ReadSettingText(Lines({"[200]", "1=A;B,", "[300]", "4=x;y,"}), s);
  EXPECT_EQ(s.LoggerSetting.Name, "A;B");
  EXPECT_EQ(Channel(s, 0).Name.Name, "x;y");
}

// Covers both overloads, and a key line that comes before any section header and so belongs to
// nothing. The return value is true although nothing was read.
TEST(SettingTextReader, EmptyTextsChangeNothing) {
  TSetting s = SampleSetting();
  const std::string before = WriteBack(s);
  EXPECT_TRUE(ReadSettingText(std::string_view(), s));
  EXPECT_TRUE(ReadSettingText("no sections\r\n1=2,\r\n", s));
  EXPECT_TRUE(ReadSettingText(std::vector<std::string>{}, s));
  EXPECT_EQ(WriteBack(s), before);
}

TEST(SettingTextReader, TheTrailerLineIsNoKey) {
  // The trailer "0004" must not be taken as table key 4 (clearing the input
  // calibrations) nor "0001" as key 1.
  TSetting s;
  // Both trailer forms stand directly behind the table section, where a reader that accepted lines
  // without an equals sign would take them for keys of table 5.
  ReadSettingText(Lines({"[405]", "1=2,2,8,T,0,0,0,", "2=1,2,", "4=3F800000,3F800000,", "0004", "0001"}), s);
  EXPECT_EQ(s.TableSetting.at(0).IC_Count, 2);
  EXPECT_THAT(s.TableSetting.at(0).Values.Buffer, ElementsAre(1, 2));
}

// Puts oversized counts, positions and repeat numbers into one text. The read as a whole still
// succeeds: items that do not fit are dropped or cut off, and each kind named in the list below
// has to leave a log message.
TEST(SettingTextReader, MalformedInputStaysBounded) {
  LogCapture log;
  TSetting s;
  std::string text = Lines({
      "[200]",
      "1=L,3E8,FFFF,FFFF,0,0,0,",  // channel count 0xFFFE
      "7:99999999=1,",             // position far beyond any list
      "9:2000000000=1,",
      "10=1,1,1,1,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11,12,13,14,15,16,",  // more colours than slots
      "11:15=1,2,3,",              // base rates past the 16 slots
      "1120=1,",                   // rate divider list 20
      "[3FFFFF]", "4=far,",        // index beyond any sane count
      "[100]", "1=1,", "9=1,2,7FFFFFFF,", "3:5000=1,2,",
      "[401]", "1=7FFFFFFF,0,100,,0,0,0,",  // 256-bit entries, 2^31 of them
      "[402]", "1=4,0,8,,0,0,0,", "2=7#FFFFFFFF,", "4=1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11,12,13,14,15,16,",
      "[30",                      // truncated header
      "2=5",                      // truncated line
  });
  ASSERT_TRUE(ReadSettingText(text, s));
  EXPECT_TRUE(s.LoggerSetting.Debug.empty());
  EXPECT_TRUE(s.LoggerSetting.Display.AlarmFlashRecs.empty());
  // The start index 15 is the last slot. It takes the 1, and the 2 and 3 are dropped.
  EXPECT_EQ(s.LoggerSetting.PossibleBaseRates[15], 1);
  EXPECT_TRUE(s.LoggerSetting.RateDivArrayArray.empty());
  EXPECT_FALSE(s.ChannelSetting) << "the only channel section lay beyond any sane position";
  const auto& can = std::get<TCanInterface>(s.InterfaceSetting.at(0).Data.Additional);
  EXPECT_LE(can.CanLoad.LoadArray.size(), static_cast<std::size_t>(MaxTextListEntries));
  EXPECT_TRUE(can.SendIds.empty());
  EXPECT_LE(s.TableSetting.at(0).Values.Buffer.size(), 0u) << "resolution beyond 64 bits has no element size";
  // The run asks for more than four billion sevens but ends at the four entries given in key 1.
  EXPECT_THAT(s.TableSetting.at(1).Values.Buffer, ElementsAre(7, 7, 7, 7));
  // The line has 22 values, and 20 of them are kept.
  EXPECT_EQ(s.TableSetting.at(1).IC_Count, 20);

  // All messages are joined first, because the order in which they arrive does not matter here.
  std::string all;
  for (const auto& l : log.Lines()) all += l + "\n";
  for (const char* what : {"debug words", "alarm flash entries", "LED colours", "base rates", "rate divider list",
                           "channel section", "CAN load entries", "list entries", "table resolution", "table entries",
                           "input calibrations"})
    EXPECT_THAT(all, HasSubstr(std::string(what) + " in ")) << what;

  // A logger LED count beyond the record's ten LEDs.
  TSetting led;
  // The count is set directly and not read from a text, so the limit has to hold where the channel
  // uses it.
  led.LoggerSetting.ChannelCount = 1;
  led.LoggerSetting.LEDLine.LEDCount = 200;
  ReadSettingText(Lines({"[300]", "B=1,2,3,"}), led);
  EXPECT_EQ(Channel(led, 0).LEDUsage.LEDCount, 10);
}

TEST(SettingTextReader, TextOperations) {
  const std::vector<std::string> text = {"[200]", "1=L,", "6=x,", "[300]", "1=1,2,3,4,5,6,7,8,9,A,", "6=2,W,", "7=0,",
                                         "  ", "[3", "6=q,", "[401]", "1=1,2,3,4,5,6,7,8,", "6=t,"};
  std::vector<std::string> lines = text;
  StripChannelUserAndDiverse(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"[200]", "1=L,", "6=x,", "[300]", "1=1,2,3,4,5,6,7,8,9,A,", "  ", "[3",
                                             "[401]", "1=1,2,3,4,5,6,7,8,", "6=t,"}));
  lines = text;
  TruncateChannelStatusLines(lines);
  // Seven items remain of ten, and the comma after the seventh is kept.
  EXPECT_EQ(lines[4], "1=1,2,3,4,5,6,7,");
  EXPECT_EQ(lines[11], "1=1,2,3,4,5,6,7,8,") << "only inside channel sections";
  lines = text;
  RemoveChannelSections(lines);
  // A section reaches up to the next header, so the blank line inside it goes too.
  EXPECT_EQ(lines, (std::vector<std::string>{"[200]", "1=L,", "6=x,", "[401]", "1=1,2,3,4,5,6,7,8,", "6=t,"}));
  lines = text;
  RemoveSectionsWithPrefix(lines, "4");
  // The header [401] and its two lines are gone, which leaves 10 of 13.
  EXPECT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.back(), "6=q,");
}

// The logger keeps four characters of a name. A stored name replaces the received one only if that
// is exactly four long and the stored one begins with it: Temp fits, Oil is too short to have been
// cut, and Pres does not match Speed.
TEST(SettingTextReader, RestoreLongNamesAndSensorTexts) {
  TSetting s;
  s.LoggerSetting.StrLength.GotStrLength = true;
  s.LoggerSetting.StrLength.Name = 4;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(3);
  ch[0]->Data.Name.Name = "Temp";     // cut by the logger
  ch[1]->Data.Name.Name = "Oil";      // shorter than the logger keeps: as it is
  ch[2]->Data.Name.Name = "Pres";     // stored name differs
  ch[0]->Data.Name.SensorInfo = "PT";
  ch[0]->Data.Name.GotSensorInfo = true;
  ch[0]->Data.Name.SensorSerNum = "12";
  ch[0]->Data.Name.GotSensorSerNum = true;
  ch[1]->Data.Name.SensorSerNum = "X";
  ch[1]->Data.Name.GotSensorSerNum = true;
  const std::vector<std::string> stored = {"[300]", "4=Temperature engine ,C,,0,\"PT100, 2 wire\",5,1234,",
                                           "[301]", "4=Oil temperature,C,,0,\"\x7F\",,9,",
                                           "[302]", "4=Speed,C,,0,"};
  RestoreLongChannelNames(s, stored);
  EXPECT_EQ(ch[0]->Data.Name.Name, "Temperature engine");
  EXPECT_EQ(ch[1]->Data.Name.Name, "Oil");
  EXPECT_EQ(ch[2]->Data.Name.Name, "Pres");
  RestoreSensorTexts(s, stored);
  // The received PT and 12 are the beginnings of the stored texts, so the longer forms replace
  // them.
  EXPECT_EQ(ch[0]->Data.Name.SensorInfo, "PT100, 2 wire");
  EXPECT_EQ(ch[0]->Data.Name.SensorTyp, 5);
  EXPECT_EQ(ch[0]->Data.Name.SensorSerNum, "1234");
  EXPECT_EQ(ch[1]->Data.Name.SensorTyp, 0) << "an empty stored type changes nothing";
  EXPECT_EQ(ch[1]->Data.Name.SensorSerNum, "X") << "a different stored number does not replace a received one";
}

// These two functions take the bare items without a key and work on a single channel, with no
// setting around it.
TEST(SettingTextReader, FormatAndDiverseTextsIntoOneChannel) {
  T_Channel c;
  ReadChannelFormatText(c, "3,51,1,2,3,4,");
  EXPECT_EQ(c.Data.Format.TabNr, 3);
  EXPECT_EQ(c.Data.Format.Format.Pre, 5);
  EXPECT_EQ(c.Data.Format.Format.Post, 1);
  // Preset so that the next read can show a zero colour being ignored; the other items of that
  // line are still taken over.
  c.Data.Diverse.Farbe = 7;
  ReadChannelDiverseText(c, "2,0,0,0,0,", false);
  EXPECT_EQ(c.Data.Diverse.Farbe, 7) << "a zero colour only when accepted";
  EXPECT_EQ(c.Data.Diverse.InGruppen, 2);
  ReadChannelDiverseText(c, "2,0,0,0,0,", true);
  EXPECT_EQ(c.Data.Diverse.Farbe, 0);
}

}  // namespace SettingTextReaderTestFile
