#pragma once
// The live trend's decisions, free of widgets: the eight slots of recorded
// channels (removing one moves the later ones down with their settings),
// the curve colour against the black chart, the value format and the digit
// range of a channel's resolution.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "gauges/GaugeColor.h"

// Black or white, whichever stands out against `color` (system colours
// resolved first): brightness (R x 0.25 + G x 0.625 + B x 0.125) / 256 of at
// least 0.5 gives black.
TColor TrendContrastColor(TColor color);
// A channel's curve colour: its own, or the contrast colour when it is the
// chart's black.
TColor TrendCurveColor(TColor channelColor);
// "#" x pre, ".", "#" x post.
std::string TrendValueFormat(int pre, int post);
// 2^|resolution| digits, whole: a 32-bit channel spans 2^32, more than an
// Integer holds (beyond 62 bits held at 2^62).
std::int64_t TrendDigitSpan(int resolution);

// Up to eight slots; slot 0 always holds a channel while any is recorded.
template <class Entry>
class TTrendSlots {
 public:
  static constexpr int kSlots = 8;
  int Count() const { return count_; }
  bool Full() const { return count_ == kSlots; }
  // The entry of a slot, or null when the slot is empty.
  const Entry* At(int slot) const { return slot >= 0 && slot < count_ ? &slots_[static_cast<std::size_t>(slot)] : nullptr; }
  Entry* At(int slot) { return slot >= 0 && slot < count_ ? &slots_[static_cast<std::size_t>(slot)] : nullptr; }

  // The next free slot's index, or -1 when eight are recorded (nothing
  // changes then).
  int Add(const Entry& entry) {
    if (Full()) return -1;
    slots_[static_cast<std::size_t>(count_)] = entry;
    return count_++;
  }
  // Removes the first slot `match` accepts; every later slot moves one down
  // with its settings. The removed slot's index, or -1.
  int Remove(const std::function<bool(const Entry&)>& match) {
    for (int i = 0; i < count_; ++i) {
      if (!match(slots_[static_cast<std::size_t>(i)])) continue;
      for (int j = i; j + 1 < count_; ++j) slots_[static_cast<std::size_t>(j)] = slots_[static_cast<std::size_t>(j + 1)];
      slots_[static_cast<std::size_t>(--count_)] = Entry{};
      return i;
    }
    return -1;
  }

 private:
  std::array<Entry, kSlots> slots_{};
  int count_ = 0;
};
