/*
 * Holds the one services object that the settings model calls, and supplies the default file
 * search. Callers reach the object through SettingsServices() on each use, so an installed
 * implementation takes effect at the next call. Only a pointer is stored: the installer keeps
 * ownership and must put back nullptr before its object dies. The search takes a bare file name
 * and replaces it with a full path only on success.
 */
#include "settings/SettingsServices.h"

#include <algorithm>
#include <atomic>
#include <vector>
#include <filesystem>
#include <system_error>

#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"

namespace fs = std::filesystem;

namespace {

TSettingsServices& DefaultServices() {
  static TSettingsServices services;
  return services;
}

std::atomic<TSettingsServices*> installed{nullptr};

bool SameNameNoCase(const std::string& a, const std::string& b) {
  return platform::Cp1252EqualNoCase(platform::PathToText(a), platform::PathToText(b));
}

// Depth-first below folder, names compared without regard to case; symbolic
// links to folders are not followed, so a loop cannot trap the search.
bool FindBelow(const fs::path& folder, const std::string& name, fs::path& found) {
  std::error_code ec;
  std::vector<fs::path> subfolders;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& entry = *it;
    const std::string entryName = entry.path().filename().string();
    // A failed type query just skips the entry: increment() overwrites ec before the loop tests it
    // again.
    if (entry.is_regular_file(ec) && SameNameNoCase(entryName, name)) {
      found = entry.path();
      return true;
    }
    if (!entry.is_symlink(ec) && entry.is_directory(ec) && !entryName.starts_with("."))
      subfolders.push_back(entry.path());
  }
  // Sorted because directory order is unspecified; with equal names in two subfolders, the first
  // folder in path order wins.
  std::sort(subfolders.begin(), subfolders.end());
  for (const auto& sub : subfolders)
    if (FindBelow(sub, name, found)) return true;
  return false;
}

}  // namespace

bool TSettingsServices::FindFileInTree(const std::string& Folder, std::string& FileName) {
  if (Folder.empty() || FileName.empty()) return false;
  const std::string name = platform::NativePath(FileName);
  if (name.find('/') != std::string::npos || name == "." || name == "..") return false;  // a plain file name only
  fs::path found;
  if (!FindBelow(fs::path(platform::NativePath(Folder)), name, found)) return false;
  FileName = found.string();
  return true;
}

TSettingsServices& SettingsServices() {
  TSettingsServices* s = installed.load();
  return s ? *s : DefaultServices();
}

void SetSettingsServices(TSettingsServices* Services) { installed.store(Services); }
