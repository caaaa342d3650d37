/*
 * Rewrites paths between Windows-1252 text and UTF-8 with "/", and finds the on-disk spelling of a
 * path whose letter case may differ. Both lookups run through Resolve, which walks the components
 * from left to right, so each folder is already corrected before the next name is sought in it.
 * They differ only in what a missing component means: one gives up, the other keeps the rest as
 * written.
 */
#include "platform/PathNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QString>
#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/Cp1252.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The views point into path, so they are valid only as long as its text. Runs of separators yield
// no empty parts: "a//b\" gives "a" and "b".
std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    std::size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j;
  }
  return parts;
}

std::string Join(const std::string& folder, std::string_view name) {
  // An empty folder stands for the current one; adding "/" here would turn a relative path into an
  // absolute one.
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() == b.size() &&
      std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        const auto ux = static_cast<unsigned char>(x), uy = static_cast<unsigned char>(y);
        return ux == uy || (ux < 0x80 && uy < 0x80 && std::tolower(ux) == std::tolower(uy));
      })) {
    return true;
  }
  // Names beyond ASCII compare by their Unicode case folding.
  const bool ascii = std::all_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
                     std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // For pure ASCII the byte comparison above has already settled the matter, which spares the two
  // QString conversions for most folder entries.
  if (ascii) return false;
  return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
             .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

// The on-disk spelling of `name` in `folder`, or nullopt.
std::optional<std::string> FindInFolder(const std::string& folder, std::string_view name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (dirent* entry = readdir(dir)) {
    if (SameNameNoCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  }
  closedir(dir);
  if (matches.empty()) return std::nullopt;
  // readdir returns entries in no fixed order; taking the smallest makes the choice repeatable. Of
  // "DATA" and "data", "DATA" wins.
  return *std::min_element(matches.begin(), matches.end());
}

// Resolves as far as the disk allows; `missingFrom` is the index of the first
// component that does not exist (components.size() when all do).
std::string Resolve(std::string_view path, std::size_t& missingFrom) {
  const auto parts = SplitComponents(path);
  const bool absolute = !path.empty() && IsSeparator(path.front());
  const bool trailing = !path.empty() && IsSeparator(path.back()) && !parts.empty();
  std::string current = absolute ? "/" : "";
  missingFrom = parts.size();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    std::string candidate = Join(current, part);
    // After the first missing component nothing more is looked up, since its folder does not
    // exist. "." and ".." are passed through as written.
    if (missingFrom == parts.size() && part != "." && part != ".." && !Exists(candidate)) {
      if (auto found = FindInFolder(current, part)) {
        candidate = Join(current, *found);
      } else {
        missingFrom = i;
      }
    }
    current = std::move(candidate);
  }
  if (trailing) current += '/';
  return current;
}

}  // namespace

std::string NativePath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string PathFromText(std::string_view cp1252Path) { return NativePath(Cp1252ToUtf8(cp1252Path)); }

std::string PathToText(std::string_view path) { return Utf8ToCp1252(path); }

std::optional<std::string> MakePathComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  std::string out(name);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || b < 0x20 || b == 0x7F) c = '_';
  }
  return out;
}

std::optional<std::string> FindPathNoCase(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::size_t missingFrom = 0;
  std::string resolved = Resolve(path, missingFrom);
  // Equal to the component count means that nothing was missing. A bare "/" has no components and
  // so resolves to itself.
  if (missingFrom != SplitComponents(path).size()) return std::nullopt;
  return resolved;
}

std::string ResolvePathNoCase(std::string_view path) {
  std::size_t missingFrom = 0;
  return Resolve(path, missingFrom);
}

}  // namespace platform
