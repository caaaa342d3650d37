// Feeds arbitrary bytes to the update description parser (with the install
// path expansion and its checks) and to the version decision.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fetchora/UpdateDescription.h"
#include "fetchora/UpdatePaths.h"
#include "platform/ConvertError.h"

// Runs each input through the parser whole, then cut in two for the path expansion and the version
// decision. A ConvertError is an accepted answer to malformed text; another exception, or a path
// outside its base folder, stops the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TUpdateFolders folders;
  folders.AppPath = "/nonexistent-fetchora-fuzz/app/";
  folders.MesDir = "/nonexistent-fetchora-fuzz/mes/";
  folders.EventPath = "/nonexistent-fetchora-fuzz/event/";
  folders.DataPath = "/nonexistent-fetchora-fuzz/data/";
  folders.AppDataPath = "/nonexistent-fetchora-fuzz/appdata/";
  folders.UserDataPath = "/nonexistent-fetchora-fuzz/user/";
  TMyMemIniFile ini("", true);
  try {
    TParsedDescription parsed = ParseUpdateDescription(text, folders, ini);
    for (const TUpdateInfo& e : parsed.List) {
      // An entry without a base name must lie below the program folder; the others need only lie
      // below the common parent of the six folders.
      if (!IsBelowFolder(e.uiLocalPath, e.uiBaseName.empty() ? folders.AppPath : "/nonexistent-fetchora-fuzz/"))
        __builtin_trap();  // an install path escaped the installation
    }
  } catch (const platform::ConvertError&) {
  }
  // Five bytes give a first half of 2 and a second of 3; empty input gives two empty texts.
  const std::size_t half = text.size() / 2;
  std::string why;
  auto expanded = ExpandUpdatePath(folders, text.substr(0, half), text.substr(half), &why);
  // No result means the path was refused, which is fine; a result must lie below the base it names
  // itself.
  if (expanded && !IsBelowFolder(expanded->Path, expanded->Base)) __builtin_trap();
  try {
    IsNewer(text.substr(0, half), text.substr(half), text.substr(0, half), text.substr(half));
  } catch (const platform::ConvertError&) {
  }
  return 0;
}
