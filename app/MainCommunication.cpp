/*
 * Keeps one logger collection and, when serial or TCP communication is on, one search thread
 * working on it through a raw pointer. Starting and adopting both run the stop sequence first, so
 * two collections never coexist here. The thread is ended before the collection it points to is
 * freed, and the program-wide current pointers are cleared before their objects go. Polling is
 * switched by pairing a push or pop on the thread's suspend count with releasing or reassigning
 * the ports.
 */
#include "app/MainCommunication.h"

#include <chrono>
#include <thread>

#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LDataSourceFile.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "settings/LogClient.h"

namespace {
constexpr std::uint32_t kMsgSystemChanged = 1045;
}

TMainCommunication::TMainCommunication() = default;

TMainCommunication::~TMainCommunication() { Stop(); }

// Needs systems_ to be set already, because the thread is given its raw pointer.
std::unique_ptr<TLoggerSearchThread> TMainCommunication::MakeThread() {
  TAdressenSet addresses;
  if (GetActAsKitSystem()) addresses.set(0);
  else GetDownloadAdresses(addresses);
  // Comes after the address choice so that it also overrides address 0 of the kit system.
  if (AutoStartTeleServer) addresses.reset();
  const bool checkDiffBaud =
      ParamHandler && ParamHandler->IniFile ? ParamHandler->IniFile->ReadBool("COM", "CheckDiffBaud", false) : false;
  return std::make_unique<TLoggerSearchThread>(systems_.get(), addresses, checkDiffBaud);
}

void TMainCommunication::Start(bool Scanned) {
  Stop();
  systems_ = std::make_unique<TLoggerSystemCollection>();
  systems_->SetAutoUpdate(false);
  systems_->KompletteSuche = Scanned;
  SetCurrentLoggerSystems(systems_.get());
  if (GetSerialCommunication() || GetTCPCommunication()) {
    thread_ = MakeThread();
    systems_->SearchThread = thread_.get();
    SetCurrentSearchThread(thread_.get());
  }
}

void TMainCommunication::Adopt(std::unique_ptr<TLoggerSystemCollection> Systems) {
  Stop();
  systems_ = std::move(Systems);
  SetCurrentLoggerSystems(systems_.get());
}

void TMainCommunication::Stop() {
  if (thread_) {
    if (!thread_->Suspended()) PushSearchSuspend(thread_.get());
    // Both shared pointers to the thread are cleared while it still exists, so nobody can fetch it
    // from them once it is freed.
    SetCurrentSearchThread(nullptr);
    if (systems_) systems_->SearchThread = nullptr;
    thread_->Terminate();
    thread_.reset();  // waits for its end
  }
  if (systems_) {
    {
      // The inner braces end the lock before systems_.reset(); otherwise the lock would be
      // released on a destroyed collection.
      auto lock = systems_->Lock();
      // Data sources are numbered from 1, and an index may yield null.
      for (int i = 1; i <= systems_->DataSourceCount(); ++i)
        if (TLoggerDataSource* ds = systems_->GetLoggerDataSource(i)) ds->ReleaseComInterface();
    }
    SetCurrentLoggerSystems(nullptr);
    systems_.reset();
  }
}

void TMainCommunication::ReleasePorts() {
  if (!systems_) return;
  auto lock = systems_->Lock();
  for (int i = 1; i <= systems_->DataSourceCount(); ++i)
    if (TLoggerDataSource* ds = systems_->GetLoggerDataSource(i)) ds->ReleaseComInterface();
}

void TMainCommunication::ReAssignPorts() {
  if (!systems_) return;
  auto lock = systems_->Lock();
  for (int i = 1; i <= systems_->DataSourceCount(); ++i)
    if (TLoggerDataSource* ds = systems_->GetLoggerDataSource(i)) ds->ReAssignComInterface();
}

