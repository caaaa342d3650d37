#pragma once
// An in-memory ini file that keeps its disk file in step: every effective
// change rewrites the file at once, except inside an update bracket
// (BeginUpdate ... EndUpdate, nestable), whose outermost end writes once.
#include <string>
#include <vector>

#include "settings/MyMemIniFile.h"

class TIniDatei : public TMyMemIniFile {
 public:
  TIniDatei(const std::string& FileName, bool BRemoveComments);

  // Stores and saves only when Value differs from the key's current text
  // (a missing key reads as "": an empty value for it is no change).
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  // Stores and saves, an empty value for a missing key too.
  void StoreString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  // Nothing while an update runs (true). Otherwise up to 10 attempts 200 ms
  // apart; after a good write the callback fires and SomethingChanged is
  // cleared; after the last failed attempt the failure is logged and the
  // result is false.
  bool SaveToFile(const std::string& FileName) override;

  void BeginUpdate();
  void EndUpdate();
  void SetChangesMadeCallBackProc(TChangesMadeCallBackProc Proc) { ChangesMadeCallBackProc = Proc; }

  // Replaces the section by List: "name=value" lines keep their key, other
  // lines are written under their index; every line is stored, an empty
  // value too.
  void WriteSection(const std::string& Gruppe, const std::vector<std::string>& List);
  // The section's values: every line with "=" becomes its trimmed value.
  void GetStringGroupValue(const std::string& Gruppe, std::vector<std::string>* List) const;
  // The section's trimmed names into Item and values into Value (inserted at
  // the line's index; Value is not cleared first).
  void GetStringGroup(const std::string& Gruppe, std::vector<std::string>* Item,
                      std::vector<std::string>* Value) const;
  // Writes List[i] under the keys "0", "1", ...; keys beyond stay.
  void SetStringGroupValues(const std::string& Gruppe, const std::vector<std::string>& List);
  // The value of DirName + "_DRV" as a folder: "D" -> "D:\", "C:\Data" -> "C:\Data\".
  std::string GetStringDirectory(const std::string& Gruppe, const std::string& DirName) const;
  std::string GetStringDirectoryEx(const std::string& Gruppe, const std::string& DirName,
                                   const std::string& Default) const;
  bool ReadSectionsSafe(std::vector<std::string>& List) const;

  bool InUpdate() const { return FInUpdate; }
  int InUpdateCounter() const { return FInUpdateCounter; }
  bool SomethingChanged() const { return FSomethingChanged; }

 protected:
  // The pause between two save attempts; tests replace it.
  virtual void PauseBeforeRetry();

 private:
  TChangesMadeCallBackProc ChangesMadeCallBackProc = nullptr;
  bool FInUpdate = false;
  int FInUpdateCounter = 0;
  bool FSomethingChanged = false;
};
