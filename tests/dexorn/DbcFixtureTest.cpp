// Public DBC files, each made to exercise one corner of the format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dexorn/DbcToLdd.h"
#include "tests/dexorn/RecordingUi.h"

namespace DbcFixtureTestFile {


namespace fs = std::filesystem;

const fs::path kFixtures = DEXORN_DBC_FIXTURES;

struct Result {
  // Copies of the records, because the converter that owns the originals is gone once
  // ConvertFixture returns.
  std::vector<TLoggerChannel> channels;
  RecordingUi ui;
};

Result ConvertFixture(const std::string& name) {
  // Opened in binary so that DecodeDbcText gets the bytes as stored. A file that cannot be opened
  // gives an empty text here and no error.
  std::ifstream in(kFixtures / name, std::ios::binary);
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Result r;
  TDbcToLdd conv(r.ui);
  conv.ConvertLines(SplitDbcLines(DecodeDbcText(bytes)), "Importing " + name + "...");
  for (int i = 0; i < conv.Channels().Count(); ++i) r.channels.push_back(conv.Channels().GetObject(i)->Data);
  return r;
}

// Looks up by identifier and exact name together, as a name may occur in several messages. The
// first match wins, and null means none. The pointer leads into r.channels, so the Result must
// outlive it and stay unchanged.
const TLoggerChannel* Find(const Result& r, int32_t p1, const std::string& name) {
  for (const auto& c : r.channels)
    if (c.Params.P1 == p1 && c.Name.Name.view() == name) return &c;
  return nullptr;
}

class DbcFixtures : public testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests need no check of their
    // own.
    if (!fs::is_directory(kFixtures)) GTEST_SKIP() << "DBC fixtures not found at " << kFixtures;
  }
};

TEST_F(DbcFixtures, EveryFileConvertsWithoutACrash) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kFixtures)) {
    if (entry.path().extension() != ".dbc") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    Result r;
    // The assignment stands inside the check: if the conversion throws, r stays empty, the failure
    // is noted and the next file still runs.
    EXPECT_NO_THROW(r = ConvertFixture(entry.path().filename().string()));
    for (const auto& c : r.channels) {
      EXPECT_NE(c.Params.P1, 0);
      EXPECT_EQ(c.Status.Typ, 4);
      EXPECT_LE(c.Name.Name.size(), 128u);
    }
  }
  EXPECT_GT(files, 0);
}

// One row: file, identifier and name select the channel, the rest is compared. p1 is the
// identifier without the extended flag, so 2148676694 = 0x80123456 becomes 0x123456.
struct Expected {
  const char* file;
  int32_t p1;
  const char* name;
  // p2 is start bit + length * 0x100, + 0x8000 for @0: 0|12@0 gives 0x8C00. p3 holds the switch
  // value in its second byte, m24 giving 0x1800. mode is 0x40, with 0x800 added for an extended
  // identifier and 0x400 for a switched signal, so BIT_K has 0xC40. resolution is 16 up to 16 bits
  // and 32 above.
  int32_t p2, p3, mode, resolution, dataType;
  float m1, m2;
  const char* unit;
  // Samples per second: 1000 divided by the cycle time in milliseconds, or 400 where the message
  // has none.
  float sampling;
  const char* sensorInfo;
};

class FixtureSignal : public testing::TestWithParam<Expected> {
protected:
  void SetUp() override {
    if (!fs::is_directory(kFixtures)) GTEST_SKIP() << "DBC fixtures not found at " << kFixtures;
  }
};

// Values worked out by hand from the DBC lines quoted beside each row.
TEST_P(FixtureSignal, MatchesTheDbcText) {
  const Expected& e = GetParam();
  // Kept in a named variable because c points into it.
  Result r = ConvertFixture(e.file);
  const TLoggerChannel* c = Find(r, e.p1, e.name);
  ASSERT_NE(c, nullptr) << e.file << " " << e.name;
  EXPECT_EQ(c->Params.P2, e.p2);
  EXPECT_EQ(c->Params.P3, e.p3);
  EXPECT_EQ(c->Status.Mode, e.mode);
  EXPECT_EQ(c->Status.Resolution, e.resolution);
  // Bit 0 stands for signed and bit 1 for a single float: Temperature has 1, Bar, signed with
  // value type 1, has 3.
  EXPECT_EQ(c->Calc.DataType, e.dataType);
  // Compared exactly, without tolerance: the factor has to be the same single as the literal in
  // the row.
  EXPECT_EQ(c->Calc.Calibration.M1, e.m1);
  EXPECT_EQ(c->Calc.Calibration.M2, e.m2);
  EXPECT_EQ(c->Name.Dimension, e.unit);
  EXPECT_EQ(c->Status.Sampling, e.sampling);
  EXPECT_EQ(c->Name.SensorInfo, e.sensorInfo);
}

