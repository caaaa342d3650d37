/*
 * Provides file services on Linux: wildcard search, copying, renaming, hiding, folder creation and
 * standard folders, along with name masks, user and host names and image positions in grid cells.
 * Functions that take a path make it native with platform::NativePath and then use system calls or
 * the local helpers. Two kinds of mask share one parser and matcher: directory patterns know "*"
 * and "?" and fold ASCII letters, while MatchesMask adds sets and folds by Windows-1252. Failures
 * mostly come back as false, an empty text or a code; a bad mask or a path that cannot be resolved
 * throws.
 */
#include "settings/FileHelpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/Cp1252.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "platform/ProgramFile.h"
#include "platform/VersionResource.h"
#include "settings/TextHelpers.h"

namespace {

// --- wildcard masks ---------------------------------------------------------

struct MaskElement {
  enum Kind { kLiteral, kAny, kStar, kSet } kind = kLiteral;
  char literal = 0;
  bool negated = false;
  // Both ends belong to the range and are already folded; a single character is stored as a range
  // from itself to itself.
  std::vector<std::pair<char, char>> ranges;
};

using CaseFold = char (*)(char);

char AsciiFold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// Parses a mask; sets only when `withSets` (the directory search knows none).
std::vector<MaskElement> ParseMask(std::string_view mask, bool withSets, CaseFold fold) {
  // One element stands for one character of the name, except a star. With sets, "a[!0-9]*" gives
  // three elements: a literal, a negated set and a star.
  std::vector<MaskElement> elements;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    MaskElement e;
    const char c = mask[i];
    if (c == '*') {
      e.kind = MaskElement::kStar;
    } else if (c == '?') {
      e.kind = MaskElement::kAny;
    } else if (c == '[' && withSets) {
      e.kind = MaskElement::kSet;
      std::size_t j = i + 1;
      if (j < mask.size() && mask[j] == '!') {
        e.negated = true;
        ++j;
      }
      while (j < mask.size() && mask[j] != ']') {
        const char lo = fold(mask[j]);
        // A range such as "a-c" takes three characters, hence the step of 3. A "-" right before
        // "]" has no upper end and throws.
        if (j + 1 < mask.size() && mask[j + 1] == '-') {
          if (j + 2 >= mask.size() || mask[j + 2] == ']') {
            throw EMaskException("Invalid mask '" + std::string(mask) + "': unfinished range in a set");
          }
          e.ranges.emplace_back(lo, fold(mask[j + 2]));
          j += 3;
        } else {
          e.ranges.emplace_back(lo, lo);
          ++j;
        }
      }
      if (j >= mask.size()) throw EMaskException("Invalid mask '" + std::string(mask) + "': unclosed set");
      // "[]" and "[!]" end here, because the first "]" closes the set.
      if (e.ranges.empty()) throw EMaskException("Invalid mask '" + std::string(mask) + "': empty set");
      // Leaves i on the "]"; the loop's own step moves past it.
      i = j;
    } else {
      e.literal = fold(c);
    }
    elements.push_back(std::move(e));
  }
  return elements;
}

bool ElementMatches(const MaskElement& e, char c) {
  switch (e.kind) {
    case MaskElement::kLiteral: return e.literal == c;
    case MaskElement::kAny: return true;
    case MaskElement::kSet: {
      // Compared as unsigned, since a char from 0x80 up can be negative and would fall on the
      // wrong side of a range.
      const auto u = static_cast<unsigned char>(c);
      const bool inSet = std::any_of(e.ranges.begin(), e.ranges.end(), [u](const auto& r) {
        return u >= static_cast<unsigned char>(r.first) && u <= static_cast<unsigned char>(r.second);
      });
      return inSet != e.negated;
    }
    // MatchElements handles a star before it asks here.
    case MaskElement::kStar: return false;
  }
  return false;
}

