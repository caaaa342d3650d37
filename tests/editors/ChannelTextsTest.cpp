// The texts a channel is listed and copied in: the trimmed and fitted
// number texts, the parameter texts by channel type and the tab line of all
// properties, with expected texts worked out by hand from the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "editors/interface/ChannelTexts.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "frame/UserProfiles.h"
#include "platform/ProgramFile.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "tests/editors/KeptValue.h"
#include "tests/support/TestSupport.h"

namespace ChannelTextsTestFile {


struct NumberCase {
  double value;
  const char* text;
};

class TrimmedText : public testing::TestWithParam<NumberCase> {};

// For 1.5 the picture gives 1,500 with leading blanks and the zeros go; for 100 the comma goes too
// once no decimals are left. The blanks in front stay. 123456 needs six places before the comma
// but has five, so the stars are kept whole. The old text has to be replaced, not added to.
TEST_P(TrimmedText, DropsTrailingZerosThenTheDecimalSign) {
  std::string text = "old";
  FloatToTrimmedText(text, GetParam().value);
  EXPECT_EQ(text, GetParam().text) << GetParam().value;
}

// "#####.###": nine positions, the point shows as a comma.
INSTANTIATE_TEST_SUITE_P(Cases, TrimmedText,
                         testing::Values(NumberCase{1.5, "    1,5"}, NumberCase{100, "  100"},
                                         NumberCase{0, "    0"}, NumberCase{0.125, "    0,125"},
                                         NumberCase{-2.5, "   -2,5"}, NumberCase{123456, "*****,***"}));

struct FitCase {
  const char* picture;
  double value;
  const char* text;
};

class FitPicture : public testing::TestWithParam<FitCase> {};

// 5 fits the picture ##.# and keeps its leading blank. 1234.5 needs two more places in front,
// while the one decimal stays as it was.
TEST_P(FitPicture, WidensThePictureUntilTheNumberFits) {
  std::string text;
  FormatFitPicture(GetParam().picture, text, GetParam().value);
  EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitPicture,
    testing::Values(FitCase{"##.#", 5, " 5,0"}, FitCase{"##.#", 1234.5, "1234,5"}, FitCase{"###", 99999, "99999"},
                    // widened up to 21 characters, then given up
                    FitCase{"##.#", 1e30, "*******************,*"}));

// A logger without data source holding channels, tables and interfaces.
class ChannelTextsFixture : public testing::Test {
 protected:
  // The translator made here names its settings file program-wide.
  editorstest::Kept<std::string> mivoIni_{MivoIniFileName};
  void SetUp() override {
    // The path and the ini file come first, because the objects made below are to find their
    // settings under the temporary home and not beside the real test program.
    platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
    testsupport::WriteFile(home.Path("prog/Mivo.ini"), "[All]\r\nLastUser=Supervisor\r\n");
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(home.Path("prog/Telvano.Ini"));
    // Profile and group names are dropped here and again in TearDown, so that nothing read from
    // one test's temporary home is still in use in another's.
    ResetCurrentProfile();
    ForgetGroupNames();
    // Four channels, so Ch takes 0 to 3 and a reference to channel 9 lies beyond the list.
    logger.Setting.ChannelSetting.emplace().SetLength(4);
    logger.Setting.LoggerSetting.Comm.Adresse = 1;
  }
  // Frees the two global objects in reverse order of their making and sets the pointers to null,
  // so no later test works with a deleted object.
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    delete Translator;
    Translator = nullptr;
    platform::SetExecutablePathForTesting("");
    ResetCurrentProfile();
    ForgetGroupNames();
  }
  T_Channel& Ch(int i) { return *logger.Channels()->GetObject(i); }

  std::vector<std::string> Params(const T_Channel& c, const TBasicLogger* l) {
    // Filled beforehand, so a text that the function leaves untouched shows up as stale instead of
    // passing for empty.
    std::vector<std::string> t(3, "stale");
    ChannelParamTexts(l, &c, t[0], t[1], t[2]);
    return t;
  }

  testsupport::TempHome home;
  TBasicLogger logger{nullptr, 1, false};
};

// A tab follows each column, the last one included, which is how the line under test ends as well.
std::string Tabbed(const std::vector<std::string>& columns) {
  std::string line;
  for (const auto& c : columns) line += c + "\t";
  return line;
}

