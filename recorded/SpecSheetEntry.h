#pragma once
// The decisions of the data sheet's user entry: which groups and keys are
// asked for after a download, whether the dialog may close, and the
// entries written back.
#include <string>
#include <vector>

class TIniDatei;

class TSpecSheetUserEntry {
 public:
  struct TField {
    std::string Key, Value;
  };
  struct TGroup {
    std::string Section;
    std::vector<TField> Fields;
  };

  // The groups named by the values of [SpecGroupsToEnterAfterDL] (empty
  // values left out) with the keys the data sheet holds; false when there
  // is no field to show.
  bool SetData(TIniDatei& aIni);
  // Writes every entry into the data sheet (Values in field order).
  void GetData(const std::vector<std::string>& Values);
  // The first empty field when every field must be filled, else -1.
  int FirstMissingField(const std::vector<std::string>& Values) const;

  std::vector<TGroup> Gruppen;
  bool FieldsHaveToBeSet = true;
  int FieldCount() const;

 private:
  TIniDatei* SpecSheet = nullptr;
};
