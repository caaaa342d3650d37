/*
 * Looks up program texts in a language file and program folders in "Mivo.ini". The constructor
 * settles the base folders, opens the ini file, then chooses language, user level and logging from
 * it, so that order matters. Text lookups take a shared lock on LanMutex and SetNewLanguage an
 * exclusive one while it exchanges LanFile. A failed text lookup returns a readable error text, or
 * false from FormEntry. Most folder getters read the ini file afresh on each call and fall back to
 * a default.
 */
#include "frame/Translator.h"

#include "frame/LanguageNames.h"
#include "frame/MessageBoxes.h"
#include "platform/PathNames.h"
#include "platform/ProgramFile.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

std::string MivoIniFileName;
TTranslator* Translator = nullptr;

namespace {

const char* const kNoLanFile = " No LAN-file!";
const char* const kFormError = "Error in formtranslation";

std::string TranslatorUpper(std::string s) {
  // The cast to unsigned char matters: toupper is undefined for the negative values that
  // Windows-1252 letters above 127 have where char is signed.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A folder as the path properties return it: empty stays empty, otherwise a
// trailing separator unless it ends in "/", "\" or ":".
std::string AsFolder(const std::string& path) { return AddBackslash(path); }

std::string TranslatorProgramBaseName() {
  std::string exe = platform::ExecutablePath();
  exe = exe.substr(exe.rfind('/') + 1);
  auto dot = exe.rfind('.');
  // Cuts the last extension only; a name that begins with its only point is kept whole. The result
  // serves as the program's section name in "Mivo.ini".
  return dot == std::string::npos || dot == 0 ? exe : exe.substr(0, dot);
}

bool FolderExists(const std::string& path) { return !path.empty() && platform::FindPathNoCase(path).has_value(); }

}  // namespace

TTranslationEntry SplitTranslationEntry(const std::string& entry, int tag) {
  TTranslationEntry e;
  // With tag 12, "Open*Opens a file" gives the caption "Open" and the hint "Opens a file 12".
  e.Caption = ExtractWord(1, entry, "*");
  if (e.Caption.empty()) e.Caption = " ";
  e.Hint = ExtractWord(2, entry, "*") + " " + std::to_string(tag);
  return e;
}

std::string FillPlaceHolders(const std::string& templ, const std::string (&args)[5]) {
  // The first occurrence of each place holder in the template; inserted
  // values are never searched.
  std::vector<std::pair<std::size_t, int>> spots;
  // Positions are collected from the untouched template before anything is inserted. For "%2 of
  // %1" with P1 "10" and P2 "%1" the spots are 6 and 0, and the result is "%1 of 10".
  for (int k = 0; k < 5; ++k) {
    const std::string marker = "%" + std::to_string(k + 1);
    std::size_t pos = templ.find(marker);
    while (pos != std::string::npos &&
           std::any_of(spots.begin(), spots.end(), [&](const auto& s) { return s.first == pos; })) {
      pos = templ.find(marker, pos + 1);
    }
    if (pos != std::string::npos) spots.emplace_back(pos, k);
  }
  // The spots were found in the order of their numbers, but the copying below runs through the
  // template from left to right.
  std::sort(spots.begin(), spots.end());
  std::string out;
  std::size_t from = 0;
  for (const auto& [pos, k] : spots) {
    if (pos < from) continue;
    out.append(templ, from, pos - from);
    out += args[k];
    // A marker is two characters long, so "%10" is read as "%1" followed by a plain "0".
    from = pos + 2;
  }
  out.append(templ, from, std::string::npos);
  return out;
}

TTranslator::TTranslator(const std::string& ProgTexteName) : ProgTexte(ProgTexteName) {
  std::string exe = platform::ExecutablePath();
  _AppPath = exe.substr(0, exe.rfind('/') + 1);
  AppPathRead = true;
  // A "Mivo.ini" beside the program makes its folder serve for application data and user data as
  // well; otherwise the data and documents folders are used.
  if (platform::FindPathNoCase(_AppPath + "Mivo.ini")) {
    fIsInstallationInOldFolders = true;
    _AppDataPath = _UserDataPath = _AppPath;
  } else {
    _AppDataPath = GetDataFolder();
    _UserDataPath = GetDocumentsFolder();
  }
  AppDataPathRead = UserDataPathRead = true;

  MivoIniFileName = platform::ResolvePathNoCase(_AppDataPath + "Mivo.ini");
  // Must be open before TempPath and SetNewLanguage run, as both read from it.
  IniFile = new TIniDatei(MivoIniFileName, true);

  const std::string temp = TempPath();
  if (!temp.empty()) ForceFolder(temp);

  SetNewLanguage(IniFile->ReadString("ALL", "SPRACHE", "Englisch"));

  const std::string level = IniFile->ReadString("ALL", "BENUTZER", "Profi");
  // The ini text is Windows-1252, hence the byte E4 in the literal. The comparison is exact, and
  // an unknown level ends up as lvProfi.
  if (level == "Anf\xE4nger") UserLevel = lvBeginner;
  else if (level == "Fortgeschrittener") UserLevel = lvAdvanced;
  else if (level == "Supervisor") UserLevel = lvSupervisor;
  else UserLevel = lvProfi;

  const std::string program = TranslatorProgramBaseName();
  const std::string protocol = IniFile->ReadString(program, "PROTOCOL", "");
  // "ON" is tested first, and other spellings are left to ReadBool. The program name HOBRIN, in
  // upper or lower case, turns the log on whatever the ini file says.
  ProtokollAn = protocol == "ON" ? true : IniFile->ReadBool(program, "PROTOCOL", false);
  if (TranslatorUpper(program) == "HOBRIN") ProtokollAn = true;
  if (ProtokollAn) ProtOpen(program);

  CurrentStyleName = IniFile->ReadString("Style", "Name", "Windows");
}

TTranslator::~TTranslator() { delete IniFile; }

std::string TTranslator::LanguageFileName(const std::string& Language) const {
  const int index = LanguageIndexOfName(Language);
  // Although const, this call changes the global CurrentLanguageIndex, so asking for a name also
  // switches the index.
  CurrentLanguageIndex = static_cast<std::int16_t>(index);
  auto build = [&](int i) {
    return platform::ResolvePathNoCase(AppPath() + LanPath() + ProgTexte + LanguageCode(i) + kLanguageFileExtension);
  };
  std::string name = build(index);
  // Languages without a file fall back to index 1. For "Englisch" there is no further fallback, so
  // the returned name may belong to no file and the caller has to check.
  if (Language != "Englisch" && !FileExistsText(name)) {
    CurrentLanguageIndex = 1;
    name = build(1);
  }
  return name;
}

bool TTranslator::SetNewLanguage(const std::string& NeueSprache) {
  {
    // The lock is released again before the search and the message box. Holding it there would
    // block a text lookup, and one made on the same thread would lock LanMutex twice, which a
    // shared_mutex does not allow.
    std::unique_lock lock(LanMutex);
    LanFile.reset();
    Sprache = NeueSprache;
  }
  const std::string file = LanguageFileName(NeueSprache);
  if (!FileExistsText(file)) {
    ShowMessageHidingStatus("Languagefile " + platform::PathToText(file) + " not found!\rDefault language kept!");
    return false;
  }
  // Opened outside the lock, so readers wait only for the pointer to move. Until then, and after a
  // return of false, they find no file and get the error texts.
  auto opened = std::make_unique<TIniDatei>(file, true);
  std::unique_lock lock(LanMutex);
  LanFile = std::move(opened);
  return true;
}

bool TTranslator::HasLanguageFile() const {
  std::shared_lock lock(LanMutex);
  return LanFile != nullptr;
}

std::string TTranslator::GetStringConstant(int ID) const {
  const std::string key = std::to_string(ID);
  std::shared_lock lock(LanMutex);
  if (!LanFile) return "Error reading string-constant: " + key + kNoLanFile;
  // ValueExists tells a missing entry from an empty one: an empty text is returned as empty, while
  // a missing 42 gives "Error reading string-constant: 42".
  if (!LanFile->ValueExists("Strings", key)) return "Error reading string-constant: " + key;
  return LanFile->ReadString("Strings", key, "");
}

std::string TTranslator::GetStringConstantWithPlaceHolders(int ID, const std::string& P1, const std::string& P2,
                                                           const std::string& P3, const std::string& P4,
                                                           const std::string& P5) const {
  // HasLanguageFile has released its shared lock before GetStringConstant takes its own; one
  // thread must not hold both at once.
  if (!HasLanguageFile()) return GetStringConstant(ID);
  const std::string args[5] = {P1, P2, P3, P4, P5};
  return FillPlaceHolders(GetStringConstant(ID), args);
}

std::string TTranslator::GetFormString(const std::string& FormName, int ID) const {
  const std::string key = std::to_string(ID);
  std::shared_lock lock(LanMutex);
  if (!LanFile)
    return "Error reading form string-constant: " + key + " form: " + FormName + kNoLanFile;
  // Returns just the caption part, and unlike FormEntry it does not look in "Common".
  return ExtractWord(1, LanFile->ReadString(FormName, key, "Error reading string-constant: " + key), "*");
}

bool TTranslator::FormEntry(const std::string& FormSection, int Tag, std::string& Entry) const {
  const std::string key = std::to_string(Tag);
  std::shared_lock lock(LanMutex);
  if (!LanFile) return false;
  // The "Common" text is the default of the form's own lookup, so the form wins. When both lack
  // the key, Entry holds the error text and the result is false; without a language file Entry is
  // untouched.
  Entry = LanFile->ReadString(FormSection, key, LanFile->ReadString("Common", key, kFormError));
  return Entry != kFormError;
}

std::string TTranslator::Folder(const std::string& Section, const std::string& Key,
                                const std::string& Default) const {
  const std::string text = IniFile->ReadString(Section, Key, "");
  // Default is already a path in memory form; only text from the ini file needs converting.
  if (text.empty()) return AsFolder(Default);
  return AsFolder(platform::PathFromText(text));
}

std::string TTranslator::AppPath() const { return _AppPath; }
std::string TTranslator::AppDataPath() const { return _AppDataPath; }
std::string TTranslator::UserDataPath() const { return _UserDataPath; }
std::string TTranslator::DataPath() const { return Folder("ALL", "DATA_DRV", ""); }
std::string TTranslator::DocuPath() const { return Folder("All", "DOCU_DRV", ""); }
std::string TTranslator::ChassisPath() const { return Folder("All", "CHASSIS_DRV", ""); }
std::string TTranslator::CircuitPath() const { return Folder("All", "Circuits_DRV", AppDataPath() + "Circuits"); }
std::string TTranslator::SystemPath() const { return Folder("All", "System_DRV", AppDataPath() + "System"); }
// Defaults build on each other: without TABLE_DRV this is "Tables" below SystemPath, which without
// System_DRV is "System" below AppDataPath.
std::string TTranslator::TablePath() const { return Folder("All", "TABLE_DRV", SystemPath() + "Tables"); }

std::string TTranslator::EventPath() const {
  const std::string event = IniFile->ReadString("START", "EVENT", "");
  if (event.empty()) return DataPath();
  // The event is a folder name below DataPath; without one, DataPath itself is the event folder.
  return AsFolder(DataPath() + platform::PathFromText(event));
}

std::string TTranslator::LanPath() const {
  // Relative to the program's folder: LanguageFileName puts AppPath in front of it.
  std::string dir = platform::PathFromText(IniFile->ReadString("ALL", "LANDIR", "LANDIR"));
  return AsFolder(dir);
}

std::string TTranslator::TempPath() const {
  std::string text = IniFile->ReadString("ALL", "TEMP_DRV", "");
  // A single character is taken as a drive letter, so "D" becomes "D:" before the conversion.
  if (text.size() == 1) text += ":";
  return AsFolder(platform::PathFromText(text));
}

std::string TTranslator::_ExecPath() const {
  std::string text = IniFile->ReadString("ALL", "EXEC_DRV", "");
  if (text.empty()) return AppPath();
  if (text.size() == 1) text += ":";
  return AsFolder(platform::PathFromText(text));
}

std::string TTranslator::LDDPath() const {
  const std::string data = DataPath();
  const std::string sub = data + "LDDFiles";
  // Asking for this path creates the subfolder, but only below a data folder that exists. If it
  // still cannot be found, DataPath is returned.
  if (FolderExists(data) && !FolderExists(sub)) ForceFolder(sub);
  if (auto found = platform::FindPathNoCase(sub)) return AsFolder(*found);
  return data;
}
