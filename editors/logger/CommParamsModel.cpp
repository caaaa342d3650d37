/*
 * Holds the communication and program settings as plain data between the settings file and the
 * options window. SetData loads them, the Choose, Set and Leave methods apply the user's input
 * together with the rules between fields, and FinishCommParams asks and stores when the window
 * closes. Changed is the shared flag for input that needs a communication restart: it decides both
 * whether the user is asked and what FinishCommParams returns. Storing can be limited to the keys
 * that differ from a second model holding the state first shown, so untouched keys stay as they
 * are in the file. The commparams helpers translate between stored texts, list items and numbers.
 */
#include "editors/logger/CommParamsModel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "comm/PortDiscovery.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "settings/CustomIniFile.h"
#include "settings/TextTrim.h"

namespace commparams {
namespace {

// Text is the list item, Value the number kept in the settings. The two can differ ("0.5 M" is
// stored as 460800), so an item must be converted through its table and not read as a number.
struct TBaudAlias {
  const char* Text;
  int Value;
};
// Communication list; "1500000" is only ever written (no list offers it).
constexpr TBaudAlias CommAliases[] = {{"38400", 38400},   {"115200", 115200},   {"230400", 230400},
                                      {"576000", 460800}, {"1152000", 921600}, {"1500000", 19200}};
constexpr TBaudAlias DtxAliases[] = {{"38400", 38400}, {"115200", 115200}, {"230400", 230400},
                                     {"0.5 M", 460800}, {"1 M", 921600},   {"1.5 M", 19200}};

template <std::size_t N>
int ValueOf(const TBaudAlias (&table)[N], const std::string& text) {
  // A text that is not in the table gives 0.
  for (const auto& a : table)
    if (text == a.Text) return a.Value;
  return 0;
}

template <std::size_t N>
int IndexOf(const TBaudAlias (&table)[N], const std::vector<std::string>& items, int stored) {
  // Searches the items offered, not the table, so the result is a list position. A stored rate the
  // table knows but this list lacks gives -1.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (ValueOf(table, items[i]) == stored) return static_cast<int>(i);
  return -1;
}

// A decimal field; anything else is 0.
int NumberOrZero(const std::string& field) {
  // Only spaces are trimmed and one sign is allowed. More than nine digits count as no number,
  // which keeps atoi within the int range: " 12 " gives 12, "-5" gives -5, and "12x" and
  // "1234567890" give 0.
  std::size_t b = field.find_first_not_of(' ');
  std::size_t e = field.find_last_not_of(' ');
  if (b == std::string::npos) return 0;
  const std::string t = field.substr(b, e - b + 1);
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size() || t.size() - i > 9) return 0;
  for (std::size_t k = i; k < t.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(t[k]))) return 0;
  return std::atoi(t.c_str());
}

// Keeps empty pieces, so positions are preserved: "3,,5" gives three pieces and "3," gives "3" and
// an empty one. An empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// The set makes the result ascending and free of duplicates, with no comma at the end.
std::string Join(const std::set<int>& values) {
  std::string out;
  for (int v : values) {
    if (!out.empty()) out += ',';
    out += std::to_string(v);
  }
  return out;
}

}  // namespace

// The kind numbers here are the ones CommBaudItems, DtxBaudItems and FillBaudLists decide by.
std::string PortTypeText(int kind) {
  switch (kind) {
    case 1: return "SIO";
    case 2: return "USB F";
    case 3: return "USB S";
    case 4: return "USB A";
    case 5: return "BT";
    default: return "n/a";
  }
}

std::vector<std::string> CommBaudItems(int kind) {
  if (kind == 4 || kind == 5) return {"38400"};
  return {"38400", "115200"};
}

