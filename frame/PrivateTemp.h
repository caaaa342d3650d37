// The program's own folder for temporary files: decoded setting files, the
// text of a setting being edited, downloads when no temporary folder is set.
// Such files can hold a dealer's setting or a device's recorded memory, so
// the folder is the account's own and no one else may read it.
#pragma once

#include <string>

// The data folder + "Temp/", mode 0700, checked on every call; empty (with a
// log line) when it cannot be made or is not a folder this account owns.
std::string PrivateTempFolder();

// A fresh, empty, owner-only file in Folder named Stem + an unpredictable
// middle + Extension; empty when Folder is empty or no file could be made.
std::string MakePrivateTempFile(const std::string& Folder, const std::string& Stem, const std::string& Extension);
