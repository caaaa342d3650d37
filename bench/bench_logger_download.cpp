// The download of a logger system end to end: a kind-5 memory with mixed
// rates (encoded by the simulator's encoder) downloaded from the simulated
// logger over a pseudo-terminal at 1152000 baud and over TCP, with the
// real clock (no wait shortened). Counters per download:
//   transfer_s  = the bank transfer (the dialog's steps)
//   wait_s      = from the last bank to the end of the decompressor thread
//                 (memory clearing included)
//   docs_s      = the documents and steps after it (data sheet, .CAL, log copies)
//   long_waits  = how often the thread took the 5000 ms wait after a bank
//                 being written
// Arguments: link (0 TCP, 1 pty), bank count (default 8; the environment
// variable TELVANO_BENCH_BANKS=512 gives 16 MiB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/MessageNotModal.h"
#include "comm/PortDiscovery.h"
#include "comm/Serial.h"
#include "comm/SuspendStack.h"
#include "comm/TcpCom.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "recorded/BankDownload.h"
#include "recorded/LoggerDownload.h"
#include "recorded/SpecSheet.h"
#include "recorded/WaitClock.h"
#include "recorded/ZerteilerThread.h"
#include "settings/ChannelFunctions.h"
#include "settings/SettingTextWriter.h"
#include "tools/loggersim/BankEncoder.h"
#include "tools/loggersim/LoggerSim.h"
#include "tools/loggersim/SettingStore.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The real clock, counting the 5000 ms waits.
class CountingClock : public TWaitClock {
 public:
  std::int64_t NowMs() override { return RealWaitClock().NowMs(); }
  void SleepMs(int ms) override {
    // Only waits of 5000 ms or more are counted, yet each one is still slept in full, so the
    // measured times keep their real length.
    if (ms >= 5000) ++longWaits;
    RealWaitClock().SleepMs(ms);
  }
  // Atomic because the decompressor thread counts here while the benchmark thread owns the object
  // and reads it at the end.
  std::atomic<int> longWaits{0};
};

std::string SettingText(int banks) {
  TSetting s;
  TLoggerSetting& ls = s.LoggerSetting;
  ls.Name = "Recorder";
  ls.SamplingRate = 1000;
  ls.Comm.Adresse = 0x11;
  ls.Comm.COMBaud = ls.Comm.DTXBaud = 115200;
  ls.Comm.BufferSize = 0x100;
  ls.Memory.Compression = 5;
  ls.Memory.BankSize = 0x8000;
  // Four banks more than the data is meant to fill: 8 banks of data give a memory of 12, or 393216
  // bytes.
  ls.Memory.AnzBank = banks + 4;
  // Mixed rates: 1000, 500, 100, 10 and 1 Hz; analog and CAN.
  const int dividers[] = {1, 1, 2, 10, 100, 1000, 1, 2};
  // The divider table also fixes the channel count. Entries 6 and 7 become the CAN channels, so a
  // new entry appended to the table is a CAN channel too.
  const int n = static_cast<int>(std::size(dividers));
  ls.RecordableChannels = ls.ChannelCount = static_cast<std::uint16_t>(n);
  T_Channels& c = s.ChannelSetting.emplace();
  c.SetLength(n);
  for (int i = 0; i < n; ++i) {
    TLoggerChannel& d = c[i]->Data;
    // Comes before the assignments below, so that nothing it sets can replace them.
    ClearChannel(*c[i], ls.SamplingRate);
    const bool can = i >= 6;
    d.Status.Typ = can ? ChTypCanIn : ChTypAnalog;
    d.Status.Mode = 0x80;
    d.Status.Resolution = can ? 16 : 16;
    d.Status.MainSampling = ls.SamplingRate;
    // The rates come out as 1000, 1000, 500, 100, 10 and 1 Hz for the analog channels, then 1000
    // and 500 Hz for CAN.
    d.Status.Sampling = static_cast<float>(ls.SamplingRate / dividers[i]);
    if (can) {
      d.Params.P1 = 0x100 + i;
      d.Params.P2 = 12 << 8;
    }
    d.Calc.Multi = d.Calc.Divi = 1;
    d.Calc.Calibration = {1.0f, 0.0f, 0.0f, 1.0f};
    d.Name.Name = "Ch" + std::to_string(i + 1);
    d.User.ChannelNr = i + 1;
    d.User.Extension = ChannelFileExtension(0x11, i + 1).substr(1);
  }
  s.LoggerRead = s.ChannelRead = true;
  std::string text;
  WriteSettingText(s, text);
  return text;
}

