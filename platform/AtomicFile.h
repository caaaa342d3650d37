#pragma once
// Whole-file replacement that never leaves a half-written file behind: the
// bytes go to a temporary file in the target's folder, which then replaces
// the target by rename.
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to `path` (a file-system path). An existing file keeps its
// permission bits; a new file is created owner-only (0600), since the files
// written this way may hold secrets. A symbolic link is written through to
// its target. On failure the target is unchanged, `error` (when given) says
// why, and the result is false.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// The same for a file that holds secrets: the file is owner-only (0600)
// after every write, whatever its permissions were before.
bool WriteSecretFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Reads a whole file; false (and `error`) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr);

}  // namespace platform
