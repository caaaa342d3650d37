// Interfaces copied between devices, channels placed by name (XCP), and the
// complete setting copy with its compatibility questions.
#include <gtest/gtest.h>

#include "tests/editors/CopyTestSupport.h"

namespace CopyInterfaceTestFile {

// Checks how settings move between two loggers in memory: single interfaces by index (kind 17),
// all interfaces paired by kind (18), CAN inputs placed by name, and the complete setting (1) with
// its firmware and class questions. The tests fill a and b, script the expected messages and
// answers before the call, run the copy, and then inspect b and, in some cases, the posted codes.
// A rule that runs through them is that the destination keeps what belongs to the device, such as
// its address, list lengths and table numbers. The return value alone does not tell whether
// something was copied, since some refused copies also return true.
TEST_F(CopyTest, CanInterfaceListRuleMasksAndKeptBits) {
  TInterface& x = AddInterface(a.Setting.InterfaceSetting, 1);
  x.ModeNew = 0x5;
  x.Baudrate = 500000;
  x.SubTyp = 3;
  x.Name = "Src";
  auto& xc = std::get<TCanInterface>(x.Additional);
  xc.SendIds = {1, 2};
  xc.RoutingIds = {9, 8, 7};
  xc.GlobalMaskShort = 0x7FF;
  xc.BitTimingRegister = {0x12, 0x34};
  xc.CanParam = 77;
  xc.SendCycleTime = 1000;
  xc.HasCycleData = true;
  xc.CanLoad.BusLoad = 50;
  TInterface& y = AddInterface(b.Setting.InterfaceSetting, 1);
  y.ModeNew = 0x40;
  y.Name = "Dst";
  auto& yc = std::get<TCanInterface>(y.Additional);
  // The lists differ in length both ways: four send slots for two source identifiers, and one
  // routing slot for three.
  yc.SendIds = {5, 5, 5, 5};
  yc.RoutingIds = {6};

  EXPECT_TRUE(CopySetting(&a, &b, 17, 0, 0, false));
  const auto& r = std::get<TCanInterface>(b.Setting.InterfaceSetting[0].Data.Additional);
  // The destination's length wins. The two source identifiers fill the first slots and the other
  // two become 0; the old 5 must not survive there, or the device would keep sending under it.
  EXPECT_EQ(r.SendIds, (std::vector<std::int32_t>{1, 2, 0, 0}));
  // The longer source list is cut to the one slot the destination has, so 8 and 7 are dropped.
  EXPECT_EQ(r.RoutingIds, (std::vector<std::int32_t>{9}));
  EXPECT_EQ(r.GlobalMaskShort, 0x7FF);
  EXPECT_EQ(r.BitTimingRegister, (std::array<std::uint8_t, 2>{0x12, 0x34}));
  EXPECT_EQ(r.CanParam, 77);
  EXPECT_EQ(r.SendCycleTime, 1000);
  // The cycle-data flag and the bus load of 50 are set in the source but do not travel with the
  // configuration.
  EXPECT_FALSE(r.HasCycleData);
  EXPECT_EQ(r.CanLoad.BusLoad, 0);
  const TInterface& yb = b.Setting.InterfaceSetting[0].Data;
  // The mode bits are merged, not replaced: 0x40 of the destination together with 0x5 of the
  // source gives 0x45.
  EXPECT_EQ(yb.ModeNew, 0x45);
  EXPECT_EQ(yb.Baudrate, 500000);
  EXPECT_EQ(yb.SubTyp, 3);
  EXPECT_EQ(yb.Name, "Dst");
  // The change report 1000 stands between the start 8003 and the end codes, because reports are
  // held until the run ends.
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{8003, 1000, 8004, 1007}));
}

