// libFuzzer target: any bytes as a CSV map must import without a crash; a
// map that imports has the shape it reports (every row as wide as the first).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/MyMemIniFile.h"
#include "settings/Table2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TTable2D table;
  try {
    ImportCsvLines("fuzz.csv", TMyMemIniFile::SplitFileText(bytes), table);
  } catch (const ETable2DError&) {
    return 0;
  }
  if (table.Lines.size() < 2 || table.GotValue.size() != table.Lines.size()) std::abort();
  for (size_t r = 0; r < table.Lines.size(); ++r)
    if (table.Lines[r].size() != table.Lines[0].size() || table.GotValue[r].size() != table.Lines[0].size())
      std::abort();
  return 0;
}
