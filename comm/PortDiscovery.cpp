/*
 * Finds the serial adapters through udev, gives them numbers from 1 to 255 and answers by number
 * what kind an adapter is, which path leads to it and which rate suits it. One shared PortState,
 * with its mutex, holds the number map, the sets per kind and the cache flag. RefreshLocked fills
 * the sets when a getter finds no valid cache, and may add numbers to the map, so SavePortMap has
 * to follow if these are to last. Between runs, RecentPortsCheck compares the stored adapters with
 * the present ones; it must come before WriteRecentPorts, which erases that record.
 */
#include "comm/PortDiscovery.h"

#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

#include "frame/ParamHandler.h"
#include "comm/Comm.h"
#include "settings/CustomIniFile.h"
#include "settings/LogClient.h"

namespace {

struct PortState {
  std::mutex mutex;
  TPortEnumerator enumerator;
  // Keys stay within 1..255 and paths are never empty: SetPortMap drops other entries and
  // RefreshLocked adds none.
  std::map<int, std::string> portMap;
  TPortSet ftdiFast;       // the setting
  TPortSet ftdiFastFound;  // declared by the enumeration
  // Cleared by SetPortMap and SetPortEnumerator, so that the next getter enumerates again.
  bool cached = false;
  TPortSet native, ftdi, silabs, atmel, bluetooth, all;
  TPortSet present;
};

// A local static is built on first use, so code that runs during static initialisation can call in
// as well.
PortState& PortDiscoveryState() {
  static PortState state;
  return state;
}

std::string Basename(const std::string& path) {
  auto pos = path.find_last_of('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

// Refills the sets from the enumeration; numbers for unknown nodes join the
// map. Caller holds the mutex.
void RefreshLocked(PortState& s) {
  // The enumerator runs with the mutex held. It must not call the locking functions here, since
  // std::mutex cannot be taken twice by one thread.
  std::vector<TFoundPort> found = s.enumerator ? s.enumerator() : EnumerateSystemPorts();
  s.native.reset();
  s.ftdi.reset();
  s.silabs.reset();
  s.atmel.reset();
  s.bluetooth.reset();
  s.all.reset();
  s.ftdiFastFound.reset();
  // Numbers of adapters that are not plugged in count as taken too, so a new device never gets the
  // number of an absent one. With 1 and 3 in the map, a new ttyUSB0 gets 2.
  TPortSet taken;
  for (const auto& [n, path] : s.portMap) {
    if (n >= 0 && n < 256) taken.set(n);
  }
  for (const TFoundPort& port : found) {
    int number = -1;
    for (const auto& [n, path] : s.portMap) {
      // An entry may hold the node or the by-id link. With the link, an adapter keeps its number
      // even if its node changes from ttyUSB0 to ttyUSB1.
      if (path == port.DevicePath || (!port.StableName.empty() && path == port.StableName)) {
        number = n;
        break;
      }
    }
    if (number < 0) {
      number = ProposePortNumber(port.DevicePath, taken);
      if (number <= 0) continue;  // all 255 numbers are in use
      // The link is preferred because node names depend on the order of plugging in.
      s.portMap[number] = port.StableName.empty() ? port.DevicePath : port.StableName;
      taken.set(number);
    }
    if (number <= 0 || number > 255) continue;
    s.all.set(number);
    // A port of another kind stays in the set of all ports alone, and GetPortType returns 0 for
    // it.
    switch (port.Kind) {
      case kPortNative: s.native.set(number); break;
      case kPortFtdi: s.ftdi.set(number); break;
      case kPortSiLabs: s.silabs.set(number); break;
      case kPortAtmel: s.atmel.set(number); break;
      case kPortBluetooth: s.bluetooth.set(number); break;
      default: break;
    }
    if (port.Kind == kPortFtdi && port.FtdiFast) s.ftdiFastFound.set(number);
  }
  s.cached = true;
}

// The caller holds the mutex, as for RefreshLocked.
void EnsureCached(PortState& s) {
  if (!s.cached) RefreshLocked(s);
}

}  // namespace

int PortKindOfDriver(const std::string& driver) {
  // The prefix test also takes longer names that begin with 8250; the other names must match
  // exactly.
  if (driver == "serial8250" || driver == "serial" || driver.rfind("8250", 0) == 0 || driver == "dw-apb-uart")
    return kPortNative;
  if (driver == "ftdi_sio") return kPortFtdi;
  if (driver == "cp210x") return kPortSiLabs;
  if (driver == "cdc_acm") return kPortAtmel;
  if (driver == "rfcomm") return kPortBluetooth;
  return 0;
}

std::vector<TFoundPort> EnumerateSystemPorts() {
  std::vector<TFoundPort> result;
  udev* u = udev_new();
  // Without a udev context the list is empty, and RefreshLocked caches that as a machine without
  // ports.
  if (!u) return result;
  udev_enumerate* en = udev_enumerate_new(u);
  udev_enumerate_add_match_subsystem(en, "tty");
  udev_enumerate_scan_devices(en);
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en)) {
    const char* syspath = udev_list_entry_get_name(entry);
    // This reference is released at the end of the round. The parents walked below belong to the
    // child device and must not be released.
    udev_device* dev = udev_device_new_from_syspath(u, syspath);
    if (!dev) continue;
    const char* node = udev_device_get_devnode(dev);
    const char* sysname = udev_device_get_sysname(dev);
    std::string name = sysname ? sysname : "";
    TFoundPort port;
    if (node) port.DevicePath = node;
    // The driver sits on the nearest parent that has one.
    for (udev_device* p = udev_device_get_parent(dev); p; p = udev_device_get_parent(p)) {
      if (const char* drv = udev_device_get_driver(p)) {
        port.Driver = drv;
        break;
      }
    }
    // An rfcomm node may have no parent with a driver, so its name decides; otherwise the next
    // test would drop it.
    if (port.Driver.empty() && name.rfind("rfcomm", 0) == 0) port.Driver = "rfcomm";
    // Drops ttys without a node or a driver, such as the virtual consoles.
    bool keep = !port.DevicePath.empty() && !port.Driver.empty();
    if (keep && name.rfind("ttyS", 0) == 0) {
      // The kernel lists many ttyS nodes without a UART (type 0).
      const char* type = udev_device_get_sysattr_value(dev, "type");
      // A missing type attribute counts as no UART.
      keep = type && std::atoi(type) != 0;
    }
    if (keep) {
      port.Kind = PortKindOfDriver(port.Driver);
      // The first by-id link wins; other links, such as by-path, are passed over.
      for (udev_list_entry* link = udev_device_get_devlinks_list_entry(dev); link;
           link = udev_list_entry_get_next(link)) {
        std::string l = udev_list_entry_get_name(link);
        if (l.rfind("/dev/serial/by-id/", 0) == 0) {
          port.StableName = l;
          break;
        }
      }
      result.push_back(port);
    }
    udev_device_unref(dev);
  }
  udev_enumerate_unref(en);
  udev_unref(u);
  return result;
}

