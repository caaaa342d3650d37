// Random bank bytes through every memory kind with a few small fixed
// settings: no read or write outside a buffer, whatever the banks hold.
#include <algorithm>
#include <cstdint>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "comm/BasicLogger.h"
#include "recorded/Zerteiler.h"
#include "settings/ChannelFunctions.h"

namespace {

class QuietReporter : public TDecompressReporter {
 public:
  bool WantsProgress() const override { return false; }
  void Step(int, std::int64_t, const std::string&) override {}
  void Message(const std::string&) override {}
};

const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "bankfuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

void Channel(T_Channel& c, int index, std::int32_t typ, int resolution, float rate, int p2) {
  ClearChannel(c, 100);
  TLoggerChannel& d = c.Data;
  d.Status.Typ = typ;
  d.Status.Mode = 0x80;
  d.Status.Resolution = resolution;
  d.Status.Sampling = rate;
  d.Status.MainSampling = 100;
  d.Params.P1 = 0x100 + index;
  d.Params.P2 = p2;
  d.Calc.GotDataType = true;
  d.Calc.DataType = index % 2;
  d.Name.Name = "C" + std::to_string(index);
  d.User.ChannelNr = index + 1;
  d.User.PosInRARecord = index;
  d.User.Extension = ChannelFileExtension(0x12, index + 1).substr(1);
}

void Run(int kind, const std::uint8_t* data, std::size_t size, int layout) {
  TBasicLogger logger(nullptr, 0x12, false);
  TSetting& s = logger.Setting;
  s.LoggerSetting.SamplingRate = 100;
  s.LoggerSetting.Comm.Adresse = 0x12;
  TLoggerMemory& m = s.LoggerSetting.Memory;
  m.Compression = kind;
  m.BankSize = 1024;
  m.AnzBank = 8;
  m.AktBank = 2;
  m.Pointer = 100;
  m.GotChannelCount = true;
  m.OverSChCount = 1;
  m.FastChannels = 1;
  m.HalfChannels = 1;
  m.OverSampFactor = 2;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(4);
  Channel(*ch[0], 0, ChTypAnalog, layout == 0 ? 16 : 24, 100, 0);
  Channel(*ch[1], 1, ChTypDigital, 8, 50, 0);
  Channel(*ch[2], 2, ChTypCanIn, 32, 25, (layout == 0 ? 12 : 24) << 8 | 0x8000 | 23);
  Channel(*ch[3], 3, ChTypMemory, 32, 25, 4);
  // A stream's time constant is kept to one byte of nanoseconds: a large
  // one makes a legitimately long resampling grid, which is no finding.
  std::vector<std::uint8_t> bytes(data, data + size);
  if (kind == 7 && bytes.size() > 3) bytes[3] = static_cast<std::uint8_t>((bytes[3] & 0xF0) | std::min(bytes[3] & 0x0F, 1));
  data = bytes.data();
  const std::string raw = Folder() + "/DATA01";
  const std::size_t half = size / 2;
  std::ofstream(raw + ".000", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(half));
  std::ofstream(raw + ".001", std::ios::binary)
      .write(reinterpret_cast<const char*>(data + half), static_cast<std::streamsize>(size - half));
  QuietReporter reporter;
  TManualWaitClock clock;
  try {
    TZerteiler z(&logger, raw, Folder() + "/MEAS", &reporter, &clock);
    z.MemoryBudget = 1 << 16;
    z.ReportFolder = Folder();
    z.Init();
    z.Zerteilen();
    z.Write(true);
  } catch (const EZerteilerError&) {
  }
  // Every input starts in an empty folder: channel files named after the
  // identifiers of one input must not pile up over a long run.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(Folder(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1 << 17) return 0;
  const int kind = data[0] % 11 + 1;
  Run(kind, data + 1, size - 1, data[0] / 11 % 2);
  return 0;
}
