/*
 * Measures ReadChannelFile over a whole temporary file, for several reduction factors and modes.
 * The file is written on first use, before the timed loop, and all runs share it until the program
 * ends. Each run allocates one buffer for a window of reduced values and steps through the file by
 * the raw values that fill it. Throughput counts the raw values covered, not the reduced ones
 * delivered, so the factors can be compared.
 */
#include "settings/ChannelFiles.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// One channel file of unsigned 16-bit values, read window by window with a
// reduction factor. The file size in MB comes from TELVANO_BENCH_CHANNEL_MB
// (small by default, so that a CI run stays short; the reported figure uses
// 1024).
namespace {

// Text that is not a number reads as 0, so it falls back to 8 just as zero, a negative or an unset
// variable does.
std::int64_t FileMegabytes() {
  const char* env = std::getenv("TELVANO_BENCH_CHANNEL_MB");
  const long mb = env ? std::atol(env) : 8;
  return mb > 0 ? mb : 8;
}

struct ChannelFile {
  std::string folder, path;
  std::int64_t values = 0;
  ChannelFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "telvano-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    path = folder + "/run.A01";
    // Two bytes per value: 8 MB makes 4194304 values, written as four full blocks. A size that is
    // no multiple of the block ends with a shorter write.
    values = FileMegabytes() * 1024 * 1024 / 2;
    std::vector<std::uint16_t> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint16_t>(i * 7);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (std::int64_t written = 0; written < values; written += static_cast<std::int64_t>(block.size())) {
      const auto n = static_cast<size_t>(std::min<std::int64_t>(values - written, block.size()));
      std::fwrite(block.data(), 2, n, f);
    }
    std::fclose(f);
  }
  ~ChannelFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

const ChannelFile& File() {
  static ChannelFile file;
  return file;
}

// This is the highest use since the process started, so it never falls from one run to the next
// and a later run includes the peaks of earlier ones.
double PeakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB on Linux
}

// Arguments: reduction factor, reduction mode.
void BM_ReadChannelFileReduced(benchmark::State& state) {
  const ChannelFile& file = File();
  const auto factor = static_cast<std::int32_t>(state.range(0));
  constexpr std::int32_t window = 1 << 16;  // reduced values per read
  Kanal_Werte_Ptr buffer;
  KP_Alloc(buffer, window, 2);
  buffer.ReduceMode = static_cast<std::uint8_t>(state.range(1));
  std::int64_t delivered = 0;
  for (auto _ : state) {
    for (std::int64_t start = 0; start < file.values; start += std::int64_t{window} * factor) {
      // With 4194304 values, factor 10 takes six reads of 655360 and a last one of 262144; factor
      // 1000 covers the file in one. The product is formed in 64 bits, and count fits 32 bits as
      // long as the factor stays below 32768.
      const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{window} * factor,
                                                                          file.values - start));
      delivered += ReadChannelFile(buffer, start, count, factor, file.path);
    }
  }
  benchmark::DoNotOptimize(delivered);
  state.SetItemsProcessed(state.iterations() * file.values);  // file values per second
  state.SetBytesProcessed(state.iterations() * file.values * 2);
  state.counters["file_MB"] = static_cast<double>(FileMegabytes());
  state.counters["peak_rss_MB"] = PeakRssMegabytes();
}

}  // namespace

BENCHMARK(BM_ReadChannelFileReduced)
    ->ArgNames({"factor", "mode"})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({10, 3})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond);