void SetPortEnumerator(TPortEnumerator enumerator) {
  PortState& s = PortDiscoveryState();
  std::lock_guard lock(s.mutex);
  s.enumerator = std::move(enumerator);
  s.cached = false;
}

void SetPortMap(const std::map<int, std::string>& map) {
  PortState& s = PortDiscoveryState();
  std::lock_guard lock(s.mutex);
  s.portMap.clear();
  for (const auto& [n, path] : map) {
    if (n > 0 && n < 256 && !path.empty()) s.portMap[n] = path;
  }
  s.cached = false;
}

std::map<int, std::string> GetPortMap() {
  PortState& s = PortDiscoveryState();
  std::lock_guard lock(s.mutex);
  return s.portMap;
}

// Looks in the map alone and starts no enumeration, so a newly plugged adapter has no path here
// until a refresh has given it a number.
std::string PortDevicePath(int port) {
  PortState& s = PortDiscoveryState();
  std::lock_guard lock(s.mutex);
  auto it = s.portMap.find(port);
  return it == s.portMap.end() ? std::string() : it->second;
}

int PortNumberOfName(const std::string& name) {
  std::string digits;
  for (char c : name) {
    // Digits from anywhere in the name are joined: "COM12" gives 12, and "A1B2" would also give
    // 12.
    if (c >= '0' && c <= '9') digits += c;
  }
  // Nine digits at most keep std::stoi within the range of int.
  if (digits.empty() || digits.size() > 9) return -1;
  return std::stoi(digits);
}

