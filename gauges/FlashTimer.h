#pragma once
// The one flash timer of the program: every 50 ms on the GUI thread it sends
// WM_FLASH to the registered controls by their modes: 2 … 6 blink (the phase
// is bit `mode` of the tick counter, one message per change), 32 once per
// second, any other value a period in milliseconds that keeps its rhythm.
// The list and the timer are used on the GUI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gauges/AbInfo.h"
#include "gauges/AbObject.h"

class QTimer;

constexpr int WM_FLASH = 0x0400 + 100;  // 1124

// What receives WM_FLASH: a control's flash handler, called directly.
class TFlashReceiver {
 public:
  virtual ~TFlashReceiver() = default;
  virtual void WMFlash(std::int32_t WParam, std::int32_t LParam) = 0;
};

using TFlashCallback = std::function<void(std::int32_t WParam, std::int32_t LParam)>;

struct TGaugeFlashEntry {
  TFlashReceiver* Control = nullptr;
  TFlashCallback Callback;  // when Control is empty
  std::int64_t Interval = 0;
  std::uint64_t NextDue = 0;
  bool LastPhase = false;
  std::uint64_t Serial = 0;  // tells entries apart while the list changes
};

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A periodic timer on the GUI thread firing OnTimer every Interval ms while
// enabled and assigned.
class TAbFlash : public TAbObject {
 public:
  TAbFlash();
  ~TAbFlash() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  TThreadPriority ThreadPriority() const { return FThreadPriority; }
  // Kept for the settings; the timer runs on the GUI thread at any priority.
  void SetThreadPriority(TThreadPriority v);
  std::uint32_t Interval() const { return FInterval; }
  void SetInterval(std::uint32_t v);
  void SetOnTimer(TNotifyEvent v);
  bool Running() const;

  void UpdateTimer();
  // OnTimer, when enabled and assigned.
  void Timer();

 private:
  bool FEnabled = true;
  TThreadPriority FThreadPriority = TThreadPriority::tpNormal;
  std::uint32_t FInterval = 50;
  TNotifyEvent FOnTimer;
  std::unique_ptr<QTimer> timer_;
  bool destroying_ = false;
};

// The program's flash timer; a second one says so and stays inert.
class TAbFlashTimer : public TAbFlash {
 public:
  TAbFlashTimer();
  ~TAbFlashTimer() override;
  TAbInfo& AbInfo() { return SharedAbInfo(); }
  bool Inert() const { return inert_; }

 private:
  bool inert_ = false;
};

void FlashTimerAdd(TFlashReceiver* Control, std::int64_t Interval);
// Adds an entry that calls a procedure instead of a control.
void FlashTimerAddCallback(TFlashCallback Callback, std::int64_t Interval);
void FlashTimerRemove(TFlashReceiver* Control);
void FlashTimerDelete(int Index);
// One tick of the shared timer (the timer calls it; tests too).
void FlashTimerTick();

const std::vector<TGaugeFlashEntry>& FlashTimerEntries();
TAbFlashTimer* SharedFlashTimer();
std::uint32_t FlashTickCounter();
// Test support: sets the tick counter, and empties the list, frees the
// timer and starts the second mark anew.
void SetFlashTickCounter(std::uint32_t value);
void ResetFlashTimer();