struct ParamCase {
  const char* what;
  std::int32_t typ, subTyp, mode, p1, p2, p3;
  std::vector<std::string> texts;
};

TEST_F(ChannelTextsFixture, ParameterTextsByTypeValue) {
  Ch(1).Data.Name.Name = "Speed";
  Ch(0).Data.Name.Name = "First";
  // CAN rows: 0x12345 cut to 11 bits is 345. The low byte of P2 is divided by 8 (0x10 gives 2),
  // the high byte is shown as it is, and 0 there shows as 1. The full 29 bits need 0x800 in both
  // sub-type and mode; otherwise 0x1ABC becomes 2BC. 0x800 cut to 11 bits is 0, hence the dashes.
  const std::vector<ParamCase> cases = {
      {"digital", 1, 0, 0, 3, -7, 9, {"3", "-7", ""}},
      {"analog 5 V below 16", 2, 0, 0, 15, 12, 5, {"5 V", "12", ""}},
      {"analog 10 V from 16", 2, 0, 0, 16, 12, 5, {"10 V", "12", ""}},
      {"analog 10 V below 48", 2, 0, 0, 47, 12, 5, {"10 V", "12", ""}},
      {"analog 20 V from 48", 2, 0, 0, 48, 12, 5, {"20 V", "12", ""}},
      {"analog with sub-kind", 2, 0x100, 0, 7, 125, 0x1234, {"7", "  12,5", "52"}},
      {"CAN in, 11 bits", 4, 0, 0, 0x12345, 0x0318, 0, {"345", "3", "3"}},
      {"CAN out, 29 bits", 8, 0x800, 0x800, static_cast<std::int32_t>(0xF2345678), 0x0007, 0, {"12345678", "0", "1"}},
      {"29 bits offered, not chosen", 4, 0x800, 0, 0x1ABC, 0x0810, 0, {"2BC", "2", "8"}},
      {"29 bits chosen, not offered", 4, 0, 0x800, 0x1ABC, 0x0810, 0, {"2BC", "2", "8"}},
      {"CAN identifier 0", 4, 0, 0, 0x800, 0x0810, 0, {" - ", "-", "-"}},
      {"counter with reference", 16, 0, 0, 4, 4, 0x10001, {"", "", "65537 Speed"}},
      {"counter beyond the list", 16, 0, 0, 4, 4, 9, {"", "", "9"}},
      {"event", 32, 0, 0, 9, 8, 7, {"9", "", ""}},
      {"output", 64, 0, 0, 9, 4, 0, {"", "4", "0 First"}},
      {"calc", 256, 0, 0, 1, 2, 3, {"1", "2", "3"}},
      {"memory in hex", 1024, 0, 0, 255, -1, 0, {"FF", "FFFFFFFF", "0"}},
      {"two type bits", 3, 0, 0, 1, 2, 3, {"", "", ""}},
      {"comparison beyond the list", 2048, 0, 0, 1, 2, 9, {"", "", ""}},
  };
  // All rows use channel 3, and each sets all six values, so nothing carries over. Channels 0 and
  // 1 serve as references: a counter's P3 of 0x10001 is printed in full as 65537, but its low word
  // 1 finds Speed.
  for (const auto& c : cases) {
    T_Channel& ch = Ch(3);
    ch.Data.Status.Typ = c.typ;
    ch.Data.Status.SubTyp = c.subTyp;
    ch.Data.Status.Mode = c.mode;
    ch.Data.Params.P1 = c.p1;
    ch.Data.Params.P2 = c.p2;
    ch.Data.Params.P3 = c.p3;
    EXPECT_EQ(Params(ch, &logger), c.texts) << c.what;
  }
}

TEST_F(ChannelTextsFixture, ComparisonNamesItsReferenceChannelAndShowsItsValue) {
  T_Channel& ref = Ch(1);
  ref.Data.Name.Name = "Rpm";
  ref.Data.Calc.Calibration = {2, 0, 0, 1};  // physical = 2 * digits
  ref.Data.Format.Format = {1, 6};           // "####.#"
  T_Channel& cmp = Ch(3);
  cmp.Data.Status.Typ = 2048;
  cmp.Data.Params.P3 = 0x50001;  // the high word is not part of the index
  cmp.Data.Params.P2 = 0x10064;  // 100 digits: the high word is dropped
  // The seventh entry is deliberate: 6 is past the last operator and falls back to the first.
  const char* const ops[] = {">", "<", ">=", "<=", "=", "AND", ">"};
  for (int i = 0; i < 7; ++i) {
    cmp.Data.Params.P1 = 0x80 | i;  // bit 7 is not part of the comparison
    // 100 digits times 2 give 200, printed in six places as the reference channel's format asks,
    // not the comparison's own. The low word of P3 is 1, which is the channel named Rpm.
    EXPECT_EQ(Params(cmp, &logger), (std::vector<std::string>{ops[i], " 200,0", "Rpm"})) << i;
  }
  // Without a logger there is no channel list to look the reference up in, so even the operator is
  // left out.
  EXPECT_EQ(Params(cmp, nullptr), (std::vector<std::string>{"", "", ""})) << "no logger, no reference";
}