// Matching with the usual backtracking over the last "*": linear in practice.
bool MatchElements(const std::vector<MaskElement>& elements, std::string_view name, CaseFold fold) {
  // With "a*bc" and "abxbc" the star first covers nothing, "b" fits, then "c" fails on "x". The
  // matcher goes back behind the star, lets it cover one more character at a time, and finds "bc"
  // at the end.
  std::size_t e = 0, n = 0;
  std::optional<std::size_t> starE;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (e < elements.size() && elements[e].kind == MaskElement::kStar) {
      starE = e++;
      starN = n;
    } else if (e < elements.size() && ElementMatches(elements[e], fold(name[n]))) {
      ++e;
      ++n;
    } else if (starE) {
      // Only the last star is retried: the element after it is tried again one character further
      // on.
      e = *starE + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (e < elements.size() && elements[e].kind == MaskElement::kStar) ++e;
  // Stars left over may match nothing; another element left over means the name is too short.
  return e == elements.size();
}

// A name against a directory-search pattern: "*" and "?", ASCII letters
// without regard to case, and a trailing ".*" also matching names without
// an extension.
bool MatchesSearchPattern(std::string_view name, std::string_view pattern) {
  if (MatchElements(ParseMask(pattern, false, AsciiFold), name, AsciiFold)) return true;
  // "*.*" needs a dot in the first attempt; with ".*" cut off, the remaining "*" also matches
  // "README".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
    return MatchElements(ParseMask(pattern.substr(0, pattern.size() - 2), false, AsciiFold), name, AsciiFold);
  }
  return false;
}

// --- paths ------------------------------------------------------------------

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Splits a native path into its folder (with trailing "/", or "") and name.
std::pair<std::string, std::string> SplitFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// visit returns false to stop the walk. A folder that cannot be opened looks like an empty one to
// the caller, and the entries come in no fixed order.
template <typename Visit>
void ForEachEntry(const std::string& folder, Visit visit) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!visit(name)) break;
  }
  closedir(dir);
}

int RetryOnInterrupt(auto call) {
  for (;;) {
    const auto result = call();
    // Only an interrupted call is repeated; after another failure errno is still set for the
    // caller.
    if (result >= 0 || errno != EINTR) return static_cast<int>(result);
  }
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  // write may take fewer bytes than offered, so the rest is offered again until nothing is left.
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure too; repeating it could loop without end.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The block copy behind CopyFileBuffered and the move between file systems;
// `exclusive` refuses an existing target instead of overwriting it.
int CopyBlocks(const std::string& source, const std::string& target, bool exclusive) {
  // Result codes: 0 success, 1 source not accessible, 2 target not to be opened or the same file
  // as the source, 3 read error, 4 write error, 5 source dates and rights not readable.
  struct stat sourceInfo;
  if (stat(source.c_str(), &sourceInfo) != 0) return 1;
  const int in = RetryOnInterrupt([&] { return open(source.c_str(), O_RDONLY | O_CLOEXEC); });
  if (in < 0) return 1;
  struct stat targetInfo;
  // Device and inode number together identify a file, whichever path or link leads to it.
  if (stat(target.c_str(), &targetInfo) == 0 && targetInfo.st_dev == sourceInfo.st_dev &&
      targetInfo.st_ino == sourceInfo.st_ino) {
    close(in);  // copying a file onto itself would truncate it
    return 2;
  }
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  // A new target is open to its owner only while it is being filled; fchmod below gives it the
  // rights of the source.
  const int out = RetryOnInterrupt([&] { return open(target.c_str(), flags, 0600); });
  if (out < 0) {
    close(in);
    return 2;
  }
  int code = 0;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      code = 3;
      break;
    }
    if (!WriteAll(out, buffer, static_cast<std::size_t>(n))) {
      code = 4;
      break;
    }
    // A short block ends the copy: 10000 bytes come as 4096, 4096 and 1808. For 8192 bytes a third
    // read gives 0, which writes nothing and ends here.
    if (n < static_cast<ssize_t>(sizeof buffer)) break;
  }
  if (code == 0) {
    struct stat dated;
    if (fstat(in, &dated) != 0) {
      code = 5;
    } else {
      // Set after the last write, because writing would renew the modification time.
      const timespec times[2] = {dated.st_atim, dated.st_mtim};
      futimens(out, times);
      fchmod(out, dated.st_mode & 07777);
    }
  }
  // close can report a delayed write error, so its failure counts as one, but it does not replace
  // an earlier code.
  if (close(out) != 0 && code == 0) code = 4;
  close(in);
  // No partial copy is left behind. The former content of an overwritten target is already gone by
  // then, through O_TRUNC.
  if (code != 0) unlink(target.c_str());
  return code;
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// Replaces `path` through a temporary file in its folder.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  // The temporary file lies in the same folder because rename works only within one file system.
  // The swap is one step, so a reader of path finds the old or the new content, not half of it.
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fchmod(fd, 0644) == 0;
  // close comes first so that it runs in any case; rename is reached only when everything before
  // it succeeded.
  if (close(fd) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// An ini file beside the program makes that folder win in both GetDataFolder and
// GetDocumentsFolder; an empty result means there is none.
std::string DataFolderBesideProgram() {
  const std::string folder = SplitFolder(platform::ExecutablePath()).first;
  if (folder.empty()) return {};
  const auto ini = platform::FindPathNoCase(folder + "Mivo.ini");
  if (ini && !IsFolder(*ini)) return folder;
  return {};
}

}  // namespace

