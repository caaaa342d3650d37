// Replay blocks, their upload and the spreadsheet import:
//   BM_ReplayBuild   64 word channels at 800 Hz packed into stream records
//                    (the length in seconds is the argument: 60 and 120,
//                    TELVANO_BENCH_REPLAY_SECONDS adds one, 3600 for an
//                    hour): MB/s of channel data, and its ratio to reading
//                    the same channel files in the same run (goal: at least 0.2, linear in the length);
//                    beside it the floor of the writing: write_only_ratio
//                    (the build's output bytes written bare) and
//                    read_write_ratio (the read and that bare write)
//   BM_Upload        banks of 32 KiB into the simulated logger over a
//                    pseudo-terminal (banks and rate are the arguments):
//                    data_ratio = bank bytes per second of the data phase /
//                    line rate (baud / 10), where the data phase is a bank's
//                    time less the fixed wait after "UL" and the
//                    acknowledge; per_bank_ms, wait_ms and ack_ms beside it
//                    (goal: data_ratio at least 0.9)
//   BM_SpreadsheetImport  10 000 rows of a workbook (goal: under 1 s)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "SimProcess.h"
#include "comm/BasicLogger.h"
#include "comm/LDataSourceComm.h"
#include "comm/PortDiscovery.h"
#include "comm/Serial.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "recorded/ExcelImport.h"
#include "recorded/ReplayBlocks.h"
#include "settings/Channels.h"

namespace fs = std::filesystem;

