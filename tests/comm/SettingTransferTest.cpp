// A logger's complete setting read from and written to the simulated
// logger over TCP and a pseudo-terminal: the read equals what the device
// holds, the read's own changes, the shadow setting, the minimised write
// with its reset and read-back, the refused fields and their report.
#include <gtest/gtest.h>

#include <functional>

#include "DataSourceFixture.h"
#include "SettingFixtures.h"
#include "comm/BasicLogger.h"
#include "comm/DeviceSettingText.h"
#include "comm/SettingDifferences.h"
#include "comm/SettingReadSteps.h"
#include "comm/ShadowSetting.h"
#include "settings/SettingTextReader.h"
#include "settings/TextHelpers.h"

namespace SettingTransferTestFile {

using loggersim::Fault;
using loggersim::FaultKind;
using loggersim::LoggerSim;
using loggersim::RejectEntry;
using loggersim::SimLogger;


// A logger of a recording kind below 4 without table 0 gets the default
// tables at its first read; these tests give it one.
TSetting WithTableZero(TSetting s) {
  TLoggerTable t;
  t.Name = "Lin";
  t.Number = 0;
  t.Typ = 1;
  s.TableSetting.push_back(t);
  s.TableRead = true;
  return s;
}

class SettingTransfer : public ::testing::TestWithParam<dsfix::LinkKind> {
 protected:
  void TearDown() override { SetDocumentOpener({}); }
  // The simulator holds the setting (with its dealer and factory texts);
  // the data source is connected.
  SimLogger& Start(TSetting& device) {
    SimLogger& lg = sim.AddLogger(setfix::Text(device));
    if (!device.DealerSetting.empty()) lg.SetDealerText(device.DealerSetting);
    if (!device.FactorySetting.empty()) lg.SetFactoryText(device.FactorySetting);
    ds = dsfix::Connect(sim, GetParam());
    return lg;
  }
  // A device object found by the search (logger part read) at the address.
  std::unique_ptr<TBasicLogger> Found(int address) { return std::make_unique<TBasicLogger>(ds.get(), address, true); }
  // What the simulator holds, read as a setting.
  TSetting Held(int logger = 0) {
    TSetting s;
    ReadSettingText(sim.Logger(static_cast<std::size_t>(logger)).SettingText(), s);
    return s;
  }
  std::vector<loggersim::ReceivedFrame> Frames(const std::string& cmd) {
    std::vector<loggersim::ReceivedFrame> found;
    for (const auto& f : sim.ReceivedFrames())
      if (f.Command == cmd) found.push_back(f);
    return found;
  }
  static void ExpectSameChannels(const TSetting& a, const TSetting& b) {
    ASSERT_TRUE(a.ChannelSetting && b.ChannelSetting);
    ASSERT_EQ(a.ChannelSetting->Count(), b.ChannelSetting->Count());
    for (int i = 0; i < a.ChannelSetting->Count(); ++i)
      EXPECT_EQ(a.ChannelSetting->GetObject(i)->Data, b.ChannelSetting->GetObject(i)->Data) << "channel " << i;
  }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  dsfix::EventLog events;
  LoggerSim sim;
  std::unique_ptr<TLDataSourceComm> ds;
};

TEST_P(SettingTransfer, CompleteReadEqualsTheDeviceFieldByField) {
  TSetting device = setfix::RichSetting(120);
  Start(device);
  auto logger = Found(0x11);
  ASSERT_EQ(logger->Connected(), TConnected::Via_Comm);
  EXPECT_EQ(ds->LoggerBufferSize, 0x400);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  ASSERT_TRUE(ds->ReadTablesContent(logger->Setting, -1));
  const TSetting held = Held();
  TSetting& s = logger->Setting;
  EXPECT_EQ(s.LoggerSetting, held.LoggerSetting);
  EXPECT_EQ(s.InterfaceSetting, held.InterfaceSetting);
  EXPECT_EQ(s.TableSetting, held.TableSetting);
  ExpectSameChannels(s, held);
  EXPECT_EQ(s.DealerSetting, device.DealerSetting);
  EXPECT_EQ(s.FactorySetting, device.FactorySetting);
  EXPECT_TRUE(s.LoggerRead && s.ChannelRead && s.TableRead && s.InterfaceRead);
  EXPECT_FALSE(s.SettingChanged);
  EXPECT_EQ(s.ShadowFileName, "No shadow setting found!");
  EXPECT_TRUE(RenamedChannelsReport().empty());
  // And what was read is what the program's own text of the device holds.
  TSetting fromText;
  ReadSettingText(setfix::Text(device), fromText);
  EXPECT_EQ(s.InterfaceSetting, fromText.InterfaceSetting);
  ExpectSameChannels(s, fromText);
}

TEST_P(SettingTransfer, ReadAddsDefaultTablesAndMakesNamesUnique) {
  TSetting device = setfix::LiveSetting(0x11, 2, 0, {16, 16, 16});
  device.ChannelSetting->GetObject(2)->Data.Name.Name = "Ch1";
  TLoggerTable t;
  t.Name = "Lin";
  t.Number = 2;
  t.Typ = 1;
  device.TableSetting.push_back(t);
  device.TableRead = true;
  Start(device);
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  std::vector<std::string> tables;
  for (const TLoggerTable& x : logger->Setting.TableSetting) tables.push_back(IntToText(x.Number) + " " + x.Name.str());
  EXPECT_EQ(tables, (std::vector<std::string>{"0 Empty", "1 Empty", "2 Lin", "3 Empty", "4 Empty", "5 Empty"}));
  EXPECT_EQ(logger->Setting.ChannelSetting->GetObject(2)->Data.Name.Name, "Ch13");
  EXPECT_EQ(RenamedChannelsReport(), "Ch1 -> Ch13\r");
  EXPECT_TRUE(events.Has(kMsgCommEvent, 9000));
}

TEST_P(SettingTransfer, ReadCleansControlBytesTheDeviceSent) {
  TSetting device = setfix::LiveSetting(0x11, 2, 0, {16, 16});
  std::string text = setfix::Text(device);
  const std::size_t at = text.find("4=Ch2,");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 6, "4=C\th2,");
  sim.AddLogger(text);
  ds = dsfix::Connect(sim, GetParam());
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  EXPECT_EQ(logger->Setting.ChannelSetting->GetObject(1)->Data.Name.Name, "Ch2");
}

