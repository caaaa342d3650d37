// The two DBC exports of hand-built settings, run as the menu runs them
// (port prompt and file prompt answered by script, the shipped template in
// the program folder): the written files compared whole with texts worked
// out by hand. Motorola and Intel, signed, 29-bit identifiers, names and
// units that need cleaning, cycle times from odd sampling rates.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "editors/channel/CanPortPrompt.h"
#include "editors/channel/DbcExportCommands.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Interface.h"
#include "tests/editors/KeptValue.h"
#include "tests/support/TestSupport.h"

namespace DbcExportGoldenTestFile {

// The shipped template's lines, then the given ones, each ending in CR LF.
std::string FileText(const std::vector<std::string>& lines) {
  std::string text = "VERSION \"\"\r\n\r\nNS_ :\r\n\r\nBS_:\r\n\r\nBU_:\r\n";
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

class ExportGoldenTest : public testing::Test {
 protected:
  // The translator made here names its settings file program-wide.
  editorstest::Kept<std::string> mivoIni_{MivoIniFileName};
  void SetUp() override {
    platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
    testsupport::WriteFile(home.Path("prog/Mivo.ini"), "[All]\r\nLastUser=Supervisor\r\n");
    std::filesystem::create_directories(home.Path("prog/DBC"));
    std::filesystem::copy_file(std::string(TELVANO_BIN_DIR) + "/DBC/Empty.DBC", home.Path("prog/DBC/Empty.DBC"));
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(home.Path("prog/Telvano.Ini"));
    logger.SetLoggerName("Car");
    logger.Setting.ChannelSetting.emplace();
    scope.emplace(ui);
  }
  void TearDown() override {
    scope.reset();
    SetCanPortWindow(nullptr);
    delete ParamHandler;
    ParamHandler = nullptr;
    delete Translator;
    Translator = nullptr;
    platform::SetExecutablePathForTesting("");
  }

  // A cleared channel: 16 bits, calibration 1:1, sampling 0.
  TLoggerChannel& Add(const std::string& name, std::int32_t typ) {
    T_Channels& c = *logger.Setting.ChannelSetting;
    const int i = c.Count();
    c.SetLength(i + 1);
    ClearChannel(*c[i], 400);
    TLoggerChannel& d = c[i]->Data;
    d.Name.Name = name;
    d.Status.Typ = typ;
    d.Status.Resolution = 16;
    d.Status.Sampling = 0;
    d.Calc.Calibration = TCalibration{1, 0, 0, 1};
    return d;
  }

  testsupport::TempHome home;
  TBasicLogger logger{nullptr, 0, false};
  platform::ScriptedUi ui;
  std::optional<platform::ScopedUi> scope;
};

TEST_F(ExportGoldenTest, SendMessagesOfAMotorolaLoggerThroughTheChosenPort) {
  // Ports in the prompt: the CAN, radio and CCP V2 interfaces (the serial
  // one is not a port). The radio sends 29-bit identifiers (mode bit 2).
  TIntArray& interfaces = logger.Setting.InterfaceSetting;
  TInterface& can = AddInterface(interfaces, 1);
  can.Name = "CAN 1";
  std::get<TCanInterface>(can.Additional).SendIds = {0x100};
  AddInterface(interfaces, 2).Name = "Serial";
  TInterface& radio = AddInterface(interfaces, 4);
  radio.Name = "Radio";
  radio.ModeNew = 0x4;
  std::get<TRadioInterface>(radio.Additional).RadioList3 = {0x1ABCDE0, 0x1ABCDE1};
  TInterface& ccp = AddInterface(interfaces, 6);
  ccp.Name = "CCP V2";
  std::get<TCcpVariantInterface>(ccp.Additional).SendIds = {0x300};
  logger.Setting.LoggerSetting.Status.Mode = 0;  // Motorola byte order

  // Record bytes: Oil 0-1, Rpm 2-3, Big 4-5, Gear 13.
  TLoggerChannel& oil = Add("\xD6l-Temp. (\xB0" "C)", ChTypAnalog);
  oil.Status.Mode = 0x40;
  oil.Status.Sampling = 3;  // 333.3 ms: 333
  oil.Calc.Calibration = TCalibration{0.1f, -40, 0, 1};
  oil.Calc.DataType = 1;
  oil.Name.Dimension = "\xB0" "C";
  oil.Name.SensorInfo = "Oil \"sump\"\ttemp";
  TLoggerChannel& gear = Add("Gear", ChTypDigital);
  gear.User.PosInRARecord = 13;  // second identifier, byte 5
  gear.Status.Resolution = 8;
  gear.Status.Sampling = 2000;  // 0.5 ms: 0, halves to even
  TLoggerChannel& skipped = Add("Skipped", ChTypAnalog);
  skipped.Status.SubTyp = 0x80;  // not exported
  skipped.User.PosInRARecord = 6;
  TLoggerChannel& rpm = Add("Rpm", ChTypAnalog);
  rpm.User.PosInRARecord = 2;
  rpm.Status.Sampling = 100;                          // 10 ms
  rpm.Calc.Calibration = TCalibration{1, 0, 5, 4};    // D1 is not expressed
  TLoggerChannel& far = Add("Far", ChTypAnalog);
  far.User.PosInRARecord = 16;  // no third identifier
  TLoggerChannel& big = Add("Big", ChTypAnalog);
  big.User.PosInRARecord = 4;
  big.Calc.Calibration = TCalibration{1.5e10f, 1e-8f, 0, 1};
  big.Name.Dimension = "a\r\nb";

  std::vector<std::string> listed;
  int choose = 1;
  SetCanPortWindow([&](TCanPortPrompt& p) {
    listed = p.Ports;
    p.Selected = choose;
    return true;
  });
  const std::string out = home.Path("out/Radio.dbc");
  std::filesystem::create_directories(home.Path("out"));
  ui.ExpectPrompt(platform::PromptKind::SaveFile, out, "Save exported setting in DBC file");
  ASSERT_TRUE(ExportDbc(logger, false));
  EXPECT_EQ(listed, (std::vector<std::string>{"CAN 1", "Radio", "CCP V2"}));
  // 0x1ABCDE0 + 2^31 = 2175520224. Motorola start bit: byte * 8 + 7.
  EXPECT_EQ(testsupport::ReadFile(out),
            FileText({"",
                      "BO_ 2175520224 ID0x01ABCDE0: 8 Vector_XXX",
                      " SG_ _l_Temp____C_ : 7|16@0- (0.1,-40) [0|0] \"\xB0" "C\" Vector_XXX",
                      " SG_ Rpm : 23|16@0+ (0.25,0) [0|0] \"\" Vector_XXX",
                      " SG_ Big : 39|16@0+ (1.5E10,1E-8) [0|0] \"a  b\" Vector_XXX",
                      "",
                      "BO_ 2175520225 ID0x01ABCDE1: 8 Vector_XXX",
                      " SG_ Gear : 47|8@0+ (1,0) [0|0] \"\" Vector_XXX",
                      "",
                      "",
                      "CM_ SG_ 2175520224 _l_Temp____C_ \"Oil 'sump' temp\";",
                      "",
                      "",
                      "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 0;",
                      "BA_ \"GenMsgCycleTime\" BO_ 2175520224 10;",
                      "BA_ \"GenMsgCycleTime\" BO_ 2175520225 0;"}));

  // The CCP V2 port: its own send list, 11-bit; only record bytes 0-7.
  choose = 2;
  ui.ExpectPrompt(platform::PromptKind::SaveFile, home.Path("out/Ccp.dbc"));
  ASSERT_TRUE(ExportDbc(logger, false));
  EXPECT_EQ(testsupport::ReadFile(home.Path("out/Ccp.dbc")),
            FileText({"",
                      "BO_ 768 ID0x300: 8 Vector_XXX",
                      " SG_ _l_Temp____C_ : 7|16@0- (0.1,-40) [0|0] \"\xB0" "C\" Vector_XXX",
                      " SG_ Rpm : 23|16@0+ (0.25,0) [0|0] \"\" Vector_XXX",
                      " SG_ Big : 39|16@0+ (1.5E10,1E-8) [0|0] \"a  b\" Vector_XXX",
                      "",
                      "",
                      "CM_ SG_ 768 _l_Temp____C_ \"Oil 'sump' temp\";",
                      "",
                      "",
                      "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 0;",
                      "BA_ \"GenMsgCycleTime\" BO_ 768 10;"}));
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(ExportGoldenTest, CanChannelsByIdentifierWithMasksSignsAndExtendedIdentifiers) {
  TLoggerChannel& brake = Add("Brake pressure [bar]", ChTypCanIn);
  brake.Params.P1 = 0x1FFFFFFF;
  brake.Status.Mode = 0x800;                // 29 bits
  brake.Params.P2 = 0x8000 | 12 << 8 | 11;  // Motorola, byte 1, 12 bits
  brake.Calc.DataType = 1;
  brake.Calc.Calibration = TCalibration{0.01f, 0, 0, 1};
  brake.Status.Sampling = 20;  // 50 ms
  brake.Name.Dimension = "bar";
  brake.Name.SensorInfo = "Front \"axle\"\r\n";
  TLoggerChannel& n = Add("n", ChTypCanOut);
  n.Params.P1 = 0x7FF;
  n.Params.P2 = 0x0800 | 56;  // Intel, byte 7, 8 bits
  n.Status.Sampling = 1000;   // 1 ms
  TLoggerChannel& negative = Add("Neg", ChTypCanIn);
  negative.Params.P1 = -5;  // collected, sorted first, never written
  negative.Params.P2 = 0x1000;
  TLoggerChannel& moto = Add("Mask motorola", ChTypCanIn);
  moto.Params.P1 = 0x7FF;
  moto.Params.P2 = 0x8000 | 16 << 8 | 16;  // Motorola, bytes 2-3
  moto.Status.Mode = 0x100;
  moto.Calc.MaskValue = 0x03F0;  // bits 4..9 of the big-endian word
  TLoggerChannel& slot = Add("Float slot", ChTypCanIn);
  slot.Status.SubTyp = 0x1000;
  slot.Params.P1 = 0x7FF;
  slot.Params.P2 = 0x2000;  // Intel, bytes 0-3
  slot.Status.Mode = 0x100;
  slot.TempCorrection.M1 = 0;
  slot.TempCorrection.O1 = 0;
  slot.TempCorrection.O2 = 0x00FFFF00;  // the mask such slots hold
  slot.Calc.MaskValue = 0x1;
  TLoggerChannel& off = Add("Off", ChTypCanIn);
  off.Params.P1 = 0;
  TLoggerChannel& a2 = Add("A2", ChTypCanIn);
  a2.Params.P1 = 0x100;
  a2.Params.P2 = 0x1000;
  a2.Calc.Calibration = TCalibration{2, 5, 0, 0};  // D2 0: M1 and M2 as they are

  const std::string out = home.Path("Inputs.dbc");
  ui.ExpectPrompt(platform::PromptKind::SaveFile, out);
  ASSERT_TRUE(ExportCanChannelsDbc(logger, false));
  // 0x1FFFFFFF + 2^31 = 2684354559. The Motorola mask: its top bit 9 is
  // bit 1 of byte 2, DBC bit 17; the float slot's mask 0x00FFFF00 starts
  // at bit 8. Cycle lines sorted as text: 2047, 256, 2684354559.
  EXPECT_EQ(testsupport::ReadFile(out),
            FileText({"",
                      "BO_ 256 ID0x100: 8 Vector_XXX",
                      " SG_ A2 : 0|16@1+ (2,5) [0|0] \"\" Vector_XXX",
                      "",
                      "BO_ 2047 ID0x7FF: 8 Vector_XXX",
                      " SG_ n : 56|8@1+ (1,0) [0|0] \"\" Vector_XXX",
                      " SG_ Mask_motorola : 17|6@0+ (1,0) [0|0] \"\" Vector_XXX",
                      " SG_ Float_slot : 8|16@1+ (1,0) [0|0] \"\" Vector_XXX",
                      "",
                      "BO_ 2684354559 ID0x1FFFFFFF: 8 Vector_XXX",
                      " SG_ Brake_pressure__bar_ : 15|12@0- (0.01,0) [0|0] \"bar\" Vector_XXX",
                      "",
                      "",
                      "CM_ SG_ 2684354559 Brake_pressure__bar_ \"Front 'axle'  \";",
                      "",
                      "",
                      "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 0;",
                      "BA_ \"GenMsgCycleTime\" BO_ 2047 1;",
                      "BA_ \"GenMsgCycleTime\" BO_ 256 10;",
                      "BA_ \"GenMsgCycleTime\" BO_ 2684354559 50;"}));

  // Only the marked ones: the extended message alone.
  brake.Selected = true;
  ui.ExpectPrompt(platform::PromptKind::SaveFile, home.Path("Marked.dbc"));
  ASSERT_TRUE(ExportCanChannelsDbc(logger, true));
  EXPECT_EQ(testsupport::ReadFile(home.Path("Marked.dbc")),
            FileText({"",
                      "BO_ 2684354559 ID0x1FFFFFFF: 8 Vector_XXX",
                      " SG_ Brake_pressure__bar_ : 15|12@0- (0.01,0) [0|0] \"bar\" Vector_XXX",
                      "",
                      "",
                      "CM_ SG_ 2684354559 Brake_pressure__bar_ \"Front 'axle'  \";",
                      "",
                      "",
                      "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 0;",
                      "BA_ \"GenMsgCycleTime\" BO_ 2684354559 50;"}));
  EXPECT_TRUE(ui.Unexpected().empty());
}

}  // namespace DbcExportGoldenTestFile
