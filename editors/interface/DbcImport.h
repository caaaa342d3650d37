#pragma once
// Importing CAN channel descriptions: the file prompt shared by the DBC,
// A2L and CCP imports, and the runner that turns A2L and CCP files into
// setting files through the sibling converters Ferrago (A2L to an
// intermediate list) and Lisbane (list or CCP file to .LDD).
#include <string>

#include "platform/UiService.h"

enum class TFileGetType { fgtDBC, fgtA2L, fgtCCP };

// What the prompt shows for one kind of file and what its buttons do.
struct TGetDbcNameModel {
  TFileGetType FileGetType = TFileGetType::fgtDBC;
  std::string Filter;

  std::string Caption() const;
  std::string LabelText() const;
  // The name the field starts with: the last file of this kind.
  std::string StartName() const;
  // The "..." button's question, starting at the typed name's folder (the
  // temporary folder when nothing is typed).
  platform::FilePrompt BrowsePrompt(const std::string& typed) const;
  // OK: an existing file becomes the last file of its kind.
  void Confirm(const std::string& typed) const;
};

// The prompts; true when the user pressed OK (the name may name no file).
// Each first checks that what the import needs is in the program folder.
bool AskDbcFileName(std::string& FileName);
bool AskA2LFileName(std::string& FileName);
bool AskCcpFileName(std::string& FileName);

// "<user data folder>/Settings/CCP/", made when missing.
std::string ImportFolder();

// True when the result .LDD exists in the import folder after the sibling
// programs ended (Engine.a2l: Engine.A2L_LDD, then Engine.LDD).
bool ImportA2L(const std::string& A2LPath);
bool ImportCcp(const std::string& CcpPath);
// An update of an earlier import, Lisbane reading the previous CCP file.
bool ImportA2LWithCcp(const std::string& A2LPath, const std::string& PreviousCcpPath);
