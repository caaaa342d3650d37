// The table files of a download (32-bit values whatever the table's
// element size), the table window's row texts, and the calculation file.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "comm/LoggerSystem.h"
#include "recorded/CalFile.h"
#include "recorded/TableFile.h"
#include "settings/ChannelValues.h"
#include "settings/SettingsServices.h"
#include "tests/live/StateGuards.h"
#include "tests/support/TempFolder.h"

namespace TablesAndCalFileTestFile {

namespace fs = std::filesystem;


// Runs the table-file writer, the rate calculation, the table window's texts and the calculation
// file writer on small hand-built objects, and compares what they return or leave on disk with
// literal expectations. Values packs numbers into a channel buffer low byte first, and Records
// reads a saved file back as 32-bit words, so one row of data can be checked for different element
// sizes. The CalFile fixture supplies one logger whose channels cover the different ways a channel
// can be handled. A test there installs its table name callback before calling CalFileWriter, and
// the fixture's destructor clears it again.
Kanal_Werte_Ptr Values(int elementSize, const std::vector<std::int64_t>& values) {
  Kanal_Werte_Ptr k;
  KP_Alloc(k, static_cast<std::int32_t>(values.size()), static_cast<std::int8_t>(elementSize));
  // The sign of the element size goes to KP_Alloc only; the bytes to fill are counted from its
  // absolute value.
  const int size = std::abs(elementSize);
  // For size 2, 1200 (0x04B0) is stored as B0 04. The shift works on an unsigned value, so -1 at
  // size 4 becomes four FF bytes.
  for (std::size_t i = 0; i < values.size(); ++i)
    for (int b = 0; b < size; ++b)
      k.Buffer[i * static_cast<std::size_t>(size) + static_cast<std::size_t>(b)] =
          static_cast<std::uint8_t>(static_cast<std::uint64_t>(values[i]) >> (8 * b));
  return k;
}

// Words are assembled low byte first. A tail shorter than four bytes ends the loop and is dropped,
// and a file that does not open gives an empty list. The top byte is widened to unsigned before
// its shift, since 0xFF << 24 does not fit a signed int.
std::vector<std::uint32_t> Records(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint32_t> r;
  unsigned char b[4];
  while (in.read(reinterpret_cast<char*>(b), 4)) r.push_back(b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24));
  return r;
}

TEST(TableFiles, EveryElementSizeGivesThirtyTwoBitValues) {
  TempFolder folder;
  struct Row {
    int elementSize;
    std::vector<std::int64_t> values;
    std::vector<std::uint32_t> expected;  // N, rate, 0, values
  } rows[] = {
      {1, {5, 200, 255}, {3, 100, 0, 5, 200, 255}},
      {2, {1200, 65535}, {2, 100, 0, 1200, 65535}},
      {4, {70000, -1}, {2, 100, 0, 70000, 0xFFFFFFFFu}},
      {2, {}, {0, 100, 0}},
  };
  // The same file name is used in each pass, so a save has to replace the longer file before it.
  // The last row shows that an empty table still gets its three leading words.
  for (const Row& r : rows) {
    const std::string file = folder.File("T.LAP");
    ASSERT_TRUE(SaveValuesToFile(Values(r.elementSize, r.values), file, 100)) << r.elementSize;
    EXPECT_EQ(Records(file), r.expected) << r.elementSize;
  }
}

TEST(TableFiles, AnUnwritableTargetIsFalseWithAReason) {
  TempFolder folder;
  std::string reason;
  // The subfolder "missing" is never created, so the file cannot be opened.
  EXPECT_FALSE(SaveValuesToFile(Values(2, {1}), folder.File("missing/T.LAP"), 100, &reason));
  EXPECT_FALSE(reason.empty());
}

