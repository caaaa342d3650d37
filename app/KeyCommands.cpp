/*
 * Carries out single key commands. The switch functions work out the new state, store it in a flag
 * that code elsewhere reads, and then tell the user. Where a question comes first, a cancelled
 * prompt, a wrong password or a No leaves everything as it was. Both password keys run through one
 * helper and differ only in the code checked, the texts and the flag they set. The kit-system key
 * reaches furthest: it rebuilds the window's tree while the search is paused.
 */
#include "app/KeyCommands.h"

#include "app/MainWindowStart.h"
#include "comm/DeviceProtocol.h"
#include "comm/LoggerSearchThread.h"
#include "comm/MessageNotModal.h"
#include "comm/SuspendStack.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/SecretSettings.h"
#include "frame/SettingsHelpers.h"
#include "settings/ChannelValues.h"
#include "settings/SettingsServices.h"
#include "comm/DeviceSettingText.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/channel/ChannelGridData.h"
#include "editors/logger/LoggerPages.h"
#include "frame/HelperLibraries.h"
#include "frame/Translator.h"
#include "platform/ProcessRunner.h"
#include "settings/FileHelpers.h"

#include <algorithm>
#include <mutex>
#include "platform/UiService.h"
#include "settings/LogClient.h"

bool TakeSpecialBufferSize(const std::string& Text) {
  std::string s = Text;
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  long long value = 0;
  // Nine digits at most: the largest entry, 999999999, still fits the int it is cast to below. An
  // empty or all-blank text fails here too.
  bool ok = !s.empty() && s.size() <= 9;
  for (char c : s) {
    // Signs and inner spaces count as errors, so "-60" and "1 000" are both refused.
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
  // The size goes in before the switch; the other way round, the old size could be used for a
  // moment.
  SpecialBufferSize = static_cast<int>(value);
  UseSpecialBufferSize = true;
  return true;
}

bool SpecialBufferSizeKey() {
  const auto answer = platform::Ui().AskText("Use special communication buffer size", "New buffer size: ",
                                             std::to_string(SpecialBufferSize.load()));
  return answer && TakeSpecialBufferSize(*answer);
}

void ChecksumKey() {
  IgnoreChecksumErrors = true;
  platform::Ui().ShowMessage("CRC deactivated! Restart Telvano to activate again.");
}

void DifferenceModeKey() {
  const bool on = !WriteSettingDifferenceFile;
  WriteSettingDifferenceFile = on;
  platform::Ui().ShowMessage(
      on ? "Differenzmodus aktiviert: \xC4nderungen, die an einen Logger geschrickt werden, werden im tempor\xE4ren "
           "Verzeichnis abgelegt: <LoggerName_Diff.dsf>!"
         : "Differenzmodus deaktiviert: \xC4nderungen werden nicht mehr im tempor\xE4ren Verzeichnis abgelegt!");
}

bool HexModeKey() {
  HexMode = !HexMode;
  platform::Ui().ShowMessage(HexMode ? "Hexmode for channel grid activated!" : "Hexmode for channel grid deactivated!");
  return HexMode;
}

void AllValuesKey() { ShowAllValues = true; }

void SystemCountKey(const TLoggerSystemCollection* Systems) {
  // Without a collection the log shows 0.
  ProtWrite("Number of systems: " + std::to_string(Systems ? Systems->Count() : 0));
}

namespace {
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
    // The function is copied under the lock and called after it is released, so an opener that
    // takes long, or itself calls SetDesktopOpener(), blocks nobody.
    std::lock_guard<std::mutex> l(openerLock);
    fn = opener;
  }
  // An empty function brings the default back; the warning is written only when xdg-open could not
  // be started.
  if (fn) fn(Path);
  else if (!platform::RunProcess("xdg-open", {Path}, false).started) ProtWarning("Could not open " + Path);
}

bool OpenProgramFolderKey(char Letter) {
  if (!Translator) return false;
  // Only capital letters match: 'e' gives false like an unknown letter.
  switch (Letter) {
    case 'E': OpenOnDesktop(Translator->EventPath()); return true;
    case 'A': OpenOnDesktop(Translator->AppPath()); return true;
    case 'D': OpenOnDesktop(Translator->AppDataPath()); return true;
    case 'U': OpenOnDesktop(Translator->UserDataPath()); return true;
    default: return false;
  }
}

