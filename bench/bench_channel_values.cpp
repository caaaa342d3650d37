/*
 * Measures GetChannelValue for four kinds of channel: calibrated, signed, float and through a
 * linearisation table. Each benchmark builds a channel and hands it to Run, which sets the digits
 * once, so the loop times the conversion alone. The table case also needs a settings service that
 * names a table folder, which BenchTables provides for as long as it lives.
 */
#include "settings/ChannelValues.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/Channel.h"
#include "settings/SettingsServices.h"
#include "settings/TableHandler.h"

// The physical value of a channel's current digits, as every live view
// computes it per channel and refresh.
namespace {

T_Channel Channel(int resolution, TCalibration calibration, int dataType) {
  T_Channel ch;
  ch.Data.Status.Resolution = resolution;
  ch.Data.Calc.Calibration = calibration;
  ch.Data.Calc.DataType = dataType;
  return ch;
}

void Run(benchmark::State& state, T_Channel& ch, std::uint32_t digits) {
  ch.SetValue(digits);
  for (auto _ : state) benchmark::DoNotOptimize(GetChannelValue(&ch));
  state.SetItemsProcessed(state.iterations());
}

void BM_ValueCalibrated(benchmark::State& state) {
  T_Channel ch = Channel(12, {0.25f, -10, 0, 1}, 0);
  Run(state, ch, 2000);
}

void BM_ValueSigned(benchmark::State& state) {
  T_Channel ch = Channel(12, {0.25f, -10, 0, 1}, 1);
  // 0xF00 has the top bit of 12 set, so read as a signed number it is 3840 - 4096 = -256.
  Run(state, ch, 0xF00);
}

void BM_ValueFloat(benchmark::State& state) {
  T_Channel ch = Channel(32, {2, 0, 0, 1}, 2);
  // The digits carry the bit pattern of the float, not its rounded value, hence the resolution of
  // 32.
  Run(state, ch, std::bit_cast<std::uint32_t>(12.5f));
}

// A table folder with one linearisation table of 4096 16-bit entries.
class BenchTables : public TSettingsServices {
 public:
  BenchTables() {
    std::string pattern = (std::filesystem::temp_directory_path() / "telvano-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder_ = pattern + "/";
    std::string text = "[401]\r\n1=1000,1000,10,LIN,0,0,0,\r\n2=";
    char hex[16];
    // One entry for each 12-bit digit value, 0 to 4095. Entry 1234 is 16042, written as 3EAA.
    for (int i = 0; i < 4096; ++i) {
      std::snprintf(hex, sizeof hex, "%X,", (i * 13) & 0xFFFF);
      text += hex;
    }
    text += "\r\n3=1,1,0,3F000000,0,0,3F800000,0,\r\n";
    std::FILE* f = std::fopen((folder_ + "LIN.TBL").c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    // Registered last, when the table file is complete and closed.
    SetSettingsServices(this);
  }
  ~BenchTables() override {
    // Undone in reverse: first the service is withdrawn, then the loaded tables are dropped, and
    // only then does their folder go, so a later lookup cannot find this table.
    SetSettingsServices(nullptr);
    TableHandler().Clear();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string TablePath() override { return folder_; }

 private:
  std::string folder_;
};

void BM_ValueTable(benchmark::State& state) {
  BenchTables tables;
  T_Channel ch = Channel(12, {1, 0, 0, 1}, 0);
  ch.Data.Status.Mode = 1;  // a table channel without owning setting: the table by name
  ch.Data.User.TabellenName = "LIN";
  ch.SetValue(1234);
  // Proves that the table is in use: 0.5 * 16042 = 8021. It also has the table loaded before
  // timing starts. After SkipWithError the loop in Run does not execute.
  if (GetChannelValue(&ch) != 0.5 * ((1234 * 13) & 0xFFFF)) state.SkipWithError("table not loaded");
  Run(state, ch, 1234);
}

}  // namespace

BENCHMARK(BM_ValueTable);
BENCHMARK(BM_ValueCalibrated);
BENCHMARK(BM_ValueSigned);
BENCHMARK(BM_ValueFloat);
