// DBC conversion throughput: a generated CAN database of N messages (eight
// signals each, with comments, cycle times and value types) converted to
// channel sections. Goal: 1 MB in under 50 ms on one core, cost linear in
// the size of the file.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dexorn/DbcToLdd.h"

namespace {

std::string GenerateDbc(int messages) {
  std::string dbc = "VERSION \"\"\r\n\r\nNS_ :\r\n\tCM_\r\n\tBA_\r\n\r\nBS_:\r\n\r\nBU_: ECU GW\r\n\r\n";
  for (int m = 0; m < messages; ++m) {
    const long long id = 0x100 + m + (m % 3 == 0 ? 0x80000000LL : 0);
    dbc += "BO_ " + std::to_string(id) + " Message" + std::to_string(m) + ": 8 ECU\r\n";
    if (m % 4 == 0) dbc += " SG_ Mux M : 0|8@1+ (1,0) [0|255] \"\" GW\r\n";
    for (int s = 0; s < 8; ++s) {
      dbc += " SG_ Signal" + std::to_string(m) + "_" + std::to_string(s);
      if (m % 4 == 0) dbc += " m" + std::to_string(s);
      dbc += " : " + std::to_string(8 + s * 7) + "|" + std::to_string(7 + s) +
             (s % 2 ? "@0-" : "@1+") + " (0.125,-40) [-40|215] \"Unit_rpm\" GW\r\n";
    }
    dbc += "\r\n";
  }
  for (int m = 0; m < messages; ++m) {
    const long long id = 0x100 + m + (m % 3 == 0 ? 0x80000000LL : 0);
    for (int s = 0; s < 8; ++s)
      dbc += "CM_ SG_ " + std::to_string(id) + " Signal" + std::to_string(m) + "_" + std::to_string(s) +
             " \"Comment of signal " + std::to_string(s) + "\";\r\n";
    dbc += "BA_ \"GenMsgCycleTime\" BO_ " + std::to_string(id) + " " + std::to_string(10 + m % 90) + ";\r\n";
    dbc += "SIG_VALTYPE_ " + std::to_string(id) + " Signal" + std::to_string(m) + "_7 : 1;\r\n";
  }
  return dbc;
}

// The signal lines and second-pass lines only, into channel records.
void BM_DbcParse(benchmark::State& state) {
  const std::string dbc = GenerateDbc(static_cast<int>(state.range(0)));
  TQuietDbcConversionUi ui;
  for (auto _ : state) {
    TDbcToLdd conv(ui);
    conv.ConvertText(dbc, "bench");
    benchmark::DoNotOptimize(conv.Signals().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dbc.size()));
  state.counters["dbc_MB"] = static_cast<double>(dbc.size()) / 1e6;
}

// The whole export: DBC file read, converted, written as an .LDD file.
void BM_DbcFileToLdd(benchmark::State& state) {
  const std::string dbc = GenerateDbc(static_cast<int>(state.range(0)));
  std::string dir = (std::filesystem::temp_directory_path() / "dexorn-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dbcPath = dir + "/in.dbc", lddPath = dir + "/out.LDD";
  std::ofstream(dbcPath, std::ios::binary) << dbc;
  TQuietDbcConversionUi ui;
  for (auto _ : state) {
    if (!ConvertDbcFileToLdd(dbcPath, lddPath, ui)) state.SkipWithError("conversion failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dbc.size()));
  state.counters["dbc_MB"] = static_cast<double>(dbc.size()) / 1e6;
  std::filesystem::remove_all(dir);
}

}  // namespace

// 1024 messages make about 1 MB of DBC text.
BENCHMARK(BM_DbcParse)->RangeMultiplier(4)->Range(64, 4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbcFileToLdd)->RangeMultiplier(4)->Range(64, 4096)->Unit(benchmark::kMillisecond);
