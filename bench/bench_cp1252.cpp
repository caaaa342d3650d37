/*
 * Measures converting CP1252 text to UTF-8 and back as one step, on text that cycles through all
 * 256 byte values.
 */
#include "platform/Cp1252.h"

#include <benchmark/benchmark.h>

static void BM_Cp1252RoundTrip(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text.push_back(static_cast<char>(i & 0xFF));
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(text)));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Cp1252RoundTrip)->Range(256, 1 << 16);
