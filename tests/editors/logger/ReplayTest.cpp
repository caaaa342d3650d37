// The replay buttons against the simulated logger over TCP: each sends the
// "SP" sequence its button stands for and reads the state back.
#include "editors/logger/Replay.h"

#include <gtest/gtest.h>

#include "comm/SuspendStack.h"
#include "platform/UiService.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/TestSettingsServices.h"

#include <memory>
#include <string>
#include <vector>

namespace ReplayTestFile {

// One click on a replay button: the state before it, the frames it should send, and the state of
// the device and of the window afterwards.
struct Row {
  const char* name;
  TReplayButton button;
  bool replayOperation;                // Status.Mode bit 0x400 of the setting shown
  std::pair<int, int> deviceBefore;    // mode, block
  int lastReadMode;                    // State.Mode before the click (Pause uses it)
  std::vector<std::string> sp;         // parameters of the SP frames, "" = the query
  std::pair<int, int> deviceAfter;
  bool reread;
};

class ReplayOnDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts the shared counter at zero, so that the check after each click sees only what the
    // click left behind.
    SetSearchSuspendCount(0);
    setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(4, 16));
    setting.LoggerSetting.Status.SubTyp = 0x400;
    // The simulated logger is built from the text of the setting, so the setting must be complete
    // before this line.
    sim.AddLogger(setfix::Text(setting));
    ds = dsfix::Connect(sim, dsfix::LinkKind::Tcp);
    if (!ds->Comm()->Connected()) ds->Comm()->Connect();
  }
  // Keeps the order of sending and drops other commands, so that reading the settings again does
  // not disturb the comparison.
  std::vector<std::string> SpFrames() {
    std::vector<std::string> out;
    for (const auto& f : sim.ReceivedFrames())
      if (f.Command == "SP") out.push_back(f.HasParam ? f.Param : "");
    return out;
  }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  loggersim::LoggerSim sim;
  TSetting setting;
  // Declared last and so destroyed first, while the simulated logger it is connected to still
  // exists.
  std::unique_ptr<TLDataSourceComm> ds;
};

TEST_F(ReplayOnDevice, EachButtonSendsItsSequence) {
  // Play, Stop, Forward and Back query the device first, whereas Pause goes by the mode last read:
  // 1 sends "2 0", 2 sends "3 0", and 0 sends only a query. Forward from block 4 sends "1 5" and
  // Back from block 3 sends "1 2". At block 0 or when stopped there is nothing to step to, so only
  // the two queries go out.
  const Row rows[] = {
      {"play from stop", TReplayButton::Play, true, {0, 0}, 0, {"", "1 0", ""}, {1, 0}, false},
      {"play after pause", TReplayButton::Play, true, {2, 5}, 2, {"", "3 0", ""}, {3, 0}, false},
      {"play outside replay operation", TReplayButton::Play, false, {0, 0}, 0, {"", "1 0", "1 0", ""}, {1, 0}, true},
      {"pause while playing", TReplayButton::Pause, true, {1, 3}, 1, {"2 0", ""}, {2, 0}, false},
      {"pause while paused", TReplayButton::Pause, true, {2, 3}, 2, {"3 0", ""}, {3, 0}, false},
      {"pause while stopped", TReplayButton::Pause, true, {0, 0}, 0, {""}, {0, 0}, false},
      {"stop", TReplayButton::Stop, true, {1, 3}, 1, {"", "0 0", ""}, {0, 0}, false},
      {"stop outside replay operation", TReplayButton::Stop, false, {1, 3}, 1, {"", "0 0", ""}, {0, 0}, true},
      {"forward", TReplayButton::Forward, true, {1, 4}, 1, {"", "1 5", ""}, {1, 5}, false},
      {"forward while stopped", TReplayButton::Forward, true, {0, 4}, 0, {"", ""}, {0, 4}, false},
      {"back", TReplayButton::Back, true, {2, 3}, 2, {"", "1 2", ""}, {1, 2}, false},
      {"back at block 0", TReplayButton::Back, true, {1, 0}, 1, {"", ""}, {1, 0}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ds->SetReplayMode(setting, r.deviceBefore.first, r.deviceBefore.second);
    // Setting the start state sends frames of its own, which must not count as the button's.
    sim.ClearReceivedFrames();
    // A fresh copy for each row, so the replay bit set for one does not carry over to the next.
    TSetting shown = setting;
    if (r.replayOperation) shown.LoggerSetting.Status.Mode |= kReplayOperationBit;
    TReplayState state{r.lastReadMode, r.deviceBefore.second};
    EXPECT_EQ(RunReplayButton(r.button, *ds, shown, state), r.reread);
    EXPECT_EQ(SpFrames(), r.sp);
    EXPECT_EQ(sim.Logger(0).ReplayMode(), r.deviceAfter);
    EXPECT_EQ(state.Mode, r.deviceAfter.first);
    EXPECT_EQ(state.Block, r.deviceAfter.second);
    // Whatever the click suspended must be resumed by the time it returns, also in the rows where
    // no new mode is sent.
    EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  }
}

TEST(ReplayState, TheButtonShownDown) {
  TLoggerSetting s;
  // Without the replay bit the mode is ignored: mode 1 would otherwise show Play.
  EXPECT_EQ(ReplayDownButton(s, {1, 0}), TReplayDown::Rec);
  s.Status.Mode = kReplayOperationBit;
  EXPECT_EQ(ReplayDownButton(s, {0, 0}), TReplayDown::Stop);
  EXPECT_EQ(ReplayDownButton(s, {1, 0}), TReplayDown::Play);
  EXPECT_EQ(ReplayDownButton(s, {2, 0}), TReplayDown::Pause);
  // Mode 3, which continues after a pause, has no button shown down.
  EXPECT_EQ(ReplayDownButton(s, {3, 0}), TReplayDown::None);
}

}  // namespace ReplayTestFile
