#pragma once
// An owning pointer that copies what it points to. Parts of a setting that
// may be absent (the channel container) live behind it, so that a setting
// stays a value (a copy is a deep copy) while the owned object keeps its
// address when the setting itself is moved.
#include <memory>
#include <utility>

template <class T>
class ValuePtr {
public:
  ValuePtr() = default;
  ValuePtr(std::nullptr_t) {}
  explicit ValuePtr(std::unique_ptr<T> p) : p_(std::move(p)) {}
  ValuePtr(const ValuePtr& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
  ValuePtr(ValuePtr&&) noexcept = default;
  ValuePtr& operator=(const ValuePtr& other) {
    if (this != &other) {
      if (!other.p_) p_.reset();
      else if (p_) *p_ = *other.p_;
      else p_ = std::make_unique<T>(*other.p_);
    }
    return *this;
  }
  ValuePtr& operator=(ValuePtr&&) noexcept = default;
  ValuePtr& operator=(std::nullptr_t) {
    p_.reset();
    return *this;
  }

  // Creates the object when there is none; returns it.
  T& emplace() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }
  void reset() { p_.reset(); }

  T* get() const { return p_.get(); }
  T* operator->() const { return p_.get(); }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

private:
  std::unique_ptr<T> p_;
};
