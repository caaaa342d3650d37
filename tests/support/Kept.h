#pragma once
// A program-wide value a test changes, put back when the test ends, also
// when a failed assertion ends it early: the test programs run whole and
// shuffled, so whichever test comes next must find the process as it was.
#include <atomic>
#include <utility>

namespace testsupport {

// A variable kept for the length of a scope, optionally set to a value of
// the scope's own.
template <class T>
class Kept {
 public:
  explicit Kept(T& target) : target_(target), saved_(target) {}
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

}  // namespace testsupport
