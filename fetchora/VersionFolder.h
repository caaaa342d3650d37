#pragma once
// Where updates are looked for: the base address and the version folder,
// read from "Version.Ini" (or "Version_Develop.Ini") of the program folder.
#include <string>

#include "settings/CustomIniFile.h"

// The built-in base address of all update downloads.
extern const char kDefaultInternetPath[];
// The version folder when nothing else says otherwise, and the edition's.
extern const char kDefaultVersionFolder[];
extern const char kEditionVersionFolder[];

// The version file of the program folder: "Version_Develop.Ini" when it
// exists (any letter case; `develop` set), otherwise "Version.Ini".
std::string VersionIniPath(const std::string& appPath, bool* develop);

// [Update] InternetPath.
std::string GetInternetPath(const TCustomIniFile& versionIni);
// "2017" ("Kestrel_2017" when the program's path contains "KESTRELX2"),
// overridden by [Version] Path and that by [Update] Subfolder; "Q-Bag_10"
// when [Version] Path is "VORNEXQUILT" and [Update] has no "SubFolder".
std::string GetVersionFolder(const TCustomIniFile& versionIni, const std::string& programPath);
// [Update] LatestTelvano, default "LatestTelvano".
std::string GetLatestTelvanoFolder(const TCustomIniFile& versionIni);

// The address begins with "https://" (letter case ignored).
bool IsHttpsAddress(const std::string& address);
