// "Load file and send to device" when the device takes the setting but its
// read-back fails: the user is told the setting was written but not
// confirmed, as after Apply, never that it could not be written (the device
// holds the file's setting).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace LoadAndSendReadBackRoadTestFile {

using testsupport::ProcessEventsUntil;

// The file renames the first channel "Velo". The device refuses the reads
// of its logger part three times once the write is through. The fault:
// the message said the setting could not be written.
TEST(LoadAndSendReadBack, AFailedReadBackSaysNotConfirmedAndTheDeviceHoldsTheFile) {
  testsupport::ProgramWindowOptions options;
  options.Link = testsupport::SimLink::Tcp;
  options.ExtraIni = "[Special]\r\nLoadFileAndSendWanted=1\r\n";
  testsupport::ProgramWindow program(options);
  program.Main().resize(1280, 960);
  ASSERT_TRUE(program.WaitForLogger());
  road::Settle();

  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("300", "4", 0, "Velo");
  const std::string file = program.Home().Path("Velo.LDD");
  testsupport::WriteFile(file, loggersim::WithSumTrailer(s.PartText(0)));

  loggersim::Fault f;
  f.Kind = loggersim::FaultKind::Refuse;
  f.Command = "LR";
  f.Times = 3;
  const int fault = program.Sim().Logger(0).AddFault(f);
  program.Ui().ExpectQuestion(platform::Answer::Yes);
  program.Ui().ExpectPrompt(platform::PromptKind::OpenFile, file);
  program.Ui().ExpectMessage("not confirmed");
  road::ClickPopupItem(program.Main().LoggerTree(), program.Item("Simkart"), "&Load file and send to device");
  ASSERT_TRUE(ProcessEventsUntil([&] { return program.Ui().Pending() == 0; }, 30000)) << "no message";
  road::Settle();
  EXPECT_EQ(program.Sim().Logger(0).FaultHits(fault), 3);
  EXPECT_EQ(program.Sim().Logger(0).Setting().Field("300", "4", 0), "Velo") << "the device took the file";
  const auto history = program.Ui().History();
  ASSERT_FALSE(history.empty());
  EXPECT_NE(history.back().text.find("was written into the device Simkart"), std::string::npos)
      << history.back().text;
  EXPECT_EQ(history.back().text.find("could not be written"), std::string::npos) << history.back().text;
  // Not confirmed: the logger stays marked for Apply.
  EXPECT_TRUE(program.Start().ApplyEnabled);
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace LoadAndSendReadBackRoadTestFile
