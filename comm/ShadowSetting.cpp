/*
 * Keeps a copy of a device's setting on disk and merges from it the channel data that the copy
 * holds in addition. ShadowSettingWrite stores the copy in the data folder, if there is one, and
 * in the system folder. ShadowSettingRead picks one of the copies, parses its channels into a
 * scratch setting and takes over data channel by channel where type and name agree. The merge
 * counter and the last file name are shared with other code, the first as an atomic, the second
 * behind a mutex.
 */
#include "comm/ShadowSetting.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>

#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "comm/CommEvents.h"
#include "comm/LoggerDataSource.h"
#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "settings/ChannelValues.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"

namespace {

// A counter and not a flag, so that the end of one merge does not hide another that is still
// running.
std::atomic<int> g_mergeDepth{0};

// Counts down on every way out of the scope, including an early return or an exception.
struct MergeMark {
  MergeMark() { ++g_mergeDepth; }
  ~MergeMark() { --g_mergeDepth; }
};

// With the error code a path that cannot be queried counts as missing instead of throwing. A
// folder of that name does not count either.
bool ShadowSettingExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

void WriteShadowCopy(TLoggerDataSource& Source, TSetting& Setting, const std::string& folder,
                     const std::string& path) {
  ForceFolder(folder);
  // Runs before the write, so that the previous copy is what gets rotated.
  RotateBackups(path);
  if (Source.WriteSettingToFile(Setting, path)) ProtWrite("Shadow setting written to " + path);
}

}  // namespace

bool ShadowMergeActive() { return g_mergeDepth.load() > 0; }

TShadowPaths CurrentShadowPaths() {
  TShadowPaths p;
  // Without the translator all folders stay empty; ShadowSettingWrite takes the empty system
  // folder as the sign to give up.
  if (!Translator) return p;
  p.DataFolderMissing = DataDirMissing.load();
  p.SystemLddFolder = AddBackslash(Translator->SystemPath() + "LddFiles");
  if (!p.DataFolderMissing) {
    p.LddFolder = AddBackslash(Translator->LDDPath());
    const std::string sub = platform::PathFromText(GetShadowSettingSubDir());
    p.SubFolder = sub.empty() ? p.LddFolder : AddBackslash(p.LddFolder + sub);
  }
  return p;
}

namespace {
std::mutex g_lastShadowMutex;
std::string g_lastShadowFileName;
}  // namespace

std::string LastShadowFileName() {
  std::lock_guard lock(g_lastShadowMutex);
  return g_lastShadowFileName;
}

void SetLastShadowFileName(const std::string& Path) {
  std::lock_guard lock(g_lastShadowMutex);
  g_lastShadowFileName = Path;
}

std::string ShadowFileNameOf(const TSetting& Setting) {
  // The identifier is hex digits and "h"; the component rule keeps it so.
  return platform::MakePathComponent(LoggerIdText(Setting) + ".LDD").value_or("_.LDD");
}

void ShadowSettingWrite(TLoggerDataSource& Source, TSetting& Setting) {
  const TShadowPaths paths = CurrentShadowPaths();
  if (paths.SystemLddFolder.empty()) {
    ProtWarning("No folders known: shadow setting not written");
    return;
  }
  const std::string name = ShadowFileNameOf(Setting);
  if (!paths.DataFolderMissing) {
    const std::string path = paths.SubFolder + name;
    Setting.ShadowFileName = path;
    SetLastShadowFileName(path);
    PostCommEvent(kMsgCommEvent, 8010, 1);
    WriteShadowCopy(Source, Setting, paths.SubFolder, path);
    PostCommEvent(kMsgCommEvent, 8011, 0);
  }
  const std::string second = paths.SystemLddFolder + name;
  // With a data folder the setting keeps the path of the copy there; the system copy is named only
  // when it is the only one.
  if (paths.DataFolderMissing) Setting.ShadowFileName = second;
  WriteShadowCopy(Source, Setting, paths.SystemLddFolder, second);
}

