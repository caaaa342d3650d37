// The search thread against a simulated bus: devices found, logged in and
// kept up to date, lost and found again, address conflicts repaired, a
// device at another rate brought to the port's rate, and the suspend stack
// around it.
#include <gtest/gtest.h>

#include <thread>

#include "SearchFixture.h"
#include "comm/AddressRepair.h"
#include "settings/Channels.h"

namespace LoggerSearchThreadTestFile {

using loggersim::Fault;
using loggersim::FaultKind;
using searchfix::Addresses;
using searchfix::LoggerText;
using searchfix::SearchBus;


// The codes of 1046 that tell the course of a search, and 1045, in order,
// from the search's start (15). The event sink is process-wide: a thread of
// an earlier test in the same process may still post before it.
std::vector<std::string> Course(const std::vector<RecordedEvent>& events) {
  std::vector<std::string> out;
  bool started = false;
  for (const auto& e : events) {
    started = started || (e.Msg == 1046 && e.WParam == 15);
    if (!started) continue;
    if (e.Msg == 1045) out.push_back("1045:" + std::to_string(e.WParam));
    if (e.Msg != 1046) continue;
    switch (e.WParam) {
      case 2:
      case 16:
        out.push_back(std::to_string(e.WParam) + ":" + std::to_string(e.LParam));
        break;
      case 3:
      case 14:
      case 15:
      case 6005:
        out.push_back(std::to_string(e.WParam));
        break;
      default:
        break;
    }
  }
  return out;
}

void AddBus(SearchBus& bus) {
  bus.sim.AddLogger(LoggerText(0x11, 0x1A2B, "Master"));
  bus.sim.AddLogger(LoggerText(0x12, 0x1A2C, "Slave"));
  bus.sim.AddLogger(LoggerText(0xF1, 0x0D15, "Display", "display.LDD"));
}

class BusSearch : public ::testing::TestWithParam<SearchBus::Link> {};

TEST_P(BusSearch, MasterSlaveAndDisplayAreFoundAndReadCompletely) {
  const bool pty = GetParam() == SearchBus::Link::Pty;
  SearchBus bus(GetParam());
  AddBus(bus);
  bus.Start(Addresses({0}));
  bus.Run();
  ASSERT_TRUE(bus.WaitSearchEnd());
  ASSERT_TRUE(bus.events.WaitForEvent(1045, 1));

  // One search: its loops (two on a serial port), each device read in the
  // first, then the system announced.
  std::vector<std::string> expected{"15", "16:1"};
  for (int a : {0x11, 0x12, 0xF1})
    for (const std::string& s : {std::string("3"), "2:" + std::to_string(a), std::string("3"), std::string("15"),
                                  std::string("16:1")})
      expected.push_back(s);
  if (pty) expected.push_back("16:2");
  for (const char* s : {"3", "6005", "1045:1"}) expected.push_back(s);
  EXPECT_EQ(Course(bus.events.Events()), expected);

  PushSearchSuspend(bus.thread.get());
  ASSERT_EQ(bus.collection->Count(), 1);
  EXPECT_EQ(bus.Addresses(1), (std::vector<int>{0x11, 0x12, 0xF1}));
  TLoggerSystem* system = bus.collection->GetLoggerSystem(1);
  EXPECT_EQ(system->GetLogger(-1)->LoggerAdresse(), 0x11);
  EXPECT_EQ(system->SystemName(), "System Master");
  EXPECT_EQ(system->LoggerDataSource(), bus.collection->GetLoggerDataSource(1));
  // Full login: every part of every setting.
  for (int n = 1; n <= 3; ++n) {
    const TBasicLogger* l = system->GetLogger(n);
    const TSetting& s = l->Setting;
    EXPECT_EQ(l->Connected(), TConnected::Via_Comm);
    EXPECT_TRUE(s.LoggerRead && s.InterfaceRead && s.ChannelRead && s.TableRead) << n;
    EXPECT_EQ(s.LoggerSetting.Version.SerienNr, static_cast<std::int32_t>(bus.sim.Logger(n - 1).Serial()));
  }
  const TSetting& master = system->GetLogger(1)->Setting;
  EXPECT_EQ(master.LoggerSetting.Name, "Master");
  ASSERT_TRUE(master.ChannelSetting);
  ASSERT_EQ(master.ChannelSetting->Count(), 4);
  EXPECT_EQ(master.ChannelSetting->GetObject(1)->Data.Name.Name.str(), "Rpm");
  std::size_t tables = 0;
  const loggersim::SettingStore device = bus.sim.Logger(0).Setting();
  for (const auto& section : device.Sections()) tables += section.Name[0] == '4';
  EXPECT_EQ(master.TableSetting.size(), tables);
  EXPECT_EQ(bus.sim.Logger(0).CommandCount("CR"), 1);
  EXPECT_EQ(bus.sim.Logger(2).CommandCount("LR"), 1);
  PopSearchSuspend(bus.thread.get());
}

INSTANTIATE_TEST_SUITE_P(, BusSearch, ::testing::Values(SearchBus::Link::Pty, SearchBus::Link::Tcp),
                         [](const auto& info) { return info.param == SearchBus::Link::Pty ? "Pty" : "Tcp"; });

TEST(SearchThread, AKitSystemReadsCompletelyOnlyTheAddressesItsKitFrameChose) {
  SearchBus bus(SearchBus::Link::Tcp);
  bus.sim.AddLogger(LoggerText(0x12, 0x1A2C, "Module A"));
  bus.sim.AddLogger(LoggerText(0x13, 0x1A2D, "Module B"));
  KitFullLoginAddresses.Clear();
  KitFullLoginAddresses.Include(0x13);
  bus.Start(Addresses({0}), false, "[Special]\r\nFullLogIn=0\r\n[User Interface]\r\nActAsKitSystem=1\r\n");
  bus.Run();
  ASSERT_TRUE(bus.WaitSearchEnd());
  PushSearchSuspend(bus.thread.get());
  TLoggerSystem* system = bus.collection->GetLoggerSystem(1);
  ASSERT_NE(system, nullptr);
  EXPECT_FALSE(system->GetLoggerByAdress(0x12)->Setting.ChannelRead);
  EXPECT_TRUE(system->GetLoggerByAdress(0x13)->Setting.ChannelRead);
  EXPECT_EQ(bus.sim.Logger(0).CommandCount("CR"), 0);
  EXPECT_EQ(bus.sim.Logger(1).CommandCount("CR"), 1);
  PopSearchSuspend(bus.thread.get());
  KitFullLoginAddresses.Clear();
}

TEST(SearchThread, TheAutomaticDownloadPassAddsTheRecordingMasterAndPausesForTheDownload) {
  SearchBus bus(SearchBus::Link::Tcp);
  AddBus(bus);
  AutoDownloadMode = true;
  bus.Start(Addresses({0x12}));
  bus.Run();
  const bool asked = bus.events.WaitForEvent(1029, 0);
  const bool paused = bus.thread->WaitUntilSuspended(20000);
  AutoDownloadMode = false;
  ASSERT_TRUE(asked);
  ASSERT_TRUE(paused);
  EXPECT_EQ(bus.Addresses(1), (std::vector<int>{0x11, 0x12}));  // the display is not asked for
  EXPECT_FALSE(bus.collection->SuchFlag);
  const auto events = bus.events.Events();
  EXPECT_EQ(events.back(), (RecordedEvent{1029, 0, 0}));
  EXPECT_EQ(bus.events.Count(1045, 1), 1u);
}

TConnected ConnectedAt(SearchBus& bus, int address) {
  auto lock = bus.collection->Lock();
  return bus.collection->GetLoggerSystem(1)->GetLoggerByAdress(static_cast<std::uint8_t>(address))->Connected();
}

TEST(SearchThread, ALoggerThatStopsAnsweringIsMarkedLostAndFoundAgain) {
  SearchBus bus(SearchBus::Link::Tcp);
  AddBus(bus);
  bus.Start(Addresses({0}));
  bus.Run();
  ASSERT_TRUE(bus.WaitSearchEnd());
  ASSERT_TRUE(bus.events.WaitForEvent(1045, 1));
  bus.events.Clear();
  bus.sim.Logger(1).AddFault({FaultKind::StopAnswering, "", 0, 1});
  ASSERT_TRUE(bus.events.WaitForEvent(1045, 1));
  EXPECT_EQ(ConnectedAt(bus, 0x12), TConnected::Via_Nothing);
  EXPECT_EQ(ConnectedAt(bus, 0x11), TConnected::Via_Comm);
  EXPECT_EQ(bus.Addresses(1).size(), 3u);  // it stays in its system
  bus.events.Clear();
  bus.sim.Logger(1).Revive();
  ASSERT_TRUE(bus.events.WaitForEvent(1045, 1));
  EXPECT_EQ(ConnectedAt(bus, 0x12), TConnected::Via_Comm);
}

class AddressConflict : public ::testing::TestWithParam<bool> {};

TEST_P(AddressConflict, TwoDevicesAtOneAddressAreMovedApartAndBothFound) {
  const bool mixed = GetParam();
  SearchBus bus(mixed ? SearchBus::Link::Pty : SearchBus::Link::Tcp);
  bus.sim.AddLogger(LoggerText(0x11, 0x1A2B, "Master"));
  bus.sim.AddLogger(LoggerText(0x12, 0x1A2D, "Second"));
  bus.sim.AddLogger(LoggerText(0x12, 0x1A2C, "First"));
  bus.sim.SetMixedFaAnswers(mixed);
  bus.Start(Addresses({0}));
  bus.Run();
  ASSERT_TRUE(bus.WaitSearchEnd());
  // The lower serial number keeps the address; the other gets the next free one.
  EXPECT_EQ(bus.sim.Logger(2).Address(), 0x12);
  EXPECT_EQ(bus.sim.Logger(1).Address(), 0x13);
  EXPECT_EQ(bus.Addresses(1), (std::vector<int>{0x11, 0x12, 0x13}));
  // The message names the data source by its id.
  EXPECT_EQ(bus.events.Count(1046, 19), 1u);
  for (const auto& e : bus.events.Events())
    if (e.Msg == 1046 && e.WParam == 19) {
      EXPECT_EQ(bus.collection->DataSourceById(static_cast<int>(e.LParam)), bus.collection->GetLoggerDataSource(1));
    }
  EXPECT_EQ(SerialAddressList.Entries(),
            (std::vector<TSerialAddressList::Entry>{{"00001A2C", 0x12}, {"00001A2D", 0x13}}));
  // Three address queries and the move.
  EXPECT_EQ(bus.sim.Logger(1).CommandCount("FA"), 4);
}

TEST(SearchThread, ANewcomerAtAKnownLoggersAddressIsMovedAndTheKnownLoggerKeepsItsAddress) {
  SearchBus bus(SearchBus::Link::Tcp);
  bus.sim.AddLogger(LoggerText(0x12, 0x1A2C, "Known"));
  bus.Start(Addresses({0}));
  bus.Run();
  ASSERT_TRUE(bus.WaitSearchEnd());
  // A second device with a higher serial number joins at the same address,
  // and the user asks for a new search.
  PushSearchSuspend(bus.thread.get());
  {
    std::lock_guard lock(bus.sim.Lock());
    bus.sim.AddLogger(LoggerText(0x12, 0x1A2D, "Newcomer"));
  }
  bus.collection->SuchFlag = true;
  PopSearchSuspend(bus.thread.get());
  ASSERT_TRUE(bus.WaitSearchEnd(2));
  EXPECT_EQ(bus.sim.Logger(0).Address(), 0x12);
  EXPECT_EQ(bus.sim.Logger(1).Address(), 0x13);
  EXPECT_EQ(bus.Addresses(1), (std::vector<int>{0x12, 0x13}));
  EXPECT_EQ(bus.sim.Logger(0).CommandCount("CW"), 0);  // its address did not change
}

INSTANTIATE_TEST_SUITE_P(, AddressConflict, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "MixedAnswersOnPty" : "Tcp"; });

