/*
 * Checks the text that a TSetting is turned into: numbered sections of "key=value," lines, closed
 * by a four-digit hex trailer. A test starts from the full sample, a single cleared channel or a
 * bare record, changes a few fields, calls a builder and compares the result with golden lines or
 * with one line picked out by its key. Some cases also feed the text to the reader, to show what
 * survives a round trip. Writing can change the setting passed in, so the tests check the object
 * as well as the text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"
#include "tests/settings/LogCapture.h"
#include "tests/settings/SampleSetting.h"
#include "tests/settings/SettingTextGolden.h"

namespace SettingTextWriterTestFile {

using ::testing::HasSubstr;
using ::testing::Not;

void PrintTo(const TTextReplacement& r, std::ostream* os) { *os << r.Section << " key " << r.Key << " " << r.Field; }


// The bytes are taken as unsigned char because a plain char may be signed, and values above 0x7F
// would then lower the sum. Only the low 16 bits are kept. For "AB\r\n" this gives 65 + 66 + 13 +
// 10 = 154, which is 0x9A.
std::uint32_t ByteSum(const std::string& text) {
  std::uint32_t sum = 0;
  for (unsigned char c : text) sum += c;
  return sum & 0xFFFF;
}

// Pads with zeros to four digits, so 0x9A becomes "009A". The callers pass values of at most
// 0xFFFF, which fit the buffer with room to spare.
std::string Hex4(std::uint32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

// Gives tests a small setting they can change freely, since it is returned by value. The channel
// is cleared with 1000, the same number as the logger's sampling rate.
TSetting OneChannelSetting() {
  TSetting s;
  s.LoggerSetting.SamplingRate = 1000;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(1);
  ClearChannel(*ch[0], 1000);
  return s;
}

// The "=" belongs to the comparison, so key "1" doesn't match "11=" or "110=". The first match
// wins, so a text with several sections must be cut down to the wanted one beforehand. An absent
// key gives an empty string, while a key without values still gives "key=".
std::string LineOf(const std::string& text, const std::string& key) {
  for (const std::string& l : SplitSettingLines(text))
    if (l.rfind(key + "=", 0) == 0) return l;
  return "";
}


TEST(SettingTextWriter, WholeSettingMatchesTheTextWorkedOutByHand) {
  TSetting s = SampleSetting();
  EXPECT_EQ(BuildSettingText(s, "0", -1), GoldenSettingText());
}

// The expected sum comes from the local helper and the golden text, not from the production
// checksum code. The string form ends with the trailer directly, and the list form holds it as its
// last line. The second call gets a fresh sample because writing may alter the setting.
TEST(SettingTextWriter, WriteSettingTextAppendsTheByteSumOfTheText) {
  TSetting s = SampleSetting();
  std::string text;
  WriteSettingText(s, text);
  const std::string body = GoldenSettingText();
  EXPECT_EQ(text, body + Hex4(ByteSum(body)));

  std::vector<std::string> lines;
  TSetting again = SampleSetting();
  WriteSettingText(again, lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), Hex4(ByteSum(body)));
  EXPECT_EQ(lines.front(), "[100]");
}

// The trailer counts the line end that was added. Empty text therefore becomes CR LF with the sum
// 13 + 10 = 23 = 0x17, and "A\r" gives 65 + 13 + 13 + 10 = 101 = 0x65.
TEST(SettingTextWriter, ChecksumTrailerCases) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"AB\r\n", "AB\r\n009A"},
      {"AB", "AB\r\n009A"},           // a CR LF is added first
      {"", "\r\n0017"},               // empty text
      {"A\r", "A\r\r\n" + Hex4('A' + 13 + 13 + 10)},  // a lone CR is no line end
  };
  // Each case is copied because AppendSettingChecksum changes its argument in place.
  for (Case c : cases) {
    AppendSettingChecksum(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

// With all four read flags off the body is empty, so the result equals the trailer of an empty
// text.
TEST(SettingTextWriter, NothingReadGivesOnlyTheTrailer) {
  TSetting s = SampleSetting();
  s.LoggerRead = s.InterfaceRead = s.ChannelRead = s.TableRead = false;
  std::string text;
  WriteSettingText(s, text);
  EXPECT_EQ(text, "\r\n0017");
}

// The first character selects interfaces (1), logger (2), channels (3) or tables (4), and other
// selectors give an empty text. The last argument narrows the choice, with -1 meaning no
// restriction. For tables it is matched against the table's number, so 0x10 yields "[410]" and the
// unknown 99 yields nothing.
TEST(SettingTextWriter, SelectorsPickTheirSections) {
  TSetting s = SampleSetting();
  s.LoggerRead = s.InterfaceRead = s.ChannelRead = s.TableRead = false;  // 1..4 ignore the flags
  EXPECT_EQ(BuildSettingText(s, "1", -1), JoinLines(GoldenInterfaceLines()));
  EXPECT_EQ(BuildSettingText(s, "2", -1), JoinLines(GoldenLoggerLines()));
  EXPECT_EQ(BuildSettingText(s, "2xyz", 7), JoinLines(GoldenLoggerLines()));  // first character counts
  EXPECT_EQ(BuildSettingText(s, "3", 0), JoinLines(GoldenChannel0Lines()));
  EXPECT_EQ(BuildSettingText(s, "3", 1), "");  // hidden channel
  EXPECT_EQ(BuildSettingText(s, "4", 0x10), "[410]\r\n1=4,3,8,Gear,200,1,0,\r\n2=N,1,2,\r\n");
  EXPECT_EQ(BuildSettingText(s, "4", 99), "");
  EXPECT_EQ(BuildSettingText(s, "5", -1), "");
  EXPECT_EQ(BuildSettingText(s, "", -1), "");
  EXPECT_EQ(TablesText(s, -1), JoinLines(GoldenTableLines()));
  EXPECT_EQ(LoggerSectionText(s), JoinLines(GoldenLoggerLines()));
}

// Selector 0 respects the read flags, unlike 1 to 4. The logger comes before the channels, and an
// index given with selector 0 still limits the channels to that one.
TEST(SettingTextWriter, SelectorZeroWritesOnlyTheReadParts) {
  TSetting s = SampleSetting();
  s.InterfaceRead = s.TableRead = false;
  std::vector<std::string> expected = GoldenLoggerLines();
  for (auto part : {GoldenChannel0Lines(), GoldenChannel2And3Lines()}) expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(BuildSettingText(s, "0", -1), JoinLines(expected));
  EXPECT_EQ(BuildSettingText(s, "0", 0), JoinLines(GoldenLoggerLines()) + JoinLines(GoldenChannel0Lines()));
}

TEST(SettingTextWriter, ChannelsComeFromTheRecordArrayWhenItIsFilled) {
  TSetting s = SampleSetting();
  // The records must be copied before reset(), which destroys the channel objects they come from.
  for (int i = 0; i < s.ChannelSetting->Count(); ++i) s.LoggerChannels.push_back(s.ChannelSetting->GetObject(i)->Data);
  s.ChannelSetting.reset();
  for (TLoggerChannel& c : s.LoggerChannels) c.Status.LastValue = nullptr;  // records outside objects have no cell
  std::vector<std::string> expected = GoldenChannel0Lines();
  // Only the key 1 line differs from the golden text, because the records have no last value to
  // report.
  expected[1] = "1=2,10,80,0,A,C,3E8,0,0,0,";
  for (const auto& l : GoldenChannel2And3Lines()) expected.push_back(l);
  EXPECT_EQ(BuildSettingText(s, "3", -1), JoinLines(expected));
  // Without channels of either kind there is nothing to write.
  s.LoggerChannels.clear();
  EXPECT_EQ(BuildSettingText(s, "3", -1), "");
}

// Group -1 writes the whole section, 0 only the header, and 1 to 7 the header plus one line.
// Positions outside the list give an empty text instead of an error.
TEST(SettingTextWriter, ChannelSectionGroups) {
  TSetting s = SampleSetting();
  T_Channels& ch = *s.ChannelSetting;
  const std::vector<std::string> golden = GoldenChannel0Lines();
  EXPECT_EQ(ChannelSectionText(ch, 0, -1), JoinLines(golden));
  EXPECT_EQ(ChannelSectionText(ch, 0, 0), "[300]\r\n");
  // The header sits at index 0 of the golden lines, so group g is found at index g.
  for (int g = 1; g <= 7; ++g) EXPECT_EQ(ChannelSectionText(ch, 0, g), JoinLines({golden[0], golden[g]})) << g;
  EXPECT_EQ(ChannelSectionText(ch, 4, -1), "");
  EXPECT_EQ(ChannelSectionText(ch, -1, -1), "");
  const std::vector<std::string> tail = GoldenChannel2And3Lines();
  // The first nine tail lines belong to channel 2, so channel 3 starts at offset 9.
  EXPECT_EQ(ChannelsText(ch, 3), JoinLines({tail.begin() + 9, tail.end()}));
}

// A section number comes from the channel's position, not from a count of written channels.
// Closing the gap would make the third channel's data look like the second's.
TEST(SettingTextWriter, HiddenChannelsLeaveAGapInTheNumbers) {
  TSetting s;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(3);
  for (int i = 0; i < 3; ++i) ClearChannel(*ch[i], 100);
  ch[1]->Data.Status.Typ = ChTypHidden;
  const std::string text = ChannelsText(ch, -1);
  EXPECT_THAT(text, HasSubstr("[300]\r\n"));
  EXPECT_THAT(text, HasSubstr("[302]\r\n"));
  EXPECT_THAT(text, Not(HasSubstr("[301]")));
}

// The position is appended in hex after the leading 3: 0x1F gives "31F", and 256 = 0x100 gives
// "3100". Table number 5 is padded to "05". The list needs 257 channels to make position 256
// valid.
TEST(SettingTextWriter, SectionNumbersHaveAtLeastTwoHexDigits) {
  TSetting s;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(257);
  EXPECT_EQ(ChannelSectionText(ch, 0x1F, 0), "[31F]\r\n");
  EXPECT_EQ(ChannelSectionText(ch, 256, 0), "[3100]\r\n");
  TLoggerTable t;
  t.Number = 5;
  EXPECT_EQ(BuildSingleTableCommmand(t), "[405]\r\n1=0,0,0,,0,0,0,\r\n");
}

// Multi and Divi are both cut to 16 bits, but only Multi is sign-extended: 0xFFFC is written as
// FFFFFFFC, while 0x18000 becomes plain 8000. Singles appear as the hex of their bit pattern, so
// -0.0 is 80000000 and stays distinct from 0.
TEST(SettingTextWriter, NumberAndTextFormsOfChannelFields) {
  TSetting s = OneChannelSetting();
  TLoggerChannel& c = s.ChannelSetting->GetObject(0)->Data;
  c.Calc.Offset = -1;
  c.Calc.Divi = 0x18000;
  c.Calc.Multi = 0xFFFC;  // low 16 bits, signed
  c.Calc.Calibration = {0.0f, -0.0f, 1.0f, std::bit_cast<float>(0x7F800000u)};
  c.Format.Format = {3, 12};
  c.Name.Name = "Temp   ";
  c.Name.Dimension = "";
  const std::string text = ChannelsText(*s.ChannelSetting, 0);
  // Infinity is written as it is: the writer validates nothing but texts.
  EXPECT_EQ(LineOf(text, "3"), "3=FFFFFFFC,8000,FFFFFFFF,0,80000000,3F800000,7F800000,");
  // Both format numbers share one value, the second shifted up by four bits: 12 * 16 + 3 = 0xC3.
  EXPECT_EQ(LineOf(text, "5"), "5=0,C3,0,0,0,0,");
  EXPECT_EQ(LineOf(text, "4"), "4=Temp,\x7F,\x7F,0,\"\x7F\",0,\x7F,");
}

// The divider is MainSampling divided by Sampling. A sampling of zero or below gives 0, so there
// is neither a division by zero nor a negative divider.
TEST(SettingTextWriter, SamplingDividerRoundsHalvesToEven) {
  TSetting s = OneChannelSetting();
  TLoggerChannel& c = s.ChannelSetting->GetObject(0)->Data;
  struct Case {
    std::int32_t main;
    float sampling;
    const char* divider;
  } cases[] = {{1000, 400.0f, "2"}, {7, 2.0f, "4"}, {100, 40.0f, "2"}, {100, 0.0f, "0"}, {100, -5.0f, "0"}};
  // 1000/400 = 2.5 -> 2; 100/40 = 2.5 -> 2; 7/2 = 3.5 -> 4
  for (const Case& k : cases) {
    c.Status.MainSampling = k.main;
    c.Status.Sampling = k.sampling;
    const std::string line = LineOf(ChannelsText(*s.ChannelSetting, 0), "1");
    // substr(2) drops the "1=" so that word 5 counts from the first value.
    EXPECT_EQ(ExtractWord(5, line.substr(2), ","), k.divider) << k.main << "/" << k.sampling;
  }
}

// The resolution decides which storage size is acceptable. With 12 bits a storage of 4 becomes 2,
// and with 8 bits -2 becomes 1. At 32 bits both 4 and -4 are kept, while 2 is replaced by -4.
TEST(SettingTextWriter, StorageFollowsTheResolutionInTheObjectButNotInTheRecordArray) {
  TSetting s = OneChannelSetting();
  TLoggerChannel& c = s.ChannelSetting->GetObject(0)->Data;
  struct Case {
    std::int32_t resolution, storage, written;
  } cases[] = {{12, 2, 2}, {12, 4, 2}, {32, 2, -4}, {32, 4, 4}, {32, -4, -4}, {8, -2, 1}, {64, 8, 8}, {1, 2, 1}};
  for (const Case& k : cases) {
    c.Status.Resolution = k.resolution;
    c.User.Storage = k.storage;
    const std::string text = ChannelsText(*s.ChannelSetting, 0);
    // The value is hex text, so it is converted back to a signed number before comparing, which
    // matters for -4.
    EXPECT_EQ(std::to_string(HexTextToInt(ExtractWord(1, LineOf(text, "6").substr(2), ","))), std::to_string(k.written));
    EXPECT_EQ(c.User.Storage, k.written) << "the correction stays in the channel object";
  }
  // The array holds a copy of the channel record. Storage 4 contradicts the 12-bit resolution, so
  // the text must say 2 while the record keeps its 4.
  TLoggerChannelArray array{c};
  array[0].User.Storage = 4;
  array[0].Status.Resolution = 12;
  EXPECT_EQ(LineOf(ChannelsTextFromArray(array, 0), "6").substr(0, 4), "6=2,");
  EXPECT_EQ(array[0].User.Storage, 4) << "a record array is written from a copy";
}

// In the device form the line ends at the first of info, type and serial number that wasn't
// obtained. With info missing, type and serial number are dropped too even though their flags are
// set, because a later value would otherwise slide into an earlier place.
TEST(SettingTextWriter, NameGroupShortFormsForTheDevice) {
  TSetting s = OneChannelSetting();
  TName& n = s.ChannelSetting->GetObject(0)->Data.Name;
  n.Name = "N";
  n.SensorInfo = "info";
  n.SensorTyp = 5;
  n.SensorSerNum = "S";
  struct Case {
    bool info, typ, ser;
    const char* line;
  } cases[] = {
      {false, true, true, "4=N,\x7F,\x7F,0,"},
      {true, false, true, "4=N,\x7F,\x7F,0,\"info\","},
      {true, true, false, "4=N,\x7F,\x7F,0,\"info\",5,"},
      {true, true, true, "4=N,\x7F,\x7F,0,\"info\",5,S,"},
  };
  for (const Case& k : cases) {
    n.GotSensorInfo = k.info;
    n.GotSensorTyp = k.typ;
    n.GotSensorSerNum = k.ser;
    TSettingTextContext device;
    device.SettingTextForDevice = true;
    EXPECT_EQ(LineOf(ChannelsText(*s.ChannelSetting, 0, device), "4"), k.line);
    EXPECT_EQ(LineOf(ChannelsText(*s.ChannelSetting, 0), "4"), "4=N,\x7F,\x7F,0,\"info\",5,S,") << "full form otherwise";
  }
}

// The base rates stop at the first unset entry: element 2 was left alone, so the 400 in element 3
// is not written. An empty logger name stays empty, whereas the empty info line is written as
// 0x7F.
TEST(SettingTextWriter, LoggerKeyEdgeCases) {
  TSetting s;
  TLoggerSetting& l = s.LoggerSetting;
  l.GotPossibleRates = true;
  l.PossibleBaseRates[0] = 100;
  l.PossibleBaseRates[1] = 200;
  l.PossibleBaseRates[3] = 400;
  // Twelve rows give the keys "110" to "1111": the prefix "11" followed by the row index in
  // decimal. Row 11 in hex would have been "11B". Empty rows still get their line.
  l.RateDivArrayArray.resize(12);
  l.Comm.COMBaud = 115200;
  l.Comm.DTXBaud = 9600;
  l.GotInfoLine = true;  // empty info line keeps its place
  const std::string text = LoggerSectionText(s);
  EXPECT_EQ(LineOf(text, "11"), "11=64,C8,");
  EXPECT_EQ(LineOf(text, "110"), "110=");
  EXPECT_EQ(LineOf(text, "1111"), "1111=");
  EXPECT_EQ(LineOf(text, "5"), "5=0,2D00,2580,0,0,");
  EXPECT_EQ(LineOf(text, "1"), "1=,0,0,0,0,0,0,\x7F,");
  for (const char* absent : {"6", "7", "8", "9", "A", "B", "B0", "C", "D", "E", "10", "13", "F"})
    EXPECT_EQ(LineOf(text, absent), "") << absent;
}

// 115200 becomes a tenth of itself, 11520 = 0x2D00. The rates from 144000 to 576000 become a tenth
// plus 1, for example 14401 = 0x3841, and 1152000 becomes a hundredth plus 2, 11522 = 0x2D02.
// 19200 has a code of its own, and the last four rates pass unchanged.
TEST(SettingTextWriter, RateCodes) {
  struct Case {
    std::int32_t rate, code;
  } cases[] = {{115200, 0x2D00}, {144000, 0x3841}, {192000, 0x4B01},  {230400, 0x5A01}, {288000, 0x7081},
               {576000, 0xE101}, {1152000, 0x2D02}, {19200, 0x3A9A}, {9600, 9600},      {38400, 38400},
               {1500000, 1500000}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(BaudToRateCode(c.rate), c.code) << c.rate;
}

// The number after "#" counts the further repeats, not the total, so four sevens are "7#3" and a
// value that occurs once has no "#". Entries are joined from little-endian bytes: 0x34, 0x12 is
// the 16-bit entry 1234.
TEST(SettingTextWriter, TableEntriesAreRunLengthEncoded) {
  TLoggerTable t;
  t.Number = 1;
  t.ContentsRead = true;
  struct Case {
    int size;
    std::vector<std::uint8_t> bytes;
    const char* line;
  } cases[] = {
      {1, {7, 7, 7, 7}, "2=7#3,"},
      {1, {0, 0, 0, 5}, "2=0#2,5,"},
      {1, {1, 2, 2, 3}, "2=1,2#1,3,"},
      {2, {0x34, 0x12, 0x34, 0x12}, "2=1234#1,"},
      {4, {0xFF, 0xFF, 0xFF, 0xFF}, "2=FFFFFFFF,"},
      {3, {1, 2, 3}, "2="},  // no such element size: nothing between "2=" and the line end
      {1, {}, "2="},
  };
  for (const Case& c : cases) {
    t.Values = Kanal_Werte_Ptr{};
    t.Values.ElementSize = static_cast<std::int8_t>(c.size);
    t.Values.Buffer = c.bytes;
    t.Values.ByteSize = static_cast<std::int32_t>(c.bytes.size());
    EXPECT_EQ(LineOf(BuildSingleTableCommmand(t), "2"), c.line);
  }
  // The writer never reads past the buffer, whatever ByteSize claims.
  t.Values.ByteSize = 1000;
  // The last case left an empty buffer behind, so a ByteSize of 1000 must still produce no entry.
  EXPECT_EQ(LineOf(BuildSingleTableCommmand(t), "2"), "2=");
  // Input calibrations go in pairs, at most the twenty the record holds.
  t.IC_Count = 3;
  t.InputCalibrations[0] = 1.0f;
  // A count of 3 holds one complete pair, so two values are written and the odd third is left out.
  EXPECT_EQ(LineOf(BuildSingleTableCommmand(t), "4"), "4=3F800000,0,");
  t.IC_Count = 1000;
  const std::string all = LineOf(BuildSingleTableCommmand(t), "4");
  // A comma follows each value, so counting commas counts values. The claimed 1000 is cut to 20.
  EXPECT_EQ(std::count(all.begin(), all.end(), ','), 20);
}

// The number of values is n + 8 * (n + 1), with n limited to 0 to 10. A count of 2 gives 2 + 24 =
// 26, 200 is treated as 10 and gives 98, and -5 is treated as 0 and leaves 8.
TEST(SettingTextWriter, LEDUsageNeverReadsBeyondTheRecord) {
  TSetting s = OneChannelSetting();
  TLEDUsage& led = s.ChannelSetting->GetObject(0)->Data.LEDUsage;
  led.GotLEDUsage = true;
  led.LEDCount = 2;
  const std::string two = LineOf(ChannelsText(*s.ChannelSetting, 0), "B");
  EXPECT_EQ(std::count(two.begin(), two.end(), ','), 2 + 8 * 3);
  led.LEDCount = 200;
  const std::string line = LineOf(ChannelsText(*s.ChannelSetting, 0), "B");
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 10 + 8 * 11);
  led.LEDCount = -5;
  const std::string none = LineOf(ChannelsText(*s.ChannelSetting, 0), "B");
  EXPECT_EQ(std::count(none.begin(), none.end(), ','), 8);
}

// An index past the end is written as a section of zeros and empty texts, with the number taken
// from the index (0x20 gives "[120]"). The size check makes sure the list isn't enlarged just to
// answer the request.
TEST(SettingTextWriter, InterfaceIndexPastTheEndGivesAnEmptySectionAndLeavesTheSettingAlone) {
  TSetting s = SampleSetting();
  const std::size_t before = s.InterfaceSetting.size();
  EXPECT_EQ(InterfaceSectionText(s, 0x20), "[120]\r\n1=0,0,0,0,0,0,0,,\r\n");
  EXPECT_EQ(BuildSettingText(s, "1", 0x20), "[120]\r\n1=0,0,0,0,0,0,0,,\r\n");
  EXPECT_EQ(s.InterfaceSetting.size(), before);
  const std::vector<std::string> golden = GoldenInterfaceLines();
  EXPECT_EQ(InterfaceSectionText(s, 2), JoinLines({golden.begin() + 11, golden.begin() + 18}));
}

// The returned texts are ignored on purpose. What counts is that CcpFormat in the setting has the
// same value after writing, since any change made for the text would be lost data at the next
// write.
TEST(SettingTextWriter, BurstBitOfCcpFormatStaysInTheSetting) {
  TSetting s = SampleSetting();
  BuildSettingText(s, "1", 4);
  BuildSettingText(s, "1", 5);
  EXPECT_EQ(std::get<TCcpInterface>(s.InterfaceSetting[4].Data.Additional).CcpFormat, 5);
  EXPECT_EQ(std::get<TCcpVariantInterface>(s.InterfaceSetting[5].Data.Additional).CcpFormat, 2);
}

// How a text is repaired depends on its field. In names and the password a comma, CR or LF becomes
// one blank each, so "A,B\r\nC" turns into "A B  C". FormatFunc and Additional keep their commas,
// and a double quote in a channel name becomes a single quote.
TEST(SettingTextWriter, TextsThatWouldBreakTheFormatAreMadeSafeAndReported) {
  LogCapture log;
  TSetting s = OneChannelSetting();
  s.LoggerSetting.Name = "A,B\r\nC";
  s.LoggerSetting.FormatFunc = "%d,\x03%f";
  TLoggerChannel& c = s.ChannelSetting->GetObject(0)->Data;
  c.Name.Name = "Sp\"eed";
  c.Name.SensorInfo = "a,\"b\"";
  c.Additional = "8=x\ry,\n";
  TInterface& g = AddInterface(s.InterfaceSetting, 7);
  std::get<TGsmInterface>(g.Additional).FtpPassword = "se,cret";
  // One context is shared by the three calls, so the replacements collect in call order: logger,
  // channel, interface. The expected list and the index of the last log line depend on that order.
  TSettingTextContext ctx;
  const std::string logger = LoggerSectionText(s, ctx);
  const std::string channel = ChannelsText(*s.ChannelSetting, 0, ctx);
  const std::string gsm = InterfaceSectionText(s, 0, ctx);

  EXPECT_EQ(LineOf(logger, "1"), "1=A B  C,3E8,0,0,0,0,0,");
  EXPECT_EQ(LineOf(logger, "8"), "8=%d, %f");
  EXPECT_EQ(LineOf(channel, "4"), "4=Sp'eed,\x7F,\x7F,0,\"a,\"b\"\",0,\x7F,");
  EXPECT_EQ(LineOf(channel, "8"), "8=x y,");
  EXPECT_EQ(LineOf(gsm, "3"), "3=\x7F,\x7F,\x7F,se cret,\x7F,\x7F,");
  EXPECT_TRUE(ctx.SecretChanged);
  const std::vector<TTextReplacement> expected = {{"[200]", "1", "Name"},   {"[200]", "8", "FormatFunc"},
                                                  {"[300]", "4", "Name"},   {"[300]", "8", "Additional"},
                                                  {"[100]", "3", "FtpPassword"}};
  EXPECT_EQ(ctx.Replacements, expected);

  const auto lines = log.Lines();
  EXPECT_EQ(lines.size(), 5u);
  for (const std::string& l : lines) {
    EXPECT_THAT(l, HasSubstr("characters that would break the format")) << l;
    // "cret" is the part of the password behind the comma, so it would reveal the value both
    // before and after the repair. The log may name the field but must not show its content.
    EXPECT_THAT(l, Not(HasSubstr("cret")));
  }
  EXPECT_THAT(lines[4], HasSubstr("[100] key 3 field FtpPassword"));

  // The quoted sensor text keeps its commas and quotes and reads back whole.
  TSetting back;
  // The text holds only a channel section, so the channel count is set by hand before reading.
  back.LoggerSetting.ChannelCount = 1;
  ASSERT_TRUE(ReadSettingText(channel, back));
  EXPECT_EQ(back.ChannelSetting->GetObject(0)->Data.Name.SensorInfo, "a,\"b\"");
}

// The key is compared without regard to case and in every section, so "B=" and "b=" both go, also
// under "[300]". "B0=" stays because the whole key must match.
TEST(SettingTextWriter, RemoveOpModeLine) {
  std::vector<std::string> lines = {"[200]", "B=3,1,a,b", "B0=x,1,c", "b=1,", "C=1,", "[300]", "B=1,"};
  RemoveOpModeLine(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"[200]", "B0=x,1,c", "C=1,", "[300]"}));
}

// The list form holds the same lines as the channel text, without the hidden channel and without a
// checksum trailer.
TEST(SettingTextWriter, ChannelsToStrings) {
  TSetting s = SampleSetting();
  std::vector<std::string> lines;
  WriteChannelsToStrings(*s.ChannelSetting, lines);
  std::vector<std::string> expected = GoldenChannel0Lines();
  for (const auto& l : GoldenChannel2And3Lines()) expected.push_back(l);
  EXPECT_EQ(lines, expected);
}

// The edge cases of the format in one table: what is done, what must come out.
TEST(SettingTextWriter, FormatEdgeCasesAsOneTable) {
  // Takes its text by value, so the in-place change can be returned as a result.
  const auto trailer = [](std::string t) {
    AppendSettingChecksum(t);
    return t;
  };
  // Builds a fresh one-channel setting for each call, lets the case change the record and returns
  // the line with the given key, so cases can't influence one another.
  const auto channelLine = [](const std::string& key, auto change) {
    TSetting s = OneChannelSetting();
    change(s.ChannelSetting->GetObject(0)->Data);
    return LineOf(ChannelsText(*s.ChannelSetting, 0), key);
  };
  // Reads a text into a new setting and writes it out again. The channels are created beforehand,
  // and 0 leaves the setting without channel objects. An empty key returns the whole output. The
  // reader's result is not checked here, so a failed read shows up only as a differing text.
  const auto readWrite = [](const std::string& text, int channels, const std::string& key, char selector) {
    TSetting s;
    s.LoggerSetting.ChannelCount = static_cast<std::uint16_t>(channels);
    if (channels) {
      s.ChannelSetting.emplace().SetLength(channels);
      for (int i = 0; i < channels; ++i) ClearChannel(*s.ChannelSetting->GetObject(i), 0);
    }
    ReadSettingText(text, s);
    const std::string out = BuildSettingText(s, std::string(1, selector), -1);
    return key.empty() ? out : LineOf(out, key);
  };
  struct Case {
    const char* what;
    // Each case is a function that runs in the loop below. The captured helpers are locals of this
    // test, so the functions must not outlive it.
    std::function<std::string()> produce;
    std::string expected;
  } cases[] = {
      {"\"AB\" CR LF gets 009A", [&] { return trailer("AB\r\n"); }, "AB\r\n009A"},
      {"an empty text gets CR LF 0017", [&] { return trailer(""); }, "\r\n0017"},
      {"position 256 is [3100]",
       [] {
         T_Channels c;
         c.SetLength(257);
         return ChannelSectionText(c, 256, 0);
       },
       "[3100]\r\n"},
      {"negative numbers are 32-bit two's complement",
       [&] { return channelLine("2", [](TLoggerChannel& c) { c.Params = {-1, -2, INT32_MIN, 0, 0, 0, 0, false}; }); },
       "2=FFFFFFFF,FFFFFFFE,80000000,0,0,0,0,"},
      {"Singles 0.0, -0.0, 1.0",
       [&] { return channelLine("3", [](TLoggerChannel& c) { c.Calc.Calibration = {0.0f, -0.0f, 1.0f, 0.5f}; }); },
       "3=0,0,0,0,80000000,3F800000,3F000000,"},
      {"infinity and NaN are written as they are",
       [&] {
         // The bit patterns are given directly because they are what the text shows: 7F800000 is
         // infinity and 7FC00000 a NaN.
         return channelLine("7", [](TLoggerChannel& c) {
           c.Diverse.GrenzeUnten = std::bit_cast<float>(0x7F800000u);
           c.Diverse.GrenzeOben = std::bit_cast<float>(0x7FC00000u);
         });
       },
       "7=0,0,7F800000,7FC00000,0,"},
      {"... and read as 0", [&] { return readWrite("[300]\r\n7=0,0,7F800000,7FC00000,0,\r\n", 1, "7", '3'); },
       "7=0,0,0,0,0,"},
      {"padded texts lose trailing blanks, empty ones become 0x7F",
       [&] { return channelLine("4", [](TLoggerChannel& c) { c.Name.Name = "Oil  "; c.Name.Dimension = "  "; }); },
       "4=Oil,\x7F,\x7F,0,\"\x7F\",0,\x7F,"},
      {"rate codes",
       [] {
         TSetting s;
         s.LoggerSetting.Comm.COMBaud = 1152000;
         // 19200 is written as 0x3A9A = 15002, and the next case reads that code back as 0x16E360
         // = 1500000. This rate therefore doesn't survive a round trip.
         s.LoggerSetting.Comm.DTXBaud = 19200;
         return LineOf(LoggerSectionText(s), "5");
       },
       "5=0,2D02,3A9A,0,0,"},
      {"... read back", [&] { return readWrite("[200]\r\n5=0,2D02,3A9A,0,0,\r\n", 0, "5", '2'); }, "5=0,2D02,16E360,0,0,"},
      {"[3FF] into three channels is the fourth",
       [&] {
         const std::string out = readWrite("[3FF]\r\n6=2,W,Zorq,X,,0,\r\n", 3, "", '3');
         // The first three channels have a key 6 line of their own, so the search has to start at
         // "[303]". If that section were absent, find() would return npos and substr() would
         // throw, which also fails the test.
         return LineOf(out.substr(out.find("[303]")), "6");
       },
       "6=2,W,Zorq,X,,4,"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.produce(), c.expected) << c.what;
}

}  // namespace SettingTextWriterTestFile
