// libFuzzer target: any bytes as a settings text must read without a crash,
// a hang or unbounded memory, into an empty setting and into one that
// already has channels, interfaces and tables; what was read must write and
// read again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"

namespace {

TSetting Prepared() {
  TSetting s;
  s.LoggerSetting.SamplingRate = 1000;
  s.LoggerSetting.ChannelCount = 4;
  s.LoggerSetting.LEDLine.LEDCount = 3;
  T_Channels& ch = s.ChannelSetting.emplace();
  ch.SetLength(4);
  for (int kind = 1; kind <= 10; ++kind) AddInterface(s.InterfaceSetting, kind);
  s.TableSetting.resize(2);
  s.TableSetting[1].Number = 1;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  TSetting empty;
  ReadSettingText(text, empty);
  TSetting full = Prepared();
  TSettingTextContext ctx;
  ctx.ShadowMergeActive = size % 2 == 1;
  ReadSettingText(text, full, ctx);

  std::string written;
  WriteSettingText(full, written);
  TSetting again;
  ReadSettingText(written, again);

  std::vector<std::string> lines = SplitSettingLines(text);
  T_Channels channels;
  ReadChannelSettingText(lines, channels);
  RestoreLongChannelNames(full, lines);
  RestoreSensorTexts(full, lines);
  StripChannelUserAndDiverse(lines);
  TruncateChannelStatusLines(lines);
  RemoveChannelSections(lines);
  return 0;
}
