#pragma once
// A program-wide value a test changes, put back when the test ends, also
// when a failed assertion ends it early: the test programs run whole and
// shuffled, so whichever test comes next must find the process as it was.
#include <atomic>
#include <functional>
#include <utility>

namespace editorstest {

template <class T>
class Kept {
 public:
  explicit Kept(T& target) : target_(target), saved_(target) {}
  // Set to the test's own value for its length.
  Kept(T& target, T value) : Kept(target) { target_ = std::move(value); }
  ~Kept() { target_ = std::move(saved_); }
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

 private:
  T& target_;
  T saved_;
};

template <class T>
class Kept<std::atomic<T>> {
 public:
  explicit Kept(std::atomic<T>& target) : target_(target), saved_(target.load()) {}
  Kept(std::atomic<T>& target, T value) : Kept(target) { target_ = value; }
  ~Kept() { target_ = saved_; }
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

 private:
  std::atomic<T>& target_;
  T saved_;
};

// Runs `undo` when the scope ends: for a hook the program offers no
// reading of, set back to the program's own.
class AtScopeEnd {
 public:
  explicit AtScopeEnd(std::function<void()> undo) : undo_(std::move(undo)) {}
  ~AtScopeEnd() { undo_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  std::function<void()> undo_;
};

}  // namespace editorstest