TEST_F(ChannelTextsFixture, NoChannelGivesNoTexts) {
  EXPECT_EQ((std::vector<std::string>(3, "")), [&] {
    std::vector<std::string> t(3, "stale");
    ChannelParamTexts(&logger, nullptr, t[0], t[1], t[2]);
    return t;
  }());
  std::string line = "stale";
  ChannelToTabText(&logger, {}, nullptr, line);
  EXPECT_EQ(line, "");
}

// Columns 19 to 22 are the channel's physical value texts of its alarm and
// warning digits.
std::vector<std::string> AlarmTexts(const T_Channel& c) {
  // The expected texts come from the program's own conversion, so the tab line tests check that
  // these four stand in the right columns, not that the conversion is right.
  return {GetChannelValueOfDigitsAsString(&c, c.Data.Params.MinAlarm),
          GetChannelValueOfDigitsAsString(&c, c.Data.Params.MaxAlarm),
          GetChannelValueOfDigitsAsString(&c, c.Data.Params.MinWarn),
          GetChannelValueOfDigitsAsString(&c, c.Data.Params.MaxWarn)};
}

TEST_F(ChannelTextsFixture, TabLineOfADigitalChannel) {
  // Only group 0 gets a name. The channel is in groups 0 and 2 (0b101), so the last column reads
  // Engine and then the substitute Group 3, counted from 1.
  testsupport::WriteFile(GetUserSettingsDir() + "Groups.txt", "[GROUPS]\r\n0=Engine\r\n");
  T_Channel& c = Ch(0);
  auto& d = c.Data;
  d.User.ChannelNr = 1;
  d.Name.Name = "Brake";
  d.Status.Typ = 1;
  // A switch shows X when offered here and set in Mode, O when offered but not set, and an
  // underscore when not offered. 0xC0 with mode 0x80 thus gives X, O and an underscore.
  d.Status.SubTyp = 0xC0;  // recording and on switches, no alarm switch
  d.Status.Mode = 0x80;    // recording, not on
  d.Status.Sampling = 10;
  d.Status.Resolution = 1;
  d.Calc.Calibration = {1, 0, 0, 1};
  d.Format.Format = {0, 3};  // "###"; factor and offset "##.##"
  d.Params = {2, 5, 0, 1, 0, 0, 1, false};
  d.Diverse.GrenzeUnten = 0;
  d.Diverse.GrenzeOben = 1;
  d.Diverse.InGruppen = 0b101;
  // Position 9 falls in the second block of eight, so the second identifier of the list is shown,
  // in hex as 200.
  d.User.PosInRARecord = 9;
  std::vector<std::string> cols = {"1",     "Brake", "Digital", "X", "O", "_", "   10", " 1,00", " 0,00", "", "",
                                   "2",     "5",     "",        "-", "200", "1", "1"};
  for (const auto& a : AlarmTexts(c)) cols.push_back(a);
  for (const char* s : {"0", "###", "  0", "  1", "", "0", "", "_", "Engine, Group 3"}) cols.push_back(s);
  // Asserted on the expected list itself, so a column miscounted in the test is told apart from a
  // wrong line.
  ASSERT_EQ(cols.size(), 31u);
  std::string line;
  ChannelToTabText(&logger, {{0x100, 0x200}}, &c, line);
  EXPECT_EQ(line, Tabbed(cols));
}