void TMainCommunication::ThreadButtonClick() {
  if (polling_) {
    polling_ = false;
    // The pause is requested before the ports go; switching on runs in reverse, with ports
    // reassigned before the thread is resumed.
    PushSearchSuspend(CurrentSearchThread());
    ProtWrite("ThreadButtonClick Deactivate");
    ReleasePorts();
  } else {
    ThreadButtonClicked = true;
    polling_ = true;
    ReAssignPorts();
    ProtWrite("ThreadButtonClick Activate");
    PopSearchSuspend(CurrentSearchThread());
  }
}

int TMainCommunication::OpenFileLogger(const std::string& File, bool* FailureShown, bool WasA2LImport) {
  if (FailureShown) *FailureShown = false;
  if (!systems_) Start(false);
  auto ds = std::make_unique<TLDataSourceFile>(File);
  ds->SetTellDamage(true);
  // The logger gets a raw pointer to ds. Declared after ds, it is destroyed first on an early
  // return.
  auto logger = std::make_unique<TBasicLogger>(ds.get(), 0, true);
  // Named after its file (without folder and extension) unless the file's
  // own logger section names it, as for a sensor list of channels only.
  const auto slash = File.find_last_of("/\\");
  // "C:\data\Test.v2.ini" becomes "Test.v2.ini", then "Test.v2": only the last extension is cut.
  std::string stem = slash == std::string::npos ? File : File.substr(slash + 1);
  if (const auto dot = stem.find_last_of('.'); dot != std::string::npos) stem.resize(dot);
  logger->Setting.LoggerRead = false;
  logger->Setting.LoggerSetting.Name = stem;
  if (logger->Connected() != TConnected::Via_File || !ds->ReadCompleteSetting(logger->Setting)) {
    ProtError("Setting file " + platform::PathToText(File) + " could not be read!");
    if (FailureShown) *FailureShown = ds->FailureShown();
    return 0;
  }
  logger->Setting.PointerToLogger = logger.get();
  logger->Setting.Was_A2L_Import = WasA2LImport;
  // Kept because the move empties ds, while a failed add (id 0) must still remove this source.
  TLoggerDataSource* raw = ds.get();
  systems_->AddDataSource(std::move(ds));
  const int id = systems_->AddSingleLogger(std::move(logger));
  if (id == 0) {
    systems_->RemoveDataSource(raw);
    return 0;
  }
  PostCommEvent(kMsgSystemChanged, id, 0);
  return id;
}

void TMainCommunication::RestartSearch(bool Complete) {
  if (!polling_) ThreadButtonClick();
  if (!systems_) return;
  // Both search flags are set before the thread can be woken below, so it finds them when it runs.
  systems_->SuchFlag = true;
  systems_->KompletteSuche = Complete;
  // Cleared here because the click above may have set it; from now on it shows only a later
  // switch-on.
  ThreadButtonClicked = false;
  // A thread still paused by another push gets about 100 ms to run, then is paused again to keep
  // the suspend count balanced. If polling was switched on meanwhile, the extra pop takes that
  // pause back. The caller blocks during the sleep.
  if (thread_ && thread_->Suspended()) {
    PopSearchSuspend(thread_.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PushSearchSuspend(thread_.get());
    if (ThreadButtonClicked) PopSearchSuspend(thread_.get());
  }
}

bool TMainCommunication::ReplaceUnresponsiveThread(int TimeoutMs) {
  ProtWarning("Searchthread killed!");
  if (!thread_) return false;
  // On failure the thread object and its pointers stay, since the thread may still be using the
  // collection.
  if (!thread_->StopUnresponsive(TimeoutMs)) {
    ProtError("The search thread did not end; polling stays stopped!");
    polling_ = false;
    return false;
  }
  SetCurrentSearchThread(nullptr);
  if (systems_) systems_->SearchThread = nullptr;
  thread_.reset();
  ReleasePorts();
  if (systems_ && (GetSerialCommunication() || GetTCPCommunication())) {
    thread_ = MakeThread();
    systems_->SearchThread = thread_.get();
    SetCurrentSearchThread(thread_.get());
    ReAssignPorts();
    // Pushes still outstanding resume it with their pops.
    if (SearchSuspendStack.SuspendCount() == 0) PopSearchSuspend(thread_.get());
  }
  return true;
}
