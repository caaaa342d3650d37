// Dividing a measurement into five pieces and merging a camera measurement
// into a logger measurement, in MB/s of channel data and as a ratio to one
// plain copy of the same files timed in the same run. The size in MB comes
// from TELVANO_BENCH_DIVIDE_MB (64 by default; the reported figure uses
// 1024).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "recorded/MeasurementDivider.h"
#include "recorded/VideoMerger.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingTextWriter.h"

namespace fs = std::filesystem;

namespace {

// Unset, non-numeric, zero and negative values all give 64, since atol returns 0 for text it can't
// read.
std::int64_t Megabytes() {
  const char* env = std::getenv("TELVANO_BENCH_DIVIDE_MB");
  const long mb = env ? std::atol(env) : 64;
  return mb > 0 ? mb : 64;
}

// mkdtemp replaces the X's in place, so the returned pattern is the real path. The caller removes
// the folder.
std::string TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "telvano-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// Repeats one 1 MiB block and cuts the last write to the remainder, so the file has exactly the
// given size: 1024 bytes take only the start of the block. The shift moves the byte pattern on by
// one every 512 bytes.
void WriteFile(const std::string& path, std::int64_t bytes, unsigned seed) {
  std::vector<unsigned char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * seed + (i >> 9));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  for (std::int64_t done = 0; done < bytes; done += static_cast<std::int64_t>(block.size()))
    std::fwrite(block.data(), 1, static_cast<std::size_t>(std::min<std::int64_t>(bytes - done, block.size())), f);
  std::fclose(f);
}

// Writes each value as four bytes, lowest first, whatever the byte order of the host: 1000 becomes
// E8 03 00 00.
void WriteInts(const std::string& path, const std::vector<std::int32_t>& v) {
  std::ofstream out(path, std::ios::binary);
  for (std::int32_t x : v)
    for (int b = 0; b < 4; ++b) out.put(static_cast<char>(static_cast<std::uint32_t>(x) >> (8 * b)));
}

// The magnitude of storage is the bytes per value and gives the resolution: 2 makes 16 bits, -4
// makes 32. The sign is passed on only in User.Storage.
struct ChannelDef {
  std::string name, ext;
  int storage;
  float sampling;
};

void WriteDescription(const std::string& path, const std::vector<ChannelDef>& defs) {
  T_Channels list;
  list.SetLength(static_cast<int>(defs.size()));
  for (std::size_t i = 0; i < defs.size(); ++i) {
    TLoggerChannel& d = list[static_cast<int>(i)]->Data;
    d.Name.Name = defs[i].name;
    d.User.Extension = defs[i].ext;
    d.User.Storage = defs[i].storage;
    d.Status.Resolution = 8 * std::abs(defs[i].storage);
    d.Status.Sampling = defs[i].sampling;
    d.Status.MainSampling = 100;
    d.Status.Typ = 1;
  }
  std::vector<std::string> lines;
  WriteChannelsToStrings(list, lines);
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines) out << l << "\r\n";
}