std::string DevicePathOfCommName(const std::string& commName) {
  if (!commName.empty() && commName[0] == '/') return commName;
  if (commName.find("COM") == std::string::npos) return {};
  // A name without digits gives -1, which is no key of the map, so the result is empty.
  return PortDevicePath(PortNumberOfName(commName));
}

int ProposePortNumber(const std::string& devicePath, const TPortSet& taken) {
  std::string base = Basename(devicePath);
  if (base.rfind("ttyS", 0) == 0 && base.size() > 4 &&
      std::all_of(base.begin() + 4, base.end(), [](unsigned char c) { return std::isdigit(c); })) {
    // ttyS0 becomes 1 and ttyS4 becomes 5. ttyS255 would become 256, so it falls through to the
    // lowest free number, as does a node whose number is taken.
    int n = std::stoi(base.substr(4)) + 1;
    if (n > 0 && n < 256 && !taken.test(n)) return n;
  }
  for (int n = 1; n < 256; ++n) {
    if (!taken.test(n)) return n;
  }
  return -1;
}

// Each getter returns a copy made under the lock, so a later refresh does not change the set the
// caller holds.
#define PORT_SET_GETTER(fn, member)      \
  TPortSet fn() {                        \
    PortState& s = PortDiscoveryState();              \
    std::lock_guard lock(s.mutex);       \
    EnsureCached(s);                     \
    return s.member;                     \
  }
PORT_SET_GETTER(NativePorts, native)
PORT_SET_GETTER(FtdiPorts, ftdi)
PORT_SET_GETTER(SiLabsPorts, silabs)
PORT_SET_GETTER(AtmelPorts, atmel)
PORT_SET_GETTER(BluetoothPorts, bluetooth)
#undef PORT_SET_GETTER

TPortSet& PresentPorts() { return PortDiscoveryState().present; }

// Adapters plugged in or removed since the last enumeration show up only with Refresh set, or
// after the map or the enumerator was replaced.
TPortSet GetAllComPorts(bool Refresh) {
  PortState& s = PortDiscoveryState();
  std::lock_guard lock(s.mutex);
  if (Refresh || !s.cached) RefreshLocked(s);
  return s.all;
}

std::uint8_t GetPortType(int Port) {
  // Checked first because bitset::test throws for positions beyond 255.
  if (Port < 0 || Port > 255) return 0;
  PortState& s = PortDiscoveryState();
  std::lock_guard lock(s.mutex);
  EnsureCached(s);
  if (s.native.test(Port)) return kPortNative;
  if (s.ftdi.test(Port)) return kPortFtdi;
  if (s.atmel.test(Port)) return kPortAtmel;
  if (s.silabs.test(Port)) return kPortSiLabs;
  if (s.bluetooth.test(Port)) return kPortBluetooth;
  return 0;
}

int GetPortDefaultBaudOfName(const std::string& commName) {
  // Trimmed, leading non-digits removed: the digits that follow.
  std::size_t i = 0;
  while (i < commName.size() && !(commName[i] >= '0' && commName[i] <= '9')) ++i;
  std::size_t j = i;
  while (j < commName.size() && commName[j] >= '0' && commName[j] <= '9') ++j;
  // Only the first run of digits counts here, unlike in PortNumberOfName. No digits, or more than
  // nine, give the general default; a number above 255 gets it too, through kind 0.
  if (i == j || j - i > 9) return 115200;
  switch (GetPortType(std::stoi(commName.substr(i, j - i)))) {
    case kPortNative: return 115200;
    case kPortFtdi: return 1500000;
    case kPortSiLabs: return 230400;
    case kPortAtmel: return 38400;
    case kPortBluetooth: return 115200;
    default: return 115200;
  }
}

int GetPortDefaultBaud(const TComm& Comm) { return GetPortDefaultBaudOfName(Comm.CommName); }

