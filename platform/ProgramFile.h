#pragma once
// Where the running program lies. The data-folder rule looks beside the
// program for a "Mivo.ini"; tests point that rule at a folder of their own.
#include <string>

namespace platform {

// Absolute path of the running executable, UTF-8 (from /proc/self/exe).
std::string ExecutablePath();

// Makes ExecutablePath() return `path` until called again with "" (tests).
void SetExecutablePathForTesting(const std::string& path);

}  // namespace platform
