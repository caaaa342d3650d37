#pragma once
// The logging set of ini classes: the same classes as the plain set, except
// that a ReadString that falls back to a non-empty default writes an error
// line to the log, and that lines are parsed without dropping the blanks
// around "=" (and, without comment removal, without any trimming).
#include <string>
#include <utility>
#include <vector>

#include "settings/CustomIniFile.h"
#include "settings/MyMemIniFile.h"

namespace MyProtIniFiles {

using TCustomIniFile = ::TCustomIniFile;

class TMyMemIniFile : public ::TMyMemIniFile {
 public:
  TMyMemIniFile(const std::string& FileName, bool BRemoveComments);

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) const override;

  // A key holding a secret (password, PIN, key): its default is logged as
  // "<hidden>". An empty Section marks the key in every section.
  void MarkSecretKey(const std::string& Section, const std::string& Ident);
  bool IsSecretKey(const std::string& Section, const std::string& Ident) const;

 private:
  std::vector<std::pair<std::string, std::string>> FSecretKeys;
};

}  // namespace MyProtIniFiles
