/*
 * Decides whether a download needs the DBC import calculation and keeps its include line in the
 * event folder's automatic calculation file. The decision looks at the channel names first and
 * opens the calculation file only when they do not settle it. The include line is changed by
 * reading the whole file, editing it as a list of lines and writing it back in one step.
 */
#include "editors/interface/DbcImportCalc.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "editors/interface/DbcSlots.h"
#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "settings/LogClient.h"
#include "settings/MyMemIniFile.h"
#include "settings/TextTrim.h"

// Must contain "DBC_IMPORT.CAL" in just this spelling, as AddDbcImportInclude finds an earlier
// line by that text.
const char kDbcImportInclude[] = "{$i <EVENTDIR>DBC_IMPORT.CAL}";

namespace {

// The same folder the picker wrote "DBC_Import.CAL" into.
std::string InFolder(const std::string& folder, const std::string& name) { return DbcImportFolder(folder) + name; }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The length test comes first because the unsigned subtraction would wrap round for a shorter s.
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Takes CR LF, a lone CR and a lone LF each as one line end. "a\r\n\r\nb" gives "a", "" and "b"; a
// line end at the very end adds no empty line.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

}  // namespace

bool NeedsDbcImportCalc(const T_Channels& channels, const std::string& eventFolder) {
  for (int i = 0; i < channels.Count(); ++i) {
    const T_Channel* c = channels.GetObject(i);
    if (c && (c->Data.Status.Typ & (ChTypCanIn | ChTypCanOut)) && StartsWith(c->Data.Name.Name.view(), "CAN_DB_") &&
        c->SwitchedOn())
      return true;
  }
  const auto file = platform::FindPathNoCase(InFolder(eventFolder, "DBC_Import.Cal"));
  if (!file) return false;
  const TMyMemIniFile ini(*file, false);
  for (int i = 0; i < channels.Count(); ++i) {
    const T_Channel* c = channels.GetObject(i);
    if (!c) continue;
    const std::string_view name = c->Data.Name.Name.view();
    // "SpeedHi" looks for the section "Speed", the form in which the Hi/Lo pairs are written.
    if (EndsWith(name, "Hi") && ini.SectionExists(std::string(name.substr(0, name.size() - 2)))) return true;
  }
  return false;
}

bool AddDbcImportInclude(bool add, const std::string& eventFolder) {
  const std::string file = platform::ResolvePathNoCase(InFolder(eventFolder, "Jastel.Cal"));
  std::vector<std::string> lines;
  std::string bytes;
  if (platform::ReadWholeFile(file, bytes)) lines = Lines(bytes);
  else if (!add) return true;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->find("DBC_IMPORT.CAL") != std::string::npos) {
      // A reverse iterator's base lies one element further on, hence the step before the
      // conversion. The erase invalidates the iterators, so the loop must end here.
      lines.erase(std::next(it).base());
      break;
    }
  }
  // Comes after the removal, so repeated calls do not pile up include lines.
  if (add) lines.insert(lines.begin(), kDbcImportInclude);
  if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return TrimView(l).empty(); })) {
    ::unlink(file.c_str());
    return true;
  }
  std::string text;
  // Line ends are unified here: whatever the file used before, it is written with CR LF.
  for (const std::string& line : lines) text += line + "\r\n";
  if (platform::WriteFileAtomic(file, text)) return true;
  ProtCritical("Could not save " + platform::PathToText(file));
  return false;
}
