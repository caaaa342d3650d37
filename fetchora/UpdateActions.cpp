/*
 * Carries out the file operations and program starts that the action sections of a description ask
 * for. Each Do method takes its lines from Values, sends every path through Expand, logs the
 * outcome and goes on with the next line, so a refused or failed line costs only itself. RunAll's
 * order matters because later sections see what earlier ones left: a file renamed first can be
 * copied under its new name. The description is held by reference and must outlive the object. The
 * log function is called without a check and so must be set, while the run and show functions may
 * be empty.
 */
#include "fetchora/UpdateActions.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/PathNames.h"
#include "settings/FileHelpers.h"
#include "settings/ProcessHelpers.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

std::string ActionUpper(const std::string& text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A path that cannot be read counts as no folder. stat follows links, so a link to a folder counts
// as one.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The existing spelling of a path when one is found without regard to
// letter case, else the path as given.
std::string OnDisk(const std::string& path) {
  auto found = platform::FindPathNoCase(path);
  return found ? *found : path;
}

// The slash stays on the result: "/opt/a/b.txt" gives "/opt/a/", and a bare name gives an empty
// string.
std::string ActionFolderOf(const std::string& path) {
  const std::size_t sep = path.find_last_of('/');
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

}  // namespace

TUpdateActions::TUpdateActions(const TMyMemIniFile& description, TUpdateFolders folders, LogFn log, RunFn run,
                               ShowFn show)
    : ini_(description), folders_(std::move(folders)), log_(std::move(log)), run_(std::move(run)), show_(std::move(show)) {}

std::vector<std::string> TUpdateActions::Values(const char* section) const {
  std::vector<std::string> lines;
  ini_.ReadSectionValues(section, lines);
  std::vector<std::string> values;
  for (const std::string& line : lines) {
    // Cuts at the first "=" only, so a value may hold more of them: "1=a=b" gives "a=b". A line
    // without "=" is dropped.
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) values.push_back(line.substr(eq + 1));
  }
  return values;
}

bool TUpdateActions::Expand(const std::string& section, const std::string& path, std::string& out) {
  std::string why = "no path given";
  std::optional<TExpandedPath> e;
  if (!Trim(path).empty()) e = ExpandActionPath(folders_, platform::PathFromText(path), &why);
  // An empty relative part means the path names just the base folder. It is refused, so that no
  // action is applied to the base folder itself.
  if (!e || e->Relative.empty()) {
    if (e) why = "no file named";
    log_("Action of " + section + " refused for " + Trim(path) + ": " + why + "!");
    return false;
  }
  // Destinations pass through this lookup too. If "README.TXT" exists, a destination "Readme.txt"
  // becomes that spelling, and the callers' checks for an existing destination see it.
  out = OnDisk(e->Path);
  return true;
}

// The first word of a value is the source and the second the destination. A refused source ends
// the condition early, so such a line logs one refusal and not two. Folders are tested first,
// which leaves the file branches to paths that are no folder.
void TUpdateActions::DoRenameActions() {
  for (const std::string& value : Values("_Rename_")) {
    std::string s, d;
    if (!Expand("_Rename_", ExtractWord(1, value, ","), s) || !Expand("_Rename_", ExtractWord(2, value, ","), d))
      continue;
    if (IsFolder(s)) {
      if (FileFound(d)) log_("Unable to rename folder " + s + " to " + d + "! Destination file already exists!");
      else if (RenameFileText(s, d)) log_("Folder " + s + " renamed to " + d + "!");
      else log_("Unable to rename folder " + s + " to " + d + "! Unknown reason!");
    } else if (!FileFound(s)) {
      log_("Unable to rename file " + s + " to " + d + "! File not found!");
    } else if (FileFound(d)) {
      log_("Unable to rename file " + s + " to " + d + "! Destination file already exists!");
    } else if (RenameFileText(s, d)) {
      log_("File " + s + " renamed to " + d + "!");
    } else {
      log_("Unable to rename file " + s + " to " + d + "! Unknown reason!");
    }
  }
}

// The whole value is taken as the path, so a comma can be part of the file name here, unlike in
// the sections that split their values at commas.
void TUpdateActions::DoDeleteActions() {
  for (const std::string& value : Values("_Delete_")) {
    std::string f;
    if (!Expand("_Delete_", value, f)) continue;
    if (!FileFound(f)) log_("Unable to delete file " + f + "! File not found!");
    else if (std::remove(f.c_str()) == 0) log_("File " + f + " deleted!");
    else log_("Unable to delete file " + f + "! Unknown reason!");
  }
}

