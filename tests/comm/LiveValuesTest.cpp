// Live values: the decoder on hand-made byte streams (records split across
// reads, garbage between them, big- and little-endian layouts, bad
// offsets), and single reads and streaming against the simulated logger.
#include <gtest/gtest.h>

#include <atomic>

#include "DataSourceFixture.h"
#include "SettingFixtures.h"
#include "comm/LinkHelpers.h"
#include "comm/BasicLogger.h"
#include "comm/LiveValueDecoder.h"

namespace LiveValuesTestFile {

using loggersim::Fault;
using loggersim::FaultKind;
using loggersim::LoggerSim;


std::string Record(std::uint8_t pos, std::vector<std::uint8_t> data) {
  data.resize(16, 0);
  std::string r(1, '\x02');
  r += static_cast<char>(pos);
  for (std::uint8_t b : data) r += static_cast<char>(b);
  r += '\x03';
  return r;
}

std::vector<std::uint32_t> Values(const TSetting& s) {
  std::vector<std::uint32_t> v;
  for (int i = 0; i < s.ChannelSetting->Count(); ++i) v.push_back(s.ChannelSetting->GetObject(i)->Value());
  return v;
}

TEST(LiveValueDecoder, ChannelSizesAndByteOrder) {
  // 12 bits (2 bytes), 1 bit (1 byte), 32 bits (4), 40 bits (4 bytes taken,
  // 5 occupied in the record), 8 bits.
  const std::vector<std::uint8_t> bytes{0x01, 0x23, 0x45, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x00, 0x99};
  TSetting big = setfix::LiveSetting(0x11, 2, 0, {12, 1, 32, 40, 8});
  TLiveValueDecoder d;
  ASSERT_TRUE(d.Fill(big, Record(0, bytes)));
  EXPECT_EQ(Values(big), (std::vector<std::uint32_t>{0x0123, 0x45, 0xA1B2C3D4, 0xE5F60718, 0x99}));

  TSetting little = setfix::LiveSetting(0x11, 4, 0, {12, 1, 32, 40, 8});
  ASSERT_TRUE(d.Fill(little, Record(0, bytes)));
  EXPECT_EQ(Values(little), (std::vector<std::uint32_t>{0x2301, 0x45, 0xD4C3B2A1, 0x1807F6E5, 0x99}));
  EXPECT_EQ(d.RecordsDecoded(), 2u);
}

TEST(LiveValueDecoder, RecordSplitAtEveryPointAndGarbageBetween) {
  std::vector<int> res(20, 16);
  const std::string stream = std::string("\xA5\x03\x02\x00", 4) + Record(0x10, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}) +
                             "junk" + Record(0x20, {0, 9, 0, 10});
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    TSetting s = setfix::LiveSetting(0x11, 2, 0, res);
    TLiveValueDecoder d;
    d.Fill(s, stream.substr(0, cut));
    d.Fill(s, stream.substr(cut));
    const auto v = Values(s);
    EXPECT_EQ(v[8], 1u) << cut;
    EXPECT_EQ(v[15], 8u) << cut;
    EXPECT_EQ(v[16], 9u) << cut;
    EXPECT_EQ(v[17], 10u) << cut;
    EXPECT_EQ(v[0], 0u) << cut;
    EXPECT_EQ(d.RecordsDecoded(), 2u) << cut;
    EXPECT_EQ(d.BytesSkipped(), 8u) << cut;
  }
}

TEST(LiveValueDecoder, PositionByteScaledForRecordNumbers) {
  std::vector<int> res(0x14 * 8 + 8, 16);  // channels up to offset 0x150
  // Kind 2: 0x13 is no multiple of 16, the record is rejected.
  TSetting offsets = setfix::LiveSetting(0x11, 2, 3, res);
  TLiveValueDecoder d;
  d.Fill(offsets, Record(0x13, {0x11, 0x22}));
  EXPECT_EQ(d.RecordsRejected(), 1u);
  for (std::uint32_t v : Values(offsets)) EXPECT_EQ(v, 0u);
  // Kind 4 with software 3: record 0x13 starts at offset 0x130.
  TSetting numbers = setfix::LiveSetting(0x11, 4, 3, res);
  d.Fill(numbers, Record(0x13, {0x11, 0x22}));
  EXPECT_EQ(Values(numbers)[0x130 / 2], 0x2211u);
  // Kind 4 with software 2: the byte is the offset itself.
  TSetting kind4old = setfix::LiveSetting(0x11, 4, 2, res);
  d.Fill(kind4old, Record(0x30, {0x11, 0x22}));
  EXPECT_EQ(Values(kind4old)[0x30 / 2], 0x2211u);
}

