// The CAN stream (compression kind 7): records encoded by the simulated
// logger, the stores' files, the rate choice, the sample-and-hold grid,
// signal extraction, internal and statistic channels and the report.
#include <cmath>

#include "frame/ParamHandler.h"
#include "recorded/StreamMemClass.h"
#include "settings/Interface.h"
#include "tests/recorded/DecoderFixture.h"
#include "tests/settings/LogCapture.h"

namespace StreamTestFile {


using Bytes = std::vector<std::uint8_t>;
using loggersim::StreamFrame;

using dec::ReadAll;

std::vector<std::string> LinesWith(const LogCapture& log, const std::string& part) {
  std::vector<std::string> hits;
  for (const std::string& line : log.Lines())
    if (line.find(part) != std::string::npos) hits.push_back(line);
  return hits;
}

using dec::ProgramSettings;

dec::ChannelDef CanCh(int id, int start, int bits, int resolution, bool bigEndian = false, int bus = 0,
                       bool extended = false) {
  dec::ChannelDef c;
  c.typ = ChTypCanIn;
  c.divider = 1;
  c.resolution = resolution;
  c.canBits = bits;
  c.p1 = id;
  c.p2 = start | (bigEndian ? 0x8000 : 0);
  c.p3 = bus;
  c.mode = extended ? 0x800 : 0;
  return c;
}

dec::ChannelDef Internal(int resolution) {
  dec::ChannelDef c;
  c.typ = ChTypAnalog;
  c.resolution = resolution;
  return c;
}

// 0x200 on bus 0 (a little-endian 16-bit signal and a 24-bit Motorola one),
// 0x18FF0001 on bus 1 (8 bits from bit 8), 0x300 never sent, and the
// internal channels 5 and 6 in one internal record.
dec::LayoutSpec StreamLayout() {
  dec::LayoutSpec l;
  l.kind = 7;
  l.rate = 100;
  l.channels = {CanCh(0x200, 0, 16, 16), CanCh(0x200, 23, 24, 24, true), CanCh(0x18FF0001, 8, 8, 8, false, 1, true),
                CanCh(0x300, 0, 8, 8), Internal(16), Internal(8)};
  return l;
}

StreamFrame Frame(std::int64_t tick, int bus, std::uint32_t id, std::uint64_t data, bool extended = false) {
  StreamFrame f;
  f.Tick = tick;
  f.Bus = bus;
  f.Id = id;
  f.Data = data;
  f.Extended = extended;
  return f;
}

std::uint64_t Frame200(int k) { return static_cast<std::uint64_t>(k) | 0x10u << 8 | 0xA0ull << 16 | 0xB0ull << 24 | static_cast<std::uint64_t>(k) << 32; }

loggersim::EncodeOptions StreamFrames() {
  loggersim::EncodeOptions o;
  o.StreamTimeNs = 1000;
  o.PaddingRecords = 3;
  o.Frames = {Frame(10000, 0, 0x200, Frame200(1)),
              Frame(10000, -1, 4, 0x0000005600001234ull),
              Frame(20000, 0, 0x200, Frame200(2)),
              Frame(20000, 1, 0x18FF0001, 0x1100, true),
              Frame(20000, -1, 4, 0x0000009A00005678ull),
              Frame(30000, 0, 0x200, Frame200(3)),
              Frame(40000, 1, 0x18FF0001, 0x2200, true),
              Frame(70000, 0, 0x200, Frame200(7)),
              Frame(65000, 0, 0x200, Frame200(6)),
              Frame(80000, 0, 0x200, Frame200(8))};
  return o;
}

class StreamRecording {
 public:
  StreamRecording(const dec::LayoutSpec& layout, const loggersim::EncodeOptions& options) {
    TSetting s = dec::BuildSetting(layout);
    AddInterface(s.InterfaceSetting, 1);
    // Internal channels sit in the second group of the record: bytes 0 and 4.
    s.ChannelSetting->GetObject(4)->Data.User.PosInRARecord = 8;
    s.ChannelSetting->GetObject(5)->Data.User.PosInRARecord = 12;
    // The logger's own channels carry the internal mark in their sub-type.
    s.ChannelSetting->GetObject(4)->Data.Status.SubTyp |= 0x80;
    s.ChannelSetting->GetObject(5)->Data.Status.SubTyp |= 0x80;
    store.Load(dec::SettingText(s));
    memory = loggersim::EncodeMemory(store, [](int, std::int64_t) { return 0; }, options);
    loggersim::ApplyMemoryFields(store, memory);
    logger = std::make_unique<TBasicLogger>(nullptr, layout.address, false);
    logger->Setting = s;
    TLoggerMemory& m = logger->Setting.LoggerSetting.Memory;
    m.AktBank = memory.AktBank;
    m.Pointer = memory.Pointer;
    m.BankSize = memory.BankSize;
    m.AnzBank = memory.AnzBank;
    for (std::size_t b = 0; b < memory.Files.size(); ++b) {
      std::ofstream out(folder.File("DATA01") + BankExtension(static_cast<int>(b)), std::ios::binary);
      out.write(reinterpret_cast<const char*>(memory.Files[b].data()), static_cast<std::streamsize>(memory.Files[b].size()));
    }
  }
  bool Decode(std::int64_t budget = 0) {
    TZerteiler z(logger.get(), folder.File("DATA01"), folder.File("MEAS"), &reporter, &clock);
    z.ReportFolder = folder.File("Protocol");
    if (budget > 0) z.MemoryBudget = budget;
    z.Init();
    const bool ok = z.Zerteilen();
    timeConstant = z.StreamTimeConstant;
    return ok;
  }
  Bytes Channel(int index) const {
    return ReadAll(folder.File("MEAS." + logger->Channels()->GetObject(index)->Data.User.Extension.str()));
  }
  T_Channel& Ch(int index) const { return *logger->Channels()->GetObject(index); }

