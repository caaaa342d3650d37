// The decompressor runners: the synchronous run from a setting file, the
// thread on bank files, the setting copies, the deletion of the raw files
// of a temporary download, and the rate adjuster's rules.
#include <filesystem>
#include <fstream>

#include "comm/MainWindowTexts.h"
#include "comm/ObjectIds.h"
#include "frame/ParamHandler.h"
#include "recorded/ZerteilerThread.h"
#include "settings/SettingTextWriter.h"
#include "settings/SettingsServices.h"
#include "tests/recorded/DecoderFixture.h"
#include "tests/recorded/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace ZerteilerThreadTestFile {

namespace fs = std::filesystem;

using dec::ChannelDef;
using dec::LayoutSpec;
using dec::Vectors;
using dec::Recording;

struct Posted {
  std::uint32_t msg;
  std::int64_t w, l;
  std::string text;
};

class RecordingServices : public TSettingsServices {
 public:
  void PostMainWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t LParam) override {
    std::lock_guard<std::mutex> l(lock);
    posted.push_back({Msg, WParam, LParam, {}});
  }
  std::int64_t SendMainWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t LParam) override {
    std::lock_guard<std::mutex> l(lock);
    sent.push_back({Msg, WParam, LParam, TakeMainWindowText(TMainWindowText::DecompressorText)});
    return 0;
  }
  std::mutex lock;
  std::vector<Posted> posted, sent;
};

class ServicesScope {
 public:
  RecordingServices services;

 private:
  stateguard::ScopedServices scope_{services};
};

// The program settings of a decompression run, and what the run leaves for
// the next one.
class IniScope {
 public:
  explicit IniScope(const std::string& localDownload) {
    if (!localDownload.empty()) settings_->IniFile->WriteString("COM", "LocalDownload", localDownload);
  }
  testsupport::TempHome home;

 private:
  recfix::DownloadRunState run_;
  stateguard::ScopedProgramSettings settings_{home.Path("prog/telvano.Ini")};
};

ChannelDef Ch(int divider, int resolution) {
  ChannelDef c;
  c.divider = divider;
  c.resolution = resolution;
  return c;
}

ChannelDef Can(int bits, int resolution, int divider = 1) {
  ChannelDef c = Ch(divider, resolution);
  c.typ = ChTypCanIn;
  c.canBits = bits;
  c.p1 = 0x100;
  return c;
}

LayoutSpec Layout(int kind, std::vector<ChannelDef> channels, int rate = 100) {
  LayoutSpec l;
  l.kind = kind;
  l.rate = rate;
  l.channels = std::move(channels);
  return l;
}

using dec::ReadAll;

// The encoded recording's setting as a setting file beside the banks.
std::string WriteSettingFile(Recording& r) {
  const std::string ldd = r.RawName() + ".LDD";
  std::ofstream(ldd, std::ios::binary) << loggersim::WithSumTrailer(r.store.PartText(0));
  return ldd;
}

// ---------------------------------------------------------------- rules

TEST(RoundCanResolutions, CanChannelsGetWholeSixteenBits) {
  struct Row {
    std::int32_t typ;
    int bits, resolution, expected;
  } rows[] = {
      {ChTypCanIn, 12, 8, 16},  {ChTypCanIn, 20, 8, 32},   {ChTypCanOut, 16, 8, 16}, {ChTypCanIn, 1, 32, 16},
      {ChTypCanIn, 33, 8, 48},  {ChTypCanIn, 0, 12, 12},   {ChTypAnalog, 12, 12, 12},
  };
  T_Channels c;
  c.SetLength(static_cast<int>(std::size(rows)));
  for (int i = 0; i < c.Count(); ++i) {
    c[i]->Data.Status.Typ = rows[i].typ;
    c[i]->Data.Params.P2 = (rows[i].bits << 8) | 0x7;  // start bit in the low byte
    c[i]->Data.Status.Resolution = rows[i].resolution;
  }
  RoundCanResolutions(c);
  for (int i = 0; i < c.Count(); ++i) EXPECT_EQ(c[i]->Data.Status.Resolution, rows[i].expected) << "row " << i;
}

TEST(DecompressorRates, EqualRatesChangeNothingAndPostNothing) {
  ServicesScope scope;
  // 300 channels of 16 bits at one rate: a vector of 600 bytes.
  Recording r(Layout(4, std::vector<ChannelDef>(300, Ch(1, 16))), Vectors(1));
  EXPECT_EQ(GetVectorSize(*r.logger), 600);
  FitVectorIntoSector(*r.logger);
  for (int i = 0; i < 300; ++i) EXPECT_EQ((*r.logger->Setting.ChannelSetting)[i]->Data.Status.Sampling, 100.0f);
  EXPECT_TRUE(scope.services.posted.empty());
  EXPECT_FALSE(DoubleSlowestRate(*r.logger));
}

