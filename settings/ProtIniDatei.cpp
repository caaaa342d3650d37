/*
 * Saves the ini file after each single change and tells a listener about it. The overrides let the
 * base class change its memory and then call SaveToFile, which writes and, outside an update,
 * fires the callback.
 */
#include "settings/ProtIniDatei.h"

TProtIniDatei::TProtIniDatei(const std::string& FileName, bool BRemoveComments)
    : MyProtIniFiles::TMyMemIniFile(FileName, BRemoveComments) {}

void TProtIniDatei::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  MyProtIniFiles::TMyMemIniFile::WriteString(Section, Ident, Value);
  SaveToFile("");
}

void TProtIniDatei::EraseSection(const std::string& Section) {
  MyProtIniFiles::TMyMemIniFile::EraseSection(Section);
  SaveToFile("");
}

void TProtIniDatei::DeleteKey(const std::string& Section, const std::string& Ident) {
  MyProtIniFiles::TMyMemIniFile::DeleteKey(Section, Ident);
  SaveToFile("");
}

bool TProtIniDatei::SaveToFile(const std::string& FileName) {
  bool written = MyProtIniFiles::TMyMemIniFile::SaveToFile(FileName);
  // Fires even when writing failed, since the values in memory have changed all the same.
  if (!FInUpdate && ChangesMadeCallBackProc) ChangesMadeCallBackProc(this);
  return written;
}

void TProtIniDatei::BeginUpdate() { FInUpdate = true; }

void TProtIniDatei::EndUpdate() {
  FInUpdate = false;
  if (ChangesMadeCallBackProc) ChangesMadeCallBackProc(this);
}

void TProtIniDatei::WriteSection(const std::string& Gruppe, const std::vector<std::string>& List) {
  // The erase and each line save on their own: ten lines make eleven saves and, outside an update,
  // eleven callbacks. Bracket the call with BeginUpdate and EndUpdate to get one callback.
  EraseSection(Gruppe);
  std::string key, value;
  for (std::size_t i = 0; i < List.size(); ++i) {
    SplitListLine(List[i], i, key, value);
    WriteString(Gruppe, key, value);
  }
}
