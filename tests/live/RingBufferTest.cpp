/*
 * Checks TKomRingPuffer as a byte queue between a writer and a package reader. EnQueue appends at
 * the write position, while DeQueue and TakePackage remove from the read position, and both
 * positions wrap at the end of a store of fixed size. The tests cover the edges of that store, the
 * byte rate measured from arriving chunks, the dump file and the search for packages. Time comes
 * from a clock set by hand, and the last test runs writer and reader in two threads.
 */
#include "live/RingBuffer.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "tests/settings/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace RingBufferTestFile {

// The function handed out reads now through this object, so the clock must outlive the ring and
// stay where it is. Changing now moves the ring's time without waiting.
struct FakeClock {
  std::int64_t now = 1000;
  TMillisecondClock Fn() {
    return [this] { return now; };
  }
};
// Consecutive byte values, starting again after 256, so a comparison shows lost or misplaced
// bytes.
std::string Bytes(int n, int start = 0) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(start + i));
  return s;
}

// Selections 1 to 4 stand for the four steps and fill half a step first: 920 gives 460, and 3601
// gives 1800, rounded down. Selection 0 waits for 512 bytes, and the numbers outside 0 to 4 tried
// here for none.
TEST(RingBuffer, DefaultsAndInitialFillAmountBySelection) {
  struct Row {
    int selection;
    int step3;
    int fill;
  } rows[] = {{0, 3600, 512}, {3, 3601, 1800}, {1, 3600, 460}, {4, 3600, 3600}, {5, 3600, 0}, {-1, 3600, 0}};
  for (const Row& r : rows) {
    TRingBufferRates rates;
    rates.Selection = r.selection;
    rates.Steps[2] = r.step3;
    TKomRingPuffer ring(65536, rates);
    EXPECT_EQ(ring.InitialFillAmount(), r.fill) << r.selection;
  }
  TRingBufferRates defaults = ReadRingBufferRates();  // no program settings: the defaults
  EXPECT_EQ(defaults.Steps, (std::array<int, 4>{920, 1800, 3600, 7200}));
  EXPECT_EQ(defaults.Selection, 0);
  TKomRingPuffer ring(65536, defaults);
  EXPECT_EQ(ring.SizeOfBuffer(), 65536);
  EXPECT_EQ(ring.ByteAvailable(), 0);
}

// Writing and removing 60 bytes brings both positions to 60 without leaving data behind. Of the
// next ten bytes four fit before the end and six go to the start, so the write position becomes 70
// - 64 = 6.
TEST(RingBuffer, WrapAtTheEndOfTheStore) {
  TKomRingPuffer ring(64, TRingBufferRates{});
  ring.EnQueue(Bytes(60));
  ring.DeQueue(60);
  ASSERT_EQ(ring.WritePosition(), 60);
  ring.EnQueue(Bytes(10, 100));
  EXPECT_EQ(ring.WritePosition(), 6);
  EXPECT_EQ(ring.ByteAtPos(4), 104);  // read position + index = size: store index 0
  EXPECT_EQ(ring.ByteAvailable(), 10);
  EXPECT_EQ(ring.DeQueue(10), Bytes(10, 100));
  EXPECT_EQ(ring.ByteAvailable(), 0);
}

// A chunk of 65 bytes is refused whole: the five bytes already queued and both positions stay as
// they were.
TEST(RingBuffer, ChunkLargerThanTheStoreIsRefused) {
  LogCapture log;
  TKomRingPuffer ring(64, TRingBufferRates{});
  ring.EnQueue(Bytes(5));
  ring.EnQueue(Bytes(65));
  EXPECT_EQ(ring.ByteAvailable(), 5);
  EXPECT_EQ(ring.WritePosition(), 5);
  EXPECT_EQ(ring.ReadPosition(), 0);
  bool found = false;
  for (const auto& l : log.Lines()) found |= l.find("Too many bytes to fit in buffer!") != std::string::npos;
  EXPECT_TRUE(found);
}