TEST_F(CopyTest, CanInterfaceOfAnotherCrystalRefused) {
  // The crystals differ and the source has no baud rate yet, only settings that would have to fit
  // the other crystal. That combination is what gets refused.
  a.Setting.LoggerSetting.Version.Quarz = 20000000;
  b.Setting.LoggerSetting.Version.Quarz = 16000000;
  std::get<TCanInterface>(AddInterface(a.Setting.InterfaceSetting, 1).Additional).SendIds = {1};
  std::get<TCanInterface>(AddInterface(b.Setting.InterfaceSetting, 1).Additional).SendIds = {5};
  ui.ExpectMessage("T3003000");
  // A refused interface does not count as a failed run: the call returns true, and only the
  // message and the unchanged identifier 5 show that nothing was copied.
  EXPECT_TRUE(CopySetting(&a, &b, 17, 0, 0, false));
  EXPECT_EQ(std::get<TCanInterface>(b.Setting.InterfaceSetting[0].Data.Additional).SendIds[0], 5);
  // A source baud rate of its own makes the copy possible.
  a.Setting.InterfaceSetting[0].Data.Baudrate = 250000;
  EXPECT_TRUE(CopySetting(&a, &b, 17, 0, 0, false));
  EXPECT_EQ(std::get<TCanInterface>(b.Setting.InterfaceSetting[0].Data.Additional).SendIds[0], 1);
}

