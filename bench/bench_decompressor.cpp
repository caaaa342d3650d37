// Throughput of the decompressor per memory kind and layout, against
// reading the same bank files and copying their bytes once.
//
// Banks come from the simulated logger's encoder with a fixed signal,
// TELVANO_BENCH_BANK_MB MiB per kind and layout (8 by default). Figures per
// kind and layout:
//   BaselineRead  read + memcpy of the bank files
//   Decode        decoding into the channel buffers; full buffers go to a
//                 sink that discards them (a stream's stores, which it reads
//                 back, on /dev/shm); the setting is read, and the folder
//                 emptied, untimed before each run
//   FileWrites    writing the decoded channel bytes to channel files, in
//                 buffer-sized pieces, on the measurement's file system
//   EndToEnd      the whole decompression with its files written there
// Counters: MB/s of raw bank, values per second, peak resident memory, the
// memory the CAN stream stores keep for the next decompression.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "recorded/BufferPool.h"
#include "recorded/Zerteiler.h"
#include "settings/ChannelFunctions.h"
#include "settings/Interface.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tools/loggersim/BankEncoder.h"
#include "tools/loggersim/SettingStore.h"

namespace fs = std::filesystem;

namespace {

std::int64_t BankBytes() {
  const char* env = std::getenv("TELVANO_BENCH_BANK_MB");
  const long mb = env ? std::atol(env) : 8;
  return (mb > 0 ? mb : 8) * 1024 * 1024;
}

double PeakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

class Quiet : public TDecompressReporter {
 public:
  bool WantsProgress() const override { return false; }
  void Step(int, std::int64_t, const std::string&) override {}
  void Message(const std::string&) override {}
};

struct ChannelShape {
  int divider = 1;
  int resolution = 16;
  std::int32_t typ = ChTypAnalog;
  int canId = 0;
};

enum Layout { OneRate, MixedRates, OneFast, FourGroups, Stream50, Stream200 };

TSetting MakeSetting(int kind, Layout layout) {
  TSetting s;
  TLoggerSetting& ls = s.LoggerSetting;
  ls.Name = "Bench";
  ls.SamplingRate = 1000;
  ls.Comm.Adresse = 0x12;
  ls.Memory.Compression = kind;
  ls.Memory.BankSize = kind == 11 || kind >= 6 ? 0x10000 : 0x8000;
  ls.Memory.AnzBank = 100000;
  std::vector<ChannelShape> shapes;
  switch (layout) {
    case OneRate: shapes.assign(32, ChannelShape{1, 16}); break;
    case MixedRates:
      for (int d : {1, 2, 10, 100, 1000}) shapes.push_back(ChannelShape{d, 16});
      break;
    case OneFast:
      shapes.push_back(ChannelShape{1, 16});
      for (int i = 0; i < 31; ++i) shapes.push_back(ChannelShape{1000, 16});
      break;
    case FourGroups:
      // Oversampling factor 4: 2 oversampled (1000 Hz), 4 fast (250), 8 half
      // (125), 8 quarter (62.5), 8 slow (31.25).
      for (int i = 0; i < 2; ++i) shapes.push_back(ChannelShape{1, 16});
      for (int i = 0; i < 4; ++i) shapes.push_back(ChannelShape{4, 16});
      for (int i = 0; i < 8; ++i) shapes.push_back(ChannelShape{8, 16});
      for (int i = 0; i < 8; ++i) shapes.push_back(ChannelShape{16, 16});
      for (int i = 0; i < 8; ++i) shapes.push_back(ChannelShape{32, 16});
      ls.Memory.GotChannelCount = true;
      ls.Memory.OverSChCount = 2;
      ls.Memory.FastChannels = 4;
      ls.Memory.HalfChannels = 8;
      ls.Memory.QuarterChannels = 8;
      ls.Memory.OverSampFactor = 4;
      break;
    case Stream50:
    case Stream200: {
      const int ids = layout == Stream50 ? 50 : 200;
      for (int i = 0; i < ids; ++i) shapes.push_back(ChannelShape{1, 16, ChTypCanIn, 0x100 + i});
      AddInterface(s.InterfaceSetting, 1);
      break;
    }
  }
  T_Channels& c = s.ChannelSetting.emplace();
  c.SetLength(static_cast<int>(shapes.size()));
  for (int i = 0; i < c.Count(); ++i) {
    const ChannelShape& shape = shapes[static_cast<std::size_t>(i)];
    T_Channel& ch = *c[i];
    ClearChannel(ch, 1000);
    TLoggerChannel& d = ch.Data;
    d.Status.Typ = shape.typ;
    d.Status.Mode = 0x80;
    d.Status.Resolution = shape.resolution;
    d.Status.MainSampling = 1000;
    d.Status.Sampling = 1000.0f / static_cast<float>(shape.divider);
    d.Params.P1 = shape.canId;
    d.Params.P2 = shape.canId ? (16 << 8) : 0;
    d.Calc.GotDataType = true;
    d.Calc.DataType = i % 2;
    d.Name.Name = "Ch" + std::to_string(i + 1);
    d.User.ChannelNr = i + 1;
    d.User.Extension = ChannelFileExtension(0x12, i + 1).substr(1);
  }
  ls.RecordableChannels = ls.ChannelCount = static_cast<std::uint16_t>(c.Count());
  s.LoggerRead = s.ChannelRead = true;
  return s;
}

std::uint64_t Signal(int position, std::int64_t sample) {
  const std::uint64_t x = static_cast<std::uint64_t>(sample);
  return static_cast<std::uint64_t>(position + 1) * 0x0307u + x * 11u + ((x & 63u) == 5u ? 0x4000u : 0u);
}

struct Prepared {
  std::string text;      // the setting
  TSetting setting;      // for stream layouts (interfaces)
  std::string folder;    // bank files "DATA01.nnn"; channel files go beside
  std::int64_t rawBytes = 0;
  std::int64_t values = 0;
  bool ok = false;
  std::string error;
  Prepared() = default;
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  // The bank files go with the program (every run would leave them behind).
  ~Prepared() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

std::string TempFolderUnder(const fs::path& parent) {
  std::string pattern = (parent / "telvano-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

Prepared& Prepare(int kind, Layout layout) {
  static std::map<std::pair<int, int>, std::unique_ptr<Prepared>> cache;
  auto& slot = cache[{kind, static_cast<int>(layout)}];
  if (slot) return *slot;
  slot = std::make_unique<Prepared>();
  Prepared& p = *slot;
  p.setting = MakeSetting(kind, layout);
  WriteSettingText(p.setting, p.text);
  loggersim::SettingStore store;
  store.Load(p.text);
  loggersim::EncodeOptions o;
  const std::int64_t target = BankBytes();
  if (kind == 7) {
    // Every identifier at its own rate between 10 and 1000 Hz, until the
    // records fill the target size.
    const int ids = layout == Stream50 ? 50 : 200;
    const std::int64_t frames = target / 16;
    std::vector<std::int64_t> period(static_cast<std::size_t>(ids)), next(static_cast<std::size_t>(ids));
    for (int i = 0; i < ids; ++i) {
      const int hz = 10 * (1 << (i % 7));  // 10 .. 640 Hz
      period[static_cast<std::size_t>(i)] = 1000000 / std::min(hz, 1000);
      next[static_cast<std::size_t>(i)] = period[static_cast<std::size_t>(i)];
    }
    for (std::int64_t f = 0; f < frames; ++f) {
      std::size_t best = 0;
      for (std::size_t i = 1; i < next.size(); ++i)
        if (next[i] < next[best]) best = i;
      loggersim::StreamFrame fr;
      fr.Tick = next[best];
      fr.Bus = 0;
      fr.Id = static_cast<std::uint32_t>(0x100 + best);
      fr.Data = Signal(static_cast<int>(best), f);
      o.Frames.push_back(fr);
      next[best] += period[best];
    }
    o.StreamTimeNs = 1000;
    p.values = frames;
  } else {
    // Vectors for about the target size.
    loggersim::EncodeOptions probe;
    probe.Vectors = 100;
    loggersim::EncodedMemory one;
    try {
      one = loggersim::EncodeMemory(store, Signal, probe);
    } catch (const std::exception& e) {
      p.error = e.what();
      return p;
    }
    const std::int64_t vs = std::max(one.VectorSize, 1);
    o.Vectors = target / vs;
    std::int64_t perVector = 0;
    for (const auto& [pos, bytes] : one.Expected) perVector += static_cast<std::int64_t>(bytes.size()) / 2;
    perVector /= 100;
    p.values = perVector * o.Vectors;
  }
  loggersim::EncodedMemory m;
  try {
    for (int attempt = 0; attempt < 4; ++attempt) {
      try {
        m = loggersim::EncodeMemory(store, Signal, o);
      } catch (const std::invalid_argument& e) {
        // A memory whose last bank would hold one sector: a few vectors less.
        if (std::string(e.what()).find("one sector") == std::string::npos) throw;
        o.Vectors -= 64;
        continue;
      }
      std::int64_t raw = 0;
      for (const auto& f : m.Files) raw += static_cast<std::int64_t>(f.size());
      // Delta-coded memory is smaller than its vectors: more of them.
      if (kind == 7 || raw >= target * 9 / 10 || raw == 0) break;
      const double scale = static_cast<double>(target) / static_cast<double>(raw);
      p.values = static_cast<std::int64_t>(static_cast<double>(p.values) * scale);
      o.Vectors = static_cast<std::int64_t>(static_cast<double>(o.Vectors) * scale);
    }
  } catch (const std::exception& e) {
    p.error = e.what();
    return p;
  }
  loggersim::ApplyMemoryFields(store, m);
  p.text = loggersim::WithSumTrailer(store.PartText(0));
  p.folder = TempFolderUnder(fs::temp_directory_path());
  for (std::size_t b = 0; b < m.Files.size(); ++b) {
    std::ofstream out(p.folder + "/DATA01" + BankExtension(static_cast<int>(b)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(m.Files[b].data()), static_cast<std::streamsize>(m.Files[b].size()));
    p.rawBytes += static_cast<std::int64_t>(m.Files[b].size());
  }
  p.ok = true;
  return p;
}

std::unique_ptr<TBasicLogger> LoggerOf(const Prepared& p) {
  auto logger = std::make_unique<TBasicLogger>(nullptr, 0x12, false);
  ReadSettingText(p.text, logger->Setting);
  logger->Setting.InterfaceSetting = p.setting.InterfaceSetting;
  return logger;
}

std::int64_t RunDecoder(const Prepared& p, const std::string& measFolder, bool discard, TBasicLogger* given = nullptr) {
  std::unique_ptr<TBasicLogger> own = given ? nullptr : LoggerOf(p);
  TBasicLogger* logger = given ? given : own.get();
  Quiet quiet;
  std::int64_t flushed = 0;
  TZerteiler z(logger, p.folder + "/DATA01", measFolder + "/MEAS", &quiet, nullptr);
  z.ReportFolder = measFolder;
  if (discard) z.FlushSink = [&](int, const std::uint8_t*, std::size_t n) { flushed += static_cast<std::int64_t>(n); };
  z.Init();
  z.Zerteilen();
  z.Write(true);
  return flushed;
}

bool Skip(benchmark::State& state, const Prepared& p) {
  if (p.ok) return false;
  state.SkipWithError(("layout not recordable: " + p.error).c_str());
  return true;
}

void Counters(benchmark::State& state, const Prepared& p) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * p.rawBytes);
  state.counters["values/s"] =
      benchmark::Counter(static_cast<double>(p.values) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = PeakRssMegabytes();
  // What the CAN stream stores keep for the next decompression.
  state.counters["pool_MB"] = static_cast<double>(StreamStoreBuffers().HeldBytes()) / 1048576.0;
  state.counters["raw_MB"] = static_cast<double>(p.rawBytes) / 1048576.0;
}

void BM_BaselineRead(benchmark::State& state) {
  const Prepared& p = Prepare(static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
  if (Skip(state, p)) return;
  std::vector<char> buffer(1 << 20), copy(1 << 20);
  for (auto _ : state) {
    for (int b = 0;; ++b) {
      std::FILE* f = std::fopen((p.folder + "/DATA01" + BankExtension(b)).c_str(), "rb");
      if (!f) break;
      std::size_t n;
      while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) std::memcpy(copy.data(), buffer.data(), n);
      std::fclose(f);
    }
    benchmark::DoNotOptimize(copy.data());
  }
  Counters(state, p);
}

void BM_Decode(benchmark::State& state) {
  const Prepared& p = Prepare(static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
  if (Skip(state, p)) return;
  const std::string shm = fs::exists("/dev/shm") ? TempFolderUnder("/dev/shm") : TempFolderUnder(fs::temp_directory_path());
  // Reading the setting, and clearing the files an earlier run left in the
  // folder, are no part of the decoding: each run gets its logger and an
  // empty folder untimed, as a download hands a fresh measurement folder.
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (run > 0) fs::remove_all(shm + "/" + std::to_string(run - 1));
    const std::string folder = shm + "/" + std::to_string(run++);
    fs::create_directory(folder);
    auto logger = LoggerOf(p);
    state.ResumeTiming();
    benchmark::DoNotOptimize(RunDecoder(p, folder, true, logger.get()));
    state.PauseTiming();
    logger.reset();
    state.ResumeTiming();
  }
  Counters(state, p);
  fs::remove_all(shm);
}

void BM_FileWrites(benchmark::State& state) {
  const Prepared& p = Prepare(static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
  if (Skip(state, p)) return;
  // The decoded channel bytes (from one end-to-end run), written again in
  // pieces of each channel's buffer size.
  const std::string out = TempFolderUnder(fs::temp_directory_path());
  RunDecoder(p, out, false);
  std::vector<std::pair<std::string, std::vector<char>>> files;
  for (const auto& e : fs::directory_iterator(out)) {
    if (e.path().filename().string().rfind("MEAS.", 0) != 0) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files.emplace_back(e.path().string() + "_w", std::vector<char>(std::istreambuf_iterator<char>(in), {}));
  }
  const std::size_t piece = static_cast<std::size_t>(67108864 / std::max<std::size_t>(files.size(), 1));
  for (auto _ : state) {
    for (const auto& [name, bytes] : files) {
      std::FILE* f = std::fopen(name.c_str(), "wb");
      for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        std::fwrite(bytes.data() + at, 1, n, f);
      }
      std::fclose(f);
    }
  }
  Counters(state, p);
  fs::remove_all(out);
}

void BM_EndToEnd(benchmark::State& state) {
  const Prepared& p = Prepare(static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
  if (Skip(state, p)) return;
  const std::string out = TempFolderUnder(fs::temp_directory_path());
  for (auto _ : state) RunDecoder(p, out, false);
  Counters(state, p);
  fs::remove_all(out);
}

void Layouts(benchmark::internal::Benchmark* b) {
  for (int kind : {1, 2, 3, 4, 5, 6, 8, 9, 10}) {
    b->Args({kind, OneRate});
    if (kind != 2) {
      b->Args({kind, MixedRates});
      b->Args({kind, OneFast});
    }
  }
  b->Args({11, FourGroups});
  b->Args({7, Stream50});
  b->Args({7, Stream200});
  b->ArgNames({"kind", "layout"});
}

}  // namespace

// Rates by the clock on the wall: a stream's stores are worked on by
// several threads, whose time the calling thread's processor time misses.
BENCHMARK(BM_BaselineRead)->Apply(Layouts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decode)->Apply(Layouts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileWrites)->Apply(Layouts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EndToEnd)->Apply(Layouts)->Unit(benchmark::kMillisecond)->UseRealTime();