TEST(DecompressorRates, TheSlowestRateDoublesUpToTheLoggerRateAndNamesTheChannel) {
  ServicesScope scope;
  // 100 Hz logger: channels at 100, 25 (slowest), 50, and one switched off at 10.
  ChannelDef off = Ch(10, 16);
  off.on = false;
  Recording r(Layout(4, {Ch(1, 16), Ch(4, 16), Ch(2, 16), off}), Vectors(8));
  T_Channels& c = *r.logger->Setting.ChannelSetting;
  ASSERT_TRUE(DoubleSlowestRate(*r.logger));
  EXPECT_EQ(c[1]->Data.Status.Sampling, 50.0f);
  EXPECT_EQ(c[3]->Data.Status.Sampling, 10.0f);
  ASSERT_EQ(scope.services.posted.size(), 1u);
  EXPECT_EQ(scope.services.posted[0].msg, 1046u);
  EXPECT_EQ(scope.services.posted[0].w, 6003);
  // Without a running collection the logger's channel has no id to give.
  EXPECT_EQ(scope.services.posted[0].l, 0);
  // 50 and 50 now: the first of the slowest doubles to 100, then all are equal.
  ASSERT_TRUE(DoubleSlowestRate(*r.logger));
  ASSERT_TRUE(DoubleSlowestRate(*r.logger));
  EXPECT_FALSE(DoubleSlowestRate(*r.logger));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c[i]->Data.Status.Sampling, 100.0f) << i;
}

TEST(DecompressorRates, AVectorLongerThanASectorIsFittedAndReported) {
  ServicesScope scope;
  // 400 channels of 16 bits, half of them at a quarter of the rate.
  std::vector<ChannelDef> ch(200, Ch(1, 16));
  ch.insert(ch.end(), 200, Ch(4, 16));
  Recording r(Layout(4, ch), Vectors(4));
  FitVectorIntoSector(*r.logger);
  ASSERT_FALSE(scope.services.posted.empty());
  EXPECT_EQ(scope.services.posted.back().w, 6004);
  EXPECT_EQ(scope.services.posted.front().w, 6003);
}

TEST(DecompressorRunningFlag, SetAndReadBack) {
  SetDecompressorRunning(true);
  EXPECT_TRUE(GetDecompressorRunning());
  SetDecompressorRunning(false);
  EXPECT_FALSE(GetDecompressorRunning());
}

TEST(TempDownload, LocalDownloadTempInAnyCase) {
  struct Row {
    const char* value;
    bool temp;
  } rows[] = {{"TEMP", true}, {"temp", true}, {"Temp", true}, {"NO", false}, {"", false}, {"TEMPX", false}};
  for (const Row& row : rows) {
    IniScope ini(row.value);
    EXPECT_EQ(IsTempDownload(), row.temp) << row.value;
  }
}

TEST(TempDownload, DeletesOnlyTheRawBase) {
  testsupport::TempHome home;
  for (const char* f : {"raw/DATA01.000", "raw/DATA01.001", "raw/DATA01.LDD", "raw/DATA011.000", "raw/OTHER.000",
                        "raw/DATA01"})
    testsupport::WriteFile(home.Path(f), "x");
  EXPECT_TRUE(DeleteTemporaryFiles(home.Path("raw/DATA01")));
  for (const char* f : {"raw/DATA01.000", "raw/DATA01.001", "raw/DATA01.LDD"}) EXPECT_FALSE(fs::exists(home.Path(f))) << f;
  for (const char* f : {"raw/DATA011.000", "raw/OTHER.000", "raw/DATA01"}) EXPECT_TRUE(fs::exists(home.Path(f))) << f;
  EXPECT_FALSE(DeleteTemporaryFiles(home.Path("raw/NONE")));
}

// ---------------------------------------------------------------- runs

struct RunCase {
  const char* name;
  int kind;
};

class DecompressRunTest : public ::testing::TestWithParam<RunCase> {};

LayoutSpec MixedLayout(int kind) {
  return Layout(kind, {Ch(1, 16), Ch(2, 8), Ch(4, 32), Can(12, 8, 2), Can(20, 8, 4)}, 100);
}

