/*
 * Checks that windows of a channel file come back reduced, counted and zero-padded as expected,
 * and that files are appended to or replaced on request. Most tests follow one path: typed values
 * go through Buffer into WriteBufferToFile, ReadChannelFile fills a junk-filled Window, and Values
 * shows the whole buffer, not just the part the return value counts. The element size carries the
 * type in its sign: 2 is unsigned, -2, -4 and -8 are signed integers, 4 and 8 are float and
 * double.
 */
#include "settings/ChannelFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/UiService.h"
#include "tests/support/TempFolder.h"

namespace ChannelFilesTestFile {


// The memory is sized by elementSize but filled by sizeof(T), so the two must agree in magnitude
// or the copy runs past the end. An empty vector skips the memcpy, since its data pointer may be
// null.
template <class T>
Kanal_Werte_Ptr Buffer(int elementSize, const std::vector<T>& values, int reduceMode = 0) {
  Kanal_Werte_Ptr k;
  KP_Alloc(k, static_cast<std::int64_t>(values.size()), elementSize);
  if (!values.empty()) std::memcpy(k.Buffer.data(), values.data(), values.size() * sizeof(T));
  k.ReduceMode = static_cast<std::uint8_t>(reduceMode);
  return k;
}

// Takes the length from the byte buffer and not from a read's return value, so a test also sees
// the elements behind the last value read. T must match the element size the buffer was made with.
template <class T>
std::vector<T> Values(const Kanal_Werte_Ptr& k) {
  std::vector<T> v(k.Buffer.size() / sizeof(T));
  if (!v.empty()) std::memcpy(v.data(), k.Buffer.data(), v.size() * sizeof(T));
  return v;
}

// A window buffer of n elements, filled with junk so that zeroing shows.
Kanal_Werte_Ptr Window(int elementSize, int n, int reduceMode = 0) {
  Kanal_Werte_Ptr k;
  KP_Alloc(k, n, elementSize);
  std::fill(k.Buffer.begin(), k.Buffer.end(), 0xAB);
  k.ReduceMode = static_cast<std::uint8_t>(reduceMode);
  return k;
}


// Ten values by 3 make the whole groups (1,2,3), (4,5,6) and (7,8,9); the leftover 10 is dropped.
// Mode 7 gives the same result as mode 3.
TEST(ChannelFiles, ReductionModesOfTheWordFile) {
  TempFolder dir;
  const std::string file = dir.File("run.A01");
  ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::uint16_t>(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), false));
  struct Case { int mode; std::vector<std::uint16_t> out; } cases[] = {
      {0, {2, 5, 8, 0, 0}},  // average, truncated
      {1, {1, 4, 7, 0, 0}},  // minimum
      {2, {3, 6, 9, 0, 0}},  // maximum
      {3, {1, 4, 7, 0, 0}},  // every n-th
      {7, {1, 4, 7, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Kanal_Werte_Ptr w = Window(2, 5, c.mode);
    EXPECT_EQ(ReadChannelFile(w, 0, 10, 3, file), 3);
    EXPECT_EQ(Values<std::uint16_t>(w), c.out);
  }
  // From value 4 on, factor 2: groups (5,6), (7,8), (9,10).
  Kanal_Werte_Ptr w = Window(2, 5, 0);
  // Ten values are asked for but only six follow the start, so three groups come back. The average
  // 5.5 of (5,6) is cut to 5.
  EXPECT_EQ(ReadChannelFile(w, 4, 10, 2, file), 3);
  EXPECT_EQ(Values<std::uint16_t>(w), (std::vector<std::uint16_t>{5, 7, 9, 0, 0}));
}

TEST(ChannelFiles, ElementTypesReduceInTheirOwnArithmetic) {
  TempFolder dir;
  const std::string file = dir.File("f");
  {
    // The sums are -3 and -4. Halving gives -1.5, cut to -1 and not rounded down to -2, and
    // exactly -2.
    ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::int16_t>(-2, {-1, -2, -7, 3}), false));
    Kanal_Werte_Ptr w = Window(-2, 2, 0);
    EXPECT_EQ(ReadChannelFile(w, 0, 4, 2, file), 2);
    EXPECT_EQ(Values<std::int16_t>(w), (std::vector<std::int16_t>{-1, -2}));  // toward zero
    w = Window(-2, 2, 1);
    ReadChannelFile(w, 0, 4, 2, file);
    EXPECT_EQ(Values<std::int16_t>(w), (std::vector<std::int16_t>{-2, -7}));  // signed compare
  }
  {
    // 65535 + 65535 needs 17 bits, and 65535 + 1 would wrap to 0 in 16, so the averages 65535 and
    // 32768 come out only from a wider sum.
    ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::uint16_t>(2, {65535, 65535, 65535, 1}), false));
    Kanal_Werte_Ptr w = Window(2, 2, 0);
    ReadChannelFile(w, 0, 4, 2, file);
    EXPECT_EQ(Values<std::uint16_t>(w), (std::vector<std::uint16_t>{65535, 32768}));  // no 16-bit overflow
  }
  {
    ASSERT_TRUE(WriteBufferToFile(file, Buffer<float>(4, {1.5f, 2.0f, -3.0f, 8.0f}), false));
    Kanal_Werte_Ptr w = Window(4, 2, 0);
    ReadChannelFile(w, 0, 4, 2, file);
    EXPECT_EQ(Values<float>(w), (std::vector<float>{1.75f, 2.5f}));
    w = Window(4, 2, 2);
    ReadChannelFile(w, 0, 4, 2, file);
    EXPECT_EQ(Values<float>(w), (std::vector<float>{2.0f, 8.0f}));
  }
  {
    // The first pair adds up to -4000000000, below the 32-bit minimum, and still averages to
    // -2000000000.
    ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::int32_t>(-4, {-2000000000, -2000000000, 5, 6}), false));
    Kanal_Werte_Ptr w = Window(-4, 2, 0);
    ReadChannelFile(w, 0, 4, 2, file);
    EXPECT_EQ(Values<std::int32_t>(w), (std::vector<std::int32_t>{-2000000000, 5}));
  }
  {
    // Twice this value exceeds 64 bits, and a double cannot hold it exactly, so neither a plain
    // 64-bit sum nor a floating-point detour would return it unchanged. The second pair averages
    // -3.5, cut to -3.
    const std::int64_t big = 0x7FFFFFFFFFFFFFF0;
    ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::int64_t>(-8, {big, big, -3, -4}), false));
    Kanal_Werte_Ptr w = Window(-8, 2, 0);
    ReadChannelFile(w, 0, 4, 2, file);
    EXPECT_EQ(Values<std::int64_t>(w), (std::vector<std::int64_t>{big, -3}));
    w = Window(-8, 2, 1);
    ReadChannelFile(w, 0, 4, 2, file);
    EXPECT_EQ(Values<std::int64_t>(w), (std::vector<std::int64_t>{big, -4}));
  }
  {
    ASSERT_TRUE(WriteBufferToFile(file, Buffer<double>(8, {0.25, 0.5, 10, 20}), false));
    Kanal_Werte_Ptr w = Window(8, 2, 1);
    ReadChannelFile(w, 0, 4, 2, file);
    EXPECT_EQ(Values<double>(w), (std::vector<double>{0.25, 10}));
  }
}

