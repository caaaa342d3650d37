/*
 * Collects free functions that work on the program settings, on files and on messages to the user.
 * ParamHandler, Translator and FrameWidgets() may be null, and the code that uses them tests for
 * that and falls back or does nothing. State kept between calls lies in static variables: the
 * password grants, the group names, the FixDef.ini result and the telemetry log streams, the last
 * guarded by a mutex. The group names are read on first use, while the telemetry log must be
 * opened before anything written to it is kept.
 */
#include "frame/SettingsHelpers.h"

#include "frame/FrameWidgets.h"
#include "frame/MessageBoxes.h"
#include "frame/NeighbourCache.h"
#include "frame/ParamHandler.h"
#include "frame/SecretSettings.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "frame/UserProfiles.h"
#include "frame/HelperLibraries.h"
#include "platform/PathNames.h"
#include "platform/VersionResource.h"
#include "settings/FileHelpers.h"
#include "settings/IniDatei.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <linux/magic.h>
#include <mutex>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

std::atomic<bool> gStorePermanentGranted{false};
std::atomic<bool> gTimingsGranted{false};

// A grant already given answers without asking. A cancelled prompt returns false without a
// message, a wrong password shows one; neither is remembered, so the next call asks again.
bool CheckPassword(std::atomic<bool>& granted, TProtectedFunction function, const char* caption, const char* prompt) {
  if (granted) return true;
  std::string text;
  if (!AskPassword(caption, prompt, text)) return false;
  const bool right = PasswordMatches(function, text);
  std::fill(text.begin(), text.end(), '\0');
  if (!right) {
    ShowMessageHidingStatus("Wrong password!");
    return false;
  }
  granted = true;
  return true;
}

// Index 0 holds a translated text, 1 to 32 the groups of the file. The content counts only while
// gGroupNamesLoaded is set.
std::array<std::string, 33> gGroupNames;
bool gGroupNamesLoaded = false;

// Null as long as there is no ParamHandler, so callers test the result before using it.
TSharedProtIniDatei* Settings() { return ParamHandler ? ParamHandler->IniFile : nullptr; }

std::string AppData() { return Translator ? Translator->AppDataPath() : GetDataFolder(); }

}  // namespace

bool HasPerformanceCounter() { return true; }

// The text is emptied first, so a caller never finds an old password in it when no prompt could be
// shown.
bool AskPassword(const std::string& caption, const std::string& prompt, std::string& text) {
  text.clear();
  return FrameWidgets() && FrameWidgets()->AskPassword(caption, prompt, text);
}

bool CheckStorePermanentPassword() {
  return CheckPassword(gStorePermanentGranted, TProtectedFunction::StorePermanent, "Store setting password",
                       "Enter the password for the store permanent function!");
}

bool CheckTimingsPassword() {
  return CheckPassword(gTimingsGranted, TProtectedFunction::Timings, "Timings password",
                       "Enter the password for changing the timings!");
}

void ResetPasswordGrants() {
  gStorePermanentGranted = false;
  gTimingsGranted = false;
}

// A missing file leaves the loaded flag unset: that call returns the fixed error text, and the
// next one looks for the file again and logs the warning again. An index outside 0 to 32 gets the
// same text.
std::string GetGroupName(int index) {
  if (!gGroupNamesLoaded) {
    // The file may lie on disk in any letter case ("groups.txt").
    const std::string file = platform::ResolvePathNoCase(GetUserSettingsDir() + "Groups.txt");
    if (!FileExistsText(file)) {
      ProtWarning(LogPath(file) + " not found!");
    } else {
      TIniDatei groups(file, true);
      gGroupNames[0] = Translator ? Translator->GetStringConstant(1001003) : std::string();
      for (int i = 1; i <= 32; ++i) {
        // The keys in the file count from 0 while the index counts from 1: key "0" is group 1, key
        // "31" is group 32. A missing key gives "Group 1" and so on.
        gGroupNames[i] = groups.ReadString("GROUPS", std::to_string(i - 1), "Group " + std::to_string(i));
      }
      // Cuts every name to 20 bytes, the translated one at index 0 included, before the names are
      // marked as loaded.
      for (auto& n : gGroupNames) n = n.substr(0, 20);
      gGroupNamesLoaded = true;
    }
  }
  if (!gGroupNamesLoaded || index < 0 || index > 32) return "Goupindex not found!";
  return gGroupNames[index];
}

