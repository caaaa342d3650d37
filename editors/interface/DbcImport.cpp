/*
 * Prompts for a DBC, A2L or CCP file and turns the last two kinds into .LDD files by running other
 * programs. A prompt opens only once the library or programs its import needs are found; its model
 * then derives the texts and the start name from the file kind and remembers a confirmed file. An
 * import makes its input absolute, checks it, derives the output names in the import folder and
 * runs one or two converters in turn. What the runs return is not looked at: an output that exists
 * afterwards is the sign of success, so old outputs are deleted before each run.
 */
#include "editors/interface/DbcImport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "editors/interface/GetDbcNameForm.h"
#include "frame/HelperLibraries.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/Cp1252.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/ProcessHelpers.h"

namespace {

namespace fs = std::filesystem;

// Follows symbolic links, so a link to a regular file counts; a folder, a device or an empty name
// does not.
bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Shown(const std::string& path) { return platform::Utf8ToCp1252(path); }

void DbcMessage(const std::string& text) { ShowMessageHidingStatus(text); }

// A name typed or chosen, made absolute: a relative name, or one that
// begins with "-", is never read as an option by the converters.
std::string Absolute(const std::string& path) {
  // An empty name stays empty, so that the IsFile test of the callers refuses it.
  if (path.empty()) return path;
  std::error_code ec;
  const fs::path p = fs::absolute(fs::path(path), ec);
  // Normalising works on the text alone and does not resolve links: "./x/../Engine.a2l" becomes
  // the current folder plus "/Engine.a2l". On an error the name is used as typed.
  return ec ? path : p.lexically_normal().string();
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Replaces what follows the last dot, so "Engine.A2L_LDD" with ".LDD" gives "Engine.LDD". After a
// slash, a dot counts only from the second character of the file name on: "/a.b/Engine" and
// "/a/.engine" get the extension appended instead of being cut.
std::string WithExtension(const std::string& path, const std::string& extension) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) return path.substr(0, dot) + extension;
  return path + extension;
}

// The joined command line serves the log only; the program gets its arguments as a list, so blanks
// in a path need no quoting here.
void DbcImportRun(const std::string& program, const std::vector<std::string>& arguments, int showMode) {
  const std::string command = CommandLineText(program, arguments);
  ProtWrite("Starting " + command);
  RunProgram(program, arguments, true, showMode);
  ProtWrite(command + " finished!");
}

std::string ProgramMissingText(const std::string& exe) { return "Program " + Shown(exe) + " not found!"; }

// Ferrago, with the status window and the wait cursor; false when it is
// missing. The intermediate file of an earlier run is removed first.
void RunFerrago(const std::string& exe, const std::string& a2l, const std::string& intermediate) {
  ::unlink(intermediate.c_str());
  // The callers learn whether the conversion worked by testing for the intermediate file; nothing
  // is reported from here.
  OpenStatusWindow("ASAP Import", 1);
  ShowStatusLine(1, "Converting A2L-File...");
  SetWaitCursor(true);
  DbcImportRun(exe, {a2l, intermediate}, kShowMinimised);
  CloseStatusWindow();
  SetWaitCursor(false);
}

// The old result is deleted first, as the closing IsFile test would otherwise take the output of
// an earlier import for a new one. The two calls around the run belong together: a return between
// them would leave the main window in its import state.
bool RunLisbane(const std::string& exe, std::vector<std::string> arguments, const std::string& result) {
  ::unlink(result.c_str());
  ShowMainWindowAroundImport(false);
  DbcImportRun(exe, arguments, kShowNormal);
  ShowMainWindowAroundImport(true);
  return IsFile(result);
}

// A CCP file goes straight to LISBANE.EXE, so only the A2L import asks for Ferrago.EXE. With both
// missing, only the first is named.
bool ConvertersPresent(bool needFerrago) {
  if (needFerrago && SiblingProgramFile("Ferrago.EXE").empty()) {
    DbcMessage("Program Ferrago.EXE not found!\r\rImport not possible!");
    return false;
  }
  if (SiblingProgramFile("LISBANE.EXE").empty()) {
    DbcMessage("Program LISBANE.EXE not found!\r\rImport not possible!");
    return false;
  }
  return true;
}

bool Ask(TFileGetType type, const std::string& filter, std::string& FileName) {
  TGetDbcNameModel model;
  model.FileGetType = type;
  model.Filter = filter;
  return RunGetDbcNameDialog(model, FileName);
}

}  // namespace

std::string TGetDbcNameModel::Caption() const {
  switch (FileGetType) {
    case TFileGetType::fgtA2L: return "A2L-Import";
    case TFileGetType::fgtCCP: return "CCP-Import";
    default: return "DBC-Import";
  }
}

std::string TGetDbcNameModel::LabelText() const {
  const int id = FileGetType == TFileGetType::fgtA2L ? 2000 : FileGetType == TFileGetType::fgtCCP ? 3000 : 1000;
  return Translator ? Translator->GetFormString("fGetDBCName", id) : "Filename of DBC file";
}

std::string TGetDbcNameModel::StartName() const {
  switch (FileGetType) {
    case TFileGetType::fgtA2L: return GetLastA2LFile();
    case TFileGetType::fgtCCP: return GetLastCCPFile();
    default: return GetLastDBCFile();
  }
}

