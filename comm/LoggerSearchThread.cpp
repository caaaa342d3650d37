/*
 * Finds the devices on the bus, logs them in as loggers and keeps their connection state current
 * from a background thread. Execute repeats passes: an optional baud rate search, then
 * AutoDownloadPass or NormalPass, which runs one search loop while SuchFlag is set and then serves
 * either the active logger or the whole list. TryLoggerAddress is the shared way in for new
 * devices. Changed systems are collected in SystemIdsToUpdate and posted to the window once no
 * search or pause is in the way. The logger settings are shared with the GUI, so writes to loggers
 * already in the collection are made under its lock, while the longer device reads work on copies.
 * Pauses are cooperative: a request shortens the running pass, and Execute suspends itself at the
 * end.
 */
#include "comm/LoggerSearchThread.h"

#include <cctype>
#include <cstdlib>

#include "comm/LinkHelpers.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "comm/AddressRepair.h"
#include "comm/BasicLogger.h"
#include "comm/BaudRateSearch.h"
#include "comm/ComPortScan.h"
#include "comm/CommEvents.h"
#include "comm/DataSourceForwarders.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "comm/TcpCom.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

std::atomic<bool> AutoDownloadMode{false};
std::atomic<int> StartType{0};

namespace {

// A word of an address list: an optional sign and digits, else no number (0).
bool AddressWord(const std::string& word, long long& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  // An empty word or a lone sign is no number. The limit of 12 digits keeps the sum far inside
  // long long, so the loop below cannot overflow.
  if (i == word.size() || word.size() - i > 12) return false;
  value = 0;
  for (; i < word.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    value = value * 10 + (word[i] - '0');
  }
  if (negative) value = -value;
  return true;
}

}  // namespace

// Start types 1 to 4 give fixed sets; any other value reads the list from the settings file, or
// the default list without one. In FullSearch address 0 stands for whatever answered. Example:
// "17, 300, abc" gives 17 and 0, because 300 is skipped with a warning and abc counts as 0.
void GetDownloadAdresses(TAdressenSet& Addresses) {
  Addresses.reset();
  switch (StartType.load()) {
    case 1:
      Addresses.set(0);
      ProtWrite("Start type: All");
      return;
    case 2:
      for (int a : {17, 33, 49, 65, 81}) Addresses.set(static_cast<std::size_t>(a));
      ProtWrite("Start type: Recording");
      return;
    case 3:
      for (int a = 18; a <= 31; ++a) Addresses.set(static_cast<std::size_t>(a));
      for (int a = 34; a <= 47; ++a) Addresses.set(static_cast<std::size_t>(a));
      ProtWrite("Start type: Nodes");
      return;
    case 4:
      for (int a = 241; a <= 255; ++a) Addresses.set(static_cast<std::size_t>(a));
      ProtWrite("Start type: Displays");
      return;
    default:
      break;
  }
  const char* key = AutoDownloadMode ? "DownloadAdress" : "SearchAdress";
  const std::string list =
      ParamHandler && ParamHandler->IniFile ? ParamHandler->IniFile->ReadString("COM", key, kAddressListDefault)
                                            : std::string(kAddressListDefault);
  const std::size_t words = WordCount(list, ",");
  for (std::size_t w = 1; w <= words; ++w) {
    const std::string word = Trim(ExtractWord(w, list, ","));
    long long value = 0;
    // AddressWord may leave a partly built value behind, 12 for "12x", so it is set back to 0
    // here.
    if (!AddressWord(word, value)) value = 0;
    if (value < 0 || value > 255) {
      ProtWarning("Address " + word + " of [COM] " + key + " is not a bus address (0..255), skipped!");
      continue;
    }
    Addresses.set(static_cast<std::size_t>(value));
  }
}
TAtomicAdressenSet KitFullLoginAddresses;

