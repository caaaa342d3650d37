// DBC files written from a setting: the number forms, the send-message and
// CAN-channel exports as goldens worked out by hand, the port's send list,
// the template and the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editors/interface/DbcExport.h"
#include "settings/ChannelFunctions.h"
#include "tests/support/TempFolder.h"

namespace DbcExportTestFile {


namespace fs = std::filesystem;

// The goldens below begin with these lines, so each test spells out only what an export adds after
// them. The builders get them as their template argument, and the shipped DBC/Empty.DBC is
// compared with them too: a change here needs the same change in that file.
const std::vector<std::string> kTemplate = {"VERSION \"\"", "", "NS_ :", "", "BS_:", "", "BU_:"};

// Takes its argument by value, so the insertion at the front works on a copy.
std::vector<std::string> WithTemplate(std::vector<std::string> lines) {
  lines.insert(lines.begin(), kTemplate.begin(), kTemplate.end());
  return lines;
}

struct NumberCase {
  double value;
  const char* text;
};

class DbcNumber : public testing::TestWithParam<NumberCase> {};

// The value is streamed into the failure message because the parameter's own printout would not
// show it readably.
TEST_P(DbcNumber, HasSevenSignificantDigitsAndItsForm) {
  EXPECT_EQ(DbcNumberText(GetParam().value), GetParam().text) << GetParam().value;
}

// Rounding to seven digits comes before the choice of form: 9999999.5 rounds up to 10000000 and so
// is written 1E7, while 9999999 stays plain. At the small end 0.00001 is the last plain value here
// and 0.000009 already becomes 9E-6. The 0.1f case is slightly more than 0.1 as a double; the
// rounding removes that tail.
INSTANTIATE_TEST_SUITE_P(
    Forms, DbcNumber,
    testing::Values(NumberCase{0, "0"}, NumberCase{1, "1"}, NumberCase{-40, "-40"}, NumberCase{0.125, "0.125"},
                    NumberCase{static_cast<double>(0.1f), "0.1"}, NumberCase{1e-8, "1E-8"},
                    NumberCase{1.5e10, "1.5E10"}, NumberCase{0.00001, "0.00001"}, NumberCase{0.000009, "9E-6"},
                    NumberCase{9999999, "9999999"}, NumberCase{10000000, "1E7"},
                    NumberCase{12345678, "1.234568E7"}, NumberCase{123.456789, "123.4568"},
                    NumberCase{9999999.5, "1E7"}, NumberCase{-2.5e-7, "-2.5E-7"},
                    NumberCase{0.0039215, "0.0039215"}, NumberCase{100, "100"}));

// Names keep letters, digits and underscores, and each other byte becomes one underscore, the
// single byte 0xE4 included. In quoted texts a double quote would end the DBC string early, so it
// becomes a single one; CR, LF and tab each turn into a space, which is why "\r\n" leaves two.
// LowestSetBit gives 0 for an empty mask as well as for a mask with bit 0 set, so a caller has to
// tell these apart itself.
TEST(DbcExportHelpers, NamesBitsAndQuotedTexts) {
  EXPECT_EQ(SanitizeSignalName("Oil temp."), "Oil_temp_");
  EXPECT_EQ(SanitizeSignalName("A-b_9\xE4"), "A_b_9_");
  EXPECT_EQ(BitCount(0x0FF0), 8);
  EXPECT_EQ(BitCount(0xFFFFFFFFu), 32);
  EXPECT_EQ(LowestSetBit(0x0FF0), 4);
  EXPECT_EQ(LowestSetBit(0), 0);
  EXPECT_EQ(DbcQuotedText("a \"b\"\r\nc\td"), "a 'b'  c d");
}

struct ExportableCase {
  int32_t mode, subTyp;
  bool exportable;
};

class Exportable : public testing::TestWithParam<ExportableCase> {};

TEST_P(Exportable, FollowsModeAndSubTypeBits) {
  TLoggerChannel c;
  c.Status.Mode = GetParam().mode;
  c.Status.SubTyp = GetParam().subTyp;
  EXPECT_EQ(IsExportableChannel(c), GetParam().exportable);
}

// With Mode 0, either of the SubTyp bits 0x40 and 0x80 keeps a channel out. Mode 0x40 or 0x80 lets
// it through in spite of them, as 0x40 with 0xC0 shows. The lower SubTyp bits, 0x3F, do not block.
INSTANTIATE_TEST_SUITE_P(Bits, Exportable,
                         testing::Values(ExportableCase{0, 0, true}, ExportableCase{0, 0x40, false},
                                         ExportableCase{0, 0x80, false}, ExportableCase{0x40, 0xC0, true},
                                         ExportableCase{0x80, 0x40, true}, ExportableCase{0x20, 0x3F, true}));

// Each interface kind keeps its identifiers in a different member of its variant, so std::get must
// name the type that belongs to the number given to AddInterface; a mismatch throws
// std::bad_variant_access.
TEST(DbcSendPortOf, EachKindSendsItsOwnList) {
  TIntArray interfaces;
  TInterface& can = AddInterface(interfaces, 1);
  std::get<TCanInterface>(can.Additional).SendIds = {0x100, 0x101};
  TInterface& radio = AddInterface(interfaces, 4);
  std::get<TRadioInterface>(radio.Additional).RadioList3 = {0x200};
  // With this mode the radio port hands out RadioList3 and reports extended identifiers, unlike
  // the CAN port above.
  radio.ModeNew = 0x4;
  TInterface& ccp = AddInterface(interfaces, 6);
  std::get<TCcpVariantInterface>(ccp.Additional).SendIds = {0x300};
  TInterface& serial = AddInterface(interfaces, 2);

  auto p = DbcSendPort(interfaces[0].Data);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->SendIds, (std::vector<int32_t>{0x100, 0x101}));
  EXPECT_FALSE(p->Extended);
  p = DbcSendPort(interfaces[1].Data);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->SendIds, std::vector<int32_t>{0x200});
  EXPECT_TRUE(p->Extended);
  p = DbcSendPort(interfaces[2].Data);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->SendIds, std::vector<int32_t>{0x300});
  // An interface of kind 2 has no send list, which shows as an empty result and not as a port with
  // no identifiers.
  EXPECT_FALSE(DbcSendPort(serial));
}

