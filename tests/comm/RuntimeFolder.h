#pragma once
// A private runtime folder (lock files, window sockets) for the length of a
// test, so that nothing looks at the user's own.
#include <filesystem>

#include "tests/support/TempFolder.h"

class ScopedRuntimeFolder {
 public:
  ScopedRuntimeFolder() { std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_all); }
  const std::string& Path() const { return folder_.Path(); }

 private:
  TempFolder folder_;
  ScopedEnv env_{"XDG_RUNTIME_DIR", folder_.Path().c_str()};
};