// Numbers outside 0..255 are ignored, since bitset::set would throw for them.
void TAtomicAdressenSet::Include(int Adress) {
  std::lock_guard lock(mutex_);
  if (Adress >= 0 && Adress < 256) set_.set(static_cast<std::size_t>(Adress));
}
void TAtomicAdressenSet::Exclude(int Adress) {
  std::lock_guard lock(mutex_);
  if (Adress >= 0 && Adress < 256) set_.reset(static_cast<std::size_t>(Adress));
}
bool TAtomicAdressenSet::Contains(int Adress) const {
  std::lock_guard lock(mutex_);
  return Adress >= 0 && Adress < 256 && set_.test(static_cast<std::size_t>(Adress));
}
void TAtomicAdressenSet::Clear() {
  std::lock_guard lock(mutex_);
  set_.reset();
}
// Returns a copy made under the lock; later changes to the set do not show in it.
TAdressenSet TAtomicAdressenSet::Get() const {
  std::lock_guard lock(mutex_);
  return set_;
}

namespace {

void LoggerSearchThreadPost(std::uint32_t msg, std::int64_t w, std::int64_t l) { PostCommEvent(msg, w, l); }
void Event(std::int64_t code, std::int64_t value = 0) { PostCommEvent(kMsgCommEvent, code, value); }

constexpr std::uint32_t kLoggerSearchThreadMsgSystemChanged = 1045;
constexpr std::uint32_t kMsgLiveValuesRead = 1047;
constexpr std::uint32_t kMsgAutoDownload = 1029;

std::string Text(int number) { return SettingsServices().TranslatorText(number); }
std::string LoggerSearchThreadHex2(int a) { return IntToHexText(a, 2); }

bool IsSearchMasterAdress(int a) { return a == 17 || a == 33 || a == 49 || a == 65 || a == 81; }

int ReadSearchLoops() {
  if (!ParamHandler || !ParamHandler->IniFile) return 2;
  return ParamHandler->IniFile->ReadInteger("COM", "SearchLoops", 2);
}

// A search for 17 also covers 33; the reverse does not hold.
TAdressenSet WithMaster33(TAdressenSet s) {
  if (s.test(17)) s.set(33);
  return s;
}

}  // namespace

// Registers itself as the collection's SearchThread. Unlike TLoggerReadThread it does not call
// Resume here.
TLoggerSearchThread::TLoggerSearchThread(TLoggerSystemCollection* aSysColl, const TAdressenSet& Geraet_Search,
                                         bool aCheckDifferentBaudRates)
    : LoggerSysteme(aSysColl), Geraet_Try(WithMaster33(Geraet_Search)), CheckDifferentBaudRates(aCheckDifferentBaudRates) {
  SetPriority(GetThreadPriority());
  readCycleMs_ = GetReadChannelValueCycleTime();
  if (LoggerSysteme) LoggerSysteme->SearchThread = this;
  std::string list;
  for (int a = 0; a < 256; ++a) {
    if (!Geraet_Try.test(static_cast<std::size_t>(a))) continue;
    if (!list.empty()) list += ",";
    list += "0x" + LoggerSearchThreadHex2(a);
  }
  Log("SearchThread created! Adressset: " + list);
}

// The body must have ended before anything else goes, as it uses the members and the collection.
// The registration is removed only if it is still this thread's, so that of a successor survives.
TLoggerSearchThread::~TLoggerSearchThread() {
  TerminateAndWait();
  if (LoggerSysteme && LoggerSysteme->SearchThread == this) LoggerSysteme->SearchThread = nullptr;
  ProtWrite("LoggerSearchThread destroyed");
}

std::string TLoggerSearchThread::ProtoStr() const {
  std::lock_guard lock(protoMutex_);
  return protoStr_;
}

// Level 0 is a plain line, 1 a warning, anything else an error. The mutex guards the text that
// ProtoStr copies for other threads and is released before the log is written.
void TLoggerSearchThread::Log(const std::string& text, int level) {
  {
    std::lock_guard lock(protoMutex_);
    protoStr_ = text;
  }
  if (level == 0) ProtWrite(text);
  else if (level == 1) ProtWarning(text);
  else ProtError(text);
}

