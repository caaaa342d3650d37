/*
 * Opens the configured serial ports and TCP addresses as data sources, and sorts each logger
 * handed in into a system that shares its source or into a new one. Systems and sources are found
 * by 1-based position, which moves when an earlier one goes; a source also has a lasting id, held
 * in a list parallel to the sources. Methods that touch these lists take the recursive lock
 * themselves and call one another under it. Returned pointers outlast that lock, so a caller must
 * hold Lock() for as long as it uses them.
 */
#include "comm/LoggerSystemCollection.h"

#include <algorithm>
#include <cctype>

#include "comm/LinkHelpers.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "comm/AddressRepair.h"
#include "comm/CommEvents.h"
#include "comm/Comms.h"
#include "comm/DataSourceForwarders.h"
#include "comm/LDataSourceFile.h"
#include "comm/PortDiscovery.h"
#include "comm/TcpCom.h"
#include "platform/Cp1252Case.h"
#include "settings/LogClient.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

std::atomic<int> g_instances{0};
std::atomic<int> g_nextDataSourceId{1};
std::mutex g_btMutex;
TBluetoothPortCheck g_btCheck;

std::string ReadComSetting(const std::string& key, const std::string& def) {
  return ParamHandler && ParamHandler->IniFile ? ParamHandler->IniFile->ReadString("COM", key, def) : def;
}

// Text with anything but digits and minus signs gives the default: " 9600 " reads as 9600, "9600
// baud" as def.
int ReadComInt(const std::string& key, int def) {
  const std::string text = Trim(ReadComSetting(key, IntToText(def)));
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-'; }))
    return def;
  return TextToInt(text);
}

bool CollectionCheckBluetoothPort(const std::string& name) {
  TBluetoothPortCheck check;
  {
    std::lock_guard lock(g_btMutex);
    // The check is copied and then called without the lock, so a slow port test does not hold up
    // SetBluetoothPortCheck, and the check may call that function itself.
    check = g_btCheck;
  }
  return !check || check(name);
}

// A TCP port text a socket can use.
bool UsablePort(const std::string& text) {
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return false;
  const int port = TextToInt(text);
  return port > 0 && port <= 65535;
}

}  // namespace

// Counting starts at 1, which leaves 0 free for DataSourceId to mean that a source is not in the
// collection.
int NextDataSourceId() { return g_nextDataSourceId.fetch_add(1); }

void SetBluetoothPortCheck(TBluetoothPortCheck check) {
  std::lock_guard lock(g_btMutex);
  g_btCheck = std::move(check);
}
TBluetoothPortCheck CurrentBluetoothPortCheck() {
  std::lock_guard lock(g_btMutex);
  return g_btCheck;
}

TLoggerSystemCollection::TLoggerSystemCollection(Empty) {
  ProtWrite("SystemCollection.Create " + IntToText(++g_instances));
}

TLoggerSystemCollection::TLoggerSystemCollection() : TLoggerSystemCollection(Empty{}) { Open(); }

TLoggerSystemCollection::~TLoggerSystemCollection() {
  ProtWrite("SystemCollection.Destroy " + IntToText(--g_instances));
  auto lock = Lock();
  // Systems go before the data sources their loggers point to. The lock ends with this body,
  // before mutex_ itself is destroyed.
  fLoggerSysteme.clear();
  fDataSources.clear();
  fDataSourceIds.clear();
}