// Each row runs as a test of its own, so a mismatch in one does not hide the others.
INSTANTIATE_TEST_SUITE_P(
    Files, FixtureSignal,
    testing::Values(
        // BO_ 496 ExampleMessage / SG_ Temperature : 0|12@0- (0.01,250) "degK"
        Expected{"motohawk_with_comments.dbc", 496, "Temperature", 0x8C00, 0, 0x40, 16, 1, 0.01f, 250,
                 "degK", 400,
                 "Temperature with a really long and complicated comment that probably require many many "
                 "lines in a decently wide terminal"},
        // SG_ AverageRadius : 6|6@0+ (0.1,0) "m"
        Expected{"motohawk_with_comments.dbc", 496, "AverageRadius", 0x8606, 0, 0x40, 16, 0, 0.1f, 0, "m",
                 400, "AverageRadius signal comment"},
        // BO_ 2148676694 (extended 0x123456) / SG_ BIT_K m24 : 28|1@1+, switch M at 2|6 after it
        Expected{"multiplex.dbc", 0x123456, "BIT_K", 0x11C, 0x1800, 0xC40, 16, 0, 1, 0, "", 400, ""},
        Expected{"multiplex.dbc", 0x123456, "BIT_L", 0x118, 0x800, 0xC40, 16, 0, 1, 0, "", 400, ""},
        Expected{"multiplex.dbc", 0x123456, "Multiplexor", 0x602, 0, 0x840, 16, 0, 1, 0, "", 400,
                 "Defines data content for response messages."},
        // BO_ 2147558192 (0x12330) / SG_ Bar : 24|32@0- (0.1,0) "m", CM_ "Bar.", value type 1
        Expected{"foobar.dbc", 0x12330, "Bar", 0xA018, 0, 0x840, 32, 3, 0.1f, 0, "m", 400, "Bar."},
        // BO_ 2147558193 (0x12331) / SG_ Fum : 0|12@1- (1,0), GenMsgCycleTime 1
        Expected{"foobar.dbc", 0x12331, "Fum", 0xC00, 0, 0x840, 16, 1, 1, 0, "", 1000, ""},
        // BO_ 2147558195 / SG_ Fas : 64|64@1+ (1,0)
        Expected{"foobar.dbc", 0x12333, "Fas", 0x4040, 0, 0x840, 32, 0, 1, 0, "", 400, ""},
        // BO_ 1025 / SG_ Signal2 : 32|32@1- (1,0), SIG_VALTYPE_ 1025 Signal2 : 1
        Expected{"floating_point.dbc", 1025, "Signal2", 0x2020, 0, 0x40, 32, 3, 1, 0, "", 400, ""},
        // BO_ 1024 / SG_ Signal1 : 0|64@1- (1,0), value type 2 (double) changes nothing
        Expected{"floating_point.dbc", 1024, "Signal1", 0x4000, 0, 0x40, 32, 1, 1, 0, "", 400, ""},
        // BO_ 2304279330 (0x9588322) / SG_ INS_Vel_Sideways_2D : 40|24@1- (0.0001,0) "m/s"
        Expected{"vehicle.dbc", 0x9588322, "INS_Vel_Sideways_2D", 0x1828, 0, 0x840, 32, 1, 0.0001f, 0,
                 "m/s", 400,
                 "Sideways Velocity in the vehicle body axes, 2D (no vertical component) .  +ve for motion "
                 "to the vehicle RHS."}));

TEST_F(DbcFixtures, SocialledgeCycleTimesReachTheirMessages) {
  // BA_ "GenMsgCycleTime" BO_ 100 1000; and BO_ 500 100;
  Result r = ConvertFixture("socialledge.dbc");
  int seen = 0;
  for (const auto& c : r.channels) {
    if (c.Params.P1 != 100 && c.Params.P1 != 500) continue;
    // A cycle of 1000 ms is 1 sample per second, one of 100 ms is 10.
    EXPECT_EQ(c.Status.Sampling, c.Params.P1 == 100 ? 1.0f : 10.0f) << c.Name.Name.view();
    ++seen;
  }
  // The exact count shows that the loop met the signals of these messages; with none found, the
  // check inside it would never have run.
  EXPECT_EQ(seen, 5);
}

TEST_F(DbcFixtures, ExtendedMultiplexingSwitchesAreRefusedLineByLine) {
  // Signals such as "m1M" switch and are switched; the channel record cannot
  // hold that, so each is reported and skipped, the rest converts.
  Result r = ConvertFixture("issue_184_extended_mux_cascaded.dbc");
  EXPECT_GE(r.ui.CountStartingWith("Error converting line: "), 1);
  EXPECT_FALSE(r.channels.empty());
  // The refusal has to come under the converting text above, not under this one.
  EXPECT_EQ(r.ui.CountStartingWith("Error checking linefor multiplexor: "), 0);
}


}  // namespace DbcFixtureTestFile
