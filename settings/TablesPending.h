#pragma once
// Temporary stand-ins for the settings text reader and the table section
// writer, which are being written at the same time (same names as there);
// the table modules switch to the real ones and this header goes.
#include <string>
#include <vector>

struct TSetting;
struct TLoggerTable;

namespace tables_pending {

// Settings text reader and table section writer until they exist.
inline bool ReadSettingText(const std::vector<std::string>&, TSetting&) { return false; }
inline std::string BuildSingleTableCommmand(const TLoggerTable&) { return {}; }

}  // namespace tables_pending

