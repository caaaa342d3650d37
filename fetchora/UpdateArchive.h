#pragma once
// An update archive: a zip file, normally password-protected (traditional
// PKWARE encryption), unpacked into a folder of its own. Every entry name is
// checked before anything is written: an absolute name, a ".." that leaves
// the folder or a symbolic link refuses the whole archive.
#include <functional>
#include <optional>
#include <string>

class TUpdateArchive {
 public:
  // Asked when the password in use does not open an entry: a new password
  // to try, or nothing to stop.
  using NeedPassword = std::function<std::optional<std::string>()>;
  // Entries done and their count.
  using Progress = std::function<void(int done, int count)>;

  enum class TResult { Extracted, Unreadable, Refused, Stopped, WriteFailed };

  // Unpacks `archive` into `folder` (which must exist), trying `password`
  // first. On a refusal `detail` names the entry; otherwise it says what
  // went wrong.
  static TResult Extract(const std::string& archive, const std::string& folder, const std::string& password,
                         const NeedPassword& needPassword, const Progress& progress, std::string& detail);

  // The entry name as a path below the folder ("a/b.txt"), or nothing when
  // it is absolute, names a drive, or leaves the folder.
  static std::optional<std::string> EntryPathBelow(const std::string& entryName);
};
