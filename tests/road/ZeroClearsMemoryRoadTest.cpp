// A fixpoint channel zeroed on the device from its channel page: the zero
// makes what the logger recorded before it wrong, so the main window then
// stops the recording and clears the memory by itself ("AA", then "RP"),
// without asking.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

#include "editors/channel/ChannelSettFrame.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace ZeroClearsMemoryRoadTestFile {

using testsupport::SimLink;

std::vector<std::string> CommandsTo(loggersim::LoggerSim& sim, int address) {
  std::vector<std::string> out;
  for (const auto& f : sim.ReceivedFrames())
    if (f.Address == address) out.push_back(f.Command);
  return out;
}

class ZeroClearsMemory : public road::RoadTest {};

// "01 Speed" is a fixpoint channel (SubTyp bit 1, fix formula 1, 1, 0) whose offset the program
// moves (Mode bit 0x04 clear). Analyse page, "&Zero-position", "Zero
// manual": the device then hears "AA" before "RP" at the recording logger's address 0x11. The
// fault: the main window's handler of the clearing request did nothing,
// so the memory kept data recorded with the old zero.
TEST_P(ZeroClearsMemory, AZeroOfAFixpointChannelStopsRecordingAndClearsTheMemory) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetHexField("300", "1", 1, 0x2);
  s.SetField("300", "1", 2, "80");
  s.SetField("300", "9", 0, "1");
  s.SetField("300", "9", 1, "1");
  s.SetField("300", "9", 2, "0");
  OpenOn(s.PartText(0));
  Click("01 ");
  ASSERT_EQ(program->Start().ActivePage, "EinzelKanalSeite");
  QWidget* editor = program->Main().ChannelSettFrame();
  road::ClickTabOf(editor, "AnalyseSeite");
  auto* zero = editor->findChild<QAbstractButton*>("ZeroButton");
  ASSERT_TRUE(road::Usable(zero));
  program->Sim().ClearReceivedFrames();
  // The logger holds no recorded data: no question (an unexpected one
  // fails the road).
  bool shown = false;
  road::WhenShown window(road::Named("fFixZeroSet"), [&](QWidget* w) {
    shown = true;
    road::ClickButton(road::ButtonOf(w, "Zero &manual"));
  });
  road::ClickButton(zero);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return window.Done(); }));
  ASSERT_TRUE(shown);
  // (An Apply of the setting clears the memory as well, without "AA".)
  const auto stoppedThenCleared = [&] {
    const auto c = CommandsTo(program->Sim(), 0x11);
    const auto stop = std::find(c.begin(), c.end(), "AA");
    return stop != c.end() && std::find(stop, c.end(), "RP") != c.end();
  };
  EXPECT_TRUE(testsupport::ProcessEventsUntil(stoppedThenCleared, 20000))
      << "recording was not stopped and the memory cleared after it";
  road::Settle();
}

INSTANTIATE_TEST_SUITE_P(Roads, ZeroClearsMemory, ::testing::Values(SimLink::Tcp),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace ZeroClearsMemoryRoadTestFile
