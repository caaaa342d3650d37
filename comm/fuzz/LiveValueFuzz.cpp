// libFuzzer target: any bytes from a device as live value records must
// decode without a crash or a hang, in pieces of any size, for loggers of
// both byte orders and numbering schemes, with channels of every size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "comm/LiveValueDecoder.h"
#include "settings/Channels.h"

namespace {

TSetting Logger(int compression, int softwareNr) {
  TSetting s;
  s.LoggerSetting.Memory.Compression = compression;
  s.LoggerSetting.Version.SoftwareNr = softwareNr;
  T_Channels& ch = s.ChannelSetting.emplace();
  const int resolutions[] = {0, 1, 8, 12, 16, 24, 32, 40, 0, 16, 64, -3};
  ch.SetLength(static_cast<int>(std::size(resolutions)) * 4);
  for (int i = 0; i < ch.Count(); ++i) ch[i]->Data.Status.Resolution = resolutions[i % std::size(resolutions)];
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TSetting big = Logger(2, 0);
  static TSetting little = Logger(4, 3);
  LogLiveValueBytes = false;
  if (size == 0) return 0;
  const std::size_t cut = data[0] % (size + 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (TSetting* s : {&big, &little}) {
    TLiveValueDecoder d;
    d.Fill(*s, bytes.substr(0, std::min(cut, bytes.size())));
    d.Fill(*s, bytes.substr(std::min(cut, bytes.size())));
  }
  return 0;
}
