// Port kinds, numbers for device nodes and the bookkeeping of moved USB
// adapters, with an injected port list.
#include <gtest/gtest.h>

#include "comm/Comm.h"
#include "comm/PortDiscovery.h"
#include "settings/MyMemIniFile.h"

namespace PortDiscoveryTestFile {


// Checks how serial ports are found, numbered and described, without touching real hardware. The
// fixture installs an enumerator that returns its own list of ports and counts its calls.
// GetAllComPorts turns that list into the map from COM number to device path, and the other
// functions look things up there by number. The map, the set of fast ports and the enumerator
// outlive a single test, so the fixture clears them on the way in. The later tests add an
// in-memory ini to follow saving, loading and the move of settings from one number to another.
TFoundPort Port(const std::string& path, const std::string& driver, bool fast = false) {
  TFoundPort p;
  p.DevicePath = path;
  p.Driver = driver;
  p.Kind = PortKindOfDriver(driver);
  p.FtdiFast = fast;
  return p;
}

class PortDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPortMap({});
    SetFtdiFastPorts({});
    // The lambda reads the list at each call, so a test can replace it and see the change at the
    // next forced enumeration.
    SetPortEnumerator([this] {
      ++enumerations;
      return ports;
    });
  }
  void TearDown() override {
    // The enumerator holds a pointer to this fixture and must be gone before the fixture is
    // destroyed.
    SetPortEnumerator({});
    SetPortMap({});
  }
  std::vector<TFoundPort> ports = {Port("/dev/ttyS0", "serial8250"), Port("/dev/ttyUSB0", "ftdi_sio", true),
                                   Port("/dev/ttyUSB1", "cp210x"), Port("/dev/ttyACM0", "cdc_acm"),
                                   Port("/dev/rfcomm0", "rfcomm"), Port("/dev/ttyUSB2", "ftdi_sio")};
  int enumerations = 0;
};

TEST_F(PortDiscoveryTest, KindsNamesAndDefaultRates) {
  TPortSet all = GetAllComPorts(true);
  EXPECT_EQ(all.count(), 6u);
  std::map<int, std::string> map = GetPortMap();
  // ttyS0 is COM1; the others take the lowest free numbers.
  EXPECT_EQ(map.at(1), "/dev/ttyS0");
  struct Case {
    std::string path;
    int kind;
    const char* name;
    int baud;
  };
  // The two FTDI adapters share kind and rate; only the FtdiFast flag gives them different names.
  for (const Case& c : {Case{"/dev/ttyS0", kPortNative, "SIO", 115200},
                        Case{"/dev/ttyUSB0", kPortFtdi, "FTDI fast", 1500000},
                        Case{"/dev/ttyUSB2", kPortFtdi, "FTDI orig", 1500000},
                        Case{"/dev/ttyUSB1", kPortSiLabs, "USB slabs", 230400},
                        Case{"/dev/ttyACM0", kPortAtmel, "USB atmel", 38400},
                        Case{"/dev/rfcomm0", kPortBluetooth, "Bluetooth", 115200}}) {
    int n = -1;
    for (const auto& [k, v] : map) {
      if (v == c.path) n = k;
    }
    // A path without a number leaves n at -1 and ends the test here, before the lookups use it.
    ASSERT_GT(n, 0) << c.path;
    EXPECT_EQ(GetPortType(n), c.kind) << c.path;
    EXPECT_EQ(GetPortTypeName(n), c.name) << c.path;
    TComm comm("\\\\.\\COM" + std::to_string(n), 0, 0, 0);
    EXPECT_EQ(GetPortDefaultBaud(comm), c.baud) << c.path;
  }
  EXPECT_EQ(GetPortType(77), 0);
  EXPECT_EQ(GetPortTypeName(77), "");
  EXPECT_EQ(GetPortDefaultBaudOfName("TCP"), 115200);
}

TEST_F(PortDiscoveryTest, KnownNodesKeepTheirNumbersAndTheListIsCached) {
  // 5 and 9 are not the lowest free numbers, so they can only survive if the existing map is
  // respected.
  SetPortMap({{5, "/dev/ttyUSB1"}, {9, "/dev/ttyUSB0"}});
  GetAllComPorts(false);
  GetAllComPorts(false);
  EXPECT_EQ(enumerations, 1);
  GetAllComPorts(true);
  EXPECT_EQ(enumerations, 2);
  EXPECT_EQ(GetPortType(5), kPortSiLabs);
  EXPECT_EQ(GetPortType(9), kPortFtdi);
  EXPECT_EQ(PortDevicePath(9), "/dev/ttyUSB0");
  EXPECT_EQ(DevicePathOfCommName("COM9"), "/dev/ttyUSB0");
  EXPECT_EQ(DevicePathOfCommName("/dev/pts/4"), "/dev/pts/4");
  EXPECT_EQ(DevicePathOfCommName("COM99"), "");
}