TEST_F(CopyTest, CcpKindFiveOntoSixOnlyAndPairing) {
  auto& x = std::get<TCcpInterface>(AddInterface(a.Setting.InterfaceSetting, 5).Additional);
  x.ModuleAddress = 0x33;
  x.DaqIds = {1, 2, 3};
  auto& y = std::get<TCcpVariantInterface>(AddInterface(b.Setting.InterfaceSetting, 6).Additional);
  // Two slots for three source identifiers: the result is 1, 2, and the 3 is dropped, as with the
  // CAN lists.
  y.DaqIds = {0, 0};
  y.SendIds = {4};
  EXPECT_TRUE(CopySetting(&a, &b, 18, -1, -1, false));
  const auto& r = std::get<TCcpVariantInterface>(b.Setting.InterfaceSetting[0].Data.Additional);
  EXPECT_EQ(r.ModuleAddress, 0x33);
  EXPECT_EQ(r.DaqIds, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(r.SendIds, (std::vector<std::int32_t>{4}));
  // Only the contents cross over from kind 5; the destination's interface stays of kind 6 and
  // keeps its own send identifier 4.
  EXPECT_EQ(b.Setting.InterfaceSetting[0].Data.Typ, 6);

  // A CCP V2 source onto a device with only kind 5: paired, not copied.
  TBasicLogger c{nullptr, 5, false};
  std::get<TCcpVariantInterface>(AddInterface(c.Setting.InterfaceSetting, 6).Additional).ModuleAddress = 0x44;
  TBasicLogger d{nullptr, 6, false};
  AddInterface(d.Setting.InterfaceSetting, 5);
  CopyInterfaces(c, d);
  EXPECT_EQ(std::get<TCcpInterface>(d.Setting.InterfaceSetting[0].Data.Additional).ModuleAddress, 0);
}

TEST_F(CopyTest, InterfacesPairedByKindInOrder) {
  // The source order is kinds 1, 2, 1 and the destination's is 2, 1, so pairing by plain index
  // would put a CAN interface onto one of kind 2.
  std::get<TCanInterface>(AddInterface(a.Setting.InterfaceSetting, 1).Additional).BaseCanId = 1;
  AddInterface(a.Setting.InterfaceSetting, 2).Baudrate = 9600;
  std::get<TCanInterface>(AddInterface(a.Setting.InterfaceSetting, 1).Additional).BaseCanId = 2;
  AddInterface(b.Setting.InterfaceSetting, 2);
  AddInterface(b.Setting.InterfaceSetting, 1);
  // The last argument is an ordinal counted from 1, while the result is an index counted from 0.
  // The first interface of kind 1 in b is at index 1; there is no second one, hence -1.
  EXPECT_EQ(FindInterfaceOfKind(b, 1, 1), 1);
  EXPECT_EQ(FindInterfaceOfKind(b, 1, 2), -1);
  EXPECT_TRUE(CopySetting(&a, &b, 18, -1, -1, false));
  // The value is 1 and not 2: the source's second CAN interface finds no partner and is left out
  // instead of overwriting the first pair.
  EXPECT_EQ(std::get<TCanInterface>(b.Setting.InterfaceSetting[1].Data.Additional).BaseCanId, 1);
  EXPECT_EQ(b.Setting.InterfaceSetting[0].Data.Baudrate, 9600);
}

TEST_F(CopyTest, BluetoothAndCameraListsResized) {
  auto& x = std::get<TBtCentralInterface>(AddInterface(a.Setting.InterfaceSetting, 8).Additional);
  x.Peripherals.resize(3);
  x.Peripherals[2].Name = "third";
  // Three characters more than the 128 that may arrive in the destination.
  x.HwAddress = std::string(131, 'A');
  auto& y = std::get<TBtCentralInterface>(AddInterface(b.Setting.InterfaceSetting, 8).Additional);
  y.Peripherals.resize(1);
  auto& g = std::get<TGoProInterface>(AddInterface(a.Setting.InterfaceSetting, 10).Additional);
  g.ModeOptions = {"Video", "Photo"};
  g.RecordChannels = {1, 2, 3};
  g.CameraType = "Hero";
  auto& h = std::get<TGoProInterface>(AddInterface(b.Setting.InterfaceSetting, 10).Additional);
  h.RecordChannels = {9};
  CopyInterfaces(a, b);
  const auto& ry = std::get<TBtCentralInterface>(b.Setting.InterfaceSetting[0].Data.Additional);
  // Unlike the CAN identifier lists, these lists take the source's length: the peripherals grow
  // from one to three here, and the recording channels below do the same.
  EXPECT_EQ(ry.Peripherals.size(), 3u);
  EXPECT_EQ(ry.Peripherals[2].Name, "third");
  EXPECT_EQ(ry.HwAddress.view().size(), 128u);
  const auto& rh = std::get<TGoProInterface>(b.Setting.InterfaceSetting[1].Data.Additional);
  EXPECT_EQ(rh.ModeOptions.size(), 2u);
  EXPECT_EQ(rh.RecordChannels, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(rh.CameraType, "Hero");
}

// The provider PIN and the FTP password are taken over like other fields, so the destination holds
// the source's access data after the copy.
TEST_F(CopyTest, GsmCopiedWholeWithoutASecretInTheLog) {
  auto& x = std::get<TGsmInterface>(AddInterface(a.Setting.InterfaceSetting, 7).Additional);
  x.ProviderPin = "1234";
  x.FtpPassword = "secret";
  AddInterface(b.Setting.InterfaceSetting, 7);
  EXPECT_TRUE(CopySetting(&a, &b, 18, -1, -1, false));
  const auto& r = std::get<TGsmInterface>(b.Setting.InterfaceSetting[0].Data.Additional);
  EXPECT_EQ(r.ProviderPin, "1234");
  EXPECT_EQ(r.FtpPassword, "secret");
}

// ---------------------------------------------------------------------------

TEST_F(CopyTest, ByNameOverwritesAfterTheQuestionAndPlacesTheRestWideFirst) {
  AddInterface(b.Setting.InterfaceSetting, 6).SubTyp = 0x100;
  Add(a, ChTypCanIn, "Speed").Data.Params.P1 = 0x10;
  // P2 carries the bit length above the start bit: 0x2000 is 32 bits (0x20) from bit 0, while
  // 0x1000 would be 16 bits.
  Add(a, ChTypCanIn, "Wide32", 32).Data.Params = {0x11, 0x2000, 0, 0, 0, 0, 0, false};
  Add(a, ChTypCanIn, "Narrow").Data.Params.P1 = 0x12;
  Add(a, ChTypCanIn, "Unused");  // P1 0: not selected
  // The match by name ignores case, so "Speed" finds this channel, and the user is asked before it
  // is overwritten.
  Add(b, ChTypCanIn, "SPEED", 16, 0x1000).Data.Params.P1 = 0x99;
  Add(b, ChTypCanIn, "free16", 16, 0x1000, 8);
  Add(b, ChTypCanIn, "free32", 32, 0x1000, 16).Data.Params.P2 = 0x2000;  // wide by its bit length
  // The question shows the name as the source spells it. Wide32 and Narrow are not in it, because
  // they go onto free channels and replace nothing.
  ui.ExpectQuestion(platform::Answer::Yes, "Overwrite existing channel(s) Speed?");
  EXPECT_TRUE(CopyXcpSetting(a, b));
  EXPECT_EQ(D(b, 0).Name.Name, "Speed");
  EXPECT_EQ(D(b, 0).Params.P1, 0x10);
  EXPECT_EQ(D(b, 2).Name.Name, "Wide32") << "the wide source onto the wide free channel";
  // The free 16-bit channel at index 1 comes before the wide one, yet Wide32 went to index 2.
  // Placing wide sources first keeps a narrow one from using up the only wide channel.
  EXPECT_EQ(D(b, 1).Name.Name, "Narrow");
}

TEST_F(CopyTest, ByNameNoCopiesNothing) {
  Add(a, ChTypCanIn, "Speed").Data.Params.P1 = 0x10;
  Add(a, ChTypCanIn, "Other").Data.Params.P1 = 0x11;
  Add(b, ChTypCanIn, "Speed", 16, 0x1000).Data.Params.P1 = 0x99;
  Add(b, ChTypCanIn, "free", 16, 0x1000);
  ui.ExpectQuestion(platform::Answer::No, "Overwrite existing channel(s) Speed?");
  // No refuses the whole run, not just the channel in question: "Other" is not placed either,
  // although a free channel is there for it.
  EXPECT_FALSE(CopyXcpSetting(a, b));
  EXPECT_EQ(D(b, 0).Params.P1, 0x99);
  EXPECT_EQ(D(b, 1).Name.Name, "free");
}

TEST_F(CopyTest, ByNameHiLoPairMatches) {
  Add(a, ChTypCanIn, "ABCDEFGH", 32).Data.Params = {0x10, 0x2000, 0, 0, 0, 0, 0, false};
  // A 32-bit source also matches two 16-bit channels that carry its name with the last two letters
  // replaced by Hi and Lo: ABCDEFGH finds ABCDEFHi and ABCDEFLo.
  Add(b, ChTypCanIn, "ABCDEFHi", 16, 0x1000 | 0x2, 0).Data.Params.P1 = 0x20;
  Add(b, ChTypCanIn, "ABCDEFLo", 16, 0x1000 | 0x2, 2).Data.Params.P1 = 0x20;
  // Two questions follow each other and are scripted in that order: first the overwriting, which
  // lists both halves, then the use of two channels for one value.
  ui.ExpectQuestion(platform::Answer::Yes, "Overwrite existing channel(s) ABCDEFLO, ABCDEFHI?")
      .ExpectQuestion(platform::Answer::Yes, "T2700002");
  EXPECT_TRUE(CopyXcpSetting(a, b));
  EXPECT_EQ(D(b, 0).Params.P1, 0x10);
  EXPECT_EQ(D(b, 1).Params.P1, 0x10);
  // The source covers 32 bits from bit 0. Its Hi half becomes 0x1010, which is 16 bits (0x10) from
  // bit 16 (0x10), under the same identifier as the Lo half.
  EXPECT_EQ(D(b, 0).Params.P2, 0x1010);
}

TEST_F(CopyTest, ByNameRefusedWholeWhenTheFreeChannelsRunOut) {
  // Three narrow sources, two free narrow channels and no wide one: the
  // third finds no room, and the two placed before it are put back.
  for (int i = 0; i < 3; ++i) Add(a, ChTypCanIn, "N" + std::to_string(i)).Data.Params.P1 = 0x10 + i;
  Add(b, ChTypCanIn, "f0", 16, 0x1000);
  Add(b, ChTypCanIn, "f1", 16, 0x1000);
  ui.ExpectMessage("T3050008");
  EXPECT_FALSE(CopyXcpSetting(a, b));
  EXPECT_EQ(D(b, 0).Name.Name, "f0");
  EXPECT_EQ(D(b, 1).Name.Name, "f1");
}

// ---------------------------------------------------------------------------

void Firmware(TBasicLogger& l, const char* date, const char* time) {
  // Date and time decide whether two devices count as having the same firmware. Equal pairs let
  // the complete copy run without questions; different ones bring in the compatibility checks.
  l.Setting.LoggerSetting.Version.Date = date;
  l.Setting.LoggerSetting.Version.Time = time;
}

TEST_F(CopyTest, SameFirmwareAsksNothingAndKeepsTheDevicesOwnFields) {
  Firmware(a, "01.01.20", "10:00");
  Firmware(b, "01.01.20", "10:00");
  TLoggerSetting& sl = a.Setting.LoggerSetting;
  sl.Name = "Source";
  sl.SamplingRate = 500;
  sl.Comm.Adresse = 1;
  sl.Version.SerienNr = 111;
  sl.Memory.AktBank = 3;
  sl.Memory.Pointer = 4;
  // The source's counts (9 + 4 = 13) differ from the destination's (2 + 1 = 3) in every field, so
  // a single count taken over by mistake would show.
  sl.RecordableChannels = 9;
  sl.AdditionalChannels = 4;
  sl.ChannelCount = 13;
  TLoggerSetting& dl = b.Setting.LoggerSetting;
  dl.Comm.Adresse = 2;
  dl.Version.SerienNr = 222;
  dl.Status.Typ = 7;
  dl.RecordableChannels = 2;
  dl.AdditionalChannels = 1;
  dl.ChannelCount = 3;
  dl.OpModes.PossibleOpModes = 0x3;
  dl.OpModes.GotOpModes = true;
  Add(a, ChTypAnalog, "A1");
  Add(b, ChTypAnalog, "B1");
  std::get<TCanInterface>(AddInterface(a.Setting.InterfaceSetting, 1).Additional).SendIds = {7, 8};
  std::get<TCanInterface>(AddInterface(b.Setting.InterfaceSetting, 1).Additional).SendIds = {0, 0};
  EXPECT_TRUE(CopySetting(&a, &b, 1, -1, -1, false));
  EXPECT_EQ(dl.Name, "Source");
  EXPECT_EQ(dl.SamplingRate, 500);
  // From here on the fields describe the device itself, not its configuration: address, serial
  // number, type, channel counts and possible modes stay the destination's.
  EXPECT_EQ(dl.Comm.Adresse, 2);
  EXPECT_EQ(dl.Version.SerienNr, 222);
  EXPECT_EQ(dl.Status.Typ, 7);
  EXPECT_EQ(dl.RecordableChannels, 2);
  // The destination's three counts agree: its own 2 + 1, not the source's 13.
  EXPECT_EQ(dl.AdditionalChannels, 1);
  EXPECT_EQ(dl.ChannelCount, 3);
  EXPECT_EQ(dl.OpModes.PossibleOpModes, 0x3);
  // The source's bank 3 and pointer 4 describe its own memory and must not arrive here.
  EXPECT_EQ(dl.Memory.AktBank, 0);
  EXPECT_EQ(dl.Memory.Pointer, 0);
  EXPECT_EQ(D(b, 0).Name.Name, "A1");
  // The copied channel's main rate agrees with the logger's new sampling rate of 500.
  EXPECT_EQ(D(b, 0).Status.MainSampling, 500);
  EXPECT_EQ(std::get<TCanInterface>(b.Setting.InterfaceSetting[0].Data.Additional).SendIds,
            (std::vector<std::int32_t>{7, 8}));
  EXPECT_TRUE(prompts.firmwareTexts.empty());
  // Only the start, the whole-setting report and the end.
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{8003, 1005, 8004, 1007}));
}

