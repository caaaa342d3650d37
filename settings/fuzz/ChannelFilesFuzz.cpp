// libFuzzer target: any bytes as a channel data file, read in windows of
// any start, count and reduction for every element size and reduce mode;
// and as "Channels.txt" of the analysis program, applied to channels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/AnalyzerChannels.h"
#include "settings/ChannelFiles.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/fuzz-channel-files-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    return std::string(made);
  }();
  return folder;
}

class FuzzServices : public TSettingsServices {
 public:
  bool GetReadFromAnalyzer() override { return true; }
  std::string GetUserSettingsDir() override { return Folder() + "/"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzServices services;
  SetSettingsServices(&services);
  if (size < 8) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 8, size - 8);

  // A channel data file.
  const std::string file = Folder() + "/channel.dat";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << body;
  const int sizes[] = {1, -1, 2, -2, 4, -4, 8, -8, 3, 0};
  Kanal_Werte_Ptr values;
  const std::int64_t count = data[1] % 200;
  if (KP_Alloc(values, count, sizes[data[0] % 10] == 0 ? 1 : sizes[data[0] % 10])) {
    values.ElementSize = static_cast<std::int8_t>(sizes[data[0] % 10]);
    values.ReduceMode = data[2] % 6;
    const std::int64_t start = static_cast<std::int8_t>(data[3]) * 7;
    const std::int32_t factor = static_cast<std::int8_t>(data[4]);
    (void)ReadChannelFile(values, start, static_cast<std::int32_t>(data[5]) - 20, factor, file);
  }

  // "Channels.txt" of the analysis program.
  std::ofstream(Folder() + "/Channels.txt", std::ios::binary | std::ios::trunc) << body;
  T_Channels channels;
  channels.SetLength(3);
  const char* names[] = {"Speed", "RPM", ""};
  for (int i = 0; i < 3; ++i) {
    ClearChannel(*channels[i], 100);
    channels[i]->Data.Name.Name = names[i];
  }
  ReadAnalyzerChannels(channels);
  (void)ReadAnalyzerChannel(*channels[0]);
  SetSettingsServices(nullptr);
  return 0;
}
