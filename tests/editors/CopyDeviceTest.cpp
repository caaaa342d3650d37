// Copies between two loggers of one bus served by the simulated logger over
// TCP: a complete copy written to the destination, and channels sent to
// another device, each read back from the device.
#include <gtest/gtest.h>

#include "comm/BasicLogger.h"
#include "editors/interface/CopyPrompts.h"
#include "editors/interface/CopySett.h"
#include "editors/interface/SendTo.h"
#include "settings/SettingTextReader.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/editors/CopyTestSupport.h"

namespace CopyDeviceTestFile {


// Runs the copy functions between two loggers that a simulator serves over one TCP connection, and
// judges the result by what the destination device holds afterwards. Start hands both settings to
// the simulator as text, connects, and reads each device complete into A and B, so a test must
// finish its settings before calling it. The copy itself changes B only in memory;
// WriteCompleteSetting then carries it to the device. Held parses the simulator's own text, which
// keeps the check independent of B's memory.
class CopyOnDevices : public testing::Test {
 protected:
  // The run state is reached through a function and outlives the fixture, so it is reset here;
  // otherwise a CopyAborted left by an earlier test would still be set in the next one.
  CopyOnDevices() { CopyRunState() = TCopyRunState{}; }
  // The order of the two AddLogger calls fixes the simulator's indexes: a becomes logger 0 and b
  // logger 1, which the tests rely on when they call Held.
  void Start(TSetting& a, TSetting& b) {
    sim.AddLogger(setfix::Text(a));
    sim.AddLogger(setfix::Text(b));
    ds = dsfix::Connect(sim, dsfix::LinkKind::Tcp);
    A = std::make_unique<TBasicLogger>(ds.get(), a.LoggerSetting.Comm.Adresse, true);
    B = std::make_unique<TBasicLogger>(ds.get(), b.LoggerSetting.Comm.Adresse, true);
    ASSERT_TRUE(ds->ReadCompleteSetting(A->Setting));
    ASSERT_TRUE(ds->ReadCompleteSetting(B->Setting));
  }
  // The index counts loggers in the order they were added and is not the bus address: Held(1) is
  // the device at 0x12.
  TSetting Held(int logger) {
    TSetting s;
    ReadSettingText(sim.Logger(static_cast<std::size_t>(logger)).SettingText(), s);
    return s;
  }
  // Compares member by member instead of whole channels, so that a failure names the member and
  // the channel index. The two assertions come first because the loop takes its range from x alone
  // and would otherwise run past a shorter y.
  static void ExpectSameChannels(const TSetting& x, const TSetting& y) {
    ASSERT_TRUE(x.ChannelSetting && y.ChannelSetting);
    ASSERT_EQ(x.ChannelSetting->Count(), y.ChannelSetting->Count());
    for (int i = 0; i < x.ChannelSetting->Count(); ++i) {
      const TLoggerChannel& p = x.ChannelSetting->GetObject(i)->Data;
      const TLoggerChannel& q = y.ChannelSetting->GetObject(i)->Data;
      EXPECT_TRUE(p.Status == q.Status) << "Status " << i;
      EXPECT_TRUE(p.Params == q.Params) << "Params " << i;
      EXPECT_TRUE(p.Calc == q.Calc) << "Calc " << i;
      EXPECT_TRUE(p.Name == q.Name) << "Name " << i;
      EXPECT_TRUE(p.Format == q.Format) << "Format " << i;
      EXPECT_TRUE(p.User == q.User) << "User " << i;
      // What was read is marked as received from the device; a copy is not.
      TDiverse pd = p.Diverse, qd = q.Diverse;
      pd.ReceivedFromDevice = qd.ReceivedFromDevice = false;
      EXPECT_TRUE(pd == qd) << "Diverse " << i;
      EXPECT_TRUE(p.FixFormula == q.FixFormula) << "Fix " << i;
      EXPECT_TRUE(p.TempCorrection == q.TempCorrection) << "Temp " << i;
      EXPECT_TRUE(p.LEDUsage == q.LEDUsage && p.AccCompensation == q.AccCompensation) << "LED/Acc " << i;
      EXPECT_TRUE(p.Additional == q.Additional && p.SwapWords == q.SwapWords && p.Selected == q.Selected &&
                  p.IsExported == q.IsExported)
          << "rest " << i;
    }
  }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  dsfix::EventLog events;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scopedUi{ui};
  ScriptedCopyPrompts prompts;
  loggersim::LoggerSim sim;
  // Declared after the simulator and before the loggers. Members are destroyed in reverse order,
  // so A and B, which hold this object's raw pointer, go first, then the connection, then the
  // simulator.
  std::unique_ptr<TLDataSourceComm> ds;
  std::unique_ptr<TBasicLogger> A, B;
};


TEST_F(CopyOnDevices, CompleteCopyWrittenToTheDestinationAndReadBack) {
  TSetting a = setfix::RichSetting(20, 0x11);
  TSetting b = setfix::RichSetting(20, 0x12);
  b.LoggerSetting.Name = "Other";
  b.LoggerSetting.Version.SerienNr = 0x99;
  // Every destination channel gets a name and sensor text of its own, so a channel the copy
  // skipped shows up in the comparison below.
  for (int i = 0; i < 20; ++i) {
    b.ChannelSetting->GetObject(i)->Data.Name.Name = "B" + std::to_string(i);
    b.ChannelSetting->GetObject(i)->Data.Calc.Multi = 1;
    b.ChannelSetting->GetObject(i)->Data.Name.SensorInfo = "B";
  }
  Start(a, b);

  // Kind 1 copies the complete setting, so both channel indexes stay at -1.
  ASSERT_TRUE(CopySetting(A.get(), B.get(), 1, -1, -1, false));
  ASSERT_TRUE(ds->WriteCompleteSetting(B->Setting, true));

  const TSetting held = Held(1);
  EXPECT_EQ(held.LoggerSetting.Name, a.LoggerSetting.Name);
  // Address and serial number identify the device and stay the destination's. Had 0x11 been
  // copied, both loggers would claim the same address on the bus.
  EXPECT_EQ(held.LoggerSetting.Comm.Adresse, 0x12);
  EXPECT_EQ(held.LoggerSetting.Version.SerienNr, 0x99);
  const TSetting source = Held(0);
  for (int i = 0; i < 20; ++i) {
    const TLoggerChannel& c = held.ChannelSetting->GetObject(i)->Data;
    EXPECT_EQ(c.Name.Name, source.ChannelSetting->GetObject(i)->Data.Name.Name) << i;
    EXPECT_EQ(c.Name.SensorInfo, source.ChannelSetting->GetObject(i)->Data.Name.SensorInfo) << i;
    EXPECT_EQ(c.Calc.Multi, 1) << "a slot without sub-type 0x2 keeps its calculation";
  }
  EXPECT_EQ(held.InterfaceSetting, B->Setting.InterfaceSetting);

  // A fresh read of the destination equals its setting in memory.
  TBasicLogger again(ds.get(), 0x12, true);
  ASSERT_TRUE(ds->ReadCompleteSetting(again.Setting));
  EXPECT_EQ(again.Setting.LoggerSetting, B->Setting.LoggerSetting);
  EXPECT_EQ(again.Setting.InterfaceSetting, B->Setting.InterfaceSetting);
  ExpectSameChannels(again.Setting, B->Setting);
}

TEST_F(CopyOnDevices, SentChannelsReceivedWithTheSourcesIdentifiersAndPositions) {
  TSetting a = setfix::LiveSetting(0x11, 2, 0, {16, 16});
  a.LoggerSetting.Status.Mode = 0x40;
  TInterface& can = AddInterface(a.InterfaceSetting, 1);
  can.Name = "CAN";
  std::get<TCanInterface>(can.Additional).SendIds = {0x300};
  a.InterfaceRead = true;
  TSetting b = setfix::LiveSetting(0x12, 2, 0, {16, 16});
  b.LoggerSetting.Version.SerienNr = 0x78;
  AddInterface(b.InterfaceSetting, 1).Name = "CAN";
  b.InterfaceRead = true;
  // The receiving channels start with P1 at 0 and names R0 and R1, so the identifier and names
  // checked at the end can only come from the sending.
  for (int i = 0; i < 2; ++i) {
    TLoggerChannel& d = b.ChannelSetting->GetObject(i)->Data;
    d.Status.Typ = ChTypCanIn;
    d.Status.SubTyp = 0xC2;
    d.Params.P1 = 0;
    d.Name.Name = "R" + std::to_string(i);
  }
  Start(a, b);
  ASSERT_EQ(B->Setting.ChannelSetting->Count(), 2);

  // The pointers are taken after Start, because they must point to the channels in A's setting as
  // read from the device, not to those of the local a.
  std::vector<T_Channel*> selected{A->Setting.ChannelSetting->GetObject(0), A->Setting.ChannelSetting->GetObject(1)};
  SendChannelsTo(*A, *B, selected, 0, 0);
  // The outcome of the sending is read from the shared run state; writing to the device makes
  // sense only if the run was not aborted.
  ASSERT_FALSE(CopyRunState().CopyAborted);
  ASSERT_TRUE(ds->WriteCompleteSetting(B->Setting, true));
  const TSetting held = Held(1);
  for (int i = 0; i < 2; ++i) {
    const TLoggerChannel& d = held.ChannelSetting->GetObject(i)->Data;
    // Both channels expect the same identifier: two 16-bit values take 4 bytes and fit in the
    // first 8-byte block, which the source sends as 0x300.
    EXPECT_EQ(d.Params.P1, 0x300) << i;
    EXPECT_EQ(d.Params.P2, 0x1000 + i * 16) << i;  // 16 bits from byte 0 and byte 2
    EXPECT_EQ(d.Name.Name, A->Setting.ChannelSetting->GetObject(i)->Data.Name.Name) << i;
  }
}

}  // namespace CopyDeviceTestFile
