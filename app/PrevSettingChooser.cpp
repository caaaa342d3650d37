/*
 * Finds a logger's stored setting files in two folders and lists them as rows to pick from. The
 * constructor does the whole search: Collect takes at most one file per number from a folder,
 * AddShadowFile joins copies by file time, and the rows are then sorted. ChoosePreviousSetting
 * builds a chooser, lets the caller's callback pick a range of rows and returns their files.
 */
#include "app/PrevSettingChooser.h"

#include <algorithm>
#include <filesystem>

#include "comm/ShadowSetting.h"
#include "frame/MessageBoxes.h"
#include "settings/SettingsServices.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"

namespace {

// Gives 0 when the time cannot be read, which sorts such a file behind those with later times.
std::time_t FileTime(const std::string& path) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(path, ec);
  if (ec) return 0;
  return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(t));
}

// Whether a file name fits the pattern ("?" one character), without regard to case.
bool Fits(const std::string& name, const std::string& pattern) {
  if (name.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (pattern[i] != '?' && platform::Cp1252Upper(name[i]) != platform::Cp1252Upper(pattern[i])) return false;
  return true;
}

}  // namespace

TPrevSettingChooser::TPrevSettingChooser(const std::string& LoggerIdText, const std::string& DataFolder,
                                         const std::string& SystemFolder)
    : DataFolder(DataFolder), SystemFolder(SystemFolder) {
  pattern_ = LoggerIdText.size() >= 2 ? "??" + LoggerIdText.substr(2) : LoggerIdText;
  if (!DataFolder.empty()) Collect(DataFolder, true);
  Collect(SystemFolder, false);
  // Rows with equal times keep the order in which they were found, data folder first.
  std::stable_sort(Entries.begin(), Entries.end(), [](const TPrevSettRec& a, const TPrevSettRec& b) { return a.Datum > b.Datum; });
}

void TPrevSettingChooser::Collect(const std::string& Folder, bool Data) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened sets ec instead of throwing, and simply yields no names.
  for (const auto& e : std::filesystem::directory_iterator(Folder, ec))
    if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting makes the choice repeatable when several names fit one
  // pattern.
  std::sort(names.begin(), names.end());
  for (int n = 0; n <= 9; ++n) {
    // Number 0 is the name without suffix, the others run from "_1" to "_9".
    const std::string wanted = pattern_ + (n == 0 ? "" : "_" + std::to_string(n)) + ".LDD";
    for (const auto& name : names)
      if (Fits(name, wanted)) {
        AddShadowFile(Folder + name, Data, n == 0);
        break;
      }
  }
}

void TPrevSettingChooser::AddShadowFile(const std::string& File, bool Data, bool Current) {
  std::error_code ec;
  if (!std::filesystem::exists(File, ec)) return;
  // Counts files, not rows: a data copy and a system copy sharing a row count as two.
  ++Count;
  const std::time_t t = FileTime(File);
  bool matched = false;
  // A row opened at time 100 takes in a copy of time 103 (3 s apart) and keeps 100 as its time; a
  // copy of time 105 is not below the limit and opens its own row.
  for (auto& e : Entries)
    if (std::abs(static_cast<double>(e.Datum - t)) < 5.0) {
      (Data ? e.FileNameData : e.FileNameSys) = File;
      matched = true;
    }
  if (!matched) {
    TPrevSettRec r;
    (Data ? r.FileNameData : r.FileNameSys) = File;
    r.Datum = t;
    // DeleteLatest goes by this mark, which is set when the unnumbered file opens the row.
    r.IsActive = Current;
    Entries.push_back(r);
  }
}

std::vector<std::string> TPrevSettingChooser::SelectedFiles(int First, int Last) const {
  std::vector<std::string> out;
  // The range is cut to the existing rows: with three entries, -1 to 5 gives rows 0 to 2.
  for (int r = std::max(0, First); r <= Last && r < static_cast<int>(Entries.size()); ++r)
    out.push_back(Entries[static_cast<std::size_t>(r)].FileNameData.empty() ? Entries[static_cast<std::size_t>(r)].FileNameSys
                                                                           : Entries[static_cast<std::size_t>(r)].FileNameData);
  return out;
}

void TPrevSettingChooser::DeleteLatest() {
  std::error_code ec;
  for (const auto& e : Entries)
    if (e.IsActive) {
      if (!e.FileNameSys.empty()) std::filesystem::remove(e.FileNameSys, ec);
      if (!e.FileNameData.empty()) std::filesystem::remove(e.FileNameData, ec);
    }
}

std::vector<std::string> TPrevSettingChooser::RowCells(int Row) const {
  // A row outside the list throws std::out_of_range.
  const TPrevSettRec& e = Entries.at(static_cast<std::size_t>(Row));
  std::tm tm{};
  localtime_r(&e.Datum, &tm);
  char date[32], time[32];
  std::strftime(date, sizeof date, "%x", &tm);
  std::strftime(time, sizeof time, "%X", &tm);
  return {date, time, e.FileNameData.empty() ? "" : "X", e.FileNameSys.empty() ? "" : "X"};
}

std::vector<std::string> ChoosePreviousSetting(const std::string& LoggerIdText, const TChooseRows& Rows) {
  const TShadowPaths paths = CurrentShadowPaths();
  // A missing data folder goes in as an empty text, which skips its search; the path is filled in
  // afterwards for display.
  TPrevSettingChooser chooser(LoggerIdText, paths.DataFolderMissing ? std::string() : paths.SubFolder,
                              paths.SystemLddFolder);
  chooser.DataFolder = paths.SubFolder;
  if (chooser.Count < 1) {
    ShowMessageHidingStatus(SettingsServices().TranslatorText(3001000));
    return {};
  }
  // An empty range, so a callback that agrees without setting the rows yields no files.
  int first = 0, last = -1;
  if (!Rows || !Rows(chooser, first, last)) return {};
  return chooser.SelectedFiles(first, last);
}
