#pragma once
// Inline text of at most N bytes (Windows-1252). The records of a setting are
// copied and compared as whole values, and the device stores these texts
// with a fixed maximum length: assigning a longer text keeps its first N
// bytes, as the device would.
//
// Only the first size() bytes are ever read: the rest of the buffer is
// neither cleared on construction nor copied, so that making and copying
// records of a few kilobytes each costs what their texts hold.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
class ShortString {
  static_assert(N >= 1 && N <= 255, "a short text holds 1 to 255 bytes");

public:
  static constexpr std::size_t Capacity = N;

  ShortString() noexcept {}
  ShortString(const ShortString& other) noexcept : len_(other.len_) { std::memcpy(data_, other.data_, len_); }
  ShortString& operator=(const ShortString& other) noexcept {
    len_ = other.len_;
    std::memmove(data_, other.data_, len_);
    return *this;
  }
  ShortString(std::string_view text) { assign(text); }
  ShortString(const char* text) { assign(std::string_view(text)); }
  ShortString(const std::string& text) { assign(std::string_view(text)); }

  ShortString& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  ShortString& operator=(const char* text) { return *this = std::string_view(text); }
  ShortString& operator=(const std::string& text) { return *this = std::string_view(text); }

  void assign(std::string_view text) {
    len_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    // An empty view may carry no pointer at all.
    if (len_ != 0) std::memmove(data_, text.data(), len_);
  }
  void clear() { len_ = 0; }

  std::string_view view() const { return std::string_view(data_, len_); }
  std::string str() const { return std::string(data_, len_); }
  operator std::string_view() const { return view(); }
  const char* data() const { return data_; }
  std::size_t size() const { return len_; }
  std::size_t length() const { return len_; }
  bool empty() const { return len_ == 0; }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortString& a, const char* b) { return a.view() == std::string_view(b); }
  friend bool operator==(const ShortString& a, const std::string& b) { return a.view() == std::string_view(b); }

private:
  std::uint8_t len_ = 0;
  char data_[N];  // bytes from len_ on are unused
};
