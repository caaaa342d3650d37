#pragma once
// File, folder and system helpers every part of the system uses: existence
// tests, folder creation, the data-folder rule, special folders, block copy,
// version texts, user and computer names.
//
// Paths are UTF-8 with "/" (see platform/PathNames.h); "\" is accepted as a
// separator wherever a path is taken. Folders are returned with a trailing
// "/". Names and texts that are not paths are Windows-1252.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// --- files and folders ------------------------------------------------------

// The path names an existing entry that is not a folder.
bool FileExistsText(std::string_view path);
// At least one entry that is not a folder matches the path's last component,
// a name or a pattern with "*" and "?" (letter case ignored, hidden files
// included). The folder part is looked up without regard to case.
bool FileFound(std::string_view pathOrPattern);
// The folder part of the path (up to its last separator) exists; false for a
// path without a separator.
bool FolderOfPathExists(std::string_view path);
// False for ""; true when the folder exists; otherwise creates it with all
// missing parents and says whether it exists afterwards.
bool ForceFolder(std::string_view path);
// Moves or renames a file or folder. Never replaces an existing target: the
// move then fails. Between file systems a file is copied and the original
// removed.
bool RenameFileText(std::string_view oldPath, std::string_view newPath);
// Hides or shows an entry in file managers. This platform has no hidden
// attribute: the name is added to or removed from the ".hidden" list of its
// folder, which file managers honour. Names starting with "." are always
// hidden and need no entry.
void SetFileHidden(std::string_view path, bool hidden);
bool SetFileHiddenResult(std::string_view path, bool hidden);
// Appends to `list` the names of the subfolders of `folder` matching
// pattern + ".*" ("." and ".." excepted), ordered by name without regard to
// case.
void ListSubfolders(std::string_view folder, std::string_view pattern, std::vector<std::string>& list);

// The full path (relative ones taken from the current folder, "." and ".."
// resolved) with every component in its on-disk spelling. Throws std::runtime_error
// "Path <path> does not exist!" for a missing component.
std::string ExpandLongPathName(std::string_view path);
// File name of the running executable.
std::string ExeFileName();

// The error a broken mask raises (an unclosed or empty "[...]" set, or more
// than 30 wildcard elements).
class EMaskException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Wildcard match without regard to letter case: "*" any run, "?" any one
// character, "[a-f]" one of a set, "[!a-f]" one outside it. Throws
// EMaskException for a broken mask.
bool MatchesMask(std::string_view name, std::string_view mask);

// Copies through a 4096-byte buffer. 0 copied (with the source's date and
// permission bits); 1 the source cannot be read or opened; 2 the target
// cannot be created (also when it is the source itself); 3 a read failed;
// 4 a write failed; 5 the source's date cannot be read. After a failure the
// target is removed.
int CopyFileBuffered(std::string_view source, std::string_view target);

// --- special folders and the data folder -------------------------------------

// Folder ids of the shell this system asks for; or kFolderCreate into an id
// to have the folder created when it is missing.
constexpr int kFolderDesktop = 0x00;
constexpr int kFolderPersonal = 0x05;  // the user's documents
constexpr int kFolderMusic = 0x0D;
constexpr int kFolderVideos = 0x0E;
constexpr int kFolderDesktopDirectory = 0x10;
constexpr int kFolderAppData = 0x1A;
constexpr int kFolderLocalAppData = 0x1C;
constexpr int kFolderCommonAppData = 0x23;
constexpr int kFolderPictures = 0x27;
constexpr int kFolderProfile = 0x28;
constexpr int kFolderCommonDocuments = 0x2E;
constexpr int kFolderCreate = 0x8000;

// The XDG folder standing for the id, with a trailing "/"; "" for an id that
// has no counterpart here. The application-data ids all give the XDG data
// home, the document ids the XDG documents folder.
std::string GetSpecialFolder(int folderId);

// Name of the folder below the XDG data home (and documents folder) that
// holds the suite's files: Telvano and Fetchora share it.
constexpr char kDataFolderName[] = "Telvano";

// "<XDG data home>/Telvano/"; but when a "Mivo.ini" (any letter case) lies
// beside the executable, the executable's own folder.
std::string GetDataFolder();
// The same rule with the documents folder (created when missing).
std::string GetDocumentsFolder();

// --- system information --------------------------------------------------------

// Without a key: the file's version as four numbers ("1.0.0.0"). With the key
// "FileVersion" or "ProductVersion": the same text. Our own binaries carry
// their version; for any other file, or another key, the result is "".
std::string GetFileVersionText(std::string_view file, std::string_view key = {});
// Name of the user running the program, Windows-1252; "" on failure.
std::string GetCurrentUserName();
// The computer's host name, Windows-1252; "" on failure.
std::string GetComputerNameText();
// Qt's widget styles are always active.
bool IsStyleActive();

// --- grid drawing ---------------------------------------------------------------

// Where an image goes in a grid cell; widgets draw it there. Rectangles have
// an exclusive right and bottom edge.
struct GridRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
struct GridPoint {
  int x = 0;
  int y = 0;
};
// Vertically centred; 2 pixels from the left edge with mode 3, else flush
// with the right edge.
GridPoint DrawGridImage(const GridRect& cell, int imageWidth, int imageHeight, int mode);
GridPoint DrawGridImageCentred(const GridRect& cell, int imageWidth, int imageHeight);
