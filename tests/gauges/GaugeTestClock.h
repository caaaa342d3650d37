#pragma once
// A clock the test moves by hand, installed for the test's lifetime.
#include <cstdint>

#include "gauges/GaugeClock.h"

struct ManualGaugeClock {
  std::uint64_t ms = 1000;
  double now = 45000.5;  // 15.03.2023 12:00:00
  ScopedGaugeClock scope{TGaugeClock{[this] { return ms; }, [this] { return now; }}};
};
