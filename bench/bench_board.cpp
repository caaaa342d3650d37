// One refresh pass of a dashboard with 20 instruments of mixed types (two of
// them with calculation lines) fed from the value cache, including drawing
// each instrument into its image, offscreen; and the share of the two
// calculation lines alone.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchApp.h"
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gauges/FlashTimer.h"
#include "live/EntryValues.h"
#include "live/ValueCache.h"
#include "live/forms/BoardRefresh.h"
#include "live/forms/Instruments.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/Setting.h"

namespace {

// Twenty instruments on one panel, with the 32 channels and the value cache that feed them. Both
// instrument lists refer to the same objects: calcOnly keeps just the last two, whose value comes
// from a calculation line.
struct Board {
  Board() {
    BenchApp();
    channels.SetLength(32);
    for (int i = 0; i < 32; ++i) channels[i]->Data.Name.Name = "Ch" + std::to_string(i + 1);
    channels.UpdateRaPositions();
    cache.Resize(32);
    panel = std::make_unique<QWidget>();
    const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 1, 9};
    for (int k = 0; k < 20; ++k) {
      TInstrumentenParameter p;
      // Types 15, 17 and 19 get four channels, 12 and 13 get two and the rest one. They start at
      // the instrument's own index, so neighbours share channels: the type 15 at k = 14 takes Ch15
      // to Ch18.
      const int entries = types[k] == 15 || types[k] == 17 || types[k] == 19 ? 4 : types[k] == 12 || types[k] == 13 ? 2 : 1;
      for (int e = 0; e < entries; ++e) {
        TInstrumentenParameterOneChannel one;
        one.Channel = channels[(k + e) % 32];
        one.ValueTo = 100;
        one.FormatStr = "0.00";
        p.ParamArray.push_back(one);
      }
      if (k >= 18) {  // the two with calculation lines
        // Types 1 and 9 have a single entry, so without its channel the calculation line is the
        // only source left. In pass 1 Ch3, Ch4 and Ch7 are fed 13, 16 and 25, which makes 29 * 0.5
        // - 12.5 = 2.
        p.ParamArray[0].Channel = nullptr;
        p.ParamArray[0].CalcLine = "(#Ch3+#Ch4)*0.5-#Ch7/2";
      }
      TAbGraphicControl* g = NewInstrument(panel.get(), p, types[k]);
      if (auto* m = dynamic_cast<TDDMultiHBar*>(g)) CompleteMultiBar(*m, p);
      instruments.push_back(TInstItem{g, types[k]});
      calcOnly.push_back(TInstItem{g, types[k]});
    }
    calcOnly.erase(calcOnly.begin(), calcOnly.begin() + 18);
  }
  void Feed(int pass) {
    // Each pass moves every channel by 7 modulo 100, so no channel repeats its last value and all
    // stay below the ValueTo of 100.
    for (int i = 0; i < 32; ++i) cache.Write(i, static_cast<float>((pass * 7 + i * 3) % 100));
  }
  void Draw() {
    for (const TInstItem& it : instruments) benchmark::DoNotOptimize(it.Instrument->VisibleImage().constBits());
  }

  T_Channels channels;
  TValueCache cache;
  std::unique_ptr<QWidget> panel;
  TInstrumentArray instruments, calcOnly;
};

void BM_BoardRefreshPass(benchmark::State& state) {
  Board b;
  TEntryValues values(b.cache, &b.channels);
  int pass = 0;
  for (auto _ : state) {
    b.Feed(++pass);
    RefreshInstruments(b.instruments, values);
    b.Draw();
  }
  ResetFlashTimer();
}
BENCHMARK(BM_BoardRefreshPass)->Unit(benchmark::kMillisecond);

void BM_CalcLinesOnly(benchmark::State& state) {
  Board b;
  TEntryValues values(b.cache, &b.channels);
  int pass = 0;
  for (auto _ : state) {
    // Feeding all 32 channels counts in the measured time here too, but nothing is drawn.
    b.Feed(++pass);
    RefreshInstruments(b.calcOnly, values);
  }
  ResetFlashTimer();
}
BENCHMARK(BM_CalcLinesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