TEST(SearchThread, ADeviceAtAnotherRateIsSetToThePortRateAndFound) {
  SearchBus bus(SearchBus::Link::Pty, 115200);
  bus.sim.AddLogger(LoggerText(0x11, 0x1A2B, "Slow", "basic.LDD", 38400));
  bus.Start(Addresses({0}), /*checkBaud=*/true);
  bus.Run();
  ASSERT_TRUE(bus.WaitSearchEnd());
  EXPECT_EQ(bus.sim.Logger(0).LineRate(), 115200);
  EXPECT_EQ(bus.sim.PortRate(), 115200);
  EXPECT_EQ(bus.Addresses(1), (std::vector<int>{0x11}));
  const auto events = bus.events.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), (RecordedEvent{1046, 9, 0}));
  EXPECT_EQ(bus.events.Count(1046, 12), 1u);
  EXPECT_EQ(bus.thread->TestBaudCounter(), 1);
}

TEST(SearchThread, ADeviceThatCannotChangeItsRateKeepsTheBusAtItsRate) {
  SearchBus bus(SearchBus::Link::Pty, 115200);
  bus.sim.AddLogger(LoggerText(0x11, 0x1A2B, "Stubborn", "basic.LDD", 38400)).AddFault({FaultKind::NoAnswer, "SB", 0, -1});
  bus.Start(Addresses({0}), /*checkBaud=*/true);
  bus.Run();
  ASSERT_TRUE(bus.WaitSearchEnd());
  EXPECT_EQ(bus.sim.Logger(0).LineRate(), 38400);
  EXPECT_EQ(bus.sim.PortRate(), 38400);
  EXPECT_EQ(bus.Addresses(1), (std::vector<int>{0x11}));
}

