// Moving CAN channels between buses, sending selected channels to another
// device and the sampling rate list: the models behind the three windows.
#include <gtest/gtest.h>

#include "comm/LoggerSystem.h"
#include "editors/interface/SendTo.h"
#include "settings/TextHelpers.h"
#include "tests/editors/CopyTestSupport.h"

namespace SendToTestFile {


// Logger a sends and logger b receives. A test sets up the interfaces of both, adds channels and
// then calls the model or SendChannelsTo, reading the result from b's channels, from the reported
// codes and from the prompts that were asked for.
class SendTest : public CopyTest {
 protected:
  // Destination interfaces [radio, CAN, CAN]: ports 0, 1, 2 are P3 buses -, 0, 1.
  void RadioAndTwoBuses(TBasicLogger& l) {
    AddInterface(l.Setting.InterfaceSetting, 4).Name = "Radio";
    AddInterface(l.Setting.InterfaceSetting, 1).Name = "CAN A";
    AddInterface(l.Setting.InterfaceSetting, 1).Name = "CAN B";
  }
  // Gives the source three send identifiers, one for each 8 bytes of its vector, so the channels
  // must lie within bytes 0 to 23. The port is marked as chosen, so these tests prepare no answer
  // for a port prompt.
  void SourceSends() {
    a.Setting.LoggerSetting.Status.Mode = 0x40;
    std::get<TCanInterface>(AddInterface(a.Setting.InterfaceSetting, 1).Additional).SendIds = {0x100, 0x101, 0x102};
    CopyRunState().CanPortChosen = true;
  }
  // The pointer refers to a channel in the logger's own list, so it must not outlive that list.
  static T_Channel* C(TBasicLogger& l, int i) { return (*l.Setting.ChannelSetting)[i]; }
};


// The serial interface takes neither a port nor a bus number. "CCP", fifth in the interface list,
// is therefore port 3 and bus 2, and port 4 lies past the end. The radio is port 0 but has no bus.
TEST_F(SendTest, PortToBusCountsOnlyCanAndCcpV2) {
  RadioAndTwoBuses(b);
  AddInterface(b.Setting.InterfaceSetting, 2);
  AddInterface(b.Setting.InterfaceSetting, 6).Name = "CCP";
  EXPECT_EQ(PortToCanBus(b, 0), -1);
  EXPECT_EQ(PortToCanBus(b, 1), 0);
  EXPECT_EQ(PortToCanBus(b, 2), 1);
  EXPECT_EQ(PortToCanBus(b, 3), 2);
  EXPECT_EQ(PortToCanBus(b, 4), -1);
  EXPECT_EQ(CanBusCount(b), 3);
  EXPECT_EQ(CanBusName(b, 1), "CAN B");
  EXPECT_EQ(CanBusName(b, 2), "CCP");
}

// expectedSource is the bus the window starts with after being asked for source and dest on a
// device with this many buses.
struct BusCase {
  int buses, source, dest, expectedSource;
};

class MoveWindowBuses : public SendTest, public testing::WithParamInterface<BusCase> {};

// A requested source is kept when it exists and differs from the destination. Otherwise the
// highest bus other than the destination is taken: with three buses and destination 2 that is 1,
// with destination 0 it is 2. With a single bus only 0 is left, although it is the destination
// too.
TEST_P(MoveWindowBuses, SourceBusChosenWithinTheDevice) {
  for (int i = 0; i < GetParam().buses; ++i) AddInterface(b.Setting.InterfaceSetting, 1);
  TMoveCanChannelsModel m;
  m.SetLogger(&b, GetParam().source, GetParam().dest);
  EXPECT_EQ(m.SourceBus(), GetParam().expectedSource);
  EXPECT_GE(m.SourceBus(), 0);
  EXPECT_LT(m.SourceBus(), GetParam().buses);
}

INSTANTIATE_TEST_SUITE_P(Table, MoveWindowBuses,
                         testing::Values(BusCase{3, 2, 2, 1}, BusCase{3, 0, 0, 2}, BusCase{3, 1, 1, 2},
                                         BusCase{2, 0, 1, 0}, BusCase{1, 0, 0, 0}, BusCase{2, 5, 0, 1}));

TEST_F(SendTest, MoveWindowWritesOnlyTheBusBitsAndReports) {
  RadioAndTwoBuses(b);
  Add(b, ChTypCanIn, "on0").Data.Params.P3 = 0x00AB0000;
  // The third value is P3, so this channel lies on bus 0; its P1 of 0x55 makes it a used one.
  Add(b, ChTypCanIn, "used0").Data.Params = {0x55, 0, 0, 0, 0, 0, 0, false};
  Add(b, ChTypCanIn, "on1").Data.Params.P3 = 1;
  Add(b, ChTypAnalog, "analog");
  TMoveCanChannelsModel m;
  m.SetLogger(&b, 0, 1);
  EXPECT_EQ(m.BusNames(), (std::vector<std::string>{"CAN A", "CAN B"}));
  ASSERT_EQ(m.Left().size(), 2u);
  EXPECT_EQ(TMoveCanChannelsModel::ItemText(*m.Left()[0]), "  1  on0");
  // The argument holds places in the left list, not channel numbers.
  m.MoveRight({0});
  ASSERT_EQ(m.Right().size(), 2u);
  EXPECT_EQ(m.Right()[0]->Data.Name.Name, "on0") << "sorted by number";
  EXPECT_EQ(D(b, 0).Params.P3, 0x00AB0000) << "nothing written before OK";
  m.Accept();
  EXPECT_EQ(D(b, 0).Params.P3, 0x00AB0001);
  EXPECT_EQ(D(b, 2).Params.P3, 1);
  // One 1000 for the one channel that changed bus, then 1007 once at the end. "on1" was on the
  // right from the start and is not reported.
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{1000, 1007}));
}

