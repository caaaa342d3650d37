// Memory bank download over a pseudo-terminal, the way the download reads
// a bank (request, collect thread, block check, ACK), against the simulated
// logger in a process of its own:
//   data_ratio    = bytes per second of the data phase (first to last byte
//                   of the bank) / line rate (baud / 10)
//   handshake_ms  = per bank, the time beyond the data phase: request, the
//                   device preparing the bank, first byte, check, ACK
//   cpu_ms_per_MB = CPU time of the program (all its threads) per MB of bank
// The second argument is the character send delay ([COM] CHARSENDDELAY,
// 10 by default): the pause between request bytes and between looks at an
// empty line.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "SimProcess.h"
#include "comm/BankTransfer.h"
#include "comm/DataCollectThread.h"
#include "comm/LDataSourceComm.h"
#include "comm/PortDiscovery.h"
#include "comm/Serial.h"

namespace {

constexpr int kBank = 32768;

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_BankDownload(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int sendDelay = static_cast<int>(state.range(1));
  benchsim::SimProcess sim({{benchsim::LoggerLdd(6, kBank, rate == 1152000 ? "2D02" : "2D00"), 0x11, 0x101}});
  if (sim.Path().empty()) {
    state.SkipWithError("loggersim did not start");
    return;
  }
  SetPortMap({{7, sim.Path()}});
  TLDataSourceComm ds(std::make_unique<TSerial>("COM7", rate, sendDelay, 1));
  CreateDataCollectThread(ds.fComm.get());
  TSetting s;
  s.LoggerSetting.Comm.Adresse = 0x11;
  s.LoggerSetting.Memory.Compression = 6;
  s.LoggerSetting.Memory.BankSize = kBank;
  Kanal_Werte_Ptr data;
  int errors = 0;
  double total = 0, phase = 0, cpu = 0;
  long long phaseBytes = 0, bytes = 0;
  for (auto _ : state) {
    const double c0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const int result = ds.ReadBank(s, data, static_cast<std::uint16_t>(state.iterations()), errors);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += ProcessCpuSeconds() - c0;
    if (result != 0) {
      state.SkipWithError("bank not read");
      break;
    }
    const auto p = DataCollectThread()->DataPhase();
    phase += p.Seconds;
    phaseBytes += p.Bytes;
    bytes += kBank;
  }
  FreeDataCollectThread();
  const double n = static_cast<double>(state.iterations());
  if (n == 0 || phase <= 0) return;
  state.counters["data_ratio"] = (static_cast<double>(phaseBytes) / phase) / (rate / 10.0);
  state.counters["handshake_ms"] = 1000.0 * (total - phase) / n;
  state.counters["cpu_ms_per_MB"] = 1000.0 * cpu / (static_cast<double>(bytes) / (1 << 20));
  state.counters["errors"] = errors;
}
BENCHMARK(BM_BankDownload)->Args({115200, 10})->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankDownload)->Args({1152000, 10})->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankDownload)->Args({1152000, 0})->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