double SecondsOf(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A fast 16-bit channel (5/6 of the data) and a slow 32-bit one at a tenth
// of its rate; the start/stop table cuts it into five equal pieces.
void BM_DivideMeasurement(benchmark::State& state) {
  const std::string root = TempFolder();
  const std::string mes = root + "/ev/TEST07.MES", base = mes + "/TEST07", keep = root + "/orig";
  fs::create_directories(mes);
  fs::create_directories(keep);
  const std::int64_t total = Megabytes() * 1024 * 1024;
  // Five sixths of the bytes, at two bytes a value. For 64 MB that is 27962026 fast values; the
  // slow file gets a tenth as many, at four bytes each.
  const std::int64_t fastValues = total * 5 / 6 / 2;
  WriteDescription(base + ".DDD", {{"fast", "a01", 2, 100}, {"slow", "a02", -4, 10}});
  WriteFile(keep + "/TEST07.a01", fastValues * 2, 7);
  WriteFile(keep + "/TEST07.a02", fastValues / 10 * 4, 13);
  std::vector<std::int32_t> stp = {4, 100, 0};
  // Cut positions count values of the fast channel, not bytes. Multiplying before dividing keeps
  // the rounding below one value: for 64 MB the first two cuts are 5592405 and 11184810.
  for (int i = 1; i <= 4; ++i) stp.push_back(static_cast<std::int32_t>(fastValues * i / 5));
  WriteInts(base + ".STP", stp);
  const std::int64_t bytes = static_cast<std::int64_t>(fs::file_size(keep + "/TEST07.a01") + fs::file_size(keep + "/TEST07.a02"));
  // The originals in keep are never handed to the divider, so each pass can start from full
  // channel files whatever the previous one left.
  auto restore = [&] {
    for (const char* ext : {".a01", ".a02"})
      fs::copy_file(keep + "/TEST07" + ext, base + ext, fs::copy_options::overwrite_existing);
  };
  restore();
  double copySeconds = 0, divideSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    restore();
    // The untimed restore just before means that this copy overwrites existing files on every
    // pass.
    copySeconds += SecondsOf(restore);  // the plain copy of the same files
    state.ResumeTiming();
    const double s = SecondsOf([&] {
      // Construction and destruction fall inside the measured time. The fields must be set before
      // Divide runs.
      TMeasurementDivider d(mes, false);
      d.EventPath = root + "/ev/";
      d.MinRun = 100;
      d.Divide();
    });
    divideSeconds += s;
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  // Above 1 means dividing was faster than copying: 2 s of copies against 4 s of dividing gives
  // 0.5.
  state.counters["ratio_to_copy"] = copySeconds / divideSeconds;
  state.counters["MB"] = static_cast<double>(bytes) / (1024 * 1024);
  fs::remove_all(root);
}

// A logger measurement and a camera measurement of the same length, each
// half of the data.
void BM_VideoMerge(benchmark::State& state) {
  const std::string root = TempFolder();
  const std::string run = root + "/ev/RUN01.MES", video = root + "/ev/VID01.MES";
  fs::create_directories(run);
  fs::create_directories(video);
  const std::int64_t half = Megabytes() * 1024 * 1024 / 2;
  WriteDescription(run + "/RUN01.DDD", {{"Speed", "a01", 2, 100}});
  WriteFile(run + "/RUN01.a01", half, 7);
  WriteDescription(video + "/VID01.DDD", {{"RecScans", "b01", -4, 10}, {"Cam", "b02", 2, 100}});
  // Three four-byte values, matching the storage of -4 declared for b01.
  WriteInts(video + "/VID01.b01", {0, 1000, 1010});
  WriteFile(video + "/VID01.b02", half, 11);
  WriteFile(video + "/clip.mp4", 1024, 3);
  // Counts the two large channel files only; the 12 bytes of b01 and the 1024 of the clip are left
  // out.
  const std::int64_t bytes = 2 * half;
  const std::string copyTarget = root + "/copy";
  fs::create_directories(copyTarget);
  double copySeconds = 0, mergeSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The copies go to a folder of their own, so the merge's inputs are only read here.
    copySeconds += SecondsOf([&] {
      fs::copy_file(run + "/RUN01.a01", copyTarget + "/a", fs::copy_options::overwrite_existing);
      fs::copy_file(video + "/VID01.b02", copyTarget + "/b", fs::copy_options::overwrite_existing);
    });
    state.ResumeTiming();
    mergeSeconds += SecondsOf([&] { MergeVideoMeasurement(video, run); });
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["ratio_to_copy"] = copySeconds / mergeSeconds;
  state.counters["MB"] = static_cast<double>(bytes) / (1024 * 1024);
  fs::remove_all(root);
}

}  // namespace

// Wall time includes waiting for the disk, which processor time would leave out of the MB/s.
BENCHMARK(BM_DivideMeasurement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoMerge)->Unit(benchmark::kMillisecond)->UseRealTime();