// ftdiFast matters only for kinds that reach the default branch; FillBaudLists asks for it with
// kinds 0 and 2 only.
std::vector<std::string> DtxBaudItems(int kind, bool ftdiFast) {
  switch (kind) {
    case 1: return {"38400", "115200"};
    case 3: return {"38400", "115200", "230400"};
    case 4:
    case 5: return {"38400"};
    default:
      if (ftdiFast) return {"38400", "115200", "230400", "0.5 M", "1 M", "1.5 M"};
      return {"38400", "115200", "230400"};
  }
}

int CommBaudValue(const std::string& text) { return ValueOf(CommAliases, text); }
int DtxBaudValue(const std::string& text) { return ValueOf(DtxAliases, text); }

// An unlisted rate falls back to the first item: a stored 230400 with the items "38400" and
// "115200" gives index 0. DtxBaudIndex treats that case differently.
int CommBaudIndex(const std::vector<std::string>& items, int stored) {
  if (items.empty()) return -1;
  const int i = IndexOf(CommAliases, items, stored);
  return i >= 0 ? i : 0;
}

int DtxBaudIndex(const std::vector<std::string>& items, int stored) {
  if (items.empty()) return -1;
  const int i = IndexOf(DtxAliases, items, stored);
  if (i >= 0) return i;
  // A rate the list cannot show stays unselected, so that OK keeps the rate
  // the download uses; a port with one rate (USB, Bluetooth) has only that.
  return items.size() > 1 ? -1 : 0;
}

std::string CleanIpAddress(const std::string& text) {
  std::vector<std::string> parts;
  std::string cur;
  bool inPart = false;
  for (char c : text) {
    if (c == '.') {
      if (inPart) parts.push_back(cur);
      cur.clear();
      inPart = false;
      continue;
    }
    // Set by any character, so a part made only of letters still keeps its place, as an empty
    // text.
    inPart = true;
    if (c >= '0' && c <= '9') cur += c;
  }
  if (inPart) parts.push_back(cur);
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // At least one digit is left, so "000" becomes "0".
    std::string p = parts[i];
    while (p.size() > 1 && p[0] == '0') p.erase(0, 1);
    if (i) out += '.';
    out += p;
  }
  return out;
}

// An empty text gives an empty list, while an empty piece within a text gives a 0 at its place.
std::vector<int> ParseNumberList(const std::string& text) {
  std::vector<int> out;
  if (text.empty()) return out;
  for (const auto& f : Split(text)) out.push_back(NumberOrZero(f));
  return out;
}

// The addresses that can be ticked: 0x00, 0x11 to 0x1F, 0x22 to 0x2F, then 0xFF down to 0xF1.
// SetData sorts stored addresses by this list and keeps others apart. The list is built once, so
// the reference stays valid.
const std::vector<int>& AddressesWithBox() {
  static const std::vector<int> list = [] {
    std::vector<int> a{0x00, 0x11};
    for (int i = 0x12; i <= 0x1F; ++i) a.push_back(i);
    for (int i = 0x22; i <= 0x2F; ++i) a.push_back(i);
    for (int i = 0xFF; i >= 0xF1; --i) a.push_back(i);
    return a;
  }();
  return list;
}

// Names the controls whose change needs the question and the restart. Others, DtxBaud among them,
// are stored on OK without either. A new control falls under default until it is listed here.
bool SetsChanged(Control control) {
  switch (control) {
    case Control::ComPort:
    case Control::CommBaud:
    case Control::DiffBaud:
    case Control::PortWatcher:
    case Control::UsbTerminate:
    case Control::Serial:
    case Control::Tcp:
    case Control::TcpAddress:
    case Control::TcpPort:
    case Control::TcpUse:
    case Control::SearchAddress:
    case Control::Timing:
    case Control::UserInterface:
    case Control::FilterActive:
    case Control::FilterDepth: return true;
    default: return false;
  }
}

}  // namespace commparams

using namespace commparams;

