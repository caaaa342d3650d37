// The device object: kind predicates for a table of devices, the transmit
// list, the quick-download list, the blocks a download reads, the channels
// a dealer or factory setting disables, and what it asks of its data
// source (identifier, address change, first read) against the simulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "DataSourceFixture.h"
#include "comm/BasicLogger.h"
#include "comm/CommSettingsServices.h"
#include "comm/LDataSourceFile.h"
#include "comm/PermanentFile.h"
#include "frame/Translator.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/SettingTextWriter.h"
#include "settings/TableHandler.h"

namespace BasicLoggerTestFile {

using loggersim::Fault;
using loggersim::FaultKind;
using loggersim::LoggerSim;


// A device object without data source, with n channels whose record
// positions run in steps of `step` bytes.
std::unique_ptr<TBasicLogger> DeviceWith(int channels, int step = 2) {
  // The null data source means these tests never talk to a device: whatever they check must come
  // from Setting alone.
  auto logger = std::make_unique<TBasicLogger>(nullptr, 0, false);
  T_Channels& c = logger->Setting.ChannelSetting.emplace();
  c.SetLength(channels);
  for (int i = 0; i < channels; ++i) {
    ClearChannel(*c[i], 100);
    // The position decides which record a channel goes out in. With the default step the channels
    // sit at 0, 2, 4 and so on, while the transmit list tests pass larger steps so that neighbours
    // fall into different records.
    c[i]->Data.User.PosInRARecord = i * step;
    c[i]->Data.Name.Name = "C" + std::to_string(i + 1);
  }
  return logger;
}

// One row of the predicate table. The expected answers are given by position, so a new predicate
// needs its field here, its check in the test body and a value in every row, all in the same
// order.
struct KindCase {
  const char* name;
  std::function<void(TSetting&)> make;
  bool display, pandow, intel, sioToCan, trasko, tire, varosk, kitTevrin, bluetooth;
  int canInts;
};

class DeviceKinds : public ::testing::TestWithParam<KindCase> {};

// The row changes the setting of a fresh object, and each predicate is then asked of that object.
// Every row checks all predicates, so a change that makes one kind match too broadly fails in the
// rows of the other kinds as well.
TEST_P(DeviceKinds, Predicates) {
  const KindCase& c = GetParam();
  TBasicLogger logger(nullptr, 0, false);
  c.make(logger.Setting);
  EXPECT_EQ(logger.IsDisplay(), c.display);
  EXPECT_EQ(logger.IsPandowLogger(), c.pandow);
  EXPECT_EQ(logger.IsIntelFormat(), c.intel);
  EXPECT_EQ(logger.IsSioToCan(), c.sioToCan);
  EXPECT_EQ(logger.IsTraskoLogger(), c.trasko);
  EXPECT_EQ(logger.IsTireModule(), c.tire);
  EXPECT_EQ(logger.IsVaroskUnit(), c.varosk);
  EXPECT_EQ(IsKitTevrin(&logger), c.kitTevrin);
  EXPECT_EQ(logger.IsBluetoothLogger(), c.bluetooth);
  EXPECT_EQ(logger.NumberOfCanInts(), c.canInts);
}

// Sets only the four numbers that tell device kinds apart. FW_Name and GotKitLine keep their
// defaults, and rows that depend on them set them separately.
void Version(TSetting& s, int typ, int hw, int rev, int hwTyp) {
  s.LoggerSetting.Version.Typ = typ;
  s.LoggerSetting.Version.HardwareNr = hw;
  s.LoggerSetting.Version.RevisionsNr = rev;
  s.LoggerSetting.Version.HW_Typ = hwTyp;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceKinds,
    ::testing::Values(
        KindCase{"PlainLogger", [](TSetting& s) { Version(s, 1, 3, 1, 0); }, false, false, false, false, false, false,
                 false, false, false, 0},
        KindCase{"Display", [](TSetting& s) { Version(s, 255, 9, 6, 0); }, true, false, false, false, false, false,
                 false, false, false, 0},
        KindCase{"PandowRevision12", [](TSetting& s) { Version(s, 1, 9, 12, 0); }, false, true, false, false, false,
                 false, false, false, false, 0},
        KindCase{"NotPandowWithHardwareType", [](TSetting& s) { Version(s, 1, 9, 10, 1); }, false, false, false,
                 false, false, false, false, false, false, 0},
        KindCase{"IntelFormat", [](TSetting& s) { s.LoggerSetting.Status.Mode = 0x40; }, false, false, true, false,
                 false, false, false, false, false, 0},
        KindCase{"SerialToCan", [](TSetting& s) { Version(s, 1, 8, 0, 10); }, false, false, false, true, false, false,
                 false, false, false, 0},
        KindCase{"TireModule", [](TSetting& s) { Version(s, 1, 8, 0, 12); }, false, false, false, false, false, true,
                 false, false, false, 0},
        KindCase{"Trasko", [](TSetting& s) { s.LoggerSetting.Memory.Compression = 4; }, false, false, false, false,
                 true, false, false, false, false, 0},
        KindCase{"Airbag", [](TSetting& s) { s.LoggerSetting.Version.FW_Name = "x_q_bag2"; }, false, false, false,
                 false, false, false, true, false, false, 0},
        KindCase{"KitTevrin",
                 [](TSetting& s) {
                   // The same four numbers as in the row KitWithoutKitLine, so the kit line alone
                   // turns the answer from false to true.
                   Version(s, 1, 7, 0, 3);
                   s.LoggerSetting.Version.GotKitLine = true;
                 },
                 false, false, false, false, false, false, false, true, false, 0},
        KindCase{"KitWithoutKitLine", [](TSetting& s) { Version(s, 1, 7, 0, 3); }, false, false, false, false, false,
                 false, false, false, false, 0},
        KindCase{"BluetoothAndCan",
                 [](TSetting& s) {
                   // Six interfaces, of which four are expected to count as CAN. InterfaceRead has
                   // to be set for the list to count; the row after this one leaves it unset and
                   // expects neither Bluetooth nor CAN.
                   for (int k : {1, 4, 5, 6, 8, 2}) AddInterface(s.InterfaceSetting, k);
                   s.InterfaceRead = true;
                 },
                 false, false, false, false, false, false, false, false, true, 4},
        KindCase{"BluetoothNotReadYet",
                 [](TSetting& s) { AddInterface(s.InterfaceSetting, 9); }, false, false, false, false, false, false,
                 false, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Until the interfaces have been read the answer is true. Afterwards ComType decides together with
// the list.
TEST(BasicLogger, ConnectedOverCanFollowsTheCommInterface) {
  TBasicLogger logger(nullptr, 0, false);
  EXPECT_TRUE(logger.IsConnectedOverCan());  // interfaces not read yet
  // The order of adding matters, because interfaces are looked up by position. Each name carries
  // its kind, so the checks below show which entry was found.
  for (int k : {2, 1, 6, 4}) AddInterface(logger.Setting.InterfaceSetting, k).Name = "I" + std::to_string(k);
  logger.Setting.InterfaceRead = true;
  // -1 and 5 point outside the four interfaces and must give false instead of reaching past the
  // list.
  const std::pair<int, bool> cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, false}, {5, false}, {-1, false}};
  for (auto [comType, expected] : cases) {
    logger.Setting.LoggerSetting.Comm.ComType = static_cast<std::int8_t>(comType);
    EXPECT_EQ(logger.IsConnectedOverCan(), expected) << comType;
  }
  // The index counts only the interfaces that qualify: the entry of kind 2 was added first but is
  // skipped, so index 0 is I1. Three qualify, which makes index 3 the first one past the end,
  // answered with an empty name.
  EXPECT_EQ(logger.GetCanRFIntefaceName(0), "I1");
  EXPECT_EQ(logger.GetCanRFIntefaceName(1), "I6");
  EXPECT_EQ(logger.GetCanRFIntefaceName(2), "I4");
  EXPECT_EQ(logger.GetCanRFIntefaceName(3), "");
}

TEST(BasicLogger, ChannelParamHidden) {
  auto logger = DeviceWith(2);
  // Only the first of the two interfaces carries the hiding bit, so the answer below depends on
  // which one the channel points to.
  AddInterface(logger->Setting.InterfaceSetting, 1).ModeNew = 0x40;
  AddInterface(logger->Setting.InterfaceSetting, 1);
  T_Channel* ch = logger->Setting.ChannelSetting->GetObject(0);
  EXPECT_FALSE(IsChannelParamHidden(logger.get(), nullptr));
  EXPECT_FALSE(IsChannelParamHidden(logger.get(), ch));  // not a CAN channel
  ch->Data.Status.Mode = 0x4000;
  // The channel's own bit is enough without a device object.
  EXPECT_TRUE(IsChannelParamHidden(nullptr, ch));  // its own bit
  // Cleared again so that the following answers can come only from the interface.
  ch->Data.Status.Mode = 0;
  ch->Data.Status.Typ = ChTypCanIn;
  // The interface number sits in the low bits of P3: 0x10 still selects interface 0, 1 selects the
  // second one, and 5 selects none, which counts as not hidden.
  ch->Data.Params.P3 = 0x10;  // interface 0
  EXPECT_TRUE(IsChannelParamHidden(logger.get(), ch));
  // Without a device object there is no interface list to look in, so the same channel is not
  // hidden.
  EXPECT_FALSE(IsChannelParamHidden(nullptr, ch));
  ch->Data.Params.P3 = 1;
  EXPECT_FALSE(IsChannelParamHidden(logger.get(), ch));
  ch->Data.Params.P3 = 5;  // no such interface
  EXPECT_FALSE(IsChannelParamHidden(logger.get(), ch));
}

TEST(TransmitList, AddingFillsTheCycleFromTheSecondValue) {
  auto logger = DeviceWith(4, 16);  // records 0x00, 0x10, 0x20, 0x30
  logger->ClearTransmitList();
  EXPECT_TRUE(logger->TransmitListIsEmpty());
  // Channel numbers count from 1, so with four channels both 0 and 5 are out of range and must
  // leave the records and the bits untouched.
  const TTransmitList before = logger->TransmitList;
  logger->AddChannelNrToTransmitList(0);
  logger->AddChannelNrToTransmitList(5);
  EXPECT_EQ(logger->TransmitList, before);

  // Channel 3 is the one at index 2, with its position at 0x20. As the only member it takes all 32
  // places.
  logger->AddChannelNrToTransmitList(3);
  for (std::uint8_t v : logger->TransmitList.TransmitArray) EXPECT_EQ(v, 0x20);
  logger->AddChannelNrToTransmitList(2);
  // Two channels share the 32 places in turn, 16 each, and the one added last comes first.
  for (std::size_t j = 0; j < 32; ++j) EXPECT_EQ(logger->TransmitList.TransmitArray[j], j % 2 == 0 ? 0x10 : 0x20) << j;
  EXPECT_FALSE(logger->TransmitListIsEmpty());
  // The bit number is the channel number itself, not the index: channels 3 and 2 give 0x0C.
  EXPECT_EQ(logger->TransmitList.ChannelsToTransmit[0], (1u << 3) | (1u << 2));
  // Each place becomes two hex digits, so eight characters cover the first four places: 10, 20,
  // 10, 20.
  EXPECT_EQ(TransmitListToHex(logger->TransmitList).substr(0, 8), "10201020");

  // Adding a channel again keeps its records and bits (the cycle may turn).
  const TTransmitList twice = logger->TransmitList;
  // The comparison goes through SameTransmitList and not through ==, because the cycle may start
  // at another record after the second adding.
  logger->AddChannelNrToTransmitList(2);
  EXPECT_TRUE(SameTransmitList(logger->TransmitList, twice));
  EXPECT_EQ(logger->TransmitList.ChannelsToTransmit, twice.ChannelsToTransmit);
}

TEST(TransmitList, RemovingRebuildsFromTheOtherChannels) {
  auto logger = DeviceWith(4, 16);
  logger->ClearTransmitList();
  for (std::uint16_t n : {1, 2, 4}) logger->AddChannelNrToTransmitList(n);
  const TTransmitList full = logger->TransmitList;
  // Channel 3 exists but was never added, so the list must stay equal down to the order of its
  // places.
  logger->RemoveChannelNrFromTransmitList(3);  // not in the list
  EXPECT_EQ(logger->TransmitList, full);
  logger->RemoveChannelNrFromTransmitList(2);
  EXPECT_EQ(logger->TransmitList.ChannelsToTransmit[0], (1u << 1) | (1u << 4));
  // The records are gathered in a set, since only their presence is checked and not their order.
  // Channels 1 and 4 lie at 0x00 and 0x30; the 0x10 of channel 2 must be gone from every place.
  std::set<std::uint8_t> records(logger->TransmitList.TransmitArray.begin(), logger->TransmitList.TransmitArray.end());
  EXPECT_EQ(records, (std::set<std::uint8_t>{0x00, 0x30}));
}

TEST(TransmitList, RecordNumbersOrOffsetsByDeviceKind) {
  // The step is chosen so that positions no longer fit into one byte; with small positions a
  // wrongly built entry could go unnoticed.
  auto logger = DeviceWith(3, 0x120);  // positions 0, 0x120, 0x240
  logger->ClearTransmitList();
  logger->AddChannelNrToTransmitList(2);
  EXPECT_EQ(logger->TransmitList.TransmitArray[0], 0x20);  // offset: 0x120 and 0xFF, low four bits clear
  logger->Setting.LoggerSetting.Memory.Compression = 4;
  logger->Setting.LoggerSetting.Version.SoftwareNr = 3;
  // The list is emptied after the kind was changed, so that it holds no entry built in the offset
  // form.
  logger->ClearTransmitList();
  logger->AddChannelNrToTransmitList(3);
  // As an offset the same position would give 0x40 (0x240 and 0xF0), so the value shows which of
  // the two forms was used.
  EXPECT_EQ(logger->TransmitList.TransmitArray[0], 0x24);  // record number 0x240 shr 4
  logger->Setting.LoggerSetting.Memory.Compression = 12;  // beyond the kinds with record numbers
  EXPECT_FALSE(logger->UsesRecordNumbers());
}

TEST(TransmitList, SameListIgnoresOrderAndRepetition) {
  TTransmitList a, b;
  // Here 0x10 stands 31 times and 0x20 once, in the other list the reverse. Both hold the same two
  // records, which is all that counts; a third record in one of them makes the lists differ.
  a.TransmitArray.fill(0x10);
  a.TransmitArray[3] = 0x20;
  b.TransmitArray.fill(0x20);
  b.TransmitArray[0] = 0x10;
  EXPECT_TRUE(SameTransmitList(a, b));
  b.TransmitArray[1] = 0x30;
  EXPECT_FALSE(SameTransmitList(a, b));
}

TEST(QuickDownList, SortedWithDuplicates) {
  TBasicLogger logger(nullptr, 0, false);
  for (int n : {5, 2, 5}) logger.AddChannelToQuickDownList(n);
  // Channels are sorted as they are added, and one added twice stays twice. Code that counts the
  // entries must not take them for distinct channels.
  EXPECT_EQ(logger.Setting.ChannelQuickDownList, (std::vector<std::int32_t>{2, 5, 5}));
  logger.EmptyQuickDownList();
  EXPECT_TRUE(logger.Setting.ChannelQuickDownList.empty());
}

// One row of the block count table: make fills the memory and status fields that matter, dump is
// the value of the global MemoryDumpMode, and blocks is the expected count.
struct BlocksCase {
  const char* name;
  std::function<void(TLoggerMemory&, TLoggerStatus&)> make;
  bool dump;
  int blocks;
};

class BlocksToDownload : public ::testing::TestWithParam<BlocksCase> {
 protected:
  // The mode is global, so it is switched off after each row. TearDown also runs when an
  // expectation failed, which keeps a failing row from disturbing later tests.
  void TearDown() override { MemoryDumpMode = false; }
};

TEST_P(BlocksToDownload, Count) {
  const BlocksCase& c = GetParam();
  TBasicLogger logger(nullptr, 0, false);
  c.make(logger.Setting.LoggerSetting.Memory, logger.Setting.LoggerSetting.Status);
  MemoryDumpMode = c.dump;
  EXPECT_EQ(logger.BlocksToDownload(), c.blocks);
}

// The first two rows mark the edge of rounding up: 129 is 2 x 64 + 1 and gives 2, while 130 is 2 x
// 64 + 2 and gives 3.
INSTANTIATE_TEST_SUITE_P(
    Table, BlocksToDownload,
    ::testing::Values(
        BlocksCase{"RemainderOneAddsNothing", [](TLoggerMemory& m, TLoggerStatus&) { m.Pointer = 129; }, false, 2},
        BlocksCase{"RemainderTwoAddsOne", [](TLoggerMemory& m, TLoggerStatus&) { m.Pointer = 130; }, false, 3},
        BlocksCase{"BanksOfKindFour",
                   [](TLoggerMemory& m, TLoggerStatus&) {
                     // The current bank is read as well: 7 + 1 = 8, well below the limit of 100.
                     m.Compression = 4;
                     m.AktBank = 7;
                     m.Pointer = 1;
                     m.AnzBank = 100;
                   },
                   false, 8},
        BlocksCase{"BanksAtMostAnzBank",
                   [](TLoggerMemory& m, TLoggerStatus&) {
                     // The same position as in the row before would again give 8, but AnzBank caps
                     // it at 7.
                     m.Compression = 1;
                     m.AktBank = 7;
                     m.Pointer = 1;
                     m.AnzBank = 7;
                   },
                   false, 7},
        BlocksCase{"WrappedMemory",
                   [](TLoggerMemory& m, TLoggerStatus& s) {
                     // Counting up to the current bank would give 3. With one memory run completed
                     // and the mode bit set, StopAdresse gives the count instead.
                     m.Compression = 3;
                     m.AktBank = 2;
                     m.SpeicherLaeufe = 1;
                     m.StopAdresse = 40;
                     s.Mode = 0x8000;
                   },
                   false, 40},
        BlocksCase{"MemoryDump",
                   [](TLoggerMemory& m, TLoggerStatus&) {
                     // The whole memory is counted, however far it was written: 16 x 65536 =
                     // 1048576 bytes, which is 32 blocks of 32768.
                     m.AnzBank = 16;
                     m.BankSize = 65536;
                   },
                   true, 32},
        BlocksCase{"MemoryDumpOfKindFiveIsBanks",
                   [](TLoggerMemory& m, TLoggerStatus&) {
                     // The same memory as in the row before, but this kind is read in banks even
                     // for a dump, so the count is 16 and not 32.
                     m.Compression = 5;
                     m.AnzBank = 16;
                     m.BankSize = 65536;
                   },
                   true, 16},
        BlocksCase{"HugeMemoryDumpDoesNotWrap",
                   [](TLoggerMemory& m, TLoggerStatus&) {
                     // The product is close to 2 to the power of 62, far beyond 32 bits. Even
                     // divided into blocks it does not fit an int, so the result stops at the
                     // largest int.
                     m.AnzBank = 0x7FFFFFFF;
                     m.BankSize = 0x7FFFFFFF;
                   },
                   true, 0x7FFFFFFF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlocksToDownload, QuickPartialDownloadScalesByTheVectorSize) {
  dsfix::ProgramFolders program;
  // The scaling by vector size is an option of the program's ini file, so it has to be switched on
  // before the count is asked for.
  ParamHandler->IniFile->WriteBool("Special", "QuickPartlyDownload", true);
  auto logger = DeviceWith(4);
  TLoggerSetting& l = logger->Setting.LoggerSetting;
  l.Memory.Compression = 4;
  l.Memory.AktBank = 9;
  l.Memory.Pointer = 1;
  l.Memory.AnzBank = 100;
  l.Memory.BankSize = 1000;
  l.Status.SubTyp = 0x10000;
  // All four channels are on, so the full vector has 8 bytes. With only the quick-download channel
  // on it has 2, and that ratio scales the count.
  for (int i = 0; i < 4; ++i) logger->Setting.ChannelSetting->GetObject(i)->SetSwitchedOn(true);
  // Two bytes per switched-on channel.
  SetVectorSizeFunction([](TBasicLogger& lg) { return 2 * lg.RecordingChannels(); });
  logger->AddChannelToQuickDownList(1);
  // The 10 is AktBank 9 plus one, and the fraction is rounded up so that the last part of the data
  // is not cut off.
  EXPECT_EQ(logger->BlocksToDownload(), 3);  // 10 × 2 / 8 = 2.5
  EXPECT_EQ(logger->RecordingChannels(), 4);  // the channels are switched back
  logger->AddChannelToQuickDownList(7);       // beyond the channels: ignored
  EXPECT_EQ(logger->BlocksToDownload(), 3);
  // The function is global, so it is taken out again before other tests ask for a vector size.
  SetVectorSizeFunction({});
}

TEST(BasicLogger, MinVersionText) {
  EXPECT_EQ(MinVersionText(0), "xxxx.x.0.0.0");
  // The version is packed with one byte per part, the highest first: 131072 + 2560 + 5 reads as
  // 2.10.5.
  EXPECT_EQ(MinVersionText(2 * 65536 + 10 * 256 + 5), "xxxx.x.2.10.5");
  SetProgramVersionForTesting(0x010203);
  EXPECT_TRUE(ProgramOlderThan(0x010204));
  // An equal version does not count as older.
  EXPECT_FALSE(ProgramOlderThan(0x010203));
  SetProgramVersionForTesting(-1);
}

TEST(BasicLogger, DealerAndFactorySettingsDisableUnusedChannels) {
  auto logger = DeviceWith(3);
  TSetting& s = logger->Setting;
  s.ChannelSetting->GetObject(0)->Data.Name.Name = "N/A";
  s.ChannelSetting->GetObject(1)->Data.Name.Name = "n/a";
  s.ChannelSetting->GetObject(2)->Data.Name.Name = "Speed";
  // Channel 0: mode 0 (disabled); channel 1: mode 0x80 (recording); channel 2 not "N/A".
  s.DealerSetting = "[300]\r\n1=2,0,0,\r\n[301]\r\n1=2,0,80,\r\n[302]\r\n1=2,0,0,\r\n";
  s.LoggerSetting.Status.Status = 0x10000000;
  // Set beforehand on a channel that should not be disabled, to show that marking also clears
  // flags left from an earlier run.
  s.ChannelSetting->GetObject(2)->Disabled = true;
  MarkDisabledChannels(s);
  EXPECT_TRUE(s.ChannelSetting->GetObject(0)->Disabled);
  EXPECT_FALSE(s.ChannelSetting->GetObject(1)->Disabled);
  EXPECT_FALSE(s.ChannelSetting->GetObject(2)->Disabled);
  // Without the status bit the text does not count.
  s.LoggerSetting.Status.Status = 0x20000000;
  MarkDisabledChannels(s);
  EXPECT_FALSE(s.ChannelSetting->GetObject(0)->Disabled);
  // The same text now counts, because the status bit still set belongs to the factory setting. One
  // step earlier that setting was empty and nothing was disabled.
  s.FactorySetting = s.DealerSetting;
  MarkDisabledChannels(s);
  EXPECT_TRUE(s.ChannelSetting->GetObject(0)->Disabled);
}

TEST(BasicLogger, RecordedTimeFromTheLastRecTimeChannel) {
  auto logger = DeviceWith(3);
  T_Channels& c = *logger->Setting.ChannelSetting;
  // Factor 1 and offset 0, so a channel's value is its raw number until a test step changes the
  // calibration.
  for (int i = 0; i < 3; ++i) c[i]->Data.Calc.Calibration = {1, 0, 0, 1};
  EXPECT_EQ(logger->RecordedTimeInSeconds(), 0);
  c[0]->Data.Name.Name = "RecTime";
  c[0]->SetValue(10);
  // The blanks around the name must be ignored and the later channel must win; if either failed,
  // the result would be the 10 of channel 0.
  c[2]->Data.Name.Name = " RecTime ";
  c[2]->Data.Calc.Calibration = {0.5f, 0, 0, 1};
  c[2]->SetValue(25);  // 12.5 rounds to the even 12
  EXPECT_EQ(logger->RecordedTimeInSeconds(), 12);
}

// ---- with a data source ----

class BasicLoggerOnDevice : public ::testing::TestWithParam<dsfix::LinkKind> {
 protected:
  // Members are destroyed in reverse order, so the simulator goes first while the event log and
  // the defaults still exist. The data source and the device objects are locals of each test and
  // are gone before that.
  dsfix::ProtocolDefaults defaults;
  dsfix::EventLog events;
  LoggerSim sim;
};

TEST_P(BasicLoggerOnDevice, FirstReadNamesTheDeviceOrReportsCode18) {
  sim.AddLogger(simfix::Ldd("basic.LDD"));
  auto ds = dsfix::Connect(sim, GetParam());
  // With true as the last argument the constructor itself reads from the device, so the name and
  // the connection state are there at once.
  TBasicLogger found(ds.get(), 0x11, true);
  EXPECT_EQ(found.Connected(), TConnected::Via_Comm);
  EXPECT_EQ(found.LoggerName(), "Sim Logger");
  EXPECT_EQ(found.Setting.PointerToLogger, &found);
  // The identifier is the address in hex, an H and the serial number in eight hex digits.
  EXPECT_EQ(found.Identifier(), "11H00001A2B");

  // Nothing answers on 0x21. The object is still usable, with a name made from its address and no
  // connection, and the failure shows only through the event.
  TBasicLogger missing(ds.get(), 0x21, true);
  EXPECT_EQ(missing.Connected(), TConnected::Via_Nothing);
  EXPECT_EQ(missing.LoggerName(), "unknown_0x21");
  EXPECT_TRUE(events.Has(kMsgCommEvent, 18));
}

TEST_P(BasicLoggerOnDevice, AvailableComparesTheIdentifier) {
  LogCapture log;
  sim.AddLogger(simfix::Ldd("basic.LDD"));
  auto ds = dsfix::Connect(sim, GetParam());
  // Created without the first read, so no serial number is known when Available is first called.
  TBasicLogger logger(ds.get(), 0x11, false);
  // Serial not known yet: taken from the answer.
  EXPECT_TRUE(logger.Available());
  EXPECT_EQ(logger.Setting.LoggerSetting.Version.SerienNr, 0x1A2B);
  // The second call compares with the serial number the first one stored, so the first answer
  // decides which device is expected from then on.
  EXPECT_TRUE(logger.Available());
  logger.Setting.LoggerSetting.Version.SerienNr = 0x1A2C;
  EXPECT_FALSE(logger.Available());
  EXPECT_EQ(dsfix::LinesWith(log, "LoggerID read but unexpected! Adress: 0x11 ID read: 11h00001A2B ID expected: "
                                  "11h00001A2C").size(),
            1u);
}

TEST_P(BasicLoggerOnDevice, RefusedAddressChangeIsRolledBack) {
  sim.AddLogger(simfix::Ldd("basic.LDD"));
  auto ds = dsfix::Connect(sim, GetParam());
  TBasicLogger logger(ds.get(), 0x11, true);
  // No acknowledgement will come, so the wait for it is kept short.
  AckTimeOut = 200;
  logger.SetLoggerAdresse(0x12);  // the device listens on 0x11: nobody takes the change
  EXPECT_EQ(logger.LoggerAdresse(), 0x11);
  // Only the communication line went out.
  bool cw = false;
  for (const auto& f : sim.ReceivedFrames())
    if (f.Command == "CW") {
      cw = true;
      EXPECT_EQ(f.Address, 0x12);
      EXPECT_EQ(f.Param, "[200]\r\n5=12,,,,,\r\n");
    }
  // Without this flag the test would also pass if no CW frame had been sent at all.
  EXPECT_TRUE(cw);
}

TEST_P(BasicLoggerOnDevice, RestoreDefaultTransmitListIsSent) {
  sim.AddLogger(simfix::Ldd("basic.LDD"));
  auto ds = dsfix::Connect(sim, GetParam());
  TBasicLogger logger(ds.get(), 0x11, false);
  T_Channels& c = *logger.Setting.ChannelSetting;
  c.SetLength(5);
  // Positions 0, 8, 0x10, 0x18 and 0x20 lie in only three records of 16 bytes, so the default
  // cycle is 0x00, 0x10, 0x20 and then starts again.
  for (int i = 0; i < 5; ++i) c[i]->Data.User.PosInRARecord = i * 8;  // last at 0x20
  EXPECT_TRUE(logger.RestoreDefaultTransmitList());
  // The restored defaults count as an empty list although the array holds records, so emptiness
  // must not be judged by the array alone.
  EXPECT_TRUE(logger.TransmitListIsEmpty());
  const std::uint8_t expected[6] = {0x00, 0x10, 0x20, 0x00, 0x10, 0x20};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(logger.TransmitList.TransmitArray[static_cast<std::size_t>(j)], expected[j]);
  // The simulator's own copy is compared, which shows that the list reached the device and was not
  // merely set in the object.
  std::vector<std::uint8_t> sent = sim.Logger(0).TransmitList();
  EXPECT_EQ(std::vector<std::uint8_t>(logger.TransmitList.TransmitArray.begin(), logger.TransmitList.TransmitArray.end()),
            sent);
  // A new device object starts from the offset defaults as restored last.
  TBasicLogger next(nullptr, 0, false);
  EXPECT_EQ(next.TransmitList.TransmitArray, logger.TransmitList.TransmitArray);
}

// Each test of this fixture runs once over TCP and once over a pseudo-terminal.
INSTANTIATE_TEST_SUITE_P(Links, BasicLoggerOnDevice, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);

TEST(PermanentFile, NameIsOnePathComponent) {
  EXPECT_EQ(PermanentFileName("Kart 1"), "P_Kart 1.HED");
  // Slash, backslash and colon each become an underscore, so a device name cannot lead into
  // another folder. Dots stay, but between the prefix and the extension they no longer name the
  // parent folder.
  EXPECT_EQ(PermanentFileName("a/b\\c:d"), "P_a_b_c_d.HED");
  EXPECT_EQ(PermanentFileName(".."), "P_...HED");
}

TEST(PermanentFile, RenamedLoggerTakesTheChosenSheet) {
  dsfix::ProgramFolders program;
  // The sheets lie in the data folder of the program settings.
  const std::string data = Translator->DataPath();
  ASSERT_EQ(PermanentFileFolder(), data);
  WriteBytes(data + "P_Old.HED", "old sheet");
  TLDataSourceFile file(program.File("x.LDD"));
  // Only a device's sheet is checked: a file source is left alone.
  TBasicLogger onFile(&file, 0x11, false);
  onFile.Setting.SettingAsText = {"[200]", "1=Old,1,"};
  onFile.SetLoggerName("New");
  CheckPermanentFile(&onFile);
  EXPECT_FALSE(std::filesystem::exists(data + "P_New.HED"));

  // No link is opened here: the kind of the data source is what matters, so a null connection is
  // enough.
  TLDataSourceComm device(nullptr);
  TBasicLogger logger(&device, 0x11, false);
  logger.Setting.SettingAsText = {"[200]", "1=Old,1,"};
  logger.SetLoggerName("New");
  // P_Old exists, P_New does not: copied without a question.
  SetChoosePermanentFile([](const std::string&, const std::string&, std::string&) -> bool {
    // Reaching this callback is itself the failure; the returned false only completes the
    // function.
    ADD_FAILURE() << "asked";
    return false;
  });
  CheckPermanentFile(&logger);
  EXPECT_EQ(ReadBytes(data + "P_New.HED"), "old sheet");

  // Both exist under different names: the user chooses.
  WriteBytes(data + "P_Other.HED", "other sheet");
  // P_New now exists from the copy above, next to P_Old and P_Other, so the check can no longer
  // decide on its own.
  int asked = 0;
  SetChoosePermanentFile([&](const std::string& oldName, const std::string& newName, std::string& chosen) {
    ++asked;
    EXPECT_EQ(oldName, "Old");
    EXPECT_EQ(newName, "New");
    // The answer is a bare file name without its folder, and returning true accepts it. P_New is
    // then overwritten with the content of that sheet.
    chosen = "P_Other.HED";
    return true;
  });
  CheckPermanentFile(&logger);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadBytes(data + "P_New.HED"), "other sheet");

  // A cancelled question is not asked again for the same device.
  SetChoosePermanentFile([&](const std::string&, const std::string&, std::string&) {
    ++asked;
    return false;
  });
  CheckPermanentFile(&logger);
  CheckPermanentFile(&logger);
  // The count was 1 before the two calls, so only the first of them asked; the second found the
  // cancellation remembered.
  EXPECT_EQ(asked, 2);
  // The callback holds references to locals of this test and must be removed before they go. The
  // remembered cancellation is dropped too, so that later tests are asked again.
  SetChoosePermanentFile({});
  ForgetCancelledPermanentFile();
}



// The device link's services with a table folder of the test's own.
struct TableFolderServices : TCommSettingsServices {
  // The object registers itself on creation and removes itself on destruction, so the table folder
  // applies exactly as long as the object lives.
  explicit TableFolderServices(std::string folder) : Folder(std::move(folder)) { SetSettingsServices(this); }
  ~TableFolderServices() override { SetSettingsServices(nullptr); }
  std::string TablePath() override { return Folder; }
  std::string EventPath() override { return {}; }
  std::string Folder;
};


TEST(BasicLogger, ChannelsConvertThroughTheTablesOfTheirDeviceObject) {
  TempFolder dir;
  // The trailing slash is needed because file names are simply appended to this path.
  const std::string tables = dir.File("Tables/");
  std::filesystem::create_directories(tables);
  // The file of the string table; no file "GAP" exists.
  WriteBytes(tables + "GEAR.TBL", "[402]\r\n1=10,3,8,GEAR,200,0,0,\r\n2=N,1,2,\r\n3=1,1,0,3F800000,0,0,3F800000,0,\r\n");
  TableFolderServices services(tables);
  // The table handler is shared by the whole program, so it is emptied before and after the test;
  // otherwise tables loaded from another folder could be found here, or these ones later.
  TableHandler().Clear();

  auto logger = DeviceWith(2);
  logger->Setting.TableSetting.resize(2);
  logger->Setting.TableSetting[0].Name = "GEAR";
  logger->Setting.TableSetting[0].Typ = 0x200;
  // This entry has a name but no table file behind it, which is the case where the channel must
  // fall back to its calibration.
  logger->Setting.TableSetting[1].Name = "GAP";
  for (int i = 0; i < 2; ++i) {
    TLoggerChannel& d = (*logger->Channels())[i]->Data;
    d.Status.Mode = 1;
    d.Status.Resolution = 10;
    d.Format.TabNr = i;
    d.User.TabellenName = logger->Setting.TableSetting[static_cast<size_t>(i)].Name.view();
    d.Calc.Calibration = {2, 1, 0, 1};
    d.Calc.DataType = 0;
    d.Format.Format = {1, 5};
  }
  // This ties each channel to its device object. Conversions start from the channel alone and
  // reach the device's tables through that link, so it has to be set before the first value is
  // read.
  logger->SetLoggerOfChannels();
  T_Channel& gear = *(*logger->Channels())[0];
  T_Channel& gap = *(*logger->Channels())[1];
  gear.SetValue(2);
  gap.SetValue(10);
  EXPECT_EQ(SettingsServices().SettingOfLogger(gear.Data.MyLogger), &logger->Setting);
  EXPECT_TRUE(ChannelUsesStringTable(&gear));
  EXPECT_EQ(GetChannelValueAsString(&gear), "1");  // the text of digits 2, not "  2"
  EXPECT_FALSE(ChannelUsesTable(&gap));             // a table named GAP: the calibration
  EXPECT_DOUBLE_EQ(GetChannelValue(&gap), 21);      // 2 x 10 + 1

  // A channel that outlived its device object has no owning setting.
  T_Channel copy = gap;
  // The copy still holds the old MyLogger pointer, which now points to a destroyed object. The
  // lookup has to recognise that the device is gone without reading through the pointer, and
  // answers null just as for a null pointer.
  logger.reset();
  EXPECT_EQ(SettingsServices().SettingOfLogger(copy.Data.MyLogger), nullptr);
  EXPECT_EQ(SettingsServices().SettingOfLogger(nullptr), nullptr);
  TableHandler().Clear();
}

}  // namespace BasicLoggerTestFile