void ShadowSettingRead(TLoggerDataSource& Source, TSetting& Setting) {
  ProtWrite("Reading shadow setting:");
  const TShadowPaths paths = CurrentShadowPaths();
  const std::string name = ShadowFileNameOf(Setting);
  const std::string systemCopy = paths.SystemLddFolder.empty() ? std::string() : paths.SystemLddFolder + name;
  std::string path;
  if (!paths.DataFolderMissing) {
    path = paths.SubFolder + name;
    // A copy missing from the subfolder is looked for in the LDD folder itself.
    if (!ShadowSettingExists(path)) path = paths.LddFolder + name;
    ProtWrite("Trying to read shadow setting from data directory");
  } else {
    ProtWrite("Trying to read shadow setting from system directory, since data directory is not available.");
    path = systemCopy;
  }
  // Lives until the function returns, so ShadowMergeActive is also true during both SettingToText
  // calls.
  MergeMark active;
  SetLastShadowFileName(path);
  PostCommEvent(kMsgCommEvent, 8010, 0);

  if (!ShadowSettingExists(path)) {
    path = systemCopy;
  } else if (!systemCopy.empty() && ShadowSettingExists(systemCopy) && path != systemCopy) {
    std::error_code e1, e2;
    const auto t1 = std::filesystem::last_write_time(path, e1);
    const auto t2 = std::filesystem::last_write_time(systemCopy, e2);
    // "Later" as the design's file times knew it (two-second steps): the
    // copy written right after the data folder's one is not newer.
    if (!e1 && !e2 && t2 > t1 + std::chrono::seconds(2)) {
      path = systemCopy;
      ProtWrite("Using " + path + " for shadowsetting since the file is newer than the one in the data directory!");
    }
  }
  ProtWrite("Filename of shadow setting: " + path);
  std::string bytes;
  if (path.empty() || !ShadowSettingExists(path) || !platform::ReadWholeFile(path, bytes)) {
    ProtWrite("Shadow setting file not found!");
    Setting.ShadowFileName = "No shadow setting found!";
    PostCommEvent(kMsgCommEvent, 8011, 0);
    return;
  }
  Setting.ShadowFileName = path;
  std::vector<std::string> fileLines = SplitSettingLines(bytes);
  RemoveOpModeLine(fileLines);
  Source.SettingToText(Setting, Setting.SettingAsText, true);

  TSettingTextContext ctx;
  ctx.ShadowMergeActive = true;
  TSetting shadow;
  // Only the channels are parsed from the file; the logger part of the scratch setting comes from
  // the device.
  shadow.LoggerSetting = Setting.LoggerSetting;
  T_Channels& scratch = shadow.ChannelSetting.emplace();
  ReadChannelSettingText(fileLines, scratch, ctx);
  RestoreLongChannelNames(Setting, fileLines);
  RestoreSensorTexts(Setting, fileLines);

  const std::string logger = Setting.LoggerSetting.Name;
  T_Channels* channels = Setting.ChannelSetting.get();
  const int deviceCount = channels ? channels->Count() : 0;
  const bool sameCount = deviceCount == scratch.Count();
  if (!sameCount)
    ProtWarning("Shadow setting of " + logger + " does not fit to current setting! Number of channels changed!");
  // With 10 channels in the device and 8 in the file, the first 8 are still examined, each on its
  // own, so one mismatch does not stop the others.
  for (int i = 0; i < std::min(deviceCount, scratch.Count()); ++i) {
    TLoggerChannel& dev = channels->GetObject(i)->Data;
    const TLoggerChannel& sh = scratch.GetObject(i)->Data;
    if (dev.Status.Typ != sh.Status.Typ) {
      ProtWarning("Shadow setting of " + logger + " does not fit to current setting! Channel type different!");
    } else if (dev.Name.Name != sh.Name.Name) {
      ProtWarning("Shadow setting of " + logger +
                  " does not fit to current setting! Channel name different! Channel in device: " +
                  dev.Name.Name.str() + " in shadow setting: " + sh.Name.Name.str());
    } else {
      // Only these two parts are taken over by the loop; a channel that does not match keeps its
      // own.
      dev.User = sh.User;
      dev.Diverse = sh.Diverse;
    }
  }
  // The shadow's user part must not bring its own byte offsets along.
  if (channels) channels->UpdateRaPositions();
  // Built again so that the text contains the merged channel data.
  Source.SettingToText(Setting, Setting.SettingAsText, true);
  // Needs the same number of channels on both sides, so it is skipped after a count mismatch.
  if (sameCount && channels) RecalcWarnLimits(shadow, Setting);
  PostCommEvent(kMsgCommEvent, 8011, 0);
}
