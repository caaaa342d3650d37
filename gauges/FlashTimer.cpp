/*
 * Serves one shared list of flash entries from a 50 ms timer. The add functions put controls or
 * callbacks on the list and create the timer when there is none; its handler calls FlashTimerTick,
 * which decides by Interval which entries are due and delivers to them. The list, tick counter and
 * second mark live in one state object. Handlers may change the list during a tick, so the walk
 * copies an entry before delivery and compares serials afterwards. Removing the last entry ends
 * the timer only while the application is closing.
 */
#include "gauges/FlashTimer.h"

#include <QCoreApplication>
#include <QTimer>
#include <stdexcept>

#include "gauges/GaugeClock.h"
#include "platform/UiService.h"

namespace {

struct FlashState {
  std::vector<TGaugeFlashEntry> list;
  std::uint32_t tickCounter = 0;
  double secondMark = -1;  // set on first use
  std::unique_ptr<TAbFlashTimer> timer;
  std::uint64_t nextSerial = 1;
  int timerInstances = 0;
};

// Built on first use, so it is ready even for callers that run during static initialisation.
FlashState& State() {
  static FlashState state;
  return state;
}

constexpr double kOneSecond = 1.0 / 86400.0;

bool ApplicationClosing() { return QCoreApplication::closingDown(); }

void EnsureTimer() {
  FlashState& s = State();
  if (!s.list.empty() && !s.timer) {
    s.timer = std::make_unique<TAbFlashTimer>();
    // The timer goes with the application object, not after it.
    static bool cleanupAdded = false;
    // Without an application object the flag stays false, and the next creation of a timer tries
    // again.
    if (!cleanupAdded && QCoreApplication::instance()) {
      qAddPostRoutine(&ResetFlashTimer);
      cleanupAdded = true;
    }
  }
}

void Deliver(const TGaugeFlashEntry& e, std::int32_t wParam, std::int32_t lParam) {
  if (e.Control) e.Control->WMFlash(wParam, lParam);
  else if (e.Callback) e.Callback(wParam, lParam);
}

}  // namespace

// --- TAbFlash -----------------------------------------------------------------

TAbFlash::TAbFlash() : timer_(std::make_unique<QTimer>()) {
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Timer(); });
}

TAbFlash::~TAbFlash() {
  destroying_ = true;
  FEnabled = false;
  FOnTimer = nullptr;
  timer_->stop();
}

void TAbFlash::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  UpdateTimer();
}

void TAbFlash::SetThreadPriority(TThreadPriority v) {
  if (v == FThreadPriority) return;
  FThreadPriority = v;
  UpdateTimer();
}

void TAbFlash::SetInterval(std::uint32_t v) {
  FInterval = v;
  UpdateTimer();
}

void TAbFlash::SetOnTimer(TNotifyEvent v) {
  // Swapping one handler for another keeps the running period; only going from none to some, or
  // back, touches the timer.
  const bool changed = static_cast<bool>(v) != static_cast<bool>(FOnTimer);
  FOnTimer = std::move(v);
  if (changed) UpdateTimer();
}

bool TAbFlash::Running() const { return timer_->isActive(); }

void TAbFlash::UpdateTimer() {
  timer_->stop();
  // QTimer takes an int, so longer intervals are capped. Having stopped first, each update begins
  // a full new period.
  timer_->setInterval(static_cast<int>(std::min<std::uint32_t>(FInterval, 0x7FFFFFFF)));
  if (FInterval != 0 && FEnabled && FOnTimer) timer_->start();
}

void TAbFlash::Timer() {
  if (FEnabled && !destroying_ && FOnTimer) FOnTimer(this);
}

// --- TAbFlashTimer --------------------------------------------------------------

TAbFlashTimer::TAbFlashTimer() {
  FlashState& s = State();
  ++s.timerInstances;
  if (s.timerInstances == 1) {
    // Assigning the handler is what starts the timer, as the base class is already enabled with an
    // interval of 50. A further instance gets no handler and so does not run.
    SetOnTimer([](TAbObject*) { FlashTimerTick(); });
  } else {
    inert_ = true;
    platform::Ui().ShowMessage("Only one TAbFlashTimer per Application!\rRemove it...", platform::MessageKind::Error,
                               "Error Message");
  }
}

TAbFlashTimer::~TAbFlashTimer() { --State().timerInstances; }

// --- the list -------------------------------------------------------------------

void FlashTimerAdd(TFlashReceiver* Control, std::int64_t Interval) {
  if (!Control) return;
  FlashState& s = State();
  const std::uint64_t now = GaugeMilliseconds();
  bool found = false;
  // Adding a control again changes its period and due time in place, so it is not served twice per
  // tick.
  for (TGaugeFlashEntry& e : s.list) {
    if (e.Control == Control) {
      e.Interval = Interval;
      e.NextDue = now + static_cast<std::uint64_t>(Interval);
      found = true;
    }
  }
  if (!found) {
    TGaugeFlashEntry e;
    e.Control = Control;
    e.Interval = Interval;
    e.NextDue = now + static_cast<std::uint64_t>(Interval);
    e.Serial = s.nextSerial++;
    s.list.push_back(std::move(e));
  }
  EnsureTimer();
}

