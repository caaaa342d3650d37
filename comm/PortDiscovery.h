#pragma once
// Which serial (COM) ports the machine has and what kind of adapter each
// one is, and the bookkeeping of USB ports between runs.
//
// The program names serial ports by number (1..255: "COM7", [COM]
// "WINCOM_PORT", "WINCOMBAUD7", RecentPorts). On this platform a number
// maps to a device node through the port map, a setting that holds
// number -> device path (a /dev/serial/by-id link, /dev/ttyUSB0, or a
// pseudo-terminal for tests). Discovery proposes numbers for nodes that the
// map does not know yet. Tests replace the enumeration with a list of their
// own and may declare any node (a pseudo-terminal) to be of any kind.
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TComm;
class TCustomIniFile;

// Port kinds.
constexpr int kPortNative = 1;
constexpr int kPortFtdi = 2;
constexpr int kPortSiLabs = 3;
constexpr int kPortAtmel = 4;
constexpr int kPortBluetooth = 5;

// A set of port numbers (or bus addresses) 0..255.
using TPortSet = std::bitset<256>;

// One serial device node as the enumeration finds it.
struct TFoundPort {
  std::string DevicePath;  // the node, e.g. /dev/ttyUSB0
  std::string StableName;  // a /dev/serial/by-id link when there is one, else empty
  std::string Driver;      // kernel driver: serial8250, ftdi_sio, cp210x, cdc_acm, rfcomm, ...
  int Kind = 0;            // kPortNative..kPortBluetooth, 0 for other adapters
  bool FtdiFast = false;   // an FTDI adapter whose driver applies the fast alias rates
};

using TPortEnumerator = std::function<std::vector<TFoundPort>()>;

// The kind number of a kernel driver name (0 when none of the five).
int PortKindOfDriver(const std::string& driver);

// Enumeration through udev: tty devices with a driver (native ports only
// when the kernel found a UART behind them), and rfcomm nodes.
std::vector<TFoundPort> EnumerateSystemPorts();

// Replaces the enumeration (tests); an empty function restores udev.
void SetPortEnumerator(TPortEnumerator enumerator);

// The port map: number -> device path. Numbers proposed by discovery join
// it; the caller persists it with SavePortMap.
void SetPortMap(const std::map<int, std::string>& map);
std::map<int, std::string> GetPortMap();

// The device path of a port number, empty when the map has none.
std::string PortDevicePath(int port);

// The device path behind a transport name: "COM" + n or "\\.\COM" + n go
// through the map; a name that starts with "/" is a path already.
std::string DevicePathOfCommName(const std::string& commName);

// The decimal digits of a name as a number, -1 when there are none.
int PortNumberOfName(const std::string& name);

// Number proposed for a node the map does not know: ttyS<n> takes n + 1
// when that is free, any other node the lowest free number from 1.
int ProposePortNumber(const std::string& devicePath, const TPortSet& taken);

// Port sets, filled by GetAllComPorts.
TPortSet NativePorts();
TPortSet FtdiPorts();
TPortSet SiLabsPorts();
TPortSet AtmelPorts();
TPortSet BluetoothPorts();

// The ports present at program start (filled by the start-up).
TPortSet& PresentPorts();

// The union of all ports; cached after the first call unless Refresh.
TPortSet GetAllComPorts(bool Refresh);

// Kind of a port: native 1, FTDI 2, Atmel 4, Silicon Labs 3, Bluetooth 5
// (first match in that order); 0 when none.
std::uint8_t GetPortType(int Port);

// Default rate of a transport by the kind of its port.
int GetPortDefaultBaud(const TComm& Comm);
int GetPortDefaultBaudOfName(const std::string& commName);

// "USB atmel", "USB slabs", "Bluetooth", "SIO", "FTDI fast" / "FTDI orig";
// empty when the port is of no kind.
std::string GetPortTypeName(int Port);

// Whether the port is an FTDI adapter whose driver runs the aliased rates
// fast (a per-port setting; tests inject it through the port list).
bool IsFtdiFast(int Port);
void SetFtdiFastPorts(const TPortSet& ports);

// The port map in the program settings: section "ComPortDevices", key =
// number, value = device path; key "FtdiFast" = comma list of the FTDI
// ports whose driver runs the aliased rates fast.
void LoadPortMap(TCustomIniFile& settings);
void SavePortMap(TCustomIniFile& settings);

// Section "RecentPorts": key = port number, value "SIO", "FTDI", "Atmel", "BT".
void WriteRecentPorts(TCustomIniFile& settings, const TPortSet& Ports);
// Compares the recent ports with the present Atmel and FTDI ports and moves
// the configuration of one moved adapter to its new number.
void RecentPortsCheck(TCustomIniFile& settings);
// Moves port OldPort's configuration ([COM] WINCOM_PORT, WINDTXBAUD,
// WINCOMBAUD) to NewPort.
void ExchangeComPort(TCustomIniFile& settings, int OldPort, int NewPort);

// The same on the program settings (nothing without them).
void WriteRecentPorts(const TPortSet& Ports);
void RecentPortsCheck();
void ExchangeComPort(int OldPort, int NewPort);

// "3,7," for the ports 3 and 7 (every member 1..255 followed by a comma).
std::string PortSetToText(const TPortSet& ports);
// Words that are no numbers are skipped; numbers outside 0..255 too.
TPortSet PortSetFromText(const std::string& text);
