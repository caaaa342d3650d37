// libFuzzer target: any bytes as a DBC file must convert without a crash,
// a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dexorn/DbcToLdd.h"
#include "settings/SettingTextWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text =
      DecodeDbcText(std::string_view(reinterpret_cast<const char*>(data), size));
  TQuietDbcConversionUi ui;
  TDbcToLdd conv(ui);
  try {
    conv.ConvertLines(SplitDbcLines(text), "fuzz");
    std::vector<std::string> lines;
    WriteChannelsToStrings(conv.Channels(), lines);
  } catch (const EDbcConversionError&) {
    // An unreadable message identifier ends a conversion on purpose.
  }
  return 0;
}
