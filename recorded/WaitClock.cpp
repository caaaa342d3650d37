/*
 * Supplies the real clock for the waits, taken from steady_clock, so that a change of the system
 * time neither shortens nor prolongs a running wait.
 */
#include "recorded/WaitClock.h"

#include <chrono>
#include <thread>

namespace {

class SteadyWaitClock : public TWaitClock {
 public:
  std::int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepMs(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

}  // namespace

TWaitClock& RealWaitClock() {
  static SteadyWaitClock clock;
  return clock;
}