TEST_P(SettingTransfer, ShadowWrittenByAWriteAndMergedOnTheNextRead) {
  TSetting device = setfix::LiveSetting(0x11, 2, 0, {16, 16, 16});
  device.LoggerSetting.StrLength = {8, 5, 2, 16, 8, true};
  Start(device);
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  T_Channel& ch = *logger->Setting.ChannelSetting->GetObject(1);
  ch.Data.Diverse.Farbe = 0x123456;          // kept by the PC only
  ch.Data.Name.Name = "Engine temperature";  // longer than the device keeps
  ASSERT_TRUE(ds->WriteCompleteSetting(logger->Setting, true));
  const std::string shadow = program.Measure() + "/LDDFiles/11h00000077.LDD";
  ASSERT_TRUE(std::filesystem::exists(shadow));
  ASSERT_TRUE(std::filesystem::exists(program.System() + "/LddFiles/11h00000077.LDD"));
  EXPECT_EQ(logger->Setting.ShadowFileName, shadow);
  EXPECT_EQ(std::filesystem::status(shadow).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(Held().ChannelSetting->GetObject(1)->Data.Name.Name, "Engine t");  // cut to 8

  // A fresh read (a new device object) gets the long name and the colour back.
  auto again = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(again->Setting));
  EXPECT_EQ(again->Setting.ShadowFileName, shadow);
  const TLoggerChannel& merged = again->Setting.ChannelSetting->GetObject(1)->Data;
  EXPECT_EQ(merged.Name.Name, "Engine temperature");
  EXPECT_EQ(merged.Diverse.Farbe, 0x123456);
  EXPECT_TRUE(events.Has(kMsgCommEvent, 8010));
  EXPECT_TRUE(events.Has(kMsgCommEvent, 8011));

  // A second write keeps the first shadow as a numbered backup.
  again->Setting.ChannelSetting->GetObject(0)->Data.Name.Name = "Speed";
  ASSERT_TRUE(ds->WriteCompleteSetting(again->Setting, true));
  EXPECT_TRUE(std::filesystem::exists(program.Measure() + "/LDDFiles/11h00000077_1.LDD"));
}

