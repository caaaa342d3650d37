/*
 * Time and text services of the device link. The clock and the delay each first look in an atomic
 * pointer for a replacement function and otherwise use the system's monotonic clock, so a
 * replacement can be set while other threads are running.
 */
#include "comm/LinkHelpers.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {
std::atomic<MillisecondClockFn> g_clock{nullptr};

std::uint32_t SteadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

std::uint32_t GetMilliseconds() {
  MillisecondClockFn clock = g_clock.load(std::memory_order_acquire);
  return clock ? clock() : SteadyMilliseconds();
}

void SetMillisecondClock(MillisecondClockFn clock) { g_clock.store(clock, std::memory_order_release); }

namespace {
std::atomic<ShortDelayFn> g_delay{nullptr};
}  // namespace

void SetShortDelay(ShortDelayFn delay) { g_delay.store(delay, std::memory_order_release); }

void ShortDelay(int ms) {
  if (ms <= 0) return;
  if (ShortDelayFn hook = g_delay.load(std::memory_order_acquire)) {
    hook(ms);
    return;
  }
  // The deadline is absolute, so sleeping on after a signal does not lengthen the wait. With
  // 600000000 ns on the clock, 1500 ms give 1100000000 ns, carried over as 2 s and 100000000 ns.
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
    // interrupted by a signal: sleep on to the same deadline
  }
}

int MapAliasedBaud(int rate) {
  switch (rate) {
    case 460800: return 576000;
    case 921600: return 1152000;
    case 19200: return 1500000;
    default: return rate;
  }
}

std::uint16_t TextByteSum(const std::vector<std::string>& lines) {
  std::uint32_t sum = 0;
  for (const std::string& line : lines) {
    for (unsigned char c : line) sum += c;
    // An empty line still adds 23; the single line "A" gives 65 + 23 = 88.
    sum += '\r' + '\n';
  }
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}
