// Cost of one value update (static layer reused) and of one full paint for
// each single-value instrument at its default size, offscreen raster.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QApplication>

#include "gauges/AbHBar.h"
#include "gauges/AbHMeter.h"
#include "gauges/AbRMeter.h"
#include "gauges/AbThermometer.h"
#include "gauges/AbVBar.h"
#include "gauges/AbVMeter.h"
#include "gauges/AbValueInd.h"
#include "gauges/Digital.h"
#include "gauges/DigitalClock.h"
#include "gauges/FlashTimer.h"

namespace {

// The widgets need an application object; the benchmarks run offscreen.
QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_gauges";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

template <class Control>
std::unique_ptr<Control> Ready() {
  App();
  auto c = std::make_unique<Control>();
  c->SetLimitLower(-1000);
  c->SetLimitUpper(1000);
  c->ParamChange(c.get());
  c->SetValue(40);
  c->SetValue(40);
  c->VisibleImage();  // the first full paint
  return c;
}

template <class Control>
void BM_ValueUpdate(benchmark::State& state) {
  auto c = Ready<Control>();
  float v = 40;
  for (auto _ : state) {
    v = v == 40 ? 60 : 40;
    c->SetValue(v);
    benchmark::DoNotOptimize(c->VisibleImage().constBits());
  }
  ResetFlashTimer();
}

template <class Control>
void BM_FullPaint(benchmark::State& state) {
  auto c = Ready<Control>();
  for (auto _ : state) {
    c->Invalidate();
    benchmark::DoNotOptimize(c->VisibleImage().constBits());
  }
  ResetFlashTimer();
}

#define GAUGE_BENCH(T)                                   \
  BENCHMARK_TEMPLATE(BM_ValueUpdate, T)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_TEMPLATE(BM_FullPaint, T)->Unit(benchmark::kMicrosecond)

GAUGE_BENCH(TAb120Meter);
GAUGE_BENCH(TAb180Meter);
GAUGE_BENCH(TAb270Meter);
GAUGE_BENCH(TAbVMeter);
GAUGE_BENCH(TAbHMeter);
GAUGE_BENCH(TAbHBar);
GAUGE_BENCH(TAbVBar);
GAUGE_BENCH(TAbThermometer);
GAUGE_BENCH(TAbValueInd);
GAUGE_BENCH(TDigital);
GAUGE_BENCH(TDigitalClock);

}  // namespace
