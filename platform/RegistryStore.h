#pragma once
// The user's registry: an ini file in the user's config folder whose
// sections are the key paths ("Software\Zorq Brevik\Programm\Telvano\...")
// and whose lines are the values. Key paths and value names compare without
// regard to case, as the registry does; "/" and "\" both separate keys.
// Several programs of the suite share the file: every operation locks it,
// reads it anew and writes it back whole (written to a temporary file and
// renamed, owner-only).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class RegistryStore {
 public:
  // A store that holds secrets is made owner-only at every write.
  explicit RegistryStore(std::string filePath, bool holdsSecrets = false);

  // <XDG config home>/Telvano/Registry.ini, as the environment gives it now.
  static RegistryStore CurrentUser();
  static std::string CurrentUserFilePath();

  const std::string& FilePath() const { return path_; }

  bool KeyExists(std::string_view key) const;
  bool CreateKey(std::string_view key);
  bool DeleteKey(std::string_view key);  // the key and every key below it

  bool ValueExists(std::string_view key, std::string_view name) const;
  std::optional<std::string> ReadValue(std::string_view key, std::string_view name) const;
  // Creates the key when missing.
  bool WriteValue(std::string_view key, std::string_view name, std::string_view value);
  // Several values of one key (a form's geometry) in one rewrite of the
  // file; creates the key when missing.
  bool WriteValues(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values);
  bool DeleteValue(std::string_view key, std::string_view name);
  std::vector<std::string> ValueNames(std::string_view key) const;

  // Integers and Booleans as the registry helpers of the program keep them:
  // a decimal number; a Boolean is an integer that is not 0.
  std::optional<long long> ReadInteger(std::string_view key, std::string_view name) const;
  bool WriteInteger(std::string_view key, std::string_view name, long long value);

  static std::string NormalizeKey(std::string_view key);

  // Rewrites of any store file by this program so far (tests count them).
  static unsigned long long RewriteCount();

 private:
  std::string path_;
  bool secret_ = false;
};

}  // namespace platform