platform::FilePrompt TGetDbcNameModel::BrowsePrompt(const std::string& typed) const {
  platform::FilePrompt p;
  p.caption = Caption();
  p.filter = Filter;
  p.defaultExtension = FileGetType == TFileGetType::fgtA2L ? "A2L" : FileGetType == TFileGetType::fgtCCP ? "CCP" : "DBC";
  p.fileName = typed;
  // Both kinds of slash end a folder, and the last one is kept in it: "/data/x.dbc" gives
  // "/data/". A bare file name gives an empty folder, not the temporary one.
  const std::size_t slash = typed.find_last_of("/\\");
  if (!typed.empty()) p.folder = slash == std::string::npos ? std::string() : typed.substr(0, slash + 1);
  else p.folder = Translator ? Translator->TempPath() : std::string();
  return p;
}

void TGetDbcNameModel::Confirm(const std::string& typed) const {
  // A name without a file leaves the remembered one as it was, so the next prompt still starts
  // with a file that existed when it was confirmed.
  if (!IsFile(typed)) return;
  switch (FileGetType) {
    case TFileGetType::fgtA2L: SetLastA2LFile(typed); break;
    case TFileGetType::fgtCCP: SetLastCCPFile(typed); break;
    default: SetLastDBCFile(typed); break;
  }
}

bool AskDbcFileName(std::string& FileName) {
  // A DBC file is not converted by the sibling programs, so this prompt depends on the library
  // instead of ConvertersPresent.
  if (HelperLibraryFile("Dexorn.DLL", false).empty()) {
    DbcMessage("Library Dexorn.DLL not found!");
    return false;
  }
  return Ask(TFileGetType::fgtDBC, "CAN-DB Files|*.DBC;*.dbc|Any Files|*.*", FileName);
}

bool AskA2LFileName(std::string& FileName) {
  if (!ConvertersPresent(true)) return false;
  return Ask(TFileGetType::fgtA2L, "ASAP2 Files|*.A2L;*.a2l|Any Files|*.*", FileName);
}

bool AskCcpFileName(std::string& FileName) {
  if (!ConvertersPresent(false)) return false;
  return Ask(TFileGetType::fgtCCP, "Zorq CCP Files|*.CCP;*.ccp|Any Files|*.*", FileName);
}

std::string ImportFolder() {
  std::string base = Translator ? Translator->UserDataPath() : GetDocumentsFolder();
  if (!base.empty() && base.back() != '/') base += '/';
  const std::string folder = base + "Settings/CCP/";
  // An error while making the folder is not reported here; the import then ends with false because
  // its output file is missing.
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

bool ImportA2L(const std::string& A2LPath) {
  const std::string exe = SiblingProgramFile("Ferrago.EXE");
  if (exe.empty()) {
    DbcMessage(ProgramMissingText(ProgramFolder() + "Ferrago.EXE"));
    return false;
  }
  const std::string a2l = Absolute(A2LPath);
  if (!IsFile(a2l)) {
    DbcMessage("File " + Shown(A2LPath) + " not found!");
    return false;
  }
  // Only the file name of the input is kept, so the outputs land in the import folder wherever the
  // A2L file lies. Inputs of the same name from different folders therefore replace each other's
  // outputs.
  const std::string intermediate = ImportFolder() + WithExtension(FileNameOf(a2l), ".A2L_LDD");
  RunFerrago(exe, a2l, intermediate);
  const std::string lisbane = SiblingProgramFile("LISBANE.EXE");
  // Lisbane reads what Ferrago wrote, so it is started only when the intermediate file is there.
  if (!IsFile(intermediate) || lisbane.empty()) return false;
  const std::string result = WithExtension(intermediate, ".LDD");
  return RunLisbane(lisbane, {intermediate, result}, result);
}

bool ImportCcp(const std::string& CcpPath) {
  const std::string ccp = Absolute(CcpPath);
  if (!IsFile(ccp)) {
    DbcMessage("File " + Shown(CcpPath) + " not found!");
    return false;
  }
  // Deleted before the program is looked for, so that an import which fails for want of
  // LISBANE.EXE leaves no older result behind either.
  const std::string result = ImportFolder() + WithExtension(FileNameOf(ccp), ".LDD");
  ::unlink(result.c_str());
  const std::string exe = SiblingProgramFile("LISBANE.EXE");
  if (exe.empty()) {
    DbcMessage(ProgramMissingText(ProgramFolder() + "LISBANE.EXE"));
    return false;
  }
  return RunLisbane(exe, {ccp, result}, result);
}

bool ImportA2LWithCcp(const std::string& A2LPath, const std::string& PreviousCcpPath) {
  const std::string exe = SiblingProgramFile("Ferrago.EXE");
  if (exe.empty()) {
    DbcMessage(ProgramMissingText(ProgramFolder() + "Ferrago.EXE"));
    return false;
  }
  const std::string a2l = Absolute(A2LPath);
  if (!IsFile(a2l)) {
    DbcMessage("File " + Shown(A2LPath) + " not found!");
    return false;
  }
  const std::string intermediate = ImportFolder() + WithExtension(FileNameOf(a2l), ".A2L_LDD");
  const std::string previous = Absolute(PreviousCcpPath);
  // Tested before RunFerrago, which deletes the earlier intermediate file: a refused update leaves
  // the files of the last import untouched.
  if (!IsFile(previous)) {
    DbcMessage("Previous import " + Shown(PreviousCcpPath) +
            " not found!\r\rUpdate not possible! Choose \"New import\"!");
    return false;
  }
  RunFerrago(exe, a2l, intermediate);
  const std::string lisbane = SiblingProgramFile("LISBANE.EXE");
  if (!IsFile(intermediate) || lisbane.empty()) return false;
  const std::string result = WithExtension(intermediate, ".LDD");
  // The previous file must come right after "/Update"; the intermediate list and the result follow
  // in the same order as in a new import.
  return RunLisbane(lisbane, {"/Update", previous, intermediate, result}, result);
}
