/*
 * Keeps the hooks that windows and services install, starts the sibling programs for a new
 * measurement, and clears or re-programs the loggers once a download is over. The hooks, the
 * program folder and the owner window share one mutex. Code that needs a hook copies it while the
 * lock is held and calls the copy afterwards, so a hook may itself use the setters here.
 * ClearLoggerMemories has to run before AfterGoodDownload, which sends the queued settings and
 * then reports that the loggers are ready. The Run functions look up a program or calculation file
 * first and give false when what they need is absent.
 */
#include "recorded/AfterDownload.h"

#include <filesystem>
#include <mutex>

#include <algorithm>
#include <cctype>

#include "comm/LDataSourceFile.h"
#include "comm/LoggerSystem.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "recorded/WaitClock.h"
#include "settings/ProcessHelpers.h"
#include "comm/MessageNotModal.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace {
std::mutex beepLock;
std::function<void()> beep;
// A plain pointer that is stored and handed back, never deleted here; whoever sets it has to set
// null before the window goes away.
QWidget* readyOwner = nullptr;
std::string programFolder;
TSiblingWindows siblingWindows;
std::function<void(const std::string&)> quickInfo;

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 0x7F become where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Turns "C:\Data" into "C:/Data/". An empty path stays empty, since adding the slash would make it
// the root folder.
std::string AsFolder(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// A calculation file of the event folder, else "Cal/<name>" of the system folder.
std::string FindCalculationFile(const std::string& name) {
  if (!Translator) return {};
  // The event folder comes first, so a file kept with the event wins over the one of the same name
  // in the system folder.
  for (const std::string& candidate :
       {AsFolder(Translator->EventPath()) + name, AsFolder(Translator->SystemPath()) + "Cal/" + name}) {
    const auto found = platform::FindPathNoCase(candidate);
    std::error_code ec;
    // A folder of the same name is passed over, and the error code form keeps a failing file check
    // from throwing.
    if (found && std::filesystem::is_regular_file(*found, ec)) return *found;
  }
  return {};
}

bool RunHobrinWith(const std::string& MesPath, const std::string& file, const char* log, bool ccf) {
  const std::string hobrin = FindSiblingProgram("Hobrin.Exe");
  if (hobrin.empty()) {
    ProtCritical("Could not find Hobrin.Exe!");
    return false;
  }
  ProtWrite(log);
  std::vector<std::string> args = {MesPath, file};
  // The switch follows the file name and is added for a CCF file; with a Cal file the program gets
  // just the two paths.
  if (ccf) args.push_back("/CS");
  RunProgram(hobrin, args, true, kShowMinimised);
  return true;
}
}  // namespace

void SetSiblingProgramFolder(const std::string& Folder) {
  std::lock_guard<std::mutex> l(beepLock);
  programFolder = Folder;
}

std::string FindSiblingProgram(const std::string& Name) {
  std::string folder;
  {
    // The lock covers the copy alone, so reading a slow folder does not hold up the other users of
    // the hooks.
    std::lock_guard<std::mutex> l(beepLock);
    folder = programFolder;
  }
  if (folder.empty() && Translator) folder = Translator->AppPath();
  if (folder.empty()) return {};
  const std::string want = Lower(Name);
  // For "Hobrin.Exe" want is "hobrin.exe" and bare is "hobrin", and a file matching either is
  // taken. The length test leaves a name of just ".exe" whole instead of cutting it to nothing.
  const std::string bare = want.size() > 4 && want.substr(want.size() - 4) == ".exe" ? want.substr(0, want.size() - 4) : want;
  std::error_code ec;
  // With the error code a missing or unreadable folder gives an empty listing, which ends in the
  // empty result. The listing has no fixed order, so if both spellings exist, the first one met is
  // returned.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string n = Lower(e.path().filename().string());
    if ((n == want || n == bare) && e.is_regular_file(ec)) return e.path().string();
  }
  return {};
}

void SetSiblingWindows(TSiblingWindows Windows) {
  std::lock_guard<std::mutex> l(beepLock);
  siblingWindows = std::move(Windows);
}

void SetQuickInfoFunction(std::function<void(const std::string&)> fn) {
  std::lock_guard<std::mutex> l(beepLock);
  quickInfo = std::move(fn);
}