TEST(ChannelFiles, ShortFilesMissingFilesAndFactorOne) {
  TempFolder dir;
  const std::string file = dir.File("short");
  ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::uint16_t>(2, {1, 2, 3, 4, 5}), false));

  Kanal_Werte_Ptr w = Window(2, 4, 0);
  EXPECT_EQ(ReadChannelFile(w, 0, 8, 2, file), 2);  // only whole groups: (1,2), (3,4)
  EXPECT_EQ(Values<std::uint16_t>(w), (std::vector<std::uint16_t>{1, 3, 0, 0}));

  // Count 4 by factor 2 asks for two reduced values, yet all four elements must be zero: the
  // clearing follows Count and not the reduced number.
  w = Window(2, 4, 0);
  EXPECT_EQ(ReadChannelFile(w, 9, 4, 2, file), 0);  // beyond the end
  EXPECT_EQ(Values<std::uint16_t>(w), (std::vector<std::uint16_t>{0, 0, 0, 0}));

  w = Window(2, 4, 0);
  EXPECT_EQ(ReadChannelFile(w, 0, 4, 2, dir.File("missing")), 0);
  EXPECT_EQ(Values<std::uint16_t>(w), (std::vector<std::uint16_t>{0, 0, 0, 0}));

  // The window starts at the fourth of five values, so two are read and the third element is
  // padded with zero.
  w = Window(2, 3, 0);  // factor 0 counts as 1: as many values as the buffer holds
  EXPECT_EQ(ReadChannelFile(w, 3, 3, 0, file), 2);
  EXPECT_EQ(Values<std::uint16_t>(w), (std::vector<std::uint16_t>{4, 5, 0}));
  w = Window(2, 3, 0);  // the rest is zeroed only as far as Count asks for values
  EXPECT_EQ(ReadChannelFile(w, 3, 2, 1, file), 2);
  // 0xABAB is the window's fill byte twice, which proves that the element behind Count was not
  // written.
  EXPECT_EQ(Values<std::uint16_t>(w)[2], 0xABAB);
}

