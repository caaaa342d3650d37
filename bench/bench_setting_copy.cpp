// The channel paste (one single-channel copy with its backup per pasted
// channel) and the complete copy between two loggers of different firmware,
// against the channel count.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "comm/BasicLogger.h"
#include "comm/CopyRunState.h"
#include "editors/interface/CopyPrompts.h"
#include "editors/interface/CopySett.h"
#include "settings/Channel.h"
#include "settings/Channels.h"

namespace {

// Confirms every copy without a window.
class Confirming : public TCopyPrompts {
 public:
  bool AskTempCompOverWrite(const TLoggerChannel&, const TLoggerChannel&) override { return true; }
  bool AskCrossCompOverWrite(const TLoggerChannel&, const TLoggerChannel&) override { return true; }
  TAskCopyDropAnswer AskCopyDrop() override { return cdaCopy; }
  bool ConfirmCopyDifferentFirmware(const std::string&) override { return true; }
  bool DoNotConfirmCopyOfDifferentFirmware() override { return true; }
  bool AskCanPortCopySource(TBasicLogger&, TBasicLogger&, int& p) override {
    p = 0;
    return true;
  }
  bool EditInterfaceModal(TBasicLogger&, int, int, int&) override { return false; }
  bool ShowMoveCanChannels(TBasicLogger&, int, int, bool) override { return false; }
};

// Analog, counter, output and CAN channels in turn; 32 tables of 4096
// 16-bit entries; one CAN interface with a send identifier per block.
std::unique_ptr<TBasicLogger> MakeLogger(int channels, int address, const char* firmware) {
  auto l = std::make_unique<TBasicLogger>(nullptr, address, false);
  TSetting& s = l->Setting;
  s.LoggerSetting.SamplingRate = 1000;
  s.LoggerSetting.Version.Date = firmware;
  s.LoggerSetting.ChannelCount = static_cast<std::uint16_t>(channels);
  s.LoggerRead = true;
  T_Channels& c = s.ChannelSetting.emplace();
  c.SetLength(channels);
  const std::int32_t kinds[] = {ChTypAnalog, ChTypCounter, ChTypOutput, ChTypCanIn};
  for (int i = 0; i < channels; ++i) {
    TLoggerChannel& d = c[i]->Data;
    d.Status.Typ = kinds[i % 4];
    d.Status.SubTyp = 0x2;
    d.Status.Resolution = 16;
    d.Status.MainSampling = 1000;
    d.Status.Sampling = 100;
    d.Name.Name = "Channel " + std::to_string(i);
    d.Params.P3 = d.Status.Typ == ChTypCanIn ? 0 : (i > 0 ? i - 1 : 0);
    d.Calc.Multi = d.Calc.Divi = 1;
    d.MyLogger = l.get();
  }
  c.UpdateRaPositions();
  for (int t = 0; t < 32; ++t) {
    TLoggerTable table;
    table.Name = "T" + std::to_string(t);
    table.Number = t;
    table.Count = 4096;
    table.Values.Buffer.assign(4096 * 2, static_cast<std::uint8_t>(t));
    table.Values.ByteSize = 4096 * 2;
    table.Values.ElementSize = 2;
    s.TableSetting.push_back(std::move(table));
  }
  auto& can = std::get<TCanInterface>(AddInterface(s.InterfaceSetting, 1).Additional);
  can.SendIds.assign(static_cast<std::size_t>(channels / 4 + 1), 0x100);
  return l;
}

// 500 pasted channels, one backup per channel as the paste does.
void BM_Paste500(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Confirming prompts;
  SetCopyPrompts(&prompts);
  auto source = MakeLogger(n, 1, "01.01.20");
  auto dest = MakeLogger(n, 2, "01.01.20");
  for (auto _ : state) {
    ResetCopyState();
    DisableCopyNotify();
    for (int i = 0; i < 500; ++i) benchmark::DoNotOptimize(CopySetting(source.get(), dest.get(), 16, i % n, i % n, true));
    EnableCopyNotify();
  }
  state.counters["per_call_us"] =
      benchmark::Counter(500, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
  SetCopyPrompts(nullptr);
}
BENCHMARK(BM_Paste500)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The complete copy between two loggers of other firmware builds, with the
// reference rebuild and the send identifier pass.
void BM_CompleteCopy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Confirming prompts;
  SetCopyPrompts(&prompts);
  auto source = MakeLogger(n, 1, "01.01.20");
  auto dest = MakeLogger(n, 2, "02.02.21");
  for (auto _ : state) {
    ResetCopyState();
    benchmark::DoNotOptimize(CopySetting(source.get(), dest.get(), 1, -1, -1, false));
  }
  state.SetComplexityN(n);
  SetCopyPrompts(nullptr);
}
BENCHMARK(BM_CompleteCopy)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