TEST(SearchThread, PushPausesAtTheEndOfAPassAndNestedPushesOnlyCount) {
  SearchBus bus(SearchBus::Link::Tcp);
  AddBus(bus);
  bus.Start(Addresses({0}));
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 1);  // paused from the start
  bus.Run();
  ASSERT_TRUE(bus.WaitSearchEnd());
  PushSearchSuspend(bus.thread.get());
  EXPECT_TRUE(bus.thread->Suspended());
  EXPECT_EQ(bus.thread->SuchZaehler(), 0);
  PushSearchSuspend(bus.thread.get());
  PopSearchSuspend(bus.thread.get());
  EXPECT_TRUE(bus.thread->Suspended());
  // Paused, the devices are the caller's: nothing reaches them from the thread.
  const int frames = static_cast<int>(bus.sim.ReceivedFrames().size());
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(static_cast<int>(bus.sim.ReceivedFrames().size()), frames);
  PopSearchSuspend(bus.thread.get());
  EXPECT_FALSE(bus.thread->Suspended());
  EXPECT_EQ(bus.events.Count(1046, 8000), 0u);
}

// Communication stopped right after its start: the pause is asked for before
// the thread's body runs, and is taken all the same (not waited for in vain).
TEST(SearchThread, APauseAskedForAsTheThreadStartsIsTaken) {
  for (int round = 0; round < 5; ++round) {
    SearchBus bus(SearchBus::Link::Tcp);
    AddBus(bus);
    bus.Start(Addresses({0}));
    SetSuspendWaitLimitMs(5000);
    bus.Run();
    const auto asked = std::chrono::steady_clock::now();
    PushSearchSuspend(bus.thread.get());
    const auto waited = std::chrono::steady_clock::now() - asked;
    SetSuspendWaitLimitMs(30000);
    EXPECT_TRUE(bus.thread->Suspended()) << round;
    EXPECT_EQ(SearchSuspendStack.SuspendCount(), 1) << round;
    EXPECT_EQ(bus.events.Count(1046, 8000), 0u) << round;
    EXPECT_LT(waited, std::chrono::seconds(4)) << round;
    PopSearchSuspend(bus.thread.get());
  }
}

