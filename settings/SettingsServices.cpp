#include "settings/SettingsServices.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "platform/PathNames.h"

namespace fs = std::filesystem;

namespace {

TSettingsServices& DefaultServices() {
  static TSettingsServices services;
  return services;
}

std::atomic<TSettingsServices*> installed{nullptr};

// Depth-first below folder; symbolic links to folders are not followed, so
// a loop cannot trap the search.
bool FindBelow(const fs::path& folder, const fs::path& name, fs::path& found) {
  std::error_code ec;
  const fs::path candidate = folder / name;
  if (fs::is_regular_file(candidate, ec)) {
    found = candidate;
    return true;
  }
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& entry = *it;
    if (entry.is_symlink(ec) || !entry.is_directory(ec)) continue;
    if (entry.path().filename().string().starts_with(".")) continue;
    if (FindBelow(entry.path(), name, found)) return true;
  }
  return false;
}

}  // namespace

bool TSettingsServices::FindFileInTree(const std::string& Folder, std::string& FileName) {
  if (Folder.empty() || FileName.empty()) return false;
  const fs::path name(platform::NativePath(FileName));
  if (name.has_parent_path()) return false;  // a plain file name only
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
