/*
 * Reads the vehicle list from an ini section and copies the table file of one entry over the
 * target table. Load fills Entries, and CopyTable takes an index into them, so the list has to be
 * loaded first. SourceOf reduces an entry's value to a bare file name inside the vehicle folder,
 * while TargetIn finds the file to overwrite. An empty folder is carried along as "no folder",
 * which leaves the list empty and gives no source.
 */
#include "editors/logger/VehicleTableChooserModel.h"

#include <filesystem>

#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "settings/FileHelpers.h"
#include "settings/IniDatei.h"

std::string DefaultVehicleFolder() {
  if (!Translator) return {};
  return platform::ResolvePathNoCase(Translator->AppDataPath() + "System/Tables/KIT_T_Mot/");
}

TVehicleTableList::TVehicleTableList(std::string Folder) : folder_(std::move(Folder)) {
  if (folder_.empty()) folder_ = DefaultVehicleFolder();
  // Names are appended to the folder directly, so a non-empty one must end in "/".
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

void TVehicleTableList::Load() {
  Entries.clear();
  if (folder_.empty()) return;
  const auto path = platform::FindPathNoCase(folder_ + "T_Mot.ini");
  if (!path) return;
  TIniDatei ini(*path, true);
  std::vector<std::string> lines;
  ini.ReadSectionValues("T_Mot", lines);
  for (const std::string& line : lines) {
    // Only the first "=" divides: "A=b=c" gives the name "A" and the value "b=c". A line without
    // one becomes a name with an empty value.
    const auto eq = line.find('=');
    if (eq == std::string::npos) Entries.push_back({line, {}});
    else Entries.push_back({line.substr(0, eq), line.substr(eq + 1)});
  }
}

std::optional<std::string> TVehicleTableList::SourceOf(const std::string& Value) const {
  if (folder_.empty()) return std::nullopt;
  // The base name: no folder part, no extension.
  std::string base = platform::NativePath(Value);
  if (const auto slash = base.rfind('/'); slash != std::string::npos) base.erase(0, slash + 1);
  // Only the last extension goes: "sub/abc.v2.tbl" has become "abc.v2.tbl" and now "abc.v2". A dot
  // in first place is part of the name and stays.
  if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.erase(dot);
  const auto component = platform::MakePathComponent(base);
  // The second test also catches an empty base and one made of dots only, such as "..".
  if (!component || base.find_first_not_of('.') == std::string::npos) return std::nullopt;
  const std::string path = folder_ + platform::PathFromText(*component) + ".TBL";
  // If no such file exists the plain path is returned, so that the failed copy can name the file
  // it looked for.
  return platform::FindPathNoCase(path).value_or(path);
}

std::string TVehicleTableList::TargetIn(const std::string& TablePath) {
  std::string folder = TablePath;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string path = folder + "T_Mot.tbl";
  return platform::FindPathNoCase(path).value_or(platform::ResolvePathNoCase(path));
}

bool TVehicleTableList::CopyTable(int Index, const std::string& TablePath, std::string& Source, std::string& Target,
                                  std::string& Error) const {
  Error.clear();
  Source.clear();
  Target = TargetIn(TablePath);
  if (Index < 0 || Index >= static_cast<int>(Entries.size())) {
    Error = "No vehicle chosen!";
    return false;
  }
  const TVehicleEntry& e = Entries[static_cast<std::size_t>(Index)];
  const auto source = SourceOf(e.Value);
  // Without a usable source this text only serves the error message; the copy is not reached.
  Source = source ? *source : folder_ + e.Value;
  if (!source || TablePath.empty()) {
    Error = "Unable to copy " + platform::PathToText(Source) + " to " + platform::PathToText(Target) + "!";
    return false;
  }
  std::error_code ec;
  // The result is not tested here: without the folder the copy below fails and reports it.
  std::filesystem::create_directories(std::filesystem::path(Target).parent_path(), ec);
  // Through a file beside the target: a failed copy keeps the old table.
  const std::string part = Target + ".part";
  bool ok = CopyFileBuffered(Source, part) == 0;
  if (ok) {
    // Both names lie in one folder, so the rename replaces the old table in one step.
    std::filesystem::rename(part, Target, ec);
    ok = !ec;
  }
  if (!ok) {
    std::filesystem::remove(part, ec);
    Error = "Unable to copy " + platform::PathToText(Source) + " to " + platform::PathToText(Target) + "!";
  }
  return ok;
}
