#pragma once
// The board's latest value of every logger channel: one single-precision
// slot per channel (slot = ChannelNr − 1). The read thread writes count
// through the channels' value callbacks while the refresh timer reads them;
// each slot is one atomic 32-bit value, so a read never sees half a write.
// The cache is sized before any writer runs and not resized while one does.
#include <atomic>
#include <cstddef>
#include <memory>

class TValueCache {
 public:
  TValueCache() = default;
  explicit TValueCache(std::size_t count) { Resize(count); }

  // All count 0. Not while a writer runs.
  void Resize(std::size_t count);
  std::size_t Size() const { return size_; }
  // False for a slot outside the cache (nothing written).
  bool Write(long long slot, float value);
  // False (and value untouched) for a slot outside the cache.
  bool Read(long long slot, float& value) const;

 private:
  std::unique_ptr<std::atomic<float>[]> slots_;
  std::size_t size_ = 0;
};
