/*
 * Turns a name template into a measurement folder and the folder for its raw banks. The stored or
 * typed template first has its fields expanded, which leaves the '#' field standing; the number
 * search then splits that field off, finds a free number and creates the folders. For an
 * interrupted download the same entry point returns the stored paths instead and creates nothing.
 * The question hook is the only state kept here, guarded by a mutex; settings and translator are
 * looked up again at each call.
 */
#include "recorded/MeasurementFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "comm/BasicLogger.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/PrivateTemp.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "platform/LocalClock.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "recorded/Zerteiler.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace fs = std::filesystem;

namespace {

// Guards askMasterName, which is set and copied only under this lock.
std::mutex measurementFoldersHookLock;
TAskMasterNameFunction askMasterName;

std::string FolderUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string FolderText(int n) { return SettingsServices().TranslatorText(n); }

std::string MeasurementFoldersAsFolder(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// The size check keeps a lone "/" intact, so the root does not turn into an empty path.
std::string FolderWithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

std::string FolderFilePart(const std::string& path) {
  const std::string p = FolderWithoutTrailingSlash(path);
  const std::size_t k = p.find_last_of("/\\");
  return k == std::string::npos ? p : p.substr(k + 1);
}

// A leading dot does not start an extension: ".MES" stays whole, "ROAD07.MES" gives "ROAD07".
std::string FolderWithoutExtension(const std::string& name) {
  const std::size_t k = name.rfind('.');
  return k == std::string::npos || k == 0 ? name : name.substr(0, k);
}

std::string MeasurementFoldersIniString(const std::string& section, const std::string& key, const std::string& def) {
  if (ParamHandler && ParamHandler->IniFile) return ParamHandler->IniFile->ReadString(section, key, def);
  return def;
}

std::string EventFolder() { return Translator ? MeasurementFoldersAsFolder(Translator->EventPath()) : std::string(); }

// Pads with zeros but never cuts: at width 2, 7 gives "07" and 100 gives "100".
std::string Padded(int number, int width) {
  std::string digits = std::to_string(number);
  while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), '0');
  return digits;
}

// The number field of a template: the first "##" and the '#' that follow.
struct NumberField {
  std::string Prefix, Suffix;
  int Width = 2;
  bool Explicit = false;
};

// A template without "##" gets one appended, so there is always a place for the number; Explicit
// remembers which case it was. "ROAD###X" gives prefix "ROAD", width 3, suffix "X"; "ROAD" gives
// width 2 and an empty suffix.
NumberField SplitTemplate(std::string t) {
  NumberField f;
  f.Explicit = t.find("##") != std::string::npos;
  if (!f.Explicit) t += "##";
  const std::size_t at = t.find("##");
  std::size_t end = at;
  while (end < t.size() && t[end] == '#') ++end;
  f.Prefix = t.substr(0, at);
  f.Suffix = t.substr(end);
  f.Width = static_cast<int>(end - at);
  return f;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && FolderUpper(s.substr(0, prefix.size())) == FolderUpper(prefix);
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && FolderUpper(s.substr(s.size() - suffix.size())) == FolderUpper(suffix);
}

// A directory of the folder whose name starts with Start and ends with ".MES"
// (any case): the measurement number is taken.
bool MeasurementFolderExists(const std::string& folder, const std::string& start) {
  // A folder that cannot be opened yields an empty loop, so the number counts as free.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
    const std::string name = e.path().filename().string();
    // Whatever stands between the start and ".MES" is ignored: for "ROAD07" the folder
    // "Road07X.mes" counts too, so a number is not used again with another suffix.
    if (StartsWithNoCase(name, start) && EndsWithNoCase(name, ".MES") && e.is_directory(ec)) return true;
  }
  return false;
}

// Exclusive bound that ends the number search when no number is free.
constexpr int kLastMeasurementNumber = 1000000;

