/*
 * Lets localtime_r split a system clock moment by the time zone and rebuilds the fields as a
 * chrono local time.
 */
#include "platform/LocalClock.h"

#include <ctime>

namespace platform {

std::chrono::local_seconds LocalNow() {
  return LocalTime(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
}

std::chrono::local_seconds LocalTime(std::time_t moment) {
  using namespace std::chrono;
  std::tm parts{};
  localtime_r(&moment, &parts);
  const year_month_day date{year{parts.tm_year + 1900}, month{static_cast<unsigned>(parts.tm_mon + 1)},
                            day{static_cast<unsigned>(parts.tm_mday)}};
  // A leap second reported as 60 is held at 59, so the minute does not roll over.
  return local_days{date} + hours{parts.tm_hour} + minutes{parts.tm_min} +
         seconds{parts.tm_sec > 59 ? 59 : parts.tm_sec};
}

}  // namespace platform
