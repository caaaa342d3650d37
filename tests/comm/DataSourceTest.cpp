// The data source interface: neutral defaults, setting files with their
// companions, the forwarders to a source's transport, and the file search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "SimFixture.h"
#include "comm/DataSourceForwarders.h"
#include "comm/LDataSourceComm.h"
#include "comm/TcpCom.h"
#include "platform/UiService.h"
#include "settings/Channels.h"

namespace DataSourceTestFile {

namespace fs = std::filesystem;


// Checks the data source base through BareSource, which overrides nothing, and the transport
// forwarders through both that source and a TCP source talking to a simulated logger. Tests that
// touch the disk work inside a TempDir, whose fresh directory the constructor makes and the
// destructor removes with all its contents, so no test meets the files of another. The file tests
// load a sample setting, alter its raw dealer and factory texts, save it and judge the result by
// what then stands in the directory.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six trailing X in place with a unique suffix, so the template has to
    // be a writable string that ends in them.
    std::string tmpl = (fs::temp_directory_path() / "dsXXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// A source that provides nothing of its own.
class BareSource : public TLoggerDataSource {};

std::string ReadAll(const fs::path& p) {
  // Binary mode keeps "\r\n" as it is on disk. A file that cannot be opened reads as an empty
  // string, so callers that must tell absent from empty have to ask for existence first.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DataSourceDefaults, OperationsLeftToTheBaseAnswerNeutrally) {
  BareSource ds;
  TSetting s;
  std::string text;
  // Calls that would have to deliver an answer report false here, while the setup steps among them
  // (automatic reading, transmit list) report success without doing anything.
  EXPECT_FALSE(ds.SendCommandAndReadAnswer(0x11, "LR", "", text));
  EXPECT_TRUE(ds.StartAutoReadChannels(s));
  EXPECT_FALSE(ds.ReadLoggerIdentifier(0x11, text));
  EXPECT_TRUE(ds.SetTransmitList(s, {}));
  std::uint8_t fallback = 0;
  EXPECT_FALSE(ds.FindDeviceBySerial(1, fallback));
  EXPECT_EQ(ds.ReadBluetoothMSecsToWait(s), 0);
  EXPECT_EQ(ds.MakeCommand(0x11, "LR", "", ""), "");
  EXPECT_EQ(ds.LoggerBufferSize, 58);
  // Operations the base leaves abstract fail instead of doing anything.
  EXPECT_FALSE(ds.Reset(0x11, -1));
  EXPECT_FALSE(ds.WriteCompleteSetting(s, false));
  // Both texts start non-empty so that the checks can tell clearing from leaving alone: the base
  // reports success and empties them.
  s.DealerSetting = "dealer";
  s.FactorySetting = "factory";
  EXPECT_TRUE(ds.ReadDealerSetting(s));
  EXPECT_TRUE(ds.ReadFactorySetting(s));
  EXPECT_TRUE(s.DealerSetting.empty());
  EXPECT_TRUE(s.FactorySetting.empty());
}

TEST(DataSourceFiles, SettingFileWithCompanionsRoundTrips) {
  TempDir dir;
  fs::path ldd = dir.Path() / "Logger.LDD";
  {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(ldd, std::ios::binary) << simfix::Ldd("basic.LDD");
  }
  BareSource ds;
  TSetting s;
  ASSERT_TRUE(ds.LoadSettingFromFile(s, ldd.string(), true));
  EXPECT_EQ(s.LoggerSetting.Name, "Sim Logger");
  ASSERT_TRUE(s.ChannelSetting);
  EXPECT_EQ(s.ChannelSetting->Count(), 4);
  // Only the dealer text is filled, so the save has to create Copy.DLDD and no Copy.FLDD; the
  // companion names come from the name of the setting file.
  s.DealerSetting = "[D]\r\nA=1\r\n";
  fs::path out = dir.Path() / "Copy.LDD";
  ASSERT_TRUE(ds.WriteSettingToFile(s, out.string()));
  EXPECT_EQ(ReadAll(dir.Path() / "Copy.DLDD"), "[D]\r\nA=1\r\n");
  EXPECT_FALSE(fs::exists(dir.Path() / "Copy.FLDD"));
  // The mask picks out the read bit for other users, which must be off on a saved setting.
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::others_read, fs::perms::none);
  TSetting back;
  ASSERT_TRUE(ds.LoadSettingFromFile(back, out.string(), true));
  EXPECT_EQ(back.LoggerSetting, s.LoggerSetting);
  EXPECT_EQ(back.DealerSetting, s.DealerSetting);
  // Without the raw texts the companions go.
  ASSERT_TRUE(ds.ReadDealerSetting(back));
  // The base has just emptied the dealer text, so saving to the same path must also take away the
  // Copy.DLDD of the first save.
  ASSERT_TRUE(ds.WriteSettingToFile(back, out.string()));
  EXPECT_FALSE(fs::exists(dir.Path() / "Copy.DLDD"));
  EXPECT_FALSE(ds.LoadSettingFromFile(back, (dir.Path() / "missing.LDD").string(), true));
}

// A file that is no setting (random bytes, an empty file) is refused before
// the setting it was to replace is cleared: name, address and channels stay.
TEST(DataSourceFiles, AFileThatIsNoSettingLeavesTheSettingAsItWas) {
  TempDir dir;
  fs::path ldd = dir.Path() / "Logger.LDD";
  std::ofstream(ldd, std::ios::binary) << simfix::Ldd("basic.LDD");
  BareSource ds;
  TSetting s;
  ASSERT_TRUE(ds.LoadSettingFromFile(s, ldd.string(), true));
  std::string noise;
  // The high bit is set in every byte, so the noise holds no ASCII character, neither bracket nor
  // line break: i = 0, 1, 2 give 0x80, 0xA5, 0xCA. Being computed, it is the same on each run.
  for (int i = 0; i < 400; ++i) noise.push_back(static_cast<char>(0x80 | ((i * 37) & 0x7F)));
  // Both texts go through the same setting object, so the second pass also relies on the first
  // refusal having left it whole.
  for (const std::string& text : {noise, std::string()}) {
    fs::path bad = dir.Path() / "Bad.LDD";
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << text;
    EXPECT_FALSE(ds.LoadSettingFromFile(s, bad.string(), true));
    EXPECT_EQ(s.LoggerSetting.Name, "Sim Logger");
    ASSERT_TRUE(s.ChannelSetting);
    EXPECT_EQ(s.ChannelSetting->Count(), 4);
    EXPECT_EQ((*s.ChannelSetting)[2]->Data.Name.Name.str(), "Temp");
  }
}

// What stands beside "Copy.LDD" before and after a save: absent (null), a
// folder in the way of a write ("<folder>"), or a file's text.
struct CompanionCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  const char* factoryBefore;
  const char* dealerBefore;
  // Never null, unlike the before and after fields: an empty text means that the companion is not
  // wanted and has to go.
  const char* factorySetting;
  const char* dealerSetting;
  bool written;
  const char* factoryAfter;
  const char* dealerAfter;
};

