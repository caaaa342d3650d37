// The channel grid against the simulated logger: the live cells follow the
// device's values, and the device is asked to send exactly the channels on
// screen, with the search thread paused while the list is sent.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "comm/BasicLogger.h"
#include "comm/LinkHelpers.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelGridData.h"
#include "platform/PausableThread.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/editors/KeptValue.h"
#include "tests/settings/TestSettingsServices.h"

namespace ChannelGridLiveTestFile {


// Drives the grid's data class without a widget, against a simulated logger reached over TCP or a
// pseudo-terminal. A test sets the visible rows and calls the timer handler itself; the handler
// works out the records those rows need and sends them through a data source that notes whether
// the search thread stood still. The results are then read from three sides: the list the device
// holds, the list kept in the logger object, and the log lines. Search thread, suspend count and
// the live, download and search switches are program-wide, so the fixture sets them up and puts
// them back around each test.
class SearchStandIn : public platform::PausableThread {
 public:
  // The thread must have ended before this class's part is destroyed, because it runs the Execute
  // below.
  ~SearchStandIn() override { TerminateAndWait(); }

 protected:
  void Execute() override {
    while (!Terminated()) {
      Sleep(2, true);
      // Pausing is cooperative: the thread stops only here, once per round, so a request takes
      // effect after the current sleep.
      if (SuspendRequested()) SuspendSelf();
    }
  }
};

// The device data source, noting whether the search thread was paused at
// each send, and throwing on request.
class NotingSource : public TLDataSourceComm {
 public:
  NotingSource(std::unique_ptr<TComm> comm, platform::PausableThread& search)
      : TLDataSourceComm(std::move(comm)), search_(search) {}
  bool SetTransmitList(TSetting& s, const TTransmitList& l) override {
    // Noted before the throw and the real send, so failed attempts leave an entry too.
    pausedAtSend.push_back(search_.Suspended());
    if (throwText) throw std::runtime_error(throwText);
    return TLDataSourceComm::SetTransmitList(s, l);
  }
  std::vector<bool> pausedAtSend;
  // While null, calls go through to the real send; once set, each call throws until it is cleared.
  const char* throwText = nullptr;

 private:
  platform::PausableThread& search_;
};

// Gives each channel its own value, so a cell filled from the wrong channel shows up. Position 20
// (row 21) gives 1000 + 140 = 1140; the 40 channels stay below 65536 and fit their 16 bits.
std::uint32_t Signal(int position) { return 1000u + static_cast<std::uint32_t>(position) * 7u; }

class GridOnDevice : public ::testing::TestWithParam<dsfix::LinkKind> {
 protected:
  void SetUp() override {
    SetSearchSuspendCount(0);
    search.Resume();
    SetCurrentSearchThread(&search);
    // 40 channels of 16 bits: eight to a 16-byte record.
    setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(40, 16));
    sim.AddLogger(setfix::Text(setting)).SetSignal([](int position, std::uint64_t) { return Signal(position); });
    std::unique_ptr<TComm> comm;
    if (GetParam() == dsfix::LinkKind::Tcp) {
      comm = std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0)));
    } else {
      // The mapping has to exist before the serial port below is opened by its name.
      simfix::MapPort(7, sim.StartPty());
      comm = std::make_unique<TSerial>("COM7", 115200, 0, 0);
    }
    ds = std::make_unique<NotingSource>(std::move(comm), search);
    if (!ds->Comm()->Connected()) ds->Comm()->Connect();
    logger = std::make_unique<TBasicLogger>(ds.get(), 0x11, false);
    logger->Setting = setting;
    logger->Setting.PointerToLogger = logger.get();
    logger->Setting.ChannelSetting->UpdateRaPositions();
    logger->fConnected = TConnected::Via_Comm;
  }
  void TearDown() override {
    // Checked before the count is reset below, which would hide a pause that was never undone.
    // This also covers the tests where the send is refused or throws.
    EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
    EXPECT_FALSE(search.Suspended());
    // The search thread is a fixture member and dies after this; the global pointer must not
    // outlive it.
    SetCurrentSearchThread(nullptr);
    SetSearchSuspendCount(0);
  }
  // Reads what the device itself holds, as a set, so order and repeats in the list don't matter.
  std::set<std::uint8_t> Device() {
    const auto l = sim.Logger(0).TransmitList();
    return {l.begin(), l.end()};
  }
  int Sends() {
    int n = 0;
    for (const auto& f : sim.ReceivedFrames()) n += f.Command == "TL";
    return n;
  }
  // Calls the timer handler directly instead of waiting for the timer, so the caller can check the
  // outcome at once.
  void Show(int top, int count) {
    g.TopRow = top;
    g.VisibleRowCount = count;
    g.TransmitListTimerTimer();
  }

  // What stops the sending, as the tests switch it: back as found.
  editorstest::Kept<bool> live_{LiveValuesEnabled, true};
  editorstest::Kept<std::atomic<bool>> downloading_{DownloadRunning, false}, searching_{InSearch, false};
  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  // Declaration order matters from here on: members are destroyed in reverse, so the grid goes
  // before the logger, the logger before its data source, and the source before the thread it
  // refers to.
  SearchStandIn search;
  loggersim::LoggerSim sim;
  TSetting setting;
  std::unique_ptr<NotingSource> ds;
  std::unique_ptr<TBasicLogger> logger;
  TChannelGridData g;
};