TEST_F(ChannelTextsFixture, TabLineOfAnAnalogChannelWithItsTable) {
  TLoggerTable table;
  table.Name = "NTC";
  // The channel finds its table by this number, which its TabNr repeats, and not by the place in
  // the list.
  table.Number = 7;
  logger.Setting.TableSetting.push_back(table);
  T_Channel& c = Ch(1);
  auto& d = c.Data;
  d.User.ChannelNr = 2;
  d.Name.Name = "Oil temp";
  d.Name.Dimension = "degC";
  d.Name.Prefix = "k";
  d.Name.SensorInfo = "PT100";
  d.Name.SensorTyp = 12;
  d.Name.SensorSerNum = "SN-1";
  d.Status.Typ = 2;
  d.Status.SubTyp = 0x51;  // table, on and alarm switches
  d.Status.Mode = 0x11;    // table used, alarm on, not on
  d.Status.Sampling = 0.5f;
  // The factor is 4 / 2 = 2 and the offset 10 / 2 = 5, both shown with three decimals.
  d.Calc.Calibration = {4, 10, 0, 2};  // factor 2, offset 5
  d.Format.Format = {1, 5};            // "###.#"; factor and offset "###.###"
  d.Format.TabNr = 7;
  d.Format.Filter = 3;
  d.Params.P1 = 20;
  d.Params.P2 = 3;
  d.Diverse.GrenzeUnten = -5;
  // 1234 is too wide for the picture ###.#, so the column widens to 1234,0, while -5 fits and is
  // padded.
  d.Diverse.GrenzeOben = 1234;
  std::vector<std::string> cols = {"2", "Oil temp", "Analog", "_", "O", "X", "    0,5", "  2,000", "  5,000",
                                   "degC", "k", "10 V", "3", "", "-", " -", "-", "-"};
  for (const auto& a : AlarmTexts(c)) cols.push_back(a);
  for (const char* s : {"3", "###.#", " -5,0", "1234,0", "PT100", "12", "SN-1", "NTC", ""}) cols.push_back(s);
  std::string line;
  ChannelToTabText(&logger, {}, &c, line);
  EXPECT_EQ(line, Tabbed(cols));

  // Takes away the table bit 0x01 and keeps the alarm bit 0x10, so only the table column and the
  // four alarm texts change.
  d.Status.Mode = 0x10;
  ChannelToTabText(&logger, {}, &c, line);
  cols[29] = "O";
  const auto plain = AlarmTexts(c);  // without the table the digits convert by the calibration
  // Columns 19 to 22 counted from 1 are the indexes 18 to 21. They are worked out anew after each
  // change of the channel, since the conversion depends on the table.
  std::copy(plain.begin(), plain.end(), cols.begin() + 18);
  EXPECT_EQ(line, Tabbed(cols)) << "table offered but not used";
  d.Status.Mode = 0x11;
  // The table is switched on again, but no table has number 8. The column then shows an
  // underscore, as if no table were offered.
  d.Format.TabNr = 8;
  ChannelToTabText(&logger, {}, &c, line);
  cols[29] = "_";
  const auto untabled = AlarmTexts(c);
  std::copy(untabled.begin(), untabled.end(), cols.begin() + 18);
  EXPECT_EQ(line, Tabbed(cols)) << "no table with that number";
}