// googletest finds this by argument lookup and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const CompanionCase& c, std::ostream* os) { *os << c.name; }

const CompanionCase kCompanionCases[] = {
    {"BothReplaced", "old factory", "old dealer", "new factory", "new dealer", true, "new factory", "new dealer"},
    {"NoLongerWantedRemoved", "old factory", "old dealer", "", "", true, nullptr, nullptr},
    {"OneReplacedOneRemoved", "old factory", "old dealer", "", "new dealer", true, nullptr, "new dealer"},
    // A companion that cannot be written: the other keeps what it held.
    {"FactoryFailsOldDealerKept", "<folder>", "old dealer", "new factory", "", false, "<folder>", "old dealer"},
    {"DealerFailsOldFactoryKept", "old factory", "<folder>", "", "new dealer", false, "old factory", "<folder>"},
};

class DataSourceCompanions : public ::testing::TestWithParam<CompanionCase> {};

// The companions were deleted before the new ones were written, so a
// failed write lost the old ones with nothing in their place.
TEST_P(DataSourceCompanions, NewFilesAreWrittenFirstAndOnlyThenTheUnwantedOnesRemoved) {
  const CompanionCase& c = GetParam();
  TempDir dir;
  const fs::path ldd = dir.Path() / "Copy.LDD", factory = dir.Path() / "Copy.FLDD", dealer = dir.Path() / "Copy.DLDD";
  auto place = [](const fs::path& p, const char* what) {
    if (!what) return;
    if (std::string(what) == "<folder>") {
      fs::create_directories(p);
      // The file inside keeps the folder from being removed as an empty directory, so it stays in
      // the way of the write.
      std::ofstream(p / "keep") << "x";
    } else {
      std::ofstream(p, std::ios::binary) << what;
    }
  };
  auto found = [](const fs::path& p) -> std::string {
    if (fs::is_directory(p)) return "<folder>";
    return fs::exists(p) ? ReadAll(p) : "<none>";
  };
  // A known old text lets the test see that the setting file itself is replaced even in the cases
  // where a companion fails.
  std::ofstream(ldd, std::ios::binary) << "old setting";
  place(factory, c.factoryBefore);
  place(dealer, c.dealerBefore);
  BareSource ds;
  TSetting s;
  {
    std::ofstream(dir.Path() / "Logger.LDD", std::ios::binary) << simfix::Ldd("basic.LDD");
  }
  ASSERT_TRUE(ds.LoadSettingFromFile(s, (dir.Path() / "Logger.LDD").string(), true));
  // Set after the load, because loading fills these fields as well.
  s.FactorySetting = c.factorySetting;
  s.DealerSetting = c.dealerSetting;
  platform::ScriptedUi ui{[](const std::string&) {}};
  platform::ScopedUi scoped(ui);
  // Only a failed save may speak up. No message pending and none unexpected together mean that
  // exactly the announced one was shown.
  if (!c.written) ui.ExpectMessage();
  EXPECT_EQ(ds.WriteSettingToFile(s, ldd.string()), c.written);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_NE(ReadAll(ldd), "old setting");
  EXPECT_EQ(found(factory), c.factoryAfter ? c.factoryAfter : "<none>");
  EXPECT_EQ(found(dealer), c.dealerAfter ? c.dealerAfter : "<none>");
}

