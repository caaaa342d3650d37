// The pool of memory blocks: blocks given back are taken again by size, and
// what would lie beyond the cap goes back to the system.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "recorded/BufferPool.h"

namespace BufferPoolTestFile {

TEST(BufferPool, ABlockGivenBackIsTakenAgainForItsSizeOnly) {
  TBufferPool pool(1 << 20);
  std::uint8_t* a = pool.Take(4096);
  ASSERT_NE(a, nullptr);
  std::memset(a, 0x5A, 4096);
  pool.Give(a, 4096);
  EXPECT_EQ(pool.HeldBytes(), 4096u);
  EXPECT_EQ(pool.HeldBlocks(), 1u);
  // Another size gets other memory; the block stays in the pool.
  std::uint8_t* b = pool.Take(8192);
  EXPECT_NE(b, a);
  EXPECT_EQ(pool.HeldBytes(), 4096u);
  // Its own size gets it, once.
  std::uint8_t* c = pool.Take(4096);
  EXPECT_EQ(c, a);
  EXPECT_EQ(pool.HeldBytes(), 0u);
  EXPECT_EQ(pool.HeldBlocks(), 0u);
  std::uint8_t* d = pool.Take(4096);
  EXPECT_NE(d, a);
  pool.Give(b, 8192);
  pool.Give(c, 4096);
  pool.Give(d, 4096);
  EXPECT_EQ(pool.HeldBytes(), 16384u);
  EXPECT_EQ(pool.HeldBlocks(), 3u);
  pool.Give(nullptr, 4096);
  EXPECT_EQ(pool.HeldBlocks(), 3u);
  pool.Clear();
  EXPECT_EQ(pool.HeldBytes(), 0u);
  EXPECT_EQ(pool.HeldBlocks(), 0u);
}

TEST(BufferPool, AtItsCapThePoolGivesBlocksBackToTheSystem) {
  struct Case {
    std::size_t cap;
    std::vector<std::size_t> given;
    std::size_t heldBytes, heldBlocks;
  };
  const Case cases[] = {
      {10000, {4096, 4096}, 8192, 2},         // both fit
      {10000, {4096, 4096, 4096}, 8192, 2},   // the third would pass the cap
      {8192, {4096, 4096}, 8192, 2},          // exactly at the cap
      {8191, {4096, 4096}, 4096, 1},          // one byte short
      {10000, {8192, 4096, 1024}, 9216, 2},   // a smaller one still fits
      {0, {1}, 0, 0},                         // no pool at all
  };
  for (const Case& c : cases) {
    TBufferPool pool(c.cap);
    std::vector<std::uint8_t*> blocks;
    for (std::size_t size : c.given) blocks.push_back(pool.Take(size));
    for (std::size_t i = 0; i < blocks.size(); ++i) pool.Give(blocks[i], c.given[i]);
    EXPECT_EQ(pool.HeldBytes(), c.heldBytes) << c.cap;
    EXPECT_EQ(pool.HeldBlocks(), c.heldBlocks) << c.cap;
    EXPECT_EQ(pool.CapBytes(), c.cap);
  }
}

TEST(BufferPool, ASizeOfNoBytesIsOne) {
  TBufferPool pool(16);
  std::uint8_t* a = pool.Take(0);
  ASSERT_NE(a, nullptr);
  pool.Give(a, 0);
  EXPECT_EQ(pool.HeldBytes(), 1u);
  EXPECT_EQ(pool.Take(1), a);
  pool.Give(a, 1);
}

TEST(BufferPool, ThreadsTakingAndGivingNeverShareABlock) {
  TBufferPool pool(1 << 20);
  constexpr int kThreads = 4, kRounds = 500;
  std::vector<std::thread> threads;
  std::vector<int> faults(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&pool, &faults, t] {
      for (int r = 0; r < kRounds; ++r) {
        const std::size_t size = 64u << (r % 3);
        std::uint8_t* b = pool.Take(size);
        std::memset(b, t, size);
        std::this_thread::yield();
        for (std::size_t i = 0; i < size; ++i)
          if (b[i] != t) ++faults[static_cast<std::size_t>(t)];
        pool.Give(b, size);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int f : faults) EXPECT_EQ(f, 0);
  EXPECT_LE(pool.HeldBytes(), static_cast<std::size_t>(kThreads) * (64u + 128u + 256u));
}

}  // namespace BufferPoolTestFile
