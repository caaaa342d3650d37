// A channel's value is written by a read thread while the GUI thread reads
// it (raw value, filtered digits, physical value): no torn or racing access.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"

TEST(ChannelValueThreads, ReaderSeesOnlyValuesTheWriterStored) {
  T_Channels channels;
  channels.SetLength(1);
  T_Channel& ch = *channels[0];
  ClearChannel(ch, 100);
  ch.Data.Status.Sampling = 100;  // filtered
  ch.Data.Status.Resolution = 32;
  ch.Data.Calc.Calibration = {1, 0, 0, 1};
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (std::uint32_t i = 0; i < 200000; ++i) ch.SetValue((i % 2) ? 0xFFFFFFFFu : 0u);
    done = true;
  });
  std::uint64_t reads = 0;
  while (!done) {
    const std::uint32_t v = ch.Value();
    EXPECT_TRUE(v == 0u || v == 0xFFFFFFFFu) << v;
    ch.FilteredDigits();
    GetChannelValue(&ch);
    ++reads;
  }
  writer.join();
  EXPECT_GT(reads, 0u);
}