TEST(TableFiles, RateOfATableCalibration) {
  TLoggerTable t;
  EXPECT_EQ(TableFileRate(t, 200), 200);
  t.Calc.M1 = 0.01f;
  EXPECT_EQ(TableFileRate(t, 200), 200);  // not read from the device: the logger's
  t.Calc.CalcRead = true;
  EXPECT_EQ(TableFileRate(t, 200), 100);
  // The rate is 1 / M1 rounded: a Single of 0.001 is 0.0010000000475, whose
  // inverse 999.99995 is 1000, never 999.
  struct Row {
    float m1;
    std::int32_t rate;
  } rows[] = {{0.001f, 1000}, {0.0003f, 3333}, {0.003f, 333}, {1.0f / 2.6f, 3}, {0.0016f, 625}, {-0.001f, -1000}};
  // CalcRead stays true from above, so only M1 varies here. The sign survives the inversion:
  // -0.001 gives -1000.
  for (const Row& r : rows) {
    t.Calc.M1 = r.m1;
    EXPECT_EQ(TableFileRate(t, 200), r.rate) << r.m1;
  }
}

TEST(TableWindow, TitlesAndDurations) {
  EXPECT_EQ(TableColumnTitle(255, 0), "Lap");
  EXPECT_EQ(TableColumnTitle(254, 1), "Sectime");
  EXPECT_EQ(TableColumnTitle(253, 0), "Off");
  EXPECT_EQ(TableColumnTitle(252, 1), "Stoptime");
  EXPECT_EQ(TableColumnTitle(7, 0), "   ");
  TLoggerTable lap;
  lap.Number = 255;
  lap.Calc.M1 = 0.01f;
  // Rows count from 1 and show the difference to the value before: row 1 is 1200 * 0.01 = 12.00,
  // row 2 is (2500 - 1200) * 0.01 = 13.00. Row 4 lies past the last value and reads as zero.
  lap.Values = Values(2, {1200, 2500, 3700});
  EXPECT_EQ(TableRowDuration(lap, 1), "12.00 sec");
  EXPECT_EQ(TableRowDuration(lap, 2), "13.00 sec");
  EXPECT_EQ(TableRowDuration(lap, 3), "12.00 sec");
  EXPECT_EQ(TableRowDuration(lap, 4), "0.00 sec");
  // No calibration and no sample rate: 400 values per second.
  TLoggerTable plain;
  plain.Values = Values(4, {400, 1200});
  // With 400 values per second, row 1 is 400 / 400 = 1.00 and row 2 is (1200 - 400) / 400 = 2.00.
  plain.Values.SampleRate = 0;
  EXPECT_EQ(TableRowDuration(plain, 1), "1.00 sec");
  EXPECT_EQ(TableRowDuration(plain, 2), "2.00 sec");
}

// ---------------------------------------------------------------- .CAL

class PostRecorder : public TSettingsServices {
 public:
  // Message number and first parameter are narrowed to int so that they compare directly with a
  // pair of int literals; the last parameter is not kept.
  void PostMainWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t) override {
    posted.push_back({static_cast<int>(Msg), static_cast<int>(WParam)});
  }
  std::vector<std::pair<int, int>> posted;
};

