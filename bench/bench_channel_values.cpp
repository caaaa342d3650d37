#include "settings/ChannelValues.h"

#include <benchmark/benchmark.h>

#include <bit>

#include "settings/Channel.h"

// The physical value of a channel's current digits, as every live view
// computes it per channel and refresh.
namespace {

T_Channel Channel(int resolution, TCalibration calibration, int dataType) {
  T_Channel ch;
  ch.Data.Status.Resolution = resolution;
  ch.Data.Calc.Calibration = calibration;
  ch.Data.Calc.DataType = dataType;
  return ch;
}

void Run(benchmark::State& state, T_Channel& ch, std::uint32_t digits) {
  ch.SetValue(digits);
  for (auto _ : state) benchmark::DoNotOptimize(GetChannelValue(&ch));
  state.SetItemsProcessed(state.iterations());
}

void BM_ValueCalibrated(benchmark::State& state) {
  T_Channel ch = Channel(12, {0.25f, -10, 0, 1}, 0);
  Run(state, ch, 2000);
}

void BM_ValueSigned(benchmark::State& state) {
  T_Channel ch = Channel(12, {0.25f, -10, 0, 1}, 1);
  Run(state, ch, 0xF00);
}

void BM_ValueFloat(benchmark::State& state) {
  T_Channel ch = Channel(32, {2, 0, 0, 1}, 2);
  Run(state, ch, std::bit_cast<std::uint32_t>(12.5f));
}

}  // namespace

BENCHMARK(BM_ValueCalibrated);
BENCHMARK(BM_ValueSigned);
BENCHMARK(BM_ValueFloat);
