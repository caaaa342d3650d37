#pragma once
// One row of the minimum/maximum sampling: follows the raw value of one
// channel and keeps the smallest and largest value seen, each end either
// still tracking or frozen. The row widget shows the texts given here.
#include <cstdint>
#include <limits>
#include <string>

class T_Channel;

class TMinMaxRow {
 public:
  T_Channel* Channel = nullptr;
  std::int64_t Minimum = std::numeric_limits<std::int64_t>::max();
  std::int64_t Maximum = std::numeric_limits<std::int64_t>::min();
  bool MinActive = true;
  bool MaxActive = true;

  // Reset, then follow aChannel.
  void SetData(T_Channel* aChannel);
  void Reset();
  // The channel's present raw value (sign-extended for signed channels)
  // moves the ends still tracking.
  void TakeSample();
  // A row not sampled since its reset takes the channel's present value,
  // as the next tick would: its ends never hand on the reset markers.
  void TakeSampleIfNone() {
    if (!Sampled) TakeSample();
  }

  // An end holds a value once a sample was taken or a timed sample froze it.
  bool MinHeld() const { return Sampled || !MinActive; }
  bool MaxHeld() const { return Sampled || !MaxActive; }

  // "-" for an end that holds no value yet.
  std::string MinPhysText() const;
  std::string MaxPhysText() const;
  std::string MinDigText() const { return MinHeld() ? std::to_string(Minimum) : "-"; }
  std::string MaxDigText() const { return MaxHeld() ? std::to_string(Maximum) : "-"; }
  // "-" after a reset, else the distance of the two ends.
  std::string DeltaText() const;
  // Text 4010100 while scanning, 4010101 when frozen.
  std::string LoActionText() const;
  std::string HiActionText() const;

 private:
  bool Sampled = false;
};
