#pragma once
// The program settings' ini file: every change is written to disk at once,
// also inside an update; the update bracket only holds the change callback
// back until EndUpdate, which fires it once.
#include <string>
#include <vector>

#include "settings/MyProtIniFiles.h"

class TProtIniDatei : public MyProtIniFiles::TMyMemIniFile {
 public:
  TProtIniDatei(const std::string& FileName, bool BRemoveComments);

  // Always stores and saves; no comparison with the old value.
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  // Always writes (one attempt; a failure is logged and gives false); then,
  // outside an update, fires the callback.
  bool SaveToFile(const std::string& FileName) override;

  // Not nested: the first EndUpdate ends the update.
  void BeginUpdate();
  // Ends the update and fires the callback, whether or not anything changed.
  void EndUpdate();
  void SetChangesMadeCallBackProc(TChangesMadeCallBackProc Proc) { ChangesMadeCallBackProc = Proc; }
  // Replaces the section by List, one save per line.
  void WriteSection(const std::string& Gruppe, const std::vector<std::string>& List);

  bool InUpdate() const { return FInUpdate; }

 private:
  TChangesMadeCallBackProc ChangesMadeCallBackProc = nullptr;
  bool FInUpdate = false;
};
