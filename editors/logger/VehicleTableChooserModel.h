#pragma once
// The vehicle list of the kit's engine temperature table: "T_Mot.ini" in the
// vehicle folder (application data + "System/Tables/KIT_T_Mot/"), section
// "T_Mot", one line per vehicle "name=table file". Only the base name of a
// table file counts; its extension becomes ".TBL" and the file is taken from
// the vehicle folder. Choosing a vehicle copies its table over "T_Mot.tbl"
// in the table folder.
#include <optional>
#include <string>
#include <vector>

struct TVehicleEntry {
  std::string Name, Value;
};

class TVehicleTableList {
 public:
  // Folder with a trailing "/"; empty: the program's vehicle folder.
  explicit TVehicleTableList(std::string Folder = {});

  // Reads the list (a missing file gives an empty list).
  void Load();
  const std::string& Folder() const { return folder_; }

  // The table file of a list value: the vehicle folder + its base name +
  // ".TBL" (found without regard to case). Nothing when the base name
  // cannot stand as one path component.
  std::optional<std::string> SourceOf(const std::string& Value) const;
  // "T_Mot.tbl" in TablePath (an existing file of that name in any letter
  // case is the one overwritten).
  static std::string TargetIn(const std::string& TablePath);
  // Copies the table of entry Index over the target. On failure Error holds
  // the message for the user and the target is not left half-written.
  bool CopyTable(int Index, const std::string& TablePath, std::string& Source, std::string& Target,
                 std::string& Error) const;

  std::vector<TVehicleEntry> Entries;

 private:
  std::string folder_;
};

// The program's vehicle folder (application data + "System/Tables/KIT_T_Mot/").
std::string DefaultVehicleFolder();
