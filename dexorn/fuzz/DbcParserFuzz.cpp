// libFuzzer target: any bytes as a DBC file must convert without a crash,
// a hang or unbounded memory, and the .LDD sections built directly must be
// those the settings text writer makes of the same records.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
    conv.ConvertText(text, "fuzz");
  } catch (const EDbcConversionError&) {
    // An unreadable message identifier ends a conversion on purpose.
    return 0;
  }
  std::string direct;
  for (int i = 0; i < static_cast<int>(conv.Signals().size()); ++i) {
    std::string section;
    conv.AppendLddSection(i, section);
    direct.append(section);
  }
  T_Channels& channels = conv.Channels();
  channels.NumberChannels();
  for (int i = 0; i < channels.Count(); ++i) {
    TLoggerChannel& c = channels.GetObject(i)->Data;
    c.User.StorageType = (c.Calc.DataType & 1) ? "I" : "W";
    c.Status.Sampling = std::min(c.Status.Sampling, static_cast<float>(c.Status.MainSampling));
  }
  std::vector<std::string> lines;
  WriteChannelsToStrings(channels, lines);
  std::string written;
  for (const std::string& line : lines) written += line + "\r\n";
  if (direct != written) std::abort();
  return 0;
}