// Only drops the flag; the old names stay in the array until the next GetGroupName reads the file
// over them.
void ForgetGroupNames() { gGroupNamesLoaded = false; }

namespace {
// Reads the keys "1" to count. Empty entries are skipped and the gap closes: with only 1 and 3
// filled the list has two elements, and saving it numbers them 1 and 2.
void LoadHistory(const char* section, int count, bool onlyExisting, std::vector<std::string>& list) {
  list.clear();
  if (!Settings()) return;
  for (int i = 1; i <= count; ++i) {
    const std::string v = Settings()->ReadString(section, std::to_string(i), "");
    if (v.empty()) continue;
    // The conversion serves the test alone; the list keeps the text as it was stored.
    if (onlyExisting && !FileExistsText(platform::PathFromText(v))) continue;
    list.push_back(v);
  }
}
// Writes the list at its full length, while the loaders read back only the first 10 or 9 entries,
// so callers keep it within that.
void SaveHistory(const char* section, const std::vector<std::string>& list) {
  if (!Settings()) return;
  ParamHandler->IniFile->BeginUpdate();
  // Without erasing first, a shorter list would leave old entries behind: three saved over five
  // would still show the old 4 and 5.
  Settings()->EraseSection(section);
  for (std::size_t i = 0; i < list.size(); ++i) Settings()->WriteString(section, std::to_string(i + 1), list[i]);
  ParamHandler->IniFile->EndUpdate();
}
}  // namespace

void LoadFileHistory(std::vector<std::string>& list) { LoadHistory("FileHistory", 10, false, list); }
// Unlike the plain file history, this one leaves out files that no longer exist.
void LoadUpdateFileHistory(std::vector<std::string>& list) { LoadHistory("UpdateFileHistory", 9, true, list); }
void SaveFileHistory(const std::vector<std::string>& list) { SaveHistory("FileHistory", list); }
void SaveUpdateFileHistory(const std::vector<std::string>& list) { SaveHistory("UpdateFileHistory", list); }

// Works from the oldest number down, so that each rename finds its target free. With a count of 4,
// _3 is deleted, _2 becomes _3, _1 becomes _2 and the file itself becomes _1. Afterwards nothing
// lies under the original name. With a count of 1 or less nothing is moved.
void RotateBackups(const std::string& fileName) {
  const int n = GetBackupFileCount();
  const auto sep = fileName.find_last_of('/');
  const auto dot = fileName.rfind('.');
  // A dot counts only behind the last slash: "/a/x.ini" gives "/a/x_1.ini", but "/a.b/x" has no
  // extension and gives "/a.b/x_1".
  const bool hasExt = dot != std::string::npos && (sep == std::string::npos || dot > sep);
  const std::string base = hasExt ? fileName.substr(0, dot) : fileName;
  const std::string ext = hasExt ? fileName.substr(dot) : std::string();
  auto numbered = [&](int i) { return base + "_" + std::to_string(i) + ext; };
  for (int i = n - 1; i >= 1; --i) {
    const std::string target = numbered(i);
    const std::string source = i == 1 ? fileName : numbered(i - 1);
    // The target is removed even when its source is missing, so a gap in the numbers moves up with
    // the rest.
    if (FileExistsText(target)) ::unlink(target.c_str());
    if (FileExistsText(source)) RenameFileText(source, target);
  }
}

// Works byte by byte, so a letter of two bytes in UTF-8 becomes two underscores. The dot is
// replaced too: pass the name without its extension, as "a.b" comes back as "a_b".
std::string SanitizeFileName(const std::string& text) {
  std::string out = text;
  for (auto& c : out) {
    const bool keep = c == ' ' || c == '#' || c == '-' || c == '_' || c == '~' || (c >= '0' && c <= '9') ||
                      (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!keep) c = '_';
  }
  return out.empty() ? "-" : out;
}