TEST(LiveValueDecoder, RecordBeginningInsideAChannelStartsAtTheNextOne) {
  // Channels of 3 bytes (24 bits): offsets 0, 3, ..., 15, 18. A record at 16
  // starts one byte into channel 5 (offset 15): the first channel found is
  // the one at 18, two bytes in.
  TSetting s = setfix::LiveSetting(0x11, 2, 0, {24, 24, 24, 24, 24, 24, 24, 24});
  TLiveValueDecoder d;
  d.Fill(s, Record(16, {0xEE, 0xEE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}));
  const auto v = Values(s);
  EXPECT_EQ(v[5], 0u);
  EXPECT_EQ(v[6], 0x010203u);
  EXPECT_EQ(v[7], 0x040506u);
}

TEST(LiveValueDecoder, NoticesTheTelemetryWindow) {
  std::vector<std::int64_t> notices;
  SetRaNoticeWindow([&](std::uint32_t msg, std::int64_t w, std::int64_t) {
    EXPECT_EQ(msg, kMsgRaNotice);
    notices.push_back(w);
  });
  TSetting s = setfix::LiveSetting(0x11, 2, 0, {16, 16});
  TLiveValueDecoder d;
  d.Fill(s, "xx" + Record(0, {1, 2}) + Record(0x40, {}));  // the second record holds no channel
  SetRaNoticeWindow({});
  EXPECT_EQ(notices, (std::vector<std::int64_t>{0, 1, 1, 1}));
}

TEST(LiveValueDecoder, LargeBlocksLoseNothing) {
  TSetting s = setfix::LiveSetting(0x11, 2, 0, {16});
  TLiveValueDecoder d;
  std::string stream;
  for (int i = 0; i < 5000; ++i) stream += Record(0, {static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)});
  d.Fill(s, stream);  // 95000 bytes: more than the ring holds at once
  EXPECT_EQ(d.RecordsDecoded(), 5000u);
  EXPECT_EQ(Values(s)[0], 4999u);
}

// ---- against the simulated logger ----

class LiveOnDevice : public ::testing::TestWithParam<dsfix::LinkKind> {
 protected:
  // Every channel's value as the simulator's signal gives it (constant over
  // samples here), cut to its resolution.
  static std::uint32_t Signal(int position) { return 0x01020304u * static_cast<std::uint32_t>(position + 1) + 0x5A; }
  void Start(int compression, int softwareNr, const std::vector<int>& resolutions) {
    setting = setfix::LiveSetting(0x11, compression, softwareNr, resolutions);
    sim.AddLogger(setfix::Text(setting)).SetSignal([](int position, std::uint64_t) { return Signal(position); });
    ds = dsfix::Connect(sim, GetParam());
    for (int i = 0; i < setting.ChannelSetting->Count(); ++i) setting.ChannelSetting->GetObject(i)->SetValue(0);
  }
  void ExpectSignalValues() {
    for (int i = 0; i < setting.ChannelSetting->Count(); ++i) {
      const int res = setting.ChannelSetting->GetObject(i)->Data.Status.Resolution;
      const std::uint32_t mask = res >= 32 ? 0xFFFFFFFFu : (1u << res) - 1u;
      EXPECT_EQ(setting.ChannelSetting->GetObject(i)->Value(), Signal(i) & mask) << i;
    }
  }
  dsfix::ProtocolDefaults defaults;
  LoggerSim sim;
  TSetting setting;
  std::unique_ptr<TLDataSourceComm> ds;
};

