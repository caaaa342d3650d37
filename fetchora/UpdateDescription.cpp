/*
 * Turns the description text into a list of files, each with its installed state, its offered
 * state and the decision whether to download it. ParseUpdateDescription fills the caller's ini
 * object, passes over the action sections, resolves each install path, reads the local version and
 * date and lets IsNewer compare them. The ini object keeps the whole description afterwards, so
 * the action sections can still be read from it. A refused path costs only its own entry, whereas
 * an invalid date throws out of the whole parse.
 */
#include "fetchora/UpdateDescription.h"

#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <ctime>

#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "settings/FileHelpers.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

const char kDescriptionStartLine[] = "******************** Content of update description file ***********************";
const char kDescriptionEndLine[] = "****************************** End of content  ********************************";

namespace {

std::string UpdateDescriptionUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The dot belongs to the result: "German.lan" gives ".LAN", and a name without a dot gives an
// empty string.
std::string ExtensionUpper(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  return UpdateDescriptionUpper(name.substr(dot));
}

// A whole text read as a 32-bit integer; 0 when it is none.
std::int32_t IntOrZero(std::string_view text) {
  std::int32_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes a minus sign but no plus, so a plus is skipped beforehand. The text must then
  // be used up to its end: "12" gives 12, while "12b", an empty text and a number too large for 32
  // bits give 0.
  if (first != last && *first == '+') ++first;
  auto [p, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || p != last || first == last) return 0;
  return value;
}

bool ReadBoolText(const TMyMemIniFile& ini, const std::string& section, const char* key) {
  return ini.ReadBool(section, key, false);
}

}  // namespace

bool IsActionSection(std::string_view name) {
  // The length test keeps a lone "_" out, since its one character would pass as both the first and
  // the last.
  return name.size() >= 2 && name.front() == '_' && name.back() == '_';
}

std::vector<std::string> SplitLines(const std::string& text) { return TMyMemIniFile::SplitFileText(text); }

bool IsNewer(std::string_view installed, std::string_view offered, std::string_view installedDate,
             std::string_view offeredDate) {
  // Texts such as "Unknown" have no dot, so files without a readable version are judged by date.
  // One missing date is enough for the answer to be no.
  if (installed.find('.') == std::string_view::npos || offered.find('.') == std::string_view::npos) {
    if (installedDate.empty() || offeredDate.empty()) return false;
    return DateTextToDate(installedDate) < DateTextToDate(offeredDate);
  }
  if (installed == offered) return false;
  const std::string a = Trim(installed);
  const std::string b = Trim(offered);
  // Parts are compared as numbers from the left, and the first difference decides: "1.10" is newer
  // than "1.9" because 10 is greater than 9. With "1.2" installed and "1.2.5" offered, only two
  // parts are compared, both are equal, and the offer does not count as newer.
  const std::size_t n = std::min(WordCount(a, "."), WordCount(b, "."));
  for (std::size_t i = 1; i <= n; ++i) {
    const std::int32_t pa = IntOrZero(ExtractWord(i, a, "."));
    const std::int32_t pb = IntOrZero(ExtractWord(i, b, "."));
    if (pb > pa) return true;
    if (pb < pa) return false;
  }
  return false;
}

std::string FindVersionLine(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The semicolon and the blank belong to the name looked for, so "; version = 2.1" gives "2.1",
    // while a line "Version=2.1" is passed over.
    if (!SameTextNoCase(Trim(line.substr(0, eq)), "; Version")) continue;
    return Trim(line.substr(eq + 1, 255));
  }
  return "Unknown";
}

std::string LocalFileDateText(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "01.01.1900";
  std::tm local{};
  const std::time_t t = st.st_mtime;
  if (!::localtime_r(&t, &local)) return "01.01.1900";
  using namespace std::chrono;
  // tm counts years from 1900 and months from 0, so 1 March 2017 arrives as 117, 2 and 1. The day
  // is that of the local time zone.
  return DateToText(year_month_day{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                                   day{static_cast<unsigned>(local.tm_mday)}});
}

std::string VersionWithDateText(const std::string& version, const std::string& dateText) {
  if (dateText.empty()) return version + " - n/a";
  return version + " - " + DateToText(DateTextToDate(dateText));
}

