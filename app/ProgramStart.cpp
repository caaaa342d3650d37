/*
 * Gives the process its name, its instance guard and its program-wide objects, and passes a
 * further start's arguments to the running one. The guard is named after the window text, so a
 * title set before InitInstanceGuard would give another name. Translator and ParamHandler are
 * globals that MainUnitInitialization creates and MainUnitFinalization frees. A further start
 * looks up the main window by class, asks it to come to the front, then sends the arguments;
 * ReportHandOver turns the outcome into an exit code.
 */
#include "app/ProgramStart.h"

#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "comm/LinkHelpers.h"
#include "app/StartValues.h"
#include "comm/LoggerSystem.h"
#include "comm/PortDiscovery.h"
#include "platform/InstanceGuard.h"
#include "platform/PathNames.h"
#include "platform/ProgramFile.h"
#include "platform/UiService.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/TableHandler.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

#include <QCoreApplication>

#include <sys/utsname.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>

int LastUserIndex = 0;

namespace {

std::mutex gTitleLock;
std::string gTitle;  // empty: the default text
std::unique_ptr<platform::InstanceGuard> gGuard;
// A copy, since a later setlocale call may overwrite the text the earlier one returned.
std::string gSavedNumericLocale;

// Changes a to z and leaves other bytes alone, whatever the locale.
std::string ProgramStartUpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void ShowStartError(const std::exception& e) {
  platform::Ui().ShowMessage(e.what(), platform::MessageKind::Error);
}

// A file that cannot be opened gives an empty text, which LogUsbDriverVersion takes as "no version
// of its own".
std::string FirstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return Trim(line);
}

}  // namespace

std::string ProgramFileBaseName() {
  std::string exe = platform::ExecutablePath();
  exe = exe.substr(exe.rfind('/') + 1);
  const auto dot = exe.rfind('.');
  // "/opt/telvano.bin" gives "telvano"; a name whose only dot comes first, such as ".telvano",
  // stays whole.
  return dot == std::string::npos || dot == 0 ? exe : exe.substr(0, dot);
}

std::string ApplicationWindowText() {
  std::lock_guard lock(gTitleLock);
  return gTitle.empty() ? ProgramFileBaseName() : gTitle;
}

void SetApplicationTitle(const std::string& title) {
  {
    // Released before setApplicationName, which can run connected slots: one asking for
    // ApplicationWindowText would block on this non-recursive lock.
    std::lock_guard lock(gTitleLock);
    gTitle = title;
  }
  QCoreApplication::setApplicationName(QString::fromStdString(title));
}

// While no title is set, a program file "telvano.bin" gives "PREVINST:telvano".
std::string MakeInstanceMutexName() {
  // The window text is read with a buffer of 513 characters.
  return "PREVINST:" + ApplicationWindowText().substr(0, 512);
}

void InitInstanceGuard() { gGuard = std::make_unique<platform::InstanceGuard>(MakeInstanceMutexName()); }

// Also false while no guard exists, before InitInstanceGuard and after CloseInstanceGuard.
bool IsFirstInstance() { return gGuard && gGuard->IsFirst(); }

void CloseInstanceGuard() { gGuard.reset(); }

bool AllowsFurtherInstance(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (ProgramStartUpperAscii(a) == "/M") return true;
  return false;
}

// "a.ldd" and "/x" become "a.ldd;/x;" and the zero byte, 10 bytes in all; an empty list gives the
// zero byte alone.
std::string JoinHandOverArguments(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& a : args) text += a + ";";
  text.push_back('\0');
  return text;
}

THandOverResult HandOverToRunningInstance(const std::vector<std::string>& args,
                                          platform::WindowHandle applicationWindow) {
  const platform::WindowHandle main = platform::FindWindowOfOtherProgram(kMainWindowClass);
  if (!main) return THandOverResult::NoRunningWindow;
  // Posted ahead of the arguments, so the request to come to the front goes out even if the copy
  // data is not taken.
  platform::PostWindowMessage(main, kMsgBringToFront, 0, 0);
  if (args.empty()) return THandOverResult::Activated;
  return platform::SendCopyData(main, JoinHandOverArguments(args), applicationWindow) ? THandOverResult::HandedOver
                                                                                       : THandOverResult::NotTaken;
}