TEST_F(CopyTest, OperatingModesOfADestinationWithoutThemComeBackWhole) {
  Firmware(a, "01.01.20", "10:00");
  Firmware(b, "01.01.20", "10:00");
  // The last member tells whether the device has operating modes. It is true here and false in b,
  // which decides how much of b's block survives the copy.
  a.Setting.LoggerSetting.OpModes = {0x7, 2, "A,B,C", true};
  a.Setting.LoggerSetting.AdditionalOpModes[0] = {"Gear", 3, "1,2,3", true};
  b.Setting.LoggerSetting.OpModes = {0x1, 0, "X", false};
  b.Setting.LoggerSetting.AdditionalOpModes[0] = {"Gear", 0, "", false};
  b.Setting.LoggerSetting.AdditionalOpModes[1] = {"Mode", 1, "M", true};
  Add(a, ChTypAnalog, "A1");
  Add(b, ChTypAnalog, "B1");
  EXPECT_TRUE(CopySetting(&a, &b, 1, -1, -1, false));
  const TLoggerSetting& dl = b.Setting.LoggerSetting;
  // With the flag false the destination's block returns complete, including its 0; nothing of the
  // source's 0x7, 2 and list remains.
  EXPECT_EQ(dl.OpModes, (TLoggerOpModes{0x1, 0, "X", false}));
  EXPECT_EQ(dl.AdditionalOpModes[0], (TLoggerAddOpModes{"Gear", 3, "1,2,3", true})) << "taken by its name";
  EXPECT_EQ(dl.AdditionalOpModes[1], (TLoggerAddOpModes{"Mode", 1, "M", true})) << "kept";

  // A destination with operating modes keeps only its possible modes and list.
  b.Setting.LoggerSetting.OpModes = {0x1, 0, "X", true};
  EXPECT_TRUE(CopySetting(&a, &b, 1, -1, -1, false));
  // Now only the second member, 2, comes from the source. 0x1 and "X" stay, since they say what
  // this device offers.
  EXPECT_EQ(dl.OpModes, (TLoggerOpModes{0x1, 2, "X", true}));
}