TEST_P(SettingTransfer, ShadowWithAChannelLessMergesTheCommonOnesAndWarnsOnce) {
  LogCapture log;
  TSetting device = setfix::LiveSetting(0x11, 2, 0, {16, 16, 16});
  Start(device);
  TSetting shadow = setfix::LiveSetting(0x11, 2, 0, {16, 16});
  shadow.ChannelSetting->GetObject(0)->Data.Diverse.Farbe = 77;
  std::filesystem::create_directories(program.Measure() + "/LDDFiles");
  WriteBytes(program.Measure() + "/LDDFiles/11h00000077.LDD", setfix::Text(shadow));
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  EXPECT_EQ(logger->Setting.ChannelSetting->GetObject(0)->Data.Diverse.Farbe, 77);
  EXPECT_EQ(dsfix::LinesWith(log, "Number of channels changed!").size(), 1u);
}

TEST_P(SettingTransfer, WriteSendsOnlyTheChangeThenResetsAndReadsBack) {
  TSetting device = WithTableZero(setfix::LiveSetting(0x11, 2, 0, {16, 16, 16}));
  Start(device);
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  sim.ClearReceivedFrames();
  logger->Setting.ChannelSetting->GetObject(1)->Data.Name.Name = "Oil";
  logger->Setting.ChannelSetting->GetObject(2)->SetSwitchedOn(false);
  ASSERT_TRUE(ds->WriteCompleteSetting(logger->Setting, true));
  const auto cw = Frames("CW");
  ASSERT_EQ(cw.size(), 1u);
  EXPECT_EQ(cw[0].Param, "[301]\r\n4=Oil,,,,,,,\r\n[302]\r\n1=,,0,,,,,\r\n");
  // A plain reset (kind 2 below 4) follows, then the read-back.
  const auto frames = sim.ReceivedFrames();
  std::vector<std::string> order;
  for (const auto& f : frames)
    if (order.empty() || order.back() != f.Command) order.push_back(f.Command);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], "CW");
  EXPECT_EQ(order[1], "RS");
  EXPECT_EQ(order[2], "SE");
  EXPECT_EQ(order[3], "LR");
  EXPECT_TRUE(events.Has(kMsgCommEvent, 5001));
  const TSetting held = Held();
  EXPECT_EQ(held.ChannelSetting->GetObject(1)->Data.Name.Name, "Oil");
  EXPECT_FALSE(held.ChannelSetting->GetObject(2)->SwitchedOn());
  EXPECT_EQ(logger->Setting.ChannelSetting->GetObject(1)->Data.Name.Name, "Oil");
  EXPECT_FALSE(logger->Setting.SettingChanged);
}

// The device takes the write, then refuses the three reads of its logger
// part that check it: the write fails, says it is not confirmed, and the
// edit stays in the setting marked changed; the next write sends it again
// (compared with the text last read) and clears the mark. The fault: the
// failed check cleared the mark, so the edit was never sent again.
TEST_P(SettingTransfer, AFailedReadBackKeepsTheChangeMarkedForTheNextWrite) {
  TSetting device = WithTableZero(setfix::LiveSetting(0x11, 2, 0, {16, 16, 16}));
  SimLogger& lg = Start(device);
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  logger->Setting.ChannelSetting->GetObject(1)->Data.Name.Name = "Oil";
  logger->Setting.SettingChanged = true;
  Fault f;
  f.Kind = FaultKind::Refuse;
  f.Command = "LR";
  f.Times = 3;
  lg.AddFault(f);
  EXPECT_FALSE(ds->WriteCompleteSetting(logger->Setting, true));
  EXPECT_TRUE(ds->LastWriteNotConfirmed);
  EXPECT_TRUE(logger->Setting.SettingChanged);
  EXPECT_EQ(logger->Setting.ChannelSetting->GetObject(1)->Data.Name.Name, "Oil");
  EXPECT_EQ(Held().ChannelSetting->GetObject(1)->Data.Name.Name, "Oil");
  sim.ClearReceivedFrames();
  EXPECT_TRUE(ds->WriteCompleteSetting(logger->Setting, true));
  EXPECT_FALSE(ds->LastWriteNotConfirmed);
  const auto cw = Frames("CW");
  ASSERT_EQ(cw.size(), 1u);
  EXPECT_EQ(cw[0].Param, "[301]\r\n4=Oil,,,,,,,\r\n");
  EXPECT_FALSE(logger->Setting.SettingChanged);
}

