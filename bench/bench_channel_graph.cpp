// The channel graph of a 16-bit channel (65536 points): from SetData to the
// first painted frame, offscreen, through a calibration and through a fix
// formula followed by the calibration.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchApp.h"
#include <QPixmap>

#include <cstdlib>

#include "editors/channel/ChannelGraph.h"
#include "editors/channel/ChannelGraphData.h"
#include "settings/Channel.h"

namespace {

// The form is built, filled, painted and destroyed in each iteration, so the time includes the
// window itself; BM_ChannelGraphWindowOnly gives that share. The channel is set up once, outside
// the loop.
void Graph(benchmark::State& state, bool fix) {
  BenchApp();
  T_Channel ch;
  ch.Data.Status.Resolution = 16;
  ch.Data.Calc.Calibration = {0.01f, -5.0f, 0, 1};
  ch.Data.Name.Name = "Pressure";
  ch.Data.Name.Dimension = "bar";
  if (fix) {
    ch.Data.FixFormula.GotFixFormula = true;
    ch.Data.FixFormula.FixMulti = 3;
    ch.Data.FixFormula.FixDivi = 4;
    ch.Data.FixFormula.FixOffset = 100;
  }
  for (auto _ : state) {
    TFChannelGraph form;
    form.resize(800, 600);
    form.SetData(ch);
    // grab() paints the form into a pixmap without showing it on a screen, which forces the first
    // frame to be drawn within the iteration.
    const QPixmap frame = form.grab();
    benchmark::DoNotOptimize(frame.cacheKey());
  }
}

void BM_ChannelGraphCalibration(benchmark::State& state) { Graph(state, false); }
void BM_ChannelGraphFixFormula(benchmark::State& state) { Graph(state, true); }

}  // namespace

BENCHMARK(BM_ChannelGraphCalibration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelGraphFixFormula)->Unit(benchmark::kMillisecond);

namespace {
// The computing share alone: the points are built without any widget, so no application is needed.
// Both arguments set the same multiplier and divisor, and only GotFixFormula differs between them.
void BM_ChannelGraphPointsOnly(benchmark::State& state) {
  T_Channel ch;
  ch.Data.Status.Resolution = 16;
  ch.Data.Calc.Calibration = {0.01f, -5.0f, 0, 1};
  ch.Data.FixFormula.GotFixFormula = state.range(0) != 0;
  ch.Data.FixFormula.FixMulti = 3;
  ch.Data.FixFormula.FixDivi = 4;
  for (auto _ : state) benchmark::DoNotOptimize(ChannelGraphData(ch).Points.size());
}
}  // namespace
BENCHMARK(BM_ChannelGraphPointsOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

namespace {
// The baseline for the two graph benchmarks: the same form at the same size, painted without
// SetData, so the difference is the cost of the channel's data.
void BM_ChannelGraphWindowOnly(benchmark::State& state) {
  BenchApp();
  for (auto _ : state) {
    TFChannelGraph form;
    form.resize(800, 600);
    benchmark::DoNotOptimize(form.grab().cacheKey());
  }
}
}  // namespace
BENCHMARK(BM_ChannelGraphWindowOnly)->Unit(benchmark::kMillisecond);
