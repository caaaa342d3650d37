#pragma once
// The version our binaries carry. Every program and library of the suite is
// linked with an ELF note (owner "Telvano", type 1) holding the build's
// version as four numbers ("1.0.0.0"); other files carry none.
#include <optional>
#include <string>

namespace platform {

// The version text of the note in `file` (UTF-8 path), or std::nullopt when
// the file cannot be read, is no ELF file or carries no such note.
std::optional<std::string> ReadVersionNote(const std::string& file);

}  // namespace platform