// Decides whether TryLoggerAddress reads the rest of the setting at login or adds the logger with
// its first data alone.
bool TLoggerSearchThread::FullLoginFor(int Adress) {
  return GetFullLogIn() || IsSearchMasterAdress(Adress) || (GetActAsKitSystem() && KitFullLoginAddresses.Contains(Adress));
}

// Meant for a caller on another thread. If the body does not end within 100 ms, the transports it
// may be waiting on are disconnected, and they stay so afterwards. False means it was still
// running after timeoutMs as well.
bool TLoggerSearchThread::StopUnresponsive(int timeoutMs) {
  Terminate();
  if (TerminateAndWait(100)) return true;
  if (LoggerSysteme) {
    for (int i = 1; i <= LoggerSysteme->DataSourceCount(); ++i) {
      auto* ds = dynamic_cast<TLDataSourceComm*>(LoggerSysteme->GetLoggerDataSource(i));
      if (ds && ds->fComm) ds->fComm->DisConnect();
    }
  }
  return TerminateAndWait(timeoutMs);
}

void TLoggerSearchThread::ClearAllPorts() {
  for (int i = 1; i <= LoggerSysteme->DataSourceCount(); ++i) DataSourceClearComm(LoggerSysteme->GetLoggerDataSource(i));
}

// The sign carries the kind of change: a positive id means loggers were added, lost or regained, a
// negative one that data was merely read again. Both forms of one id may stand side by side; a
// repeated entry is dropped.
void TLoggerSearchThread::AddSystemIdToUpdate(int v) {
  for (int e : SystemIdsToUpdate)
    if (e == v) return;
  SystemIdsToUpdate.push_back(v);
}

// Example: 3 posts message 1045 with 3, while -3 posts event 1002 with 3. In AutoDownloadMode both
// post 1045 with 3.
void TLoggerSearchThread::PostPendingNotifications() {
  for (int v : SystemIdsToUpdate) {
    if (AutoDownloadMode) LoggerSearchThreadPost(kLoggerSearchThreadMsgSystemChanged, std::abs(v), 3);
    else if (v >= 0) LoggerSearchThreadPost(kLoggerSearchThreadMsgSystemChanged, v, 3);
    else Event(1002, -v);
  }
  SystemIdsToUpdate.clear();
}

void TLoggerSearchThread::Execute() {
  loops_ = GetSerialCommunication() ? ReadSearchLoops() : 1;
  // A pause asked for before the body ran (communication stopped right after
  // its start) is kept: dropped here, its caller would wait for it in vain.
  suchZaehler_ = 0;
  used_.reset();
  ClearAllPorts();
  while (!Terminated()) {
    const std::uint32_t t = GetMilliseconds();
    // The baud rate search runs only ahead of the first loop of a search, when suchZaehler_ is 0.
    // In AutoDownloadMode it stops once the counter has reached 3. CheckOtherBaudOnce asks for a
    // single run and is cleared after it.
    if (!SuspendRequested() && (!AutoDownloadMode || testBaudCounter_ < 3) && LoggerSysteme->SuchFlag &&
        suchZaehler_ == 0 && (CheckDifferentBaudRates || CheckOtherBaudOnce)) {
      used_.reset();
      SearchOtherBaudRates(*LoggerSysteme, Geraet_Try, AutoDownloadMode);
      ClearAllPorts();
      ++testBaudCounter_;
      CheckOtherBaudOnce = false;
    }
    if (!SuspendRequested()) {
      if (AutoDownloadMode) AutoDownloadPass();
      else NormalPass(t);
    }
    // A pass that a pause skipped or cut short leaves the update asked for
    // (the refresh button's) to the next pass: the window asks for the
    // pause to show the logger right after asking for the update.
    if (!SuspendRequested()) LoggerSysteme->SingleLoggerUpdate = false;
    // A pause asked for between the loops of a search ends that search, as
    // one asked for during a loop does: the loops are skipped while a pause
    // is asked for, so it would never be taken.
    if (SuspendRequested() && suchZaehler_ != 0) {
      LoggerSysteme->SuchFlag = false;
      InSearch = false;
      suchZaehler_ = 0;
      Event(3);
    }
    // Never inside a multi-loop search.
    if (SuspendRequested() && suchZaehler_ == 0) SuspendSelf();
  }
}

