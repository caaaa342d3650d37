// Every device command of the device data source reaches the simulated
// logger in its exact form (the simulator's frame log is compared), with
// the device's answer taken as the command expects.
#include <gtest/gtest.h>

#include "DataSourceFixture.h"
#include "SettingFixtures.h"
#include "comm/LinkHelpers.h"
#include "comm/BasicLogger.h"
#include "comm/DataSourceForwarders.h"

namespace DeviceCommandsTestFile {

using loggersim::LoggerSim;
using loggersim::SimLogger;
using simfix::Frame;


// Runs the device commands of TLDataSourceComm against a simulated logger, once over TCP and once
// over a serial link. Start adds one logger at address 0x11 and connects ds to it; tests that need
// other loggers add them and connect by themselves. A test then calls commands and compares Sent,
// which empties the simulator's frame log, so a comparison covers just the frames since the one
// before. The state of the simulated logger, reached through Lg, shows whether a command also took
// effect, and events collects what the program reports.
class DeviceCommands : public ::testing::TestWithParam<dsfix::LinkKind> {
 protected:
  void Start(int compression = 2) {
    TSetting s = setfix::LiveSetting(0x11, compression, 0, {16, 16});
    // Cleared before the text is made, so that the simulator and the copy kept in setting describe
    // the same device.
    s.LoggerSetting.Status.SubTyp = 0;
    sim.AddLogger(setfix::Text(s));
    ds = dsfix::Connect(sim, GetParam());
    setting = s;
  }
  // The raw frames received since the last call.
  std::vector<std::string> Sent() {
    // Call this only when the expected frames have arrived: a command that waits for no answer may
    // still be on its way, and its frame would then turn up in the next comparison.
    std::vector<std::string> raw;
    for (const auto& f : sim.ReceivedFrames()) raw.push_back(f.Raw);
    sim.ClearReceivedFrames();
    return raw;
  }
  SimLogger& Lg() { return sim.Logger(0); }

