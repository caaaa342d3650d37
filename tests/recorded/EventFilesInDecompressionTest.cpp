// The event files written at the end of a decompression, in the GUI thread
// and in the worker.
#include <thread>

#include "platform/UiService.h"
#include "tests/recorded/DecoderFixture.h"

namespace EventFilesInDecompressionTestFile {


using dec::ChannelDef;
using dec::LayoutSpec;
using dec::Recording;

// Channel 0 carries one lap entry (value 7) from sample 20 on.
std::uint64_t EventSignal(int position, std::int64_t sample) {
  if (position != 0) return dec::DefaultSignal(position, sample);
  // The entry is four consecutive samples: ID 511, low word 7, high word 0 (sample 22, from the
  // default case) and the complement of the ID, 65024, as check word.
  switch (sample) {
    case 20: return 511;
    case 21: return 7;
    case 23: return static_cast<std::uint16_t>(~511u);
    default: return 0;
  }
}

LayoutSpec EventLayout() {
  LayoutSpec l;
  l.kind = 4;
  l.rate = 100;
  ChannelDef c;
  c.resolution = 16;
  l.channels = {c, c};
  return l;
}

// The name EventTrg, set before the decoding, makes channel 0 the event channel. The last test
// decodes the same signal without this name and gets no event files.
std::unique_ptr<Recording> EventRecording() {
  loggersim::EncodeOptions o;
  o.Vectors = 200;
  auto r = std::make_unique<Recording>(EventLayout(), o, EventSignal);
  (*r->logger->Setting.ChannelSetting)[0]->Data.Name.Name = "EventTrg";
  r->WriteBanks();
  return r;
}

TEST(EventFilesInDecompression, LapFileWrittenFromTheEventChannel) {
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scopedUi(ui);
  auto r = EventRecording();
  ASSERT_TRUE(r->Decode());
  const std::string lap = ReadBytes(r->MeasName() + ".LAP");
  // Three 32-bit header numbers take 12 bytes and the single lap 4, so byte 12 is the low byte of
  // the lap value.
  ASSERT_EQ(lap.size(), 16u);
  EXPECT_EQ(lap[12], 7);
  EXPECT_TRUE(std::filesystem::exists(r->MeasName() + ".UDM"));
  EXPECT_TRUE(std::filesystem::exists(r->MeasName() + ".IST"));
}

TEST(EventFilesInDecompression, UnwritableTableInTheWorkerGivesOneReportAndNoBox) {
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scopedUi(ui);
  auto r = EventRecording();
  std::filesystem::create_directories(r->MeasName() + ".LAP");  // in the way of the table file
  std::vector<std::string> reports;
  TThreadReporter reporter([&reports](const std::string& text) { reports.push_back(text); });
  // The reporter's callback fills reports from the worker thread; the join must come before the
  // vector is read here.
  std::thread worker([&] { r->Decode(&reporter); });
  worker.join();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("MEAS.LAP"), std::string::npos);
  // A lap file that cannot be written does not stop the section file from being written.
  EXPECT_TRUE(std::filesystem::exists(r->MeasName() + ".SEC"));
}

TEST(EventFilesInDecompression, NoEventChannelNoEventFiles) {
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scopedUi(ui);
  loggersim::EncodeOptions o;
  o.Vectors = 200;
  Recording r(EventLayout(), o, EventSignal);
  r.WriteBanks();
  ASSERT_TRUE(r.Decode());
  // The entry is still in the samples, but without an event channel even the marker file, which
  // the first test gets without any marker entry, is not made.
  EXPECT_FALSE(std::filesystem::exists(r.MeasName() + ".LAP"));
  EXPECT_FALSE(std::filesystem::exists(r.MeasName() + ".UDM"));
}


}  // namespace EventFilesInDecompressionTestFile