// Water already has a table name, Oil has to be asked for, Applied is handled by the logger itself
// and Plain has no table. Only the first two may appear in the file.
class CalFile : public ::testing::Test {
 protected:
  CalFile() : system(1) {
    auto logger = std::make_unique<TBasicLogger>(nullptr, 0x11, false);
    TSetting& s = logger->Setting;
    s.LoggerSetting.ChannelCount = 4;
    T_Channels& c = s.ChannelSetting.emplace();
    c.SetLength(4);
    // The blanks around Water are deliberate: the section and the formula are expected with the
    // trimmed name.
    const char* names[] = {" Water ", "Oil", "Applied", "Plain"};
    for (int i = 0; i < 4; ++i) {
      c[i]->Data.Name.Name = names[i];
      // The low bit is what marks a table channel here; Plain gets 0x80 without it and is left
      // out.
      c[i]->Data.Status.Mode = 0x80 | 1;
      c[i]->Data.Format.TabNr = -1;
    }
    c[0]->Data.User.TabellenName = "WATERT";
    c[2]->Data.Format.TabNr = 0;  // the logger applies table 0 itself
    c[2]->Data.Status.Mode |= 0x10000;
    c[3]->Data.Status.Mode = 0x80;  // no table channel
    s.TableSetting.resize(1);
    // This name must not turn up in the .CAL text, as the one channel pointing to table 0 is
    // skipped.
    s.TableSetting[0].Name = "DEVTAB";
    std::unique_ptr<TBasicLogger> owned = std::move(logger);
    system.AddLogger(owned);
  }
  // The callback can hold references to locals of the test body, so it must not stay installed
  // after the test.
  ~CalFile() override { SetGetTableNameFunction({}); }
  std::string Read(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  PostRecorder services;
  // Declared after services because it is initialised with a reference to it; members are
  // destroyed in reverse order, so services outlives it.
  stateguard::ScopedServices scopedServices{services};
  TLoggerSystem system;
  TempFolder folder;
};

TEST_F(CalFile, SectionsForTableChannelsAndTheAnsweredName) {
  std::vector<std::string> asked;
  SetGetTableNameFunction([&](const std::string& channel, std::string& table) {
    asked.push_back(channel);
    table = "OILT";
    return true;
  });
  CalFileWriter(system, folder.File("M01"));
  EXPECT_EQ(Read(folder.File("M01.CAL")),
            "[Water]\r\nNewResult=F(#Water,T(WATERT))\r\n\r\n[Oil]\r\nNewResult=F(#Oil,T(OILT))\r\n\r\n");
  // Water is not asked for, since its name is already set, and neither are the two channels that
  // are left out.
  EXPECT_EQ(asked, (std::vector<std::string>{"Oil"}));
  // The answer is also stored in the channel, and one message is posted for it; the cancelled case
  // below posts none.
  EXPECT_EQ(system.GetLogger(-1)->Setting.ChannelSetting.get()->GetObject(1)->Data.User.TabellenName.str(), "OILT");
  ASSERT_EQ(services.posted.size(), 1u);
  EXPECT_EQ(services.posted[0], std::make_pair(1046, 1000));
}

TEST_F(CalFile, ACancelledQuestionLeavesTheChannelOutAndUnchanged) {
  // The callback fills in a name and still returns false, so the return value alone must decide
  // whether the name is used.
  SetGetTableNameFunction([](const std::string&, std::string& table) {
    table = "typed";
    return false;
  });
  CalFileWriter(system, folder.File("M01"));
  EXPECT_EQ(Read(folder.File("M01.CAL")), "[Water]\r\nNewResult=F(#Water,T(WATERT))\r\n\r\n");
  EXPECT_EQ(system.GetLogger(-1)->Setting.ChannelSetting.get()->GetObject(1)->Data.User.TabellenName.str(), "");
  EXPECT_TRUE(services.posted.empty());
}

TEST_F(CalFile, WithoutTableChannelsTheFileIsEmptyAndWithoutALoggerThereIsNone) {
  // Removes the table bit from Water and Oil, the only channels that would get a section. The file
  // is still created, with no content, whereas a system without a logger creates none.
  for (int i = 0; i < 2; ++i) system.GetLogger(-1)->Setting.ChannelSetting.get()->GetObject(i)->Data.Status.Mode = 0x80;
  CalFileWriter(system, folder.File("M01"));
  EXPECT_TRUE(fs::exists(folder.File("M01.CAL")));
  EXPECT_EQ(Read(folder.File("M01.CAL")), "");
  TLoggerSystem empty(2);
  CalFileWriter(empty, folder.File("M02"));
  EXPECT_FALSE(fs::exists(folder.File("M02.CAL")));
}


}  // namespace TablesAndCalFileTestFile