TParsedDescription ParseUpdateDescription(const std::string& text, const TUpdateFolders& folders,
                                          TMyMemIniFile& ini) {
  TParsedDescription out;
  out.LogLines.push_back(kDescriptionStartLine);
  std::vector<std::string> lines = SplitLines(text);
  // The log gets the lines as they came, comments included, because the ini object drops the
  // comments.
  for (const std::string& l : lines) out.LogLines.push_back(l);

  ini.SetStrings(lines);
  std::vector<std::string> sections;
  ini.ReadSections(sections);
  for (const std::string& section : sections) {
    if (IsActionSection(section)) continue;
    TUpdateInfo e;
    e.uiFileName = section;
    e.uiFolder = ini.ReadString(section, "Folder", "");
    e.uiCurrentVersion = "Unknown";
    e.uiCurrentDateStr = "01.01.1900";
    std::string why;
    auto expanded = ExpandUpdatePath(folders, e.uiFolder, platform::PathFromText(section), &why);
    // The folder has a key of its own, so a section named "sub/a.txt" is refused even if its path
    // could be expanded. The reason is kept in Refused and the loop goes on.
    if (!expanded || !IsSingleComponent(section)) {
      out.Refused.push_back("Update entry " + section + " refused: " +
                            (expanded ? std::string("the name is not a single file name") : why) + ".");
      continue;
    }
    // The installed file is looked up without regard to letter case.
    e.uiLocalPath = expanded->Path;
    if (auto found = platform::FindPathNoCase(expanded->Path)) e.uiLocalPath = *found;
    e.uiBaseName = expanded->BaseName;
    e.uiRelativePath = expanded->Relative;
    // Takes the relative path again from the spelling found on disk, so that its letter case
    // matches the real file. If the found path does not lie below the base as spelled, the
    // expanded relative path stays.
    if (e.uiLocalPath.size() > expanded->Base.size() && IsBelowFolder(e.uiLocalPath, expanded->Base))
      e.uiRelativePath = e.uiLocalPath.substr(expanded->Base.size());

    if (FileExistsText(e.uiLocalPath)) {
      e.uiLocalAvailable = true;
      const std::string ext = ExtensionUpper(section);
      // These text files state their version in a comment line, while programs and libraries carry
      // it as file version data. Other extensions keep "Unknown", which has no dot and so leaves
      // the decision to the dates.
      if (ext == ".TXT" || ext == ".LAN" || ext == ".CAL") {
        std::string bytes;
        if (platform::ReadWholeFile(e.uiLocalPath, bytes)) e.uiCurrentVersion = FindVersionLine(SplitLines(bytes));
      } else if (ext == ".EX_" || ext == ".DL_" || ext == ".EXE" || ext == ".DLL") {
        e.uiCurrentVersion = GetFileVersionText(e.uiLocalPath);
      }
      e.uiCurrentDateStr = LocalFileDateText(e.uiLocalPath);
    } else {
      e.uiCurrentVersion = "N/A";
      e.uiLocalAvailable = false;
    }
    e.uiInternetVersion = ini.ReadString(section, "Version", "");
    e.uiLocation = ini.ReadString(section, "Location", "");
    e.uiComment = ini.ReadString(section, "Comment", "");
    e.uiInternetDateStr = ini.ReadString(section, "Date", "");
    e.uiUpdateOnlyExisting = ReadBoolText(ini, section, "ExistingOnly");
    e.uiOptional = ReadBoolText(ini, section, "Optional");
    e.uiFileSize = ini.ReadInteger(section, "FileSize", 0);
    e.uiSha256 = ini.ReadString(section, "SHA256", "");
    // An installed file is fetched only if the offer is newer. A missing one is fetched without
    // any comparison, unless ExistingOnly is set; that key reads as false when absent.
    e.uiDownload = e.uiLocalAvailable
                       ? IsNewer(e.uiCurrentVersion, e.uiInternetVersion, e.uiCurrentDateStr, e.uiInternetDateStr)
                       : !e.uiUpdateOnlyExisting;
    e.uiNeeded = e.uiDownload;
    // The grid shows both dates; one that is no date fails the parse.
    VersionWithDateText(e.uiCurrentVersion, e.uiCurrentDateStr);
    VersionWithDateText(e.uiInternetVersion, e.uiInternetDateStr);
    out.List.push_back(std::move(e));
  }
  out.LogLines.push_back(kDescriptionEndLine);
  out.LogLines.push_back("");
  return out;
}
