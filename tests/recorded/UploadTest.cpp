// The upload of bank files into the simulated logger over TCP and a
// pseudo-terminal: every bank arrives byte for byte, the last one too; a
// replay file of several blocks arrives as consecutive banks; a refused
// bank is sent again; a gap ends the file list; the link keeps its rate.
#include "recorded/Upload.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>

#include "comm/BasicLogger.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/LinkGuards.h"

namespace UploadTestFile {


using namespace dsfix;

class UploadTest : public ::testing::TestWithParam<LinkKind> {
 protected:
  void SetUp() override {
    sim.AddLogger(simfix::Ldd("basic.LDD"));
    ds = Connect(sim, GetParam());
    logger = std::make_unique<TBasicLogger>(ds.get(), 0x11, false);
    logger->Setting.LoggerSetting.Memory.BankSize = kBank;
  }
  void TearDown() override { logger.reset(); }

  // Bank file bytes: a pattern of its own per file.
  std::vector<std::uint8_t> Bytes(std::size_t n, int seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + seed * 31);
    return v;
  }
  void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  int RunToEnd(TUpload& upload, int limit = 20) {
    upload.FirstShow();
    int ticks = 0;
    while (ticks < limit) {
      ++ticks;
      if (!upload.Tick()) break;
    }
    return ticks;
  }

  static constexpr int kBank = 4096;
  stateguard::LinkDefaults defaults;
  TempFolder dir;
  loggersim::LoggerSim sim;
  std::unique_ptr<TLDataSourceComm> ds;
  std::unique_ptr<TBasicLogger> logger;
  std::int64_t now = 1000;
  TUpload upload{[this] { return now += 250; }};
};

TEST_P(UploadTest, EveryBankOfTheFilesArrivesTheLastOneIncluded) {
  const std::string base = dir.File("run");
  std::vector<std::vector<std::uint8_t>> banks = {Bytes(kBank, 1), Bytes(kBank, 2), Bytes(kBank - 100, 3)};
  for (int i = 0; i < 3; ++i) Write(base + ".00" + std::to_string(i), banks[static_cast<size_t>(i)]);
  Write(base + ".004", Bytes(kBank, 4));  // after a gap: not part of the upload
  upload.SetParameters(logger.get(), base + ".000");
  EXPECT_EQ(upload.FileList.size(), 3u);
  EXPECT_EQ(upload.TotalAmount, 3 * kBank);
  EXPECT_EQ(upload.MessageLabel, "Upload started");
  EXPECT_EQ(RunToEnd(upload), 3);
  banks[2].resize(kBank, 0);  // a short file is sent as a whole bank
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sim.Logger(0).UploadedBank(i), banks[static_cast<size_t>(i)]) << i;
  EXPECT_TRUE(sim.Logger(0).UploadedBank(3).empty());
  EXPECT_EQ(upload.Percent, 100);
  EXPECT_EQ(upload.BankLabel, "BANK 3/3");
  EXPECT_EQ(upload.FileLabel, "Uploading run.002");
  EXPECT_EQ(upload.Caption, "Upload " + base);
}

TEST_P(UploadTest, AReplayOfTwoBlocksArrivesAsTwoBanks) {
  const std::string base = dir.File("Play0001");
  const auto bytes = Bytes(2 * kBank, 5);
  Write(base + ".000", bytes);
  upload.SetParameters(logger.get(), base + ".LDD");
  ASSERT_EQ(upload.FileList.size(), 2u);
  EXPECT_EQ(RunToEnd(upload), 2);
  EXPECT_EQ(sim.Logger(0).UploadedBank(0), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + kBank));
  EXPECT_EQ(sim.Logger(0).UploadedBank(1), std::vector<std::uint8_t>(bytes.begin() + kBank, bytes.end()));
}