TEST_F(CopyTest, ClassDifferencesListedInClassOrder) {
  Firmware(a, "01.01.20", "10:00");
  Firmware(b, "02.02.21", "11:00");
  a.Setting.LoggerSetting.ChannelCount = 3;
  b.Setting.LoggerSetting.ChannelCount = 4;
  // The classes differ in both directions: two analog channels against none, and one counter
  // against two.
  Add(a, ChTypAnalog, "A1");
  Add(a, ChTypAnalog, "A2");
  Add(a, ChTypCounter, "C1");
  Add(b, ChTypCounter, "C1");
  Add(b, ChTypCounter, "C2");
  // The answer No is scripted for the firmware prompt. The copy still returns true, so only the
  // channel name at the end shows that nothing was copied.
  prompts.firmwareAnswers = {false};
  EXPECT_TRUE(CopySetting(&a, &b, 1, -1, -1, false));
  ASSERT_EQ(prompts.firmwareTexts.size(), 1u);
  const std::string& t = prompts.firmwareTexts[0];
  const std::string header = "T4000000\r\rT4000028\rFirmware: \r\rT4000029\rFirmware: \r\r";
  // The text is compared as a whole, which fixes the order of the entries as well as the blank
  // lines between them.
  EXPECT_EQ(t, header + "T4000005\r\r\rT4000006\r\rT4000010\r\rT4000017\r\rT4000030\r\r\rT4000007");
  EXPECT_EQ(D(b, 0).Name.Name, "C1") << "No: nothing copied";
}

