/*
 * Finds the version file of the program and reads from it the address and folders for downloads,
 * with a built-in value for each missing entry. VersionIniPath only gives the path; the readers
 * work on an ini object that the caller supplies.
 */
#include "fetchora/VersionFolder.h"

#include "platform/PathNames.h"
#include "settings/TextHelpers.h"

const char kDefaultInternetPath[] = "https://updates.zorq-brevik.com/Downloads/SoftwareUpdates/";
const char kDefaultVersionFolder[] = "2017";
const char kEditionVersionFolder[] = "Kestrel_2017";

namespace {
std::string VersionUpper(const std::string& text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}
}  // namespace

std::string VersionIniPath(const std::string& appPath, bool* develop) {
  if (auto found = platform::FindPathNoCase(appPath + "Version_Develop.Ini")) {
    if (develop) *develop = true;
    return *found;
  }
  if (develop) *develop = false;
  return platform::ResolvePathNoCase(appPath + "Version.Ini");
}

std::string GetInternetPath(const TCustomIniFile& ini) {
  return ini.ReadString("Update", "InternetPath", kDefaultInternetPath);
}

std::string GetVersionFolder(const TCustomIniFile& ini, const std::string& programPath) {
  std::string folder = kDefaultVersionFolder;
  if (VersionUpper(programPath).find("KESTRELX2") != std::string::npos) folder = kEditionVersionFolder;
  // Each result is the default of the next read, so the later entry wins: Path "A" with Subfolder
  // "B" gives "B", Path alone gives "A".
  const std::string versionPath = ini.ReadString("Version", "Path", folder);
  folder = ini.ReadString("Update", "Subfolder", versionPath);
  // The existence test is needed because the read above returns versionPath both for a missing
  // entry and for one with that same text.
  if (!ini.ValueExists("Update", "SubFolder") && VersionUpper(versionPath) == "VORNEXQUILT") folder = "Q-Bag_10";
  return folder;
}

std::string GetLatestTelvanoFolder(const TCustomIniFile& ini) {
  return ini.ReadString("Update", "LatestTelvano", "LatestTelvano");
}

bool IsHttpsAddress(const std::string& address) { return VersionUpper(address).rfind("HTTPS://", 0) == 0; }
