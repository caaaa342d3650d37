// Device-to-PC throughput of the serial transport over a pseudo-terminal:
// a simulated logger sends a 64 KB bank at the line rate (baud / 10 bytes
// per second); the program side reads it the way the download does
// (queue count, then read). Reported: the rate reached as a share of the
// line rate, and the CPU time the reading side spent per MB.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "comm/LinkHelpers.h"
#include "comm/PortDiscovery.h"
#include "comm/Serial.h"
#include "tools/loggersim/LoggerSim.h"

namespace {

std::string LoggerText(int rate) {
  const char* code = rate == 1152000 ? "2D02" : "2D00";
  return std::string("[200]\r\n1=Bench,64,1,0,0,0,0,\r\n2=1,0,0,0,0,0,0,0,\r\n"
                     "3=0,0,0,0,0,10000,10,4,0,0,\r\n4=01.01.24,12:00,1,BE,3,0,1,0,0,0,0,\r\n5=11,") +
         code + ",2D00,100,0,\r\n[300]\r\n1=1,0,0,0,1,10,64,0,0,0,\r\n";
}

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_PtyBankTransfer(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  constexpr std::size_t kBytes = 64 * 1024;
  loggersim::LoggerSim sim;
  loggersim::SimLogger& logger = sim.AddLogger(LoggerText(rate));
  std::vector<std::uint8_t> bank(kBytes);
  for (std::size_t i = 0; i < kBytes; ++i) bank[i] = static_cast<std::uint8_t>(i * 31);
  logger.SetBank(0, bank);
  const std::string path = sim.StartPty();
  SetPortMap({{7, path}});
  TSerial comm("COM7", rate, 0, 0);
  if (!comm.CommOK) {
    state.SkipWithError("port did not open");
    return;
  }
  const std::string frame = std::string("\x04" "11DL\x02" "0\x03");
  std::vector<char> buf(kBytes);
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuSeconds();
    comm.WriteComm(static_cast<std::uint32_t>(frame.size()), frame.data());
    std::size_t got = 0;
    while (got < kBytes) {
      std::uint32_t n = comm.BytesInQueue();
      if (n == 0) {
        ShortDelay(1);
        continue;
      }
      int read = 0;
      comm.ReadComm(static_cast<int>(std::min<std::size_t>(n, kBytes - got)), read, buf.data() + got);
      got += static_cast<std::size_t>(read > 0 ? read : 0);
    }
    cpu += ThreadCpuSeconds() - c0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  const double bytes = static_cast<double>(kBytes) * static_cast<double>(state.iterations());
  state.counters["line_rate_share"] = (bytes / seconds) / (rate / 10.0);
  state.counters["cpu_ms_per_MB"] = cpu * 1000.0 / (bytes / (1024.0 * 1024.0));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

}  // namespace

BENCHMARK(BM_PtyBankTransfer)->Arg(115200)->Arg(1152000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
