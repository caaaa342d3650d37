#pragma once
// How paths are written down in this system, and how names become paths.
//
// A path in memory is UTF-8, as the file system has it, with "/" between its
// components. The system's texts are Windows-1252, so a path read from a
// setting or ini file goes through PathFromText and one written into such a
// file through PathToText. Stored paths may still use "\" (they were written
// on Windows); every helper that takes a path accepts "\" as a separator too.
//
// The design's fixed file names ("Mivo.ini", "System", ".TBL") may lie on
// disk in any letter case; FindPathNoCase and ResolvePathNoCase find them.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "\" becomes "/"; nothing else changes.
std::string NativePath(std::string_view path);

// A path from a Windows-1252 text (setting, ini file, command argument of a
// sibling program) as a path in memory, and back. Characters a Windows-1252
// text cannot hold become '?' on the way back.
std::string PathFromText(std::string_view cp1252Path);
std::string PathToText(std::string_view path);

// The one rule for a name from a device, a setting file or a user that
// becomes one component of a path: "/", "\", ":" and control bytes (below
// 0x20, and 0x7F) become "_", every other byte stays, so files stored under
// such a name keep being found. An empty name, "." and ".." cannot name a
// component of their own: the result is std::nullopt and the caller reports
// that the name is unusable. Works on bytes, so a Windows-1252 name gives a
// Windows-1252 component (convert it with PathFromText before use).
std::optional<std::string> MakePathComponent(std::string_view name);

// The real path of `path`: each component is looked up in its folder, first
// exactly, then without regard to letter case (an exact spelling wins; among
// several case-insensitive matches the first in byte order). Accepts "/" and
// "\" as separators; a relative path stays relative to the current folder.
// std::nullopt when a component does not exist.
std::optional<std::string> FindPathNoCase(std::string_view path);

// As FindPathNoCase, but components from the first missing one on are kept
// as written: the path under which a file is to be created.
std::string ResolvePathNoCase(std::string_view path);

}  // namespace platform