void FlashTimerAddCallback(TFlashCallback Callback, std::int64_t Interval) {
  if (!Callback) return;
  FlashState& s = State();
  // std::function objects cannot be compared, so repeated calls add further entries instead of
  // updating one.
  TGaugeFlashEntry e;
  e.Callback = std::move(Callback);
  e.Interval = Interval;
  e.NextDue = GaugeMilliseconds() + static_cast<std::uint64_t>(Interval);
  e.Serial = s.nextSerial++;
  s.list.push_back(std::move(e));
  EnsureTimer();
}

void FlashTimerDelete(int Index) {
  FlashState& s = State();
  if (Index < 0 || Index >= static_cast<int>(s.list.size())) return;
  s.list.erase(s.list.begin() + Index);
}

void FlashTimerRemove(TFlashReceiver* Control) {
  FlashState& s = State();
  for (std::size_t i = 0; i < s.list.size(); ++i) {
    if (s.list[i].Control == Control) {
      FlashTimerDelete(static_cast<int>(i));
      break;
    }
  }
  if (ApplicationClosing() && s.list.empty()) s.timer.reset();
}

void FlashTimerTick() {
  FlashState& s = State();
  ++s.tickCounter;
  const std::uint64_t now = GaugeMilliseconds();
  const double dateTime = GaugeNow();
  // The first tick only sets the mark, so the first second pulse comes a second later.
  if (s.secondMark < 0) s.secondMark = dateTime + kOneSecond;
  bool secondTick = false;
  if (dateTime >= s.secondMark) {
    // The new mark counts from this tick, not from the old mark, so a long stall yields one pulse
    // instead of a burst.
    s.secondMark = dateTime + kOneSecond;
    secondTick = true;
  }
  // Bounds the walk by the size at its start, so handlers that keep adding entries cannot prolong
  // the tick.
  const std::size_t rounds = s.list.size();
  std::size_t i = 0;
  for (std::size_t round = 0; round < rounds && i < s.list.size() && !ApplicationClosing(); ++round) {
    // This reference holds only until Deliver, because a handler that adds or removes entries can
    // move the vector's elements. Whatever is written to e is therefore written before that call.
    TGaugeFlashEntry& e = s.list[i];
    const std::uint64_t serial = e.Serial;
    if (!e.Control && !e.Callback) {
      ++i;
      continue;
    }
    try {
      const std::int32_t wParam = static_cast<std::int32_t>(s.tickCounter);
      if (e.Interval >= 2 && e.Interval <= 6) {
        // Example: mode 3 reads bit 3, which flips every 8 ticks, about 400 ms at 50 ms a tick.
        const bool phase = ((s.tickCounter >> e.Interval) & 1u) != 0;
        if (phase != e.LastPhase) {
          e.LastPhase = phase;
          const TGaugeFlashEntry target = e;  // the handler may change the list
          Deliver(target, wParam, phase ? 1 : 0);
        }
      } else if (e.Interval == 32) {
        if (secondTick) {
          const TGaugeFlashEntry target = e;
          Deliver(target, wParam, 0);
        }
      } else {
        const std::uint64_t ahead = e.NextDue - now;  // wraps when overdue
        if (now >= e.NextDue || ahead >= 0x7FFFFFFFull) {
          const std::int64_t late = static_cast<std::int64_t>(now - e.NextDue);
          std::int64_t lateness = late < 0 ? -late : late;
          // A delay of more than a second is dropped, so the rhythm starts anew from now instead
          // of firing repeatedly to catch up.
          if (lateness > 1000) lateness = 0;
          const std::uint64_t interval = static_cast<std::uint64_t>(e.Interval);
          // Takes the delay off the next period: due at 1000 and served at 1030 with an interval
          // of 500 gives 1030 + 500 - 30 = 1500, back in step.
          e.NextDue = late >= 0 ? now + interval - static_cast<std::uint64_t>(lateness)
                                : now + interval + static_cast<std::uint64_t>(lateness);
          const TGaugeFlashEntry target = e;
          Deliver(target, wParam, static_cast<std::int32_t>(lateness));
        }
      }
    } catch (const std::range_error&) {
      // an entry whose handler fails loses only this tick
    } catch (const std::overflow_error&) {
    }
    // A handler that removed its own entry (or one before it) moved the next
    // entry to this index: serve it without skipping.
    if (i < s.list.size() && s.list[i].Serial == serial) ++i;
  }
}

const std::vector<TGaugeFlashEntry>& FlashTimerEntries() { return State().list; }

TAbFlashTimer* SharedFlashTimer() { return State().timer.get(); }

std::uint32_t FlashTickCounter() { return State().tickCounter; }

void SetFlashTickCounter(std::uint32_t value) { State().tickCounter = value; }

void ResetFlashTimer() {
  FlashState& s = State();
  // nextSerial runs on, so an entry added by a handler after a reset is not mistaken for the one
  // being served.
  s.list.clear();
  s.timer.reset();
  s.tickCounter = 0;
  s.secondMark = -1;
}
