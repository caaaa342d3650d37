/*
 * Time comes from one shared TGaugeClock whose two functions can be replaced. An unset function
 * falls back to the real steady or local clock, and setting a clock hands back the one it
 * replaced.
 */
#include "gauges/GaugeClock.h"

#include <chrono>

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {
TGaugeClock& Installed() {
  static TGaugeClock clock;
  return clock;
}
}  // namespace

double RealLocalDateTime() {
  const QDateTime now = QDateTime::currentDateTime();
  const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
  // Noon adds 43200000 / 86400000 = 0.5 to the whole days.
  return static_cast<double>(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

std::uint64_t GaugeMilliseconds() {
  if (Installed().Milliseconds) return Installed().Milliseconds();
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double GaugeNow() {
  if (Installed().Now) return Installed().Now();
  return RealLocalDateTime();
}

TGaugeClock SetGaugeClock(TGaugeClock clock) {
  TGaugeClock previous = std::move(Installed());
  Installed() = std::move(clock);
  return previous;
}
