// The channel editor reads its form texts by number from the shipped
// language file: the channel-setting window's own ("fChannelSetting") and
// the main window's, whose section is named after its class TfMarvekMain
// without the "T".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelSettModel.h"
#include "editors/channel/IniFieldSheet.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/Setting.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/editors/KeptValue.h"
#include "tests/support/TestSupport.h"

namespace ChannelFormTextsTestFile {

// Checks that captions of the channel editor's model come from the shipped language file. SetUp
// lays out a program folder in a temporary home, then creates the global translator and parameter
// handler and initialises the model; TearDown takes these globals down again. Add appends a
// channel of a given type to the logger, and SetData then makes the model choose the captions that
// fit this channel.
struct FormTextsFixture : ::testing::Test {
  testsupport::TempHome home;
  TestSettingsServices services;
  TBasicLogger logger{nullptr, 1, false};
  TChannelSettModel m;

  // The translator made here names its settings file program-wide.
  editorstest::Kept<std::string> mivoIni_{MivoIniFileName};
  void SetUp() override {
    ResetSheetInis();
    // The program path and the files below it must be in place before the translator is created,
    // as it looks for its language file there.
    platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
    std::filesystem::create_directories(home.Path("prog/LANDIR"));
    std::filesystem::copy_file(std::string(TELVANO_FIXTURES) + "/../../app/LANDIR/TelvanoENG.LAN",
                               home.Path("prog/LANDIR/TelvanoENG.LAN"));
    testsupport::WriteFile(home.Path("prog/Mivo.ini"), "[All]\r\nLastUser=Supervisor\r\n");
    Translator = new TTranslator("Telvano");
    ParamHandler = new TParamHandler(home.Path("prog/Telvano.Ini"));
    // Add dereferences the logger's channel list, so an empty one has to exist first.
    logger.Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
    logger.Setting.LoggerSetting.SamplingRate = 1000;
    logger.Setting.LoggerSetting.Comm.Adresse = 1;
    // Empty callbacks stand in for message boxes and posted errors, so the model runs without a
    // window.
    m.ShowMessage = [](const std::string&) {};
    m.PostCalcError = [] {};
    m.Init();
  }
  // The globals are set to null after deletion, so that later tests in the same program do not
  // meet dangling pointers.
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    delete Translator;
    Translator = nullptr;
    platform::SetExecutablePathForTesting("");
    ResetSheetInis();
  }
  // Grows the list by one and returns the new last channel. The test finishes with each returned
  // reference before it adds the next channel.
  T_Channel& Add(std::int32_t typ, std::int32_t sub, std::int32_t mode) {
    T_Channels& chs = *logger.Channels();
    chs.SetLength(chs.Count() + 1);
    T_Channel& c = *chs.GetObject(chs.Count() - 1);
    // Clearing comes first, so that the values set below have the last word.
    ClearChannel(c, 1000);
    c.Data.Status.Typ = typ;
    c.Data.Status.SubTyp = sub;
    c.Data.Status.Mode = mode;
    c.Data.Status.Resolution = 16;
    c.Data.Calc.Calibration = {1, 0, 0, 1};
    // Derives the multiplier and divisor from the calibration, so it must follow the assignment
    // above; {1, 0, 0, 1} leaves digits unscaled.
    CalibrationToMultiDivi(c.Data, false);
    c.Data.Name.Name = "ch";
    c.Data.Name.Dimension = "km/h";
    return c;
  }
};

TEST_F(FormTextsFixture, TheFixpointAndCalculatedMultiplexCaptionsComeFromTheLanguageFile) {
  // Stops at once if the language file was not found, since the caption checks would then say
  // nothing about its contents.
  ASSERT_TRUE(Translator->HasLanguageFile());
  T_Channel& can = Add(ChTypCanIn, 0x8002, 0x8000);
  can.Data.FixFormula = {1, 1, 0, 1, 1, 0, true, false};
  m.SetData(&logger, &can, false);
  EXPECT_EQ(m.C("Label69").Caption, "CAN digits");
  // The bracketed unit is not part of the language text; it is the dimension that Add gave the
  // channel.
  EXPECT_EQ(m.C("Label52").Caption, "Physical value [km/h]");
  T_Channel& analog = Add(ChTypAnalog, 0x8002, 0x8000);
  analog.Data.FixFormula = {1, 1, 0, 1, 1, 0, true, false};
  // The same model is given a second channel. Label69 must change from "CAN digits" to "Digits",
  // so the caption follows the channel and is not fixed at Init.
  m.SetData(&logger, &analog, false);
  EXPECT_EQ(m.C("Label69").Caption, "Digits");
  EXPECT_EQ(m.C("RuleButton").Caption, "&Rule of three");
  // The main window's section.
  T_Channel& calc = Add(ChTypCalc, 0x400, 0x400);
  m.SetData(&logger, &calc, false);
  m.SetCalcMuxGroup();
  EXPECT_EQ(m.C("TempCompSheet").Caption, "Multiplex message");
  EXPECT_EQ(m.C("CalcMuxGroup").Caption, "Message 0x000");
}

}  // namespace ChannelFormTextsTestFile
