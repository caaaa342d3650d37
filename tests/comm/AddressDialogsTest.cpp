// The bus address dialogs: the address list, the rows of the system dialog
// and the change of one device's address against the simulated bus.
#include <gtest/gtest.h>

#include <memory>

#include "comm/AddressDialogs.h"
#include "comm/AddressRepair.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/TcpCom.h"
#include "platform/UiService.h"
#include "tests/comm/RuntimeFolder.h"
#include "tests/comm/SimFixture.h"

namespace AddressDialogsTestFile {


// A device object as the search would have made it, without reading.
std::unique_ptr<TBasicLogger> Device(TLoggerDataSource* ds, int adress, std::int32_t serial, const std::string& name) {
  // The source may be null for tests that never talk to a device. Name and serial number are
  // written straight into the settings, where a search would otherwise have put them.
  auto logger = std::make_unique<TBasicLogger>(ds, adress, false);
  logger->Setting.LoggerSetting.Name = name;
  logger->Setting.LoggerSetting.Version.SerienNr = serial;
  return logger;
}

TEST(AdressList, FortyEightEntriesInTheBindingFormat) {
  const auto& entries = AdressListEntries();
  // The count is made up of 15 addresses from 0x11 to 0x1F, 15 from 0x21 to 0x2F, the single ones
  // 0x31, 0x41 and 0x51, and 15 dashboards from 0xFF down to 0xF1.
  ASSERT_EQ(entries.size(), 48u);
  EXPECT_EQ(entries[0], "Master       0x11   (17)");
  EXPECT_EQ(entries[10], "Slave 10     0x1B   (27)");
  EXPECT_EQ(entries[15], "Master 2     0x21   (33)");
  EXPECT_EQ(entries[33], "Dashboard 1  0xFF   (255)");
  EXPECT_EQ(entries[47], "Dashboard 15 0xF1   (241)");
  std::vector<int> adresses;
  for (const auto& e : entries) adresses.push_back(AdressOfEntry(e));
  // The position cannot be worked out from the address by one subtraction: 0x2F is followed by
  // 0x31, then by steps of 0x10. Code that needs the address has to read it from the entry's text.
  EXPECT_EQ(adresses[29], 0x2F);
  EXPECT_EQ(adresses[30], 0x31);
  EXPECT_EQ(adresses[31], 0x41);
  EXPECT_EQ(adresses[32], 0x51);
  // Text without an address gives -1, which no entry can have.
  EXPECT_EQ(AdressOfEntry("no number"), -1);
}

class UserAdressChangeTest : public ::testing::Test {
 protected:
  TLoggerSystem sys{1};
  void Add(int adress, std::int32_t serial, const std::string& name) {
    auto logger = Device(nullptr, adress, serial, name);
    // The address is also written into the stored communication setting, because no device is read
    // here that could fill it.
    logger->Setting.LoggerSetting.Comm.Adresse = adress;
    ASSERT_TRUE(sys.AddLogger(logger));
  }
};

TEST_F(UserAdressChangeTest, TwoDevicesOnOneAddressMustBeParted) {
  Add(0x12, 0x100, "A");
  Add(0x12, 0x200, "B");
  TUserAdressChange dialog;
  dialog.SetData(sys);
  ASSERT_EQ(dialog.FrameArray.size(), 2u);
  for (const auto& row : dialog.FrameArray) {
    EXPECT_EQ(row.SelectedAdress(), 0x12);
    EXPECT_EQ(row.Items.size(), 48u);  // the shared address stays in both lists
  }
  EXPECT_EQ(dialog.FrameArray[1].SerialLabel, "00000200");
  EXPECT_EQ(dialog.Button1Caption, "&Ok");

  platform::ScriptedUi ui;
  ui.ExpectMessage("");
  platform::ScopedUi scoped(ui);
  // Two rows with the same address keep the dialog open: the click returns false after one
  // message.
  EXPECT_FALSE(dialog.Button1Click());
  EXPECT_EQ(ui.Pending(), 0u);

  // The second row takes 0x13: each list now lacks the other's address.
  dialog.FrameArray[1].SelectAdress(0x13);
  // Choosing an address does not touch the other rows. This call stands for the box's change event
  // and builds the lists anew: 48 entries less the one the other row has taken leave 47.
  dialog.AdressBoxChange();
  EXPECT_EQ(dialog.FrameArray[0].Items.size(), 47u);
  EXPECT_EQ(dialog.FrameArray[1].Items.size(), 47u);
  EXPECT_EQ(dialog.FrameArray[0].SelectedAdress(), 0x12);
  EXPECT_EQ(dialog.FrameArray[1].SelectedAdress(), 0x13);
  EXPECT_NE(dialog.Button1Caption, "&Ok");
}

TEST_F(UserAdressChangeTest, AtMostTwentySixRowsAndNoDialogForOneDevice) {
  int shown = 0;
  // The hook takes the place of the real window, so the test can count how often one would open.
  SetUserAdressChangeWindow([&](TUserAdressChange&) { ++shown; });
  Add(0x11, 1, "Master");
  ShowUserAdressChange(&sys);
  EXPECT_EQ(shown, 0);
  // With the master this makes 28 devices, two more than the dialog has rows for. The addresses
  // run from 0x12 to 0x1F and then repeat, so duplicates do not keep a device out of the system.
  for (int i = 0; i < 27; ++i) Add(0x12 + (i % 14), 100 + i, "Slave");
  ShowUserAdressChange(&sys);
  EXPECT_EQ(shown, 1);
  TUserAdressChange dialog;
  dialog.SetData(sys);
  EXPECT_EQ(dialog.FrameArray.size(), 26u);
  // The hook refers to the local counter, so it has to be removed before the test ends.
  SetUserAdressChangeWindow({});
}

TEST_F(UserAdressChangeTest, ADeviceAtAnAddressOutsideTheListKeepsIt) {
  Add(0x99, 1, "Odd");
  Add(0x98, 2, "Odd too");
  TUserAdressChange dialog;
  dialog.SetData(sys);
  EXPECT_EQ(dialog.FrameArray[0].ItemIndex, -1);
  // Both rows report 0 because nothing is selected. The check for duplicates must leave such rows
  // out, or these two would be taken for a clash.
  EXPECT_EQ(dialog.FrameArray[0].SelectedAdress(), 0);
  platform::ScriptedUi ui;  // no duplicate: rows without a choice stay as they are
  platform::ScopedUi scoped(ui);
  EXPECT_TRUE(dialog.Button1Click());
  EXPECT_TRUE(ui.History().empty());
}

TEST_F(UserAdressChangeTest, RowsOfRepairedDevicesAreRed) {
  Add(0x12, 0x100, "A");
  Add(0x13, 0x2C3D, "B");
  Add(0x14, 0x300, "C");
  // The list is shared by the whole program, so it is emptied before and after the test to keep
  // other tests apart from it.
  SerialAddressList.Clear();
  // The key is the serial number as eight hexadecimal digits, the form the rows show: 0x2C3D
  // becomes "00002C3D".
  SerialAddressList.Add("00002C3D", 0x13);  // the search repaired B's address
  SerialAddressList.Add("00000999", 0x15);  // a device not in this system
  TUserAdressChange dialog;
  dialog.SetData(sys);
  ASSERT_EQ(dialog.FrameArray.size(), 3u);
  const bool red[] = {false, true, false};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog.FrameArray[static_cast<size_t>(i)].Red, red[i]) << i;
  SerialAddressList.Clear();
}