// A table marked to be sent whose contents the program never read is not
// written (its unknown entries would go to the device as 0); a read one
// is. The fault: the header went to the device without its entries.
TEST_P(SettingTransfer, ATableWhoseContentsWereNotReadIsNeverWritten) {
  TSetting device = WithTableZero(setfix::LiveSetting(0x11, 2, 0, {16, 16}));
  SimLogger& lg = Start(device);
  lg.EditSetting([](loggersim::SettingStore& st) {
    st.SetField("401", "1", 0, "10");
    st.SetField("401", "1", 1, "2");
    st.SetField("401", "1", 2, "10");
    st.SetField("401", "1", 3, "Ids");
    st.SetField("401", "1", 4, "0");
    st.SetField("401", "2", 0, "1A2B");
    st.SetField("401", "2", 1, "3C4D");
  });
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  ASSERT_EQ(logger->Setting.TableSetting.size(), 2u);
  TLoggerTable& ids = logger->Setting.TableSetting[1];
  ASSERT_FALSE(ids.ContentsRead);
  ids.HasToBeSend = true;
  sim.ClearReceivedFrames();
  EXPECT_TRUE(ds->WriteCompleteSetting(logger->Setting, true));
  EXPECT_TRUE(Frames("CW").empty());
  EXPECT_EQ(lg.Setting().Field("401", "2", 1), "3C4D");
  ASSERT_TRUE(ds->ReadTablesContent(logger->Setting, 1));
  ASSERT_TRUE(ids.ContentsRead);
  ids.HasToBeSend = true;
  EXPECT_TRUE(ds->WriteCompleteSetting(logger->Setting, true));
  EXPECT_EQ(Frames("CW").size(), 1u);
  EXPECT_EQ(lg.Setting().Field("401", "2", 1), "3C4D");
}

TEST_P(SettingTransfer, NothingChangedSendsNothing) {
  TSetting device = WithTableZero(setfix::LiveSetting(0x11, 2, 0, {16, 16}));
  Start(device);
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  sim.ClearReceivedFrames();
  EXPECT_TRUE(ds->WriteCompleteSetting(logger->Setting, true));
  EXPECT_TRUE(sim.ReceivedFrames().empty());
}

// One field changed in one part: the minimised write sends that field
// alone (the others empty) and the device keeps every other field, also in
// the lines that end in a free list of names.
struct OneFieldCase {
  const char* What;
  std::function<void(TSetting&)> Change;
  const char* Sent;        // the whole "CW" text
  bool FreeText = false;  // a line that ends in free text: tried over every link
};

TInterface& Iface(TSetting& s, int index) { return s.InterfaceSetting.at(static_cast<std::size_t>(index)).Data; }

// The interfaces and the logger's operation modes as text, to compare and
// to show a difference readably.
std::string PartsText(const TSetting& from) {
  TSetting s;
  s.InterfaceSetting = from.InterfaceSetting;
  s.InterfaceRead = true;
  const TLoggerOpModes& m = from.LoggerSetting.OpModes;
  return InterfaceSectionText(s, -1) + "modes " + std::to_string(m.PossibleOpModes) + " " +
         std::to_string(m.CurrentOpMode) + " " + m.OpModeList;
}