std::string GetPortTypeName(int Port) {
  if (Port < 0 || Port > 255) return {};
  // Each getter takes the mutex itself, so it must not be held here. The tests below run in rising
  // priority: a later match replaces an earlier name.
  TPortSet atmel = AtmelPorts(), silabs = SiLabsPorts(), bt = BluetoothPorts(), native = NativePorts(),
           ftdi = FtdiPorts();
  std::string name;
  if (atmel.test(Port)) name = "USB atmel";
  if (silabs.test(Port)) name = "USB slabs";
  if (bt.test(Port)) name = "Bluetooth";
  if (native.test(Port)) name = "SIO";
  if (ftdi.test(Port)) name = IsFtdiFast(Port) ? "FTDI fast" : "FTDI orig";
  return name;
}

bool IsFtdiFast(int Port) {
  if (Port < 0 || Port > 255) return false;
  PortState& s = PortDiscoveryState();
  std::lock_guard lock(s.mutex);
  EnsureCached(s);
  // Either source is enough, but the port must be of the FTDI kind. EnumerateSystemPorts leaves
  // FtdiFast false, so with udev the setting alone decides.
  return s.ftdi.test(Port) && (s.ftdiFast.test(Port) || s.ftdiFastFound.test(Port));
}

void SetFtdiFastPorts(const TPortSet& ports) {
  PortState& s = PortDiscoveryState();
  std::lock_guard lock(s.mutex);
  // The cache stays valid, because IsFtdiFast reads this set at each query and the enumeration
  // does not use it.
  s.ftdiFast = ports;
}

std::string PortSetToText(const TPortSet& ports) {
  std::string text;
  // Port 0 is left out, although PortSetFromText accepts it.
  for (int n = 1; n < 256; ++n) {
    if (ports.test(n)) text += std::to_string(n) + ",";
  }
  return text;
}

TPortSet PortSetFromText(const std::string& text) {
  TPortSet set;
  std::size_t start = 0;
  // The trailing comma of "3,7," yields one last empty word, which is skipped. "3, x,300,7" gives
  // 3 and 7.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    // trim
    auto b = word.find_first_not_of(" \t");
    auto e = word.find_last_not_of(" \t");
    word = b == std::string::npos ? std::string() : word.substr(b, e - b + 1);
    if (!word.empty() && word.size() <= 9 &&
        std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c); })) {
      int n = std::stoi(word);
      if (n >= 0 && n < 256) set.set(n);
    }
    start = end + 1;
  }
  return set;
}

namespace {
const char* const kPortMapSection = "ComPortDevices";
}

void LoadPortMap(TCustomIniFile& settings) {
  std::map<int, std::string> map;
  for (int n = 1; n < 256; ++n) {
    std::string key = std::to_string(n);
    if (!settings.ValueExists(kPortMapSection, key)) continue;
    std::string path = settings.ReadString(kPortMapSection, key, "");
    if (!path.empty()) map[n] = path;
  }
  // Replaces the whole map, including numbers that discovery had proposed before.
  SetPortMap(map);
  SetFtdiFastPorts(PortSetFromText(settings.ReadString(kPortMapSection, "FtdiFast", "")));
}

void SavePortMap(TCustomIniFile& settings) {
  // GetPortMap locks by itself, so it has to run before the block below takes the mutex. The
  // settings are written after the lock is released.
  std::map<int, std::string> map = GetPortMap();
  TPortSet fast;
  {
    PortState& s = PortDiscoveryState();
    std::lock_guard lock(s.mutex);
    fast = s.ftdiFast;
  }
  // Erasing first removes numbers that left the map. It takes the FtdiFast key along, which is why
  // that is written again below.
  settings.EraseSection(kPortMapSection);
  for (const auto& [n, path] : map) settings.WriteString(kPortMapSection, std::to_string(n), path);
  settings.WriteString(kPortMapSection, "FtdiFast", PortSetToText(fast));
}