  // Members are destroyed in reverse order, so ds closes its link while the simulator still runs,
  // and the folders, defaults and event log outlive both. Keep ds last.
  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  dsfix::EventLog events;
  LoggerSim sim;
  TSetting setting;
  std::unique_ptr<TLDataSourceComm> ds;
};

TEST_P(DeviceCommands, RecordingMemoryAndIdentity) {
  Start();
  ds->StopRecording(0x11);
  EXPECT_EQ(Sent(), std::vector<std::string>{Frame(0x11, "AA")});
  EXPECT_FALSE(Lg().Recording());
  ds->SendAufzeichnungEin(setting);
  EXPECT_EQ(Sent(), std::vector<std::string>{Frame(0x11, "AE")});
  EXPECT_TRUE(Lg().Recording());
  ds->SendAufzeichnungAus(setting);
  EXPECT_EQ(Sent(), std::vector<std::string>{Frame(0x11, "AA")});
  ds->LeereSpeicher(setting);
  EXPECT_EQ(Sent(), std::vector<std::string>{Frame(0x11, "RP", "0")});

  std::string name, id;
  ASSERT_TRUE(ds->ReadLoggerName(0x11, name));
  EXPECT_EQ(name, "Live");
  ASSERT_TRUE(ds->ReadLoggerIdentifier(0x11, id));
  // The device's own answer starts at the h; the address in hex is put in front of it.
  EXPECT_EQ(id, "11h00000077");
  EXPECT_EQ(Sent(), (std::vector<std::string>{Frame(0x11, "LN"), Frame(0x11, "SE")}));
  ASSERT_TRUE(ds->ReadLoggerMemoryPointer(setting));
  EXPECT_EQ(Sent(), std::vector<std::string>{Frame(0x11, "LR")});
  EXPECT_FALSE(ds->ReadLoggerIdentifier(0x12, id));  // nobody there
}

TEST_P(DeviceCommands, FailedMemoryClearIsReported) {
  Start();
  // The -1 makes the refusal hold for every RP, so no repeated attempt can succeed and the failure
  // has to surface as an event.
  Lg().AddFault({loggersim::FaultKind::Refuse, "RP", 0, -1});
  ds->LeereSpeicher(setting);
  EXPECT_TRUE(events.Has(kMsgCommEvent, 4001));
}

TEST_P(DeviceCommands, ResetForms) {
  Start();
  // The second argument picks the form of RS: -1 sends it bare, 9999 sends F, and 3 sends the
  // digit itself.
  ASSERT_TRUE(ds->Reset(0x11, -1));
  auto sent = Sent();
  // The number of SE polls depends on how long the device takes to return, so only the first and
  // the last frame are fixed.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], Frame(0x11, "RS"));
  EXPECT_EQ(sent.back(), Frame(0x11, "SE"));  // polled until it answers
  ASSERT_TRUE(ds->Reset(0x11, 9999));
  EXPECT_EQ(Sent()[0], Frame(0x11, "RS", "F"));
  ASSERT_TRUE(ds->Reset(0x11, 3));
  EXPECT_EQ(Sent()[0], Frame(0x11, "RS", "3"));
  EXPECT_EQ(Lg().Counters().Resets, 3);
}

TEST_P(DeviceCommands, StoringResetAndPermanentSetting) {
  Start(4);
  // The flag chooses the command: false sends FC, true sends FK, both with S.
  ASSERT_TRUE(ds->MakeSettingPermanent(setting, false));
  ASSERT_TRUE(ds->MakeSettingPermanent(setting, true));
  EXPECT_EQ(Sent(), (std::vector<std::string>{Frame(0x11, "FC", "S"), Frame(0x11, "FK", "S")}));
  EXPECT_EQ(AckTimeOut.load(), 1500);  // restored
  EXPECT_TRUE(ds->StoringReset(0x11));
  // Unlike Reset, this leaves a lone RS in the log with no SE poll after it.
  EXPECT_EQ(Sent(), std::vector<std::string>{Frame(0x11, "RS")});
}

TEST_P(DeviceCommands, DisplaysAndTables) {
  Start();
  setting.LoggerSetting.Status.SubTyp = 2;  // two-part contrast
  // Plain commands back to back: a write drops stale answers, never a
  // command still on its way out, however late the device reads it.
  ds->SendBackLightToDisplay(setting, 0x3C);
  ds->SendBrightnessToDisplay(setting, 7);
  // A two-part contrast goes out low byte first: 0x1234 becomes CM with 34, then CS with 12. The
  // one-part display further down gets its value in a single CO.
  ds->SendContrastToDisplay(setting, 0x1234);
  setting.LoggerSetting.Status.Typ = 255;  // the one display that takes it in one part
  setting.LoggerSetting.Version.HardwareNr = 9;
  setting.LoggerSetting.Version.RevisionsNr = 6;
  ds->SendContrastToDisplay(setting, 0x5);
  // Five frames come from four calls, as the first contrast takes two. Without this wait, Sent
  // could empty the log before the last of them is in.
  ASSERT_TRUE(sim.WaitUntil([&] { return sim.ReceivedFrames().size() == 5; }));
  EXPECT_EQ(Sent(), (std::vector<std::string>{Frame(0x11, "HL", "3C"), Frame(0x11, "BR", "07"), Frame(0x11, "CM", "34"),
                                              Frame(0x11, "CS", "12"), Frame(0x11, "CO", "05")}));
  // A number of -1 sends TS without a parameter; 12 is sent as it stands.
  ASSERT_TRUE(ds->SendTableSetCommand(setting, -1));
  ASSERT_TRUE(ds->SendTableSetCommand(setting, 12));
  EXPECT_EQ(Sent(), (std::vector<std::string>{Frame(0x11, "TS"), Frame(0x11, "TS", "12")}));
}

// A plain command waits for no answer, and the search thread's next
// exchange starts by clearing the port: the command still on its way out
// reaches the device all the same, however late the device reads it.
TEST_P(DeviceCommands, APlainCommandOutlivesTheClearingOfThePortAfterIt) {
  Start();
  // Each round sends another value, so the log shows a lost command as well as a changed order.
  for (int brightness = 1; brightness <= 5; ++brightness) {
    ds->SendBrightnessToDisplay(setting, brightness);
    EXPECT_TRUE(DataSourceClearComm(ds.get()));
  }
  ASSERT_TRUE(sim.WaitUntil([&] { return sim.ReceivedFrames().size() == 5; })) << sim.ReceivedFrames().size();
  EXPECT_EQ(Sent(), (std::vector<std::string>{Frame(0x11, "BR", "01"), Frame(0x11, "BR", "02"), Frame(0x11, "BR", "03"),
                                              Frame(0x11, "BR", "04"), Frame(0x11, "BR", "05")}));
}

TEST_P(DeviceCommands, QuickListReplayAndBluetooth) {
  Start();
  // The list is sent as two hex digits per channel with nothing between them: 1 and 0x1A give
  // 011A.
  setting.ChannelQuickDownList = {1, 0x1A};
  ASSERT_TRUE(ds->SendQuickDownList(setting));
  EXPECT_EQ(Lg().QuickList(), "011A");
  // Mode and block travel as decimal numbers parted by a space. The bare SP that follows asks for
  // them back.
  ASSERT_TRUE(ds->SetReplayMode(setting, 2, 517));
  EXPECT_EQ(Lg().ReplayMode(), std::make_pair(2, 517));
  int mode = -1, block = -1;
  ASSERT_TRUE(ds->GetReplayMode(setting, mode, block));
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(block, 517);
  ASSERT_TRUE(ds->SendBtStartScan(setting));
  EXPECT_GT(ds->ReadBluetoothMSecsToWait(setting), 0);
  EXPECT_EQ(Sent(), (std::vector<std::string>{Frame(0x11, "QL", "011A"), Frame(0x11, "SP", "2 517"), Frame(0x11, "SP"),
                                              Frame(0x11, "BS"), Frame(0x11, "BT")}));
}

TEST_P(DeviceCommands, ZeroingWaitsAfterwards) {
  Start();
  ds->PleaseZero();
  ds->PleaseZeroByName(setting, "Speed", false);
  // With true the command goes to address 0 instead of the setting's own; the logger at 0x11 takes
  // it all the same.
  ds->PleaseZeroByName(setting, "Rpm", true);
  EXPECT_EQ(Sent(), (std::vector<std::string>{Frame(0, "PZ"), Frame(0x11, "PZ", "Speed"), Frame(0, "PZ", "Rpm")}));
  EXPECT_EQ(Lg().ZeroRequests(), (std::vector<std::string>{"", "Speed", "Rpm"}));
}

TEST_P(DeviceCommands, RatesOfTheDeviceAndThePort) {
  Start();
  // The parameter is not simply a tenth of the rate, which would be 23040; SB below does send
  // 115200 as 11520.
  ASSERT_TRUE(ds->SetDTXRate(0x11, 230400));
  EXPECT_EQ(Sent(), std::vector<std::string>{Frame(0x11, "TX", "23041")});
  std::string name;
  ASSERT_TRUE(ds->ReadLoggerName(0x11, name));  // both sides now at the new rate
  if (GetParam() == dsfix::LinkKind::Pty) {
    EXPECT_EQ(sim.PortRate(), 230400);
  }
  // The communication rate: the port follows even without an acknowledge.
  Lg().AddFault({loggersim::FaultKind::NoAnswer, "SB", 0, -1});
  // With every SB left unanswered, the command is sent three times before the port changes over.
  // The LN in the log is from the name read above, which was not yet taken out.
  ds->SetComRate(0x11, 115200);
  EXPECT_EQ(Sent(), (std::vector<std::string>{Frame(0x11, "LN"), Frame(0x11, "SB", "11520"), Frame(0x11, "SB", "11520"),
                                              Frame(0x11, "SB", "11520")}));
  if (GetParam() == dsfix::LinkKind::Pty) {
    EXPECT_EQ(sim.PortRate(), 115200);
  }
}

TEST_P(DeviceCommands, BusScanFindsAddressesAndDuplicates) {
  TSetting a = setfix::LiveSetting(0x11, 2, 0, {16});
  TSetting b = setfix::LiveSetting(0x12, 2, 0, {16});
  TSetting c = setfix::LiveSetting(0x12, 2, 0, {16});
  for (TSetting* s : {&a, &b, &c}) sim.AddLogger(setfix::Text(*s));
  ds = dsfix::Connect(sim, GetParam());
  // The list has to name the port of the serial link, or the scan does not run on it, as the
  // second half shows.
  ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "7,");
  TAdressenSet found, twice;
  ASSERT_TRUE(ds->SomebodyConnected(found, twice));
  EXPECT_EQ(Sent(), std::vector<std::string>(3, Frame(0, "NA")));
  EXPECT_TRUE(found.test(0x11));
  EXPECT_TRUE(found.test(0x12));
  // Addresses are counted, not devices: three loggers at 0x11, 0x12 and 0x12 give two found and
  // one double.
  EXPECT_EQ(found.count(), 2u);
  EXPECT_EQ(twice.count(), 1u);
  EXPECT_TRUE(twice.test(0x12));
  if (GetParam() == dsfix::LinkKind::Pty) {
    // A serial port not among the configured ones is not scanned.
    ParamHandler->IniFile->WriteString("COM", "WINCOM_PORT", "3,");
    // found still holds the two addresses of the first scan, so its being empty afterwards shows
    // that a scan which sends nothing clears it too.
    EXPECT_FALSE(ds->SomebodyConnected(found, twice));
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(found.any());
  }
}

