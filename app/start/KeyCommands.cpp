/*
 * Carries out the keyboard commands: they change program-wide flags, write to the log or open
 * folders and documents, and report through the UI service. SpecialBufferSizeKey asks for a text
 * and leaves checking and storing to TakeSpecialBufferSize. The folder and help commands go
 * through OpenOnDesktop, which uses the function set by SetDesktopOpener or else xdg-open.
 */
#include "app/start/KeyCommands.h"

#include "comm/DeviceProtocol.h"
#include "comm/DeviceSettingText.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/channel/ChannelGridData.h"
#include "frame/HelperLibraries.h"
#include "frame/Translator.h"
#include "platform/ProcessRunner.h"
#include "settings/FileHelpers.h"

#include <mutex>
#include "platform/UiService.h"
#include "settings/LogClient.h"

bool TakeSpecialBufferSize(const std::string& Text) {
  std::string s = Text;
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  long long value = 0;
  // At most nine digits, so the value fits an int. The limit counts leading zeros but not the
  // outer spaces, which are already gone.
  bool ok = !s.empty() && s.size() <= 9;
  for (char c : s) {
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    value = value * 10 + (c - '0');
  }
  // Smaller sizes would make the pieces of a split write empty.
  if (!ok || value < kMinimumSpecialBufferSize) {
    platform::Ui().ShowMessage("Error in entered number!", platform::MessageKind::Error);
    return false;
  }
  // The size is stored before its use is switched on, so switching on does not apply the previous
  // size.
  SpecialBufferSize = static_cast<int>(value);
  UseSpecialBufferSize = true;
  return true;
}

bool SpecialBufferSizeKey() {
  const auto answer = platform::Ui().AskText("Use special communication buffer size", "New buffer size: ",
                                             std::to_string(SpecialBufferSize.load()));
  // A cancelled question returns false without the error message; only an entered text is checked.
  return answer && TakeSpecialBufferSize(*answer);
}

void ChecksumKey() {
  IgnoreChecksumErrors = true;
  platform::Ui().ShowMessage("CRC deactivated! Restart Telvano to activate again.");
}

void DifferenceModeKey() {
  // The new state is kept in a local so that the flag and the message agree.
  const bool on = !WriteSettingDifferenceFile;
  WriteSettingDifferenceFile = on;
  platform::Ui().ShowMessage(
      on ? "Differenzmodus aktiviert: Änderungen, die an einen Logger geschrickt werden, werden im temporären "
           "Verzeichnis abgelegt: <LoggerName_Diff.dsf>!"
         : "Differenzmodus deaktiviert: Änderungen werden nicht mehr im temporären Verzeichnis abgelegt!");
}

bool HexModeKey() {
  HexMode = !HexMode;
  platform::Ui().ShowMessage(HexMode ? "Hexmode for channel grid activated!" : "Hexmode for channel grid deactivated!");
  return HexMode;
}

void AllValuesKey() { ShowAllValues = true; }

void SystemCountKey(const TLoggerSystemCollection* Systems) {
  ProtWrite("Number of systems: " + std::to_string(Systems ? Systems->Count() : 0));
}

namespace {
// Guards opener, which may be replaced while another thread is opening a path.
std::mutex openerLock;
TDesktopOpener opener;
}  // namespace

void SetDesktopOpener(TDesktopOpener Opener) {
  std::lock_guard<std::mutex> l(openerLock);
  opener = std::move(Opener);
}

void OpenOnDesktop(const std::string& Path) {
  TDesktopOpener fn;
  {
    std::lock_guard<std::mutex> l(openerLock);
    // Copied under the lock but called after its release: the mutex is not recursive, so an opener
    // that itself calls SetDesktopOpener would otherwise block.
    fn = opener;
  }
  if (fn) fn(Path);
  else if (!platform::RunProcess("xdg-open", {Path}, false).started) ProtWarning("Could not open " + Path);
}

bool OpenProgramFolderKey(char Letter) {
  if (!Translator) return false;
  switch (Letter) {
    // True means the letter was recognised, not that the folder opened; a failed start of xdg-open
    // shows only as a log warning.
    case 'E': OpenOnDesktop(Translator->EventPath()); return true;
    case 'A': OpenOnDesktop(Translator->AppPath()); return true;
    case 'D': OpenOnDesktop(Translator->AppDataPath()); return true;
    case 'U': OpenOnDesktop(Translator->UserDataPath()); return true;
    default: return false;
  }
}

void ShowKeyboardCommands() {
  // The file name is appended directly, so AppPath must end with a separator.
  const std::string sheet = Translator ? Translator->AppPath() + "HelpDir/Telvano-Shortcuts.pdf" : std::string();
  if (!sheet.empty() && FileExistsText(sheet)) OpenOnDesktop(sheet);
  else ShowContextHelp(207000);
}
