// How long the grid's "Change sampling rate" command takes from the user's
// OK to its return while the search thread runs against a simulated logger
// on a pseudo-terminal and reads its live values: the command pauses the
// search, writes the rate into the channel and lets the search go on. The
// window's answer is given at once, so the figure is the command's own.
// The simulated logger runs in a process of its own.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchApp.h"
#include "SearchBench.h"
#include "SimProcess.h"
#include "app/ChannelCommands.h"
#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"
#include "platform/WindowMessages.h"

namespace {

void BM_ChangeSamplingRateCommand(benchmark::State& state) {
  BenchApp();
  benchsim::SimProcess sim({{benchsim::LoggerLdd(2, 0x8000, "2D00"), 0x11, 0x200}});
  if (sim.Path().empty()) {
    state.SkipWithError("loggersim did not start");
    return;
  }
  SetPortMap({{7, sim.Path()}});
  benchsim::SerialSettings settings("benchrate", "TCP Communication=0\r\nCHARSENDDELAY=0\r\nSearchAdress=17,\r\n");
  benchsim::SearchEnd searchEnd;
  int timedOut = 0;
  {
    platform::MessageWindow window("BenchSamplingRate", [](const platform::WindowMessage&) { return 0; });
    TMainWindowStart start{window.Handle(), {}};
    start.Comm.Start(false);
    start.Comm.ThreadButtonClick();
    searchEnd.Wait(std::chrono::minutes(2));
    TLoggerSystemCollection* systems = start.Comm.Systems();
    TObjectId loggerId;
    {
      auto lock = systems->Lock();
      TLoggerSystem* system = systems->GetLoggerSystem(1);
      TBasicLogger* logger = system ? system->GetLogger(1) : nullptr;
      if (logger) {
        loggerId = LoggerObjectId(*systems, *logger);
        // The search thread reads its live values meanwhile, as for a grid on show.
        systems->SetActiveLogger(logger);
      }
    }
    if (loggerId.Empty()) {
      state.SkipWithError("the search found no logger");
    } else {
      TChannelCommands commands{start};
      TChannelHooks& h = commands.Hooks();
      h.GridLogger = [&] { return loggerId; };
      h.GridSelection = [] { return std::vector<int>{0}; };
      // Each OK a rate the channel does not have yet.
      double rate = 50;
      h.AskSamplingRate = [&](double, double& chosen) {
        rate = rate == 50 ? 25 : 50;
        chosen = rate;
        return true;
      };
      h.PostEvent = [](std::int64_t, std::int64_t) {};
      h.RefreshGrid = [] {};
      h.CheckVectorSize = [](TBasicLogger&) {};
      const int missedBefore = PausesAskedUnderLock.load();
      for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        commands.ChangeSamplingRate();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      }
      timedOut = PausesAskedUnderLock.load() - missedBefore;
    }
    start.Comm.Stop();
  }
  SetPortMap({});
  state.counters["pauses_under_lock"] = timedOut;
}
BENCHMARK(BM_ChangeSamplingRateCommand)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