TEST_F(PortDiscoveryTest, NumberProposals) {
  TPortSet taken;
  taken.set(1);
  taken.set(2);
  // A native port asks for its index plus one: ttyS4 gives 5, which is free.
  EXPECT_EQ(ProposePortNumber("/dev/ttyS4", taken), 5);
  EXPECT_EQ(ProposePortNumber("/dev/ttyS0", taken), 3);  // COM1 is taken
  EXPECT_EQ(ProposePortNumber("/dev/ttyUSB0", taken), 3);
}

TEST_F(PortDiscoveryTest, PortMapAndFastPortsRoundTripThroughTheSettings) {
  TMyMemIniFile ini("", false);
  SetPortMap({{3, "/dev/serial/by-id/usb-FTDI_X-if00-port0"}, {12, "/dev/pts/7"}});
  SetFtdiFastPorts(PortSetFromText("3,"));
  SavePortMap(ini);
  // Emptied so that the comparison can only succeed with what LoadPortMap reads back.
  SetPortMap({});
  SetFtdiFastPorts({});
  LoadPortMap(ini);
  EXPECT_EQ(GetPortMap(), (std::map<int, std::string>{{3, "/dev/serial/by-id/usb-FTDI_X-if00-port0"},
                                                      {12, "/dev/pts/7"}}));
  EXPECT_EQ(ini.ReadString("ComPortDevices", "FtdiFast", ""), "3,");
}

TEST_F(PortDiscoveryTest, AMovedAtmelAdapterTakesItsConfigurationAlong) {
  ports = {Port("/dev/ttyACM0", "cdc_acm")};
  SetPortMap({{9, "/dev/ttyACM0"}});
  GetAllComPorts(true);
  TMyMemIniFile ini("", false);
  // Port 5 was last seen as an Atmel adapter and is gone, while 9 is the only one of that kind
  // now. The pairing is therefore unique, and selection and rate move from 5 to 9.
  ini.WriteString("RecentPorts", "5", "Atmel");
  ini.WriteString("COM", "WINCOM_PORT", "5,");
  ini.WriteString("COM", "WINCOMBAUD5", "57600");
  RecentPortsCheck(ini);
  EXPECT_EQ(ini.ReadString("COM", "WINCOM_PORT", ""), "9,");
  EXPECT_EQ(ini.ReadString("COM", "WINCOMBAUD9", ""), "57600");
  // The old port had no download rate: the new one downloads as it did.
  EXPECT_EQ(ini.ReadString("COM", "WINDTXBAUD9", ""), "921600");
  EXPECT_EQ(ini.ReadString("COM", "WINCOMBAUD5", ""), "57600");  // the old keys stay
  WriteRecentPorts(ini, GetAllComPorts(false));
  EXPECT_EQ(ini.ReadString("RecentPorts", "9", ""), "Atmel");
  EXPECT_FALSE(ini.ValueExists("RecentPorts", "5"));
}

TEST_F(PortDiscoveryTest, TwoMovedAdaptersAreOnlyReported) {
  ports = {Port("/dev/ttyACM0", "cdc_acm"), Port("/dev/ttyACM1", "cdc_acm")};
  // Two lost and two new adapters of one kind cannot be paired with certainty, so the selection
  // stays at 5 and 6.
  SetPortMap({{9, "/dev/ttyACM0"}, {10, "/dev/ttyACM1"}});
  GetAllComPorts(true);
  TMyMemIniFile ini("", false);
  ini.WriteString("RecentPorts", "5", "Atmel");
  ini.WriteString("RecentPorts", "6", "Atmel");
  ini.WriteString("COM", "WINCOM_PORT", "5,6,");
  RecentPortsCheck(ini);
  EXPECT_EQ(ini.ReadString("COM", "WINCOM_PORT", ""), "5,6,");
}

TEST(PortSetText, WordsThatAreNoNumbersAreSkipped) {
  // The x, the empty word and 300 are dropped, the repeated 3 counts once, and the result is
  // ascending with a comma after each number.
  EXPECT_EQ(PortSetToText(PortSetFromText("7, x,3,,300,3")), "3,7,");
  EXPECT_EQ(PortSetToText({}), "");
}


}  // namespace PortDiscoveryTestFile
