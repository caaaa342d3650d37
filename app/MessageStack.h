#pragma once
// The event messages the main window holds back while a search pass runs
// and replays afterwards, one per tick of its 250 ms timer, in the order
// they came.
#include <cstdint>
#include <deque>
#include <functional>

struct TMessageForStack {
  std::uint32_t Msg = 0;
  std::int64_t WParam = 0;
  std::int64_t LParam = 0;
};

class TMessageStack {
 public:
  // Event codes of message 1046 that wait for the end of a search pass.
  static bool IsDeferredCode(std::int64_t Code);

  void Push(const TMessageForStack& M) { stack_.push_back(M); }
  bool Empty() const { return stack_.empty(); }
  std::size_t Size() const { return stack_.size(); }
  // One tick: nothing while a search pass runs; otherwise the oldest
  // message is posted again and removed. False when the stack is empty
  // afterwards (the timer stops).
  bool Tick(bool SearchRunning, const std::function<void(const TMessageForStack&)>& Post);
  void Clear() { stack_.clear(); }

 private:
  std::deque<TMessageForStack> stack_;
};