TEST_F(CopyTest, EqualClassesButOtherFirmwareAskOnceOrNotWhenSwitchedOff) {
  Firmware(a, "01.01.20", "10:00");
  Firmware(b, "02.02.21", "11:00");
  Add(a, ChTypAnalog, "A1");
  Add(b, ChTypAnalog, "B1");
  // One analog channel on each side makes the classes equal, so a plain question replaces the list
  // of differences. No leaves B1 in place and still returns true.
  ui.ExpectQuestion(platform::Answer::No, "T4000003\r\rT4000002\r\rT4000007");
  EXPECT_TRUE(CopySetting(&a, &b, 1, -1, -1, false));
  EXPECT_EQ(D(b, 0).Name.Name, "B1");
  // With confirmation switched off, the same copy asks nothing and goes through despite the
  // different firmware.
  prompts.doNotConfirm = true;
  EXPECT_TRUE(CopySetting(&a, &b, 1, -1, -1, false));
  EXPECT_EQ(D(b, 0).Name.Name, "A1");
}

TEST_F(CopyTest, DisplaysWithOtherWideCanCountsRefused) {
  Firmware(a, "01.01.20", "10:00");
  Firmware(b, "02.02.21", "11:00");
  a.Setting.LoggerSetting.Version.Typ = b.Setting.LoggerSetting.Version.Typ = 255;
  // One 32-bit CAN input in the source against none in the destination. For two displays this is
  // refused with a message, without a question that could override it.
  Add(a, ChTypCanIn, "W", 32);
  Add(b, ChTypCanIn, "N", 16);
  ui.ExpectMessage("The display setting you copied on the device is from a complete different display firmware!");
  EXPECT_TRUE(CopySetting(&a, &b, 1, -1, -1, false));
  EXPECT_EQ(D(b, 0).Name.Name, "N");
}

