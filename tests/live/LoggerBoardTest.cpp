// The logger side of the dashboard against the simulated logger over TCP
// loopback and a pseudo-terminal: exactly the shown channels are requested,
// a channel stays while any instrument shows it, values reach the cache,
// silence restarts the transmission, the toolbar commands reach the device,
// and closing puts the transmit list and the channels back.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "comm/BasicLogger.h"
#include "frame/ParamHandler.h"
#include "live/LoggerBoard.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/LinkGuards.h"
#include "tests/live/StateGuards.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace LoggerBoardTestFile {


// Stands in for the program's services and keeps two figures: pushes only grows and shows that a
// search suspend was asked for at all, while depth goes up and down and is back at 0 once each
// push has had its pop.
struct CountingServices : TSettingsServices {
  void PushSearchSuspend() override { ++pushes, ++depth; }
  void PopSearchSuspend() override { --depth; }
  int pushes = 0, depth = 0;
};

// Polls pred every 5 ms and returns at the first true; the default of 5000 gives up to 1000 tries.
// The check after the loop catches a change during the last sleep, and is the only one made when
// ms is below 5.
template <class F>
bool WaitFor(F pred, int ms = 5000) {
  for (int i = 0; i < ms / 5; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pred();
}

// Links a real logger object to the simulated device. Member order matters: logger_ works through
// the raw pointer from ds_, so it is declared later and destroyed first, and ds_ in turn goes
// before sim_.
class LoggerBoardLink : public ::testing::TestWithParam<dsfix::LinkKind> {
 protected:
  void SetUp() override {
    // Saved before anything that can fail, since TearDown also runs after a failed assertion in
    // SetUp and needs it.
    previous_ = &SettingsServices();
    SetSettingsServices(&services_);
    TSetting s = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(24, 16));
    sim_.AddLogger(setfix::Text(s));
    ds_ = dsfix::Connect(sim_, GetParam());
    logger_ = std::make_unique<TBasicLogger>(ds_.get(), 0x11, true);
    ASSERT_EQ(logger_->Connected(), TConnected::Via_Comm);
    // The channels as the program holds them after reading them.
    logger_->Setting = s;
    // Set after the assignment, so that the setting points to this logger whatever s carried.
    logger_->Setting.PointerToLogger = logger_.get();
    logger_->Setting.ChannelSetting->UpdateRaPositions();
    // Read before a board exists: this is the list that Close has to bring back.
    initial_ = sim_.Logger(0).TransmitList();
    ASSERT_EQ(logger_->Setting.ChannelSetting->Count(), 24);
    ASSERT_EQ(Ch(20)->Data.User.ChannelNr, 20);
  }
  // services_ dies with the fixture, so the global pointer must leave it first.
  void TearDown() override { SetSettingsServices(previous_); }
  // Channel numbers start at 1, list positions at 0: channel 20 is object 19.
  T_Channel* Ch(int nr) { return logger_->Setting.ChannelSetting->GetObject(nr - 1); }
  // As a set, the list compares without regard to order or repeats.
  std::set<std::uint8_t> Sent() {
    const auto l = sim_.Logger(0).TransmitList();
    return {l.begin(), l.end()};
  }

  testsupport::TempHome home_;
  stateguard::LinkDefaults defaults_;
  CountingServices services_;
  TSettingsServices* previous_ = nullptr;
  loggersim::LoggerSim sim_;
  std::unique_ptr<TLDataSourceComm> ds_;
  std::unique_ptr<TBasicLogger> logger_;
  std::vector<std::uint8_t> initial_;
};