// A cleared channel with the fields a test names.
T_Channel& Add(T_Channels& channels, const std::string& name) {
  const int i = channels.Count();
  channels.SetLength(i + 1);
  T_Channel& c = *channels.GetObject(i);
  // Clearing comes first, since it could undo the assignments that follow.
  ClearChannel(c, 400);
  c.Data.Name.Name = name;
  // The neutral calibration (1*x + 0) / (0*x + 1), exported as factor 1 and offset 0.
  c.Data.Calc.Calibration = TCalibration{1, 0, 0, 1};
  c.Data.Status.Resolution = 16;
  // A rate of 0 gives no period to work out; the goldens expect a cycle time of 10 for messages
  // whose channels all have it.
  c.Data.Status.Sampling = 0;
  return c;
}

// PosInRARecord counts bytes across all send identifiers, eight to a message: 2 is bit 16 of the
// first, 8 is bit 0 of the second, and 16 falls past the two identifiers and is dropped. Signals
// are gathered by message, so Late stands under 256 although Rpm was added before it. Message 256
// takes its cycle time of 2 from Late, not the 10 or 20 of its other channels. The cycle time
// lines follow the identifiers as text, "1024" before "256", while the BO_ blocks keep the port's
// order.
TEST(SendMessagesDbc, OneBoLinePerMessageCommentsAndCycleTimes) {
  T_Channels channels;
  T_Channel& oil = Add(channels, "Oil temp.");
  oil.Data.Status.Mode = 0x40;
  oil.Data.Status.Sampling = 100;  // 10 ms
  oil.Data.Calc.Calibration = TCalibration{0.1f, -40, 0, 1};
  // Data type 1 is signed and gives the "-" after the byte order; the other channels here get "+".
  oil.Data.Calc.DataType = 1;
  oil.Data.Name.Dimension = "\xB0" "C";
  oil.Data.Name.SensorInfo = "line1\r\nsaid \"hot\"";
  T_Channel& speed = Add(channels, "Speed");
  speed.Data.User.PosInRARecord = 2;
  speed.Data.Status.Sampling = 50;  // 20 ms
  T_Channel& rpm = Add(channels, "Rpm");
  rpm.Data.User.PosInRARecord = 8;  // second send identifier
  T_Channel& late = Add(channels, "Late");
  late.Data.User.PosInRARecord = 4;  // back in the first message
  late.Data.Status.Sampling = 400;   // 2.5 ms: 2, halves to even
  T_Channel& hidden = Add(channels, "NotExported");
  hidden.Data.Status.SubTyp = 0x40;
  T_Channel& beyond = Add(channels, "Beyond");
  beyond.Data.User.PosInRARecord = 16;  // no third identifier

  const TDbcSendPort port{{256, 1024}, false};
  EXPECT_EQ(BuildSendMessagesDbc(channels, port, true, false, kTemplate),
            WithTemplate({"",
                          "BO_ 256 ID0x100: 8 Vector_XXX",
                          " SG_ Oil_temp_ : 0|16@1- (0.1,-40) [0|0] \"\xB0" "C\" Vector_XXX",
                          " SG_ Speed : 16|16@1+ (1,0) [0|0] \"\" Vector_XXX",
                          " SG_ Late : 32|16@1+ (1,0) [0|0] \"\" Vector_XXX",
                          "",
                          "BO_ 1024 ID0x400: 8 Vector_XXX",
                          " SG_ Rpm : 0|16@1+ (1,0) [0|0] \"\" Vector_XXX",
                          "",
                          "",
                          "CM_ SG_ 256 Oil_temp_ \"line1  said 'hot'\";",
                          "",
                          "",
                          "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 0;",
                          "BA_ \"GenMsgCycleTime\" BO_ 1024 10;",
                          "BA_ \"GenMsgCycleTime\" BO_ 256 2;"}));
}