INSTANTIATE_TEST_SUITE_P(, DataSourceCompanions, ::testing::ValuesIn(kCompanionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataSourceForwarders, ReachOnlyADeviceSourcesTransport) {
  BareSource bare;
  EXPECT_EQ(DataSourceCOMBaud(&bare), 0);
  EXPECT_EQ(DataSourceCommName(&bare), "");
  EXPECT_TRUE(DataSourceClearComm(&bare));
  EXPECT_TRUE(DataSourceWriteComm(&bare, 3, "abc"));
  // The odd start value shows that a read without a transport reports success and leaves the count
  // alone.
  int received = 7;
  char buf[16];
  EXPECT_TRUE(DataSourceReadComm(&bare, 5, received, buf));
  EXPECT_EQ(received, 7);
  EXPECT_EQ(DataSourceBytesInQueue(&bare), 0u);
  EXPECT_TRUE(DataSourceSetTimeOut(&bare, 0, 1, 100, 1, 40));
  EXPECT_TRUE(DataSourceClearComm(nullptr));

  loggersim::LoggerSim sim;
  sim.AddLogger(simfix::Ldd("basic.LDD"));
  std::unique_ptr<TLoggerDataSource> ds;
  // The port that StartTcp returns is handed to the client as text, so the test depends on no
  // fixed number.
  ASSERT_TRUE(CreateCommDataSource(ds, std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0)))));
  EXPECT_EQ(DataSourceCommName(ds.get()), "TCP 127.0.0.1");
  std::string frame = simfix::Frame(0x11, "SE");
  ASSERT_TRUE(DataSourceWriteComm(ds.get(), static_cast<std::uint32_t>(frame.size()), frame.data()));
  // The device's answer, however late a loaded machine lets it come: a
  // read that times out with part of it is followed by one for the rest.
  std::string answer;
  bool whole = false;
  // The answer is 11 bytes: 0x02, nine characters and 0x03. Each read asks only for what is
  // lacking, so after 4 bytes the next asks for 7, and buf with its 16 never overflows.
  for (int tries = 0; tries < 50 && answer.size() < 11; ++tries) {
    received = 0;
    whole = DataSourceReadComm(ds.get(), static_cast<int>(11 - answer.size()), received, buf);
    // A negative count would turn into a huge size in the cast, so it is taken as nothing
    // received.
    answer.append(buf, static_cast<std::size_t>(std::max(received, 0)));
  }
  EXPECT_TRUE(whole) << "the read that took the rest of the answer reported a failure";
  EXPECT_EQ(answer, "\x02h00001A2B\x03");
  EXPECT_FALSE(DataSourceSetTimeOut(ds.get(), 0, 1, 100, 1, 40));  // TCP has no serial time-outs
}

TEST(FindFileInTree, FindsBelowWithoutRegardToCaseAndSurvivesLinkLoops) {
  TempDir dir;
  fs::create_directories(dir.Path() / "A" / "Deep");
  fs::create_directories(dir.Path() / ".hidden");
  std::ofstream(dir.Path() / "A" / "Deep" / "Table.TBL") << "x";
  std::ofstream(dir.Path() / ".hidden" / "Other.TBL") << "x";
  // The link leads back to the root, so a walk that followed it would go round through
  // A/loop/A/loop without end.
  fs::create_directory_symlink(dir.Path(), dir.Path() / "A" / "loop");
  // The argument works both ways: the wanted name goes in, and the full path in the spelling on
  // disk comes out.
  std::string name = "table.tbl";
  ASSERT_TRUE(FindFileInTree(dir.Path().string(), name));
  EXPECT_EQ(name, (dir.Path() / "A" / "Deep" / "Table.TBL").string());
  std::string hidden = "Other.TBL";
  EXPECT_FALSE(FindFileInTree(dir.Path().string(), hidden));
  // Deep/Table.TBL does exist below A, so it is the separator in the name that gets it refused. A
  // refused name must come back unchanged.
  for (std::string bad : {"../Table.TBL", "Deep/Table.TBL", "Deep\\Table.TBL", ".."}) {
    std::string n = bad;
    EXPECT_FALSE(FindFileInTree(dir.Path().string(), n)) << bad;
    EXPECT_EQ(n, bad);
  }
}


}  // namespace DataSourceTestFile