TEST_P(GridOnDevice, TheDeviceSendsTheVisibleRows) {
  LogCapture log;
  g.SetDataLogger(logger.get());
  Show(1, 10);  // channels 1-10: bytes 0-19, records 0 and 16
  EXPECT_EQ(Device(), (std::set<std::uint8_t>{0x00, 0x10}));
  Show(20, 10);  // channels 20-29: bytes 38-57, records 32 and 48
  EXPECT_EQ(Device(), (std::set<std::uint8_t>{0x20, 0x30}));
  sim.ClearReceivedFrames();
  Show(21, 10);  // channels 21-30: the same records, nothing sent
  Show(21, 10);
  EXPECT_EQ(Sends(), 0);
  EXPECT_EQ(dsfix::LinesWith(log, "Grid: TransmitList sent!").size(), 2u);
  // One entry per call, so this also proves that the two repeated views never reached the data
  // source.
  EXPECT_EQ(ds->pausedAtSend, (std::vector<bool>{true, true}));

  // The cells follow the values the device streams.
  g.ComputeUpdateMessage = true;
  ASSERT_TRUE(ds->StartAutoReadChannels(logger->Setting));
  const std::uint32_t t0 = GetMilliseconds();
  // Ends after six records or ten seconds; the assertion after the loop tells the two apart.
  while (ds->LiveDecoder.RecordsDecoded() < 6 && MillisecondsSince(t0) < 10000) {
    bool got = false;
    ds->GetAutoReadResults(logger->Setting, got);
    if (!got) ShortDelay(5);
  }
  // Stopped before the assertion, which would leave the test with the stream still running.
  ds->StopAutoReadChannels(logger->Setting);
  ASSERT_GE(ds->LiveDecoder.RecordsDecoded(), 6u);
  g.UpdateGrid();
  for (int row = 21; row <= 30; ++row)
    EXPECT_EQ(g.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(g.ColOf(DigitsCol))],
              TChannelGridData::DigitsText(Signal(row - 1) & 0xFFFF))
        << row;
}

TEST_P(GridOnDevice, ARefusedListIsSentAgain) {
  LogCapture log;
  g.SetDataLogger(logger.get());
  Show(1, 8);
  const TTransmitList sent = logger->TransmitList;
  // Channels 9-16 lie in bytes 16-31, record 16, so the next view needs a new list and runs into
  // the refusal.
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "TL", 0, -1});
  Show(9, 8);
  EXPECT_EQ(dsfix::LinesWith(log, "Grid: Could not send transmitList!").size(), 1u);
  EXPECT_EQ(logger->TransmitList, sent);  // the old list stays
  EXPECT_EQ(Device(), (std::set<std::uint8_t>{0x00}));
  sim.Logger(0).ClearFaults();
  Show(9, 8);  // the same rows: sent again
  EXPECT_EQ(Device(), (std::set<std::uint8_t>{0x10}));
}

TEST_P(GridOnDevice, AnExceptionIsLoggedAndTheListKept) {
  LogCapture log;
  g.SetDataLogger(logger.get());
  Show(1, 8);
  const TTransmitList sent = logger->TransmitList;
  ds->throwText = "port gone";
  // Set by hand to show that the handler clears it even when the send throws.
  g.TopLeftChanged = true;
  Show(9, 8);
  EXPECT_EQ(dsfix::LinesWith(log, "Exception in TransmitTimerEvent: port gone").size(), 1u);
  EXPECT_EQ(logger->TransmitList, sent);
  EXPECT_FALSE(g.TopLeftChanged);
}

TEST_P(GridOnDevice, NothingIsSentWhenNotAllowed) {
  g.SetDataLogger(logger.get());
  // Drops what attaching the logger may have sent, so the counts below cover only the blocked
  // calls.
  sim.ClearReceivedFrames();
  LiveValuesEnabled = false;
  Show(1, 8);
  // Each switch is put back before the next is set, so each has to block the sending alone.
  LiveValuesEnabled = true;
  DownloadRunning = true;
  Show(1, 8);
  DownloadRunning = false;
  InSearch = true;
  Show(1, 8);
  InSearch = false;
  logger->Setting.LoggerSetting.Version.Typ = 0;
  EXPECT_EQ(Sends(), 0);
  g.SetLoggerToNil();
  Show(1, 8);
  EXPECT_EQ(Sends(), 0);
}

// Runs each of the parameterised tests once per kind of link.
INSTANTIATE_TEST_SUITE_P(Links, GridOnDevice, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);

TEST(GridOnFile, AFileLoggerKeepsItsList) {
  TestSettingsServices services;
  TLoggerDataSource file;
  TBasicLogger logger(&file, 1, false);
  logger.Setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(20, 16));
  logger.fConnected = TConnected::Via_File;
  logger.ClearTransmitList();
  // Channel 20 lies outside the rows 1-5 shown below, so a list rebuilt from the view would differ
  // from this one.
  logger.AddChannelNrToTransmitList(20);
  const TTransmitList before = logger.TransmitList;
  TChannelGridData g;
  g.SetDataLogger(&logger);
  g.TopRow = 1;
  g.VisibleRowCount = 5;
  g.TransmitListTimerTimer();
  EXPECT_EQ(logger.TransmitList, before);
}


}  // namespace ChannelGridLiveTestFile