std::function<void()> CurrentExclamationBeepFunction() {
  std::lock_guard<std::mutex> l(beepLock);
  return beep;
}

// Returns a copy of both functions, so the caller can use them without the lock and a later
// SetSiblingWindows does not change them in its hands.
TSiblingWindows CurrentSiblingWindows() {
  std::lock_guard<std::mutex> l(beepLock);
  return siblingWindows;
}

std::function<void(const std::string&)> CurrentQuickInfoFunction() {
  std::lock_guard<std::mutex> l(beepLock);
  return quickInfo;
}

bool RunHobrin(const std::string& MesPath) {
  const std::string hobrin = FindSiblingProgram("Hobrin.Exe");
  if (hobrin.empty()) {
    ProtCritical("Could not find Hobrin.Exe!");
    return false;
  }
  ProtWrite("Calling Hobrin.Exe");
  RunProgram(hobrin, {MesPath, "/MC"}, true, kShowMinimised);
  return true;
}

// Prefers the program itself. Without it the same work is given to Hobrin with Jastel.Cal, and
// false comes back if that file or Hobrin is missing too.
bool RunJastel(const std::string& MesPath) {
  const std::string jastel = FindSiblingProgram("Jastel.Exe");
  if (!jastel.empty()) {
    ProtWrite("Calling Jastel.Exe...");
    RunProgram(jastel, {MesPath}, true, kShowMinimised);
    return true;
  }
  ProtWrite("No Jastel.Exe!");
  const std::string cal = FindCalculationFile("Jastel.Cal");
  if (cal.empty()) return false;
  return RunHobrinWith(MesPath, cal, "Calling Hobrin.Exe with Jastel.Cal", false);
}

bool RunHobrinWithJastelCCF(const std::string& MesPath) {
  const std::string ccf = FindCalculationFile("Jastel.CCF");
  if (ccf.empty()) return false;
  return RunHobrinWith(MesPath, ccf, "Calling Hobrin.Exe with Jastel.CCF", true);
}

void StartAfterDownloadPrograms(const std::string& MesPath, const std::string& MesName, bool RunCustomer,
                                TWaitClock* Clock) {
  std::string name = MesName;
  // Cuts the last extension only: "M001.MES" becomes "M001" and "A.B.MES" becomes "A.B". A dot in
  // first place is not taken as the start of an extension.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  if (Translator && Translator->IniFile) Translator->IniFile->WriteString("Start", "Data", platform::PathToText(name));
  TSiblingWindows windows;
  std::function<void(const std::string&)> info;
  {
    std::lock_guard<std::mutex> l(beepLock);
    windows = siblingWindows;
    info = quickInfo;
  }
  // Reads as off when there are no parameters or no ini file, so the optional steps below need the
  // switch to be set explicitly.
  auto special = [](const char* key) {
    return ParamHandler && ParamHandler->IniFile && ParamHandler->IniFile->ReadBool("Special", key, false);
  };
  if (special("AutoQuickInfo") && info) info(MesPath);
  // Without an Exists hook the window counts as not open, and the program is started. An open one
  // is not started a second time.
  if (RunCustomer && !(windows.Exists && windows.Exists("TfDorlish"))) {
    const std::string dorlish = FindSiblingProgram("Dorlish.exe");
    if (!dorlish.empty()) RunProgram(dorlish, {"/s"}, false);
  }
  if (special("AutoAnalyzer")) {
    if (windows.Exists && windows.Exists("TfAnalyzer")) {
      ProtWrite("Analyzer found! Trying to activate!");
      // A running analyzer gets a message instead of a second start; without a Post hook nothing
      // further happens.
      if (windows.Post) windows.Post("TfAnalyzer", 1044, 0, 0);
    } else {
      ProtWrite("Analyzer not found! Trying to start!");
      (Clock ? *Clock : RealWaitClock()).SleepMs(500);
      const std::string analyzer = FindSiblingProgram("Analyzer.exe");
      // For the folder "/data/M001" and the name "M001" the argument is "/data/M001/M001.MES".
      // AsFolder keeps the slash from being doubled when MesPath already ends in one.
      if (!analyzer.empty()) RunProgram(analyzer, {AsFolder(MesPath) + name + ".MES"}, false);
    }
  }
}

