// DBC conversion throughput: a generated CAN database of N messages (eight
// signals each, with comments, cycle times and value types) converted to
// channel sections. Goals: the whole export of 1 MB at 150 MB/s or more on
// one core, cost linear in the size of the file and in the number of
// signals of one message, and a first call in a fresh process no more than
// twice a warm call.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/DbcGenerator.h"
#include "dexorn/DbcToLdd.h"

namespace {

using benchdbc::GenerateDbc;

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

// A private folder with the DBC text as "in.dbc"; removed at the end.
class BenchFolder {
public:
  explicit BenchFolder(const std::string& dbc) {
    dir_ = (std::filesystem::temp_directory_path() / "dexorn-bench-XXXXXX").string();
    if (!::mkdtemp(dir_.data())) dir_.clear();
    else std::ofstream(Dbc(), std::ios::binary) << dbc;
  }
  ~BenchFolder() {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  bool Ok() const { return !dir_.empty(); }
  std::string Dbc() const { return dir_ + "/in.dbc"; }
  std::string Ldd() const { return dir_ + "/out.LDD"; }

private:
  std::string dir_;
};

void ExportFile(benchmark::State& state, const std::string& dbc) {
  BenchFolder folder(dbc);
  if (!folder.Ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  TQuietDbcConversionUi ui;
  for (auto _ : state) {
    // As the binding does: an earlier result never stays.
    ::unlink(folder.Ldd().c_str());
    if (!ConvertDbcFileToLdd(folder.Dbc(), folder.Ldd(), ui)) state.SkipWithError("conversion failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dbc.size()));
  state.counters["dbc_MB"] = static_cast<double>(dbc.size()) / 1e6;
}

// The whole export: DBC file read, converted, written as an .LDD file.
void BM_DbcFileToLdd(benchmark::State& state) { ExportFile(state, GenerateDbc(static_cast<int>(state.range(0)))); }

// N signals with comments, all in one message, against the same signals
// eight to a message: comments find their signal by message and name, so
// both grow linearly.
void BM_OneMessageWithComments(benchmark::State& state) {
  ExportFile(state, benchdbc::GenerateCommentedSignals(static_cast<int>(state.range(0)),
                                                       static_cast<int>(state.range(0))));
  state.counters["signals"] = static_cast<double>(state.range(0));
}

void BM_ManyMessagesWithComments(benchmark::State& state) {
  ExportFile(state, benchdbc::GenerateCommentedSignals(static_cast<int>(state.range(0)), 8));
  state.counters["signals"] = static_cast<double>(state.range(0));
}

// The first call in a fresh process: the benchmark program started again
// with DEXORN_BENCH_FIRST_CALL naming a DBC file; that process converts it
// once before anything else runs, prints the nanoseconds the call took and
// ends. Compare with BM_DbcFileToLdd/1024 (a warm call, same file).
constexpr const char* kFirstCallVariable = "DEXORN_BENCH_FIRST_CALL";

const bool gFirstCallChild = [] {
  const char* dbc = std::getenv(kFirstCallVariable);
  if (!dbc) return false;
  TQuietDbcConversionUi ui;
  struct rusage before {}, after {};
  ::getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = ConvertDbcFileToLdd(dbc, std::string(dbc) + ".LDD", ui);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  ::getrusage(RUSAGE_SELF, &after);
  // The nanoseconds, then the page faults the call took.
  std::printf("%lld %ld\n", ok ? static_cast<long long>(ns.count()) : -1LL, after.ru_minflt - before.ru_minflt);
  std::fflush(stdout);
  ::_exit(ok ? 0 : 1);
}();

void BM_FirstCallInFreshProcess(benchmark::State& state) {
  const std::string dbc = GenerateDbc(static_cast<int>(state.range(0)));
  BenchFolder folder(dbc);
  if (!folder.Ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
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
      ::setenv(kFirstCallVariable, folder.Dbc().c_str(), 1);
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
    long long ns = 0;
    long faults = 0;
    std::sscanf(text, "%lld %ld", &ns, &faults);
    state.counters["page_faults"] = static_cast<double>(faults);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || ns <= 0) {
      state.SkipWithError("the fresh process failed");
      break;
    }
    state.SetIterationTime(static_cast<double>(ns) / 1e9);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dbc.size()));
  state.counters["dbc_MB"] = static_cast<double>(dbc.size()) / 1e6;
}

}  // namespace

// 1024 messages make about 1 MB of DBC text.
BENCHMARK(BM_DbcParse)->RangeMultiplier(4)->Range(64, 4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbcFileToLdd)->RangeMultiplier(4)->Range(64, 4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstCallInFreshProcess)->Arg(1024)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
// Up to 100 000 signals.
BENCHMARK(BM_OneMessageWithComments)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyMessagesWithComments)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond);