bool DigitsOnly(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// In a temporary download the raw folder is shared: only this download's
// own base is removed, never the other files there.
void ClearRawFolder(const std::string& rawPath, const std::string& ownBase, bool temp) {
  std::error_code ec;
  // Collected first and removed after the loop, because it is unspecified whether a running
  // directory iteration still shows entries removed meanwhile.
  std::vector<fs::path> doomed;
  for (const auto& e : fs::directory_iterator(rawPath, ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.' || e.is_directory(ec)) continue;
    // The dot closes the base: for "05ROAD" the file "05ROAD.001" goes, "05ROAD2.001" stays.
    if (temp && !StartsWithNoCase(name, ownBase + ".")) continue;
    doomed.push_back(e.path());
  }
  for (const fs::path& p : doomed) fs::remove(p, ec);
}

}  // namespace

void SetAskMasterNameFunction(TAskMasterNameFunction fn) {
  std::lock_guard<std::mutex> l(measurementFoldersHookLock);
  askMasterName = std::move(fn);
}

// Returns a copy, so the caller can run it without holding the lock.
TAskMasterNameFunction CurrentAskMasterNameFunction() {
  std::lock_guard<std::mutex> l(measurementFoldersHookLock);
  return askMasterName;
}

// Each date or time field is replaced at its first occurrence only, in upper or lower case. On 5
// March at 14:07 "DATE-" gives "0305-" and "TIME-" gives "1407-": four characters are replaced and
// the hyphen stays.
std::string ExpandMeasurementTemplate(const std::string& Template, const std::string& LoggerName,
                                      const std::string& SerialHex, std::chrono::local_seconds Now) {
  using namespace std::chrono;
  const local_days day = floor<days>(Now);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> tod{Now - day};
  auto two = [](unsigned v) { return Padded(static_cast<int>(v), 2); };
  std::string t = Template;
  // Has to come before "DATE-", which would otherwise match inside "LONGDATE-".
  std::size_t k = FolderUpper(t).find("LONGDATE");
  if (k != std::string::npos)
    t.replace(k, 8, std::to_string(static_cast<int>(ymd.year())) + two(unsigned(ymd.month())) + two(unsigned(ymd.day())));
  k = FolderUpper(t).find("DATE-");
  if (k != std::string::npos) t.replace(k, 4, two(unsigned(ymd.month())) + two(unsigned(ymd.day())));
  k = FolderUpper(t).find("TIME-");
  if (k != std::string::npos)
    t.replace(k, 4, two(static_cast<unsigned>(tod.hours().count())) + two(static_cast<unsigned>(tod.minutes().count())));

  // The k-th placeholder takes the k-th of the last U characters.
  auto fill = [&t](char mark, std::string source) {
    const auto u = static_cast<std::size_t>(std::count(t.begin(), t.end(), mark));
    if (u == 0) return;
    // A short source is padded with blanks on the right, which the final filter drops again.
    // "R___" becomes "RER7" with "LOGGER7" and "RAB" with "AB".
    if (source.size() < u) source.append(u - source.size(), ' ');
    std::size_t from = source.size() - u;
    for (char& c : t)
      if (c == mark) c = source[from++];
  };
  fill('_', LoggerName);
  fill('*', SerialHex);

  // The filter runs last so that it also covers characters brought in by the logger name: no dot
  // or path separator gets through. '#' passes because the number is filled in later.
  std::string out;
  for (char c : t) {
    // The comparisons with codes above 0x7F need the unsigned value, as plain char may be signed.
    const auto b = static_cast<unsigned char>(c);
    const bool allowed = c == '#' || c == '+' || c == '-' || c == '_' || (c >= '0' && c <= '9') ||
                         (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || b == 0xC4 || b == 0xD6 || b == 0xDC ||
                         b == 0xE4 || b == 0xF6 || b == 0xFC;
    if (allowed) out += c;
  }
  return out;
}

bool GetMeasurementName(const std::string& LoggerName, const std::string& SerialHex, std::string& Name) {
  Name.clear();
  std::string t = Translator && Translator->IniFile ? Translator->IniFile->ReadString("Start", "Mastername", "") : "";
  if (t.empty()) {
    TAskMasterNameFunction fn;
    {
      // Only the copy is made under the lock; a hook that itself reads or sets the function would
      // deadlock if it were called with the mutex held.
      std::lock_guard<std::mutex> l(measurementFoldersHookLock);
      fn = askMasterName;
    }
    std::string answer;
    if (!fn || !fn(FolderText(1009002), FolderText(1009003), answer)) return false;
    // Stored unexpanded, so that date, time and logger fields are filled anew for each
    // measurement.
    if (Translator && Translator->IniFile) Translator->IniFile->WriteString("Start", "Mastername", answer);
    t = answer;
    // The empty answer was stored as it is, so the next call asks again; this time the last seven
    // characters of the logger name serve as the name.
    if (t.empty()) t = "_______";
  }
  Name = ExpandMeasurementTemplate(t, LoggerName, SerialHex, platform::LocalNow());
  return true;
}

// Mode "NO", the default, uses the measurement folder itself and "TEMP" the temporary folder
// directly. Any other value gives each number its own folder: "ROAD##" and 7 make "ROAD07.DL/"
// below the temporary folder.
std::string GetRawDataPath(const std::string& Template, const std::string& MesPath, int Number) {
  const std::string mode = FolderUpper(MeasurementFoldersIniString("COM", "LocalDownload", "NO"));
  const std::string temp = Translator ? Translator->TempPath() : std::string();
  if (mode == "NO") return MeasurementFoldersAsFolder(MesPath);
  // Without a temporary folder of its own the download keeps its banks in the
  // measurement folder rather than in a folder others can read or plant.
  const std::string base = temp.empty() ? PrivateTempFolder() : MeasurementFoldersAsFolder(temp);
  if (base.empty()) return MeasurementFoldersAsFolder(MesPath);
  if (mode == "TEMP") return base;
  const NumberField f = SplitTemplate(Template);
  return base + f.Prefix + Padded(Number, f.Width) + f.Suffix + ".DL/";
}

bool RawFolderIsFree(const std::string& Path) {
  std::error_code ec;
  const fs::path dir(FolderWithoutTrailingSlash(Path));
  if (!fs::is_directory(dir, ec) || FolderUpper(dir.extension().string()) != ".DL") return true;
  const auto now = fs::file_time_type::clock::now();
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (FolderUpper(e.path().extension().string()) != ".000") continue;
    const auto age = now - e.last_write_time(ec);
    // A file whose time cannot be read does not block the folder.
    if (ec) continue;
    // Three days are 259200 seconds. One young file is enough to refuse, and a time stamp in the
    // future gives a negative age, which counts as young too.
    if (std::chrono::duration<double>(age).count() < 3.0 * 86400.0) return false;
  }
  return true;
}

// A number must be free both as measurement folder and as raw folder. For a new download the
// output strings are set only once the measurement folder exists; MesPath then has no trailing
// slash, RawPath has one.
bool PrepareMeasurementFolders(TBasicLogger& Logger, bool Continue, const std::string& Template, std::string& RawPath,
                               std::string& MesName, std::string& MesPath) {
  const std::uint32_t serial = static_cast<std::uint32_t>(Logger.Setting.LoggerSetting.Version.SerienNr);
  if (Continue) {
    MesPath = FolderWithoutTrailingSlash(GetDownloadBreakPathMes(serial));
    MesName = FolderWithoutExtension(FolderFilePart(MesPath));
    RawPath = MeasurementFoldersAsFolder(GetDownloadBreakPathDL(serial));
    return true;
  }
  const std::string event = EventFolder();
  const NumberField f = SplitTemplate(Template);
  int number = 0;
  // With a written number field the search starts behind the highest number in use: after ROAD03
  // and ROAD07 it tries 8 and leaves the gap. Without one it starts at 1 and takes the first free
  // number.
  if (f.Explicit) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(event.empty() ? "." : event, ec)) {
      const std::string name = e.path().filename().string();
      if (!e.is_directory(ec) || !StartsWithNoCase(name, f.Prefix)) continue;
      // Reads at most as many characters as the field is wide: "ROAD07X" counts as 7, "ROADTEST"
      // is left out.
      const std::string digits = name.substr(f.Prefix.size(), static_cast<std::size_t>(f.Width));
      if (DigitsOnly(digits)) number = std::max(number, std::stoi(digits));
    }
  }
  // Past the last number of the field's width the number takes a digit
  // more (ROAD99, ROAD100): the measurements go on.
  for (++number; number < kLastMeasurementNumber; ++number) {
    const std::string padded = Padded(number, f.Width);
    if (MeasurementFolderExists(event, f.Prefix + padded)) continue;
    // Only the folder's own name is upper case: the event folder is a path
    // of this file system and keeps its spelling.
    std::string folder = event + FolderUpper(f.Prefix + padded + f.Suffix + ".MES");
    const std::string raw = GetRawDataPath(Template, folder, number);
    if (!RawFolderIsFree(raw)) continue;
    std::error_code ec;
    // Returns false for a directory that already exists as well, so a folder that appeared since
    // the check above ends in the error message instead of being shared.
    if (!fs::create_directory(folder, ec) || ec) {
      ProtError("Unable to create " + LogPath(folder));
      ShowMessageHidingStatus(FolderText(2000001) + " " + platform::PathToText(folder));
      return false;
    }
    SetFileHidden(folder, true);
    ProtWrite("Path for measurement: " + LogPath(folder));
    MesPath = folder;
    MesName = FolderWithoutExtension(FolderFilePart(folder));
    RawPath = MeasurementFoldersAsFolder(GetRawDataPath(Template, folder, number));
    fs::create_directories(RawPath, ec);
    ProtWrite("Path for RAW-data: " + LogPath(RawPath));
    const bool temp = FolderUpper(MeasurementFoldersIniString("COM", "LocalDownload", "NO")) == "TEMP";
    std::string own = GetMainFileName(Logger, "");
    // A reused ".DL" folder or the temporary folder can still hold bank files of this base, which
    // FirstMissingBankFile would count as present.
    ClearRawFolder(RawPath, own, temp);
    return true;
  }
  ProtError("No free measurement number for " + Template);
  ShowMessageHidingStatus(FolderText(2000001) + " " + platform::PathToText(event) + f.Prefix);
  return false;
}

