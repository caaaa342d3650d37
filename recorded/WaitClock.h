#pragma once
// The clock and the sleep of the fixed waits of a decompression and a
// download (retries of a file open, polls for the next bank file). Tests
// hand in a clock that advances when asked to sleep, so no test waits.
#include <cstdint>

class TWaitClock {
 public:
  virtual ~TWaitClock() = default;
  virtual std::int64_t NowMs() = 0;
  virtual void SleepMs(int ms) = 0;
};

// The steady clock and a real sleep.
TWaitClock& RealWaitClock();

// A clock that only moves when slept on; it counts the sleeps.
class TManualWaitClock : public TWaitClock {
 public:
  std::int64_t NowMs() override { return now_; }
  void SleepMs(int ms) override {
    now_ += ms;
    ++sleeps_;
    slept_ += ms;
  }
  int Sleeps() const { return sleeps_; }
  std::int64_t Slept() const { return slept_; }

 private:
  std::int64_t now_ = 0;
  std::int64_t slept_ = 0;
  int sleeps_ = 0;
};
