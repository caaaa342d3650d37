// The whole DBC export as Telvano runs it: through the binding, which loads
// Dexorn.so from the program folder and calls its export. Once without a
// QApplication (the library shows nothing), once with an offscreen
// QApplication on the calling thread (the library shows its progress
// window). Goal: the second costs no more than 1.5 times the first.
// The headless case must run first: once a QApplication has run, the
// library keeps its widget services.
//
// Also the library's cold start: in freshly started processes, from loading
// the library to the return of its first call, against the warm call (the
// library loaded in this process and called until its memory has settled).
// Goal: the first call (the median of the processes) costs at most twice the
// warm one.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

// The fresh process: the benchmark program started again with
// DEXORN_BENCH_LIBRARY_FIRST_CALL naming a DBC file. Before anything else
// runs it loads the library and converts the file once, prints the
// nanoseconds from loading to the call's return and the page faults they
// took, and ends.
constexpr const char* kLibraryFirstCallVariable = "DEXORN_BENCH_LIBRARY_FIRST_CALL";

using ConvertEntry = void (*)(const unsigned char*, const unsigned char*);

std::string LengthPrefixed(const std::string& path) { return std::string(1, static_cast<char>(path.size())) + path; }

// One call of the export; true when it wrote the .LDD file.
bool CallExport(ConvertEntry convert, const std::string& dbcPath) {
  const std::string lddPath = dbcPath + ".LDD";
  ::unlink(lddPath.c_str());
  const std::string in = LengthPrefixed(dbcPath), out = LengthPrefixed(lddPath);
  convert(reinterpret_cast<const unsigned char*>(in.data()), reinterpret_cast<const unsigned char*>(out.data()));
  return ::access(lddPath.c_str(), F_OK) == 0;
}

const bool gLibraryFirstCallChild = [] {
  const char* dbc = std::getenv(kLibraryFirstCallVariable);
  if (!dbc) return false;
  const std::string library = ProgramFolder() + "/Dexorn.so";
  struct rusage before {}, after {};
  ::getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto convert = handle ? reinterpret_cast<ConvertEntry>(::dlsym(handle, "ConvertDBCToLDD")) : nullptr;
  const bool ok = convert && CallExport(convert, dbc);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  ::getrusage(RUSAGE_SELF, &after);
  std::printf("%lld %ld\n", ok ? static_cast<long long>(ns.count()) : -1LL, after.ru_minflt - before.ru_minflt);
  std::fflush(stdout);
  ::_exit(ok ? 0 : 1);
}();

// The warm call in this process: the library loaded here and called until
// its memory has settled; the median of the last calls, in ms.
double WarmCallMs(const std::string& dbcPath) {
  static void* handle = ::dlopen((ProgramFolder() + "/Dexorn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  auto convert = handle ? reinterpret_cast<ConvertEntry>(::dlsym(handle, "ConvertDBCToLDD")) : nullptr;
  if (!convert) return 0;
  std::vector<double> times;
  for (int i = 0; i < 12; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!CallExport(convert, dbcPath)) return 0;
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::vector<double> last(times.end() - 7, times.end());
  std::nth_element(last.begin(), last.begin() + 3, last.end());
  return last[3];
}

void BM_LibraryFirstCallInFreshProcess(benchmark::State& state) {
  const std::string dbc = benchdbc::GenerateDbc(static_cast<int>(state.range(0)));
  std::string dir = (std::filesystem::temp_directory_path() / "dexorn-cold-XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dbcPath = dir + "/in.dbc";
  std::ofstream(dbcPath, std::ios::binary) << dbc;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  double firstMs = 0, faults = 0;
  for (auto _ : state) {
    int out[2];
    if (::pipe(out) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::setenv(kLibraryFirstCallVariable, dbcPath.c_str(), 1);
      ::execl(self.c_str(), self.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    char text[64] = {};
    std::size_t got = 0;
    ssize_t n;
    while (got + 1 < sizeof text && (n = ::read(out[0], text + got, sizeof text - 1 - got)) > 0)
      got += static_cast<std::size_t>(n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    long long first = 0;
    long minor = 0;
    std::sscanf(text, "%lld %ld", &first, &minor);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || first <= 0) {
      state.SkipWithError("the fresh process failed");
      break;
    }
    state.SetIterationTime(static_cast<double>(first) / 1e9);
    firstMs += static_cast<double>(first) / 1e6;
    faults += static_cast<double>(minor);
  }
  const double runs = static_cast<double>(state.iterations());
  const double warm = WarmCallMs(dbcPath);
  if (runs > 0 && warm > 0) {
    state.counters["warm_ms"] = warm;
    state.counters["first_over_warm"] = firstMs / runs / warm;
    state.counters["page_faults"] = faults / runs;
  }
  state.counters["dbc_MB"] = static_cast<double>(dbc.size()) / 1e6;
  std::filesystem::remove_all(dir);
}

}  // namespace

// 1024 messages make about 1 MB of DBC text.
BENCHMARK(BM_BindingHeadless)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindingWithApplication)->Arg(1024)->Unit(benchmark::kMillisecond);
// One fresh process per repetition; the median of the repetitions counts.
BENCHMARK(BM_LibraryFirstCallInFreshProcess)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