// Between the loops of a search the loggers already known are still served. Without an active
// logger a pass is stretched to 1000 ms counted from t, so one that took 300 ms sleeps 700; with
// one, ActiveLoggerUpdate does the pacing.
void TLoggerSearchThread::NormalPass(std::uint32_t t) {
  if (LoggerSysteme->SuchFlag) FullSearch();
  if (LoggerSysteme->ActiveLogger()) {
    ActiveLoggerUpdate();
  } else {
    LoggerUpdate();
    const std::uint32_t passed = MillisecondsSince(t);
    if (passed < 1000) Sleep(static_cast<int>(1000 - passed));
  }
  // Ids held back here stay in the list and go out after a later pass.
  if (!SuspendRequested() && !SuspendPending && !LoggerSysteme->SuchFlag && !SystemIdsToUpdate.empty())
    PostPendingNotifications();
}

// Does one loop per call; suchZaehler_ carries the count between calls. With loops_ 2 the first
// call leaves it at 1 and SuchFlag set, the second reaches 2, clears the flag and sets the count
// back to 0.
void TLoggerSearchThread::FullSearch() {
  if (SuspendRequested()) return;
  InSearch = true;
  const std::uint32_t t0 = GetMilliseconds();
  if (suchZaehler_ == 0) {
    Event(15);
    foundAny_ = false;
    tcpError_ = false;
    // The repairs of this search are what the adding of devices and the
    // address dialogs take up.
    SerialAddressList.Clear();
    ClearAllPorts();
    Sleep(50, false);
  }
  ++suchZaehler_;
  Event(16, suchZaehler_);
  Log("Starting searchloop " + IntToText(suchZaehler_));
  const int sources = LoggerSysteme->DataSourceCount();
  Log("Number of datasources " + IntToText(sources));
  bool aborted = false;
  for (int i = 1; i <= sources && !aborted; ++i) {
    TLoggerDataSource* ds = LoggerSysteme->GetLoggerDataSource(i);
    if (!ds) continue;
    TAdressenSet tryAt = Geraet_Try;
    if (LoggerSysteme->KompletteSuche) tryAt.set(0);
    TAdressenSet answered, duplicates;
    bool connected = true;
    if (auto* comm = dynamic_cast<TLDataSourceComm*>(ds)) {
      connected = comm->SomebodyConnected(answered, duplicates);
      if (auto* tcp = dynamic_cast<TTcpCom*>(comm->fComm.get()); tcp && tcp->TCPLogOnError) tcpError_ = true;
    }
    if (duplicates.any()) FixAddressConflicts(*ds, LoggerSysteme->DataSourceId(ds), answered, duplicates, SerialAddressList);
    // Address 0 is replaced by the addresses that answered: {0, 17} with answers from 17, 18 and
    // 33 becomes {17, 18, 33}.
    if (tryAt.test(0)) {
      tryAt.reset(0);
      tryAt |= answered;
    }
    // The first loop asks just the addresses that answered and forgets the earlier logins of this
    // source. Later loops also try wanted addresses that were silent, and skip those already in
    // CurrentUsedAdresses.
    if (connected && suchZaehler_ == 1) {
      tryAt &= answered;  // address 0 stays only when it answered
      ds->CurrentUsedAdresses.reset();
    }
    TAdressenSet used = ds->CurrentUsedAdresses;
    if (connected) {
      for (int step = 1; step <= 256 && !aborted; ++step) {
        const int a = step % 256;  // 1..255, then 0
        if (!tryAt.test(static_cast<std::size_t>(a))) continue;
        // Address 0 comes last and is tried only if no other address of this source is in use.
        if (a == 0 && used.any()) continue;
        // A failed identifier read is reported as an error only for an address marked as both
        // answered and duplicate; elsewhere it passes quietly.
        const bool expect = a != 0 && answered.test(static_cast<std::size_t>(a)) && duplicates.test(static_cast<std::size_t>(a));
        // A device already in the system does not count as found, so event 14 can also follow a
        // search that met only known ones.
        if (TryLoggerAddress(ds, a, expect, used)) foundAny_ = true;
        if (StatusCancelPressed) aborted = true;
      }
    }
    if (StatusCancelPressed || SuspendRequested()) aborted = true;
    else ds->CurrentUsedAdresses = used;
  }
  if (suchZaehler_ >= loops_ || aborted) {
    LoggerSysteme->SuchFlag = false;
    InSearch = false;
    suchZaehler_ = 0;
    Event(3);
    Sleep(100, false);
    // SuchFlag is read again because a new search may have been asked for during the sleep.
    if (!aborted && !foundAny_ && !LoggerSysteme->SuchFlag) Event(14);
  }
  LoggerSysteme->KompletteSuche = false;
  Log("Time for login: " + IntToText(MillisecondsSince(t0)) + " ms");
  if (suchZaehler_ == 0 && !SuspendRequested() && !SuspendPending) {
    Event(6005);
    if (tcpError_) Event(9001);
  }
}