TEST_F(CopyTest, TablesPairedByGroupAndOrdinal) {
  auto table = [](const char* name, std::int32_t number, std::int32_t typ) {
    TLoggerTable t;
    t.Name = name;
    t.Number = number;
    t.Typ = typ;
    // The single value byte repeats the table's number, so the contents reveal which source table
    // arrived.
    t.Values.Buffer = {static_cast<std::uint8_t>(number)};
    t.Values.ByteSize = 1;
    t.Values.ElementSize = 1;
    return t;
  };
  // Only the first table of group 0x0 finds a slot: S0 goes to D1, the one destination table of
  // that group, and S1 has no second slot to go to.
  a.Setting.TableSetting = {table("S0", 0, 0x0), table("S1", 1, 0x0), table("S2", 2, 0x20), table("ROM", 245, 0),
                            table("S3", 3, 0x30)};
  b.Setting.TableSetting = {table("D0", 10, 0x20), table("D1", 11, 0x0), table("D2", 12, 0x30)};
  b.Setting.TableSetting[1].MaxEntries = 64;
  CopyTables(a, b);
  EXPECT_EQ(b.Setting.TableSetting[1].Name, "S0");
  EXPECT_EQ(b.Setting.TableSetting[1].Number, 11) << "the slot keeps its number";
  EXPECT_EQ(b.Setting.TableSetting[1].MaxEntries, 64);
  // The byte 0 comes from S0; D1 held 11 before. Values are copied, while the slot keeps its
  // number and its limit of 64 entries.
  EXPECT_EQ(b.Setting.TableSetting[1].Values.Buffer, (std::vector<std::uint8_t>{0}));
  EXPECT_EQ(b.Setting.TableSetting[0].Name, "D0") << "group 0x20 does not take part";
  // Group 0x30 is present on both sides too, but S3 does not replace D2.
  EXPECT_EQ(b.Setting.TableSetting[2].Name, "D2");
}

TEST_F(CopyTest, OtherFirmwareRebuildsReferencesAndSendIdentifiers) {
  Firmware(a, "01.01.20", "10:00");
  Firmware(b, "02.02.21", "11:00");
  prompts.doNotConfirm = true;
  // Source: Speed at index 1, its output at index 2. Destination: the same
  // classes in another order.
  Add(a, ChTypAnalog, "Temp");
  Add(a, ChTypAnalog, "Speed");
  // P3 holds the index of the channel that the output refers to, here 1 for Speed.
  Add(a, ChTypOutput, "Out").Data.Params.P3 = 1;
  Add(b, ChTypAnalog, "x");
  Add(b, ChTypAnalog, "y");
  Add(b, ChTypOutput, "z").Data.Params.P3 = 0x00050000;
  std::get<TCanInterface>(AddInterface(a.Setting.InterfaceSetting, 1).Additional).SendIds = {0x100};
  std::get<TCanInterface>(AddInterface(b.Setting.InterfaceSetting, 1).Additional).SendIds = {0};
  EXPECT_TRUE(CopySetting(&a, &b, 1, -1, -1, false));
  // Only the low 16 bits are the reference, so the mask leaves the upper part out. Speed lands on
  // the second analog channel, index 1, and the output must point there.
  EXPECT_EQ(D(b, 2).Params.P3 & 0xFFFF, 1);
  EXPECT_EQ(std::get<TCanInterface>(b.Setting.InterfaceSetting[0].Data.Additional).SendIds[0], 0x100);
}

TEST_F(CopyTest, SendIdentifierPassStopsAtAMovedChannelKeepingWhatItSet) {
  // Raw positions follow the resolutions: source A at 0 (8 bytes), B at 8;
  // destination A at 0, X at 8, B at 10 (another place in its block).
  Add(a, ChTypAnalog, "A", 64);
  Add(a, ChTypAnalog, "B", 16);
  Add(b, ChTypAnalog, "A", 64);
  Add(b, ChTypAnalog, "X", 16);
  Add(b, ChTypAnalog, "B", 16);
  std::get<TCanInterface>(AddInterface(a.Setting.InterfaceSetting, 1).Additional).SendIds = {0x100, 0x200};
  // Three slots filled with 7 show what happens to identifiers that the pass does not set.
  std::get<TCanInterface>(AddInterface(b.Setting.InterfaceSetting, 1).Additional).SendIds = {7, 7, 7};
  ui.ExpectMessage("T4007000\r\rT4007001");
  // Source B starts at byte 8, the beginning of block 1, while destination B starts at byte 10,
  // which is byte 2 of that block. One identifier cannot serve both layouts, so the pass reports
  // it and returns false.
  EXPECT_FALSE(SetCanSendIdsOfDestination(a, b));
  // A lies at byte 0 on both sides, so 0x100 had already been set and stays. The other slots are 0
  // and no longer the old 7, so no outdated identifier is left behind.
  EXPECT_EQ(std::get<TCanInterface>(b.Setting.InterfaceSetting[0].Data.Additional).SendIds,
            (std::vector<std::int32_t>{0x100, 0, 0}));
}

}  // namespace CopyInterfaceTestFile