namespace {
// The position in these arrays is the index the model holds (TeleBaudIndex, TeleIncrementIndex),
// so reordering them changes what a held index means.
constexpr int TeleBauds[] = {19200, 38400, 57600, 115200};
constexpr int TeleIncrements[] = {1, 2, 4, 8, 16};

std::string CommUpper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// The port queries are held as function objects, so they can be replaced without real ports. The
// rates set here apply until SetData reads the stored ones.
TCommParamsModel::TCommParamsModel()
    : PortKind([](int port) { return static_cast<int>(GetPortType(port)); }),
      FtdiFast([](int port) { return IsFtdiFast(port); }) {
  TcpRows[0].Use = true;
  StoredComm.fill(38400);
  StoredDtx.fill(115200);
}

void TCommParamsModel::FillBaudLists(TCommPortRow& Row) const {
  Row.Kind = Row.Port > 0 ? PortKind(Row.Port) : 0;
  const bool fast = Row.Port > 0 && (Row.Kind == 0 || Row.Kind == 2) && FtdiFast(Row.Port);
  Row.CommItems = CommBaudItems(Row.Kind);
  Row.DtxItems = DtxBaudItems(Row.Kind, fast);
  // A row without a port has nothing selected.
  if (Row.Port <= 0) {
    Row.CommIndex = Row.DtxIndex = -1;
    return;
  }
  Row.CommIndex = CommBaudIndex(Row.CommItems, StoredComm[Row.Port]);
  Row.DtxIndex = DtxBaudIndex(Row.DtxItems, StoredDtx[Row.Port]);
}

// Fills the model from Ini; the default at each read stands in for a missing key. Several values
// are pulled into range on the way, for example SearchLoops 20 becomes 10, so the model can differ
// from the file even before the user changes anything.
void TCommParamsModel::SetData(const TCustomIniFile& Ini) {
  // Ports: at most nine, in the stored order.
  for (auto& r : Ports) r = TCommPortRow{};
  const auto ports = ParseNumberList(Ini.ReadString("COM", "WINCOM_PORT", ""));
  // An invalid number leaves its row empty instead of moving later ports up: "3,300,5" gives 3, 0
  // and 5.
  for (std::size_t i = 0; i < ports.size() && i < Ports.size(); ++i)
    Ports[i].Port = (ports[i] >= 1 && ports[i] <= 255) ? ports[i] : 0;

  // Read as the search reads them: an empty piece (after the last comma)
  // is no address, a piece that is no number is 0.
  auto readAddresses = [&](const char* key, const char* def, std::set<int>& withoutBox) {
    std::set<int> out;
    withoutBox.clear();
    const auto& boxes = AddressesWithBox();
    for (const std::string& piece : Split(Ini.ReadString("COM", key, def))) {
      if (piece.find_first_not_of(' ') == std::string::npos) continue;
      const int a = NumberOrZero(piece);
      if (std::find(boxes.begin(), boxes.end(), a) != boxes.end()) out.insert(a);
      else if (a >= 0 && a <= 255) withoutBox.insert(a);
    }
    return out;
  };
  SearchAdresses = readAddresses("SearchAdress", kAddressListDefault, SearchAdressesWithoutBox);
  DownloadAdresses = readAddresses("DownloadAdress", kAddressListDefault, DownloadAdressesWithoutBox);

  MaxWaitTime = Ini.ReadInteger("COM", "MaxWaitTime", kMaxWaitTimeDefault);
  AckTimeout = Ini.ReadInteger("COM", "DefaultAckTimeout", 500);
  CharSendDelay = Ini.ReadInteger("COM", "CHARSENDDELAY", 10);
  CharReadDelay = Ini.ReadInteger("COM", "CHARREADDELAY", 1);
  CheckDiffBaud = Ini.ReadBool("COM", "CheckDiffBaud", false);
  SearchLoops = std::min(Ini.ReadInteger("COM", "SearchLoops", 2), 10);

  AutoQuickInfo = Ini.ReadBool("Special", "AutoQuickInfo", false);
  UserGraphic = Ini.ReadString("Special", "UserGraphic", "");
  const std::string local = CommUpper(Ini.ReadString("COM", "LocalDownload", "No"));
  // The comparison ignores case; any text other than "Temp" and "No" counts as 1, which WriteAll
  // stores as "Keep".
  LocalDownload = local == "TEMP" ? 0 : local == "NO" ? 2 : 1;
  AutoAnalyzer = Ini.ReadBool("Special", "AutoAnalyzer", false);
  AutoDLReturn = Ini.ReadBool("Special", "AutoDLReturn", kAutoDLReturnDefault);
  Terminate = Ini.ReadBool("Special", "Terminate", true);
  ShowTimer = Ini.ReadBool("Special", "ShowTimer", true);
  FullLogIn = Ini.ReadBool("Special", "FullLogIn", true);
  ReadFromAnalyzer = Ini.ReadBool("Special", "ReadFromAnalyzer", false);
  // WriteAll uses the same spelling of this key; changing it in one place only would lose the
  // stored value.
  WriteToAnalyzer = Ini.ReadBool("Special", "WriteToAnanlyzer", false);
  Serial = Ini.ReadBool("COM", "Serial Communication", true);
  Tcp = Ini.ReadBool("COM", "TCP Communication", false);
  // At least one backup is kept, whatever the file says.
  BackupFileCount = std::max(Ini.ReadInteger("Special", "BackupFileCount", 9), 1);
  ActAsKitSystem = Ini.ReadBool("User Interface", "ActAsKitSystem", false);
  FilterActive = Ini.ReadBool("Appearance", "FilterActive", false);
  FilterDepth = std::clamp(Ini.ReadInteger("Appearance", "FilterDepth", 5), 0, 99);

  // TCP rows.
  const std::string addresses = Ini.ReadString("COM", "TCP IP Adresses", ",,,,,,,,");
  // A shorter port list keeps the ports it holds; the rows it lacks show
  // the default port, which the search connects to there.
  const std::string tcpPorts = Ini.ReadString("COM", "TCP Port", kTCPPortDefault);
  const std::string usage = Ini.ReadString("COM", "TCP Usage", kTCPUsageDefault);
  for (std::size_t i = 0; i < TcpRows.size(); ++i) {
    // Row i is the slot the search reads as slot i.
    TcpRows[i].Address = TCPSlotField(addresses, static_cast<int>(i));
    TcpRows[i].Port = TCPSlotPort(tcpPorts, static_cast<int>(i));
    TcpRows[i].Use = Trim(TCPSlotField(usage, static_cast<int>(i))) == "1";
  }
  PingTimeout = std::clamp(Ini.ReadInteger("COM", "TCP PingTimeout", 100), 100, 60000);

  SettingPort = Ini.ReadInteger("Telemetry", "SettingPort", 20001);
  DataPort = Ini.ReadInteger("Telemetry", "DataPort", 20000);
  TeleCom = std::clamp(Ini.ReadInteger("Telemetry", "COM", 1), 0, 255);
  const int baud = Ini.ReadInteger("Telemetry", "COM Baudrate", 115200);
  // Starts at the last entry and tests the other three, so an unknown rate such as 9600 shows as
  // 115200.
  TeleBaudIndex = 3;
  for (int i = 0; i < 3; ++i)
    if (TeleBauds[i] == baud) TeleBaudIndex = i;
  TeleSetting = Ini.ReadString("Telemetry", "Setting", "");
  ShowSpeedButtons = Ini.ReadBool("Telemetry", "Show speed buttons", false);
  const int inc = Ini.ReadInteger("Telemetry", "ServerReceiveIncrement", 16);
  // Works like the baud index: an increment that matches none of the first four selects 16.
  TeleIncrementIndex = 4;
  for (int i = 0; i < 4; ++i)
    if (TeleIncrements[i] == inc) TeleIncrementIndex = i;
  OKBorder = std::min(Ini.ReadInteger("Telemetry", "ServerOKBorder", 80), 100);
  UseRingBuffer = Ini.ReadBool("Telemetry", "UseTeleServerRingBuffer", false);
  WriteErrorsToProtocol = Ini.ReadBool("Telemetry", "WriteErrorsToProtocol", true);

  // The older spelling still counts where the new key is absent.
  DivideByStartStop = Ini.ReadBool("Decompressor", "DivideByStartStopTable",
                                   Ini.ReadBool("Decompressor", "DevideByStartStopTable", false));
  DivideByOnOff =
      Ini.ReadBool("Decompressor", "DivideByOnOffTable", Ini.ReadBool("Decompressor", "DevideByOnOffTable", false));
  SetRunLength(Ini.ReadInteger("Decompressor", "Minimum Run Length", 10));

  PortChecker = Ini.ReadInteger("Special", "PortChecker", 0);
  TerminateOnUSBRemoval = Ini.ReadBool("Special", "TerminateOnUSBRemoval", false);
  SearchOnNativeSIO = Ini.ReadBool("COM", "SearchOnNativeSIO", false);
  SearchOnBlueTooth = Ini.ReadBool("COM", "SearchOnBlueTooth", false);
  AutoScanPortsWanted = Ini.ReadBool("COM", "AutoScanPortsWanted", false);
  ReplacePortsOnScan = Ini.ReadBool("COM", "ReplacePortsOnScan", true);
  AutoExchangeUsbPorts = Ini.ReadBool("Special", "AutoExchangeUsbPorts", true);

  // Rates are read for all 255 ports, not just the listed ones, because ChoosePort may bring in
  // any of them later. This has to happen before FillBaudLists, which selects from these arrays.
  for (int n = 1; n <= 255; ++n) {
    StoredComm[n] = NumberOrZero(Ini.ReadString("COM", "WINCOMBAUD" + std::to_string(n), "38400"));
    StoredDtx[n] = NumberOrZero(Ini.ReadString("COM", "WINDTXBAUD" + std::to_string(n), std::to_string(kDownloadBaudDefault)));
  }
  for (auto& r : Ports) FillBaudLists(r);
  // Loading is not a change by the user.
  Changed = false;
}

namespace {
// What a model writes, key by key; nothing for a deleted key.
class TWrittenKeys : public TCustomIniFile {
 public:
  TWrittenKeys() : TCustomIniFile(std::string()) {}
  std::map<std::pair<std::string, std::string>, std::optional<std::string>> Keys;
  std::string ReadString(const std::string&, const std::string&, const std::string& Default) const override {
    return Default;
  }
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override {
    Keys[{Section, Ident}] = Value;
  }
  void ReadSection(const std::string&, std::vector<std::string>&) const override {}
  void ReadSections(std::vector<std::string>&) const override {}
  void ReadSectionValues(const std::string&, std::vector<std::string>&) const override {}
  void EraseSection(const std::string&) override {}
  void DeleteKey(const std::string& Section, const std::string& Ident) override {
    Keys[{Section, Ident}] = std::nullopt;
  }
  void UpdateFile() override {}
};
}  // namespace

// Without Shown every key WriteAll produces goes to Ini. With it, both models are written to
// recorders and only the differences are passed on, so values that were merely defaulted or pulled
// into range in SetData are not stored as if the user had set them.
void TCommParamsModel::GetDataAndWrite(TCustomIniFile& Ini, const TCommParamsModel* Shown) const {
  if (!Shown) {
    WriteAll(Ini);
    return;
  }
  TWrittenKeys now, before;
  WriteAll(now);
  Shown->WriteAll(before);
  // Only keys this model writes are visited. One that only Shown wrote, such as the rate of a port
  // since removed, stays in the file.
  for (const auto& [key, value] : now.Keys) {
    const auto was = before.Keys.find(key);
    // Two deletions compare equal as well, so a key deleted in both is not deleted again.
    if (was != before.Keys.end() && was->second == value) continue;
    if (value) Ini.WriteString(key.first, key.second, *value);
    else Ini.DeleteKey(key.first, key.second);
  }
}

// Turns the model into keys, the reverse of SetData. It serves the real file and the recorders
// alike, so it must depend on nothing but the model.
void TCommParamsModel::WriteAll(TCustomIniFile& Ini) const {
  // The set sorts the ports: rows holding 7 and 3 are stored as "3,7", so the order of the rows is
  // not kept.
  std::set<int> ports;
  for (const auto& r : Ports)
    if (r.Port > 0) ports.insert(r.Port);
  Ini.WriteString("COM", "WINCOM_PORT", Join(ports));

  // Takes ticked by value, so merging in the kept addresses leaves the model's own set unchanged.
  const auto withKept = [](std::set<int> ticked, const std::set<int>& kept) {
    ticked.insert(kept.begin(), kept.end());
    return ticked;
  };
  Ini.WriteString("COM", "SearchAdress", Join(withKept(SearchAdresses, SearchAdressesWithoutBox)));
  Ini.WriteString("COM", "DownloadAdress", Join(withKept(DownloadAdresses, DownloadAdressesWithoutBox)));

  for (const auto& r : Ports) {
    if (r.Port <= 0) continue;
    const std::string n = std::to_string(r.Port);
    // An index of -1 writes no key, so the rate already in the file survives. For the download
    // rate this happens when DtxBaudIndex finds the stored one missing from a list of several.
    if (r.CommIndex >= 0 && r.CommIndex < static_cast<int>(r.CommItems.size()))
      Ini.WriteInteger("COM", "WINCOMBAUD" + n, CommBaudValue(r.CommItems[r.CommIndex]));
    if (r.DtxIndex >= 0 && r.DtxIndex < static_cast<int>(r.DtxItems.size()))
      Ini.WriteInteger("COM", "WINDTXBAUD" + n, DtxBaudValue(r.DtxItems[r.DtxIndex]));
  }

  Ini.WriteBool("Special", "AutoQuickInfo", AutoQuickInfo);
  Ini.WriteString("Special", "UserGraphic", UserGraphic);
  Ini.WriteString("COM", "LocalDownload", LocalDownload == 0 ? "Temp" : LocalDownload == 1 ? "Keep" : "No");
  Ini.WriteBool("Special", "AutoAnalyzer", AutoAnalyzer);
  Ini.WriteBool("Special", "AutoDLReturn", AutoDLReturn);
  Ini.WriteBool("Special", "Terminate", Terminate);
  Ini.WriteBool("Special", "ShowTimer", ShowTimer);
  Ini.WriteBool("Special", "FullLogIn", FullLogIn);
  Ini.WriteBool("Special", "ReadFromAnalyzer", ReadFromAnalyzer);
  Ini.WriteBool("Special", "WriteToAnanlyzer", WriteToAnalyzer);
  Ini.WriteBool("COM", "Serial Communication", Serial);
  Ini.WriteBool("COM", "TCP Communication", Tcp);
  Ini.WriteInteger("Special", "BackupFileCount", BackupFileCount);
  Ini.WriteBool("User Interface", "ActAsKitSystem", ActAsKitSystem);
  Ini.WriteBool("Appearance", "FilterActive", FilterActive);
  Ini.WriteInteger("Appearance", "FilterDepth", FilterDepth);

  Ini.WriteBool("COM", "CheckDiffBaud", CheckDiffBaud);
  Ini.WriteInteger("COM", "SearchLoops", SearchLoops);
  Ini.WriteInteger("Special", "PortChecker", PortChecker);
  Ini.WriteBool("Special", "TerminateOnUSBRemoval", TerminateOnUSBRemoval);
  Ini.WriteBool("COM", "SearchOnNativeSIO", SearchOnNativeSIO);
  Ini.WriteBool("COM", "SearchOnBlueTooth", SearchOnBlueTooth);
  Ini.WriteBool("COM", "AutoScanPortsWanted", AutoScanPortsWanted);
  Ini.WriteBool("COM", "ReplacePortsOnScan", ReplacePortsOnScan);
  Ini.WriteBool("Special", "AutoExchangeUsbPorts", AutoExchangeUsbPorts);

  std::string addresses, tcpPorts, usage;
  // Each field ends with a comma, the last one too, and the three texts run in the same row order,
  // because SetData reads row i as slot i of each.
  for (const auto& r : TcpRows) {
    addresses += r.Address + ",";
    tcpPorts += r.Port + ",";
    usage += r.Use ? "1," : "0,";
  }
  Ini.WriteString("COM", "TCP IP Adresses", addresses);
  Ini.WriteString("COM", "TCP Port", tcpPorts);
  Ini.WriteString("COM", "TCP Usage", usage);
  Ini.WriteInteger("COM", "TCP PingTimeout", PingTimeout);

  Ini.WriteBool("Decompressor", "DivideByStartStopTable", DivideByStartStop);
  Ini.WriteBool("Decompressor", "DivideByOnOffTable", DivideByOnOff);
  Ini.WriteInteger("Decompressor", "Minimum Run Length", RunLength());

  Ini.WriteInteger("COM", "MaxWaitTime", MaxWaitTime);
  Ini.WriteInteger("COM", "DefaultAckTimeout", AckTimeout);
  Ini.WriteInteger("COM", "CHARSENDDELAY", CharSendDelay);
  Ini.WriteInteger("COM", "CHARREADDELAY", CharReadDelay);

  Ini.WriteInteger("Telemetry", "SettingPort", SettingPort);
  Ini.WriteInteger("Telemetry", "DataPort", DataPort);
  Ini.WriteBool("Telemetry", "SwitchToCOM", true);
  Ini.WriteInteger("Telemetry", "COM", TeleCom);
  if (TeleBaudIndex >= 0 && TeleBaudIndex < 4) Ini.WriteInteger("Telemetry", "COM Baudrate", TeleBauds[TeleBaudIndex]);
  Ini.WriteString("Telemetry", "Setting", TeleSetting);
  Ini.WriteBool("Telemetry", "Show speed buttons", ShowSpeedButtons);
  // Index 4 is the entry 16 in TeleIncrements, so the fallback gives the same number for it as for
  // an index out of range.
  Ini.WriteInteger("Telemetry", "ServerReceiveIncrement",
                   TeleIncrementIndex >= 0 && TeleIncrementIndex < 4 ? TeleIncrements[TeleIncrementIndex] : 16);
  Ini.WriteInteger("Telemetry", "ServerOKBorder", OKBorder);
  Ini.WriteBool("Telemetry", "UseTeleServerRingBuffer", UseRingBuffer);
  Ini.WriteBool("Telemetry", "WriteErrorsToProtocol", WriteErrorsToProtocol);

  for (const auto& d : SoftDash) {
    // A hot key of 0 means none, so its key is removed and not stored as 0.
    if (d.HotKey != 0)
      Ini.WriteInteger("SoftDashKeys", d.Name, d.HotKey);
    else
      Ini.DeleteKey("SoftDashKeys", d.Name);
  }
}

// Puts Port into the row, or empties the row when Port is 0 or less. A port held by another row is
// refused: with 3 in row 0, choosing 3 for row 1 shows the message, leaves row 1 empty and returns
// false. Any number of rows may be empty.
bool TCommParamsModel::ChoosePort(int Row, int Port) {
  if (Row < 0 || Row >= static_cast<int>(Ports.size())) return false;
  bool ok = true;
  if (Port > 0) {
    for (int i = 0; i < static_cast<int>(Ports.size()); ++i)
      if (i != Row && Ports[i].Port == Port) ok = false;
  }
  if (!ok) {
    ShowMessageHidingStatus("One COM number can be used only once!");
    Port = 0;
  }
  Ports[Row].Port = Port > 0 ? Port : 0;
  // The new port has its own kind and stored rates, so both lists are rebuilt. Changed is set even
  // after a refusal, as the row was emptied.
  FillBaudLists(Ports[Row]);
  Changed = true;
  return ok;
}

// The choice is held only as the row's index. StoredComm keeps the rate that was loaded, and
// FillBaudLists selects that one again when a port is chosen for the row. A row out of range
// throws through at().
void TCommParamsModel::ChooseCommBaud(int Row, int Index) {
  Ports.at(Row).CommIndex = Index;
  UserChanged(Control::CommBaud);
}

void TCommParamsModel::ChooseDtxBaud(int Row, int Index) {
  Ports.at(Row).DtxIndex = Index;
  // SetsChanged does not name DtxBaud, so a new download rate alone causes neither question nor
  // restart.
  UserChanged(Control::DtxBaud);
}

// Writing depends on reading, so switching reading off switches writing off too; switching it on
// leaves writing as it is.
void TCommParamsModel::SetReadFromAnalyzer(bool On) {
  ReadFromAnalyzer = On;
  if (!On) WriteToAnalyzer = false;
}

// At most one of the two divisions stays on after either setter. Switching one off does not switch
// the other on, so both may be off.
void TCommParamsModel::SetDivideByStartStop(bool On) {
  DivideByStartStop = On;
  if (On) DivideByOnOff = false;
}

void TCommParamsModel::SetDivideByOnOff(bool On) {
  DivideByOnOff = On;
  if (On) DivideByStartStop = false;
}

void TCommParamsModel::SetRunLength(int Seconds) {
  // The upper limit is 99 minutes 59 seconds, 5999 in all. For example, 75 becomes 1 minute and 15
  // seconds, and a negative number becomes 0.
  Seconds = std::clamp(Seconds, 0, 99 * 60 + 59);
  RunMinutes = Seconds / 60;
  RunSeconds = Seconds % 60;
}

bool TCommParamsModel::LeaveTcpAddress(int Row, const std::string& Text) {
  std::string& held = TcpRows.at(Row).Address;
  held = CleanIpAddress(Text);
  if (held == Text) return false;
  // The address the search will use is another than the one left: the
  // user's change, as if typed.
  UserChanged(Control::TcpAddress);
  return true;
}

// A wrong password does not lock timings that are already enabled, and the result tells the state,
// not the outcome of this one check.
bool TCommParamsModel::ActivateTimings() {
  if (CheckTimingsPassword()) TimingsEnabled = true;
  return TimingsEnabled;
}

// The last three values repeat the defaults SetData uses for missing keys, so a new default has to
// be entered in both places. Changed is set directly, without comparing with the previous values.
void TCommParamsModel::SetDefaultTimings() {
  MaxWaitTime = 500;
  AckTimeout = 500;
  CharSendDelay = 10;
  CharReadDelay = 1;
  Changed = true;
}

void TCommParamsModel::UserChanged(Control Control) {
  if (SetsChanged(Control)) Changed = true;
}

// Stores the settings when the window is closed with OK; true means that the communication has to
// be restarted, not merely that something was written. Cancel writes nothing. Changes outside
// SetsChanged are stored without a question and give false unless CommTypeSwitched is set.
bool FinishCommParams(const TCommParamsModel& Model, TCustomIniFile& Ini, bool OkPressed, bool CommTypeSwitched,
                      const TCommParamsModel* Shown) {
  if (!OkPressed) return false;
  if (Model.Changed) {
    // An absent translator or an empty entry leads to the built-in English question.
    const std::string question = Translator ? Translator->GetStringConstant(1003001) : std::string();
    if (!AskYesNoOverForm(nullptr, question.empty() ? "Save the changed communication settings and restart the "
                                                      "communication?"
                                                    : question))
      return false;
  }
  Model.GetDataAndWrite(Ini, Shown);
  return Model.Changed || CommTypeSwitched;
}