// Setting the filter writes the pending move into the channel without waiting for Accept. "used0"
// disappears from both lists at that moment, so its move has to be stored in P3 beforehand.
TEST_F(SendTest, OnlyUnusedWritesTheMovesFirst) {
  RadioAndTwoBuses(b);
  Add(b, ChTypCanIn, "free0");
  Add(b, ChTypCanIn, "used0").Data.Params.P1 = 0x55;
  TMoveCanChannelsModel m;
  m.SetLogger(&b, 0, 1);
  m.MoveRight({1});
  m.SetOnlyUnused(true);
  EXPECT_EQ(D(b, 1).Params.P3, 1);
  EXPECT_EQ(m.Left().size(), 1u);
  EXPECT_TRUE(m.Right().empty()) << "a channel with an identifier is hidden";
}

TEST_F(SendTest, ChoosingTheDestinationAsSourceRefused) {
  RadioAndTwoBuses(b);
  // A third CAN bus is needed, since with two buses the only alternative to the source is the
  // destination.
  AddInterface(b.Setting.InterfaceSetting, 1);
  TMoveCanChannelsModel m;
  m.SetLogger(&b, 0, 1);
  ui.ExpectMessage("10000");
  EXPECT_FALSE(m.ChangeSource(1));
  EXPECT_EQ(m.SourceBus(), 0);
  EXPECT_TRUE(m.ChangeSource(2));
  EXPECT_EQ(m.SourceBus(), 2);
}

// GetLogger counts from 1, so the sender is "Main" at 0x10 and GetLogger(3) is the device at 0x12.
// The sender is not offered as its own destination. The address in the text tells the twins apart
// for the user, the pointer does so for the code.
TEST_F(SendTest, DestinationsListedByDeviceAndTheChosenEntryIsTheDevice) {
  TLoggerSystem system(1);
  for (int i = 0; i < 3; ++i) {
    auto l = std::make_unique<TBasicLogger>(nullptr, 0x10 + i, false);
    l->Setting.ChannelSetting.emplace();
    l->SetLoggerName(i == 0 ? "Main" : "Twin");
    l->Setting.LoggerSetting.Comm.Adresse = 0x10 + i;
    Add(*l, ChTypCanIn, "c");
    system.LoggerImSystem.push_back(std::move(l));
  }
  const auto list = SendDestinations(system, *system.GetLogger(1));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Text, "Twin   (0x11)");
  EXPECT_EQ(list[1].Text, "Twin   (0x12)");
  EXPECT_EQ(list[1].Logger, system.GetLogger(3)) << "two devices of one name: the entry names its own";
}

