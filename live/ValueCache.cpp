/*
 * Stores floats in an array of atomics that Write and Read reach after the same bounds check.
 * Relaxed order is enough for single values but promises nothing about the order between slots.
 */
#include "live/ValueCache.h"

static_assert(std::atomic<float>::is_always_lock_free, "a cache slot is one aligned 32-bit word");

void TValueCache::Resize(std::size_t count) {
  slots_ = count ? std::make_unique<std::atomic<float>[]>(count) : nullptr;
  for (std::size_t i = 0; i < count; ++i) slots_[i].store(0.0f, std::memory_order_relaxed);
  // Array and size change in separate steps, so readers must be kept out during a resize too.
  size_ = count;
}

bool TValueCache::Write(long long slot, float value) {
  if (slot < 0 || static_cast<unsigned long long>(slot) >= size_) return false;
  slots_[static_cast<std::size_t>(slot)].store(value, std::memory_order_relaxed);
  return true;
}

bool TValueCache::Read(long long slot, float& value) const {
  if (slot < 0 || static_cast<unsigned long long>(slot) >= size_) return false;
  value = slots_[static_cast<std::size_t>(slot)].load(std::memory_order_relaxed);
  return true;
}
