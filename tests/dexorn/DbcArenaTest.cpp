// The memory of one conversion: blocks on 2 MB boundaries that grow as
// needed, pieces aligned as asked, and a conversion whose signals and texts
// live there and that writes the same channels as one on the heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "dexorn/DbcArena.h"
#include "dexorn/DbcToLdd.h"
#include "tests/dexorn/RecordingUi.h"

namespace DbcArenaTestFile {

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(DbcArena, PiecesAreAlignedAndBlocksGrowOnTwoMegabyteBoundaries) {
  constexpr std::size_t kTwoMb = std::size_t{2} << 20;
  TDbcArena arena(3 << 20);  // 3 MB expected: a first block of 4 MB
  EXPECT_EQ(arena.Reserved(), 0u);  // nothing before the first piece
  void* first = arena.allocate(10, 1);
  EXPECT_EQ(Address(first) % kTwoMb, 0u);  // the block's start
  EXPECT_EQ(arena.Reserved(), 4u << 20);
  struct Row {
    std::size_t bytes, alignment;
  } rows[] = {{1, 1}, {3, 8}, {100, 64}, {7, 4096}, {5, 16}};
  for (const Row& r : rows) {
    void* p = arena.allocate(r.bytes, r.alignment);
    EXPECT_EQ(Address(p) % r.alignment, 0u) << r.bytes << " " << r.alignment;
  }
  // A piece larger than what is left: a new block at least twice the last.
  void* big = arena.allocate(5 << 20, 16);
  EXPECT_EQ(Address(big) % kTwoMb, 0u);
  EXPECT_EQ(arena.Reserved(), (4u << 20) + (8u << 20));
  // Each piece is writable in full.
  static_cast<char*>(big)[(5 << 20) - 1] = 1;
  EXPECT_GE(arena.Used(), (5u << 20) + 10 + 1 + 3 + 100 + 7 + 5);
}

// A conversion on the arena: the signals and their texts come from it, and
// the channel sections are those of a conversion on the heap.
TEST(DbcArena, AConversionKeepsItsSignalsAndTextsThereAndWritesTheSameChannels) {
  std::string dbc;
  for (int m = 0; m < 40; ++m) {
    dbc += "BO_ " + std::to_string(256 + m) + " M: 8 E\n";
    for (int s = 0; s < 8; ++s)
      dbc += " SG_ Signal_with_a_long_name_" + std::to_string(m) + "_" + std::to_string(s) + " : " +
             std::to_string(s * 8) + "|8@1+ (0.5,1) [0|0] \"unit\" X\n";
  }
  for (int m = 0; m < 40; ++m)
    for (int s = 0; s < 8; ++s)
      dbc += "CM_ SG_ " + std::to_string(256 + m) + " Signal_with_a_long_name_" + std::to_string(m) + "_" +
             std::to_string(s) + " \"A comment longer than any short text " + std::to_string(s) + "\";\n";
  dbc += "SIG_VALTYPE_ 256 signal_with_a_long_name_0_1 : 1;\n";
  // A unit with a comma goes through the settings text writer.
  dbc += "BO_ 999 W: 8 E\n SG_ Odd : 0|8@1+ (1,0) [0|0] \"a,b\" X\n";
  RecordingUi ui;
  TDbcArena arena(1 << 20);
  TDbcToLdd onArena(ui, &arena);
  onArena.ConvertText(dbc, "arena");
  TDbcToLdd onHeap(ui);
  onHeap.ConvertText(dbc, "heap");
  ASSERT_EQ(onArena.Signals().size(), 321u);
  ASSERT_EQ(onHeap.Signals().size(), 321u);
  EXPECT_EQ(onArena.Signals().get_allocator().resource(), &arena);
  for (const TDbcSignal& s : onArena.Signals()) {
    ASSERT_EQ(s.Name.get_allocator().resource(), &arena);
    ASSERT_EQ(s.Comment.get_allocator().resource(), &arena);
  }
  EXPECT_EQ(std::string(onArena.Signals()[1].Comment), "A comment longer than any short text 1");
  EXPECT_EQ(onArena.Signals()[1].DataType, 2);  // the value type found its signal without regard to case
  // The sections, also into a text in the arena.
  for (int i = 0; i < 321; ++i) {
    std::pmr::string a(&arena);
    std::string h;
    onArena.AppendLddSection(i, a);
    onHeap.AppendLddSection(i, h);
    ASSERT_EQ(std::string_view(a), h) << i;
  }
}

}  // namespace DbcArenaTestFile
