/*
 * Finds the settings folder of the current profile and tidies profile folders on the way.
 * GetUserSettingsDir takes index and name from "Mivo.ini", compares them with the folders on disk
 * and may rename or create one. Index and name are cached in gIndex and gName until
 * ResetCurrentProfile.
 */
#include "frame/UserProfiles.h"

#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "settings/FileHelpers.h"
#include "settings/TextHelpers.h"

#include <vector>

namespace {

int gIndex = -1;
std::string gName;

std::string MivoText(const char* key, const std::string& def) {
  // Without a translator the default is used, so these functions also work before one exists.
  return Translator && Translator->IniFile ? Translator->IniFile->ReadString("All", key, def) : def;
}
int MivoInt(const char* key, int def) {
  return Translator && Translator->IniFile ? Translator->IniFile->ReadInteger("All", key, def) : def;
}

std::string UsersFolder() { return (Translator ? Translator->UserDataPath() : std::string()) + "Users/"; }

bool IsSupervisor(const std::string& name) { return SameTextNoCase(name, "Supervisor"); }

// LastUser of Mivo.ini, or the logged-on user when that is empty or the
// supervisor.
std::string LastUserOrLogin() {
  std::string name = MivoText("LastUser", "");
  if (name.empty() || IsSupervisor(name)) name = GetCurrentUserName();
  return name;
}

bool ProfileFolderExists(const std::string& path) { return platform::FindPathNoCase(path).has_value(); }

// The folder name part of a profile name is one path component.
std::string ProfileFolder(const std::string& plain, const std::string& name) {
  // For "User2" and the name "A/B" this gives "User2=A_B".
  return plain + "=" + platform::PathFromText(SanitizeUserName(name));
}

}  // namespace

std::string SanitizeUserName(const std::string& name) {
  std::string out = name;
  for (auto& c : out) {
    if (c == '\\' || c == '/' || c == '<' || c == '>' || c == ':' || c == '*' || c == '?' || c == '"' || c == '|')
      c = '_';
  }
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

std::string GetCurrentProfileName() {
  // The supervisor gets no profile name of its own; the last or logged-on user is used instead.
  if (gName.empty() || IsSupervisor(gName)) gName = LastUserOrLogin();
  gName = SanitizeUserName(gName);
  return gName;
}

std::string UserFolderName(int index) {
  const std::string plain = UsersFolder() + "User" + std::to_string(index);
  std::string name;
  if (ProfileFolderExists(plain)) {
    // More than a lookup: an old folder "User3" is renamed to "User3=" plus the user's name.
    name = SanitizeUserName(LastUserOrLogin());
    RenameFileText(*platform::FindPathNoCase(plain), ProfileFolder(plain, name));
  } else {
    std::vector<std::string> found;
    // The "=" in the pattern keeps "User1" from matching "User10=...".
    ListSubfolders(UsersFolder(), "User" + std::to_string(index) + "=*", found);
    if (!found.empty()) {
      const std::string& first = found.front();
      name = platform::PathToText(first.substr(first.find('=') + 1));
      if (name.empty()) name = "Unknown" + std::to_string(index);
    }
  }
  // Index 0 falls back to the last or logged-on user; other indexes without a folder return an
  // empty name.
  if (index == 0 && (name.empty() || IsSupervisor(name))) name = LastUserOrLogin();
  return name;
}

std::string GetUserSettingsDir() {
  if (gIndex == -1) gIndex = MivoInt("LastUserIndex", 0);
  const std::string plain = UsersFolder() + "User" + std::to_string(gIndex);
  const std::string full = ProfileFolder(plain, GetCurrentProfileName());
  std::string folder;
  if (!ProfileFolderExists(plain)) {
    const std::string own = UserFolderName(gIndex);
    if (!own.empty()) {
      folder = ProfileFolder(plain, own);
    } else if (gIndex != 0 && !UserFolderName(0).empty()) {
      // The cached index changes too, so CurrentProfileIndex then reports 0.
      gIndex = 0;
      folder = ProfileFolder(UsersFolder() + "User0", UserFolderName(0));
    } else {
      folder = full;
      ForceFolder(folder);
    }
  } else if (ProfileFolderExists(full)) {
    folder = full;
  } else {
    folder = RenameFileText(*platform::FindPathNoCase(plain), full) ? full : plain;
  }
  return folder + "/Settings/";
}

int CurrentProfileIndex() { return gIndex; }

void ResetCurrentProfile() {
  gIndex = -1;
  gName.clear();
}