// A master and a slave on the simulated bus over TCP, in one system.
class FixAdressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim.AddLogger(simfix::Ldd("basic.LDD")).SetIdentity(0x11, 0x1A2B);
    sim.AddLogger(simfix::Ldd("basic.LDD")).SetIdentity(0x12, 0x2C3D);
    // Port 0 lets the system choose a free port; the one returned is used for the connection.
    const int port = sim.StartTcp(0);
    auto ds = std::make_unique<TLDataSourceComm>(std::make_unique<TTcpCom>("127.0.0.1", std::to_string(port)));
    // The plain pointer is taken before the collection becomes the owner, because both devices
    // still need their source afterwards.
    TLoggerDataSource* source = ds.get();
    collection.AddDataSource(std::move(ds));
    auto sys = std::make_unique<TLoggerSystem>(1);
    auto master = Device(source, 0x11, 0x1A2B, "Master");
    auto slave = Device(source, 0x12, 0x2C3D, "Slave");
    // The locals hide the fields of the same name, hence this->. The fields merely point at
    // devices that the system owns.
    this->master = master.get();
    this->slave = slave.get();
    sys->AddLogger(master);
    sys->AddLogger(slave);
    collection.AddLoggerSystem(std::move(sys));
    SetCommEventSink([this](std::uint32_t msg, std::int64_t w, std::int64_t l) {
      // Events may come from another thread than the test's, so the list is changed under the
      // lock.
      std::lock_guard lock(eventsLock);
      events.push_back({msg, w, l});
    });
  }
  // The sink holds this fixture's address and would outlive it if it stayed set.
  void TearDown() override { SetCommEventSink({}); }

  struct Event {
    std::uint32_t msg;
    std::int64_t w, l;
  };
  ScopedRuntimeFolder runtime;
  TempFolder data;
  // The order of the fields matters: the folder must exist before its path goes into the
  // environment, and both come before the simulator and the collection. On the way out the
  // collection, with its connection, goes before the simulator it talks to.
  ScopedEnv dataHome{"XDG_DATA_HOME", data.Path().c_str()};
  loggersim::LoggerSim sim;
  TLoggerSystemCollection collection{TLoggerSystemCollection::Empty{}};
  TBasicLogger* master = nullptr;
  TBasicLogger* slave = nullptr;
  std::mutex eventsLock;
  std::vector<Event> events;

  // Looks the address up in the dialog's current list, since positions shift when taken addresses
  // are left out. An address that is not offered gives -1, the same value as no selection.
  int IndexOf(const TFixAdress& d, int adress) {
    for (std::size_t i = 0; i < d.AdressItems.size(); ++i)
      if (AdressOfEntry(d.AdressItems[i]) == adress) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(FixAdressTest, TheListsOfferOnlyFreeAddressesAndTheDeviceMoves) {
  TFixAdress dialog(collection);
  dialog.FillSerialComboBox(slave);
  EXPECT_EQ(dialog.SerialItems,
            (std::vector<std::string>{"Master 0x11 (17) 00001A2B", "Slave 0x12 (18) 00002C3D"}));
  EXPECT_EQ(dialog.SerialIndex, 1);
  // 48 addresses less the two in use, 0x11 and 0x12. The device's own address is left out too, so
  // it cannot be moved to where it already is.
  EXPECT_EQ(dialog.AdressItems.size(), 46u);
  EXPECT_EQ(IndexOf(dialog, 0x11), -1);
  EXPECT_EQ(IndexOf(dialog, 0x12), -1);

  dialog.AdressIndex = IndexOf(dialog, 0x13);
  platform::ScriptedUi ui;
  // The question must name the serial number before anything is sent, and the closing message must
  // name the new address.
  ui.ExpectQuestion(platform::Answer::Yes, "00002C3D").ExpectMessage("0x13");
  platform::ScopedUi scoped(ui);
  EXPECT_TRUE(dialog.BtnOkClick());
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(sim.Logger(1).Address(), 0x13);
  EXPECT_EQ(sim.Logger(0).Address(), 0x11);
  // The device object has to follow the simulated device, or later requests would go to the old
  // address.
  EXPECT_EQ(slave->LoggerAdresse(), 0x13);
  std::lock_guard lock(eventsLock);
  std::vector<Event> changed;
  for (const auto& e : events)
    if (e.msg == 1045u) changed.push_back(e);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].w, 1);
  EXPECT_EQ(changed[0].l, 4);
}