// Example: "/data/Run1.set/" gives "/data/Run1.set/Run1". The folder part keeps its extension,
// only the repeated name loses it.
std::string MakeFolderFileBase(const std::string& folder) {
  std::string f = folder;
  while (!f.empty() && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // taken as the name.
  std::string name = f.substr(f.find_last_of("/\\") + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return f + "/" + name;
}

// The prefix test comes first, since it needs no file system. A path that statfs cannot look up,
// such as one that does not exist, counts as local; any FUSE mount counts as network, even one
// that shows local data.
bool IsNetworkPath(const std::string& path) {
  if (path.rfind("\\\\", 0) == 0 || path.rfind("//", 0) == 0) return true;
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return false;
  // Made unsigned because the CIFS and SMB2 numbers have bit 31 set and would be negative where
  // f_type is a signed 32-bit field.
  switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case CODA_SUPER_MAGIC:
    case 0x65735546UL:  // FUSE (sshfs and the like)
      return true;
    default:
      return false;
  }
}

bool FixDefIniExists() {
  // Looked for once per system folder; a run has one.
  static std::string folder;
  // The flag is needed beside the folder, because an empty system path equals the initial value
  // and would otherwise never be looked up. A file that appears later in the run goes unnoticed
  // while the path stays the same.
  static bool tested = false, exists = false;
  const std::string now = Translator ? Translator->SystemPath() : std::string();
  if (!tested || now != folder) {
    tested = true;
    folder = now;
    exists = Translator && platform::FindPathNoCase(now + "FixDef.ini").has_value();
  }
  return exists;
}

void CopyFilesOfFolder(const std::string& source, const std::string& target, const std::string& mask) {
  // Both sides get the same ending first, so a missing trailing separator does not hide that the
  // folders are the same. Folders that differ only in letter case count as the same too, and
  // nothing is copied.
  if (SameTextNoCase(AddBackslash(source), AddBackslash(target))) return;
  DIR* d = ::opendir(source.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string from = AddBackslash(source) + name;
    if (!FileExistsText(from) || !MatchesMask(name, mask)) continue;
    CopyFileSimple(from, AddBackslash(target) + name);
  }
  ::closedir(d);
}

// Answers false only for a version that was read and is too old. A missing program file, a missing
// version or one in another form counts as sufficient.
bool IsHobrinVersionSufficient() {
  const std::string app = Translator ? Translator->AppPath() : ProgramFolder();
  const auto file = platform::FindPathNoCase(app + "Hobrin.Exe");
  if (!file) return true;
  const std::string version = platform::ReadVersionNote(*file).value_or("");
  // Asks for exactly five parts; the word count and the dot count must both agree before the parts
  // are read.
  if (WordCount(version, ".") != 5 || std::count(version.begin(), version.end(), '.') != 4) return true;
  const int p3 = TextToInt(ExtractWord(3, version, "."));
  const int p4 = TextToInt(ExtractWord(4, version, "."));
  const int p5 = TextToInt(ExtractWord(5, version, "."));
  // The first two parts are ignored. Parts 9, 12 and 1 give 90000 + 1200 + 1 = 91201, which just
  // passes; 9, 11 and 99 give 91199, which does not. The order holds as long as the last two parts
  // stay below 100.
  return p3 * 10000 + p4 * 100 + p5 >= 91201;
}

// --- TCP search addresses -----------------------------------------------------

std::string GetTCPSearchAddressText() {
  // The addresses of the slots the search connects to.
  const std::string stored = GetTCPIPAdresses();
  std::string text;
  // Empty slots leave runs of commas, which the next loop folds into one. With "A" in the first
  // slot, "B" in the third and the rest empty, the text goes from "A,,B,,,,,," to "A,B," and ends
  // as "A, B". If all slots are empty, the one comma left is removed and the result is empty.
  for (int i = 0; i < kTCPSlotCount; ++i) text += TCPSlotField(stored, i) + ",";
  std::string collapsed;
  for (char c : text) {
    if (c == ',' && !collapsed.empty() && collapsed.back() == ',') continue;
    collapsed.push_back(c);
  }
  if (!collapsed.empty() && collapsed.back() == ',') collapsed.pop_back();
  std::string out;
  for (char c : collapsed) {
    out.push_back(c);
    if (c == ',') out.push_back(' ');
  }
  const auto b = out.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return out.substr(b, out.find_last_not_of(' ') - b + 1);
}

// Fills empty slots only; addresses already in a slot keep their place. What finds no room is
// named to the user after the rest has been stored.
void AddTCPSearchAddresses(const std::vector<std::string>& addresses) {
  // The slots the options window shows and the search connects to.
  std::array<std::string, kTCPSlotCount> slotList;
  const std::string stored = GetTCPIPAdresses();
  for (int i = 0; i < kTCPSlotCount; ++i) slotList[static_cast<std::size_t>(i)] = TCPSlotField(stored, i);
  std::vector<std::string> rest;
  for (const auto& a : addresses) {
    // Drops an address that a slot already holds or that occurred earlier in the list. The
    // comparison is by exact text.
    if (std::find(slotList.begin(), slotList.end(), a) == slotList.end() &&
        std::find(rest.begin(), rest.end(), a) == rest.end())
      rest.push_back(a);
  }
  std::vector<std::string> unplaced;
  for (const auto& a : rest) {
    // Searched anew for each address, since the one before has just taken the slot found then.
    auto empty = std::find(slotList.begin(), slotList.end(), std::string());
    if (empty == slotList.end()) unplaced.push_back(a);
    else *empty = a;
  }
  std::string list, usage;
  for (const auto& s : slotList) {
    list += s + ",";
    // The flags are rebuilt from the slots, so each filled slot is marked as used, whatever its
    // flag was before.
    usage += s.empty() ? "0," : "1,";
  }
  SetTCPIPAdresses(list);
  SetTCPUsage(usage);
  // Runs even when no address was new: after this call the search goes over TCP and serial
  // communication is off.
  SetTCPCommunication(true);
  SetSerialCommunication(false);
  if (!unplaced.empty()) {
    std::string text = "Unable to add\r";
    for (const auto& a : unplaced) text += a + "\r";
    text += "to TCP search addresses!\r\rNot enough unused addresses free!";
    ShowMessageHidingStatus(text);
  }
}

// --- telemetry server raw log -------------------------------------------------

namespace {
// Guards both streams and the flag, so opening, writing and closing may come from different
// threads.
std::mutex gTeleLogMutex;
std::ofstream gTeleBin;
std::ofstream gTeleText;
bool gTeleOpened = false;  // once per run
}  // namespace

void OpenTeleServerLog() {
  std::lock_guard lock(gTeleLogMutex);
  if (gTeleOpened) return;
  // Set before the attempt, so a failure is not tried again in this run. It also stays set after
  // CloseTeleServerLog, so a later open cannot truncate what was logged.
  gTeleOpened = true;
  const std::string folder = AppData() + "Logs";
  if (!ForceFolder(folder)) {
    ProtWrite("Exception during creation of LOG-Files: cannot create " + LogPath(folder));
    return;
  }
  gTeleBin.open(folder + "/TeleServer.Bin", std::ios::binary | std::ios::trunc);
  gTeleText.open(folder + "/TeleServer.txt", std::ios::binary | std::ios::trunc);
  // If either file fails, both are closed. That lets gTeleBin.is_open() alone stand for a working
  // log in the functions below.
  if (!gTeleBin || !gTeleText) {
    gTeleBin.close();
    gTeleText.close();
    ProtWrite("Exception during creation of LOG-Files: cannot write " + LogPath(folder));
  }
}

// The bytes go unchanged into the binary file, while the text file gets one line per call with the
// local time and the byte count. Adding up the counts finds where each block starts in the binary
// file.
void WriteTeleServerLog(const std::string& bytes) {
  std::lock_guard lock(gTeleLogMutex);
  // Before opening, after a failed opening and after closing, the bytes are dropped without a
  // message.
  if (!gTeleBin.is_open()) return;
  gTeleBin.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char line[64];
  std::snprintf(line, sizeof line, "%02d:%02d:%02d.%lld %zu\r\n", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<long long>(ms), bytes.size());
  gTeleText << line;
  // Flushed with each block, so that what was logged is handed to the system even if the program
  // ends abruptly later.
  gTeleBin.flush();
  gTeleText.flush();
}

void CloseTeleServerLog() {
  std::lock_guard lock(gTeleLogMutex);
  gTeleBin.close();
  gTeleText.close();
}

bool TeleServerLogOpen() {
  std::lock_guard lock(gTeleLogMutex);
  return gTeleBin.is_open();
}

// --- DBC channel lists ----------------------------------------------------------

void SaveDBCChannels(const std::string& file, const std::vector<std::string>& list) {
  if (ParamHandler) ParamHandler->IniFile->WriteSection("DBCChannels of " + file, list);
}

void LoadDBCChannels(const std::string& file, std::vector<std::string>& list) {
  list.clear();
  if (!Settings()) return;
  std::vector<std::string> lines;
  Settings()->ReadSectionValues("DBCChannels of " + file, lines);
  for (const auto& l : lines) {
    // Cuts at the first "=" only, so "3=Speed=x" gives "Speed=x"; a line without one is taken
    // whole.
    const auto eq = l.find('=');
    list.push_back(eq == std::string::npos ? l : l.substr(eq + 1));
  }
}

// --- data folder ----------------------------------------------------------------

std::atomic<bool> DataDirMissing{false};

void CheckDataDirectory(bool& Warned) {
  const std::string data = Translator ? Translator->DataPath() : std::string();
  OpenStatusWindow("Checking if data directory exists", 1);
  ShowStatusLine(1, "Looking for " + platform::PathToText(data) + " ...");
  // Without a Translator the path is empty, which counts as missing without a search.
  const bool missing = data.empty() || !platform::FindPathNoCase(data).has_value();
  CloseStatusWindow();
  // Set on each call, even when the user was warned before, so the flag also clears again once the
  // folder is back.
  DataDirMissing = missing;
  if (missing && !Warned) {
    Warned = true;
    ShowMessageHidingStatus("Datadirectory \"" + platform::PathToText(data) +
                            "\" not found!\rCould not read shadow settings! Download not possible!");
  }
}

// --- neighbour cache --------------------------------------------------------------

void FlushArpCache() {
  if (!GetTCPCommunication()) return;
  try {
    const auto results = FlushLoggerNeighbours(LoggerAddresses(GetTCPIPAdresses(), GetTCPUsage()), 10);
    for (int adapter = 0; adapter <= 9; ++adapter) {
      // Relies on at least ten results, the number asked for above.
      const TFlushResult& r = results[static_cast<std::size_t>(adapter)];
      const std::string index = std::to_string(adapter);
      // 5 and 87 are the Windows error numbers whose names the messages give; other codes are
      // logged with the refusal text.
      if (r.Code == 0) ProtWrite("ARP buffer cleared on adapter: " + index);
      else if (r.Code == 5) ProtWarning("ERROR_ACCESS_DENIED clearing ARP buffer! Admin rights needed! Adapter: " + index);
      else if (r.Code == 87) ProtWarning("ERROR_INVALID_PARAMETER clearing ARP buffer! Adapter: " + index);
      // What the kernel refused is told as it said it, never as cleared.
      else ProtWarning("ARP buffer not cleared on adapter: " + index + " (" + r.Refusal + ")");
    }
  } catch (const std::exception& e) {
    // A failure ends here as a log line; adapters already logged keep their lines.
    ProtWrite(std::string("ARP buffer clearing excepted! ") + e.what());
  }
}

void FormatDuration(double count, int decimals, double rate, std::string& text, std::string& unit) {
  const double total = rate == 0 ? 0.0 : count / rate;  // no rate: no duration
  // Each cast cuts off the fraction, and the remainder goes on to the next smaller unit. 7325
  // samples at rate 1 are 2 hours, 2 minutes and 5 seconds, which with no decimals reads "2:02:05"
  // in "h".
  const long long hours = static_cast<long long>(total / 3600);
  const long long minutes = static_cast<long long>((total - hours * 3600.0) / 60);
  const double seconds = total - hours * 3600.0 - minutes * 60.0;
  auto secondsText = [&](bool padded) {
    std::string t = RealToText(seconds, decimals);
    const auto point = t.find('.');
    const std::size_t whole = point == std::string::npos ? t.size() : point;
    // Pads only the digits before the point, so "5.25" becomes "05.25" behind minutes. The leading
    // unit is never padded, which is why plain seconds ask for no padding.
    if (padded && whole < 2) t.insert(0, 2 - whole, '0');
    return t;
  };
  auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  if (hours >= 1) {
    text = std::to_string(hours) + ":" + two(minutes) + ":" + secondsText(true);
    unit = "h";
  } else if (minutes >= 1) {
    text = std::to_string(minutes) + ":" + secondsText(true);
    unit = "min";
  } else {
    text = secondsText(false);
    unit = "sec";
  }
}
