// The four DBC exports with their prompts answered by script.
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

namespace DbcExportCommandsTestFile {

// Runs the DBC export commands with the file prompt answered by script and searches the written
// text for the expected lines. Each test gets its own program folder with settings file and
// template, fresh Translator and ParamHandler globals, and a logger with one CAN input, one other
// channel and one CAN interface. ExportCanChannelsDbc writes CAN channels under their own
// identifiers, while ExportDbc places channels by record position under the identifiers of the
// port's send list.
class ExportCommandTest : public testing::Test {
 protected:
  // The translator made here names its settings file program-wide.
  editorstest::Kept<std::string> mivoIni_{MivoIniFileName};
  void SetUp() override {
    platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
    testsupport::WriteFile(home.Path("prog/Mivo.ini"), "[All]\r\nLastUser=Supervisor\r\n");
    // The template is found in this spelling and also as DBC/Empty.DBC, used further down, so the
    // lookup does not depend on case.
    testsupport::WriteFile(home.Path("prog/dbc/empty.dbc"), "VERSION \"\"\r\n");
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(home.Path("prog/Telvano.Ini"));
    logger.SetLoggerName("Car");
    T_Channels& c = logger.Setting.ChannelSetting.emplace();
    c.SetLength(2);
    for (int i = 0; i < 2; ++i) {
      TLoggerChannel& d = c[i]->Data;
      d.Status.Typ = i == 0 ? ChTypCanIn : 1;
      d.Status.Mode = 0xC0;
      d.Name.Name = i == 0 ? "Speed" : "Volt";
      d.Params.P1 = 0x100;
      // Intel, 16 bits from bit 0, which the export writes as 0|16@1+.
      d.Params.P2 = 0x1000;
      d.User.PosInRARecord = i * 2;
      d.Calc.Calibration.M1 = 1;
    }
    TInterface& can = AddInterface(logger.Setting.InterfaceSetting, 1);
    can.Name = "CAN 1";
    std::get<TCanInterface>(can.Additional).SendIds = {0x300};
    scope.emplace(ui);
  }
  void TearDown() override {
    // Ends the scripted prompts before the globals go. Those are set to null after deletion, since
    // they outlive the fixture and the next SetUp fills them anew.
    scope.reset();
    SetCanPortWindow(nullptr);
    delete ParamHandler;
    ParamHandler = nullptr;
    delete Translator;
    Translator = nullptr;
    platform::SetExecutablePathForTesting("");
  }
  testsupport::TempHome home;
  TBasicLogger logger{nullptr, 0, false};
  platform::ScriptedUi ui;
  std::optional<platform::ScopedUi> scope;
};

TEST_F(ExportCommandTest, CanChannelsIntoTheChosenFileAndItsFolderRemembered) {
  const std::string out = home.Path("out/Car.dbc");
  // Also creates the folder, which the export does not do itself, and gives it old content to
  // replace.
  testsupport::WriteFile(out, "old");
  ui.ExpectPrompt(platform::PromptKind::SaveFile, out, "Save exported setting in DBC file");
  ASSERT_TRUE(ExportCanChannelsDbc(logger, false));
  const std::string text = testsupport::ReadFile(out);
  EXPECT_EQ(text.rfind("VERSION \"\"\r\n", 0), 0u);
  // DBC files give the identifier in decimal: 0x100 is 256.
  EXPECT_NE(text.find("BO_ 256 ID0x100: 8 Vector_XXX"), std::string::npos) << text;
  EXPECT_NE(text.find(" SG_ Speed : 0|16@1+"), std::string::npos) << text;
  EXPECT_EQ(GetLastDBCExportPath(), home.Path("out/"));
  // The next prompt starts there with "Export.dbc".
  ui.ExpectPrompt(platform::PromptKind::SaveFile, std::nullopt);
  EXPECT_FALSE(ExportCanChannelsDbc(logger, false));
  EXPECT_EQ(ui.History().back().start, home.Path("out/") + "|Export.dbc");
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(ExportCommandTest, SendMessagesThroughThePortsSendList) {
  const std::string out = home.Path("Send.dbc");
  ui.ExpectPrompt(platform::PromptKind::SaveFile, out);
  ASSERT_TRUE(ExportDbc(logger, false));
  const std::string text = testsupport::ReadFile(out);
  // 768 is 0x300 from the send list, not the 0x100 in the channel's P1. Volt at record byte 2
  // falls into the first block of 8.
  EXPECT_NE(text.find("BO_ 768 ID0x300: 8 Vector_XXX"), std::string::npos) << text;
  EXPECT_NE(text.find(" SG_ Volt :"), std::string::npos) << text;
}

TEST_F(ExportCommandTest, MessagesForMissingTemplateNoChannelsAndWriteFailure) {
  std::filesystem::remove_all(home.Path("prog/dbc"));
  // No file prompt is expected here: the template is checked before the user is asked for a name.
  ui.ExpectMessage("DBC/Empty.DBC missing! Export not possible!");
  EXPECT_FALSE(ExportCanChannelsDbc(logger, false));
  testsupport::WriteFile(home.Path("prog/DBC/Empty.DBC"), "VERSION \"\"\r\n");
  ui.ExpectPrompt(platform::PromptKind::SaveFile, home.Path("x.dbc"));
  ui.ExpectMessage("No CAN channels with valid identifier found for export!");
  // With true only selected channels count, and none is. This shows up after the prompt, yet no
  // file may be created.
  EXPECT_FALSE(ExportCanChannelsDbc(logger, true));
  EXPECT_FALSE(std::filesystem::exists(home.Path("x.dbc")));
  // The folder does not exist, so writing fails after the channels were found.
  ui.ExpectPrompt(platform::PromptKind::SaveFile, home.Path("no/such/folder/x.dbc"));
  ui.ExpectMessage("Error writing file ");
  EXPECT_FALSE(ExportCanChannelsDbc(logger, false));
  EXPECT_TRUE(ui.Unexpected().empty());
}

}  // namespace DbcExportCommandsTestFile