// An extended identifier is written with bit 31 set, 2147483648 + 0x123 = 2147483939, and its name
// has eight hex digits instead of three. With the flags (false, true) the signals are Motorola and
// unselected channels stay out; (true, false) above gave Intel and all exportable ones.
TEST(SendMessagesDbc, OnlySelectedMotorolaAndExtended) {
  T_Channels channels;
  Add(channels, "First");  // not marked
  T_Channel& second = Add(channels, "Second");
  // A Motorola signal starts at the top bit of its first byte, so byte 1 gives 1 * 8 + 7 = 15.
  second.Data.User.PosInRARecord = 1;
  second.Data.Selected = true;
  const TDbcSendPort port{{0x123}, true};
  EXPECT_EQ(BuildSendMessagesDbc(channels, port, false, true, kTemplate),
            WithTemplate({"",
                          "BO_ 2147483939 ID0x00000123: 8 Vector_XXX",
                          " SG_ Second : 15|16@0+ (1,0) [0|0] \"\" Vector_XXX",
                          "",
                          "",
                          "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 0;",
                          "BA_ \"GenMsgCycleTime\" BO_ 2147483939 10;"}));
}

// P2 packs the field: start bit in the low byte, length from bit 8 up, and 0x8000 for Motorola, so
// 0x9008 is 16 Motorola bits from bit 8. Mode 0x100 switches the mask on, which narrows the field
// to its set bits.
TEST(CanChannelsDbc, ByIdentifierWithMasksAndCalibrations) {
  T_Channels channels;
  T_Channel& a = Add(channels, "A");
  a.Data.Status.Typ = ChTypCanIn;
  a.Data.Params.P1 = 256;
  a.Data.Params.P2 = 0x9008;  // Motorola, byte 1, 16 bits
  T_Channel& b = Add(channels, "B");
  b.Data.Status.Typ = ChTypCanOut;
  b.Data.Params.P1 = 100;
  b.Data.Params.P2 = 0x0800;  // Intel, byte 0, 8 bits
  // Marks the identifier as extended: 100 is exported as 2147483648 + 100.
  b.Data.Status.Mode = 0x800;
  T_Channel& c = Add(channels, "C");
  c.Data.Status.Typ = ChTypCanIn;
  c.Data.Params.P1 = 256;
  c.Data.Params.P2 = 0x1000;  // Intel, byte 0, 16 bits
  c.Data.Status.Mode = 0x100;
  // Lowest set bit 4 and eight bits set: the Intel signal moves from 0|16 to 4|8.
  c.Data.Calc.MaskValue = 0x0FF0;
  T_Channel& d = Add(channels, "D");
  d.Data.Status.Typ = ChTypCanIn;
  d.Data.Params.P1 = 256;
  d.Data.Params.P2 = 0x9008;  // Motorola, bytes 1..2; bits 4..11 of the field
  d.Data.Status.Mode = 0x100;
  // Byte 1 holds field bits 15 to 8, so the mask's top bit, 11, is bit 3 of that byte: 8 + 3 = 11
  // is the Motorola start.
  d.Data.Calc.MaskValue = 0x0FF0;
  T_Channel& e = Add(channels, "E");
  e.Data.Status.Typ = ChTypCanIn;
  e.Data.Status.SubTyp = 0x1000;  // float slot: the mask is in O2
  e.Data.Params.P1 = 256;
  e.Data.Params.P2 = 0x2010;  // Intel, byte 2, 32 bits
  e.Data.Status.Mode = 0x100;
  // Lowest set bit 8, added to the field's start at 16, gives 24|8. The MaskValue below differs on
  // purpose: using it would give 16|2.
  e.Data.TempCorrection.O2 = 0xFF00;
  e.Data.Calc.MaskValue = 0x3;
  T_Channel& f = Add(channels, "F");
  f.Data.Status.Typ = ChTypCanIn;
  f.Data.Params.P1 = 256;
  f.Data.Params.P2 = 0x1000;
  // Factor and offset are both divided by the last term: 1 / 2 = 0.5 and 3 / 2 = 1.5.
  f.Data.Calc.Calibration = TCalibration{1, 3, 0.5f, 2};  // D1 is not expressed
  T_Channel& w = Add(channels, "W");
  w.Data.Status.Typ = ChTypCanIn;
  w.Data.Params.P1 = 257;
  w.Data.Params.P2 = 0xA000;  // Motorola, byte 0, 32 bits, the whole field
  w.Data.Status.Mode = 0x100;
  // All 32 bits set, so the mask leaves the field whole at 7|32.
  w.Data.Calc.MaskValue = -1;
  T_Channel& analog = Add(channels, "Analog");
  analog.Data.Status.Typ = ChTypAnalog;
  // A P1 that could pass for an identifier; the channel type alone must keep it out.
  analog.Data.Params.P1 = 5;
  T_Channel& noId = Add(channels, "NoId");
  noId.Data.Status.Typ = ChTypCanIn;

  const auto lines = BuildCanChannelsDbc(channels, false, kTemplate);
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, WithTemplate({"",
                                  "BO_ 2147483748 ID0x00000064: 8 Vector_XXX",
                                  " SG_ B : 0|8@1+ (1,0) [0|0] \"\" Vector_XXX",
                                  "",
                                  "BO_ 256 ID0x100: 8 Vector_XXX",
                                  " SG_ A : 15|16@0+ (1,0) [0|0] \"\" Vector_XXX",
                                  " SG_ C : 4|8@1+ (1,0) [0|0] \"\" Vector_XXX",
                                  " SG_ D : 11|8@0+ (1,0) [0|0] \"\" Vector_XXX",
                                  " SG_ E : 24|8@1+ (1,0) [0|0] \"\" Vector_XXX",
                                  " SG_ F : 0|16@1+ (0.5,1.5) [0|0] \"\" Vector_XXX",
                                  "",
                                  "BO_ 257 ID0x101: 8 Vector_XXX",
                                  " SG_ W : 7|32@0+ (1,0) [0|0] \"\" Vector_XXX",
                                  "",
                                  "",
                                  "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 0;",
                                  "BA_ \"GenMsgCycleTime\" BO_ 2147483748 10;",
                                  "BA_ \"GenMsgCycleTime\" BO_ 256 10;",
                                  "BA_ \"GenMsgCycleTime\" BO_ 257 10;"}));
}

