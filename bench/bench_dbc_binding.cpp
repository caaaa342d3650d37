// The whole DBC export as Telvano runs it: through the binding, which loads
// Dexorn.so from the program folder and calls its export. Once without a
// QApplication (the library shows nothing), once with an offscreen
// QApplication on the calling thread (the library shows its progress
// window). Goal: the second costs no more than 1.5 times the first.
// The headless case must run first: once a QApplication has run, the
// library keeps its widget services.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/DbcGenerator.h"
#include "editors/interface/DbcConverterBinding.h"

namespace {

std::string ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

void ExportThroughBinding(benchmark::State& state) {
  const std::string dbc = benchdbc::GenerateDbc(static_cast<int>(state.range(0)));
  std::string dir = (std::filesystem::temp_directory_path() / "dexorn-binding-XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dbcPath = dir + "/in.dbc", lddPath = dir + "/out.LDD";
  std::ofstream(dbcPath, std::ios::binary) << dbc;
  std::string failure;
  TDbcConverterBinding binding(ProgramFolder() + "/Dexorn.so", [&](const std::string& text) { failure = text; });
  for (auto _ : state) {
    binding.CallConvertDbcToLdd(dbcPath, lddPath);
    if (!failure.empty() || ::access(lddPath.c_str(), F_OK) != 0) {
      state.SkipWithError(("no .LDD: " + failure).c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dbc.size()));
  state.counters["dbc_MB"] = static_cast<double>(dbc.size()) / 1e6;
  std::filesystem::remove_all(dir);
}

void BM_BindingHeadless(benchmark::State& state) { ExportThroughBinding(state); }

void BM_BindingWithApplication(benchmark::State& state) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "bench_dbc_binding";
  static char* argv[] = {name, nullptr};
  auto app = std::make_unique<QApplication>(argc, argv);
  ExportThroughBinding(state);
}

}  // namespace

// 1024 messages make about 1 MB of DBC text.
BENCHMARK(BM_BindingHeadless)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindingWithApplication)->Arg(1024)->Unit(benchmark::kMillisecond);