TEST_P(SettingTransfer, OneChangedFieldLeavesEveryOtherFieldOnTheDevice) {
  const std::vector<OneFieldCase> cases = {
      {"CAN parameter", [](TSetting& s) { std::get<TCanInterface>(Iface(s, 0).Additional).CanParam = 3; },
       "[100]\r\n2=,,,,,,3,,,,\r\n"},
      {"serial wait time", [](TSetting& s) { std::get<TSerialInterface>(Iface(s, 1).Additional).SioWaitTime = 11; },
       "[101]\r\n4=,,,B,\r\n"},
      {"TCP time-out", [](TSetting& s) { std::get<TTcpInterface>(Iface(s, 2).Additional).TimeOut = 6000; },
       "[102]\r\n6=1770,,,,\r\n"},
      {"radio modulation mode",
       [](TSetting& s) { std::get<TRadioInterface>(Iface(s, 3).Additional).ModulationMode = 1; },
       "[103]\r\n4=,1,,,\r\n", true},
      {"radio parameter", [](TSetting& s) { std::get<TRadioInterface>(Iface(s, 3).Additional).RadioParam = 8; },
       "[103]\r\n4=8,,,,\r\n", true},
      {"CCP module address", [](TSetting& s) { std::get<TCcpInterface>(Iface(s, 4).Additional).ModuleAddress = 0x12; },
       "[104]\r\n2=12,,,,\r\n"},
      {"GSM FTP port", [](TSetting& s) { std::get<TGsmInterface>(Iface(s, 6).Additional).FtpPort = "2121"; },
       "[106]\r\n3=,2121,,,,,\r\n"},
      {"Bluetooth central address",
       [](TSetting& s) { std::get<TBtCentralInterface>(Iface(s, 7).Additional).HwAddress = "00:22"; },
       "[107]\r\n3=00:22,\r\n", true},
      {"camera frame rate", [](TSetting& s) { std::get<TGoProInterface>(Iface(s, 9).Additional).Fps = 4; },
       "[109]\r\n2=,,4,,,,,\r\n"},
      {"camera address", [](TSetting& s) { std::get<TGoProInterface>(Iface(s, 9).Additional).HwAddress = "11:33"; },
       "[109]\r\nC=11:33,\r\n", true},
      {"logger operation mode", [](TSetting& s) { s.LoggerSetting.OpModes.CurrentOpMode = 2; },
       "[200]\r\nB=,2,,,,\r\n", true},
  };
  TSetting device = setfix::RichSetting(4);
  Start(device);
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  for (const OneFieldCase& c : cases) {
    // Every write resets the device and reads it back (over two seconds at
    // the default timings): the other lines once, over TCP.
    if (!c.FreeText && GetParam() != dsfix::LinkKind::Tcp) continue;
    SCOPED_TRACE(c.What);
    sim.ClearReceivedFrames();
    c.Change(logger->Setting);
    const std::string expected = PartsText(logger->Setting);
    ASSERT_TRUE(ds->WriteCompleteSetting(logger->Setting, true));
    const auto cw = Frames("CW");
    ASSERT_EQ(cw.size(), 1u);
    EXPECT_EQ(cw[0].Param, c.Sent);
    EXPECT_EQ(PartsText(Held()), expected);
    EXPECT_EQ(PartsText(logger->Setting), expected);
  }
}

TEST_P(SettingTransfer, RefusedFieldsAreReportedExactly) {
  TSetting device = setfix::RichSetting(12);
  SimLogger& lg = Start(device);
  std::vector<std::string> opened;
  SetDocumentOpener([&](const std::string& p) { opened.push_back(p); });
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  lg.Knobs()->Rejects = {RejectEntry{"200", "1", 1}, RejectEntry{"304", "4", 0}, RejectEntry{"100", "1", 4}};
  TSetting& s = logger->Setting;
  s.LoggerSetting.SamplingRate = 500;
  s.ChannelSetting->GetObject(4)->Data.Name.Name = "Wheel";
  s.ChannelSetting->GetObject(5)->Data.Name.Name = "Brake";  // taken
  s.ChannelSetting->GetObject(6)->Data.Status.Mode &= ~0x80;  // taken
  s.InterfaceSetting[0].Data.Baudrate = 250;
  const TSetting wanted = s;
  ASSERT_TRUE(ds->WriteCompleteSetting(s, true));
  // Kind 4: stored with the storing reset.
  EXPECT_EQ(lg.Counters().Resets, 1);
  EXPECT_EQ(s.ChannelSetting->GetObject(5)->Data.Name.Name, "Brake");
  ASSERT_TRUE(ReportSettingDifferences(wanted, s));
  EXPECT_EQ(ReadBytes(SettingDifferenceFileName()),
            "Not all changes you sent to the device Kart 1 were accepted by the firmware!\r\n" + std::string(80, '=') +
                "\r\n\r\n"
                "Wanted main sampling rate:   500\r\nReceived main sampling rate: 1000\r\n\r\n"
                "Channel number: 5 Wanted channel name:   Wheel\r\nReceived channel name: Ch5\r\n\r\n"
                "The device did not accept to change the baudrate of interface CAN 1\r\n\r\n");
  EXPECT_EQ(opened.size(), 1u);
}