TEST_P(DecompressRunTest, SynchronousRunFromSettingFileWritesFilesAndSettingCopies) {
  IniScope ini("NO");
  Recording r(MixedLayout(GetParam().kind), Vectors(3000));
  r.WriteBanks();
  const std::string ldd = WriteSettingFile(r);
  TDownloadInfo info;
  TDecompressRun run;
  dec::RecordingReporter reporter;
  ASSERT_TRUE(DecompressFromSettingFile(ldd, r.RawName(), r.MeasName(), info, &run, &reporter, &r.clock));
  r.ExpectFilesAsEncoded();
  EXPECT_EQ(run.LapSourceFile, r.RawName() + ".LAP");
  EXPECT_EQ(run.SectionSourceFile, r.RawName() + ".SEC");
  EXPECT_FALSE(run.TempFilesDeleted);
  // The copy under the measurement's name has whole 16-bit CAN resolutions
  // for kinds above 3; the copy named as the setting file is written before.
  TSetting copy;
  const std::vector<std::uint8_t> bytes = ReadAll(r.MeasName() + ".LDD");
  ASSERT_TRUE(ReadSettingText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), copy));
  ASSERT_TRUE(copy.ChannelSetting);
  const bool rounded = GetParam().kind > 3;
  EXPECT_EQ((*copy.ChannelSetting)[3]->Data.Status.Resolution, rounded ? 16 : 8);
  EXPECT_EQ((*copy.ChannelSetting)[4]->Data.Status.Resolution, rounded ? 32 : 8);
  EXPECT_TRUE(fs::exists(ldd));
  EXPECT_TRUE(fs::exists(r.RawName() + ".000"));
}

