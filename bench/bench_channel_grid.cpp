// The channel grid widget offscreen for 250, 1000 and 2000 channels:
// loading a logger, one live pass with no digit changed and with every
// digit changed, and sorting by name and by rate. Goals at 2000 rows: a pass
// with nothing changed under 1 ms, with everything changed under 25 ms;
// loading and a sort under 50 ms; all growing linearly.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchApp.h"
#include <cstdlib>
#include <memory>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelGridFrame.h"
#include "settings/Channel.h"
#include "settings/Channels.h"

namespace {

// A logger with its channels and the grid frame that shows it. The order of the members matters:
// the logger is given the address of ds, so ds must be built before it and destroyed after it. The
// benchmarks call SetLoggerToNil before this object goes, so the frame lets go of the logger while
// it still exists.
struct Grid {
  TLoggerDataSource ds;
  TBasicLogger logger{&ds, 1, false};
  TChannelGridFrame frame;
  explicit Grid(int channels) {
    AddInterface(logger.Setting.InterfaceSetting, 1).Name = "CAN1";
    T_Channels& ch = logger.Setting.ChannelSetting.emplace();
    ch.SetLength(channels);
    const int kinds[] = {2, 2, 1, 4, 8, 16, 128, 256};
    for (int i = 0; i < channels; ++i) {
      TLoggerChannel& d = ch[i]->Data;
      d.Status.Typ = kinds[i % 8];
      d.Status.SubTyp = 128 | 64;
      d.Status.Mode = 128;
      d.Status.Resolution = 16;
      // Rates run from 1 to 10 and repeat, so sorting by rate meets many equal keys: 200 rows for
      // each rate at 2000 channels.
      d.Status.Sampling = static_cast<float>(1 + i % 10);
      d.Calc.Calibration = {0.5f, 1, 0, 1};
      d.Format.Format = {2, 4};
      d.User.ChannelNr = i + 1;
      d.User.PosInRARecord = i * 2;
      // 7919 is prime and shares no factor with 250, 1000 or 2000, so each name occurs once, in
      // scrambled order: of 250 channels, index 1 becomes Channel169. A count that is a multiple
      // of 7919 would give duplicates.
      d.Name.Name = "Channel" + std::to_string((i * 7919) % channels);
      d.Name.Dimension = "V";
    }
    frame.resize(1200, 800);
    frame.show();
  }
  // Gives each channel its own digits, v plus its index, so a new v changes every row.
  void Set(std::uint32_t v) {
    T_Channels& ch = *logger.Setting.ChannelSetting;
    for (int i = 0; i < ch.Count(); ++i) ch[i]->SetValue(v + static_cast<std::uint32_t>(i));
  }
};

void BM_ShowDataLogger(benchmark::State& state) {
  BenchApp();
  Grid g(static_cast<int>(state.range(0)));
  for (auto _ : state) g.frame.ShowDataLogger(&g.logger);
  g.frame.SetLoggerToNil();
}

void BM_UpdateGridNothingChanged(benchmark::State& state) {
  BenchApp();
  Grid g(static_cast<int>(state.range(0)));
  g.frame.ShowDataLogger(&g.logger);
  g.frame.ComputeUpdateMessage = true;
  g.Set(100);
  // Brings the new digits into the grid before timing starts; otherwise the first measured pass
  // would find every row changed.
  g.frame.UpdateGrid();
  for (auto _ : state) g.frame.UpdateGrid();
  g.frame.SetLoggerToNil();
}

void BM_UpdateGridAllChanged(benchmark::State& state) {
  BenchApp();
  Grid g(static_cast<int>(state.range(0)));
  g.frame.ShowDataLogger(&g.logger);
  g.frame.ComputeUpdateMessage = true;
  std::uint32_t v = 100;
  for (auto _ : state) {
    state.PauseTiming();
    // Setting the digits is kept out of the measured time. Each step adds 3 to every channel, so
    // no row keeps the digits of the pass before.
    g.Set(v += 3);
    state.ResumeTiming();
    g.frame.UpdateGrid();
  }
  g.frame.SetLoggerToNil();
}

void SortBy(benchmark::State& state, int kind) {
  BenchApp();
  Grid g(static_cast<int>(state.range(0)));
  g.frame.ShowDataLogger(&g.logger);
  // The first iteration sorts the rows as loaded; later ones start from the order the previous
  // sort left. Looking up the column is part of the measured time.
  for (auto _ : state) g.frame.SortByColumn(g.frame.ColOf(kind));
  g.frame.SetLoggerToNil();
}
void BM_SortByName(benchmark::State& state) { SortBy(state, NameCol); }
void BM_SortByRate(benchmark::State& state) { SortBy(state, SamplingCol); }

}  // namespace

BENCHMARK(BM_ShowDataLogger)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateGridNothingChanged)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateGridAllChanged)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByRate)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