TEST_P(LiveOnDevice, SingleReadsWalkThroughTheRecords) {
  // 22 bytes: two records, no channel across their border.
  Start(2, 0, {16, 12, 1, 32, 8, 16, 24, 8, 16, 12, 16});
  std::string raw;
  ASSERT_TRUE(ds->ReadAktualValueString(0x11, raw));
  EXPECT_EQ(raw.size(), 17u);
  EXPECT_EQ(raw[0], 0);  // the first record of the default list
  ASSERT_TRUE(ds->ReadChannelValues(setting));  // record at 16
  ASSERT_TRUE(ds->ReadChannelValues(setting));  // record at 0
  ExpectSignalValues();
}

TEST_P(LiveOnDevice, StreamingLittleEndianRecordNumbersWithGarbage) {
  std::vector<int> res;
  for (int i = 0; i < 40; ++i) res.push_back(i % 4 == 0 ? 32 : (i % 4 == 1 ? 12 : (i % 4 == 2 ? 8 : 1)));
  Start(4, 3, res);
  sim.Logger(0).AddFault({FaultKind::LiveGarbage, "RA", 7, 5});
  ASSERT_TRUE(ds->StartAutoReadChannels(setting));
  const std::uint32_t t0 = GetMilliseconds();
  while (ds->LiveDecoder.RecordsDecoded() < 20 && MillisecondsSince(t0) < 10000) {
    bool got = false;
    ds->GetAutoReadResults(setting, got);
    if (!got) ShortDelay(5);
  }
  ds->StopAutoReadChannels(setting);
  EXPECT_GE(ds->LiveDecoder.RecordsDecoded(), 20u);
  EXPECT_EQ(ds->LiveDecoder.RecordsRejected(), 0u);
  EXPECT_GE(ds->LiveDecoder.BytesSkipped(), 5u * 7u);
  ExpectSignalValues();
  // After the stop the next command sees no value records.
  std::string name;
  ASSERT_TRUE(ds->ReadLoggerName(0x11, name));
  EXPECT_EQ(name, "Live");
}

TEST_P(LiveOnDevice, TheCallbackGetsTheRawBytes) {
  Start(2, 0, {16, 16});
  std::string bytes;
  ds->SetGetAutoReadResultCallBack([&](const std::string& s) { bytes += s; });
  ASSERT_TRUE(ds->StartAutoReadChannels(setting));
  const std::uint32_t t0 = GetMilliseconds();
  while (bytes.size() < 19 * 3 && MillisecondsSince(t0) < 5000) {
    bool got = false;
    ds->GetAutoReadResults(setting, got);
    ShortDelay(5);
  }
  ds->StopAutoReadChannels(setting);
  ASSERT_GE(bytes.size(), 19u * 3);
  EXPECT_EQ(bytes[0], '\x02');
  EXPECT_EQ(ds->LiveDecoder.RecordsDecoded(), 0u);  // nothing decoded
  EXPECT_EQ(setting.ChannelSetting->GetObject(0)->Value(), 0u);
}

TEST_P(LiveOnDevice, TransmitListSelectsTheRecords) {
  std::vector<int> res(24, 16);  // 48 bytes: records at 0, 16, 32
  Start(2, 0, res);
  TBasicLogger logger(ds.get(), 0x11, false);
  logger.Setting = setting;
  logger.Setting.PointerToLogger = &logger;
  logger.Setting.ChannelSetting->UpdateRaPositions();
  logger.ClearTransmitList();
  logger.AddChannelNrToTransmitList(20);  // offset 38: record 32
  ASSERT_TRUE(ds->SetTransmitList(logger.Setting, logger.TransmitList));
  const auto list = sim.Logger(0).TransmitList();
  EXPECT_EQ(std::set<std::uint8_t>(list.begin(), list.end()), std::set<std::uint8_t>{0x20});
  ASSERT_TRUE(ds->ReadChannelValues(logger.Setting));
  EXPECT_EQ(logger.Setting.ChannelSetting->GetObject(0)->Value(), 0u);
  EXPECT_EQ(logger.Setting.ChannelSetting->GetObject(19)->Value(), Signal(19) & 0xFFFF);
}

INSTANTIATE_TEST_SUITE_P(Links, LiveOnDevice, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);


}  // namespace LiveValuesTestFile
