/*
 * Lists the data sheets kept as P_*.HED files, runs the choice of one of them when a logger
 * changes its name, and reads and saves the comment lines of a data sheet. The choice depends on
 * an order: SetNames first, then FirstActivation, which fills the list once, then the clicks,
 * which only return what the window has to do and copy nothing themselves. Names are compared in
 * upper case throughout, while paths are built from the name found on disk.
 */
#include "recorded/PermanentSheets.h"

#include <algorithm>
#include <filesystem>

#include "comm/PermanentFile.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/IniDatei.h"
#include "settings/SettingsServices.h"

namespace fs = std::filesystem;

namespace {

std::string SheetsUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An empty data path stays empty instead of becoming "/", which would point at the root of the
// file system.
std::string SheetsDataFolder() {
  if (!Translator) return {};
  std::string d = Translator->DataPath();
  if (!d.empty() && d.back() != '/') d += '/';
  return d;
}

// The permanent sheets as the dialog lists them (upper case, without
// extension) and their files as they are named on disk.
struct TSheetFile {
  std::string Entry, FileName;
};

std::vector<TSheetFile> PermanentSheetFiles() {
  std::vector<TSheetFile> sheets;
  // A folder that cannot be opened gives an empty list through ec, not an exception.
  std::error_code ec;
  const std::string folder = PermanentFileFolder();
  if (folder.empty()) return sheets;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string file = e.path().filename().string();
    const std::string name = SheetsUpper(file);
    // More than 6 characters means at least one between "P_" and ".HED": "p_a.hed" is listed as
    // "P_A", "P_.HED" is not.
    if (name.size() > 6 && name.rfind("P_", 0) == 0 && name.substr(name.size() - 4) == ".HED" && e.is_regular_file(ec))
      sheets.push_back({name.substr(0, name.size() - 4), file});
  }
  return sheets;
}

std::vector<std::string> PermanentEntries() {
  std::vector<std::string> names;
  for (const TSheetFile& f : PermanentSheetFiles()) names.push_back(f.Entry);
  return names;
}

// Takes the entry with its "P_" and without extension. The folder is read again on each call, so
// the answer can differ from the Entries listed earlier.
bool PermanentExists(const std::string& entry) {
  std::error_code ec;
  for (const std::string& n : PermanentEntries())
    if (n == SheetsUpper(entry)) return true;
  return false;
}

std::string SheetsText(int n) { return SettingsServices().TranslatorText(n); }

}  // namespace

void TAskPermanent::SetNames(const std::string& aOldName, const std::string& aNewName) {
  OldName = SheetsUpper(aOldName);
  NewName = SheetsUpper(aNewName);
}

void TAskPermanent::FirstActivation() {
  if (!First) return;
  First = false;
  Entries = PermanentEntries();
  // The new name is tried last, so it wins when both sheets exist; with neither, Selected keeps
  // its value.
  for (const std::string& want : {"P_" + OldName, "P_" + NewName}) {
    const auto it = std::find(Entries.begin(), Entries.end(), want);
    if (it != Entries.end()) Selected = static_cast<int>(it - Entries.begin());
  }
}

std::string TAskPermanent::ResultName() const {
  return Selected >= 0 && Selected < static_cast<int>(Entries.size()) ? Entries[static_cast<std::size_t>(Selected)]
                                                                     : std::string();
}

TAskPermanent::TAction TAskPermanent::OkClick() {
  const std::string chosen = ResultName();
  if (chosen.empty()) {
    platform::Ui().ShowMessage(SheetsText(1400001));
    return TAction::Stay;
  }
  // No question is needed when the name is unchanged, the old name has no sheet, or the new name's
  // own sheet is chosen.
  if (OldName == NewName || !PermanentExists("P_" + OldName) || chosen == "P_" + NewName) return TAction::CloseOk;
  // The chosen file may have gone since the list was filled; the dialog then stays open.
  if (!PermanentExists(chosen)) return TAction::Stay;
  if (!PermanentExists("P_" + NewName)) return TAction::CloseOk;
  // Here P_NewName exists and another sheet is chosen, for example P_A for a logger renamed from A
  // to B. Both questions need a yes; a no to either keeps the dialog open.
  if (!platform::Ui().AskYesNo(SheetsText(1400002), false)) return TAction::Stay;
  if (!platform::Ui().AskYesNo(platform::PathToText(chosen) + " --> P_" + NewName + "\r\r" + SheetsText(1400003), false)) return TAction::Stay;
  return TAction::CloseOk;
}

TAskPermanent::TAction TAskPermanent::CancelClick() {
  return platform::Ui().AskYesNo(SheetsText(1400000), false) ? TAction::CloseCancel : TAction::Stay;
}

bool AnyPermanentFile() { return !PermanentEntries().empty(); }

std::string PermanentSheetOfEntry(const std::string& Entry) {
  // The entry is upper case; the file keeps the case it has on disk.
  for (const TSheetFile& f : PermanentSheetFiles())
    if (f.Entry == SheetsUpper(Entry)) return PermanentFileFolder() + f.FileName;
  // An entry that is not listed still gives a path, spelled as passed in, with no check that the
  // file exists.
  return PermanentFileFolder() + Entry + ".HED";
}

std::vector<std::string> ReadQuickInfo(const std::string& HedFile) {
  TIniDatei ini(HedFile, false);
  std::vector<std::string> keys;
  ini.ReadSection("Comment", keys);
  std::vector<std::string> lines;
  for (const std::string& k : keys) lines.push_back(ini.ReadString("Comment", k, ""));
  return lines;
}

void SaveQuickInfo(const std::string& HedFile, const std::vector<std::string>& Lines) {
  TIniDatei ini(HedFile, false);
  ini.BeginUpdate();
  // Without erasing first, a comment cut from five lines to two would keep its old keys "2" to
  // "4".
  ini.EraseSection("Comment");
  // Every line is a key, an empty one too: it is a line of the comment.
  for (std::size_t i = 0; i < Lines.size(); ++i) ini.StoreString("Comment", std::to_string(i), Lines[i]);
  ini.EndUpdate();
}

std::string QuickInfoText(const std::vector<std::string>& Lines) {
  std::string text;
  for (std::size_t i = 0; i < Lines.size(); ++i) text += (i ? "\n" : "") + Lines[i];
  return text;
}

void SaveQuickInfoText(const std::string& HedFile, const std::string& Shown, const std::string& Text) {
  if (Text == Shown) return;
  // An emptied memo has no line; otherwise every line counts, empty ones too.
  std::vector<std::string> lines;
  // The first line has to exist before the loop, which appends to lines.back(). "a\n\nb" becomes
  // "a", "" and "b", the reverse of QuickInfoText.
  if (!Text.empty()) lines.emplace_back();
  for (char c : Text) {
    if (c == '\n') lines.emplace_back();
    else lines.back() += c;
  }
  SaveQuickInfo(HedFile, lines);
}

std::string QuickInfoFile(const std::string& FileName) {
  if (!FileName.empty()) return FileName;
  if (!Translator || !Translator->IniFile) return {};
  const std::string data = platform::PathFromText(Translator->IniFile->ReadString("Start", "Data", ""));
  const std::string event = platform::PathFromText(Translator->IniFile->ReadString("Start", "Event", ""));
  if (data.empty()) return {};
  // Only the stem of the data name counts: "x/Run1.DDD" with event "E5" leads to
  // "E5/Run1.MES/Run1.HED" below the data folder.
  const std::string base = fs::path(data).stem().string();
  std::string folder = SheetsDataFolder() + event;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + base + ".MES/" + base + ".HED";
}
