// Apply when the device takes the setting but its read-back fails: the user
// is told the setting was written but not confirmed, the marks and Apply
// stay, and the next Apply writes and confirms it and clears them. Over TCP
// and a pseudo-terminal. "Load file and send to device" says the same.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <fstream>
#include <string>

#include "editors/channel/ChannelSettFrame.h"
#include "settings/SettingTextWriter.h"
#include "settings/SettingsServices.h"
#include "tests/road/RoadSteps.h"

namespace ApplyReadBackRoadTestFile {

using road::Settle;
using testsupport::ProcessEventsUntil;

class ApplyReadBack : public road::RoadTest {
 protected:
  bool AnyMarked() {
    bool any = false;
    program->Start().Tree.ForEach([&](TTreeNode& n) { any = any || n.Changed; });
    return any;
  }
};

// "X" typed after the first channel's name; the device refuses the reads
// of its logger part once the write is through (three attempts), then
// answers again. The faults: the setting's changed flag was cleared by the
// failed check, so the second Apply sent nothing and left Apply lit; the
// message said the setting could not be written.
TEST_P(ApplyReadBack, AFailedReadBackSaysNotConfirmedAndTheNextApplyCompletes) {
  OpenOn(testsupport::SimkartLogger());
  Click("01 ");
  auto* name = qobject_cast<QLineEdit*>(program->Main().ChannelSettFrame()->Control("NameEdit"));
  road::TypeAtEnd(name, "X");
  ASSERT_TRUE(ProcessEventsUntil([&] { return program->Start().ApplyEnabled; }, 5000));

  loggersim::Fault f;
  f.Kind = loggersim::FaultKind::Refuse;
  f.Command = "LR";
  f.Times = 3;
  f.Skip = 1;  // the memory read of the recording logger before the write
  const int fault = program->Sim().Logger(0).AddFault(f);
  program->Ui().ExpectMessage("not confirmed");
  const int writes = program->Sim().Logger(0).CommandCount("CW");
  road::ClickToolButton(&program->Main(), "ApplyButton");
  ASSERT_TRUE(ProcessEventsUntil([&] { return program->Ui().Pending() == 0; }, 30000)) << "no message";
  Settle();
  EXPECT_EQ(program->Sim().Logger(0).FaultHits(fault), 3);
  EXPECT_GT(program->Sim().Logger(0).CommandCount("CW"), writes);
  EXPECT_EQ(road::DeviceField(*program, "300", "4", 0), "SpeedX") << "the device took the name";
  const auto history = program->Ui().History();
  ASSERT_FALSE(history.empty());
  EXPECT_NE(history.back().text.find("was written into the device Simkart"), std::string::npos)
      << history.back().text;
  EXPECT_EQ(history.back().text.find("could not be written"), std::string::npos) << history.back().text;
  EXPECT_TRUE(program->Start().ApplyEnabled);
  EXPECT_TRUE(program->Main().Action("ApplyButton")->isEnabled());
  EXPECT_TRUE(AnyMarked());
  EXPECT_NE(program->Item("01 SpeedX"), nullptr);

  // The device answers again: Apply writes, confirms and clears the marks.
  const int writesBefore = program->Sim().Logger(0).CommandCount("CW");
  road::Apply(*program);
  EXPECT_GT(program->Sim().Logger(0).CommandCount("CW"), writesBefore) << "the second Apply sent nothing";
  EXPECT_FALSE(program->Main().Action("ApplyButton")->isEnabled());
  EXPECT_FALSE(AnyMarked());
  EXPECT_EQ(road::DeviceField(*program, "300", "4", 0), "SpeedX");
  EXPECT_NE(program->Item("01 SpeedX"), nullptr);
}

// "Load file and send to device" with a file whose first channel is "Velo";
// the device refuses the reads of its logger part once the write is through
// (three attempts). The user is told the setting was written but not
// confirmed, and the device holds "Velo". The fault: the message said the
// setting could not be written (the not-confirmed text was Apply's alone).
// Over TCP only: the road is about the message, not the link.
TEST(LoadFileAndSendReadBack, AFailedReadBackSaysNotConfirmed) {
  testsupport::ProgramWindowOptions options;
  options.ExtraIni = "[Special]\r\nLoadFileAndSendWanted=1\r\n";
  testsupport::ProgramWindow program(options);
  program.Main().resize(1280, 960);
  ASSERT_TRUE(program.WaitForLogger());
  Settle();
  const std::string file = program.Home().Path("Velo.LDD");
  {
    loggersim::SettingStore s;
    s.Load(testsupport::SimkartLogger());
    s.SetField("300", "4", 0, "Velo");
    std::string text = s.PartText(0);
    AppendSettingChecksum(text);
    std::ofstream(file, std::ios::binary) << text;
  }
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));
  Settle();
  loggersim::Fault f;
  f.Kind = loggersim::FaultKind::Refuse;
  f.Command = "LR";
  f.Times = 3;
  const int fault = program.Sim().Logger(0).AddFault(f);
  program.Ui()
      .ExpectQuestion(platform::Answer::Yes, SettingsServices().TranslatorText(1090010))
      .ExpectPrompt(platform::PromptKind::OpenFile, file)
      .ExpectMessage("not confirmed");
  road::ClickPopupItem(program.Main().LoggerTree(), program.Item("Simkart"), "&Load file and send to device");
  const bool asked = ProcessEventsUntil([&] { return program.Ui().Pending() == 0; }, 30000);
  std::string seen;
  for (const auto& h : program.Ui().History()) seen += " | " + h.text;
  ASSERT_TRUE(asked) << "no message; seen:" << seen << "; fault hits " << program.Sim().Logger(0).FaultHits(fault);
  Settle();
  EXPECT_EQ(program.Sim().Logger(0).FaultHits(fault), 3);
  EXPECT_EQ(road::DeviceField(program, "300", "4", 0), "Velo") << "the device took the file";
  const auto history = program.Ui().History();
  ASSERT_FALSE(history.empty());
  EXPECT_NE(history.back().text.find("was written into the device Simkart"), std::string::npos)
      << history.back().text;
  EXPECT_EQ(history.back().text.find("could not be written"), std::string::npos) << history.back().text;
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Links, ApplyReadBack,
                         ::testing::Values(testsupport::SimLink::Tcp, testsupport::SimLink::Pty),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace ApplyReadBackRoadTestFile