TEST_P(DeviceCommands, DeviceFoundBySerialAndGivenANewAddress) {
  TSetting s = setfix::LiveSetting(0x21, 2, 0, {16});
  s.LoggerSetting.Version.SerienNr = 0x00ABCDEF;
  sim.AddLogger(setfix::Text(s));
  ds = dsfix::Connect(sim, GetParam());
  // Goes in as the address to try first and comes back as the one where the serial number was
  // found.
  std::uint8_t fallback = 0x12;
  ASSERT_TRUE(ds->FindDeviceBySerial(0x00ABCDEF, fallback));
  EXPECT_EQ(fallback, 0x21);
  std::vector<std::string> expected = {Frame(0x12, "SE")};
  // After the fallback 0x12 the search runs upwards from 0x11, asking 0x12 a second time, and goes
  // from 0x1F to 0x21, where it stops: 17 frames in all.
  for (int a = 0x11; a <= 0x1F; ++a) expected.push_back(Frame(a, "SE"));
  expected.push_back(Frame(0x21, "SE"));
  EXPECT_EQ(Sent(), expected);
  // From 0x13 only the addresses ending in 1 follow, so the device is reached with the third
  // frame.
  fallback = 0x13;  // odd: the master addresses
  ASSERT_TRUE(ds->FindDeviceBySerial(0x00ABCDEF, fallback));
  EXPECT_EQ(Sent(), (std::vector<std::string>{Frame(0x13, "SE"), Frame(0x11, "SE"), Frame(0x21, "SE")}));

  ASSERT_TRUE(ds->FixLoggerAdress("ABCDEF", 0x31));
  const auto sent = Sent();
  ASSERT_GE(sent.size(), 3u);
  // The serial number is given as hex text but sent in decimal, as is the address: 0xABCDEF is
  // 11259375 and 0x31 is 49. The frame goes to address 0, the reset after it already to the new
  // address.
  EXPECT_EQ(sent[0], Frame(0, "FA", "11259375 49"));
  EXPECT_EQ(sent[1], Frame(0x31, "RS"));
  EXPECT_EQ(Lg().Address(), 0x31);
}