TEST_P(SettingTransfer, ChannelReadBackFallsBackToTheCompleteRead) {
  TSetting device = setfix::LiveSetting(0x11, 2, 0, {16, 16});
  device.LoggerSetting.Status.SubTyp = 0x100;
  SimLogger& lg = Start(device);
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  logger->Setting.ChannelSetting->GetObject(0)->Data.Name.Name = "Oil";
  lg.Knobs()->RefuseChannelReadBack = true;
  sim.ClearReceivedFrames();
  ASSERT_TRUE(ds->WriteCompleteSetting(logger->Setting, true));
  EXPECT_EQ(Frames("RR").size(), 3u);
  EXPECT_FALSE(Frames("LR").empty());
  EXPECT_EQ(logger->Setting.ChannelSetting->GetObject(0)->Data.Name.Name, "Oil");
  // With the read-back allowed, "RR" alone reads the channels back.
  lg.Knobs()->RefuseChannelReadBack = false;
  logger->Setting.ChannelSetting->GetObject(0)->Data.Name.Name = "Gas";
  sim.ClearReceivedFrames();
  ASSERT_TRUE(ds->WriteCompleteSetting(logger->Setting, true));
  EXPECT_EQ(Frames("RR").size(), 1u);
  EXPECT_TRUE(Frames("LR").empty());
  EXPECT_EQ(Held().ChannelSetting->GetObject(0)->Data.Name.Name, "Gas");
}

TEST_P(SettingTransfer, UnacknowledgedStoringResetFailsTheWrite) {
  TSetting device = setfix::LiveSetting(0x11, 4, 0, {16, 16});
  SimLogger& lg = Start(device);
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  logger->Setting.ChannelSetting->GetObject(0)->Data.Name.Name = "Oil";
  lg.Knobs()->StoreMs = 9000;  // longer than the 8000 ms the program waits
  EXPECT_FALSE(ds->WriteCompleteSetting(logger->Setting, true));
}

TEST_P(SettingTransfer, MasterWithUnknownRecordingKindIsReported) {
  TSetting device = setfix::LiveSetting(0x21, 12, 0, {16});
  Start(device);
  auto logger = Found(0x21);
  EXPECT_TRUE(events.Has(kMsgCommEvent, 7021));
}

TEST_P(SettingTransfer, LoggerPartCheckedAfterItsWrite) {
  TSetting device = setfix::LiveSetting(0x11, 2, 0, {16});
  SimLogger& lg = Start(device);
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  // 19200 goes out as the code of its 1.5 Mbaud alias and comes back as
  // 1 500 000: the same rate.
  logger->Setting.LoggerSetting.Comm.DTXBaud = 19200;
  EXPECT_TRUE(ds->WriteLoggerSetting(logger->Setting));
  EXPECT_EQ(logger->Setting.LoggerSetting.Comm.DTXBaud, 1500000);
  // Acknowledged, but the device kept its rate.
  lg.Knobs()->Rejects = {RejectEntry{"200", "5", 2}};
  logger->Setting.LoggerSetting.Comm.DTXBaud = 576000;
  EXPECT_FALSE(ds->WriteLoggerSetting(logger->Setting));
}

TEST_P(SettingTransfer, RestOfAnIncompleteLogger) {
  TSetting device = setfix::LiveSetting(0x11, 2, 0, {16, 16});
  Start(device);
  auto logger = Found(0x11);
  ASSERT_TRUE(logger->Setting.LoggerRead);
  ASSERT_FALSE(logger->Setting.ChannelRead);
  sim.ClearReceivedFrames();
  ASSERT_TRUE(ds->ReadRestOfIncompleteLogger(logger->Setting));
  EXPECT_TRUE(Frames("LR").empty());
  EXPECT_EQ(Frames("IR").size(), 1u);
  EXPECT_EQ(Frames("CR").size(), 1u);
  EXPECT_EQ(logger->Setting.ChannelSetting->Count(), 2);
  EXPECT_EQ(logger->Setting.TableSetting.size(), 6u);  // the default tables
}