// The question comes only when the stored value lies between 0 and AktBank: with AktBank 100 a
// stored 40 asks, 100 does not. A refusal and a value out of range both reset the stored break to
// 0.
void AskContinuePreviousDownload(TBasicLogger& Logger, int& Start, bool& Continue) {
  const std::uint32_t serial = static_cast<std::uint32_t>(Logger.Setting.LoggerSetting.Version.SerienNr);
  Start = GetDownloadBreak(serial);
  Continue = false;
  if (Start > 0 && Start < Logger.Setting.LoggerSetting.Memory.AktBank) {
    std::string raw, name, folder;
    // With Continue true this only looks up the stored paths, so a refusal leaves no new folder
    // behind.
    PrepareMeasurementFolders(Logger, true, "", raw, name, folder);
    const std::string question = FolderText(2500002) + ": " + Logger.LoggerName() + "\r\r" + platform::PathToText(folder);
    if (platform::Ui().AskYesNo(question, true)) {
      Continue = true;
      ProtWrite("Continuing previous download!");
      ProtWrite("Path for raw data: " + LogPath(raw));
      ProtWrite("Path for measurement: " + LogPath(folder));
      const std::string ixr = MeasurementFoldersAsFolder(folder) + name + ".IXR";
      std::error_code ec;
      // A missing lap file is no error; the line is logged only when one was really deleted.
      if (fs::remove(ixr, ec)) ProtWrite("Laptime file " + LogPath(folder) + " deleted!");
      return;
    }
  }
  SetDownloadBreak(serial, 0);
  Start = 0;
}

std::string GetMainFileName(TBasicLogger& Logger, const std::string& RawPath) {
  char address[8];
  // The mask keeps one byte, so the text is exactly two digits: 0x1A5 gives "A5".
  std::snprintf(address, sizeof address, "%02X", static_cast<unsigned>(Logger.LoggerAdresse() & 0xFF));
  return (RawPath.empty() ? std::string() : MeasurementFoldersAsFolder(RawPath)) + address + SanitizeFileName(Logger.LoggerName());
}

// Stops at the first gap: with banks 0, 1 and 3 present it returns 2. 20001 means that no number
// in the range is missing.
int FirstMissingBankFile(const std::string& MainFileName) {
  std::error_code ec;
  for (int i = 0; i <= 20000; ++i)
    if (!fs::exists(MainFileName + BankExtension(i), ec)) return i;
  return 20001;
}

std::string SerialHex(TBasicLogger& Logger) {
  char text[16];
  // The unsigned 32-bit value keeps the text at eight digits: 4660 gives "00001234".
  std::snprintf(text, sizeof text, "%08X", static_cast<std::uint32_t>(Logger.Setting.LoggerSetting.Version.SerienNr));
  return text;
}
