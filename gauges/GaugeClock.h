#pragma once
// The clocks the instruments read: a millisecond tick count (alarm
// durations, flash periods) and the local date-time as a day number (days
// since 30 December 1899; min/max time stamps, the flash timer's second
// mark). Tests install their own so that nothing waits on real time.
#include <cstdint>
#include <functional>

struct TGaugeClock {
  std::function<std::uint64_t()> Milliseconds;  // monotonic
  std::function<double()> Now;                  // local date-time
};

std::uint64_t GaugeMilliseconds();
// The 32-bit tick count (wraps after 49.7 days, as the system's does).
inline std::uint32_t GaugeTickCount() { return static_cast<std::uint32_t>(GaugeMilliseconds()); }
double GaugeNow();

// Installs `clock` (empty members: the real clocks) and returns the previous
// one. GUI thread only.
TGaugeClock SetGaugeClock(TGaugeClock clock);

class ScopedGaugeClock {
 public:
  explicit ScopedGaugeClock(TGaugeClock clock) : previous_(SetGaugeClock(std::move(clock))) {}
  ~ScopedGaugeClock() { SetGaugeClock(std::move(previous_)); }
  ScopedGaugeClock(const ScopedGaugeClock&) = delete;
  ScopedGaugeClock& operator=(const ScopedGaugeClock&) = delete;

 private:
  TGaugeClock previous_;
};

// The local date-time of now as a day number.
double RealLocalDateTime();