namespace {

std::string TempDir(const char* name) {
  const fs::path dir = fs::temp_directory_path() / (std::string("telvano-bench-") + name + "-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir.string();
}

void BM_ReplayBuild(benchmark::State& state) {
  const int seconds = static_cast<int>(state.range(0));
  const std::string dir = TempDir("replay");
  const std::size_t values = static_cast<std::size_t>(seconds) * 800;
  TReplayChannels channels;
  std::vector<std::uint16_t> words(values);
  for (std::size_t i = 0; i < values; ++i) words[i] = static_cast<std::uint16_t>(i * 13);
  for (int c = 0; c < 64; ++c) {
    TLoggerChannel ch;
    ch.Name.Name = "C" + std::to_string(c);
    ch.User.Extension = "C" + std::to_string(c);
    ch.User.Storage = 2;
    ch.Status.Typ = 4;
    ch.Status.Sampling = 800;
    ch.Params.P1 = 0x100 + c / 4;
    ch.Params.P2 = ((c % 4) * 16) | (16 << 8);
    channels.push_back(ch);
    std::ofstream(dir + "/m." + ch.User.Extension.str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(values * 2));
  }
  const double bytes = 64.0 * static_cast<double>(values) * 2;
  double build = 0, read = 0, write = 0, records = 0;
  StatusCancelPressed = false;
  std::vector<char> buffer(values * 2);
  // The floor of the writing: the build's output bytes written bare, in
  // pieces of the build's own size (eight blocks) into a fresh file.
  std::uintmax_t outBytes = 0;
  std::vector<char> piece(8 * 32768, '\x5A');
  for (auto _ : state) {
    // A build's folder holds no blocks when it starts (the build clears
    // it before); the last iteration's are deleted untimed, not truncated
    // inside the timed open while they are still being written back.
    fs::remove(dir + "/Play0001.000");
    auto t0 = std::chrono::steady_clock::now();
    for (int c = 0; c < 64; ++c) {
      std::ifstream in(dir + "/m.C" + std::to_string(c), std::ios::binary);
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      benchmark::DoNotOptimize(buffer.data());
    }
    read += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    t0 = std::chrono::steady_clock::now();
    TReplayChannels m = channels;
    std::vector<std::int32_t> ids(16, 0);
    SortChannelsByIdentifier(m, ids);
    TChannelFileArray files;
    BuildChannelFileArray(m, dir + "/m", ids, files);
    TStreamBuildIdentifierPackageArray packages;
    BuildIdentifierPackages(files, packages);
    const auto r0 = std::chrono::steady_clock::now();
    if (!WriteReplayRecords(packages, dir, files, static_cast<int>(files.size()) - 1)) {
      state.SkipWithError("records not written");
      break;
    }
    const auto r1 = std::chrono::steady_clock::now();
    records += std::chrono::duration<double>(r1 - r0).count();
    build += std::chrono::duration<double>(r1 - t0).count();

    outBytes = fs::file_size(dir + "/Play0001.000");
    fs::remove(dir + "/bare.000");
    t0 = std::chrono::steady_clock::now();
    {
      const int fd = ::open((dir + "/bare.000").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      for (std::uintmax_t done = 0; fd >= 0 && done < outBytes;) {
        const ssize_t w = ::write(fd, piece.data(), std::min<std::uintmax_t>(piece.size(), outBytes - done));
        if (w <= 0) break;
        done += static_cast<std::uintmax_t>(w);
      }
      if (fd >= 0) ::close(fd);
    }
    write += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  fs::remove_all(dir);
  const double n = static_cast<double>(state.iterations());
  if (n == 0 || build <= 0 || read <= 0) return;
  state.counters["build_MB_per_s"] = bytes * n / build / 1e6;
  state.counters["read_MB_per_s"] = bytes * n / read / 1e6;
  state.counters["ratio"] = read / build;
  // The build's time, and the part of it that writes the records (the
  // rest opens the channel files and sorts the frames).
  state.counters["build_ms"] = 1000.0 * build / n;
  state.counters["records_ms"] = 1000.0 * records / n;
  state.counters["read_ms"] = 1000.0 * read / n;
  // What the goal leaves for everything but the writing: the ratio of a
  // build that only wrote its output, and of one that read its input and
  // wrote its output and did nothing else.
  state.counters["write_MB_per_s"] = static_cast<double>(outBytes) * n / write / 1e6;
  state.counters["write_only_ratio"] = read / write;
  state.counters["read_write_ratio"] = read / (read + write);
}
// TELVANO_BENCH_REPLAY_SECONDS adds a length (3600 for the hour).
const auto* replayBuild = [] {
  auto* b = benchmark::RegisterBenchmark("BM_ReplayBuild", BM_ReplayBuild);
  b->Arg(60)->Arg(120)->Iterations(5)->Unit(benchmark::kMillisecond);
  if (const char* env = std::getenv("TELVANO_BENCH_REPLAY_SECONDS"); env && std::atoi(env) > 0)
    b->Arg(std::atoi(env));
  return b;
}();

void BM_Upload(benchmark::State& state) {
  const int banks = static_cast<int>(state.range(0));
  const int rate = static_cast<int>(state.range(1));
  constexpr int kBank = 32768;
  benchsim::SimProcess sim({{benchsim::LoggerLdd(6, kBank, rate == 1152000 ? "2D02" : "2D00"), 0x11, 0x101}});
  if (sim.Path().empty()) {
    state.SkipWithError("loggersim did not start");
    return;
  }
  SetPortMap({{7, sim.Path()}});
  TLDataSourceComm ds(std::make_unique<TSerial>("COM7", rate, 0, 1));
  TSetting s;
  s.LoggerSetting.Comm.Adresse = 0x11;
  s.LoggerSetting.Memory.BankSize = kBank;
  Kanal_Werte_Ptr kp;
  KP_Alloc(kp, kBank, 1);
  for (int i = 0; i < kBank; ++i) kp.Buffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 5);
  const double wait = std::max(10, GetUploadWaitTime()) / 1000.0;
  double total = 0, ack = 0;
  int failed = 0;
  for (auto _ : state) {
    for (int b = 0; b < banks; ++b) {
      const auto t0 = std::chrono::steady_clock::now();
      if (!ds.UploadDataBlock(s, b, kp)) ++failed;
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
  }
  // The acknowledge: one short command's round trip on the same link.
  {
    const auto t0 = std::chrono::steady_clock::now();
    std::string id;
    for (int i = 0; i < 4; ++i) ds.ReadLoggerIdentifier(0x11, id);
    ack = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 4;
  }
  const double n = static_cast<double>(state.iterations()) * banks;
  if (n == 0) return;
  const double perBank = total / n;
  const double data = perBank - wait - ack;
  state.counters["per_bank_ms"] = 1000.0 * perBank;
  state.counters["wait_ms"] = 1000.0 * wait;
  state.counters["ack_ms"] = 1000.0 * ack;
  state.counters["data_ratio"] = data > 0 ? (kBank / data) / (rate / 10.0) : 0;
  state.counters["failed"] = failed;
}
BENCHMARK(BM_Upload)->Args({4, 1152000})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Upload)->Args({4, 115200})->Iterations(1)->Unit(benchmark::kMillisecond);

void AddPart(zip_t* z, const std::string& name, const std::string& text) {
  char* copy = static_cast<char*>(malloc(text.size()));
  std::memcpy(copy, text.data(), text.size());
  zip_file_add(z, name.c_str(), zip_source_buffer(z, copy, text.size(), 1), ZIP_FL_OVERWRITE);
}

void BM_SpreadsheetImport(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string dir = TempDir("sheet");
  const std::string file = dir + "/changes.xlsx";
  {
    std::string sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 2; r <= rows + 1; ++r) {
      const std::string n = std::to_string(r);
      sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>#" + std::to_string(1 + r % 64) +
               "</t></is></c><c r=\"B" + n + "\"><v>" + std::to_string(1 + r % 7) + "</v></c><c r=\"C" + n + "\"><v>" +
               std::to_string(1 + r % 9) + "</v></c><c r=\"D" + n + "\" t=\"inlineStr\"><is><t>v" + n +
               "</t></is></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    int error = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    AddPart(z, "xl/workbook.xml",
            "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
            "name=\"LDD\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    AddPart(z, "xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    AddPart(z, "xl/worksheets/sheet1.xml", sheet);
    zip_close(z);
  }
  TBasicLogger logger(nullptr, 0, false);
  logger.Setting.ChannelSetting.emplace().SetLength(64);
  logger.Setting.ChannelSetting->NumberChannels();
  std::size_t lines = 0;
  for (auto _ : state) {
    std::vector<std::string> list;
    if (!ExcelSheetToSetting(&logger, file, list)) {
      state.SkipWithError("workbook not read");
      break;
    }
    lines = list.size();
  }
  state.counters["lines"] = static_cast<double>(lines);
  fs::remove_all(dir);
}
BENCHMARK(BM_SpreadsheetImport)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