void TLoggerSystemCollection::Open() {
  const int sendDelay = ReadComInt("CHARSENDDELAY", 10);
  const int readDelay = ReadComInt("CHARREADDELAY", 1);
  if (GetSerialCommunication()) {
    const std::string ports = ReadComSetting("WINCOM_PORT", "");
    const std::size_t words = WordCount(ports, ",");
    for (std::size_t w = 1; w <= words; ++w) {
      try {
        const std::string word = Trim(ExtractWord(w, ports, ","));
        // The list holds bare numbers: "3, 12" gives COM3 and COM12, while a word such as "COM3"
        // is passed over.
        if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
          continue;
        const int n = TextToInt(word);
        // Windows opens COM10 and above only through this device prefix, which also works for the
        // lower ports.
        const std::string name = "\\\\.\\COM" + IntToText(n);
        // The range test comes first to keep the index inside the set; a port number from 256 up
        // therefore skips the Bluetooth check.
        if (n >= 0 && n < 256 && BluetoothPorts().test(static_cast<std::size_t>(n)) && !CollectionCheckBluetoothPort(name)) continue;
        ShortDelay(100);
        int baud = ReadComInt("WINCOMBAUD" + IntToText(n), 38400);
        if (n >= 0 && n < 256 && AtmelPorts().test(static_cast<std::size_t>(n)) && baud > 38400) {
          baud = 38400;
          ProtWarning("Found baudrate " + IntToText(baud) + " for port COM" + IntToText(n) +
                      " in options, but only 38400 usable!");
        }
        std::unique_ptr<TComm> comm;
        if (!CreateSerialComm(comm, name, baud, sendDelay, readDelay) || !comm) continue;
        // A port error is only reported, with the port number in the message; the port is still
        // offered as a data source.
        if (comm->CommError() != 0) PostCommEvent(kMsgCommEvent, 6001, n);
        ProtWrite("Using " + comm->CommName + " " + GetPortTypeName(n));
        std::unique_ptr<TLoggerDataSource> ds;
        if (CreateCommDataSource(ds, std::move(comm))) AddDataSource(std::move(ds));
      } catch (...) {
        // A port that cannot be set up is left out; the others are opened.
      }
    }
  }
  if (GetTCPCommunication()) {
    const std::string addresses = GetTCPIPAdresses();
    const std::string usage = GetTCPUsage();
    const std::string ports = ReadComSetting("TCP Port", kTCPPortDefault);
    OpenStatusWindow(SettingsServices().TranslatorText(1000003), 1);
    // Slot by slot as the options window shows them: an empty field of any
    // of the three lists keeps its slot (words would skip it and take the
    // next slot's use mark or port), and a slot past a short port list
    // connects to the default port its row shows.
    for (int i = 0; i < kTCPSlotCount; ++i) {
      const std::string ip = Trim(TCPSlotField(addresses, i));
      if (Trim(TCPSlotField(usage, i)) != "1" || ip.empty()) continue;
      try {
        const std::string line = "Installing socket for " + ip + "...";
        ShowStatusLine(1, line);
        ProtWrite(line);
        const std::string port = Trim(TCPSlotPort(ports, i));
        if (!UsablePort(port)) continue;
        auto comm = std::make_unique<TTcpCom>(ip, port);
        ProtWrite("Socket created for TCP: " + ip);
        std::unique_ptr<TLoggerDataSource> ds;
        if (CreateCommDataSource(ds, std::move(comm))) AddDataSource(std::move(ds));
      } catch (...) {
        // The address is left out.
      }
    }
    // An exception from setting up a slot is caught inside the loop, so it cannot leave the status
    // window open.
    CloseStatusWindow();
  }
}

int TLoggerSystemCollection::Count() const {
  auto lock = Lock();
  return static_cast<int>(fLoggerSysteme.size());
}

int TLoggerSystemCollection::DataSourceCount() const {
  auto lock = Lock();
  return static_cast<int>(fDataSources.size());
}

int TLoggerSystemCollection::LoggerCount() const {
  auto lock = Lock();
  int n = 0;
  for (const auto& s : fLoggerSysteme) n += s->LoggerAnzahl();
  return n;
}

TLoggerSystem* TLoggerSystemCollection::GetLoggerSystem(int ID) const {
  auto lock = Lock();
  if (ID < 1 || ID > static_cast<int>(fLoggerSysteme.size())) return nullptr;
  return fLoggerSysteme[static_cast<std::size_t>(ID - 1)].get();
}

TLoggerSystem* TLoggerSystemCollection::GetLoggerSystemBySerial(std::int32_t Serial) const {
  auto lock = Lock();
  for (const auto& s : fLoggerSysteme)
    if (s->GetLoggerBySerialNumber(Serial)) return s.get();
  return nullptr;
}

void TLoggerSystemCollection::AddLoggerSystem(std::unique_ptr<TLoggerSystem> LS) {
  if (!LS) return;
  auto lock = Lock();
  for (const auto& s : fLoggerSysteme)
    if (s.get() == LS.get()) {
      (void)LS.release();  // it is ours already
      return;
    }
  LS->LoggerSystemCollection = this;
  fLoggerSysteme.push_back(std::move(LS));
}

void TLoggerSystemCollection::RemoveLoggerSystem(int ID) {
  auto lock = Lock();
  if (ID < 1 || ID > static_cast<int>(fLoggerSysteme.size())) return;
  auto it = fLoggerSysteme.begin() + (ID - 1);
  if ((*it)->SystemNode && DeleteSystemNode) DeleteSystemNode((*it)->SystemNode);
  // Taken out of the list before it is freed: the destructor runs on return, still under the lock,
  // when the list and SuchFlag are already up to date.
  std::unique_ptr<TLoggerSystem> gone = std::move(*it);
  fLoggerSysteme.erase(it);
  if (fLoggerSysteme.empty()) SuchFlag = true;
}