TEST_F(FixAdressTest, ADeviceThatStaysAtItsAddressIsReportedWithOldThenNewAddress) {
  // FA is the command that changes an address. The simulated slave leaves it unanswered and stays
  // at 0x12.
  sim.Logger(1).AddFault({loggersim::FaultKind::NoAnswer, "FA", 0, -1});
  TFixAdress dialog(collection);
  dialog.FillSerialComboBox(slave);
  dialog.AdressIndex = IndexOf(dialog, 0x13);
  platform::ScriptedUi ui;
  // 1006007: name, old address, new address.
  ui.ExpectQuestion(platform::Answer::Yes, "00002C3D").ExpectMessage("1006007 Slave 0x12 0x13");
  platform::ScopedUi scoped(ui);
  // The click still returns true: the failure is told by the message, and the device object keeps
  // the old address.
  EXPECT_TRUE(dialog.BtnOkClick());
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_EQ(sim.Logger(1).Address(), 0x12);
  EXPECT_EQ(slave->LoggerAdresse(), 0x12);
}

TEST_F(FixAdressTest, WrongInputKeepsTheDialogOpenAndSendsNothing) {
  struct Case {
    std::string serial;
    int adress;
    const char* message;
    TFixAdress::TFocus focus;
  };
  // The serial field takes a bare number as well as a whole list entry. FillSerialComboBox is not
  // called here, so 0x11 is still on offer; were it missing, IndexOf would give -1 and the last
  // case would end in the message about a missing address.
  for (const Case& c : {Case{"", 0x13, "Enter a logger-ID!", TFixAdress::TFocus::Serial},
                        Case{"00002C3D", -1, "Select a logger-address!", TFixAdress::TFocus::Adress},
                        Case{"0000FFFF", 0x13, "No device with the logger-ID 0000FFFF found!", TFixAdress::TFocus::Serial},
                        Case{"Slave 0x12 (18) 00002C3D", 0x11, "already part of the system: Master!",
                             TFixAdress::TFocus::Adress}}) {
    SCOPED_TRACE(c.message);
    TFixAdress dialog(collection);
    dialog.SerialText = c.serial;
    dialog.AdressIndex = c.adress < 0 ? -1 : IndexOf(dialog, c.adress);
    platform::ScriptedUi ui;
    ui.ExpectMessage(c.message);
    platform::ScopedUi scoped(ui);
    EXPECT_FALSE(dialog.BtnOkClick());
    EXPECT_EQ(dialog.FocusTo, c.focus);
    EXPECT_EQ(ui.Pending(), 0u);
  }
  // Answering No sends nothing either.
  TFixAdress dialog(collection);
  dialog.SerialText = "00002C3D";
  dialog.AdressIndex = IndexOf(dialog, 0x14);
  platform::ScriptedUi ui;
  ui.ExpectQuestion(platform::Answer::No);
  platform::ScopedUi scoped(ui);
  EXPECT_FALSE(dialog.BtnOkClick());
  // No frame at all was received, so neither opening the dialog nor the refused inputs above have
  // used the bus.
  EXPECT_TRUE(sim.ReceivedFrames().empty());
}

TEST_F(FixAdressTest, TheSystemDialogSendsTheChangedRowsOnly) {
  TUserAdressChange dialog;
  dialog.SetData(*collection.GetLoggerSystem(1));
  dialog.FrameArray[0].SelectAdress(0x21);
  dialog.AdressBoxChange();
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  EXPECT_TRUE(dialog.Button1Click());
  EXPECT_EQ(sim.Logger(0).Address(), 0x21);
  EXPECT_EQ(sim.Logger(1).Address(), 0x12);
  int fa = 0;
  // Each comparison adds 0 or 1. One FA for two rows shows that the unchanged slave was left
  // alone.
  for (const auto& f : sim.ReceivedFrames()) fa += f.Command == "FA";
  EXPECT_EQ(fa, 1);
  EXPECT_EQ(master->LoggerAdresse(), 0x11);  // the tree is rebuilt afterwards
}


}  // namespace AddressDialogsTestFile