int ReportHandOver(THandOverResult result, const std::vector<std::string>& args) {
  // Without arguments nothing can be lost, so even a missing window counts as success.
  if (args.empty() || result == THandOverResult::HandedOver || result == THandOverResult::Activated) return 0;
  const std::string text = result == THandOverResult::NoRunningWindow
                               ? "Hand-over failed: the running instance cannot be reached; the arguments were not passed on!"
                               : "Hand-over failed: the running instance did not take the arguments!";
  ProtError(text);
  std::fprintf(stderr, "%s\n", text.c_str());
  return kExitHandOverFailed;
}

void ActivatePreviousInstance() {
  if (!IsFirstInstance()) return;
  if (platform::WindowHandle own = platform::FindWindowInProcess(kMainWindowClass))
    platform::PostWindowMessage(own, kMsgBringToFront, 0, 0);
}

std::string ProgramSettingsFileName(const std::string& appDataPath) {
  // Joined without a separator, so appDataPath has to end with "/".
  return appDataPath + ProgramFileBaseName() + ".Ini";
}

void LogUsbDriverVersion() {
  // The USB-serial drivers are kernel modules here; a module without a
  // version of its own has the kernel's.
  for (const char* module : {"ftdi_sio", "usbserial"}) {
    // The loop stops at the first module present, so with both loaded ftdi_sio is the one logged.
    const std::string folder = std::string("/sys/module/") + module;
    if (!platform::FindPathNoCase(folder)) continue;
    std::string version = FirstLineOf(folder + "/version");
    if (version.empty()) {
      utsname u{};
      if (::uname(&u) == 0) version = u.release;
    }
    ProtWrite("Version of USB-drivers: " + version);
    break;
  }
  ProtWrite(" ");
  ProtWrite("ReRead-Version!");
}

void MainUnitInitialization() {
  // Numbers in files and on the device link use "." whatever the desktop's
  // locale, which the toolkit has made the process locale.
  if (const char* current = std::setlocale(LC_NUMERIC, nullptr)) gSavedNumericLocale = current;
  // Numeric category only; dates and times keep the desktop's format.
  std::setlocale(LC_NUMERIC, "C");

  try {
    // If the constructor throws, Translator is not assigned, and the index read is skipped too.
    Translator = new TTranslator("Telvano");
    LastUserIndex = Translator->IniFile->ReadInteger("All", "LastUserIndex", 0);
  } catch (const std::exception& e) {
    ShowStartError(e);
  }

  // Without a translator the general data folder is used, so the program settings still get a file
  // name.
  const std::string appData = Translator ? Translator->AppDataPath() : GetDataFolder();
  // Has to exist before the port steps below, which read and write its IniFile.
  ParamHandler = new TParamHandler(ProgramSettingsFileName(appData));
  ReadStartValues();
  TableHandler().Clear();
  ShortDelay(1);
  ProtWrite("Running: " + LogPath(platform::ExecutablePath()));
  LogUsbDriverVersion();
  SetStartAdress81(true);

  // Port numbers map to device nodes through the program settings;
  // numbers proposed for new nodes are kept for the next run.
  LoadPortMap(*ParamHandler->IniFile);
  PresentPorts() = GetAllComPorts(true);
  // Runs before WriteRecentPorts records the ports present now.
  if (GetAutoExchangeUsbPorts()) RecentPortsCheck();
  WriteRecentPorts(PresentPorts());
  SavePortMap(*ParamHandler->IniFile);
}

void MainUnitFinalization() {
  delete Translator;
  // Cleared after the delete, so a later null test does not find a dangling pointer; deleting a
  // null one does nothing.
  Translator = nullptr;
  delete ParamHandler;
  ParamHandler = nullptr;
  TableHandler().Clear();
  if (!gSavedNumericLocale.empty()) std::setlocale(LC_NUMERIC, gSavedNumericLocale.c_str());
}
