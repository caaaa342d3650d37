/*
 * Builds the path of a logger's permanent sheet, finds it on disk and keeps one in place under the
 * logger's current name. The check compares the name in the settings text with the current name,
 * then copies a sheet, asks the installed chooser or leaves things alone. The chooser and the
 * identifier of the last cancelled question share one mutex, which is not held while the chooser
 * runs.
 */
#include "comm/PermanentFile.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "comm/BasicLogger.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/MyMemIniFile.h"
#include "settings/TextTrim.h"

namespace {
std::mutex gPermanentFileMutex;
// Shared ownership lets a running check keep its chooser alive while another is installed.
std::shared_ptr<TChoosePermanentFile> g_chooser;
std::string g_cancelledIdentifier;

bool Exists(const std::string& path) {
  // With an error code, a path that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The name the logger had in its last settings text (field 1 of key 1 of
// section "200"); the current name when there is none.
std::string NameInSettingText(const TBasicLogger& logger) {
  TMyMemIniFile ini("", false);
  ini.SetStrings(logger.Setting.SettingAsText);
  const std::string value = ini.ReadString("200", "1", logger.LoggerName());
  // "Tank 1,5" gives "Tank 1"; without a comma the whole value is kept.
  return Trim(value.substr(0, value.find(',')));
}

bool Copy(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) ProtError("Could not copy " + from + " to " + to + ": " + ec.message());
  return !ec;
}
}  // namespace

std::string PermanentFileName(const std::string& LoggerName) {
  // Never one of "", "." or "..": the prefix and extension see to that.
  return platform::MakePathComponent("P_" + LoggerName + ".HED").value_or("P_.HED");
}

std::string PermanentFileFolder() {
  const std::string data = Translator ? Translator->DataPath() : std::string();
  return data.empty() ? GetDataFolder() : data;
}

std::string PermanentFilePath(const std::string& LoggerName) {
  // The folder is joined as it stands, so it must end with a separator.
  return PermanentFileFolder() + platform::PathFromText(PermanentFileName(LoggerName));
}

std::optional<std::string> FindPermanentFile(const std::string& LoggerName) {
  const auto found = platform::FindPathNoCase(PermanentFilePath(LoggerName));
  if (!found || !Exists(*found)) return std::nullopt;
  return found;
}

void SetChoosePermanentFile(TChoosePermanentFile chooser) {
  std::lock_guard lock(gPermanentFileMutex);
  g_chooser = chooser ? std::make_shared<TChoosePermanentFile>(std::move(chooser)) : nullptr;
}

TChoosePermanentFile CurrentChoosePermanentFile() {
  std::lock_guard lock(gPermanentFileMutex);
  return g_chooser ? *g_chooser : TChoosePermanentFile();
}

void ForgetCancelledPermanentFile() {
  std::lock_guard lock(gPermanentFileMutex);
  g_cancelledIdentifier.clear();
}

void CheckPermanentFile(TBasicLogger* logger) {
  if (!logger || !logger->fLDataSource) return;
  if (logger->fLDataSource->ClassName() == "TLDataSourceFile" || DataDirMissing.load()) return;
  const std::string nameInText = NameInSettingText(*logger);
  const std::string current = logger->LoggerName();
  const bool changed = !platform::Cp1252EqualNoCase(nameInText, current);
  // Both sheets as they lie on disk, whatever the letter case of their names.
  const std::optional<std::string> a = FindPermanentFile(nameInText);
  const std::optional<std::string> foundB = FindPermanentFile(current);
  // Without a sheet under the current name, b is the path where the copy will create one.
  const std::string b = foundB.value_or(PermanentFilePath(current));
  // Asks when both names have a sheet, or when the name in the settings text has none. After a
  // rename from A to B with only P_A.HED on disk there is nothing to ask: the last branch copies
  // it to P_B.HED.
  bool ask = (changed && a && foundB) || !a;
  std::shared_ptr<TChoosePermanentFile> chooser;
  {
    std::lock_guard lock(gPermanentFileMutex);
    // Only the last cancelled identifier is kept, so a cancel for a second logger lets the first
    // be asked again.
    if (ask && !g_cancelledIdentifier.empty() && logger->Identifier() == g_cancelledIdentifier) {
      ProtWrite("No question for permanent file, since it was canceled before!");
      ask = false;
    }
    chooser = g_chooser;
  }
  if (GetAskNoPermanentFileQuestion()) ask = false;
  if (ask) {
    std::string chosen;
    // With no chooser installed this counts as a cancel, and the identifier is remembered.
    if (chooser && (*chooser)(nameInText, current, chosen)) {
      const std::string name = platform::PathFromText(chosen);
      const std::string chosenPath =
          std::filesystem::path(name).is_absolute() ? name : PermanentFileFolder() + name;
      // Choosing the sheet already in place needs no copy.
      if (!platform::Cp1252EqualNoCase(chosenPath, b)) Copy(chosenPath, b);
    } else {
      std::lock_guard lock(gPermanentFileMutex);
      g_cancelledIdentifier = logger->Identifier();
    }
  } else if (a && !platform::Cp1252EqualNoCase(*a, b)) {
    Copy(*a, b);
  }
}
