/*
 * Turns start arguments into a switch record, stores a handed-over event and master name in the
 * settings, and finds the setting file an argument stands for. EvaluateCommandLine only fills the
 * record and changes no global. ApplyEventArguments acts on that record, writes to the ini file
 * and then calls ReadEventAndMaster, so the event globals are filled from the stored values and
 * not straight from the arguments.
 */
#include "app/CommandLine.h"

#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "settings/FileHelpers.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

#include <filesystem>

std::atomic<bool> EmptyAfterFind{false};
std::string EventName;
std::string EventFolder;
std::string MasterName;

namespace {

// Changes only a to z and leaves other bytes alone, so the length stays the same and a position
// found in the result also fits the original text.
std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Searching backwards from position 0 can match only at the very start.
bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

std::string Extension(const std::string& path) {
  const std::string native = platform::NativePath(path);
  const auto slash = native.rfind('/');
  const auto dot = native.rfind('.');
  // A dot before the last slash belongs to a folder: "run.1/file" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return UpperAscii(native.substr(dot));
}

}  // namespace

TCommandLineSwitches EvaluateCommandLine(const std::vector<std::string>& args) {
  TCommandLineSwitches s;
  for (const auto& arg : args) {
    const std::string trimmed = Trim(arg);
    const std::string u = UpperAscii(trimmed);
    if (u == "/DL") {
      s.AutoDownload = true;
    } else if (StartsWith(u, "/TELESERV")) {
      s.AutoStartTeleServer = true;
    } else if (StartsWith(u, "/EVENT:")) {
      // Cut from the trimmed text, not the upper-cased one, to keep the letter case; 7 is the
      // length of "/EVENT:". An empty folder leaves an earlier one standing.
      std::string folder = Trim(trimmed.substr(7));
      if (!folder.empty()) {
        s.Event = folder;
        s.EventGiven = true;
      }
    } else if (StartsWith(u, "/MASTERNAME:")) {
      // Unlike the event, an empty master name still counts as given.
      s.MasterGiven = true;
      s.Master = Trim(trimmed.substr(12));
    } else if (u == "/EMPTY") {
      s.Empty = true;
    } else if (u == "/ALL") {
      // Of several start type switches the last one wins.
      s.StartType = 1;
    } else if (u == "/REC") {
      s.StartType = 2;
    } else if (u == "/NODES") {
      s.StartType = 3;
    } else if (u == "/DISPLAY") {
      s.StartType = 4;
    }
  }
  return s;
}

void ReadEventAndMaster() {
  if (!Translator) return;
  EventName = Translator->IniFile->ReadString("Start", "Event", "");
  EventFolder = AddBackslash(AddBackslash(Translator->DataPath()) + platform::PathFromText(EventName));
  MasterName = Translator->IniFile->ReadString("Start", "Mastername", "");
}

bool ApplyEventArguments(const TCommandLineSwitches& switches) {
  // Having nothing to apply counts as success.
  if (!switches.MasterGiven || !switches.EventGiven) return true;
  std::string folder = platform::NativePath(switches.Event);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  ForceFolder(folder);
  // The check on the folder itself decides, and with the error code it reports a failure without
  // throwing.
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    ShowMessageHidingStatus("Directory " + platform::PathToText(switches.Event) +
                            " passed as Event not found and could not create it!");
    return false;
  }
  const auto slash = folder.rfind('/');
  // "/data/race" gives the parent "/data/" and the name "race"; without a slash the parent is
  // empty.
  const std::string parent = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  if (Translator) {
    Translator->IniFile->WriteString("All", "Data_DRV", platform::PathToText(parent));
    Translator->IniFile->WriteString("Start", "Event", platform::PathToText(name));
    Translator->IniFile->WriteString("Start", "MasterName", switches.Master);
  }
  if (ParamHandler) ParamHandler->IniFile->WriteBool("Special", "AutoAnalyzer", false);
  ReadEventAndMaster();
  return true;
}

std::optional<std::string> SettingFileOfArgument(const std::string& arg) {
  std::string folder = platform::NativePath(arg);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Closing slashes are gone by now, so "run1.MES/" is recognised too.
  const std::string ext = Extension(folder);
  if (ext == ".LDD" || ext == ".DDD") return arg;
  if (ext != ".MES") return std::nullopt;
  const auto slash = folder.rfind('/');
  std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  name = name.substr(0, name.rfind('.'));
  // "/d/run1.mes" gives "/d/run1.mes/run1.DDD".
  return folder + "/" + name + ".DDD";
}

std::vector<std::string> SplitHandOverText(std::string_view bytes) {
  const auto zero = bytes.find('\0');
  if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  std::vector<std::string> parts;
  std::size_t start = 0;
  // For "a;;b" the ranges are 0 to 1, 2 to 2 (dropped) and 3 to 4; start then becomes 5 and the
  // loop ends.
  while (start <= bytes.size()) {
    auto end = bytes.find(';', start);
    if (end == std::string_view::npos) end = bytes.size();
    if (end > start) parts.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}