// Moves by copying and then removing the source. The removal is tried only after the copy has
// returned 0, so a failed copy leaves the source in place; when just the removal fails, both files
// remain and the failure is logged.
void TUpdateActions::DoMoveActions() {
  for (const std::string& raw : Values("_Move_")) {
    // A blank after every comma keeps an empty field in its place.
    const std::string value = SpaceAfterCommas(raw);
    std::string s, d;
    if (!Expand("_Move_", ExtractWord(1, value, ","), s) || !Expand("_Move_", ExtractWord(2, value, ","), d)) continue;
    if (!FileFound(s)) {
      log_("Unable to move file " + s + " to " + d + "! File not found!");
    } else if (FileFound(d)) {
      log_("Unable to move file " + s + " to " + d + "! Destination file already exists!");
    } else if (CopyFileBuffered(s, d) == 0 && std::remove(s.c_str()) == 0) {
      log_("File " + s + " moved to " + d + "!");
    } else {
      log_("Unable to move file " + s + " to " + d + "! Unknown reason!");
    }
  }
}

void TUpdateActions::DoCopyActions() {
  for (const std::string& value : Values("_Copy_")) {
    std::string s, d;
    if (!Expand("_Copy_", ExtractWord(1, value, ","), s) || !Expand("_Copy_", ExtractWord(2, value, ","), d)) continue;
    if (!FileFound(s)) {
      log_("Unable to copy file " + s + " to " + d + "! File not found!");
    } else if (FileFound(d)) {
      // The destination's folder is created before the copy, and the copy is not tried when that
      // fails.
      log_("Unable to copy file " + s + " to " + d + "! Destination file already exists!");
    } else if (ForceFolder(ActionFolderOf(d)) && CopyFileBuffered(s, d) == 0) {
      log_("File " + s + " copied to " + d + "!");
    } else {
      log_("Unable to copy file " + s + " to " + d + "! Unknown reason!");
    }
  }
}

void TUpdateActions::DoExecuteActions() {
  for (const std::string& value : Values("_Execute_")) {
    std::string f;
    if (!Expand("_Execute_", ExtractWord(1, value, ","), f)) continue;
    if (!FileFound(f)) {
      log_("Unable to execute file " + f + "! File not found!");
      continue;
    }
    // The fields are program, parameters, window and wait. "tool.exe,/a /b,minimised,1" runs
    // tool.exe with the two arguments "/a" and "/b", cut at the blank, shown minimised because
    // "MINIMISED" is shortened to "MIN", and waited for. An unknown window word means a normal
    // window, and a wait field other than "1" means no waiting.
    std::vector<std::string> arguments;
    const std::string parameters = Trim(ExtractWord(2, value, ","));
    for (std::size_t i = 1; i <= WordCount(parameters, " "); ++i) arguments.push_back(ExtractWord(i, parameters, " "));
    const std::string window = ActionUpper(Trim(ExtractWord(3, value, ","))).substr(0, 3);
    const int show = window == "MAX" ? kShowMaximised : window == "MIN" ? kShowMinimised : kShowNormal;
    const bool wait = Trim(ExtractWord(4, value, ",")) == "1";
    log_("File " + f + " started!");
    if (run_) run_(f, arguments, wait, show);
  }
}

std::string TUpdateActions::DescriptionText() const {
  std::string text;
  for (int i = 0;; ++i) {
    const std::string key = std::to_string(i);
    // The first gap ends the text: with the keys "0", "1" and "3", the line under "3" is not read.
    if (!ini_.ValueExists("_ShowText_", key)) break;
    text += ini_.ReadString("_ShowText_", key, "") + "\r";
  }
  return text;
}

void TUpdateActions::ShowDescriptionText() {
  const std::string text = DescriptionText();
  // Blank lines still add their carriage returns to the text, so the test is made on the trimmed
  // text and not on its plain length.
  if (!Trim(text).empty() && show_) show_(text);
}

void TUpdateActions::RunAll() {
  DoRenameActions();
  DoDeleteActions();
  DoMoveActions();
  DoCopyActions();
  DoExecuteActions();
  ShowDescriptionText();
}
