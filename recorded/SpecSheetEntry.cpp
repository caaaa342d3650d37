/*
 * Collects the data sheet fields a user is asked for and writes the answers back. SetData comes
 * first: it keeps a pointer to the given ini, which must live until GetData has run. Answers
 * travel as one flat list, group by group in the order of Gruppen.
 */
#include "recorded/SpecSheetEntry.h"

#include "frame/ParamHandler.h"
#include "settings/IniDatei.h"

bool TSpecSheetUserEntry::SetData(TIniDatei& aIni) {
  SpecSheet = &aIni;
  Gruppen.clear();
  FieldsHaveToBeSet = GetSpecGroupAtDownloadHaveToBeFilled();
  std::vector<std::string> keys;
  if (ParamHandler && ParamHandler->IniFile) ParamHandler->IniFile->ReadSection("SpecGroupsToEnterAfterDL", keys);
  for (const std::string& k : keys) {
    const std::string section = ParamHandler->IniFile->ReadString("SpecGroupsToEnterAfterDL", k, "");
    if (section.empty()) continue;
    TGroup g;
    g.Section = section;
    std::vector<std::string> sectionKeys;
    aIni.ReadSection(section, sectionKeys);
    for (const std::string& key : sectionKeys) g.Fields.push_back({key, aIni.ReadString(section, key, "")});
    Gruppen.push_back(std::move(g));
  }
  return FieldCount() > 0;
}

int TSpecSheetUserEntry::FieldCount() const {
  int n = 0;
  for (const TGroup& g : Gruppen) n += static_cast<int>(g.Fields.size());
  return n;
}

void TSpecSheetUserEntry::GetData(const std::vector<std::string>& Values) {
  if (!SpecSheet) return;
  std::size_t i = 0;
  for (const TGroup& g : Gruppen)
    for (const TField& f : g.Fields) {
      // A list shorter than the fields leaves the remaining keys as they are; i still advances to
      // keep fields and values in step.
      if (i < Values.size()) SpecSheet->WriteString(g.Section, f.Key, Values[i]);
      ++i;
    }
}

int TSpecSheetUserEntry::FirstMissingField(const std::vector<std::string>& Values) const {
  if (!FieldsHaveToBeSet) return -1;
  // The index returned counts through all groups, in the order GetData uses.
  for (std::size_t i = 0; i < Values.size(); ++i)
    if (Values[i].empty()) return static_cast<int>(i);
  return -1;
}
