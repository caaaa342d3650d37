// Reading the complete setting of a logger with 500 channels from the
// simulated logger: over a pseudo-terminal at 115200 baud against the time
// its bytes need on the wire (bytes / (baud / 10); the complete read has no
// fixed waits), and over TCP with the number of round trips.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "comm/LDataSourceComm.h"
#include "comm/PortDiscovery.h"
#include "comm/Serial.h"
#include "comm/TcpCom.h"
#include "tests/comm/SettingFixtures.h"
#include "tools/loggersim/LoggerSim.h"

namespace {

constexpr int kChannels = 500;
constexpr int kRate = 115200;

// The bytes both sides put on the line for one complete read: the command
// frames and the framed answers (STX, text, ETX).
std::size_t WireBytes(TLDataSourceComm& ds, loggersim::LoggerSim& sim) {
  sim.ClearReceivedFrames();
  std::size_t answers = 0;
  for (const auto& [cmd, param] : std::initializer_list<std::pair<const char*, const char*>>{
           {"LR", ""}, {"CR", ""}, {"TR", ""}, {"IR", ""}, {"SR", "1"}, {"SR", "0"}}) {
    std::string answer;
    ds.SendCommandAndReadAnswer(0x11, cmd, param, answer);
    answers += answer.size() + 2;
  }
  std::size_t frames = 0;
  for (const auto& f : sim.ReceivedFrames()) frames += f.Raw.size();
  return answers + frames;
}

void Read(benchmark::State& state, bool pty) {
  loggersim::LoggerSim sim;
  TSetting device = setfix::RichSetting(kChannels);
  device.LoggerSetting.Comm.COMBaud = kRate;
  loggersim::SimLogger& logger = sim.AddLogger(setfix::Text(device));
  logger.SetDealerText(device.DealerSetting);
  logger.SetFactoryText(device.FactorySetting);
  std::unique_ptr<TComm> comm;
  if (pty) {
    SetPortMap({{7, sim.StartPty()}});
    comm = std::make_unique<TSerial>("COM7", kRate, 0, 0);
  } else {
    comm = std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0)));
  }
  TLDataSourceComm ds(std::move(comm));
  const std::size_t bytes = WireBytes(ds, sim);
  double seconds = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    TSetting s;
    s.LoggerSetting.Comm.Adresse = 0x11;
    s.ChannelSetting.emplace();
    sim.ClearReceivedFrames();
    const auto t0 = std::chrono::steady_clock::now();
    if (!ds.ReadCompleteSetting(s) || s.ChannelSetting->Count() != kChannels) {
      state.SkipWithError("read failed");
      return;
    }
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    seconds += t;
    frames += sim.ReceivedFrames().size();
    state.SetIterationTime(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["wire_bytes"] = static_cast<double>(bytes);
  state.counters["round_trips"] = static_cast<double>(frames) / n;
  if (pty) {
    const double wire = static_cast<double>(bytes) / (kRate / 10.0);
    state.counters["wire_ms"] = wire * 1000.0;
    state.counters["time_over_wire"] = (seconds / n) / wire;
  }
}

void BM_CompleteReadPty115200(benchmark::State& state) { Read(state, true); }
void BM_CompleteReadTcp(benchmark::State& state) { Read(state, false); }

}  // namespace

BENCHMARK(BM_CompleteReadPty115200)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompleteReadTcp)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