TEST_P(LoggerBoardLink, RequestsExactlyTheShownChannelsWhileAnyInstrumentShowsThem) {
  TLoggerBoard board(logger_.get(), false, {});
  EXPECT_FALSE(board.Running());
  // 16-bit channels: channel n at byte 2(n − 1) of the record, in the
  // 16-byte record starting there rounded down: 3 → 0x00, 12 → 0x10, 20 → 0x20.
  board.ChannelAdded(Ch(3));
  // Channel 12 starts at byte 22, rounded down to 16 = 0x10; channel 20 starts at byte 38, rounded
  // down to 32 = 0x20.
  board.ChannelAdded(Ch(12));
  board.ChannelAdded(Ch(20));
  board.ChannelAdded(Ch(20));  // a second instrument on channel 20
  // Counted after the additions, so the one further TL belongs to Start, which sends the whole
  // list in a single command.
  const int tl = sim_.Logger(0).CommandCount("TL");
  const int pushes = services_.pushes;
  board.Start();
  EXPECT_TRUE(board.Running());
  EXPECT_EQ(sim_.Logger(0).CommandCount("TL"), tl + 1);
  EXPECT_EQ(Sent(), (std::set<std::uint8_t>{0x00, 0x10, 0x20}));
  EXPECT_TRUE(WaitFor([&] { return sim_.Logger(0).Streaming(); }));
  EXPECT_GT(services_.pushes, pushes);
  // Together with the grown push count, this shows that Start suspended the search and released it
  // again before returning.
  EXPECT_EQ(services_.depth, 0);
  // Values reach the cache through the channels' callbacks.
  sim_.Logger(0).SetSignal([](int, std::uint64_t) { return 1234u; });
  float v = 0;
  // Cache slots count from 0, so channel 12 is slot 11. Both the raw value and the slot must have
  // arrived; v != 0 rejects a slot not yet filled.
  ASSERT_TRUE(WaitFor([&] { return Ch(12)->Value() == 1234u && board.Values().Read(11, v) && v != 0; }));
  // The cache holds the physical value as a float, not the raw 1234.
  EXPECT_FLOAT_EQ(v, static_cast<float>(GetChannelValue(Ch(12))));
  // One of the two instruments on channel 20 goes: it stays requested.
  board.Stop();
  // Checked without WaitFor, unlike the start: the device must already be quiet when Stop returns.
  EXPECT_FALSE(sim_.Logger(0).Streaming());
  EXPECT_TRUE(board.ChannelRemoved(Ch(20)));
  board.Start();
  EXPECT_EQ(Sent(), (std::set<std::uint8_t>{0x00, 0x10, 0x20}));
  // The second one goes: channel 20 leaves.
  board.Stop();
  board.ChannelRemoved(Ch(20));
  board.Start();
  EXPECT_EQ(Sent(), (std::set<std::uint8_t>{0x00, 0x10}));
  EXPECT_FALSE(board.ChannelRemoved(nullptr));
  // Closing restores the default list and leaves the device quiet.
  board.Close();
  EXPECT_FALSE(sim_.Logger(0).Streaming());
  // Compares the vectors themselves, so order and repeats count here, unlike with Sent().
  EXPECT_EQ(sim_.Logger(0).TransmitList(), initial_);
  EXPECT_EQ(services_.depth, 0);
}

TEST_P(LoggerBoardLink, SilenceRestartsTheTransmissionWithOneLogLine) {
  LogCapture log;
  TLoggerBoard board(logger_.get(), false, {});
  board.NoData();  // ignored while stopped
  board.ChannelAdded(Ch(5));
  board.Start();
  // Taken after Start, so the one TL expected below is the restart's own.
  const int tl = sim_.Logger(0).CommandCount("TL");
  board.NoData();
  EXPECT_TRUE(board.Running());
  EXPECT_TRUE(WaitFor([&] { return sim_.Logger(0).Streaming(); }));
  EXPECT_EQ(sim_.Logger(0).CommandCount("TL"), tl + 1);
  board.NoData();
  board.Close();
  // Three NoData calls but two lines: the one made before Start logs nothing.
  EXPECT_EQ(dsfix::LinesWith(log, "Logger Live stoped sending channeldata! Tried to restart it.").size(), 2u);
}

