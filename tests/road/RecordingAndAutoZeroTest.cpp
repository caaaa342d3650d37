// The toolbar's recording and auto-zero buttons with a channel group of the
// logger selected (its channel grid shown), against the simulated logger
// over TCP and a pseudo-terminal: what the device receives, worked out by
// hand from the device commands: "Stop recording" sends AA to the logger's
// address and the device stops, "Start recording" sends AE and it records;
// "Auto zero" sends PZ to every device (address 0, no parameter) and then
// reads back only the channels the device zeroes itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace RecordingAndAutoZeroTestFile {

using testsupport::SimLink;

// The fixture logger with its four channels switched on (Mode bit 0x80);
// channels 2 and 4 are zeroed by the device itself (Mode bit 0x04).
std::string LoggerWithAutoZeroChannels() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  for (const char* channel : {"300", "302"}) s.SetField(channel, "1", 2, "80");
  for (const char* channel : {"301", "303"}) s.SetField(channel, "1", 2, "84");
  return s.PartText(0);
}

// A frame as the device heard it: address, command, parameter.
struct Heard {
  int address;
  std::string command;
  std::string param;
  bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& h, std::ostream* os) { *os << h.address << " " << h.command << " \"" << h.param << "\""; }

class RecordingAndAutoZero : public ::testing::TestWithParam<SimLink> {
 protected:
  void SetUp() override {
    testsupport::ProgramWindowOptions options;
    options.Link = GetParam();
    options.Loggers = {LoggerWithAutoZeroChannels()};
    program = std::make_unique<testsupport::ProgramWindow>(options);
    ASSERT_TRUE(program->WaitForLogger());
    // The logger's group of digital channels (its four channels): the
    // group's grid is shown.
    QTreeWidgetItem* group = program->Item("Digital");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->childCount(), 4);
    road::ClickItem(program->Main().LoggerTree(), group);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ActivePage == "KanalGruppenSeite"; }));
    program->Sim().ClearReceivedFrames();
  }

  // The toolbar button, reached as the user reaches it.
  void Press(const char* button) {
    road::ShowToolButton(&program->Main(), button);
    road::ClickToolButton(&program->Main(), button);
  }

  // The frames of these commands the device heard, in order.
  std::vector<Heard> HeardOf(const std::vector<std::string>& commands) {
    std::vector<Heard> out;
    for (const auto& f : program->Sim().ReceivedFrames())
      if (std::find(commands.begin(), commands.end(), f.Command) != commands.end())
        out.push_back({f.Address, f.Command, f.Param});
    return out;
  }

  std::unique_ptr<testsupport::ProgramWindow> program;
};

// The device records when it is found; the user stops it, then starts it
// again.
TEST_P(RecordingAndAutoZero, StopAndStartRecordingReachTheLogger) {
  loggersim::SimLogger& device = program->Sim().Logger(0);
  ASSERT_TRUE(device.Recording());
  Press("StopRecButton");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !device.Recording(); }, 10000));
  EXPECT_EQ(HeardOf({"AE", "AA"}), (std::vector<Heard>{{17, "AA", ""}}));

  Press("StartRecButton");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return device.Recording(); }, 10000));
  EXPECT_EQ(HeardOf({"AE", "AA"}), (std::vector<Heard>{{17, "AA", ""}, {17, "AE", ""}}));
  EXPECT_EQ(program->Start().ActivePage, "KanalGruppenSeite");
  EXPECT_EQ(program->Unexpected(), "");
}

// The channel read back after the zeroing is the device's section of that
// channel: positions 1 and 3 ("02 Rpm" and channel 4).
TEST_P(RecordingAndAutoZero, AutoZeroAsksEveryDeviceAndReadsBackTheZeroedChannels) {
  Press("AutoZeroButton");
  const std::vector<Heard> expected{{0, "PZ", ""}, {17, "CR", "1"}, {17, "CR", "3"}};
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return HeardOf({"PZ", "CR"}).size() >= expected.size(); }, 20000));
  testsupport::ProcessEventsUntil([] { return false; }, 200);
  EXPECT_EQ(HeardOf({"PZ", "CR"}), expected);
  EXPECT_EQ(program->Sim().Logger(0).ZeroRequests(), (std::vector<std::string>{""}));
  EXPECT_FALSE(program->Start().ApplyEnabled) << "reading the zeroed channels back is no change";
  EXPECT_EQ(program->Start().ActivePage, "KanalGruppenSeite");
  EXPECT_EQ(program->Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, RecordingAndAutoZero, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace RecordingAndAutoZeroTestFile