TEST_P(SettingTransfer, DealerSettingStoredAndReadBack) {
  TSetting device = setfix::LiveSetting(0x11, 2, 0, {16});
  device.LoggerSetting.Memory.DealerSettSize = 0x400;
  Start(device);
  auto logger = Found(0x11);
  const std::string text = "[300]\r\n1=2,0,0,\r\n" + std::string(300, 'x') + "\r\n";
  ASSERT_TRUE(ds->SendDealerSetting(logger->Setting, text));
  EXPECT_EQ(sim.Logger(0).DealerText(), text);
  // Pieces of the frame size less 10.
  const auto ds_frames = Frames("DS");
  ASSERT_GE(ds_frames.size(), 4u);
  EXPECT_FALSE(ds_frames.front().HasParam);
  EXPECT_FALSE(ds_frames.back().HasParam);
  EXPECT_EQ(ds_frames[1].Param.size(), static_cast<std::size_t>(ds->LoggerBufferSize - 10));
  ASSERT_TRUE(ds->ReadLoggerSetting(logger->Setting));
  ASSERT_TRUE(ds->ReadDealerSetting(logger->Setting));
  EXPECT_EQ(logger->Setting.DealerSetting, text);
  // A text holding a framing byte never opens the store.
  sim.ClearReceivedFrames();
  EXPECT_FALSE(ds->SendFactorySetting(logger->Setting, "a\x03" "b"));
  EXPECT_TRUE(Frames("FS").empty());
}

TEST_P(SettingTransfer, DifferenceFileGoesToAPrivateFolder) {
  TSetting device = WithTableZero(setfix::LiveSetting(0x11, 2, 0, {16, 16}));
  Start(device);
  auto logger = Found(0x11);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger->Setting));
  logger->Setting.ChannelSetting->GetObject(0)->Data.Name.Name = "Oil";
  WriteSettingDifferenceFile = true;
  const bool written = ds->WriteCompleteSetting(logger->Setting, true);
  WriteSettingDifferenceFile = false;
  ASSERT_TRUE(written);
  const std::string folder = SettingDifferenceFolder();
  EXPECT_EQ(folder, program.DataFolder() + "Temp/");
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  const std::string file = folder + "Live_Diff.DSF";
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(ReadBytes(file), "[300]\r\n4=Oil,,,,,,,\r\n");
}

INSTANTIATE_TEST_SUITE_P(Links, SettingTransfer, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);

// The text steps of a complete write.
TEST(DeviceSettingText, StringLimitsCutTheNameLine) {
  std::vector<std::string> text = {"[200]", "4=Long logger name,", "[301]",
                                   "4=  Engine temperature ,degC,kPa,0,\"A very long sensor text, with comma\",3,SN123456789,",
                                   "", "[401]", "4=whatever,"};
  TrimToStringLengths(text, {8, 3, 2, 10, 4, true});
  EXPECT_EQ(text, (std::vector<std::string>{"[200]", "4=Long logger name,", "[301]",
                                            "4=Engine t,deg,kP,0,\"A very lon\",3,SN12,", "[401]", "4=whatever,"}));
  std::vector<std::string> unlimited = {"[300]", "4=Name,V,\x7F,0,\"\x7F\",0,\x7F,"};
  TrimToStringLengths(unlimited, {0, 0, 0, 0, 0, false});
  EXPECT_EQ(unlimited[1], "4=Name,V,\x7F,0,\"\x7F\",0,\x7F,");
}

TEST(DeviceSettingText, SingleParameterAndTrailer) {
  EXPECT_EQ(SingleParameterText(0x300, 5, "2", 3, "7F"), "[305]\r\n2=,,7F,");
  std::vector<std::string> text = {"[200]", "1=a,", "1A94"};
  DropChecksumTrailer(text);
  EXPECT_EQ(text, (std::vector<std::string>{"[200]", "1=a,"}));
  DropChecksumTrailer(text);
  EXPECT_EQ(text.size(), 2u);
}


}  // namespace SettingTransferTestFile