void WriteRecentPorts(TCustomIniFile& settings, const TPortSet& Ports) {
  settings.EraseSection("RecentPorts");
  TPortSet native = NativePorts(), ftdi = FtdiPorts(), atmel = AtmelPorts(), bt = BluetoothPorts();
  for (int n = 1; n < 256; ++n) {
    if (!Ports.test(n)) continue;
    std::optional<std::string> value;
    if (native.test(n)) value = "SIO";
    if (ftdi.test(n)) value = "FTDI";
    if (atmel.test(n)) value = "Atmel";
    if (bt.test(n)) value = "BT";
    // Silicon Labs adapters and ports of other kinds get no entry, so their moves are not
    // followed.
    if (value) settings.WriteString("RecentPorts", std::to_string(n), *value);
  }
}

namespace {

// Logs the moved ports of one kind and exchanges one lost against one found.
void CheckMovedPorts(TCustomIniFile& settings, const TPortSet& oldSet, const TPortSet& nowSet,
                     const std::string& lostText, const std::string& foundText) {
  if (oldSet == nowSet) return;
  std::vector<int> lost, found;
  for (int n = 1; n < 256; ++n) {
    if (oldSet.test(n) && !nowSet.test(n)) {
      ProtWarning(lostText + std::to_string(n));
      lost.push_back(n);
    }
  }
  for (int n = 1; n < 256; ++n) {
    if (nowSet.test(n) && !oldSet.test(n)) {
      ProtWarning(foundText + std::to_string(n));
      found.push_back(n);
    }
  }
  // Only one lost and one found port make a clear pair: {5} before and {8} now moves 5 to 8. With
  // {5,6} before and {8} now the match is unknown, so the changes are only logged.
  if (lost.size() == 1 && found.size() == 1) ExchangeComPort(settings, lost[0], found[0]);
}

}  // namespace

void RecentPortsCheck(TCustomIniFile& settings) {
  TPortSet oldFtdi, oldAtmel;
  for (int n = 1; n < 256; ++n) {
    std::string key = std::to_string(n);
    if (!settings.ValueExists("RecentPorts", key)) continue;
    std::string value = settings.ReadString("RecentPorts", key, "");
    if (value == "FTDI") oldFtdi.set(n);
    if (value == "Atmel") oldAtmel.set(n);
  }
  CheckMovedPorts(settings, oldAtmel, AtmelPorts(), "Lost Atmel COM since last run: ",
                  "Found Atmel COM since last run: ");
  CheckMovedPorts(settings, oldFtdi, FtdiPorts(), "Lost FTDI COM since last run: ",
                  "Found FTDI COM since last run: ");
}

void ExchangeComPort(TCustomIniFile& settings, int OldPort, int NewPort) {
  TPortSet ports = PortSetFromText(settings.ReadString("COM", "WINCOM_PORT", ""));
  if (OldPort >= 0 && OldPort < 256) ports.reset(OldPort);
  if (NewPort >= 0 && NewPort < 256) ports.set(NewPort);
  settings.WriteString("COM", "WINCOM_PORT", PortSetToText(ports));
  std::string oldN = std::to_string(OldPort), newN = std::to_string(NewPort);
  // The rates are copied to the new number, with defaults where the old port had none; the old
  // keys stay.
  settings.WriteString("COM", "WINDTXBAUD" + newN, settings.ReadString("COM", "WINDTXBAUD" + oldN, std::to_string(kDownloadBaudDefault)));
  settings.WriteString("COM", "WINCOMBAUD" + newN, settings.ReadString("COM", "WINCOMBAUD" + oldN, "38400"));
  ProtWarning("Exchanged COM" + oldN + " with COM" + newN);
}

// The overloads from here on do nothing until ParamHandler and its IniFile exist.
void WriteRecentPorts(const TPortSet& Ports) {
  if (ParamHandler && ParamHandler->IniFile) WriteRecentPorts(*ParamHandler->IniFile, Ports);
}

void RecentPortsCheck() {
  if (ParamHandler && ParamHandler->IniFile) RecentPortsCheck(*ParamHandler->IniFile);
}

void ExchangeComPort(int OldPort, int NewPort) {
  if (ParamHandler && ParamHandler->IniFile) ExchangeComPort(*ParamHandler->IniFile, OldPort, NewPort);
}