// Ownership passes to the collection, so callers finish their use of the logger before this call.
void TLoggerSearchThread::AddLogger(std::unique_ptr<TBasicLogger> logger, TAdressenSet& used, int a) {
  const int id = LoggerSysteme->AddSingleLogger(std::move(logger));
  AddSystemIdToUpdate(id);
  used.set(static_cast<std::size_t>(a));
}

// Returns true only when a logger was added. The identifier is read first, so a device already
// known costs no login. An address is marked in used when it is added or known; a failed or
// interrupted one stays open for another try.
bool TLoggerSearchThread::TryLoggerAddress(TLoggerDataSource* ds, int a, bool expect, TAdressenSet& used) {
  if (used.test(static_cast<std::size_t>(a))) return false;
  Log("Trying to connect to 0x" + LoggerSearchThreadHex2(a));
  if (SuspendRequested()) return false;
  std::string id;
  if (!ds->ReadLoggerIdentifier(a, id)) {
    if (expect) {
      Log("Could not read Logger-ID at adress 0x" + LoggerSearchThreadHex2(a), 2);
      Event(18, a);
    }
    return false;
  }
  if (LoggerSysteme->LoggerVorhanden(ds, id)) {
    used.set(static_cast<std::size_t>(a));
    Log("0x" + LoggerSearchThreadHex2(a) + " already in system!");
    return false;
  }
  // Not shared until it is added: no lock needed while it is read.
  auto logger = std::make_unique<TBasicLogger>(ds, a, true);
  if (logger->Connected() != TConnected::Via_Comm) {
    Log(Text(1000907) + ": " + logger->LoggerName() + " at 0x" + LoggerSearchThreadHex2(a));
    AddLogger(std::move(logger), used, a);  // retried by the logger update
    return true;
  }
  Event(3);
  Event(2, a);
  if (SuspendRequested()) return false;
  if (FullLoginFor(a)) {
    // A logger whose remaining data could not be read is added all the same, with its address
    // appended to the name, as in "_0x11" for address 17.
    if (!ds->ReadRestOfIncompleteLogger(logger->Setting)) {
      Log(Text(2000016) + ": " + logger->LoggerName(), 2);
      logger->SetLoggerName(logger->LoggerName() + "_0x" + LoggerSearchThreadHex2(a));
      Event(18, a);
    }
  } else {
    Log(Text(1000907) + ": " + logger->LoggerName() + " at 0x" + LoggerSearchThreadHex2(a));
  }
  AddLogger(std::move(logger), used, a);
  Event(3);
  Event(15);
  Event(16, suchZaehler_);
  return true;
}

