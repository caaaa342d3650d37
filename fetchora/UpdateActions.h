#pragma once
// The follow-up actions of an update description, run when the update
// window closes: the sections "_Rename_", "_Delete_", "_Move_", "_Copy_",
// "_Execute_" (in this order) and then the text of "_ShowText_". Each line
// is "name=value"; the names only order the lines. Every outcome goes to the
// run log, never into a message box; no action stops the others. Every path
// must lie inside the installation (program folder or a placeholder's base);
// one that does not is logged and skipped.
#include <functional>
#include <string>
#include <vector>

#include "fetchora/UpdatePaths.h"
#include "settings/MyMemIniFile.h"

class TUpdateActions {
 public:
  using LogFn = std::function<void(const std::string&)>;
  // Starts a program with an argument list (never through a shell).
  using RunFn = std::function<void(const std::string& program, const std::vector<std::string>& arguments,
                                   bool wait, int showMode)>;
  using ShowFn = std::function<void(const std::string& text)>;

  TUpdateActions(const TMyMemIniFile& description, TUpdateFolders folders, LogFn log, RunFn run, ShowFn show);

  void DoRenameActions();
  void DoDeleteActions();
  void DoMoveActions();
  void DoCopyActions();
  void DoExecuteActions();
  void ShowDescriptionText();
  // All of them in their order.
  void RunAll();

  // The joined text of "_ShowText_" (keys "0", "1", ... up to the first
  // missing one, each followed by a carriage return).
  std::string DescriptionText() const;

 private:
  std::vector<std::string> Values(const char* section) const;
  bool Expand(const std::string& section, const std::string& path, std::string& out);

  const TMyMemIniFile& ini_;
  TUpdateFolders folders_;
  LogFn log_;
  RunFn run_;
  ShowFn show_;
};
