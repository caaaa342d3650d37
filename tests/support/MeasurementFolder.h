#pragma once
// A measurement folder as a download or a camera import leaves one: its
// channel list (base + ".DDD", the channel sections of a settings text) and
// a data file per channel (base + "." + extension), the base being the
// folder's own name without its extension.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingTextWriter.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

struct MeasurementChannel {
  std::string name, ext;
  int storage;  // bytes per value, negative for signed
  float sampling;
  std::string data;
  std::int32_t typ = 1;
};

// Every channel recorded at a main rate of 100.
inline void WriteMeasurementFolder(const std::string& folder, const std::vector<MeasurementChannel>& channels) {
  std::filesystem::create_directories(folder);
  const std::string base = folder + "/" + std::filesystem::path(folder).stem().string();
  T_Channels list;
  list.SetLength(static_cast<int>(channels.size()));
  for (std::size_t i = 0; i < channels.size(); ++i) {
    TLoggerChannel& d = list[static_cast<int>(i)]->Data;
    d.Name.Name = channels[i].name;
    d.User.Extension = channels[i].ext;
    d.User.Storage = channels[i].storage;
    d.Status.Resolution = 8 * std::abs(channels[i].storage);
    d.Status.Sampling = channels[i].sampling;
    d.Status.MainSampling = 100;
    d.Status.Typ = channels[i].typ;
    WriteBytes(base + "." + channels[i].ext, channels[i].data);
  }
  std::vector<std::string> lines;
  WriteChannelsToStrings(list, lines);
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  WriteBytes(base + ".DDD", text);
}

}  // namespace testsupport
