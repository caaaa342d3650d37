#pragma once
// Stand-ins for file helpers that are being written at the same time
// (platform/PathNames). Everything here lives in namespace `pending`; callers
// switch by replacing the call, then this header goes.
#include <string>
#include <string_view>

namespace pending {

// A path in memory (UTF-8; "\" accepted as separator) as the file system
// wants it.
inline std::string FsPath(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

}  // namespace pending