TLoggerDataSource* TLoggerSystemCollection::GetLoggerDataSource(int ID) const {
  auto lock = Lock();
  if (ID < 1 || ID > static_cast<int>(fDataSources.size())) return nullptr;
  return fDataSources[static_cast<std::size_t>(ID - 1)].get();
}

void TLoggerSystemCollection::AddDataSource(std::unique_ptr<TLoggerDataSource> DataSource) {
  if (!DataSource) return;
  auto lock = Lock();
  if (DataSourceId(DataSource.get()) != 0) {
    (void)DataSource.release();
    return;
  }
  fDataSources.push_back(std::move(DataSource));
  // Index i in one list belongs to index i in the other, so whatever adds or erases a source has
  // to do the same to its id.
  fDataSourceIds.push_back(NextDataSourceId());
}

// Loggers that use the source are not touched and would keep pointing to it, so the caller has to
// see to them under the same lock, as RemoveSingleLogger does.
void TLoggerSystemCollection::RemoveDataSource(TLoggerDataSource* DataSource) {
  auto lock = Lock();
  for (std::size_t i = 0; i < fDataSources.size(); ++i) {
    if (fDataSources[i].get() != DataSource) continue;
    std::unique_ptr<TLoggerDataSource> gone = std::move(fDataSources[i]);
    fDataSources.erase(fDataSources.begin() + static_cast<std::ptrdiff_t>(i));
    fDataSourceIds.erase(fDataSourceIds.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

int TLoggerSystemCollection::DataSourceId(const TLoggerDataSource* DataSource) const {
  auto lock = Lock();
  for (std::size_t i = 0; i < fDataSources.size(); ++i)
    if (fDataSources[i].get() == DataSource) return fDataSourceIds[i];
  return 0;
}

TLoggerDataSource* TLoggerSystemCollection::DataSourceById(int Id) const {
  auto lock = Lock();
  for (std::size_t i = 0; i < fDataSources.size(); ++i)
    if (fDataSourceIds[i] == Id) return fDataSources[i].get();
  return nullptr;
}

// Works in three steps: applies address repairs to the loggers already held, looks for the first
// system that can take the new one, then merges it, adds it or makes a new system for it. The
// object passed in may be freed by a merge, so callers have to go on with Kept.
int TLoggerSystemCollection::AddSingleLogger(std::unique_ptr<TBasicLogger> Logger, TBasicLogger** Kept) {
  if (Kept) *Kept = nullptr;
  if (!Logger) return 0;
  auto lock = Lock();
  // Devices whose address a repair of this pass changed take it; a logger
  // already at that address is left alone (no needless write to the device).
  const auto repaired = SerialAddressList.Entries();
  // Without a repair the loggers are not walked at all: file loggers come by
  // the thousand when another start hands its names over.
  if (!repaired.empty()) {
    for (const auto& s : fLoggerSysteme) {
      for (const auto& l : s->LoggerImSystem) {
        const std::string serial = IntToHexText(l->Setting.LoggerSetting.Version.SerienNr, 8);
        for (const auto& [text, adress] : repaired) {
          if (text == serial && l->LoggerAdresse() != adress) l->SetLoggerAdresse(adress);
        }
      }
    }
  }
  const int a = Logger->LoggerAdresse();
  const std::string id = Logger->Identifier();
  TLoggerSystem* target = nullptr;
  for (const auto& s : fLoggerSysteme) {
    const TBasicLogger* first = s->GetLogger(1);
    if (!first || first->LoggerDataSource() != Logger->LoggerDataSource()) continue;
    TAdressenSet used;
    bool same = false;
    for (const auto& l : s->LoggerImSystem) {
      used.set(static_cast<std::size_t>(l->LoggerAdresse() & 0xFF));
      if (l->LoggerAdresse() == a && l->Identifier() == id) same = true;
    }
    // The address must be free, and address 0 shares a system with no other. In a system holding
    // 17 and 18, a logger at 33 fits; one at 0, or a different one at 18, does not and ends in
    // another system.
    const bool fits = !used.test(static_cast<std::size_t>(a & 0xFF)) &&
                      ((a == 0 && used.none()) || (a != 0 && !used.test(0)));
    if (same || fits) {
      target = s.get();
      break;
    }
  }
  if (!target) {
    // The new system goes to the end of the list, so its Tag, its position and the returned ID
    // agree.
    auto system = std::make_unique<TLoggerSystem>(static_cast<int>(fLoggerSysteme.size()) + 1);
    TBasicLogger* raw = Logger.get();
    system->AddLogger(Logger);
    AddLoggerSystem(std::move(system));
    if (Kept) *Kept = raw;
    return static_cast<int>(fLoggerSysteme.size());
  }
  bool merged = false;
  // This also catches a logger that fitted by its free address although its Identifier is already
  // in the system; TLoggerSystem::AddLogger would refuse it.
  for (const auto& e : target->LoggerImSystem) {
    if (e->Identifier() != id) continue;
    // The setting travels as text into the existing object, so pointers to that logger held
    // elsewhere stay valid.
    const std::string text = BuildSettingText(Logger->Setting, "0", 0);
    ReadSettingText(text, e->Setting);
    // Only a Via_Comm logger hands over its source; otherwise the existing logger keeps the one it
    // has.
    if (Logger->Connected() == TConnected::Via_Comm) e->SetLoggerDataSource(Logger->LoggerDataSource());
    if (Kept) *Kept = e.get();
    merged = true;
  }
  if (!merged) {
    TBasicLogger* raw = Logger.get();
    target->AddLogger(Logger);
    if (Kept) *Kept = raw;
  }
  for (std::size_t i = 0; i < fLoggerSysteme.size(); ++i)
    if (fLoggerSysteme[i].get() == target) return static_cast<int>(i) + 1;
  return 0;
}

void TLoggerSystemCollection::RemoveSingleLogger(TBasicLogger* Logger) {
  auto lock = Lock();
  // Membership is looked up before Logger is followed, so null or a logger of no system here
  // simply ends the call.
  const int id = LoggerToSystemID(Logger);
  if (id == 0) return;
  TLoggerDataSource* ds = Logger->LoggerDataSource();
  // A file source goes together with its logger, whereas a device source stays in the collection.
  if (ds && dynamic_cast<TLDataSourceFile*>(ds) && DataSourceId(ds) != 0) RemoveDataSource(ds);
  TLoggerSystem* system = GetLoggerSystem(id);
  // This clears only the function's own copy of the pointer; the caller's copy must not be used
  // afterwards.
  system->RemoveLogger(Logger);
  if (system->LoggerAnzahl() == 0) RemoveLoggerSystem(id);
}

void TLoggerSystemCollection::RemoveSystemOfLogger(TBasicLogger* Logger) {
  auto lock = Lock();
  const int id = LoggerToSystemID(Logger);
  // Unlike RemoveSingleLogger, this leaves the data sources in place, those of file loggers
  // included.
  if (id >= 1) RemoveLoggerSystem(id);
}

int TLoggerSystemCollection::LoggerToSystemID(const TBasicLogger* Logger) const {
  auto lock = Lock();
  for (std::size_t i = 0; i < fLoggerSysteme.size(); ++i)
    if (fLoggerSysteme[i]->Holds(Logger)) return static_cast<int>(i) + 1;
  return 0;
}

bool TLoggerSystemCollection::LoggerVorhanden(const TLoggerDataSource* DataSource, const std::string& LoggerID) const {
  auto lock = Lock();
  // Case is ignored here, by the Windows-1252 letters, while AddSingleLogger compares identifiers
  // exactly.
  const std::string wanted = platform::Cp1252UpperText(LoggerID);
  for (const auto& s : fLoggerSysteme) {
    const TBasicLogger* first = s->GetLogger(1);
    if (!first || first->LoggerDataSource() != DataSource) continue;
    for (const auto& l : s->LoggerImSystem)
      if (platform::Cp1252UpperText(l->Identifier()) == wanted) return true;
  }
  return false;
}

void TLoggerSystemCollection::RemoveAll() {
  auto lock = Lock();
  // Going from the last to the first keeps the lower IDs valid while systems leave; the data
  // sources stay.
  for (int id = static_cast<int>(fLoggerSysteme.size()); id >= 1; --id) {
    try {
      fLoggerSysteme[static_cast<std::size_t>(id - 1)]->RemoveAllLogger();
      RemoveLoggerSystem(id);
    } catch (...) {
      // Removing goes on with the next system.
    }
  }
}

TBasicLogger* TLoggerSystemCollection::ActiveLogger() const {
  auto lock = Lock();
  for (const auto& s : fLoggerSysteme)
    for (const auto& l : s->LoggerImSystem)
      if (l->ActiveReading) return l.get();
  return nullptr;
}

void TLoggerSystemCollection::SetActiveLogger(TBasicLogger* Value) {
  auto lock = Lock();
  // All marks are cleared before the new one is set, under one lock, so ActiveLogger on another
  // thread cannot see the state in between. Null or a logger of no system here leaves none active.
  for (const auto& s : fLoggerSysteme) s->SetActiveLogger(nullptr, true);
  for (const auto& s : fLoggerSysteme)
    if (s->Holds(Value)) s->SetActiveLogger(Value, true);
}