// Reads the logger and interface settings anew for a complete update or Compression 1 or 3;
// otherwise the memory pointer is enough. interfaceFirst sets the order of the two reads.
void TLoggerSearchThread::ReadUpdate(TBasicLogger& logger, bool interfaceFirst) {
  TLoggerDataSource* ds = logger.LoggerDataSource();
  int kind;
  {
    auto lock = LoggerSysteme->Lock();
    kind = logger.Setting.LoggerSetting.Memory.Compression;
  }
  if (LoggerSysteme->CompleteLoggerUpdate || kind == 1 || kind == 3) {
    // Read into a copy taken under the lock (the GUI and the editors write
    // the setting under it); the device is read without the lock.
    TSetting copy;
    {
      auto lock = LoggerSysteme->Lock();
      copy = logger.Setting;
    }
    bool ok;
    if (interfaceFirst) {
      ok = ds->ReadInterfaceSetting(copy);
      // The read stands left of && so that it runs even when the one before failed.
      ok = ds->ReadLoggerSetting(copy) && ok;
    } else {
      ok = ds->ReadLoggerSetting(copy);
      ok = ds->ReadInterfaceSetting(copy) && ok;
    }
    auto lock = LoggerSysteme->Lock();
    // Only the parts read here go back, so changes made to other parts of the setting during the
    // read are kept.
    logger.Setting.LoggerSetting = copy.LoggerSetting;
    logger.Setting.InterfaceSetting = copy.InterfaceSetting;
    logger.Setting.SettingAsText = copy.SettingAsText;
    logger.Setting.LoggerRead = copy.LoggerRead;
    logger.Setting.InterfaceRead = copy.InterfaceRead;
    (void)ok;
  } else {
    TSetting scratch;
    {
      auto lock = LoggerSysteme->Lock();
      scratch.LoggerSetting = logger.Setting.LoggerSetting;
    }
    if (ds->ReadLoggerMemoryPointer(scratch)) {
      auto lock = LoggerSysteme->Lock();
      logger.Setting.LoggerSetting = scratch.LoggerSetting;
    }
  }
}

void TLoggerSearchThread::LoggerUpdate() {
  // Only this thread changes the systems while it runs: the walk needs no lock.
  for (int id = 1; id <= LoggerSysteme->Count(); ++id) {
    TLoggerSystem* system = LoggerSysteme->GetLoggerSystem(id);
    for (int n = 1; system && n <= system->LoggerAnzahl(); ++n) {
      if (SuspendRequested() || Terminated()) return;
      TBasicLogger* logger = system->GetLogger(n);
      const bool serialUnknown = logger->Setting.LoggerSetting.Version.SerienNr == 0;
      auto available = [&] {
        // The check writes the serial number when it is not known yet.
        if (!serialUnknown) return logger->Available();
        auto lock = LoggerSysteme->Lock();
        return logger->Available();
      };
      // AutoUpdate asks for fresh data on every walk, SingleLoggerUpdate until Execute clears it
      // after a pass without a pause request.
      const bool update = LoggerSysteme->AutoUpdate() || LoggerSysteme->SingleLoggerUpdate;
      if (logger->Connected() == TConnected::Via_Comm) {
        if (!available()) {
          // Held as lost before the log says so: whoever reads the line
          // finds the logger no longer connected.
          {
            auto lock = LoggerSysteme->Lock();
            logger->fConnected = TConnected::Via_Nothing;
          }
          Log(Text(2000012) + ": " + logger->LoggerName(), 2);
          DataSourceClearComm(logger->LoggerDataSource());
          AddSystemIdToUpdate(id);
        } else if (update) {
          ReadUpdate(*logger, false);
          AddSystemIdToUpdate(-id);
        }
      } else if (logger->Connected() == TConnected::Via_Nothing) {
        if (!available()) continue;
        Log(Text(1000908) + ": " + logger->LoggerName());
        // ReadUpdate takes the lock for itself and talks to the device, so it comes before the
        // lock below.
        if (LoggerSysteme->SingleLoggerUpdate) ReadUpdate(*logger, true);
        auto lock = LoggerSysteme->Lock();
        // Gives the active role back to the logger that ActiveLoggerUpdate lost. Identifier and
        // data source must both match, so the same device found through another source does not
        // take it.
        if (!lostActive_.empty() && logger->Identifier() == lostActive_ &&
            logger->LoggerDataSource() == lostActiveSource_) {
          LoggerSysteme->SetActiveLogger(logger);
          lostActive_.clear();
          lostActiveSource_ = nullptr;
        }
        logger->fConnected = TConnected::Via_Comm;
        AddSystemIdToUpdate(id);
      }
    }
  }
}

