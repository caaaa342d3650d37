#pragma once
// The wall clock in local time, as dates and times shown to the user and
// written into files are meant.
#include <chrono>
#include <ctime>

namespace platform {

std::chrono::local_seconds LocalNow();
// A moment of the system clock (a file date, for example) in local time.
std::chrono::local_seconds LocalTime(std::time_t moment);

}  // namespace platform