TEST(SearchThread, APauseThatIsNotTakenInTimeIsReportedAndTheThreadStillEnds) {
  SearchBus bus(SearchBus::Link::Tcp);
  bus.sim.AddLogger(LoggerText(0x11, 0x1A2B, "Master")).AddFault({FaultKind::SlowAnswer, "CR", 1500, 1});
  bus.Start(Addresses({0}));
  SetSuspendWaitLimitMs(300);
  bus.Run();
  // The device is being read; its channels are slow to come.
  ASSERT_TRUE(bus.sim.WaitUntil([&] { return bus.sim.Logger(0).CommandCount("CR") >= 1; }));
  PushSearchSuspend(bus.thread.get());
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  EXPECT_EQ(bus.events.Count(1046, 8000), 1u);
  EXPECT_FALSE(SuspendPending);
  SetSuspendWaitLimitMs(30000);
  // No forced kill: asked to end, its transports closed, joined.
  EXPECT_TRUE(bus.thread->StopUnresponsive(10000));
  EXPECT_TRUE(bus.thread->Finished());
}

TEST(SearchThread, PushingWhileASearchReportsDoesNotDeadlock) {
  SearchBus bus(SearchBus::Link::Tcp);
  AddBus(bus);
  bus.Start(Addresses({0}));
  bus.Run();
  // The main window's loop: it handles the thread's reports one by one and
  // opens a device dialog (a push) on the first device being read.
  std::size_t handled = 0;
  bool pushed = false;
  while (!pushed) {
    ASSERT_TRUE(bus.events.WaitFor([&](const auto& ev) { return ev.size() > handled; }));
    const auto ev = bus.events.Events();
    for (; handled < ev.size() && !pushed; ++handled) {
      if (ev[handled].Msg == 1046 && ev[handled].WParam == 2) {
        PushSearchSuspend(bus.thread.get());
        pushed = true;
      }
    }
  }
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 1);
  EXPECT_TRUE(bus.thread->Suspended());
  EXPECT_EQ(bus.events.Count(1046, 8000), 0u);
  PopSearchSuspend(bus.thread.get());
}


