#pragma once
// One file an update offers, as the update description lists it.
#include <cstdint>
#include <string>
#include <vector>

struct TUpdateInfo {
  bool uiDownload = false;            // selected for installation
  bool uiNeeded = false;              // first decision at parse time; decides whether the user may change it
  std::string uiFileName;             // section name = installed file name
  std::string uiFolder;               // Folder as written
  std::string uiCurrentVersion;       // "Unknown" when unreadable, "N/A" when not installed
  std::string uiInternetVersion;
  std::string uiLocation;
  std::string uiComment;
  std::string uiCurrentDateStr;       // dd.mm.yyyy, "01.01.1900" when there is none
  std::string uiInternetDateStr;
  bool uiLocalAvailable = false;
  bool uiOptional = false;
  bool uiUpdateOnlyExisting = false;
  std::int32_t uiFileSize = 0;        // 0: no size test
  std::string uiSha256;               // expected content hash (hex), "" when not given
  // Where the file is installed (checked to lie inside the installation).
  std::string uiLocalPath;
  std::string uiBaseName;             // placeholder of its folder ("" for the program folder)
  std::string uiRelativePath;         // path below that base
};

using TUpdateList = std::vector<TUpdateInfo>;
