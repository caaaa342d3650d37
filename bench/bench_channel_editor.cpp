// Loading one channel of each kind into the docked channel editor frame,
// offscreen, for loggers of 250, 1000 and 2000 channels (the channel lists
// of counters, outputs and events grow with the logger).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchApp.h"
#include <cstdlib>
#include <memory>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelSettFrame.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"

namespace {

// Status.Typ and Status.SubTyp of the twelve kinds; 0x20 stands here twice, with two different
// subtypes.
constexpr std::pair<std::int32_t, std::int32_t> kKinds[] = {
    {0x1, 0},      {0x2, 0x12},   {0x4, 0},      {0x10, 0},     {0x20, 0x100}, {0x20, 0x800},
    {0x40, 0x10},  {0x80, 0},     {0x100, 0},    {0x400, 0},    {0x800, 0},    {0x2000, 0x40}};

void BM_ChannelFrameSetData(benchmark::State& state) {
  BenchApp();
  const int count = static_cast<int>(state.range(0));
  TBasicLogger logger(nullptr, 1, false);
  logger.Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
  logger.Setting.LoggerSetting.SamplingRate = 1000;
  T_Channels& chs = *logger.Channels();
  chs.SetLength(count);
  for (int i = 0; i < count; ++i) {
    T_Channel& c = *chs.GetObject(i);
    // Cleared before the fields below are set, so that it cannot undo them. The kinds repeat every
    // twelve channels: index 12 has the kind of index 0.
    ClearChannel(c, 1000);
    const auto& [typ, sub] = kKinds[i % std::size(kKinds)];
    c.Data.Status.Typ = typ;
    c.Data.Status.SubTyp = sub;
    c.Data.Calc.Calibration = {1, 0, 0, 1};
    c.Data.Name.Name = "Channel " + std::to_string(i);
    c.Data.User.ChannelNr = i + 1;
  }
  TChannelSettFrame frame;
  frame.resize(700, 600);
  frame.show();
  // The first showing of the frame is dealt with here, so that the loop measures loading alone.
  QApplication::processEvents();
  for (auto _ : state) {
    // Loads the first twelve channels, one of each kind, so the logger needs at least twelve; the
    // others only add to its size. The events of all twelve loads are handled together afterwards,
    // within the measured time.
    for (std::size_t k = 0; k < std::size(kKinds); ++k) frame.SetData(&logger, chs.GetObject(static_cast<int>(k)), false);
    QApplication::processEvents();
  }
  // An inverted rate is time per item: a pass of 24 ms over twelve loads comes to 2 ms a channel.
  state.counters["ms_per_channel"] =
      benchmark::Counter(static_cast<double>(std::size(kKinds)), benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChannelFrameSetData)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
