#pragma once
// Where the files of an update go: the folders the install folders of the
// update description may name by placeholder, the folder form of a text,
// and the expansion of "folder + file name" into a path that is checked to
// stay inside the installation.
//
// Paths are in memory form (UTF-8, "/"); "\" in the description's texts is
// a folder separator as well. Folders end in "/".
#include <optional>
#include <string>
#include <string_view>

struct TUpdateFolders {
  std::string AppPath;       // the program folder
  std::string MesDir;        // [Start] Data of "Mivo.ini"
  std::string EventPath;
  std::string DataPath;
  std::string AppDataPath;
  std::string UserDataPath;
};

// The folder form of a text: two characters ending in ":" get a separator
// appended, so does any longer text not ending in one; shorter texts stay.
std::string FolderForm(std::string_view text);

// An expanded path and where it lies.
struct TExpandedPath {
  std::string Path;         // normalised full path
  std::string BaseName;     // the placeholder used ("" for the program folder)
  std::string Base;         // the folder the path lies below
  std::string Relative;     // the path below Base
};

// Expands folder + file name: the first placeholder "<name>" of the folder
// (compared without regard to case) names the base folder and the rest of
// the folder, its separators trimmed, follows in folder form; a folder with
// no placeholder (or one whose first ">" comes before its first "<") lies
// below the program folder. Then the file name. The result is checked: the file name must be
// one path component (or empty), the folder must not be absolute, carry a
// drive, or leave its base through "..". On refusal `why` says why.
std::optional<TExpandedPath> ExpandUpdatePath(const TUpdateFolders& folders, std::string_view folder,
                                              std::string_view fileName, std::string* why = nullptr);

// A path of an action value: split at its last separator into folder part
// and file part, then expanded as above.
std::optional<TExpandedPath> ExpandActionPath(const TUpdateFolders& folders, std::string_view path,
                                              std::string* why = nullptr);

// A name that can stand as one path component: not empty, not "." or "..",
// without "/", "\" or ":".
bool IsSingleComponent(std::string_view name);

// `path` lies at or below `folder` (both normalised, folder ending in "/").
bool IsBelowFolder(std::string_view path, std::string_view folder);

// The base folder a placeholder names; the program folder for unknown names.
std::string PlaceholderBase(const TUpdateFolders& folders, std::string_view name);