TEST_P(DecompressRunTest, ThreadGivesTheSameFilesAsTheSynchronousRun) {
  IniScope ini("NO");
  Recording r(MixedLayout(GetParam().kind), Vectors(3000));
  r.WriteBanks();
  const std::string ldd = WriteSettingFile(r);
  TDownloadInfo info;
  TManualWaitClock threadClock;
  dec::RecordingReporter reporter(false);
  DownloadFormActive = false;
  const std::string meas = r.folder.File("thread/MEAS");
  ASSERT_TRUE(StartThreadedDecompression(ldd, r.RawName(), meas, info, &reporter, &threadClock));
  const TDecompressRun run = JoinDecompressorThread();
  EXPECT_FALSE(GetDecompressorRunning());
  EXPECT_TRUE(DecompressorSucceeded);
  EXPECT_EQ(run.LapSourceFile, r.RawName() + ".LAP");
  ASSERT_TRUE(DecompressFromSettingFile(ldd, r.RawName(), r.MeasName(), info, nullptr, &reporter, &r.clock));
  int compared = 0;
  for (const auto& [position, ext] : r.memory.Extensions) {
    if (!r.memory.Expected.count(position)) continue;
    EXPECT_EQ(ReadAll(meas + "." + ext), ReadAll(r.MeasName() + "." + ext)) << ext;
    EXPECT_EQ(ReadAll(meas + "." + ext), r.memory.Expected.at(position)) << ext;
    ++compared;
  }
  EXPECT_GT(compared, 0);
  EXPECT_TRUE(fs::exists(r.folder.File("thread/DATA01.LDD")));
  EXPECT_TRUE(reporter.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DecompressRunTest,
                         ::testing::Values(RunCase{"Kind2", 2}, RunCase{"Kind4", 4}, RunCase{"Kind5", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecompressRun, NoRawDataIsAFailureWithAMessage) {
  IniScope ini("NO");
  Recording r(MixedLayout(4), Vectors(10));
  TDownloadInfo info;
  dec::RecordingReporter reporter;
  EXPECT_FALSE(DecompressLoggerData(*r.logger, r.RawName(), r.MeasName(), info, nullptr, &reporter, &r.clock));
  ASSERT_EQ(reporter.messages.size(), 1u);
}

TEST(DecompressRun, ABaseFileWithoutBankExtensionStillRuns) {
  IniScope ini("NO");
  Recording r(MixedLayout(4), Vectors(200));
  r.WriteBanks();
  fs::rename(r.RawName() + ".000", r.RawName());
  TDownloadInfo info;
  dec::RecordingReporter reporter;
  // The decoder lists bank files only, so the run starts and finds no bank.
  DecompressLoggerData(*r.logger, r.RawName(), r.MeasName(), info, nullptr, &reporter, &r.clock);
  EXPECT_TRUE(std::none_of(reporter.messages.begin(), reporter.messages.end(),
                           [](const std::string& m) { return m == "Text 2000002"; }));
}

TEST(DecompressRun, MissingSettingFileFailsBeforeAnything) {
  TDownloadInfo info;
  EXPECT_FALSE(DecompressFromSettingFile("/nonexistent/X.LDD", "/nonexistent/DATA01", "/nonexistent/M", info));
  EXPECT_FALSE(StartThreadedDecompression("/nonexistent/X.LDD", "/nonexistent/DATA01", "/nonexistent/M", info));
  EXPECT_FALSE(fs::exists("/nonexistent"));
}

TEST(TempDownload, RawFilesGoAfterAGoodRunOnlyAndStayAfterAFailedOne) {
  for (const char* mode : {"temp", "NO"}) {
    IniScope ini(mode);
    Recording r(MixedLayout(4), Vectors(500));
    r.WriteBanks();
    const std::string ldd = WriteSettingFile(r);
    TDownloadInfo info;
    TDecompressRun run;
    dec::RecordingReporter reporter;
    // The measurement in a folder of its own, as a download makes it.
    const std::string meas = r.folder.File("meas/MEAS");
    ASSERT_TRUE(DecompressFromSettingFile(ldd, r.RawName(), meas, info, &run, &reporter, &r.clock)) << mode;
    EXPECT_TRUE(fs::exists(r.folder.File("meas/DATA01.LDD"))) << mode;
    const bool temp = std::string(mode) == "temp";
    EXPECT_EQ(run.TempFilesDeleted, temp) << mode;
    EXPECT_EQ(fs::exists(r.RawName() + ".000"), !temp) << mode;
    EXPECT_EQ(fs::exists(ldd), !temp) << mode;
  }
  // The thread with bank 0 missing: a failure, the raw setting stays.
  IniScope ini("TEMP");
  Recording r(MixedLayout(4), Vectors(500));
  const std::string ldd = WriteSettingFile(r);
  TDownloadInfo info;
  TManualWaitClock clock;
  dec::RecordingReporter reporter(false);
  DownloadFormActive = false;
  ASSERT_TRUE(StartThreadedDecompression(ldd, r.RawName(), r.MeasName(), info, &reporter, &clock));
  const TDecompressRun run = JoinDecompressorThread();
  EXPECT_FALSE(DecompressorSucceeded);
  EXPECT_FALSE(run.TempFilesDeleted);
  EXPECT_TRUE(fs::exists(ldd));
  EXPECT_FALSE(GetDecompressorRunning());
}

// 32-bit integers, least significant byte first (the table files).
std::vector<std::uint8_t> TableBytes(const std::vector<std::int32_t>& values) {
  std::vector<std::uint8_t> b;
  for (std::int32_t v : values)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  return b;
}

void WriteTable(const std::string& file, const std::vector<std::int32_t>& values) {
  const std::vector<std::uint8_t> b = TableBytes(values);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Kind 4 at 100 values per second, channels at 100 and 25: the fast one
// drops 4 / 1 - 1 = 3 values to align, a shift of 1 x 3 = 3 ticks. Both
// runners hand the setting's tables to the decompressor, which copies them
// over the measurement's (which the manual decompression, or the event
// channel, made before) shifted: the header stays, 500 becomes 497, a
// value below the shift 0, and 0 stays 0.
TEST(DecompressRun, BothRunnersShiftTheLapAndSectionTablesByTheDroppedValues) {
  for (const bool threaded : {false, true}) {
    SCOPED_TRACE(threaded ? "thread" : "synchronous");
    IniScope ini("NO");
    Recording r(Layout(4, {Ch(1, 16), Ch(4, 16)}), Vectors(3000));
    r.WriteBanks();
    const std::string ldd = WriteSettingFile(r);
    WriteTable(r.RawName() + ".LAP", {3, 100, 0, 500, 1000, 1502});
    WriteTable(r.RawName() + ".SEC", {3, 100, 0, 2, 0, 250});
    WriteTable(r.MeasName() + ".LAP", {0, 100, 0});
    WriteTable(r.MeasName() + ".SEC", {0, 100, 0});
    TDownloadInfo info;
    dec::RecordingReporter reporter(false);
    if (threaded) {
      TManualWaitClock threadClock;
      DownloadFormActive = false;
      ASSERT_TRUE(StartThreadedDecompression(ldd, r.RawName(), r.MeasName(), info, &reporter, &threadClock));
      JoinDecompressorThread();
      EXPECT_TRUE(DecompressorSucceeded);
    } else {
      ASSERT_TRUE(DecompressFromSettingFile(ldd, r.RawName(), r.MeasName(), info, nullptr, &reporter, &r.clock));
    }
    EXPECT_EQ(ReadAll(r.MeasName() + ".LAP"), TableBytes({3, 100, 0, 497, 997, 1499}));
    EXPECT_EQ(ReadAll(r.MeasName() + ".SEC"), TableBytes({3, 100, 0, 0, 0, 247}));
  }
}

// The additional stream channels: the options window's marked copies of
// the logger's own CAN channels and the switched-off ones are not added;
// the others go in before the time and identifier channels a download put
// at the end of the setting, which stay last (the decoder's place for
// them), with one CAN interface and with two. The fault: with two buses
// the added channels went between the two buses' pairs, so bus 1's values
// landed in the wrong files.
TEST(AdditionalStreamChannels, MarkedCopiesStayOutAndTheStatisticChannelsStayLast) {
  struct Case {
    int buses;
    std::vector<std::string> expected;
  } const cases[] = {
      {1, {"Ch1", "Extra", "T_Ch_1", "ID_Ch_1"}},
      {2, {"Ch1", "Extra", "T_Ch_1", "ID_Ch_1", "T_Ch_2", "ID_Ch_2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buses);
    testsupport::TempHome home;
    Recording r(Layout(7, {Can(16, 16)}), Vectors(0));
    TBasicLogger& logger = *r.logger;
    ASSERT_EQ(logger.NumberOfCanInts(), 0);
    for (int b = 0; b < c.buses; ++b) AddInterface(logger.Setting.InterfaceSetting, 1);
    ASSERT_EQ(logger.NumberOfCanInts(), c.buses);
    AddStatisticChannels(logger);
    T_Channels list;
    list.SetLength(3);
    const char* names[] = {"Ch1", "Extra", "Off"};
    for (int i = 0; i < 3; ++i) {
      ClearChannel(*list[i], 100);
      list[i]->Data.Status.Typ = ChTypCanIn;
      list[i]->Data.Params.P1 = 0x200 + i;
      list[i]->Data.Name.Name = names[i];
      list[i]->SetSwitchedOn(i < 2);
    }
    list[0]->Data.Name.SensorInfo = "OrgLoggerChannel";
    std::vector<std::string> lines;
    WriteChannelsToStrings(list, lines);
    fs::create_directories(home.Path("sys/LddFiles"));
    std::ofstream out(home.Path("sys/LddFiles/AdditionalStreamChannels.LDD"), std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
    out.close();
    EXPECT_EQ(AddAdditionalStreamChannels(logger, home.Path("sys/")), 1);
    std::vector<std::string> got;
    for (int i = 0; i < logger.Channels()->Count(); ++i) got.push_back((*logger.Channels())[i]->Data.Name.Name.str());
    EXPECT_EQ(got, c.expected);
    // The decompressor's own step finds its channels there and adds none.
    AddStatisticChannels(logger);
    EXPECT_EQ(logger.Channels()->Count(), static_cast<int>(c.expected.size()));
  }
}

TEST(DecompressRun, ACancelledStreamOptionsAnswerLeavesNoChannelFiles) {
  IniScope ini("TEMP");
  SetShowStreamOptions(true);
  SetStreamOptionsFunction([](TBasicLogger&, const std::string&) { return false; });
  struct OptionsWindowBack {
    ~OptionsWindowBack() { SetStreamOptionsFunction(nullptr); }
  } optionsWindowBack;
  Recording r(Layout(7, {Can(16, 16)}), Vectors(0));
  r.WriteBanks();
  const std::string ldd = WriteSettingFile(r);
  TDownloadInfo info;
  TManualWaitClock clock;
  dec::RecordingReporter reporter(false);
  ASSERT_TRUE(StartThreadedDecompression(ldd, r.RawName(), r.MeasName(), info, &reporter, &clock));
  JoinDecompressorThread();
  EXPECT_TRUE(DecompressorSucceeded);
  for (const auto& [position, ext] : r.memory.Extensions) EXPECT_FALSE(fs::exists(r.MeasName() + "." + ext)) << ext;
  EXPECT_TRUE(fs::exists(ldd));
  EXPECT_FALSE(DecompressFromSettingFile(ldd, r.RawName(), r.MeasName(), info, nullptr, &reporter, &clock));
}

}  // namespace ZerteilerThreadTestFile
