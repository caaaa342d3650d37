#pragma once
// The translator: texts of the program in the chosen language (from the
// language file), the translation of whole forms, and the program's folders
// (from the product-family file "Mivo.ini").
//
// Paths are returned in memory form (UTF-8, "/" between components) with a
// trailing "/" unless empty; folder keys of "Mivo.ini" may be written with
// "\" and are Windows-1252 text. Texts are Windows-1252.
#include <memory>
#include <shared_mutex>
#include <string>

#include "settings/IniDatei.h"

class QWidget;

enum TUserLevel { lvBeginner, lvAdvanced, lvProfi, lvSupervisor };

// Full name of the product-family file the translator opened.
extern std::string MivoIniFileName;

// A form entry of the language file split into its parts: caption (padded
// to at least one blank) and hint (the second "*"-part, a blank and the
// tag); a run of "*" counts as one separator.
struct TTranslationEntry {
  std::string Caption;
  std::string Hint;
};
TTranslationEntry SplitTranslationEntry(const std::string& entry, int tag);

// Replaces the first "%1" ... "%5" of the template by the arguments; a
// place holder inside an inserted argument stays as it is.
std::string FillPlaceHolders(const std::string& templ, const std::string (&args)[5]);

class TTranslator {
 public:
  explicit TTranslator(const std::string& ProgTexteName);
  ~TTranslator();
  TTranslator(const TTranslator&) = delete;
  TTranslator& operator=(const TTranslator&) = delete;

  // True when a language file is open afterwards.
  bool SetNewLanguage(const std::string& NeueSprache);
  // Translates the form and every component it holds that carries a tag
  // (the widget property "Tag"). Defined with the frame's widgets (frame/widgets).
  void TranslateForm(QWidget* aForm);

  std::string GetStringConstant(int ID) const;
  std::string GetStringConstantWithPlaceHolders(int ID, const std::string& P1 = {}, const std::string& P2 = {},
                                                const std::string& P3 = {}, const std::string& P4 = {},
                                                const std::string& P5 = {}) const;
  std::string GetFormString(const std::string& FormName, int ID) const;
  // The entry of a component: the form's section, then "Common", then
  // "Error in formtranslation". Nothing while no language file is open.
  bool FormEntry(const std::string& FormSection, int Tag, std::string& Entry) const;
  bool HasLanguageFile() const;
  // The file LanguageFileName would open for a language.
  std::string LanguageFileName(const std::string& Language) const;

  std::string AppPath() const;
  std::string AppDataPath() const;
  std::string UserDataPath() const;
  std::string DataPath() const;
  std::string DocuPath() const;
  std::string ChassisPath() const;
  std::string CircuitPath() const;
  std::string EventPath() const;
  std::string LDDPath() const;
  std::string LanPath() const;
  std::string SystemPath() const;
  std::string TablePath() const;
  std::string TempPath() const;
  std::string _ExecPath() const;
  bool IsInstallationInOldFolders() const { return fIsInstallationInOldFolders; }

  TIniDatei* IniFile = nullptr;  // "Mivo.ini", owned
  TUserLevel UserLevel = lvProfi;
  bool ProtokollAn = false;
  std::string ProgTexte;
  std::string Sprache;
  std::string CurrentStyleName;

 private:
  std::string Folder(const std::string& Section, const std::string& Key, const std::string& Default) const;

  mutable bool AppPathRead = false;
  mutable bool AppDataPathRead = false;
  mutable bool UserDataPathRead = false;
  mutable std::string _AppPath;
  mutable std::string _AppDataPath;
  mutable std::string _UserDataPath;
  bool fIsInstallationInOldFolders = false;
  mutable std::shared_mutex LanMutex;  // texts are read from other threads too
  std::unique_ptr<TIniDatei> LanFile;
};

// The program's one translator; created first at program start.
extern TTranslator* Translator;