TEST_P(UploadTest, ARefusedBankIsSentAgain) {
  const std::string base = dir.File("run");
  Write(base + ".000", Bytes(kBank, 6));
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "UL", 0, 1});
  upload.SetParameters(logger.get(), base + ".000");
  upload.FirstShow();
  EXPECT_TRUE(upload.Tick());
  EXPECT_TRUE(upload.Failed);
  EXPECT_EQ(upload.MessageLabel, "Retransmitting block 1!");
  EXPECT_EQ(upload.CurrentBank, 0);
  EXPECT_FALSE(upload.Tick());
  EXPECT_FALSE(upload.Failed);
  EXPECT_EQ(upload.MessageLabel, "");
  EXPECT_EQ(sim.Logger(0).UploadedBank(0), Bytes(kBank, 6));
}

// A bank file that cannot be read when its turn comes (gone, or a folder
// in its place) stops the upload with the file's name and the reason: it is
// not sent as zeros and not counted.
TEST_P(UploadTest, ABankFileThatCannotBeReadStopsTheUploadAndIsNotCounted) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> spoil;
    // The system's own text for the error, in the user's language.
    std::string reason;
  } cases[] = {
      {"gone", [](const std::string& f) { std::filesystem::remove(f); }, std::strerror(ENOENT)},
      {"a folder", [](const std::string& f) {
         std::filesystem::remove(f);
         std::filesystem::create_directory(f);
       }, std::strerror(EISDIR)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = dir.File(std::string("run ") + c.what);
    Write(base + ".000", Bytes(kBank, 8));
    Write(base + ".001", Bytes(kBank, 9));
    TUpload u{[this] { return now += 250; }};
    u.SetParameters(logger.get(), base + ".000");
    ASSERT_EQ(u.FileList.size(), 2u);
    c.spoil(base + ".001");
    u.FirstShow();
    EXPECT_TRUE(u.Tick());
    EXPECT_FALSE(u.Tick());
    EXPECT_EQ(u.CurrentBank, 1);
    EXPECT_EQ(u.Percent, 50);
    EXPECT_TRUE(u.Failed);
    EXPECT_EQ(u.Notice, "Upload stopped: " + base + ".001 could not be read (" + c.reason + ").");
    EXPECT_EQ(sim.Logger(0).UploadedBank(0), Bytes(kBank, 8));
    EXPECT_TRUE(sim.Logger(0).UploadedBank(1).empty());
  }
}

TEST_P(UploadTest, WithoutFirstBankFileThereIsNothingToSend) {
  Write(dir.File("run.001"), Bytes(kBank, 7));
  upload.SetParameters(logger.get(), dir.File("run.000"));
  upload.FirstShow();
  EXPECT_FALSE(upload.Tick());
  EXPECT_EQ(upload.Notice, "No raw blocks for upload found!");
  EXPECT_TRUE(sim.ReceivedFrames().empty());
}

TEST_P(UploadTest, TheRateIsShownNotSent) {
  Write(dir.File("run.000"), Bytes(kBank, 8));
  upload.SetParameters(logger.get(), dir.File("run.000"));
  upload.FirstShow();
  if (GetParam() == LinkKind::Tcp) {
    EXPECT_EQ(upload.PortLabel, "over TCP");
  } else {
    // No settings: the fast rate 921600 limited by the adapter's default.
    EXPECT_EQ(upload.PortLabel, std::to_string(upload.DisplayedRate()) + " baud at COM7");
    EXPECT_GT(upload.DisplayedRate(), 0);
  }
  EXPECT_FALSE(upload.Tick());
  for (const auto& f : sim.ReceivedFrames()) EXPECT_EQ(f.Command, "UL");
  EXPECT_EQ(sim.Logger(0).LineRate(), 115200);  // as the setting gives it
}

INSTANTIATE_TEST_SUITE_P(Links, UploadTest, ::testing::Values(LinkKind::Tcp, LinkKind::Pty), LinkName);


}  // namespace UploadTestFile
