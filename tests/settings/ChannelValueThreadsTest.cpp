// A channel's value is written by a read thread while the GUI thread reads
// it (raw value, filtered digits, physical value): no torn or racing access.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tests/settings/SampleSetting.h"

namespace ChannelValueThreadsTestFile {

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

// The settings text writer and reader use the value cell on the GUI thread
// while a read thread stores into it: both access it atomically, as the
// channel object does (a race here shows under ThreadSanitizer).
TEST(ChannelValueThreads, TheSettingsTextWriterReadsTheValueCellAtomically) {
  TSetting setting = SampleSetting();
  ASSERT_GT(setting.ChannelSetting->Count(), 0);
  T_Channel& ch = *setting.ChannelSetting->GetObject(0);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> stored{0};
  std::thread readThread([&] {
    for (std::uint32_t i = 0; !stop; ++i) {
      ch.SetValue((i % 2) ? 0x12345678u : 0x9ABCDEF0u);
      ++stored;
    }
  });
  while (stored == 0) std::this_thread::yield();
  for (int i = 0; i < 50; ++i) {
    std::string text;
    WriteSettingText(setting, text);
    TSetting back;
    ReadSettingText(text, back);
    const std::uint32_t v = back.ChannelSetting->GetObject(0)->Value();
    EXPECT_TRUE(v == 0x12345678u || v == 0x9ABCDEF0u) << std::hex << v;
  }
  stop = true;
  readThread.join();
}

TEST(ChannelValueThreads, TheSettingsTextReaderStoresIntoTheValueCellAtomically) {
  TSetting setting = SampleSetting();
  T_Channel& ch = *setting.ChannelSetting->GetObject(0);
  ch.SetValue(0x0BADF00Du);
  std::string text;
  WriteSettingText(setting, text);
  ch.SetValue(0);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> seen{0};
  std::thread display([&] {
    while (!stop) {
      const std::uint32_t v = ch.Value();
      EXPECT_TRUE(v == 0u || v == 0x0BADF00Du) << std::hex << v;
      ++seen;
    }
  });
  while (seen == 0) std::this_thread::yield();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(ReadSettingText(text, setting));
  stop = true;
  display.join();
  EXPECT_EQ(ch.Value(), 0x0BADF00Du) << "the channel object kept its cell";
  EXPECT_GT(seen.load(), 0u);
}

}  // namespace ChannelValueThreadsTestFile
