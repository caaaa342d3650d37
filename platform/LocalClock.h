#pragma once
// The wall clock in local time, as dates and times shown to the user and
// written into files are meant.
#include <chrono>

namespace platform {

std::chrono::local_seconds LocalNow();

}  // namespace platform
