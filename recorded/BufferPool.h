#pragma once
// TBufferPool: memory blocks given back by one user and taken again by the
// next, up to a cap. The CAN stream stores take and give their frame
// buffers here: a fresh megabyte from the system costs a page fault per
// 4 KB on first touch, and a download decodes the memories of several
// loggers one after another, each with hundreds of stores.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class TBufferPool {
 public:
  explicit TBufferPool(std::size_t capBytes) : cap_(capBytes) {}
  ~TBufferPool();
  TBufferPool(const TBufferPool&) = delete;
  TBufferPool& operator=(const TBufferPool&) = delete;

  // A block of exactly size bytes (at least 1): one given back earlier if
  // the pool holds one, else new memory; nullptr if there is none.
  std::uint8_t* Take(std::size_t size);
  // The block goes back to the pool, or to the system if the pool would
  // then hold more than its cap. size must be the size it was taken with.
  void Give(std::uint8_t* block, std::size_t size);
  // The blocks held go back to the system.
  void Clear();
  std::size_t HeldBytes() const;
  std::size_t HeldBlocks() const;
  std::size_t CapBytes() const { return cap_; }

 private:
  mutable std::mutex mutex_;
  std::map<std::size_t, std::vector<std::uint8_t*>> free_;
  std::size_t held_ = 0;
  std::size_t blocks_ = 0;
  const std::size_t cap_;
};

// The pool of the CAN stream stores' frame buffers, shared by all
// decompressions of the process.
TBufferPool& StreamStoreBuffers();
