/*
 * Free lists are keyed by exact block size, so a block serves again only for the size it was given
 * back with. One mutex guards the lists and both counters, while the system's new and delete run
 * outside it.
 */
#include "recorded/BufferPool.h"

#include <algorithm>
#include <new>

TBufferPool::~TBufferPool() { Clear(); }

std::uint8_t* TBufferPool::Take(std::size_t size) {
  size = std::max<std::size_t>(size, 1);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = free_.find(size);
    if (it != free_.end() && !it->second.empty()) {
      std::uint8_t* block = it->second.back();
      it->second.pop_back();
      held_ -= size;
      --blocks_;
      return block;
    }
  }
  return new (std::nothrow) std::uint8_t[size];
}

void TBufferPool::Give(std::uint8_t* block, std::size_t size) {
  if (!block) return;
  size = std::max<std::size_t>(size, 1);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // With a cap of 100 and 90 bytes held, a block of 10 stays and one of 11 goes to delete[].
    if (held_ + size <= cap_) {
      free_[size].push_back(block);
      held_ += size;
      ++blocks_;
      return;
    }
  }
  delete[] block;
}

void TBufferPool::Clear() {
  std::map<std::size_t, std::vector<std::uint8_t*>> blocks;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The swap empties the pool under the lock, so other threads need not wait for the deletes.
    blocks.swap(free_);
    held_ = 0;
    blocks_ = 0;
  }
  for (auto& [size, list] : blocks)
    for (std::uint8_t* b : list) delete[] b;
}

std::size_t TBufferPool::HeldBytes() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

std::size_t TBufferPool::HeldBlocks() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return blocks_;
}

TBufferPool& StreamStoreBuffers() {
  // Two hundred identifiers at the standard megabyte, with room for the
  // smaller buffers they grew through.
  static TBufferPool pool(256u << 20);
  return pool;
}