// Encodes the memory once, then downloads it from a fresh simulator in each iteration. The dialog
// function and the data sheet hook take time stamps on the way, which split the download into its
// three phases. Everything installed globally refers to locals of this function and is therefore
// taken out again at the end.
void BM_LoggerDownload(benchmark::State& state) {
  const bool pty = state.range(0) != 0;
  const int banks = static_cast<int>(state.range(1));
  char pattern[] = "/tmp/telvano-bench-XXXXXX";
  // mkdtemp writes the final name into the array itself, so the pattern must be a writable array
  // and not a pointer to a literal.
  if (!::mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string root = pattern;
  fs::create_directories(root + "/xdg-data/Telvano");
  fs::create_directories(root + "/measure");
  ::setenv("XDG_DATA_HOME", (root + "/xdg-data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/xdg-config").c_str(), 1);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the translator and the parameter handler are created. Its folder must exist already, as
  // a stream creates none.
  std::ofstream(root + "/xdg-data/Telvano/Mivo.ini", std::ios::binary)
      << "[ALL]\r\nDATA_DRV=" << root << "/measure\r\nSystem_DRV=" << root << "/system\r\n[Start]\r\nMastername=B##\r\n";
  Translator = new TTranslator("Telvano");
  ParamHandler = new TParamHandler(root + "/Telvano.Ini");
  ParamHandler->IniFile->WriteBool("Special", "EmptyLoggerAfterDownload", false);
  ParamHandler->IniFile->WriteString("COM", "WINDTXBAUD7", "1152000");
  InstallDecompressorVectorSize();
  // Two clocks, so that the long waits of the decompressor thread are counted apart from those of
  // the download itself.
  CountingClock download, thread;
  SetDownloadClocks(&download, &thread);

  loggersim::SettingStore store;
  store.Load(SettingText(banks));
  loggersim::EncodeOptions o;
  // Vector of 1000 ticks: enough vectors to fill the banks.
  loggersim::EncodedMemory probe = loggersim::EncodeMemory(store, [](int p, std::int64_t k) { return std::uint64_t(p * 7 + k); }, [] {
    loggersim::EncodeOptions one;
    one.Vectors = 1;
    return one;
  }());
  // The probe holds one vector and serves only to learn its size. With 5000 bytes per vector, 8
  // banks give 262144 / 5000 = 52, less one = 51 vectors or 255000 bytes, which stays inside the
  // banks. The lower bound of 1 prevents a division by zero.
  o.Vectors = static_cast<std::int64_t>(banks) * 0x8000 / std::max(probe.VectorSize, 1) - 1;
  loggersim::EncodedMemory memory =
      loggersim::EncodeMemory(store, [](int p, std::int64_t k) { return std::uint64_t(p * 7 + k * 3 + (k % 13)); }, o);
  loggersim::ApplyMemoryFields(store, memory);

  double transfer = 0, wait = 0, docs = 0;
  Clock::time_point transferEnd, sheet;
  // Takes the place of the dialog: runs all steps at once and stamps the end of the transfer.
  SetBankDownloadDialogFunction([&](TBankDownload& d) {
    d.RunAll();
    transferEnd = Clock::now();
    return d.Result();
  });
  TDownloadHooks hooks;
  // The stamp is taken before the real writer runs, so the data sheet counts towards docs_s and
  // not wait_s.
  hooks.SpecSheetWriter = [&](TSetting& s, const std::string& f, const TDownloadInfo& i) {
    sheet = Clock::now();
    SpecSheetWriter(s, f, i);
  };
  SetDownloadHooks(hooks);
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    loggersim::LoggerSim sim;
    loggersim::PutMemory(sim.AddLogger(store.PartText(0)), memory);
    std::unique_ptr<TComm> comm;
    if (pty) {
      const std::string path = sim.StartPty();
      SetPortMap({{7, path}});
      // The path is captured by value because the enumerator stays installed after this block has
      // ended.
      SetPortEnumerator([path] {
        TFoundPort p;
        p.DevicePath = path;
        p.Driver = "bench";
        p.Kind = kPortFtdi;
        p.FtdiFast = true;
        return std::vector<TFoundPort>{p};
      });
      GetAllComPorts(true);
      comm = std::make_unique<TSerial>("COM7", 115200, 0, 0);
    } else {
      comm = std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0)));
    }
    TLoggerSystemCollection collection{TLoggerSystemCollection::Empty{}};
    auto ds = std::make_unique<TLDataSourceComm>(std::move(comm));
    // The plain pointer is taken before the collection receives ownership; the logger and the
    // reading of the setting below still need it.
    TLoggerDataSource* source = ds.get();
    collection.AddDataSource(std::move(ds));
    auto logger = std::make_unique<TBasicLogger>(source, 0x11, true);
    source->ReadCompleteSetting(logger->Setting);
    logger->Setting.InterfaceRead = true;
    TLoggerSystem* system = collection.GetLoggerSystem(collection.AddSingleLogger(std::move(logger)));
    state.ResumeTiming();
    const auto t0 = Clock::now();
    const bool ok = DownloadLoggerSystem(system, false);
    const auto t1 = Clock::now();
    state.PauseTiming();
    if (!ok) state.SkipWithError("download failed");
    // The three differences share their end points and add up to t1 - t0, so no part of the
    // download is lost or counted twice.
    transfer += std::chrono::duration<double>(transferEnd - t0).count();
    wait += std::chrono::duration<double>(sheet - transferEnd).count();
    docs += std::chrono::duration<double>(t1 - sheet).count();
    ++runs;
    // The thread is joined before the simulator stops and before this iteration's collection and
    // logger are destroyed.
    JoinDecompressorThread();
    CloseMessageNotModal();
    sim.Stop();
    state.ResumeTiming();
  }
  state.counters["transfer_s"] = transfer / std::max(runs, 1);
  state.counters["wait_s"] = wait / std::max(runs, 1);
  state.counters["docs_s"] = docs / std::max(runs, 1);
  // A sum over all iterations, unlike the means above; with the single iteration registered below
  // the two are the same.
  state.counters["long_waits"] = thread.longWaits.load();
  // 32 banks of 32 KiB make one MiB: 8 banks show 0.25, 512 show 16.
  state.counters["MiB"] = banks / 32.0;
  SetBankDownloadDialogFunction({});
  SetDownloadHooks({});
  SetDownloadClocks(nullptr, nullptr);
  SetPortEnumerator({});
  delete ParamHandler;
  ParamHandler = nullptr;
  delete Translator;
  Translator = nullptr;
  std::error_code ec;
  fs::remove_all(root, ec);
}

// TELVANO_BENCH_BANKS sets the bank count (512: 16 MiB).
int Banks() {
  // An unset variable, text without a leading number, zero and negative values all lead to the
  // default of 8.
  const char* v = std::getenv("TELVANO_BENCH_BANKS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 8;
}

// Banks() is evaluated during static initialisation, so the variable must be set before the
// program starts. Real time is used because much of a download is waiting, which costs no CPU
// time.
BENCHMARK(BM_LoggerDownload)
    ->Args({0, Banks()})
    ->Args({1, Banks()})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