void SetExclamationBeepFunction(std::function<void()> fn) {
  std::lock_guard<std::mutex> l(beepLock);
  beep = std::move(fn);
}

void SetReadyWindowOwner(QWidget* Owner) {
  std::lock_guard<std::mutex> l(beepLock);
  readyOwner = Owner;
}

QWidget* ReadyWindowOwner() {
  std::lock_guard<std::mutex> l(beepLock);
  return readyOwner;
}

void ClearLoggerMemories(TLoggerSystem& System) {
  // Logger numbers run from 1 up to and including LoggerAnzahl.
  for (int i = 1; i <= System.LoggerAnzahl(); ++i) {
    TBasicLogger* logger = System.GetLogger(i);
    if (!logger || logger->IsConnectedOverCan() || !IsRecordingStartAdress(logger->LoggerAdresse())) continue;
    TLoggerDataSource* ds = logger->LoggerDataSource();
    if (!ds) continue;
    // Recording is stopped before the memory is emptied. The memory pointer is read last, so that
    // Setting describes the emptied memory and not the state before it.
    ds->SendAufzeichnungAus(logger->Setting);
    ds->LeereSpeicher(logger->Setting);
    if (GetActAsKitSystem()) ds->Reset(logger->LoggerAdresse(), -1);
    ds->ReadLoggerMemoryPointer(logger->Setting);
  }
}

void AfterGoodDownload(TLoggerSystem& System, bool KeepSearchSuspended) {
  // With the option off, nothing below happens: no setting is sent, and there is neither a sound
  // nor a ready message.
  if (!GetEmptyLoggerAfterDownload()) return;
  for (int i = 1; i <= System.LoggerAnzahl(); ++i) {
    TBasicLogger* logger = System.GetLogger(i);
    if (!logger) continue;
    const auto serial = static_cast<std::uint32_t>(logger->Setting.LoggerSetting.Version.SerienNr);
    if (!HasSendSettingAfterDownload(serial)) continue;
    // From here on the loop body has no early exit, so the window opened for this logger reaches
    // CloseStatusWindow whatever becomes of the file.
    OpenStatusWindow("Auto send setting", 1);
    const std::string file = GetSendSettingAfterDownload(serial);
    const std::string name = logger->LoggerName();
    ProtWrite("Auto send setting after download: Trying to send " + LogPath(file) + " to device " + name);
    ShowStatusLine(1, "Sending file " + platform::PathToText(file) + " to device " + name);
    TLoggerDataSource* ds = logger->LoggerDataSource();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      ProtError("Auto send setting after download: " + LogPath(file) + " not found!");
    } else if (!SettingFileFitToSend(file, name)) {
      // No setting, or a damaged one the user did not want sent: the
      // logger keeps what it holds.
      ProtError("Auto send setting after download: " + LogPath(file) + " not sent");
    } else {
      // The order matters: a missing data source or a file that does not load ends the chain
      // before anything is written to the logger.
      const bool ok = ds && ds->LoadSettingFromFile(logger->Setting, file, false) &&
                      ds->WriteCompleteSetting(logger->Setting, true);
      if (ok) {
        ProtWrite("Auto send setting after download: " + LogPath(file) + " successfully sent");
      } else {
        ProtError("Auto send setting after download: Failed to send " + LogPath(file));
        // The file was loaded over the logger's setting: the program reads
        // back what the logger holds, so it shows no setting the logger
        // does not have.
        if (ds) ds->ReadCompleteSetting(logger->Setting);
      }
    }
    // Dropped from the queue however it went: a failing file is not sent
    // after every download again.
    SetSendSettingAfterDownload(serial, "", "");
    CloseStatusWindow();
  }
  std::function<void()> sound;
  {
    // The block ends before the sound is played and before ReadyWindowOwner takes the same mutex;
    // locking it twice in one thread would hang or worse, as std::mutex is not recursive.
    std::lock_guard<std::mutex> l(beepLock);
    sound = beep;
  }
  if (sound) sound();
  ShowAppMessageNotModal(ReadyWindowOwner(), SettingsServices().TranslatorText(1000802), KeepSearchSuspended);
}