TEST_P(DeviceCommands, UploadAndFirmwareBlocks) {
  Start();
  Kanal_Werte_Ptr kp;
  KP_Alloc(kp, 300, 1);
  // Neighbouring bytes differ by 7 modulo 256 (i = 37 gives 259, stored as 3), so a lost or
  // shifted byte shows in the comparison.
  for (int i = 0; i < 300; ++i) kp.Buffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
  // Set to zero first, so that the value after the upload is the 300 bytes of this block alone.
  ds->OnPacketSendAmountOffset = 0;
  ASSERT_TRUE(ds->UploadDataBlock(setting, 5, kp));
  EXPECT_EQ(ds->OnPacketSendAmountOffset, 300);
  EXPECT_EQ(Lg().UploadedBank(5), kp.Buffer);
  EXPECT_EQ(Sent()[0], Frame(0x11, "UL", "5"));

  const std::string block(2000, 'F');
  ASSERT_TRUE(ds->FlashProgram(setting, block, 3));
  EXPECT_EQ(Lg().LastFlashBlock(), block);
  const auto sent = Sent();
  // Only the ends of the exchange are fixed: FP opens it and the change of rate closes it.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0], Frame(0x11, "FP", "1003"));
  EXPECT_EQ(sent.back(), Frame(0x11, "TX", "11520"));  // back to the download rate
}

INSTANTIATE_TEST_SUITE_P(Links, DeviceCommands, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);


}  // namespace DeviceCommandsTestFile
