/*
 * Serves requests by moving a pointer forward through the newest mapped block. A request that does
 * not fit gets a new block, and the rest of the old one is never used again. The destructor unmaps
 * all blocks at once, so no pointer may outlive the arena.
 */
#include "dexorn/DbcArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

TDbcArena::TDbcArena(std::size_t expected) : expected_(expected) {}

TDbcArena::~TDbcArena() {
  for (const Block& b : blocks_) ::munmap(b.Start, b.Size);
}

std::size_t TDbcArena::Reserved() const {
  std::size_t n = 0;
  for (const Block& b : blocks_) n += b.Size;
  return n;
}

void TDbcArena::NewBlock(std::size_t atLeast) {
  const std::size_t previous = blocks_.empty() ? 0 : blocks_.back().Size;
  // Each block is at least twice the one before: with 5 MB expected, small requests get 6 MB, then
  // 12 MB.
  const std::size_t size = RoundUp(std::max({atLeast, expected_, 2 * previous, kBlockAlignment}), kBlockAlignment);
  // Mapped one alignment larger, then cut to a block that starts and ends
  // on 2 MB boundaries: only whole aligned 2 MB ranges can be large pages.
  const std::size_t mapped = size + kBlockAlignment;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  char* const base = static_cast<char*>(raw);
  char* const start = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(base), kBlockAlignment));
  if (start > base) ::munmap(base, static_cast<std::size_t>(start - base));
  char* const tail = start + size;
  if (tail < base + mapped) ::munmap(tail, static_cast<std::size_t>(base + mapped - tail));
  // A hint: without large pages the block is ordinary memory.
  ::madvise(start, size, MADV_HUGEPAGE);
  blocks_.push_back(Block{start, size});
  next_ = start;
  end_ = tail;
}

void* TDbcArena::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) alignment = alignof(std::max_align_t);
  auto aligned = [&](char* p) {
    return reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(p), alignment));
  };
  char* p = next_ ? aligned(next_) : nullptr;
  // Aligning can move p past end_; without that test the negative difference would turn into a
  // huge size_t and pass as room.
  if (!p || p > end_ || static_cast<std::size_t>(end_ - p) < bytes) {
    if (bytes > SIZE_MAX - 2 * kBlockAlignment - alignment) throw std::bad_alloc();
    // The extra alignment bytes leave room for the request after p is rounded up.
    NewBlock(bytes + alignment);
    p = aligned(next_);
  }
  next_ = p + bytes;
  // Counts requested bytes only, not alignment gaps.
  used_ += bytes;
  return p;
}
