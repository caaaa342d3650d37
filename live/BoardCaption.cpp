/*
 * Builds the window title in two steps: the program's path picks the base title, then the file's
 * bare name is appended if there is one.
 */
#include "live/BoardCaption.h"

#include <algorithm>
#include <cctype>

namespace {
std::string CaptionTrim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}
}  // namespace

std::string BoardCaption(const std::string& currentCaption, const std::string& fileName,
                         const std::string& programPath) {
  std::string upper = programPath;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  std::string caption = "Zorq Software Dashboard";
  // Without a "-" find gives npos, and the whole caption is trimmed and used.
  if (upper.find("KIRROW") != std::string::npos) caption = CaptionTrim(currentCaption.substr(0, currentCaption.find('-')));
  if (fileName.empty()) return caption;
  std::string name = fileName;
  // The folder goes first, so a dot in its name is not taken for the extension: "a.b/c" gives "c".
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return caption + "  -  " + name;
}
