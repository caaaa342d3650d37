// Writing and reading a complete settings text: all logger keys, every
// interface kind, 250 to 8000 channels whose integer calculation is set (so
// no calibration search runs) and 32 tables of 4096 distinct entries.
// Reported per size: time per setting, bytes per second and the minor page
// faults per read or write (memory the allocator gave back to the system
// and had to take again).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tests/settings/SampleSetting.h"

namespace {

// The kernel counts these faults from the start of the process and over all its threads, so a
// single value says little. Callers take it before and after their loop and use the difference.
long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Builds the setting from channel 0 of the sample, so the sample must have at least one channel.
// That channel is copied by value before SetLength changes the list it comes from.
TSetting BigSetting(int channels) {
  TSetting s = SampleSetting();
  T_Channels& ch = *s.ChannelSetting;
  const TLoggerChannel model = ch[0]->Data;
  ch.SetLength(channels);
  for (int i = 0; i < channels; ++i) {
    TLoggerChannel& c = ch[i]->Data;
    // Assigning the model also overwrites the LastValue pointer. Without saving and restoring it,
    // all channels would point at the model's one cell instead of their own.
    std::uint32_t* cell = c.Status.LastValue;
    c = model;
    c.Status.LastValue = cell;
    c.Name.Name = "Channel " + std::to_string(i);
    c.Params.P1 = i;
    c.Calc.Offset = i % 1000;
    c.User.ChannelNr = i + 1;
    ch[i]->SetValue(static_cast<std::uint32_t>(i * 7));
  }
  s.LoggerSetting.RecordableChannels = static_cast<std::uint16_t>(channels);
  s.LoggerSetting.AdditionalChannels = 0;
  s.LoggerSetting.ChannelCount = static_cast<std::uint16_t>(channels);
  s.TableSetting.clear();
  for (int t = 0; t < 32; ++t) {
    TLoggerTable table;
    table.Number = t;
    table.Name = "Table " + std::to_string(t);
    table.MaxEntries = table.Count = 4096;
    table.Resolution = 16;
    KP_Alloc(table.Values, 4096, 2);
    for (int e = 0; e < 4096; ++e) {
      // The largest value is 4095 * 3 + 31 = 12316, so nothing wraps in 16 bits and the entries of
      // a table stay distinct. The low byte goes first: entry 100 of table 2 is 302, stored as 2E
      // 01.
      const std::uint16_t v = static_cast<std::uint16_t>(e * 3 + t);
      table.Values.Buffer[2 * e] = static_cast<std::uint8_t>(v);
      table.Values.Buffer[2 * e + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    table.ContentsRead = true;
    table.Calc = {1, 1, 0, 1.0f, 0.0f, 0.0f, 1.0f, 0, true};
    s.TableSetting.push_back(std::move(table));
  }
  return s;
}

void BM_WriteSettingText(benchmark::State& state) {
  TSetting s = BigSetting(static_cast<int>(state.range(0)));
  std::string text;
  // Read after the setting is built, so that the faults of building it stay out of the figure.
  const long faultsBefore = MinorFaults();
  for (auto _ : state) {
    WriteSettingText(s, text);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["minor_faults"] =
      benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
  // Uses the length of the last text for all iterations, which holds because the same setting is
  // written each time.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

void BM_ReadSettingText(benchmark::State& state) {
  TSetting source = BigSetting(static_cast<int>(state.range(0)));
  std::string text;
  WriteSettingText(source, text);
  const long faultsBefore = MinorFaults();
  for (auto _ : state) {
    // A fresh setting per iteration puts its allocation and its destruction inside the measured
    // time and the fault count.
    TSetting s;
    ReadSettingText(text, s);
    benchmark::DoNotOptimize(s.ChannelSetting.get());
  }
  state.counters["minor_faults"] =
      benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

}  // namespace

void Sizes(benchmark::internal::Benchmark* b) {
  for (int channels : {250, 500, 1000, 2000, 4000, 8000}) b->Arg(channels);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_WriteSettingText)->Apply(Sizes);
BENCHMARK(BM_ReadSettingText)->Apply(Sizes);
