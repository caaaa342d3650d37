/*
 * Turns the folder and file texts of an update into full paths and refuses those that would leave
 * their base folder. ExpandActionPath cuts one text in two and hands both halves to
 * ExpandUpdatePath, which gets a base from PlaceholderBase, resolves the rest part by part and
 * joins the two. A refusal is an empty optional, with the reason stored for callers that passed a
 * place for it. Looking up USER0DIR searches the disk, so its result depends on which folders
 * exist at that moment.
 */
#include "fetchora/UpdatePaths.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/PathNames.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Changes only a to z, whatever the locale; the bytes of other UTF-8 characters lie outside that
// range and pass unchanged.
std::string PathUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The first folder "Users/User0*" below the user data folder (names in
// order, letter case ignored), with a trailing separator; "" when none.
std::string FirstUser0Folder(const std::string& userData) {
  if (userData.empty()) return {};
  auto users = platform::FindPathNoCase(userData + "Users");
  if (!users) return {};
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code given, a folder that cannot be opened yields no entries instead of an
  // exception, and the result is "".
  for (const auto& e : std::filesystem::directory_iterator(*users, ec)) {
    if (!e.is_directory(ec)) continue;
    const std::string name = e.path().filename().string();
    if (PathUpper(name).rfind("USER0", 0) == 0) names.push_back(name);
  }
  if (names.empty()) return {};
  // Directory order is unspecified, so sorting makes the choice repeatable: of "User01" and
  // "USER00" the second wins.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return PathUpper(a) < PathUpper(b); });
  return *users + "/" + names.front() + "/";
}

}  // namespace

std::string FolderForm(std::string_view text) {
  std::string out(text);
  if (out.size() == 2 && out[1] == ':') return out + "/";
  if (out.size() > 2 && !IsSeparator(out.back())) return out + "/";
  return out;
}

bool IsSingleComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos;
}

bool IsBelowFolder(std::string_view path, std::string_view folder) {
  // A plain prefix test that minds letter case. The "/" ending the folder keeps "/a/bc" from
  // counting as below "/a/b/"; an empty folder would match every path and is ruled out first.
  return !folder.empty() && path.substr(0, folder.size()) == folder;
}

std::string PlaceholderBase(const TUpdateFolders& f, std::string_view name) {
  const std::string n = PathUpper(name);
  if (n == "MESDIR") return f.MesDir;
  if (n == "EVENTDIR") return f.EventPath;
  if (n == "DATADIR") return f.DataPath;
  if (n == "APPDATA") return f.AppDataPath;
  if (n == "USERDATA") return f.UserDataPath;
  if (n == "USER0DIR") {
    std::string user0 = FirstUser0Folder(f.UserDataPath);
    return user0.empty() ? f.AppPath : user0;
  }
  return f.AppPath;  // MivoDir and any other name
}

std::optional<TExpandedPath> ExpandUpdatePath(const TUpdateFolders& folders, std::string_view folder,
                                              std::string_view fileName, std::string* why) {
  auto refuse = [&](const std::string& reason) -> std::optional<TExpandedPath> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (!fileName.empty() && !IsSingleComponent(fileName)) return refuse("the file name is not a single name");

  TExpandedPath out;
  std::string rest;
  const std::size_t open = folder.find('<');
  const std::size_t close = folder.find('>');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    rest = std::string(folder);
    out.Base = folders.AppPath;
  } else {
    out.BaseName = std::string(folder.substr(open + 1, close - open - 1));
    out.Base = PlaceholderBase(folders, out.BaseName);
    // The name is dropped whenever the base is the program folder, so an unknown placeholder, or
    // USER0DIR without a matching folder, is reported like a folder without placeholder.
    if (PathUpper(out.BaseName) == "MIVODIR" || out.Base == folders.AppPath) out.BaseName.clear();
    // Trimming lets "<DataDir>\Sub\" leave "Sub"; its leading separator would otherwise count as
    // an absolute folder below.
    std::string_view r = folder.substr(close + 1);
    while (!r.empty() && IsSeparator(r.front())) r.remove_prefix(1);
    while (!r.empty() && IsSeparator(r.back())) r.remove_suffix(1);
    rest = std::string(r);
  }
  // With an empty base the result would be a relative path, which the system resolves against the
  // current directory.
  if (out.Base.empty()) return refuse("its base folder is not known");
  if (!rest.empty() && IsSeparator(rest.front())) return refuse("the folder is absolute");
  if (rest.size() >= 2 && rest[1] == ':') return refuse("the folder names a drive");

  // Resolve "." and ".." lexically; the path may not climb above its base.
  const std::string literal = FolderForm(platform::NativePath(rest)) + std::string(fileName);
  // Works as a stack of folder names: "Sub/../Data//x.txt" pushes Sub, pops it, pushes Data, skips
  // the empty part and pushes x.txt, giving "Data/x.txt".
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= literal.size()) {
    std::size_t end = literal.find_first_of("/\\", start);
    if (end == std::string::npos) end = literal.size();
    const std::string part = literal.substr(start, end - start);
    if (part == "..") {
      // Refused at once, even if later parts would lead back below the base.
      if (parts.empty()) return refuse("the path leaves its base folder");
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      // The earlier drive test sees only the second character of the folder; this one also catches
      // "Sub/C:/x".
      if (part.find(':') != std::string::npos) return refuse("the path holds a drive");
      parts.push_back(part);
    }
    start = end + 1;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.Relative += "/";
    out.Relative += parts[i];
  }
  if (out.Relative.empty() && !fileName.empty()) return refuse("the path leaves its base folder");
  // A plain join, which relies on the base folders ending in "/".
  out.Path = out.Base + out.Relative;
  return out;
}

std::optional<TExpandedPath> ExpandActionPath(const TUpdateFolders& folders, std::string_view path, std::string* why) {
  const std::string text = Trim(path);
  const std::size_t sep = text.find_last_of("/\\");
  if (sep == std::string::npos) return ExpandUpdatePath(folders, "", text, why);
  // A placeholder's ">" may stand after the last separator ("<MivoDir>a.txt").
  const std::size_t close = text.find('>');
  if (close != std::string::npos && close > sep && text.find('<') < close)
    return ExpandUpdatePath(folders, text.substr(0, close + 1), text.substr(close + 1), why);
  // The separator stays with the folder part: "<DataDir>\Sub\a.txt" becomes "<DataDir>\Sub\" and
  // "a.txt". A text ending in a separator gives an empty file name, which the expansion accepts.
  return ExpandUpdatePath(folders, text.substr(0, sep + 1), text.substr(sep + 1), why);
}
