// Every interface kind edited through the editor's models, the setting
// written to the simulated logger over TCP, and read back: the device holds
// exactly the edits and a fresh read equals the edited setting.
#include <gtest/gtest.h>

#include "comm/BasicLogger.h"
#include "editors/interface/BtCamera.h"
#include "editors/interface/CanRoutes.h"
#include "editors/interface/InterfaceEditModel.h"
#include "editors/interface/SendIdGrid.h"
#include "settings/SettingTextReader.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/TestSettingsServices.h"

namespace InterfaceRoundTripTestFile {

// A single test takes one setting through the whole path: it is loaded into the simulated logger,
// read into logger.Setting, edited there in place, compared with values worked out by hand, and
// written back. Two comparisons against the edited setting follow, one with the text the simulator
// holds and one with a second read over the same connection. The edits all land in one shared
// setting, so the write must come after the last of them.
class InterfaceRoundTrip : public testing::Test {
 protected:
  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  dsfix::EventLog events;
  TestSettingsServices services;
  loggersim::LoggerSim sim;
  // Declared last, so it is destroyed first, while the simulator and the services still exist.
  std::unique_ptr<TLDataSourceComm> ds;
};

// The first interface of the kind wins; -1 means there is none. The direct lookups in the test
// cast the result to an unsigned index, so the setting must contain each kind they ask for.
int IndexOfKind(const TSetting& s, int kind) {
  for (std::size_t i = 0; i < s.InterfaceSetting.size(); ++i)
    if (s.InterfaceSetting[i].Data.Typ == kind) return static_cast<int>(i);
  return -1;
}

TEST_F(InterfaceRoundTrip, EditedInterfacesWrittenAndReadBack) {
  TSetting start = setfix::RichSetting(10, 0x11);
  // The 0x11 given to this setting is also given to both TBasicLogger objects below; change them
  // together.
  sim.AddLogger(setfix::Text(start));
  ds = dsfix::Connect(sim, dsfix::LinkKind::Tcp);
  TBasicLogger logger(ds.get(), 0x11, true);
  ASSERT_TRUE(ds->ReadCompleteSetting(logger.Setting));
  TSetting& s = logger.Setting;
  // A copy, while s is a reference into logger: it keeps the values as read, to show later what an
  // edit left alone.
  const TSetting before = s;

  // Each kind: edits through the model, then the write-back.
  auto edit = [&](int kind, const std::function<void(TInterfaceEditModel&)>& f) {
    const int k = IndexOfKind(s, kind);
    ASSERT_GE(k, 0) << kind;
    TInterface& i = s.InterfaceSetting[static_cast<std::size_t>(k)].Data;
    // A new model for each kind, so nothing carries over from the interface edited before.
    TInterfaceEditModel m;
    m.Load(s, i);
    f(m);
    // Edits stay in the model until stored, so this has to follow f. The trigger goes into the
    // setting as a whole, not into the interface, and has its own call.
    m.Store(i, s.LoggerSetting.SamplingRate);
    m.StoreTrigger(s);
  };
  edit(1, [](TInterfaceEditModel& m) {
    // Identifier fields take hexadecimal text without a prefix: "2A0" is stored as 0x2A0, which is
    // 672.
    m.EditText("CanIDFeld", "2A0");
    m.EditText("GMLFeld", "1FFFF000");
    m.EditIndex("BaudRateBox", 5);  // "1000"
  });
  edit(2, [](TInterfaceEditModel& m) {
    m.EditText("CanSioIdEdit", "321");
    // Unlike the identifier above it, this field is decimal: "1024" is stored as 1024.
    m.EditText("SioBufferSizeEdit", "1024");
    m.EditIndex("RtsCtsBox", 1);
  });
  edit(3, [](TInterfaceEditModel& m) {
    m.EditText("IPFeld4", "77");
    m.EditText("TimeOutEdit", "2000");  // raised to 5000
  });
  edit(4, [](TInterfaceEditModel& m) {
    // A box takes an item index, not the stored value: index 0 here ends as modulation mode 1, and
    // index 2 below as a power of 10.
    m.EditIndex("OpModeBox", 0);
    m.EditIndex("RFTransmitPowerBox", 2);  // 10 dBm
    m.EditIndex("RFChannelNrBox", 9);
  });
  edit(5, [](TInterfaceEditModel& m) {
    m.EditText("CCPSendIDEdit", "7E5");
    m.EditBox("BurstBox", false);
  });
  edit(6, [](TInterfaceEditModel& m) { m.EditText("CCPReceiveIDEdit", "7EA"); });
  edit(7, [](TInterfaceEditModel& m) { m.EditText("P_AddressEdit", "apn.example"); });
  edit(8, [](TInterfaceEditModel& m) { m.EditText("BtNameEdit", "Central 2"); });
  edit(10, [](TInterfaceEditModel& m) { m.EditText("AppearanceEdit", "Cam 2"); });
  // The pages' edits: a send identifier range, a DAQ event, a CCP V2 send identifier.
  auto& can = std::get<TCanInterface>(s.InterfaceSetting[static_cast<std::size_t>(IndexOfKind(s, 1))].Data.Additional);
  // Entries 0 to 1 are filled from 0x400 in steps of 2, giving 0x400 and 0x402.
  FillIdRange(can.SendIds, 0, 1, 0x400, 2);
  auto& ccp = std::get<TCcpInterface>(s.InterfaceSetting[static_cast<std::size_t>(IndexOfKind(s, 5))].Data.Additional);
  // This event and the send identifier 0x305 below have no check by hand; only the comparisons
  // after the write cover them.
  ccp.EventIds[0] = 9;
  auto& v2 = std::get<TCcpVariantInterface>(s.InterfaceSetting[static_cast<std::size_t>(IndexOfKind(s, 6))].Data.Additional);
  v2.SendIds[0] = 0x305;

  // What the edits wrote, by hand.
  const TInterface& ci = s.InterfaceSetting[static_cast<std::size_t>(IndexOfKind(s, 1))].Data;
  EXPECT_EQ(ci.Baudrate, 1000);
  EXPECT_EQ(can.BaseCanId, 0x2A0);
  EXPECT_EQ(can.GlobalMaskLong, 0x1FFFF000);
  EXPECT_EQ(can.SendIds, (std::vector<std::int32_t>{0x400, 0x402}));
  // Filling the send identifiers must leave the routes as read. Index 0 is fixed here, so the CAN
  // interface has to stay first in the setting.
  EXPECT_EQ(can.RoutingIds, std::get<TCanInterface>(before.InterfaceSetting[0].Data.Additional).RoutingIds);
  const auto& sio = std::get<TSerialInterface>(s.InterfaceSetting[static_cast<std::size_t>(IndexOfKind(s, 2))].Data.Additional);
  EXPECT_EQ(sio.CanToSioId, 0x321);
  EXPECT_EQ(sio.SioBufferSize, 1024);
  EXPECT_EQ(sio.RtsCts, 1);
  const auto& tcp = std::get<TTcpInterface>(s.InterfaceSetting[static_cast<std::size_t>(IndexOfKind(s, 3))].Data.Additional);
  // The field names count from 1 and the array from 0, so IPFeld4 is element 3.
  EXPECT_EQ(tcp.IpAddress[3], 77);
  EXPECT_EQ(tcp.TimeOut, 5000);
  const auto& radio = std::get<TRadioInterface>(s.InterfaceSetting[static_cast<std::size_t>(IndexOfKind(s, 4))].Data.Additional);
  EXPECT_EQ(radio.ModulationMode, 1);
  EXPECT_EQ(radio.TransmitPower, 10);
  EXPECT_EQ(radio.RadioChannel, 9);
  EXPECT_EQ(ccp.SendId, 0x7E5);
  EXPECT_FALSE(ccp.BurstMode);
  // Clearing BurstBox must show in two places: the flag and bit 2 of the format word.
  EXPECT_EQ(ccp.CcpFormat & 4, 0);
  EXPECT_EQ(v2.ReceiveId, 0x7EA);
  EXPECT_EQ(std::get<TGsmInterface>(s.InterfaceSetting[static_cast<std::size_t>(IndexOfKind(s, 7))].Data.Additional)
                .ProviderAddress.str(),
            "apn.example");
  EXPECT_EQ(s.InterfaceSetting[static_cast<std::size_t>(IndexOfKind(s, 8))].Data.Name.str(), "Central 2");
  EXPECT_EQ(std::get<TGoProInterface>(s.InterfaceSetting[static_cast<std::size_t>(IndexOfKind(s, 10))].Data.Additional)
                .Appearance.str(),
            "Cam 2");

  // The whole text: a minimised write blanks the radio's modulation names
  // in a way the device reads back wrongly (left to the setting writer).
  ASSERT_TRUE(ds->WriteCompleteSetting(s, false));
  TSetting held;
  // Parsed straight from the simulator's text, without the connection, so a reading error there
  // cannot hide a writing error.
  ReadSettingText(sim.Logger(0).SettingText(), held);
  // Stops the test on a different count, since the loop below indexes both lists by the same k.
  ASSERT_EQ(held.InterfaceSetting.size(), s.InterfaceSetting.size());
  for (std::size_t k = 0; k < s.InterfaceSetting.size(); ++k)
    EXPECT_EQ(held.InterfaceSetting[k], s.InterfaceSetting[k]) << "interface " << k << " kind " << s.InterfaceSetting[k].Data.Typ;

  // A separate logger object, so the values compared come from the device and not from the edited
  // setting.
  TBasicLogger again(ds.get(), 0x11, true);
  ASSERT_TRUE(ds->ReadCompleteSetting(again.Setting));
  for (std::size_t k = 0; k < s.InterfaceSetting.size(); ++k)
    EXPECT_EQ(again.Setting.InterfaceSetting[k], s.InterfaceSetting[k]) << "interface " << k;
}

}  // namespace InterfaceRoundTripTestFile