void TLoggerSearchThread::ActiveLoggerUpdate() {
  try {
    TBasicLogger* active = LoggerSysteme->ActiveLogger();
    if (!active || active->Connected() != TConnected::Via_Comm) return;
    const auto t = std::chrono::steady_clock::now();
    if (active->ReadChannels()) {
      LoggerSearchThreadPost(kMsgLiveValuesRead, 0, 0);
    } else {
      {
        // Identifier and source are remembered before the role is cleared. Without an active
        // logger NormalPass goes over to LoggerUpdate, which looks for the lost one and restores
        // it.
        auto lock = LoggerSysteme->Lock();
        lostActive_ = active->Identifier();
        lostActiveSource_ = active->LoggerDataSource();
        LoggerSysteme->SetActiveLogger(nullptr);
        active->fConnected = TConnected::Via_Nothing;
      }
      Log(Text(2000012) + ": " + active->LoggerName(), 2);
      for (int id = 1; id <= LoggerSysteme->Count(); ++id) AddSystemIdToUpdate(id);
    }
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t);
    // Keeps the reading cycle even: with readCycleMs_ at 200, a read of 50 ms is followed by a
    // sleep of 150.
    if (spent.count() < readCycleMs_) Sleep(static_cast<int>(readCycleMs_ - spent.count()));
  } catch (...) {
    // The loop goes on.
  }
}

// Logs in devices without the loops of FullSearch and, on success, starts the download and pauses
// the thread.
void TLoggerSearchThread::AutoDownloadPass() {
  if (LoggerSysteme->SuchFlag) foundAny_ = false;
  const int sources = LoggerSysteme->DataSourceCount();
  for (int i = 1; i <= sources; ++i) {
    TLoggerDataSource* ds = LoggerSysteme->GetLoggerDataSource(i);
    DataSourceClearComm(ds);
    Sleep(50, false);
    auto* comm = dynamic_cast<TLDataSourceComm*>(ds);
    TAdressenSet answered, duplicates;
    // used_ is shared by the sources: once one of them has given a device, the following ones are
    // skipped. It is emptied when the body starts and before a baud rate search.
    if (used_.any() || !comm || !comm->SomebodyConnected(answered, duplicates)) continue;
    auto tryIf = [&](int a, bool wanted) {
      if (wanted && answered.test(static_cast<std::size_t>(a))) TryLoggerAddress(ds, a, false, used_);
    };
    // These four are tried whenever they answer, whether or not they are in Geraet_Try; the ranges
    // below also need their address in that set.
    for (int a : {17, 33, 49, 65}) tryIf(a, true);
    tryIf(81, IsRecordingStartAdress(81));
    auto range = [&](int from, int to) {
      for (int a = from; a <= to; ++a) tryIf(a, Geraet_Try.test(static_cast<std::size_t>(a)));
    };
    range(18, 31);
    range(34, 47);
    range(242, 255);
  }
  // The changed systems are announced before the download message, so the window hears of the
  // loggers first. Devices that were already in the system leave the list empty and start nothing.
  if (used_.any() && !SystemIdsToUpdate.empty()) {
    PostPendingNotifications();
    LoggerSearchThreadPost(kMsgAutoDownload, 0, 0);
    LoggerSysteme->SuchFlag = false;
    SuspendRequest();
  }
  // Without a data source the pass contains no wait, so the pause also keeps Execute from
  // spinning.
  if (sources == 0) {
    SuspendRequest();
    Event(6005);
  }
}