TEST_F(SendTest, SentOntoTheChosenBusThroughThePortsBus) {
  SourceSends();
  RadioAndTwoBuses(b);
  Add(a, ChTypAnalog, "Temp", 32, 0, 0);
  Add(a, ChTypAnalog, "Oil", 32, 0, 0);
  // Temp and Oil take 4 bytes each, so Speed starts at byte 8: block 1, byte 0. That gives
  // identifier 0x101 and P2 = 16 * 256 + 0 = 0x1000. The 99 given here would lie far beyond the
  // three blocks.
  Add(a, ChTypAnalog, "Speed", 16, 0, 99);  // the raw positions are worked out again: byte 8
  Add(b, ChTypCanIn, "bus0", 16, 0x2, 0).Data.Params.P3 = 0;
  Add(b, ChTypCanIn, "bus1", 16, 0x2, 2).Data.Params.P3 = 1;
  // SendChannelsTo expects the bus, not the port. Port 2 is bus 1 because the radio in front has
  // no bus, and passing 2 would name a bus this device lacks.
  const int bus = PortToCanBus(b, 2);
  ASSERT_EQ(bus, 1);
  SendChannelsTo(a, b, {C(a, 2)}, 0, bus);
  EXPECT_FALSE(CopyRunState().CopyAborted);
  EXPECT_EQ(D(b, 1).Name.Name, "Speed");
  EXPECT_EQ(D(b, 1).Params.P1, 0x101);
  EXPECT_EQ(D(b, 1).Params.P2, 0x1000);
  // The low four bits of P3 hold the bus.
  EXPECT_EQ(D(b, 1).Params.P3 & 0xF, 1);
  EXPECT_EQ(D(b, 0).Name.Name, "bus0");
  EXPECT_TRUE(CopyRunState().TransferOverCan);
  EXPECT_EQ(PortToCanBus(b, 0), -1) << "a radio port receives no CAN channels";
}

// Names are compared without regard to case, and only on the chosen bus: "SPEED" conflicts with
// Speed, while the "Temp" on bus 1 does not count. No stops the whole send, so Temp is not copied
// either, although it had no conflict.
TEST_F(SendTest, ConflictOnTheBusAskedNoSendsNothing) {
  SourceSends();
  RadioAndTwoBuses(b);
  Add(a, ChTypAnalog, "Speed", 16, 0, 0);
  Add(a, ChTypAnalog, "Temp", 16, 0, 2);
  Add(b, ChTypCanIn, "SPEED", 16, 0x2, 0).Data.Params = {0x90, 0, 0, 0, 0, 0, 0, false};
  Add(b, ChTypCanIn, "free", 16, 0x2, 2);
  Add(b, ChTypCanIn, "Temp", 16, 0x2, 4).Data.Params = {0x91, 0, 1, 0, 0, 0, 0, false};  // other bus: no conflict
  ui.ExpectQuestion(platform::Answer::No, "Speed Overwrite?");
  SendChannelsTo(a, b, {C(a, 0), C(a, 1)}, 0, 0);
  EXPECT_EQ(D(b, 0).Params.P1, 0x90);
  EXPECT_EQ(D(b, 1).Name.Name, "free");

  ui.ExpectQuestion(platform::Answer::Yes, "Speed Overwrite?");
  SendChannelsTo(a, b, {C(a, 0), C(a, 1)}, 0, 0);
  EXPECT_EQ(D(b, 0).Name.Name, "Speed");
  EXPECT_EQ(D(b, 0).Params.P1, 0x100);
  // After Yes, Speed takes the slot of its namesake and Temp the free one, leaving the "Temp" of
  // bus 1 with its 0x91.
  EXPECT_EQ(D(b, 1).Name.Name, "Temp");
  EXPECT_EQ(D(b, 2).Params.P1, 0x91);
}

// The first two sources fill the 32-bit slots. The third needs two 16-bit slots, which is asked
// first; n0 and n1 at bytes 8 and 10 lie in one 8-byte block and can form the pair.
TEST_F(SendTest, ThreeWideSourcesOntoTwoWideSlotsUseAPairForTheThird) {
  SourceSends();
  AddInterface(b.Setting.InterfaceSetting, 1);
  // The names have eight characters, so the split replaces the last two: "Wide_2xx" becomes
  // "Wide_2Hi" and "Wide_2Lo".
  for (int i = 0; i < 3; ++i) Add(a, ChTypAnalog, "Wide_" + std::to_string(i) + "xx", 32, 0, i * 4);
  Add(b, ChTypCanIn, "w0", 32, 0x2, 0);
  Add(b, ChTypCanIn, "w1", 32, 0x2, 4);
  Add(b, ChTypCanIn, "n0", 16, 0x2, 8);
  Add(b, ChTypCanIn, "n1", 16, 0x2, 10);
  ui.ExpectQuestion(platform::Answer::Yes, "T2700002");
  SendChannelsTo(a, b, {C(a, 0), C(a, 1), C(a, 2)}, 0, 0);
  EXPECT_FALSE(CopyRunState().CopyAborted);
  EXPECT_EQ(D(b, 0).Name.Name, "Wide_0xx");
  EXPECT_EQ(D(b, 1).Name.Name, "Wide_1xx");
  EXPECT_EQ(D(b, 2).Name.Name, "Wide_2Hi");
  EXPECT_EQ(D(b, 3).Name.Name, "Wide_2Lo");
}

