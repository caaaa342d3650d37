// The CAN database picker's name filter over a converted file of 20 000
// signals, offscreen: from applying the filter to the updated view (rows
// hidden and shown, events processed). Goal: under 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <string>
#include <vector>

#include "BenchApp.h"
#include "comm/BasicLogger.h"
#include "editors/channel/CanDbSelectForm.h"
#include "editors/channel/ChannelGridFrame.h"
#include "settings/Channel.h"
#include "settings/Channels.h"

namespace {

void BM_FilterPickerGrid(benchmark::State& state) {
  BenchApp();
  TBasicLogger logger(nullptr, 0, false);
  T_Channels& ch = logger.Setting.ChannelSetting.emplace();
  const int n = static_cast<int>(state.range(0));
  ch.SetLength(n);
  const char* parts[] = {"Engine", "Gear", "Brake", "Wheel", "Door", "Light", "Battery", "Fuel"};
  for (int i = 0; i < n; ++i) {
    TLoggerChannel& d = ch[i]->Data;
    d.Status.Typ = 4;
    d.Status.SubTyp = 0xC0;
    d.Status.Resolution = 16;
    d.Name.Name = std::string(parts[i % 8]) + "_" + std::to_string(i);
    d.Params.P1 = 0x100 + i / 8;
    d.Params.P2 = (i % 4) * 16 | 0x1000;
  }
  TChannelGridFrame grid;
  grid.resize(900, 600);
  grid.show();
  grid.ShowDataLoggerStatic(&logger);
  QApplication::processEvents();
  std::vector<bool> visible;
  bool narrow = false;
  for (auto _ : state) {
    // Alternating, so that each pass hides or shows most rows.
    narrow = !narrow;
    ShowRowsMatching(grid, ch, narrow ? "Gear_1*" : "*", visible);
    QApplication::processEvents();
  }
  grid.SetLoggerToNil();
}
BENCHMARK(BM_FilterPickerGrid)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