// The request is refused as a whole: no values are delivered up to the limit, and the buffer is
// cleared so that no junk passes for data.
TEST(ChannelFiles, ABufferTooSmallForTheReducedValuesIsAnErrorNotAnOverflow) {
  TempFolder dir;
  const std::string file = dir.File("f");
  ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::uint16_t>(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), false));
  Kanal_Werte_Ptr w = Window(2, 3, 0);
  EXPECT_EQ(ReadChannelFile(w, 0, 10, 2, file), 0);  // 5 reduced values asked, room for 3
  EXPECT_EQ(Values<std::uint16_t>(w), (std::vector<std::uint16_t>{0, 0, 0}));
}

// Single-byte elements have no reduction of their own: mode 3 reports NullReduce, mode 0 reports
// SummenReduce. The call still returns the three groups it went through, with zeros as their
// values. A message for each group instead of each call would leave surplus ones for the check at
// the end.
TEST(ChannelFiles, ByteBuffersMeetTheProgrammingErrorOncePerCall) {
  TempFolder dir;
  const std::string file = dir.File("bytes");
  ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::uint8_t>(1, {1, 2, 3, 4, 5, 6}), false));
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  ui.ExpectMessage("Programming error NullReduce").ExpectMessage("Programming error SummenReduce");
  Kanal_Werte_Ptr w = Window(1, 3, 3);
  EXPECT_EQ(ReadChannelFile(w, 0, 6, 2, file), 3);
  EXPECT_EQ(Values<std::uint8_t>(w), (std::vector<std::uint8_t>{0, 0, 0}));
  w = Window(1, 3, 0);
  ReadChannelFile(w, 0, 6, 2, file);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST(ChannelFiles, AppendAndReplace) {
  TempFolder dir;
  const std::string file = dir.File("w");
  ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::uint16_t>(2, {1, 2}), false));
  ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::uint16_t>(2, {3}), true));
  // The explicit length 6 is needed because the expected bytes contain zeros, at which a plain
  // literal would end. The low byte of each value comes first.
  EXPECT_EQ(ReadBytes(file), std::string("\x01\x00\x02\x00\x03\x00", 6));

  ::chmod(file.c_str(), 0444);  // read-only: replaced all the same
  ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::uint16_t>(2, {9}), false));
  EXPECT_EQ(ReadBytes(file), std::string("\x09\x00", 2));

  // The three steps open, read and close used singly. A window of four elements on a file of one
  // value returns 1, and the handle is closed before it is used for the next open.
  TChannelFile f;
  ASSERT_TRUE(OpenChannelFileForRead(file, f));
  Kanal_Werte_Ptr w = Window(2, 4);
  EXPECT_EQ(ReadChannelBuffer(f, w), 1);
  EXPECT_TRUE(CloseChannelFile(f));
  EXPECT_FALSE(OpenChannelFileForRead(dir.Path(), f));  // a folder is no channel file
}