  TempFolder folder;
  loggersim::SettingStore store;
  loggersim::EncodedMemory memory;
  std::unique_ptr<TBasicLogger> logger;
  dec::RecordingReporter reporter;
  TManualWaitClock clock;
  double timeConstant = 0;
};

Bytes Values16(std::initializer_list<int> ks) {
  Bytes b;
  for (int k : ks) {
    b.push_back(static_cast<std::uint8_t>(k));
    b.push_back(k == 0 ? 0 : 0x10);
  }
  return b;
}

Bytes Values24(std::initializer_list<int> ks) {
  Bytes b;
  for (int k : ks) {
    b.push_back(static_cast<std::uint8_t>(k));
    b.push_back(k == 0 ? 0 : 0xB0);
    b.push_back(k == 0 ? 0 : 0xA0);
  }
  return b;
}

TEST(StreamRecords, HeaderOverflowAndFramesAsTheEncoderWritesThem) {
  loggersim::EncodeOptions o;
  o.StreamTimeNs = 1000;
  o.Frames = {Frame(16777216 + 5, 0, 0x123, 0x0807060504030201ull)};
  dec::LayoutSpec l = StreamLayout();
  TSetting s = dec::BuildSetting(l);
  loggersim::SettingStore store;
  store.Load(dec::SettingText(s));
  const loggersim::EncodedMemory m = loggersim::EncodeMemory(store, [](int, std::int64_t) { return 0; }, o);
  const Bytes& b = m.Files.at(0);
  // Header: version 1, time constant 1000 ns in 4 bytes, D bits 29 and 30.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 12), (Bytes{1, 0, 0, 4, 0, 0, 0, 0x60, 0xE8, 0x03, 0, 0}));
  // One wrap of the 24-bit time: bus bits 0, D = 0x5FFFFFFF.
  EXPECT_EQ(Bytes(b.begin() + 16, b.begin() + 24), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x5F}));
  // The frame: stamp 5, bus 0 + 1 with 8 bytes, identifier 0x123, data.
  EXPECT_EQ(Bytes(b.begin() + 32, b.begin() + 48),
            (Bytes{5, 0, 0, 0x18, 0x23, 0x01, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(m.Pointer, 512);
}

TEST(StreamDecoding, StoresGridChannelsAndReport) {
  LogCapture log;
  StreamRecording r(StreamLayout(), StreamFrames());
  ASSERT_TRUE(r.Decode());
  EXPECT_TRUE(r.reporter.messages.empty());
  EXPECT_DOUBLE_EQ(r.timeConstant, 0.000001);
  // 0x200 held at 100 Hz: indexes 1 2 3, hold 3 3, the backwards frame 6,
  // which then is held into 7, and 8.
  EXPECT_EQ(r.Channel(0), Values16({0, 1, 2, 3, 3, 3, 6, 6, 8}));
  // The Motorola signal keeps its byte order (start bit 23 read from 16).
  EXPECT_EQ(r.Channel(1), Values24({0, 1, 2, 3, 3, 3, 6, 6, 8}));
  // 0x18FF0001 on bus 1 at 50 Hz.
  EXPECT_EQ(r.Channel(2), (Bytes{0, 0x11, 0x22}));
  EXPECT_FALSE(std::filesystem::exists(r.folder.File("MEAS." + r.Ch(3).Data.User.Extension.str())));
  // Internal channel 5 (bytes 0, 1) and 6 (byte 4) at 100 Hz.
  EXPECT_EQ(r.Channel(4), (Bytes{0, 0, 0x34, 0x12, 0x78, 0x56}));
  EXPECT_EQ(r.Channel(5), (Bytes{0, 0x56, 0x9A}));
  // Rates chosen per identifier, in the logger's channels too.
  EXPECT_FLOAT_EQ(r.Ch(0).Data.Status.Sampling, 100.0f);
  EXPECT_FLOAT_EQ(r.Ch(2).Data.Status.Sampling, 50.0f);
  // Channels without data are switched off, the others on.
  EXPECT_TRUE(r.Ch(0).SwitchedOn());
  EXPECT_TRUE(r.Ch(4).SwitchedOn());
  EXPECT_TRUE(r.Ch(5).SwitchedOn());
  EXPECT_FALSE(r.Ch(3).SwitchedOn());
  // The statistic channels are there but off.
  ASSERT_EQ(r.logger->Channels()->Count(), 8);
  EXPECT_EQ(r.Ch(6).Data.Name.Name.str(), "T_Ch_1");
  EXPECT_FALSE(r.Ch(6).SwitchedOn());
  // The store's files: stamps, the frames as received (.rec) and the
  // filled grid (.CAN).
  const Bytes tme = ReadAll(r.folder.File("0x200.TME"));
  ASSERT_EQ(tme.size(), 6u * 8);
  EXPECT_EQ(Bytes(tme.begin() + 32, tme.begin() + 40), (Bytes{0xE8, 0xFD, 0, 0, 0, 0, 0, 0}));  // 65000
  EXPECT_EQ(ReadAll(r.folder.File("0x200.rec")).size(), 6u * 8);
  const Bytes grid = ReadAll(r.folder.File("0x200.CAN"));
  ASSERT_EQ(grid.size(), 9u * 8);
  EXPECT_EQ(grid[7 * 8], 6);
  EXPECT_EQ(ReadAll(r.folder.File("0x18FF0001.CAN")).size(), 3u * 8);
  EXPECT_EQ(ReadAll(r.folder.File("Ch_5.TME")).size(), 2u * 8);
  EXPECT_EQ(LinesWith(log, "Timestamp jumped backwards. Previous stamp: 70000 current stamp: 65000").size(), 1u);
  // The report.
  const Bytes text = ReadAll(r.folder.File("Protocol/StreamReport.txt"));
  const std::string expected =
      "Number of identifiers found: 3\r\n"
      "List of base identifiers in order of occurrance\r\n"
      "==============================================\r\n"
      "0x200CAN port: 1\r\n"
      "Determined sampling rate: 100\r\n"
      "Time spectrum in stream:\r\n"
      "Low     |3.125   |6.25    |12.5    |25      |50      |100     |200     |400     |800     |1600    |3200    |High\r\n"
      "0       |0       |0       |0       |1       |1       |3       |0       |0       |0       |0       |0       |0\r\n"
      "Internal channel(s): 5 Ch5, Ch6\r\n"
      "Determined sampling rate: 100\r\n"
      "Time spectrum in stream:\r\n"
      "0       |0       |0       |0       |0       |0       |2       |0       |0       |0       |0       |0       |0\r\n"
      "List of extended identifiers in order of occurrance\r\n"
      "==============================================\r\n"
      "0x18FF0001CAN port: 2\r\n"
      "Determined sampling rate: 50\r\n"
      "Time spectrum in stream:\r\n"
      "0       |0       |0       |0       |0       |2       |0       |0       |0       |0       |0       |0       |0\r\n";
  EXPECT_EQ(std::string(text.begin(), text.end()), expected);
}

TEST(StreamDecoding, RateChoiceTakesTheSlowerOfTwoEqualCounts) {
  // 60 intervals of 10 ms, then 60 of 20 ms.
  loggersim::EncodeOptions o;
  o.StreamTimeNs = 1000;
  std::int64_t t = 0;
  for (int k = 0; k < 60; ++k) o.Frames.push_back(Frame(t += 10000, 0, 0x200, Frame200(1)));
  for (int k = 0; k < 60; ++k) o.Frames.push_back(Frame(t += 20000, 0, 0x200, Frame200(1)));
  StreamRecording r(StreamLayout(), o);
  ASSERT_TRUE(r.Decode());
  EXPECT_FLOAT_EQ(r.Ch(0).Data.Status.Sampling, 50.0f);
}

TEST(StreamDecoding, StatisticChannelsOnThe12800HzGridAndNoPairForBusTwo) {
  ProgramSettings settings;
  SetCreateStatisticChannels(true);
  StreamRecording r(StreamLayout(), StreamFrames());
  ASSERT_TRUE(r.Decode());
  ASSERT_EQ(r.logger->Channels()->Count(), 8);
  EXPECT_TRUE(r.Ch(6).SwitchedOn());
  EXPECT_TRUE(r.Ch(7).SwitchedOn());
  EXPECT_FLOAT_EQ(r.Ch(6).Data.Calc.Calibration.M1, 0.000001f);
  // Bus-0 frames of 0x200 at round(stamp x 0.0128); the frames of bus 1
  // have no pair (one CAN interface) and are left out.
  const Bytes t = r.Channel(6), id = r.Channel(7);
  ASSERT_EQ(t.size(), 1025u * 4);
  ASSERT_EQ(id.size(), 1025u * 4);
  auto at = [](const Bytes& b, int i) {
    return static_cast<std::uint32_t>(b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16 | b[4 * i + 3] << 24);
  };
  const std::pair<int, std::uint32_t> samples[] = {{128, 10000}, {256, 20000}, {384, 30000},
                                                   {832, 65000}, {896, 70000}, {1024, 80000}};
  std::uint32_t sum = 0;
  for (const auto& [index, stamp] : samples) {
    EXPECT_EQ(at(t, index), stamp) << index;
    EXPECT_EQ(at(id, index), 0x200u) << index;
  }
  for (int i = 0; i < 1025; ++i) sum += at(id, i) != 0 ? 1 : 0;
  EXPECT_EQ(sum, 6u);
}

struct HeaderCase {
  const char* name;
  Bytes header;
  const char* message;
};

TEST(StreamDecoding, BadFirstRecordsEndTheKindWithOneMessage) {
  const HeaderCase cases[] = {
      {"ByteSevenIs20", {1, 0, 0, 4, 0, 0, 0, 0x20, 0xE8, 3, 0, 0, 0, 0, 0, 0}, "Invalid first record in stream recording!"},
      {"Version254", {254, 0, 0, 4, 0, 0, 0, 0x60, 0xE8, 3, 0, 0, 0, 0, 0, 0}, "Unsupported stream version found: 254"},
      {"ZeroTimeConstant", {1, 0, 0, 4, 0, 0, 0, 0x60, 0, 0, 0, 0, 0, 0, 0, 0}, "Invalid first record in stream recording!"},
  };
  for (const HeaderCase& c : cases) {
    LogCapture log;
    StreamRecording r(StreamLayout(), StreamFrames());
    Bytes bank = r.memory.Files[0];
    std::copy(c.header.begin(), c.header.end(), bank.begin());
    std::ofstream(r.folder.File("DATA01.000"), std::ios::binary).write(reinterpret_cast<const char*>(bank.data()),
                                                                        static_cast<std::streamsize>(bank.size()));
    EXPECT_FALSE(r.Decode()) << c.name;
    ASSERT_EQ(r.reporter.messages.size(), 1u) << c.name;
    EXPECT_EQ(r.reporter.messages[0], c.message);
    EXPECT_EQ(LinesWith(log, std::string("Decompress-error: ") + c.message).size(), 1u) << c.name;
  }
}

TEST(StreamHeader, TimeConstantOfTwoBytes) {
  // 01 00 00 02 00 00 00 60 E8 03: version 1, 1000 ns.
  StreamRecording r(StreamLayout(), StreamFrames());
  Bytes bank = r.memory.Files[0];
  const Bytes header = {1, 0, 0, 2, 0, 0, 0, 0x60, 0xE8, 0x03, 0xFF, 0xFF, 0, 0, 0, 0};
  std::copy(header.begin(), header.end(), bank.begin());
  std::ofstream(r.folder.File("DATA01.000"), std::ios::binary).write(reinterpret_cast<const char*>(bank.data()),
                                                                      static_cast<std::streamsize>(bank.size()));
  ASSERT_TRUE(r.Decode());
  EXPECT_DOUBLE_EQ(r.timeConstant, 0.000001);
}

// One identifier every 10 ms with one gap of 30 ms: the store's files and
// the channel where the store's buffers and the grid's chunks end.
struct StoreCase {
  const char* name;
  int frames;
  std::int64_t budget;  // 0: the default; 4800 gives grid chunks of 100 entries
  int gapAt;            // the frame after the gap
};

TEST(StreamDecoding, StoreAndGridFilesAtTheirBufferBoundaries) {
  // A store holds 65536 frames before it writes its files; the grid is
  // written in chunks of budget / 6 bytes.
  const StoreCase cases[] = {
      {"BelowTheStoreRoom", 65535, 0, 1000},
      {"FillsTheStoreRoom", 65536, 0, 1000},
      {"OneBeyondTheStoreRoom", 65537, 0, 65536},
      {"TwoStoreRoomsHeldAcrossAChunk", 131073, 4800, 99},
      {"InMemoryHeldAcrossAChunk", 250, 4800, 99},
      {"InMemoryGapAtAChunkEnd", 250, 4800, 98},
  };
  dec::LayoutSpec layout = StreamLayout();
  layout.bankSize = 0x10000;
  for (const StoreCase& c : cases) {
    loggersim::EncodeOptions o;
    o.StreamTimeNs = 1000;
    Bytes tme, rec;
    auto le = [](Bytes& b, std::uint64_t v) {
      for (int k = 0; k < 8; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    std::vector<std::uint64_t> grid;
    for (int j = 0; j < c.frames; ++j) {
      const std::int64_t tick = 10000 * (j + 1) + (j >= c.gapAt ? 20000 : 0);
      const std::uint64_t data = static_cast<std::uint64_t>((j * 7 + 1) & 0x7FFF) | static_cast<std::uint64_t>(j) << 32;
      o.Frames.push_back(Frame(tick, 0, 0x200, data));
      le(tme, static_cast<std::uint64_t>(tick));
      le(rec, data);
      // 100 Hz: the frame lands on index tick / 10000; the index before
      // the first frame stays 0, the gap holds the frame before it.
      const std::size_t index = static_cast<std::size_t>(tick / 10000);
      while (grid.size() < index) grid.push_back(grid.empty() ? 0 : grid.back());
      grid.push_back(data);
    }
    grid[0] = 0;
    Bytes can, channel;
    for (std::uint64_t v : grid) {
      le(can, v);
      channel.push_back(static_cast<std::uint8_t>(v));
      channel.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    StreamRecording r(layout, o);
    ASSERT_TRUE(r.Decode(c.budget)) << c.name;
    EXPECT_EQ(ReadAll(r.folder.File("0x200.TME")), tme) << c.name;
    EXPECT_EQ(ReadAll(r.folder.File("0x200.rec")), rec) << c.name;
    EXPECT_EQ(ReadAll(r.folder.File("0x200.CAN")), can) << c.name;
    EXPECT_FALSE(std::filesystem::exists(r.folder.File("0x200.CAN_"))) << c.name;
    EXPECT_EQ(r.Channel(0), channel) << c.name;
    // The same folder decoded again gives the same files.
    ASSERT_TRUE(r.Decode(c.budget)) << c.name;
    EXPECT_EQ(ReadAll(r.folder.File("0x200.TME")), tme) << c.name;
    EXPECT_EQ(ReadAll(r.folder.File("0x200.rec")), rec) << c.name;
    EXPECT_EQ(ReadAll(r.folder.File("0x200.CAN")), can) << c.name;
    EXPECT_EQ(r.Channel(0), channel) << c.name;
  }
}

// Signed signals of one identifier, cut out of a grid written in chunks of
// 100 frames into channel buffers of 400 bytes (budget 4800 shared by four
// CAN channels), so that buffers fill inside a chunk; frames of an
// identifier nobody asks for come in between, and a fill file of an
// earlier run lies in the folder.
TEST(StreamDecoding, SignedSignalsThroughFullChannelBuffers) {
  ProgramSettings settings;
  SetShowStreamStatistics(false);
  dec::LayoutSpec layout = StreamLayout();
  dec::ChannelDef a = CanCh(0x200, 4, 12, 16);   // bits 4..15, sign bit 11
  dec::ChannelDef b = CanCh(0x200, 16, 8, 16);   // bits 16..23, sign bit 7, stored in 2 bytes
  dec::ChannelDef c = CanCh(0x200, 31, 16, 24, true);  // Motorola bytes 3, 4; sign bit 15, stored in 3 bytes
  a.isSigned = b.isSigned = c.isSigned = true;
  layout.channels[0] = a;
  layout.channels[1] = b;
  layout.channels[2] = c;
  loggersim::EncodeOptions o;
  o.StreamTimeNs = 1000;
  Bytes ea, eb, ec;
  // Index 0 of the 100 Hz grid lies before the first frame: 0.
  ea = {0, 0};
  eb = {0, 0};
  ec = {0, 0, 0};
  const int frames = 400;
  for (int j = 0; j < frames; ++j) {
    const bool negative = j % 2 == 1;
    const std::uint64_t a12 = negative ? 0x800u + static_cast<unsigned>(j % 0x100) : static_cast<unsigned>(j % 0x100);
    const std::uint64_t b8 = negative ? 0x80u | (j & 0x7F) : (j & 0x7F);
    const std::uint64_t byte3 = negative ? 0x90 : 0x10, byte4 = static_cast<std::uint64_t>(j & 0xFF);
    const std::uint64_t data = a12 << 4 | b8 << 16 | byte3 << 24 | byte4 << 32;
    o.Frames.push_back(Frame(10000 * (j + 1), 0, 0x200, data));
    o.Frames.push_back(Frame(10000 * (j + 1) + 5000, 0, 0x555, ~std::uint64_t{0}));
    // 12 bits with bit 11 set fill bits 12..15.
    const std::uint64_t xa = negative ? a12 | 0xF000 : a12;
    ea.push_back(static_cast<std::uint8_t>(xa));
    ea.push_back(static_cast<std::uint8_t>(xa >> 8));
    // 8 bits with bit 7 set fill the second byte.
    eb.push_back(static_cast<std::uint8_t>(b8));
    eb.push_back(negative ? 0xFF : 0);
    // Motorola: byte 3 is the high byte; bit 7 of it fills the third byte.
    ec.push_back(static_cast<std::uint8_t>(byte4));
    ec.push_back(static_cast<std::uint8_t>(byte3));
    ec.push_back(negative ? 0xFF : 0);
  }
  StreamRecording r(layout, o);
  std::ofstream(r.folder.File("0x200.CAN_"), std::ios::binary) << "left over";
  ASSERT_TRUE(r.Decode(4800));
  EXPECT_EQ(r.Channel(0), ea);
  EXPECT_EQ(r.Channel(1), eb);
  EXPECT_EQ(r.Channel(2), ec);
  EXPECT_EQ(ReadAll(r.folder.File("0x200.CAN")).size(), (frames + 1u) * 8);
  EXPECT_FALSE(std::filesystem::exists(r.folder.File("0x200.CAN_")));
  EXPECT_FALSE(std::filesystem::exists(r.folder.File("0x555.TME")));
}

TEST(StreamStore, IntervalHistogramAndFiles) {
  struct Case {
    std::int64_t gapTicks;
    int counter;
  };
  // Stamps in ticks of 1 us: 10 ms -> 100 Hz, 0.3 ms -> 3333 Hz, 0.2 ms ->
  // 5000 Hz (clamped to 4800).
  for (const Case& c : {Case{10000, TStreamMemClass::F100}, Case{300, TStreamMemClass::F3200},
                        Case{200, TStreamMemClass::TooHigh}}) {
    TStreamMemClass s;
    s.SetCanTimeConst(0.000001);
    s.SetMemorySize(64);
    s.AddEntry(c.gapTicks, 1);
    s.AddEntry(2 * c.gapTicks, 2);
    s.AddEntry(2 * c.gapTicks, 3);  // same stamp: no interval
    EXPECT_EQ(s.FrequencyField[static_cast<std::size_t>(c.counter)], 2);
    int total = 0;
    for (int v : s.FrequencyField) total += v;
    EXPECT_EQ(total, 2);
    s.ReleaseMemory();
  }
  TempFolder folder;
  TStreamMemClass s;
  EXPECT_NO_THROW(s.WriteFiles());  // empty buffers: nothing
  s.SetCanTimeConst(0.000001);
  // No buffers yet: the standard size is taken first.
  s.AddEntry(5, 0x0102);
  EXPECT_EQ(s.SizeInByte, TStreamMemClass::kStandardSize);
  EXPECT_THROW(s.WriteFiles(), EZerteilerError);
  s.SetTimeStampFileName(folder.File("0x123"));
  // Four frames fill a 64-byte store (the one kept and three more): the
  // fifth writes the first four.
  s.SetMemorySize(64);
  for (int k = 1; k <= 4; ++k) s.AddEntry(10 * k, k);
  EXPECT_EQ(ReadAll(folder.File("0x123.TME")).size(), 4u * 8);
  s.WriteFiles();
  EXPECT_EQ(ReadAll(folder.File("0x123.CAN")).size(), 5u * 8);
}


// Every edge of the interval table, on both sides, through the store: two
// intervals of 1/f s each (stamps in ns, so that the rounded frequency is
// f again) land in the counter the table gives for f; below 1 Hz counts as
// 1, above 4800 Hz as 4800.
TEST(StreamStore, EveryEdgeOfTheIntervalTableOnBothSides) {
  using S = TStreamMemClass;
  struct Row {
    double f;
    int counter;
  } rows[] = {
      {0.4, S::TooLow},  {1, S::TooLow},     {2, S::F3_125},     {4, S::F3_125},   {5, S::F6_25},
      {8, S::F6_25},     {9, S::F12_5},      {17, S::F12_5},     {18, S::F25},     {36, S::F25},
      {37, S::F50},      {74, S::F50},       {75, S::F100},      {149, S::F100},   {150, S::F200},
      {299, S::F200},    {300, S::F400},     {599, S::F400},     {600, S::F800},   {1199, S::F800},
      {1200, S::F1600},  {2399, S::F1600},   {2400, S::F3200},   {4799, S::F3200}, {4800, S::TooHigh},
      {5000, S::TooHigh},
  };
  for (const Row& r : rows) {
    const auto gap = static_cast<std::int64_t>(std::llround(1e9 / r.f));
    TStreamMemClass s;
    s.SetCanTimeConst(1e-9);
    s.SetMemorySize(64);
    s.AddEntry(gap, 1);
    s.AddEntry(2 * gap, 2);
    EXPECT_EQ(s.FrequencyField[static_cast<std::size_t>(r.counter)], 2) << r.f << " Hz";
    if (r.f >= 1 && r.f <= 4800) {
      EXPECT_EQ(StreamFrequencyCounter(static_cast<int>(r.f)), r.counter) << r.f << " Hz";
    }
    s.ReleaseMemory();
  }
}

// Frames added without their intervals (the decoder's way) are counted
// before the store writes or drops them: the same histogram as AddEntry.
TEST(StreamStore, FramesCountedLaterGiveTheSameHistogram) {
  TempFolder folder;
  TStreamMemClass s;
  s.SetCanTimeConst(0.000001);
  s.SetTimeStampFileName(folder.File("0x7"));
  s.SetMemorySize(64);  // room for 4 frames: the fifth writes the first four
  // From stamp 0: 10 ms four times (100 Hz), 5 ms (200 Hz), the same stamp.
  for (std::int64_t stamp : {10000, 20000, 30000, 40000, 45000, 45000}) s.AddFrame(stamp, stamp);
  EXPECT_EQ(ReadAll(folder.File("0x7.TME")).size(), 4u * 8);
  s.CountIntervals();
  EXPECT_EQ(s.Anzahl, 6);
  EXPECT_EQ(s.LastStamp, 45000);
  EXPECT_FALSE(s.NoValueSaved);
  EXPECT_EQ(s.FrequencyField[TStreamMemClass::F100], 4);
  EXPECT_EQ(s.FrequencyField[TStreamMemClass::F200], 1);
  // Frames dropped unwritten are counted too; 20 ms is 50 Hz.
  s.AddFrame(65000, 0);
  s.ReleaseMemory();
  EXPECT_EQ(s.Anzahl, 7);
  EXPECT_EQ(s.FrequencyField[TStreamMemClass::F50], 1);
  int total = 0;
  for (int v : s.FrequencyField) total += v;
  EXPECT_EQ(total, 6);
}


}  // namespace StreamTestFile