// The thread's re-read copies a logger's setting while the GUI writes it
// under the collection lock: the copy is taken under the lock as well (a
// race here shows under ThreadSanitizer).
TEST(SearchThread, TheReReadCopiesALoggersSettingUnderTheCollectionLock) {
  SearchBus bus(SearchBus::Link::Tcp);
  AddBus(bus);
  bus.Start(Addresses({0}));
  bus.Run();
  ASSERT_TRUE(bus.WaitSearchEnd());
  ASSERT_TRUE(bus.events.WaitForEvent(1045, 1));
  {
    // Without an active logger every pass checks and re-reads the loggers.
    auto lock = bus.collection->Lock();
    bus.collection->SetActiveLogger(nullptr);
  }
  bus.collection->CompleteLoggerUpdate = true;
  for (int round = 0; round < 3; ++round) {
    bus.collection->SingleLoggerUpdate = true;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; bus.collection->SingleLoggerUpdate; ++i) {
      {
        auto lock = bus.collection->Lock();
        TBasicLogger* master = bus.collection->GetLoggerSystem(1)->GetLoggerByAdress(0x11);
        // What an editor changes that is not the logger's identity.
        master->Setting.SettingAsText.push_back("edited " + std::to_string(i));
        master->Setting.FactorySetting = "edited " + std::to_string(i);
      }
      std::this_thread::yield();
      ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "no pass ended";
    }
  }
  // Two more passes without edits: the logger is still there and known.
  for (int pass = 0; pass < 2; ++pass) {
    bus.collection->SingleLoggerUpdate = true;
    const auto start = std::chrono::steady_clock::now();
    while (bus.collection->SingleLoggerUpdate) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "no pass ended";
    }
  }
  auto lock = bus.collection->Lock();
  TBasicLogger* master = bus.collection->GetLoggerSystem(1)->GetLoggerByAdress(0x11);
  EXPECT_EQ(master->LoggerName(), "Master");
  EXPECT_EQ(master->Connected(), TConnected::Via_Comm);
  EXPECT_FALSE(master->Setting.SettingAsText.empty());
}

}  // namespace LoggerSearchThreadTestFile