// An export without any usable channel is an empty result, not a file holding only the template.
// The same channel gives nothing while unselected and a result once marked.
TEST(CanChannelsDbc, OnlySelectedAndNone) {
  T_Channels channels;
  T_Channel& a = Add(channels, "A");
  a.Data.Status.Typ = ChTypCanIn;
  a.Data.Params.P1 = 256;
  EXPECT_FALSE(BuildCanChannelsDbc(channels, true, kTemplate));
  a.Data.Selected = true;
  EXPECT_TRUE(BuildCanChannelsDbc(channels, true, kTemplate));
  EXPECT_FALSE(BuildCanChannelsDbc(T_Channels(), false, kTemplate));
  EXPECT_STREQ(kNoCanChannelsForExport, "No CAN channels with valid identifier found for export!");
}

// The program folder's template is found while it is the only one; the system folder's then takes
// precedence as soon as it exists. The path comes back in the spelling found on disk, and a
// trailing slash on the folder is not doubled.
TEST(DbcTemplate, SystemFolderFirstThenProgramFolderWithoutRegardToCase) {
  TempFolder system, program;
  EXPECT_EQ(DbcTemplateFile(system.Path(), program.Path()), "");
  EXPECT_EQ(DbcTemplateMissingText(system.Path()), "File " + system.Path() + "/DBC/Empty.DBC missing! Export not possible!");
  fs::create_directories(program.File("DBC"));
  WriteBytes(program.File("DBC/Empty.DBC"), "VERSION \"\"\r\n");
  EXPECT_EQ(DbcTemplateFile(system.Path(), program.Path()), program.File("DBC/Empty.DBC"));
  fs::create_directories(system.File("dbc"));
  WriteBytes(system.File("dbc/empty.dbc"), "VERSION \"mine\"\r\nBU_:\r\n");
  const std::string found = DbcTemplateFile(system.Path() + "/", program.Path());
  EXPECT_EQ(found, system.File("dbc/empty.dbc"));
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadDbcTemplate(found, lines));
  // The line ends are stripped, and the last CR LF does not add an empty line.
  EXPECT_EQ(lines, (std::vector<std::string>{"VERSION \"mine\"", "BU_:"}));
}

TEST(DbcTemplate, ShippedTemplateIsInTheProgramFolder) {
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadDbcTemplate(std::string(TELVANO_BIN_DIR) + "/DBC/Empty.DBC", lines));
  EXPECT_EQ(lines, kTemplate);
}

TEST(DbcFile, WrittenWithCrLfAndAFailureNamesThePath) {
  TempFolder dir;
  std::string message;
  ASSERT_TRUE(WriteDbcFile(dir.File("Export.dbc"), {"VERSION \"\"", "BU_:"}, message));
  EXPECT_EQ(ReadBytes(dir.File("Export.dbc")), "VERSION \"\"\r\nBU_:\r\n");
  // A folder of that name makes opening the file for writing fail. Only the start of the message
  // is compared, since what follows the colon may differ.
  fs::create_directories(dir.File("folder.dbc"));
  EXPECT_FALSE(WriteDbcFile(dir.File("folder.dbc"), {"x"}, message));
  EXPECT_EQ(message.rfind("Error writing file " + dir.File("folder.dbc") + " :", 0), 0u) << message;
}


}  // namespace DbcExportTestFile
