// Cost of one value update (static layer reused) and of one full paint for
// each single-value instrument at its default size, offscreen raster.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QApplication>

#include "BenchApp.h"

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
#include "gauges/MultiHBar.h"
#include "gauges/AbTrend.h"

namespace {

// The widgets need an application object; the benchmarks run offscreen.
template <class Control>
std::unique_ptr<Control> Ready() {
  BenchApp();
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

// The multi-bar with 32 bars: one changed value redraws one strip; a value
// update redraws all of them once.
std::unique_ptr<TMultiHBar> ReadyMultiBar() {
  BenchApp();
  auto m = std::make_unique<TMultiHBar>();
  m->resize(500, 700);  // room for all 32 strips at the minimum pitch
  for (int i = 0; i < 32; ++i) m->Add(i);
  for (int i = 0; i < 32; ++i) m->SetValues(i, 10.0f + i);
  m->VisibleImage();
  return m;
}

void BM_MultiBarOneValue(benchmark::State& state) {
  auto m = ReadyMultiBar();
  float v = 40;
  for (auto _ : state) {
    v = v == 40 ? 60 : 40;
    m->SetValues(7, v);
    benchmark::DoNotOptimize(m->VisibleImage().constBits());
  }
  state.counters["strips"] = m->StripDrawCount();
}
BENCHMARK(BM_MultiBarOneValue)->Unit(benchmark::kMicrosecond);

void BM_MultiBarAllValuesInUpdate(benchmark::State& state) {
  auto m = ReadyMultiBar();
  float v = 40;
  for (auto _ : state) {
    v = v == 40 ? 60 : 40;
    m->BeginValueUpdate();
    for (int i = 0; i < 32; ++i) m->SetValues(i, v + i);
    m->EndValueUpdate();
    benchmark::DoNotOptimize(m->VisibleImage().constBits());
  }
}
BENCHMARK(BM_MultiBarAllValuesInUpdate)->Unit(benchmark::kMicrosecond);

// The trend recorder: GetData on a list of N records, when the chart does
// not scroll (only the new column is drawn) and when it scrolls (the whole
// chart is drawn again).
std::unique_ptr<TAbTrend> ReadyTrend() {
  BenchApp();
  auto t = std::make_unique<TAbTrend>();
  t->Loaded();
  t->SetStartRecording(false);
  t->SetMaxRecords(1000000);
  t->VisibleImage();
  return t;
}

bool NextAppendScrolls(const TAbTrend& t) {
  return t.Flow() && t.MaxVisRecords() + t.TrendOffset() < t.Records().LastIndex() + 1;
}

// Refills the list to n records without drawing, then settles the drawn
// columns once.
void Refill(TAbTrend& t, int n) {
  t.ClearRecords();
  t.setVisible(false);
  for (int i = 0; i < n; ++i) {
    t.Channel(1).SetDigit(i % 1000);
    t.GetData();
  }
  t.setVisible(true);
}

void BM_TrendGetDataNoScroll(benchmark::State& state) {
  auto t = ReadyTrend();
  const int n = static_cast<int>(state.range(0));
  int d = 0;
  auto prepare = [&] {
    if (t->Records().Count() > n + 200 || NextAppendScrolls(*t) || t->Records().Count() < n) {
      Refill(*t, n);
      while (NextAppendScrolls(*t)) t->GetData();
      t->GetData();  // settles the drawn columns
      if (NextAppendScrolls(*t)) Refill(*t, n - 1), t->GetData();
    }
  };
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    t->Channel(1).SetDigit((++d * 37) % 1000);
    state.ResumeTiming();
    t->GetData();
  }
  state.counters["records"] = t->Records().Count();
}
BENCHMARK(BM_TrendGetDataNoScroll)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_TrendGetDataScroll(benchmark::State& state) {
  auto t = ReadyTrend();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    if (t->Records().Count() > n + 200 || t->Records().Count() < n) Refill(*t, n);
    t->setVisible(false);
    while (!NextAppendScrolls(*t)) t->GetData();
    t->setVisible(true);
    state.ResumeTiming();
    t->GetData();
  }
}
BENCHMARK(BM_TrendGetDataScroll)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
