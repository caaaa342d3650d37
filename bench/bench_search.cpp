// How long the search thread takes to find and log in (full login) the
// devices on one pseudo-terminal at 115200 baud: from its start to the end
// of the search (event 1046/6005), for 1, 4 and 8 devices, with the
// character send delay of the program settings (10 ms, the default) and
// without it. The simulated logger runs in a process of its own.
#include <benchmark/benchmark.h>

#include <chrono>

#include "SearchBench.h"
#include "SimProcess.h"
#include "comm/LoggerSearchThread.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"

namespace {

void BM_SearchDevices(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  const int sendDelay = static_cast<int>(state.range(1));
  std::vector<benchsim::Device> bus;
  for (int i = 0; i < devices; ++i)
    bus.push_back({benchsim::LoggerLdd(2, 0x8000, "2D00"), 0x11 + i, 0x200u + static_cast<unsigned>(i)});
  benchsim::SimProcess sim(bus);
  if (sim.Path().empty()) {
    state.SkipWithError("loggersim did not start");
    return;
  }
  SetPortMap({{7, sim.Path()}});
  benchsim::SerialSettings settings("benchsearch", "CHARSENDDELAY=" + std::to_string(sendDelay) + "\r\n");
  benchsim::SearchEnd searchEnd;
  int found = 0;
  for (auto _ : state) {
    searchEnd.Reset();
    TLoggerSystemCollection collection;
    TAdressenSet search;
    search.set(0);
    TLoggerSearchThread thread(&collection, search, false);
    const auto t0 = std::chrono::steady_clock::now();
    PopSearchSuspend(&thread);
    searchEnd.Wait(std::chrono::minutes(5));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    PushSearchSuspend(&thread);
    found = collection.LoggerCount();
    PopSearchSuspend(&thread);
    thread.StopUnresponsive(10000);
  }
  state.counters["devices_found"] = found;
}
BENCHMARK(BM_SearchDevices)
    ->ArgsProduct({{1, 4, 8}, {10, 0}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