TEST_F(ChannelTextsFixture, TabLineOfACanChannelNamesItsBusAmongCanAndCcpV2) {
  // The serial line comes first in the list, so a bus number taken as a plain list index would
  // name the wrong interface.
  AddInterface(logger.Setting.InterfaceSetting, 2).Name = "RS232";
  AddInterface(logger.Setting.InterfaceSetting, 1).Name = "CAN1";
  AddInterface(logger.Setting.InterfaceSetting, 6).Name = "CCP2";
  T_Channel& c = Ch(2);
  auto& d = c.Data;
  d.User.ChannelNr = 3;
  d.Name.Name = "Torque";
  d.Status.Typ = 4;
  d.Status.Resolution = 16;
  d.Format.Format = {0, 4};
  d.Params.P1 = 0x123;
  d.Params.P2 = 0x0810;
  // Position 17 lies in the third block of eight. The first list has 0x302 there; the second has
  // one entry only and shows a dash.
  d.User.PosInRARecord = 17;
  const TCanIdArray ids = {{0x300, 0x301, 0x302}, {0x7FF}};
  struct BusCase {
    std::int32_t p3;
    const char* port;
  };
  // bus 0 is CAN1, bus 1 the CCP V2 interface; the serial line is no bus
  for (const BusCase& b : {BusCase{0x100, "CAN1"}, BusCase{0x101, "CCP2"}, BusCase{0x102, "-"}, BusCase{0xF, "-"}}) {
    // The bus is taken from the low part of P3: 0x100 means bus 0 and 0x101 bus 1. 0x102 and 0xF
    // ask for buses 2 and 15, which do not exist, and show a dash.
    d.Params.P3 = b.p3;
    std::string line;
    ChannelToTabText(&logger, ids, &c, line);
    std::vector<std::string> cols;
    std::string field;
    // Splits at each tab. Whatever follows the last tab remains in field, which has to be empty at
    // the end.
    for (char ch : line) {
      if (ch == '\t') {
        cols.push_back(field);
        field.clear();
      } else {
        field += ch;
      }
    }
    ASSERT_EQ(cols.size(), 31u);
    EXPECT_TRUE(field.empty()) << "a tab after the last column";
    EXPECT_EQ(cols[2], "Can_In");
    EXPECT_EQ(cols[11], "123");
    EXPECT_EQ(cols[12], "2");
    EXPECT_EQ(cols[13], "8");
    EXPECT_EQ(cols[14], b.port) << b.p3;
    EXPECT_EQ(cols[15], "302/-") << "block 2: the second list is shorter";
    EXPECT_EQ(cols[16], "1");
    EXPECT_EQ(cols[17], "16");
  }
  // The value that named CCP2 above, so the dash can only come from the absent logger. The
  // identifiers are passed separately and still appear.
  d.Params.P3 = 0x101;
  std::string line;
  ChannelToTabText(nullptr, ids, &c, line);
  EXPECT_NE(line.find("\t8\t-\t302/-\t"), std::string::npos) << "no logger: no port";
}

TEST_F(ChannelTextsFixture, TypeTextTakesTheFirstBitInItsOrder) {
  struct TypeCase {
    std::int32_t typ;
    const char* text;
  };
  // Each value with two bits shows which one wins: 0x41 is Output before Digital, 0x6 Analog
  // before Can_In, 0x180 Time before Calc. The parameter texts treat such a type differently and
  // stay empty for 0x3.
  for (const TypeCase& t : {TypeCase{0x41, "Output"}, TypeCase{0x3, "Digital"}, TypeCase{0x6, "Analog"},
                            TypeCase{0xC, "Can_In"}, TypeCase{0x8, "Can_Out"}, TypeCase{0x30, "Count"},
                            TypeCase{0x20, "Event"}, TypeCase{0x180, "Time"}, TypeCase{0x100, "Calc"},
                            TypeCase{0x400, "Mem"}, TypeCase{0x800, "Unknown"}, TypeCase{0x200, "Unknown"}}) {
    Ch(3).Data.Status.Typ = t.typ;
    std::string line;
    ChannelToTabText(&logger, {}, &Ch(3), line);
    // The type is the third column, the text between the second and the third tab.
    const auto first = line.find('\t');
    const auto second = line.find('\t', first + 1);
    const auto third = line.find('\t', second + 1);
    EXPECT_EQ(line.substr(second + 1, third - second - 1), t.text) << t.typ;
  }
}

TEST_F(ChannelTextsFixture, DisplayWithFormatListNamesTheFormat) {
  logger.Setting.LoggerSetting.FormatFunc = "%5.1f,%3d,%x";
  T_Channel& c = Ch(3);
  // Post 1 picks the second entry of the list above, %3d, since words are counted from 1.
  c.Data.Format.Format = {1, 0};  // Pre 0: word Post + 1
  auto column24 = [&] {
    std::string line;
    ChannelToTabText(&logger, {}, &c, line);
    std::size_t pos = 0;
    // Steps past 23 tabs, which leaves pos at the start of column 24. The lambda builds the line
    // anew on each call and so sees the changes made between the checks.
    for (int i = 0; i < 23; ++i) pos = line.find('\t', pos) + 1;
    return line.substr(pos, line.find('\t', pos) - pos);
  };
  // 239 and 240 are the two sides of the limit: the list is used from 240 on, and even then only
  // while Pre is 0.
  logger.Setting.LoggerSetting.Comm.Adresse = 239;
  EXPECT_EQ(column24(), "#.#") << "below 240: the picture";
  logger.Setting.LoggerSetting.Comm.Adresse = 240;
  EXPECT_EQ(column24(), "%3d");
  c.Data.Format.Format = {1, 4};
  EXPECT_EQ(column24(), "##.#") << "Pre set: the picture";
}


}  // namespace ChannelTextsTestFile
