#include "frame/PrivateTemp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "settings/FileHelpers.h"
#include "settings/LogClient.h"

std::string PrivateTempFolder() {
  const std::string folder = GetDataFolder() + "Temp/";
  const std::string bare = folder.substr(0, folder.size() - 1);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  struct stat st {};
  // lstat of the name without its slash: a link planted in the folder's
  // place is refused, not followed (a trailing slash would follow it).
  if (::lstat(bare.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    ProtError("The temporary folder " + folder + " is not the user's own folder");
    return {};
  }
  if ((st.st_mode & 0777) != 0700 && ::chmod(bare.c_str(), 0700) != 0) {
    ProtError("The temporary folder " + folder + " cannot be made private");
    return {};
  }
  return folder;
}

std::string MakePrivateTempFile(const std::string& Folder, const std::string& Stem, const std::string& Extension) {
  if (Folder.empty()) return {};
  std::string name = Folder + Stem + "_XXXXXX" + Extension;
  const int fd = ::mkstemps(name.data(), static_cast<int>(Extension.size()));
  if (fd < 0) return {};
  ::fchmod(fd, 0600);
  ::close(fd);
  return name;
}
