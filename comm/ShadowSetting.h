#pragma once
// The shadow setting: the device does not store everything the PC keeps
// about a channel, so the PC keeps a copy of the last written setting, named
// after the device (LoggerIdText + ".LDD"), in the data folder's LDD folder
// and a second copy below the system folder. A write stores it; a read
// merges the channel groups User and Diverse, the long names and the sensor
// texts back into what the device sent.
#include <string>

#include "settings/Setting.h"

class TLoggerDataSource;

// Where the shadow files go.
struct TShadowPaths {
  bool DataFolderMissing = true;
  std::string LddFolder;        // LDDPath (with "/")
  std::string SubFolder;        // LddFolder + [Special] ShadowSettingSubDir (with "/")
  std::string SystemLddFolder;  // SystemPath + "LddFiles/"
};
// From the translator's folders and the program settings; without a
// translator there are no folders (both empty, data folder missing).
TShadowPaths CurrentShadowPaths();

// The shadow file's name: LoggerIdText + ".LDD" as one path component.
std::string ShadowFileNameOf(const TSetting& Setting);

// The shadow file being read or written, set before event 8010 is posted
// (the window shows it in the status window); safe from any thread.
std::string LastShadowFileName();
void SetLastShadowFileName(const std::string& Path);

// Before every complete write: stores the setting as the shadow file (with
// numbered backups) and as the copy below the system folder.
void ShadowSettingWrite(TLoggerDataSource& Source, TSetting& Setting);
// After a read: merges the stored shadow setting into the setting.
void ShadowSettingRead(TLoggerDataSource& Source, TSetting& Setting);

// While a shadow merge runs (the channel editor tests it).
bool ShadowMergeActive();
