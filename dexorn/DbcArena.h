#pragma once
// The memory of one conversion. A conversion touches a few megabytes once
// (the file's text, the signals, their texts and indexes) and lets all of
// it go at its end. Taken piece by piece from the heap, every fresh 4 KB
// page costs a page fault, and in a fresh process that is most of the first
// call's time. Here the memory comes in large blocks laid out on 2 MB
// boundaries and marked for huge pages, so that the kernel can back them
// with a few large pages; where it cannot, they are ordinary pages as
// before. Nothing is touched before the conversion uses it.
#include <cstddef>
#include <memory_resource>
#include <vector>

class TDbcArena : public std::pmr::memory_resource {
public:
  // `expected`: about how many bytes the conversion will take (the first
  // block's size); later blocks grow as needed.
  explicit TDbcArena(std::size_t expected = 0);
  ~TDbcArena() override;
  TDbcArena(const TDbcArena&) = delete;
  TDbcArena& operator=(const TDbcArena&) = delete;

  // The bytes handed out so far, and the bytes the blocks hold.
  std::size_t Used() const { return used_; }
  std::size_t Reserved() const;

  static constexpr std::size_t kBlockAlignment = std::size_t{2} << 20;

private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void*, std::size_t, std::size_t) override {}  // all goes at the end
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  struct Block {
    char* Start;
    std::size_t Size;
  };
  void NewBlock(std::size_t atLeast);

  std::vector<Block> blocks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t expected_;
  std::size_t used_ = 0;
};
