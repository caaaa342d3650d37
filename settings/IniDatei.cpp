/*
 * Keeps the ini file on disk in step with the text in memory. The changing methods work through
 * the base class, set FSomethingChanged and call SaveToFile, which does nothing while FInUpdate is
 * set. BeginUpdate and EndUpdate must come in pairs, because the outermost EndUpdate does the
 * postponed save. The group methods build on these calls and split lines at their first "=".
 */
#include "settings/IniDatei.h"

#include <chrono>
#include <thread>

#include "settings/TextTrim.h"

namespace {

const int kSaveAttempts = 10;

}  // namespace

TIniDatei::TIniDatei(const std::string& FileName, bool BRemoveComments) : TMyMemIniFile(FileName, BRemoveComments) {}

void TIniDatei::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  std::string section = Section, ident = Ident, value = Value;
  // The comparison below needs the cleaned copies: a value that cleaning alters would otherwise
  // differ from the stored text on every call and rewrite the file each time.
  CleanEntry(section, ident, value);
  if (ReadString(section, ident, "") == value) return;
  StoreString(section, ident, value);
}

void TIniDatei::StoreString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  FSomethingChanged = true;
  TMyMemIniFile::WriteString(Section, Ident, Value);
  SaveToFile("");
}

// A removal inside an update is a change the update's end writes.
void TIniDatei::EraseSection(const std::string& Section) {
  // The test must come before the removal, when the section can still be found.
  if (FindSection(Section)) FSomethingChanged = true;
  TMyMemIniFile::EraseSection(Section);
  SaveToFile("");
}

void TIniDatei::DeleteKey(const std::string& Section, const std::string& Ident) {
  if (const TSection* s = FindSection(Section); s && FindKey(*s, Ident) >= 0) FSomethingChanged = true;
  TMyMemIniFile::DeleteKey(Section, Ident);
  SaveToFile("");
}

void TIniDatei::PauseBeforeRetry() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

bool TIniDatei::SaveToFile(const std::string& FileName) {
  if (FInUpdate) return true;
  std::string target = SaveTarget(FileName);
  // With no target there is nothing to write, yet the call counts as a success: the callback fires
  // and the flag is cleared.
  if (!target.empty()) {
    std::string error;
    bool written = false;
    for (int attempt = 1; attempt <= kSaveAttempts && !written; ++attempt) {
      // No pause precedes the first attempt, so ten failures block the caller for 9 * 200 ms = 1.8
      // s plus the write attempts.
      if (attempt > 1) PauseBeforeRetry();
      written = TryWriteFile(target, error);
    }
    if (!written) {
      ReportSaveFailure(target, error);
      // FSomethingChanged keeps its value here, so a change that could not be written is tried
      // again by the next outermost EndUpdate.
      return false;
    }
  }
  if (ChangesMadeCallBackProc) ChangesMadeCallBackProc(this);
  FSomethingChanged = false;
  return true;
}

void TIniDatei::BeginUpdate() {
  FInUpdate = true;
  ++FInUpdateCounter;
}

void TIniDatei::EndUpdate() {
  --FInUpdateCounter;
  // After two BeginUpdate calls the first EndUpdate leaves the counter at 1 and returns; the
  // second reaches 0 and saves. An unmatched call gives -1, which is set back to 0 below.
  if (FInUpdateCounter > 0) return;
  FInUpdate = false;
  FInUpdateCounter = 0;
  if (FSomethingChanged) SaveToFile("");
}

void TIniDatei::WriteSection(const std::string& Gruppe, const std::vector<std::string>& List) {
  EraseSection(Gruppe);
  bool opened = !FInUpdate;
  if (opened) BeginUpdate();
  std::string key, value;
  for (std::size_t i = 0; i < List.size(); ++i) {
    SplitListLine(List[i], i, key, value);
    // WriteString would skip an empty value here, since the erased key reads as "" too.
    StoreString(Gruppe, key, value);
  }
  if (opened) EndUpdate();
}

void TIniDatei::SetStringGroupValues(const std::string& Gruppe, const std::vector<std::string>& List) {
  bool opened = !FInUpdate;
  if (opened) BeginUpdate();
  // WriteString leaves the flag alone for equal values, so storing an unchanged list causes no
  // file write.
  for (std::size_t i = 0; i < List.size(); ++i) WriteString(Gruppe, std::to_string(i), List[i]);
  if (opened) EndUpdate();
}

void TIniDatei::GetStringGroupValue(const std::string& Gruppe, std::vector<std::string>* List) const {
  if (!List) return;
  ReadSectionValues(Gruppe, *List);
  for (std::string& line : *List) {
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) line = Trim(line.substr(eq + 1));
  }
}

void TIniDatei::GetStringGroup(const std::string& Gruppe, std::vector<std::string>* Item,
                               std::vector<std::string>* Value) const {
  if (!Item || !Value) return;
  ReadSectionValues(Gruppe, *Item);
  for (std::size_t i = 0; i < Item->size(); ++i) {
    std::string& line = (*Item)[i];
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      Value->insert(Value->begin() + static_cast<std::ptrdiff_t>(i), std::string());
    } else {
      // The value must be taken before the next statement cuts the line down to its name. Old
      // entries of Value move back: {"old"} with the lines a=1 and b=2 becomes {"1", "2", "old"}.
      Value->insert(Value->begin() + static_cast<std::ptrdiff_t>(i), Trim(line.substr(eq + 1)));
      line = Trim(line.substr(0, eq));
    }
  }
}

std::string TIniDatei::GetStringDirectory(const std::string& Gruppe, const std::string& DirName) const {
  return GetStringDirectoryEx(Gruppe, DirName, "");
}

std::string TIniDatei::GetStringDirectoryEx(const std::string& Gruppe, const std::string& DirName,
                                            const std::string& Default) const {
  std::string dir = ReadString(Gruppe, DirName + "_DRV", Default);
  if (dir.size() == 1) dir += ":";
  // An empty setting stays empty instead of becoming "\".
  if (!dir.empty() && dir.back() != '\\') dir += "\\";
  return dir;
}

bool TIniDatei::ReadSectionsSafe(std::vector<std::string>& List) const {
  try {
    ReadSections(List);
    return true;
  } catch (...) {
    return false;
  }
}