TEST(ChannelFiles, WindowsStartAtTheirValueInEveryElementSize) {
  // Value i of a file starts at byte i x |ElementSize|; a window from value 3
  // of the values 1 .. 8 gives 4, 5 (factor 1) or the group 4, 5 reduced.
  TempFolder dir;
  // With factor 2 the groups are (4,5) and (6,7): the maximum gives 5 and 7, the minimum or the
  // first value gives 4 and 6. Rows of one element size share a file name, and each row writes the
  // file anew.
  struct Case { int elementSize; std::int32_t factor, mode; double first, second; } cases[] = {
      {2, 1, 0, 4, 5},  {-2, 1, 0, 4, 5}, {4, 1, 0, 4, 5}, {-4, 1, 0, 4, 5}, {8, 1, 0, 4, 5},
      {-8, 1, 0, 4, 5}, {4, 2, 2, 5, 7},  {-4, 2, 1, 4, 6}, {8, 2, 3, 4, 6},  {-8, 2, 2, 5, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.elementSize) + " factor " + std::to_string(c.factor));
    const std::string file = dir.File("w" + std::to_string(c.elementSize));
    Kanal_Werte_Ptr all;
    KP_Alloc(all, 8, c.elementSize);
    for (int i = 0; i < 8; ++i) {
      const double v = i + 1;
      unsigned char* p = all.Buffer.data() + i * std::abs(c.elementSize);
      // Sizes 2 and -2 can share a branch because 1 to 8 have the same bits signed and unsigned.
      // Sizes 4 and 8 cannot: the positive size stores floating point, the negative one an
      // integer.
      switch (c.elementSize) {
        case 2: case -2: { std::int16_t x = static_cast<std::int16_t>(v); std::memcpy(p, &x, 2); break; }
        case 4: { float x = static_cast<float>(v); std::memcpy(p, &x, 4); break; }
        case -4: { std::int32_t x = static_cast<std::int32_t>(v); std::memcpy(p, &x, 4); break; }
        case 8: { std::memcpy(p, &v, 8); break; }
        default: { std::int64_t x = static_cast<std::int64_t>(v); std::memcpy(p, &x, 8); break; }
      }
    }
    ASSERT_TRUE(WriteBufferToFile(file, all, false));
    Kanal_Werte_Ptr w = Window(c.elementSize, 2, c.mode);
    EXPECT_EQ(ReadChannelFile(w, 3, 2 * c.factor, c.factor, file), 2);
    // Reads an element back in the type it was stored in and widens it to double, which is exact
    // for these small numbers, so one comparison serves each type.
    auto value = [&](int i) -> double {
      const unsigned char* p = w.Buffer.data() + i * std::abs(c.elementSize);
      switch (c.elementSize) {
        case 2: case -2: { std::int16_t x; std::memcpy(&x, p, 2); return x; }
        case 4: { float x; std::memcpy(&x, p, 4); return x; }
        case -4: { std::int32_t x; std::memcpy(&x, p, 4); return x; }
        case 8: { double x; std::memcpy(&x, p, 8); return x; }
        default: { std::int64_t x; std::memcpy(&x, p, 8); return static_cast<double>(x); }
      }
    };
    EXPECT_EQ(value(0), c.first);
    EXPECT_EQ(value(1), c.second);
  }
}

TEST(ChannelFiles, ABufferOneReducedValueShortIsRefusedAndOneThatFitsIsFilled) {
  TempFolder dir;
  const std::string file = dir.File("f");
  ASSERT_TRUE(WriteBufferToFile(file, Buffer<std::uint16_t>(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), false));
  // Ten values by 2 are five reduced values.
  Kanal_Werte_Ptr shortBy1 = Window(2, 4, 3);
  // The vector grows but the buffer's element count stays 4. The read must be refused by that
  // count, and the clearing must stop there too, leaving 0xCDCD in the added element.
  shortBy1.Buffer.resize(shortBy1.Buffer.size() + 2, 0xCD);  // room behind the buffer's own end
  EXPECT_EQ(ReadChannelFile(shortBy1, 0, 10, 2, file), 0);
  EXPECT_EQ(Values<std::uint16_t>(shortBy1), (std::vector<std::uint16_t>{0, 0, 0, 0, 0xCDCD}));
  Kanal_Werte_Ptr exact = Window(2, 5, 3);
  EXPECT_EQ(ReadChannelFile(exact, 0, 10, 2, file), 5);
  EXPECT_EQ(Values<std::uint16_t>(exact), (std::vector<std::uint16_t>{1, 3, 5, 7, 9}));
}

}  // namespace ChannelFilesTestFile
