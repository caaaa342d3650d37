#pragma once
// Stands in for the main window's event queue: records every posted
// {message, wParam, lParam} in order and lets a test wait for one.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "comm/CommEvents.h"

struct RecordedEvent {
  std::uint32_t Msg = 0;
  std::int64_t WParam = 0;
  std::int64_t LParam = 0;
  bool operator==(const RecordedEvent&) const = default;
};

class EventRecorder {
 public:
  void Post(std::uint32_t msg, std::int64_t w, std::int64_t l) {
    std::lock_guard lock(mutex_);
    events_.push_back({msg, w, l});
    changed_.notify_all();
  }
  CommEventSink Sink() {
    return [this](std::uint32_t m, std::int64_t w, std::int64_t l) { Post(m, w, l); };
  }
  std::vector<RecordedEvent> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  std::size_t Count(std::uint32_t msg, std::int64_t w) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& e : events_) n += e.Msg == msg && e.WParam == w;
    return n;
  }
  // Waits until pred holds for the recorded events (at most timeoutMs).
  bool WaitFor(const std::function<bool(const std::vector<RecordedEvent>&)>& pred, int timeoutMs = 20000) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pred(events_); });
  }
  bool WaitForEvent(std::uint32_t msg, std::int64_t w, int timeoutMs = 20000) {
    return WaitFor(
        [&](const std::vector<RecordedEvent>& ev) {
          for (const auto& e : ev)
            if (e.Msg == msg && e.WParam == w) return true;
          return false;
        },
        timeoutMs);
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
};

// Installs a recorder as the main window's event sink for a scope.
class ScopedEventSink {
 public:
  explicit ScopedEventSink(EventRecorder& r) { SetCommEventSink(r.Sink()); }
  ~ScopedEventSink() { SetCommEventSink({}); }
};