// After 64 bytes in a store of 64 the next place to write is the place to read, as in an empty
// ring, so the fill amount cannot come from the two positions alone.
TEST(RingBuffer, ChunkFillingTheWholeStoreIsFullNotEmpty) {
  TKomRingPuffer ring(64, TRingBufferRates{});
  ring.EnQueue(Bytes(64));
  EXPECT_EQ(ring.ByteAvailable(), 64);
  EXPECT_EQ(ring.DeQueue(64), Bytes(64));
  EXPECT_EQ(ring.OverrunBytes(), 0u);
}

// 50 and 30 bytes are 16 more than fit. The 16 oldest go, so what is left starts with the value
// 16, and the log gets one warning for the whole chunk.
TEST(RingBuffer, OverrunDropsTheOldestBytesAndCountsThem) {
  LogCapture log;
  TKomRingPuffer ring(64, TRingBufferRates{});
  ring.EnQueue(Bytes(50));
  ring.EnQueue(Bytes(30, 50));
  EXPECT_EQ(ring.ByteAvailable(), 64);
  EXPECT_EQ(ring.OverrunBytes(), 16u);
  EXPECT_EQ(ring.DeQueue(64), Bytes(64, 16));
  int warnings = 0;
  for (const auto& l : log.Lines()) warnings += l.find("overrun") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

// The rates expected here are the steps nearest to the measured ones: 1350 lies just under 1360,
// the middle between 920 and 1800, and gives 920, while 1500 gives 1800.
TEST(RingBuffer, AutomaticRateStepAndTheCountedCalls) {
  struct Row {
    int bytesPerSecond;
    double expected;
  } rows[] = {{1500, 1800}, {600, 920}, {6000, 7200}, {2800, 3600}, {1350, 920}};
  for (const Row& r : rows) {
    FakeClock clock;
    TRingBufferRates rates;
    TKomRingPuffer ring(65536, rates, clock.Fn());
    ring.EnQueue(Bytes(100));  // filling phase
    EXPECT_DOUBLE_EQ(ring.CalculatedRate(), 0);
    ring.EnQueue(Bytes(500));  // reaches 512: the measurement restarts, not counted
    EXPECT_DOUBLE_EQ(ring.CalculatedRate(), 0);
    // Ten chunks, 100 ms apart, make exactly one second of data. The ring is emptied before each
    // chunk, so the rate must come from what arrives and not from what is queued.
    for (int s = 0; s < 10; ++s) {
      clock.now += 100;
      ring.DeQueue(ring.ByteAvailable());
      ring.EnQueue(Bytes(r.bytesPerSecond / 10));
    }
    EXPECT_DOUBLE_EQ(ring.CalculatedRate(), r.bytesPerSecond) << r.bytesPerSecond;
    EXPECT_DOUBLE_EQ(ring.CurrentRate(), r.expected) << r.bytesPerSecond;
  }
}

// The first chunk only starts the time: after one second the rate is 200, not 210. With this
// selection the measured rate is used as it is, without going to a step.
TEST(RingBuffer, FirstCallAfterResetIsNotCounted) {
  FakeClock clock;
  TRingBufferRates rates;
  rates.Selection = 7;  // measured rate, no filling phase
  TKomRingPuffer ring(65536, rates, clock.Fn());
  ring.EnQueue(Bytes(10));
  EXPECT_DOUBLE_EQ(ring.CalculatedRate(), 0);
  clock.now += 1000;
  ring.EnQueue(Bytes(200));
  EXPECT_DOUBLE_EQ(ring.CalculatedRate(), 200);
  EXPECT_DOUBLE_EQ(ring.CurrentRate(), 200);
  ring.Reset();
  EXPECT_DOUBLE_EQ(ring.CalculatedRate(), 0);
  EXPECT_EQ(ring.ByteAvailable(), 0);
  EXPECT_EQ(ring.ByteAtPos(0), 0);
}

// Selections count from 1, so 2 is the second step.
TEST(RingBuffer, FixedSelectionGivesItsStep) {
  TRingBufferRates rates;
  rates.Selection = 2;
  TKomRingPuffer ring(1024, rates);
  EXPECT_DOUBLE_EQ(ring.CurrentRate(), 1800);
}

// The two bytes already removed, 2D and 01, still show in the dump, because reading moves the
// position and leaves the store as it is. The place after the last written byte shows as 00.
TEST(RingBuffer, DumpLines) {
  TempFolder dir;
  TKomRingPuffer ring(10, TRingBufferRates{});
  ring.EnQueue(std::string("\x2d\x01\xAB\x00\x10\x20\x30", 7));
  ring.DeQueue(2);
  const std::string file = dir.File("Protocol/Ringbuffer.txt");  // the folder does not exist yet
  ASSERT_TRUE(ring.DumpToFile(file, 4));
  const std::string expected =
      "Dump of Ringbuffer\r\n\r\n"
      "Size of Buffer   : 10\r\n"
      "WritePosition    : 7\r\n"
      "ReadPosition     : 2\r\n"
      "ByteInQueue      : 5\r\n"
      "TotalBytesInQueue: 5\r\n"
      "CurrentRate      : 920\r\n"
      "\r\nDump\r\n\r\n"
      "0    :  2D 01 AB 00\r\n"
      "4    :  10 20 30 00\r\n";
  EXPECT_EQ(ReadBytes(file), expected);
}

TEST(RingBuffer, FramingTakesOnlyCheckedPackages) {
  TKomRingPuffer ring(256, TRingBufferRates{});
  const std::string pkg = std::string("\x2d\x00\x02\x00\x00\x00\x01\xAA\xBB\x00\x00", 11);
  // A start byte with an ident other than 0 and a start byte one package
  // later is no package start.
  const std::string falseStart = std::string("\x2d\x00\x02\x07", 4) + std::string(7, '\x01');
  // Before the first real package lie 4 stray bytes and the 11 of the false start, together the 15
  // dropped. The false start does have a start byte 11 places later, so its ident alone rules it
  // out. The check bytes of pkg are plain zeros: framing does not test them.
  ring.EnQueue(std::string("xx\x2d\x01", 4) + falseStart + pkg + pkg);
  std::string out;
  std::uint64_t dropped = 0;
  EXPECT_TRUE(ring.TakePackage(11, out, &dropped));
  EXPECT_EQ(out, pkg);
  EXPECT_EQ(dropped, 15u);
  EXPECT_FALSE(ring.TakePackage(11, out, &dropped));  // its follower has not arrived
  EXPECT_EQ(ring.ByteAvailable(), 11);
}

// The producer sends one package more than the consumer counts, since the last one is never
// released without a follower. It also waits while more than 2048 of the 4096 bytes are queued, so
// that no package is lost to an overrun and the numbers must come out without a gap.
TEST(RingBuffer, ProducerThreadAndFramingConsumerExchangeANumberedStream) {
  constexpr int kPackages = 20000;
  constexpr int kLen = 12;
  TKomRingPuffer ring(4096, TRingBufferRates{});
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int n = 0; n < kPackages + 1; ++n) {
      std::string p(kLen, '\0');
      p[0] = 0x2d;
      p[4] = static_cast<char>(n >> 16);
      p[5] = static_cast<char>(n >> 8);
      p[6] = static_cast<char>(n);
      ring.EnQueue(p);
      while (ring.ByteAvailable() > 2048) std::this_thread::yield();
    }
    done = true;
  });
  int expected = 0;
  std::string out;
  while (expected < kPackages) {
    if (!ring.TakePackage(kLen, out)) {
      std::this_thread::yield();
      continue;
    }
    const int n = (static_cast<std::uint8_t>(out[4]) << 16) | (static_cast<std::uint8_t>(out[5]) << 8) |
                  static_cast<std::uint8_t>(out[6]);
    ASSERT_EQ(n, expected);
    ++expected;
  }
  producer.join();
  EXPECT_EQ(ring.OverrunBytes(), 0u);
}

}  // namespace RingBufferTestFile