// --- files and folders --------------------------------------------------------

bool FileExistsText(std::string_view path) {
  // Whatever exists and is no folder counts as a file; a link whose target is missing does not
  // exist for stat.
  struct stat st;
  return !path.empty() && stat(platform::NativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FileFound(std::string_view pathOrPattern) {
  // No structured binding here: clang 14 cannot capture one in the lambda below.
  const auto parts = SplitFolder(platform::NativePath(pathOrPattern));
  const std::string& pattern = parts.second;
  // Wildcards work in the last part of the path only; a path ending in "/" has no such part.
  if (pattern.empty()) return false;
  // An empty folder stands for the current one: ForEachEntry then opens "." and the names are used
  // as they are.
  std::string folder = parts.first;
  if (!folder.empty()) {
    const auto found = platform::FindPathNoCase(folder);
    if (!found) return false;
    folder = AddBackslash(*found);
  }
  bool any = false;
  ForEachEntry(folder, [&](const std::string& name) {
    if (MatchesSearchPattern(name, pattern) && !IsFolder(folder + name)) any = true;
    // Ends the walk at the first hit.
    return !any;
  });
  return any;
}

bool FolderOfPathExists(std::string_view path) {
  // A bare file name has no folder part and gives false, although the current folder exists.
  const std::string folder = SplitFolder(platform::NativePath(path)).first;
  return !folder.empty() && IsFolder(folder);
}

bool ForceFolder(std::string_view path) {
  if (path.empty()) return false;
  const std::string folder = platform::NativePath(path);
  if (IsFolder(folder)) return true;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // Only this check decides, not the error code, so a folder that another process created in the
  // meantime counts as success.
  return IsFolder(folder);
}

bool RenameFileText(std::string_view oldPathIn, std::string_view newPathIn) {
  const std::string oldPath = WithoutTrailingSeparators(platform::NativePath(oldPathIn));
  const std::string newPath = WithoutTrailingSeparators(platform::NativePath(newPathIn));
  // The flag makes the test for an existing target and the rename one step, so a file that appears
  // in between is not overwritten.
  if (renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Saved at once, because the lstat below can change errno.
  const int error = errno;
  struct stat st;
  if (lstat(oldPath.c_str(), &st) != 0) return false;
  // Folders and links are refused here, and the exclusive copy does not overwrite an existing
  // target.
  if (error == EXDEV) {
    // Another file system: a file is copied and the original removed.
    if (!S_ISREG(st.st_mode) || CopyBlocks(oldPath, newPath, true) != 0) return false;
    // If the original cannot be removed, the copy goes again, so that the file does not end up in
    // both places.
    if (unlink(oldPath.c_str()) != 0) {
      unlink(newPath.c_str());
      return false;
    }
    return true;
  }
  // Folders take no hard links, so they cannot be renamed this way.
  if (error == EINVAL || error == ENOSYS) {
    // A file system without the no-replace flag: a hard link fails on an
    // existing target just the same.
    if (S_ISDIR(st.st_mode)) return false;
    if (link(oldPath.c_str(), newPath.c_str()) != 0) return false;
    unlink(oldPath.c_str());
    return true;
  }
  return false;
}

void SetFileHidden(std::string_view path, bool hidden) { SetFileHiddenResult(path, hidden); }

// Hides by listing the name in a file ".hidden" in the same folder, one name per line, which
// common Linux file managers read. The file itself is not renamed.
bool SetFileHiddenResult(std::string_view pathIn, bool hidden) {
  const std::string path = WithoutTrailingSeparators(platform::NativePath(pathIn));
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
  const auto [folder, name] = SplitFolder(path);
  if (name.empty() || name == "." || name == "..") return false;
  // A leading dot hides a file by itself: hiding is already done, and showing it would need
  // another name, so that fails.
  if (name.front() == '.') return hidden;

  const std::string listPath = (folder.empty() ? std::string("./") : folder) + ".hidden";
  std::vector<std::string> names;
  if (const auto bytes = ReadSmallFile(listPath)) {
    std::size_t start = 0;
    while (start < bytes->size()) {
      std::size_t end = bytes->find('\n', start);
      // The last line may lack its line feed; empty lines are dropped.
      if (end == std::string::npos) end = bytes->size();
      if (end > start) names.push_back(bytes->substr(start, end - start));
      start = end + 1;
    }
  }
  const auto it = std::find(names.begin(), names.end(), name);
  // The list already says what is wanted, so nothing is written.
  if ((it != names.end()) == hidden) return true;
  if (hidden) names.push_back(name);
  else names.erase(it);
  std::string bytes;
  for (const auto& n : names) bytes += n + "\n";
  // When the last name goes, the list file goes with it.
  if (names.empty()) return unlink(listPath.c_str()) == 0;
  return ReplaceFile(listPath, bytes);
}

void ListSubfolders(std::string_view folderIn, std::string_view pattern, std::vector<std::string>& list) {
  const std::string folder = AddBackslash(platform::NativePath(folderIn));
  // "data" becomes "data.*", which matches "data" itself as well as "data.old".
  const std::string mask = std::string(pattern) + ".*";
  std::vector<std::string> found;
  ForEachEntry(folder, [&](const std::string& name) {
    if (MatchesSearchPattern(name, mask) && IsFolder(folder + name)) found.push_back(name);
    return true;
  });
  // Only the names found now are sorted; entries the caller already had in list stay in front.
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return platform::Cp1252UpperText(a) < platform::Cp1252UpperText(b);
  });
  list.insert(list.end(), found.begin(), found.end());
}

std::string ExpandLongPathName(std::string_view pathIn) {
  std::string path = platform::NativePath(pathIn);
  // A relative path is taken from the current folder.
  if (path.empty() || path.front() != '/') {
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    path = AddBackslash(current) + path;
  }
  // "." and ".." go by the text, as a full path name is formed.
  path = std::filesystem::path(path).lexically_normal().string();
  const auto found = platform::FindPathNoCase(path);
  if (!found) throw std::runtime_error("Path " + platform::PathToText(pathIn) + " does not exist!");
  return *found;
}

std::string ExeFileName() { return SplitFolder(platform::ExecutablePath()).second; }

bool MatchesMask(std::string_view name, std::string_view mask) {
  const auto elements = ParseMask(mask, true, platform::Cp1252Upper);
  // A set counts as one wildcard however many ranges it has: "[a-z]*?" has three.
  const auto wildcards = std::count_if(elements.begin(), elements.end(),
                                       [](const MaskElement& e) { return e.kind != MaskElement::kLiteral; });
  if (wildcards > 30) throw EMaskException("Invalid mask '" + std::string(mask) + "': more than 30 wildcards");
  return MatchElements(elements, name, platform::Cp1252Upper);
}

// Overwrites an existing target and returns the codes of CopyBlocks.
int CopyFileBuffered(std::string_view source, std::string_view target) {
  return CopyBlocks(platform::NativePath(source), platform::NativePath(target), false);
}

// --- special folders and the data folder ----------------------------------------

std::string GetSpecialFolder(int folderId) {
  std::optional<QStandardPaths::StandardLocation> location;
  // Only the low byte chooses the folder; kFolderCreate is tested further down on the full id.
  switch (folderId & 0xFF) {
    case kFolderDesktop:
    case kFolderDesktopDirectory: location = QStandardPaths::DesktopLocation; break;
    case kFolderPersonal:
    case kFolderCommonDocuments: location = QStandardPaths::DocumentsLocation; break;
    case kFolderMusic: location = QStandardPaths::MusicLocation; break;
    case kFolderVideos: location = QStandardPaths::MoviesLocation; break;
    case kFolderPictures: location = QStandardPaths::PicturesLocation; break;
    case kFolderAppData:
    case kFolderLocalAppData:
    case kFolderCommonAppData: location = QStandardPaths::GenericDataLocation; break;
    case kFolderProfile: location = QStandardPaths::HomeLocation; break;
    default: break;
  }
  if (!location) return {};
  const QString path = QStandardPaths::writableLocation(*location);
  if (path.isEmpty()) return {};
  if ((folderId & kFolderCreate) != 0) QDir().mkpath(path);
  return AddBackslash(path.toStdString());
}

std::string GetDataFolder() {
  if (std::string beside = DataFolderBesideProgram(); !beside.empty()) return beside;
  // Nothing is created here; a caller that writes has to make the folder first, for instance with
  // ForceFolder.
  return GetSpecialFolder(kFolderCommonAppData) + kDataFolderName + "/";
}

std::string GetDocumentsFolder() {
  if (std::string beside = DataFolderBesideProgram(); !beside.empty()) return beside;
  // kFolderCreate makes the documents folder itself, not the subfolder appended to it.
  return GetSpecialFolder(kFolderCommonDocuments | kFolderCreate) + kDataFolderName + "/";
}

// --- system information ------------------------------------------------------------

std::string GetFileVersionText(std::string_view file, std::string_view key) {
  // No key, "FileVersion" and "ProductVersion" all give the same note; another key gives an empty
  // text.
  if (!key.empty() && !SameTextNoCase(key, "FileVersion") && !SameTextNoCase(key, "ProductVersion")) return {};
  return platform::ReadVersionNote(platform::NativePath(file)).value_or("");
}

std::string GetCurrentUserName() {
  passwd entry;
  passwd* result = nullptr;
  std::vector<char> buffer(16384);
  // A user without an entry gives 0 with a null result, so both are tested. The strings of entry
  // lie in buffer, so the name is converted before buffer goes.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr) return {};
  return platform::Utf8ToCp1252(result->pw_name);
}

std::string GetComputerNameText() {
  char name[256] = {};
  // One byte less than the array is offered, so the zeroed last byte ends the text even if the
  // name was cut.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return platform::Utf8ToCp1252(name);
}

bool IsStyleActive() { return true; }

// --- grid drawing -------------------------------------------------------------------

GridPoint DrawGridImage(const GridRect& cell, int imageWidth, int imageHeight, int mode) {
  // Draws nothing, only computes the top left corner. In a cell from 10 to 30 an image 16 high
  // starts at 10 + (20 - 16) / 2 = 12; one 24 high starts at 8, above the cell.
  const int y = cell.top + (cell.bottom - cell.top - imageHeight) / 2;
  // Mode 3 leaves 2 pixels at the left edge; other modes put the image flush right, so a width of
  // 16 in a cell ending at 180 starts at 164.
  const int x = mode == 3 ? cell.left + 2 : cell.right - imageWidth;
  return {x, y};
}

GridPoint DrawGridImageCentred(const GridRect& cell, int imageWidth, int imageHeight) {
  // Centred both ways: a width of 16 in a cell from 0 to 100 starts at (100 - 16) / 2 = 42.
  return {cell.left + (cell.right - cell.left - imageWidth) / 2, cell.top + (cell.bottom - cell.top - imageHeight) / 2};
}