void ShowKeyboardCommands() {
  // The sheet's path is joined without a separator, so AppPath() has to end in one for the file to
  // be found.
  const std::string sheet = Translator ? Translator->AppPath() + "HelpDir/Telvano-Shortcuts.pdf" : std::string();
  if (!sheet.empty() && FileExistsText(sheet)) OpenOnDesktop(sheet);
  else ShowContextHelp(207000);
}

std::atomic<bool> CcpEntryFieldsUnlocked{false};
// KitPropertiesUnlocked lives with the kit frame, whose menu it opens.
std::atomic<bool> SetToValueUnlocked{false};

namespace {

// The code is asked with a hidden entry and wiped after the comparison.
bool AccessCodeKey(TProtectedFunction Function, const std::string& Caption, std::atomic<bool>& Switch,
                   const std::string& Granted) {
  std::string answer;
  // A cancelled entry ends without a message. The switch is only ever set here, so a later wrong
  // entry does not take back what was granted.
  if (!AskPassword(Caption, "Password:", answer)) return false;
  const bool right = PasswordMatches(Function, answer);
  std::fill(answer.begin(), answer.end(), '\0');
  if (!right) {
    platform::Ui().ShowMessage("Wrong password!", platform::MessageKind::Error);
    return false;
  }
  Switch = true;
  platform::Ui().ShowMessage(Granted);
  return true;
}

}  // namespace

bool CcpFieldsKey() {
  return AccessCodeKey(TProtectedFunction::CcpFields, "Enable entry fields for CCP channels", CcpEntryFieldsUnlocked,
                       "CCP entry fields enabled!");
}

bool KitPropertiesKey() {
  return AccessCodeKey(TProtectedFunction::KitProperties, "Enable property menu item for kit dialog",
                       KitPropertiesUnlocked, "Property menu item for kit dialog enabled!");
}

void SetToValueKey() {
  SetToValueUnlocked = true;
  platform::Ui().ShowMessage("Set to value enabled!");
}

bool ToggleFilter() {
  const bool on = !FilterActive;
  // The flag serves the running program and SetFilterActive() the stored setting; both get the
  // same value so they cannot drift apart.
  FilterActive = on;
  SetFilterActive(on);
  return on;
}

bool FilterKey() {
  const bool on = ToggleFilter();
  ShowMessageHidingStatus(SettingsServices().TranslatorText(on ? 4006012 : 4006011));
  return on;
}

bool RoutingKey() {
  const bool on = !RoutingChangeable;
  RoutingChangeable = on;
  platform::Ui().ShowMessage("Changability of logger-routing and CAN-sending toggled!");
  return on;
}

bool KitSystemKey(TMainWindowStart& Window) {
  // This is the state asked for, not the present one; nothing is written until the user agrees.
  const bool on = !GetActAsKitSystem();
  if (!platform::Ui().AskYesNo(SettingsServices().TranslatorText(on ? 3020100 : 3020101), false)) return false;
  SetActAsKitSystem(on);
  {
    // The pause lasts to the end of this block, so the search stays out until tree, view and menus
    // agree again.
    TSuspendGuard suspend;
    // Set before the rebuild, because the tree reads it to decide whether loggers get branches
    // below them.
    Window.Tree.ActAsKitSystem = on;
    // Has to come before Clear(), which destroys the nodes; a pointer to one kept beyond that
    // would dangle.
    if (Window.View()) Window.View()->ReleaseEditors();
    Window.Tree.Clear();
    const int systems = Window.Comm.Systems() ? Window.Comm.Systems()->Count() : 0;
    // System numbers start at 1, and each call handles one system.
    for (int i = 1; i <= systems; ++i) Window.Tree.UpdateLoggerTree(i);
    if (Window.View()) Window.View()->TreeChanged();
    Window.UpdateMenus();
  }
  return true;
}

bool CloseMessageWindowKey(bool Downloading, const std::function<void()>& PostEvent1004) {
  if (SuspendPending || !MessageWindowVisible() || Downloading) return false;
  CloseMessageNotModal();
  if (AutoDownloadMode && PostEvent1004) PostEvent1004();
  return true;
}
