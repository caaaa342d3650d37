#include "live/CountdownClock.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The day fraction with the value's sign, as the time part of a date-time.
double DayFraction(double value) { return value - std::trunc(value); }

long long RoundSeconds(double days) { return std::llround(days * kSecondsPerDay); }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int Number(std::string_view text) {
  text = Trimmed(text);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return 0;
  return value;
}

}  // namespace

TCountdownClock::TCountdownClock(NowFunction now) : now_(std::move(now)) { startTime_ = now_(); }

long long TCountdownClock::Remaining() const { return startSeconds_ - RoundSeconds(now_() - startTime_); }

TCountdownClock::Display TCountdownClock::Show() const {
  const long long remaining = Remaining();
  return {Format(remaining), remaining < 0};
}

void TCountdownClock::Start() {
  if (!stopped_) return;
  stopped_ = false;
  startTime_ = now_() + startTime_ - stopTime_;
}

void TCountdownClock::Stop() {
  // A second Stop keeps the first one's time: the span between them was
  // stopped too.
  if (stopped_) return;
  stopTime_ = now_();
  stopped_ = true;
}

void TCountdownClock::Set(int seconds) {
  startSeconds_ = seconds;
  startTime_ = now_();
  // A stopped clock stays stopped at what was set: its stopped span starts
  // now, so neither Start nor the stored value counts the time before.
  if (stopped_) stopTime_ = startTime_;
}

bool TCountdownClock::Restore(double stored) {
  if (restored_) return false;
  restored_ = true;
  bool stopped = false;
  long long seconds;
  if (stored <= 0) {
    seconds = std::llabs(RoundSeconds(DayFraction(stored)));
    stopped = true;
  } else {
    seconds = RoundSeconds(DayFraction(stored - now_()));
  }
  startSeconds_ = seconds < 1 ? 3600 : static_cast<int>(seconds);
  return stopped;
}

double TCountdownClock::StoredValue() const {
  const double until = stopped_ ? stopTime_ : now_();
  const long long elapsed = RoundSeconds(until - startTime_);
  if (stopped_) {
    const long long remaining = std::max<long long>(startSeconds_ - elapsed, 0);
    return -static_cast<double>(remaining) / kSecondsPerDay;
  }
  return now_() + static_cast<double>(startSeconds_ - elapsed) / kSecondsPerDay;
}

double TCountdownClock::StoredFromText(std::string_view text, double now,
                                       const std::function<void(const std::string&)>& warn) {
  const double fallback = now - 1.0;
  const std::string_view trimmed = Trimmed(text);
  if (trimmed.empty()) return fallback;
  std::string work(trimmed);
  for (char& c : work) {
    if (c == ',') c = '.';
  }
  double value = 0;
  const auto [end, error] = std::from_chars(work.data(), work.data() + work.size(), value);
  bool usable = error == std::errc() && end == work.data() + work.size() && std::isfinite(value);
  // A running clock's remaining seconds are counted from the distance to
  // now; one that does not fit an Integer is no end time of this clock.
  if (usable && value > 0 && std::fabs((value - now) * kSecondsPerDay) > static_cast<double>(INT_MAX)) usable = false;
  if (usable) return value;
  if (warn) warn("Unusable value \"" + std::string(trimmed.substr(0, 40)) + "\" of [Special] Timer; the countdown starts anew.");
  return fallback;
}

int TCountdownClock::EntrySeconds(std::string_view entry) {
  const std::size_t colon = entry.find(':');
  const std::string_view minutes = colon == std::string_view::npos ? entry : entry.substr(0, colon);
  const std::string_view seconds = colon == std::string_view::npos ? std::string_view() : entry.substr(colon + 1);
  return Number(minutes) * 60 + Number(seconds);
}

std::string TCountdownClock::Format(long long remaining) {
  if (remaining < 0) remaining = 0;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld", remaining / 60, remaining % 60);
  return text;
}

namespace {
// What the font fitting leaves spare around the text before it grows it.
constexpr int kSpareWidth = 25;
constexpr int kSpareHeight = 10;
}  // namespace

TextExtent CountdownOpeningSize(int buttonRow, int gap, TextExtent digits, int buttonPanelHeight) {
  return {std::max(buttonRow + 2 * gap, digits.Width + kSpareWidth), digits.Height + kSpareHeight + buttonPanelHeight};
}

int FitCountdownFont(int size, int panelWidth, int panelHeight, const std::function<TextExtent(int)>& measure) {
  auto fits = [&](int s) {
    const TextExtent e = measure(s);
    return e.Width <= panelWidth && e.Height <= panelHeight;
  };
  if (!fits(size)) {
    while (size > 0 && !fits(size)) --size;
    return size;
  }
  // Growing stops at a size no screen needs, should the measure never grow.
  constexpr int kLargest = 4000;
  while (size < kLargest) {
    const TextExtent e = measure(size);
    if (!(e.Width < panelWidth - kSpareWidth && e.Height < panelHeight - kSpareHeight)) break;
    ++size;
    if (!fits(size)) {
      --size;
      break;
    }
  }
  return size;
}