// Bus 0 has one slot for two sources, and the slot on bus 1 does not help. S0 would fit, but a
// send is all or nothing, so it is undone when S1 finds no place. The move window is then answered
// with Cancel, which leaves the send aborted.
TEST_F(SendTest, FullBusRestoresAndOpensTheMoveWindowOnTheDestination) {
  SourceSends();
  RadioAndTwoBuses(b);
  Add(a, ChTypAnalog, "S0", 16, 0, 0);
  Add(a, ChTypAnalog, "S1", 16, 0, 2);
  Add(b, ChTypCanIn, "free", 16, 0x2, 0);
  Add(b, ChTypCanIn, "other", 16, 0x2, 2).Data.Params.P3 = 1;
  ui.ExpectMessage("T3200300");
  prompts.moveAnswers = {false};
  SendChannelsTo(a, b, {C(a, 0), C(a, 1)}, 0, 0);
  EXPECT_TRUE(CopyRunState().CopyAborted);
  EXPECT_EQ(D(b, 0).Name.Name, "free") << "the first channel is set back too";
  EXPECT_EQ(prompts.moves, (std::vector<std::pair<int, int>>{{0, 0}}));
}

// With a single bus there is nowhere to move channels to, so no move window follows the message.
// P3 = 0x30 has 0 in its low four bits, which puts the slot on bus 0, and the restore must bring
// back the upper bits as well.
TEST_F(SendTest, FullOneBusDestinationShowsTheTextOnly) {
  SourceSends();
  AddInterface(b.Setting.InterfaceSetting, 1);
  Add(a, ChTypAnalog, "S0", 16, 0, 0);
  Add(a, ChTypAnalog, "S1", 16, 0, 2);
  Add(b, ChTypCanIn, "free", 16, 0x2, 0).Data.Params.P3 = 0x30;
  ui.ExpectMessage("T3200300");
  SendChannelsTo(a, b, {C(a, 0), C(a, 1)}, 0, 0);
  EXPECT_TRUE(CopyRunState().CopyAborted);
  EXPECT_TRUE(prompts.moves.empty());
  EXPECT_EQ(D(b, 0).Name.Name, "free");
  EXPECT_EQ(D(b, 0).Params.P3, 0x30);
}

// Slot i receives source i, so the widths must agree place by place. The 32-bit source stands
// first, so w1 changes places with n1 and n2 stays put. Only the order of the pointers changes,
// not the channels in b.
TEST_F(SendTest, SlotWidthsMatched) {
  Add(a, ChTypAnalog, "w", 32);
  Add(a, ChTypAnalog, "n", 16);
  Add(b, ChTypCanIn, "n1", 16);
  Add(b, ChTypCanIn, "n2", 16);
  Add(b, ChTypCanIn, "w1", 32);
  std::vector<T_Channel*> slotList{C(b, 0), C(b, 1), C(b, 2)};
  MatchSlotWidths({C(a, 0), C(a, 1)}, slotList);
  EXPECT_EQ(slotList, (std::vector<T_Channel*>{C(b, 2), C(b, 1), C(b, 0)}));
}

// The list starts at the highest rate and halves it seven times: 1000 / 128 = 7.8125. The texts
// use a decimal comma, which TextToReal must read back.
TEST_F(SendTest, RateListAndWrite) {
  EXPECT_EQ(SamplingRateTexts(1000),
            (std::vector<std::string>{"1000", "500", "250", "125", "62,5", "31,25", "15,625", "7,8125"}));
  EXPECT_EQ(SamplingRateTexts(400),
            (std::vector<std::string>{"400", "200", "100", "50", "25", "12,5", "6,25", "3,125"}));
  EXPECT_DOUBLE_EQ(TextToReal("7,8125"), 7.8125);
  Add(a, ChTypAnalog, "same").Data.Status.Sampling = 125.05f;
  Add(a, ChTypAnalog, "other").Data.Status.Sampling = 100;
  std::vector<T_Channel*> channels{C(a, 0), C(a, 1)};
  // The result is the number of channels changed. 125.05 is close enough to 125 to count as the
  // same rate, so that channel keeps its value and is not reported.
  EXPECT_EQ(ApplySamplingRate(channels, 125), 1);
  EXPECT_FLOAT_EQ(D(a, 0).Status.Sampling, 125.05f);
  EXPECT_FLOAT_EQ(D(a, 1).Status.Sampling, 125);
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{1000}));
  // Each push on the services needs its pop, even when a channel is left unchanged.
  EXPECT_EQ(services.Pushes, services.Pops);
}

}  // namespace SendToTestFile