TEST_P(LoggerBoardLink, RecordingAndEmptyingRestartTheBoard) {
  // Both rounds share one logger, so each ends with Close and RestoreChannels before the next
  // board is built.
  for (bool kit : {false, true}) {
    TLoggerBoard board(logger_.get(), kit, {});
    board.ChannelAdded(Ch(5));
    board.Start();
    board.StartRecording();
    EXPECT_TRUE(sim_.Logger(0).Recording());
    EXPECT_TRUE(board.Running());
    EXPECT_TRUE(WaitFor([&] { return sim_.Logger(0).Streaming(); }));
    board.StopRecording();
    EXPECT_FALSE(sim_.Logger(0).Recording());
    // Recording runs again so that EmptyLogger has something to end.
    board.StartRecording();
    const int aa = sim_.Logger(0).CommandCount("AA"), rp = sim_.Logger(0).CommandCount("RP");
    const int resets = sim_.Logger(0).Counters().Resets;
    board.EmptyLogger();
    EXPECT_FALSE(sim_.Logger(0).Recording());
    EXPECT_EQ(sim_.Logger(0).CommandCount("AA"), aa + 1);
    EXPECT_EQ(sim_.Logger(0).CommandCount("RP"), rp + 1);
    // Only a board built with kit set resets the device, and does so once.
    EXPECT_EQ(sim_.Logger(0).Counters().Resets, resets + (kit ? 1 : 0)) << kit;
    EXPECT_TRUE(board.Running());
    // A stopped board stays stopped.
    board.Stop();
    board.StartRecording();
    EXPECT_FALSE(board.Running());
    EXPECT_FALSE(sim_.Logger(0).Streaming());
    board.Close();
    board.RestoreChannels();
    EXPECT_EQ(services_.depth, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Links, LoggerBoardLink, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);

TEST(LoggerBoardFilter, ToggleStoresTheSwitch) {
  testsupport::TempHome home;
  stateguard::ScopedProgramSettings settings(home.Path("Telvano.Ini"));
  EXPECT_FALSE(GetFilterActive());  // off by default
  EXPECT_TRUE(TLoggerBoard::ToggleFilter());
  // The fallback is the opposite of the expected value here and in the last check, so a key that
  // was never written fails the test.
  EXPECT_TRUE(ParamHandler->IniFile->ReadBool("Appearance", "FilterActive", false));
  EXPECT_FALSE(TLoggerBoard::ToggleFilter());
  EXPECT_FALSE(ParamHandler->IniFile->ReadBool("Appearance", "FilterActive", true));
}

// Runs without a link and never starts the board: merging and the callbacks come with the
// constructor alone.
TEST(LoggerBoardChannels, MergedWhileOpenAndTheSameObjectsAfterwards) {
  TSetting s = setfix::LiveSetting(0x11, 7, 0, std::vector<int>(4, 16));
  TBasicLogger logger(nullptr, 0x11, false);
  logger.Setting = s;
  T_Channels& chs = *logger.Setting.ChannelSetting;
  chs[1]->Data.Name.Name = "SpeedHI";
  chs[2]->Data.Name.Name = "SpeedLO";
  chs.UpdateRaPositions();
  // The pointers prove that the same objects are back, the copied records that their contents are.
  // Both are taken after the renaming, which therefore belongs to the expected state.
  std::vector<const T_Channel*> objects;
  std::vector<TLoggerChannel> records;
  for (int i = 0; i < chs.Count(); ++i) {
    objects.push_back(chs[i]);
    records.push_back(chs[i]->Data);
  }
  const auto ra = chs.RaPosOfChannels;
  {
    TLoggerBoard board(&logger, false, {});
    ASSERT_EQ(board.ChannelNames().size(), 4u);
    const bool intel = logger.IsIntelFormat();
    // The HI and LO channels become one "Speed"; the byte order decides which of the two carries
    // it, and the other shows "-".
    EXPECT_EQ(board.ChannelNames()[1], intel ? "Speed" : "-");
    EXPECT_EQ(board.ChannelNames()[2], intel ? "-" : "Speed");
    EXPECT_EQ(chs[2]->Data.SwapWords, !intel);  // compression 7
    EXPECT_EQ(board.Values().Size(), 4u);
    EXPECT_TRUE(static_cast<bool>(chs[0]->ChannelValueChangedProc()));
    board.Close();
    // The channels outlive the board, so Close has to take its callbacks off them.
    EXPECT_FALSE(static_cast<bool>(chs[0]->ChannelValueChangedProc()));
    board.RestoreChannels();
  }
  for (int i = 0; i < chs.Count(); ++i) {
    EXPECT_EQ(chs[i], objects[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(chs[i]->Data == records[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_EQ(chs.RaPosOfChannels, ra);
}


}  // namespace LoggerBoardTestFile
