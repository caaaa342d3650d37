// Cutting a measurement into pieces at the moments of its start/stop or
// on/off table.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/UiService.h"
#include "recorded/MeasurementDivider.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingTextWriter.h"
#include "tests/support/TempFolder.h"

namespace MeasurementDividerTestFile {

namespace fs = std::filesystem;


// Checks first the arithmetic of the cuts, then whole divisions on disk. NextDivideRange is called
// until it returns false and its ranges are compared with a table. For the rest, a Measurement
// writes channel files, a lap file, a start/stop table and a description, Divide cuts them, and
// the pieces are read back and compared with the bytes written. Ints and ToInts convert between
// numbers and file bytes for both sides. The measurement must be written before Divide runs, as it
// is cut in place.
struct RangeRow {
  std::vector<std::int64_t> table;  // with the leading 0
  std::int64_t total;
  // Start and stop, both inclusive; a stop of -1 means up to the end of the data.
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  // In table ticks. A cut closer than this to the previous one or to the end is passed over: in
  // {0, 5000, 5500} the 5500 comes after 500 ticks and is dropped, and with a total of 9500 so is
  // 9000, which would leave 500.
  std::int64_t minRun = 1000;
};

TEST(DivideRanges, FollowTheTableWithMinimumRunAndShortTail) {
  const RangeRow rows[] = {
      {{0, 5000, 9000}, 20000, {{0, 4999}, {5000, 8999}, {9000, -1}}},
      {{0, 5000, 9000}, 9500, {{0, 4999}, {5000, -1}}},
      {{0, 5000, 5500}, 20000, {{0, 4999}, {5000, -1}}},
      {{0, 5000, 9950}, 10000, {{0, 4999}, {5000, -1}}},  // the tail joins the last piece
      {{0, 5000, 19950}, 20000, {{0, 4999}, {5000, 19949}}, 10},  // starts 50 ticks before the end: none
      {{0}, 20000, {{0, -1}}},
      {{0, 5000}, 0, {}},  // no data
      {{0, 5000, 30000, 40000}, 20000, {{0, 4999}, {5000, 20000}}},  // a stop beyond the data is capped
  };
  for (const RangeRow& row : rows) {
    std::vector<std::pair<std::int64_t, std::int64_t>> got;
    // idx, start and stop carry the position from one NextDivideRange call to the next, so each
    // row begins with fresh zeros. The call takes stop before start, while the collected pairs
    // hold start first.
    std::size_t idx = 0;
    std::int64_t start = 0, stop = 0;
    while (NextDivideRange(row.table, row.minRun, idx, stop, start, row.total)) got.emplace_back(start, stop);
    EXPECT_EQ(got, row.ranges) << row.table.back() << " total " << row.total;
  }
}

// Writes each number as four bytes, lowest first, whatever the byte order of the machine: 5000
// (0x1388) becomes 88 13 00 00.
std::string Ints(const std::vector<std::int32_t>& v) {
  std::string s;
  for (std::int32_t x : v)
    for (int b = 0; b < 4; ++b) s += static_cast<char>(static_cast<std::uint32_t>(x) >> (8 * b));
  return s;
}

std::vector<std::int32_t> ToInts(const std::string& bytes) {
  std::vector<std::int32_t> v;
  // One to three bytes left over at the end are ignored.
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t u = 0;
    // The step through uint8_t keeps a byte of 0x80 or more from being sign-extended over the
    // higher bytes where char is signed.
    for (int b = 0; b < 4; ++b) u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + b])) << (8 * b);
    v.push_back(static_cast<std::int32_t>(u));
  }
  return v;
}

// The magnitude of storage is the number of bytes per value, 2 or 4 in the default channels;
// sampling is in values per second.
struct ChannelDef {
  std::string ext;
  int storage;
  float sampling;
};

// A measurement TEST07.MES in an event folder: a fast 16-bit channel
// (20000 values at 100/s), a slow 32-bit channel (every tenth tick), a lap
// file and a start/stop table at 100 ticks per second.
struct Measurement {
  TempFolder dir;
  std::string event = dir.Path() + "/ev/";
  std::string mes = event + "TEST07.MES";
  std::string base = mes + "/TEST07";
  // The bytes Make wrote to the channel files, kept because Divide shortens the files themselves.
  std::string fast, slow;
  // Tests may change or extend this before Make. Make describes every entry but writes data just
  // for a01 and a02.
  std::vector<ChannelDef> defs = {{"a01", 2, 100}, {"a02", -4, 10}};

  // Can be called again after a division to put the full files back; the folders of the other
  // pieces stay as they are.
  void Make(std::vector<std::int32_t> table = {5000, 9000}) {
    fs::create_directories(mes);
    T_Channels channels;
    channels.SetLength(static_cast<int>(defs.size()));
    for (std::size_t i = 0; i < defs.size(); ++i) {
      TLoggerChannel& d = channels.GetObject(static_cast<int>(i))->Data;
      d.Name.Name = "ch" + std::to_string(i);
      d.User.Extension = defs[i].ext;
      d.User.Storage = defs[i].storage;
      d.Status.Resolution = 8 * std::abs(defs[i].storage);  // the text keeps the width the resolution gives
      d.Status.Sampling = defs[i].sampling;
      d.Status.MainSampling = 100;
    }
    std::vector<std::string> lines;
    WriteChannelsToStrings(channels, lines);
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    WriteBytes(base + ".DDD", text);
    fast.clear();
    // Each value is its own index, so a cut that is off by one value shows in the bytes.
    for (int i = 0; i < 20000; ++i) {
      fast += static_cast<char>(i & 0xFF);
      fast += static_cast<char>(i >> 8);
    }
    std::vector<std::int32_t> s;
    for (int i = 0; i < 2000; ++i) s.push_back(i * 7);
    slow = Ints(s);
    WriteBytes(base + ".a01", fast);
    WriteBytes(base + ".a02", slow);
    // Number of laps, ticks per second and 0, then the lap times. 4999 and 5000 lie on either side
    // of the first cut.
    WriteBytes(base + ".LAP", Ints({6, 100, 0, 100, 4999, 5000, 8000, 12000, 19999}));
    // The same layout as the lap file: number of entries, ticks per second, 0, then the moments.
    std::vector<std::int32_t> stp = {static_cast<std::int32_t>(table.size()), 100, 0};
    stp.insert(stp.end(), table.begin(), table.end());
    WriteBytes(base + ".STP", Ints(stp));
    WriteBytes(base + ".HED", "head");
  }
  // false selects the start/stop table, true the on/off table. EventPath is where the new pieces
  // are made.
  TMeasurementDivider Divider() {
    TMeasurementDivider d(mes, false);
    d.EventPath = event;
    d.MinRun = 1000;
    return d;
  }
  // The common path of a piece's files without extension: ".../TEST08.MES" gives
  // ".../TEST08.MES/TEST08".
  static std::string Base(const std::string& folder) {
    return folder + "/" + fs::path(folder).stem().string();
  }
};

TEST(DivideMeasurement, PiecesTogetherAreTheOriginal) {
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scopedUi(ui);
  Measurement m;
  m.Make();
  TMeasurementDivider d = m.Divider();
  d.Divide();
  // The first piece stays in the original folder; the others take the next numbers.
  ASSERT_EQ(d.Pieces, (std::vector<std::string>{m.mes, m.event + "TEST08.MES", m.event + "TEST09.MES"}));
  EXPECT_FALSE(d.Failed);
  // Joined in order, the pieces must give the original bytes, which rules out values lost or
  // doubled at a cut.
  std::string fast, slow;
  for (const std::string& p : d.Pieces) {
    fast += ReadBytes(Measurement::Base(p) + ".a01");
    slow += ReadBytes(Measurement::Base(p) + ".a02");
  }
  EXPECT_TRUE(fast == m.fast);
  EXPECT_TRUE(slow == m.slow);
  // The first piece has 5000 ticks, and this channel has a value at every tenth: 500 values of 4
  // bytes.
  EXPECT_EQ(ReadBytes(m.base + ".a02").size(), 500u * 4);
  EXPECT_EQ(ToInts(ReadBytes(m.base + ".LAP")), (std::vector<std::int32_t>{2, 100, 0, 100, 4999}));
  // Lap times restart with the piece: 5000 and 8000 become 0 and 3000 after subtracting its start
  // of 5000.
  EXPECT_EQ(ToInts(ReadBytes(Measurement::Base(d.Pieces[1]) + ".LAP")), (std::vector<std::int32_t>{2, 100, 0, 0, 3000}));
  EXPECT_EQ(ToInts(ReadBytes(Measurement::Base(d.Pieces[2]) + ".LAP")), (std::vector<std::int32_t>{2, 100, 0, 3000, 10999}));
  for (const std::string& p : {d.Pieces[1], d.Pieces[2]}) {
    EXPECT_EQ(ReadBytes(p + "/DividedFrom.txt"), m.mes + "\r\n");
    EXPECT_EQ(ReadBytes(Measurement::Base(p) + ".HED"), "head");
    EXPECT_TRUE(fs::exists(Measurement::Base(p) + ".DDD"));
  }
  // The names with "_" are backups of the original files, gone after a complete division.
  EXPECT_FALSE(fs::exists(m.mes + "/_TEST07.a01"));
  EXPECT_FALSE(fs::exists(m.mes + "/_TEST07.LAP"));
}

// Unequal rates: the logger ran at 200/s, the start/stop table counts 50
// ticks per second and the lap file milliseconds. The table's 1250 and 3000
// (25 s, 60 s) are 5000 and 12000 logger ticks; the lap times 25 s and 60 s
// are 25000 and 60000 ms.
TEST(DivideMeasurement, TableAndLapFileAtRatesOtherThanTheLoggers) {
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scopedUi(ui);
  Measurement m;
  // Written by hand rather than with Make, which fixes the rate at 100 everywhere.
  m.defs = {{"a01", 2, 200}, {"a02", -4, 20}};
  fs::create_directories(m.mes);
  T_Channels channels;
  channels.SetLength(2);
  for (int i = 0; i < 2; ++i) {
    TLoggerChannel& d = channels.GetObject(i)->Data;
    d.Name.Name = "ch" + std::to_string(i);
    d.User.Extension = m.defs[static_cast<std::size_t>(i)].ext;
    d.User.Storage = m.defs[static_cast<std::size_t>(i)].storage;
    d.Status.Resolution = 8 * std::abs(d.User.Storage);
    d.Status.Sampling = m.defs[static_cast<std::size_t>(i)].sampling;
    d.Status.MainSampling = 200;
  }
  std::vector<std::string> lines;
  WriteChannelsToStrings(channels, lines);
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  WriteBytes(m.base + ".DDD", text);
  // 200 s: 40000 values at 200/s, 4000 at 20/s.
  std::vector<std::int32_t> fast(40000), slow(4000);
  for (std::size_t i = 0; i < fast.size(); ++i) fast[i] = static_cast<std::int32_t>(i);
  for (std::size_t i = 0; i < slow.size(); ++i) slow[i] = static_cast<std::int32_t>(7 * i);
  std::string fastBytes;
  for (std::int32_t v : fast) fastBytes += {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  WriteBytes(m.base + ".a01", fastBytes);
  WriteBytes(m.base + ".a02", Ints(slow));
  WriteBytes(m.base + ".LAP", Ints({7, 1000, 0, 10000, 24999, 25000, 40000, 59999, 60000, 150000}));
  WriteBytes(m.base + ".STP", Ints({2, 50, 0, 1250, 3000}));
  TMeasurementDivider d = m.Divider();  // MinRun 1000 ticks of the table: 20 s
  d.Divide();
  ASSERT_EQ(d.Pieces, (std::vector<std::string>{m.mes, m.event + "TEST08.MES", m.event + "TEST09.MES"}));
  EXPECT_FALSE(d.Failed);
  // Lap times are shifted in the lap file's own unit: the second piece starts at 25000 ms, so
  // 25000, 40000 and 59999 become 0, 15000 and 34999. Its 16-bit channel runs from 25 s x 200 =
  // 5000 to 60 s x 200 = 12000.
  struct Piece {
    std::size_t fastFrom, fastTo, slowFrom, slowTo;  // value ranges [from, to)
    std::vector<std::int32_t> lap;
  } pieces[] = {
      {0, 5000, 0, 500, {2, 1000, 0, 10000, 24999}},
      {5000, 12000, 500, 1200, {3, 1000, 0, 0, 15000, 34999}},
      {12000, 40000, 1200, 4000, {2, 1000, 0, 0, 90000}},
  };
  for (std::size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(d.Pieces[p]);
    const std::string base = Measurement::Base(d.Pieces[p]);
    EXPECT_TRUE(ReadBytes(base + ".a01") ==
                fastBytes.substr(2 * pieces[p].fastFrom, 2 * (pieces[p].fastTo - pieces[p].fastFrom)));
    EXPECT_EQ(ToInts(ReadBytes(base + ".a02")),
              std::vector<std::int32_t>(slow.begin() + static_cast<std::ptrdiff_t>(pieces[p].slowFrom),
                                        slow.begin() + static_cast<std::ptrdiff_t>(pieces[p].slowTo)));
    EXPECT_EQ(ToInts(ReadBytes(base + ".LAP")), pieces[p].lap);
  }
}

TEST(DivideMeasurement, SecondDivisionReusesItsOwnFolders) {
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scopedUi(ui);
  Measurement m;
  // TEST09 is taken by a piece of another measurement, as its DividedFrom.txt says, so the third
  // piece has to go to TEST10.
  fs::create_directories(m.event + "TEST09.MES");
  WriteBytes(m.event + "TEST09.MES/DividedFrom.txt", m.event + "OTHER01.MES\r\n");
  m.Make();
  TMeasurementDivider first = m.Divider();
  first.Divide();
  ASSERT_EQ(first.Pieces, (std::vector<std::string>{m.mes, m.event + "TEST08.MES", m.event + "TEST10.MES"}));
  // Restores the full files. TEST08 and TEST10 now name this measurement in DividedFrom.txt, so
  // the second division may use them again instead of moving on to TEST11.
  m.Make();
  TMeasurementDivider second = m.Divider();
  second.Divide();
  EXPECT_EQ(second.Pieces, first.Pieces);
  EXPECT_FALSE(fs::exists(m.event + "TEST11.MES"));
  EXPECT_EQ(ReadBytes(m.event + "TEST09.MES/DividedFrom.txt"), m.event + "OTHER01.MES\r\n");
}

TEST(DivideMeasurement, FolderThatCannotBeMadeKeepsTheBackups) {
  platform::ScriptedUi ui;
  platform::ScopedUi scopedUi(ui);
  // One message for each of the two pieces that need a new folder.
  ui.ExpectMessage("TEST08.MES").ExpectMessage("TEST09.MES");
  Measurement m;
  m.Make();
  // A plain file in the place of the event folder: no folder can be made below it.
  WriteBytes(m.dir.Path() + "/blocker", "file");
  TMeasurementDivider d = m.Divider();
  d.EventPath = m.dir.Path() + "/blocker/";
  d.Divide();
  EXPECT_TRUE(d.Failed);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(d.Pieces, (std::vector<std::string>{m.mes}));
  // With Failed set the backups stay, and they still hold the complete data.
  EXPECT_TRUE(ReadBytes(m.mes + "/_TEST07.a01") == m.fast);
  EXPECT_TRUE(ReadBytes(m.mes + "/_TEST07.a02") == m.slow);
  EXPECT_TRUE(fs::exists(m.mes + "/_TEST07.LAP"));
}

TEST(DivideMeasurement, ExtensionFromTheDescriptionStaysInTheFolder) {
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scopedUi(ui);
  Measurement m;
  // Path parts in an extension must not lead out of the folder. The files use "._.._x" after the
  // base name instead, with no slash left in it.
  m.defs.push_back({"../../x", 2, 100});
  m.defs.push_back({"/y", 2, 100});
  m.Make();
  WriteBytes(m.base + "._.._x", m.fast);
  TMeasurementDivider d = m.Divider();
  d.Divide();
  ASSERT_EQ(d.Pieces.size(), 3u);
  EXPECT_FALSE(fs::exists(m.dir.Path() + "/x"));
  EXPECT_FALSE(fs::exists(m.event + "x"));
  EXPECT_FALSE(fs::exists("/y"));
  // Ticks 5000 to 8999 at 100 per second: 4000 values of 2 bytes.
  EXPECT_EQ(ReadBytes(m.event + "TEST08.MES/TEST08._.._x").size(), 4000u * 2);
}

TEST(DivideMeasurement, NothingWithoutTableOrDescription) {
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scopedUi(ui);
  Measurement m;
  m.Make();
  // Without the description the channels are unknown, so Divide leaves the data files as they are.
  fs::remove(m.base + ".DDD");
  TMeasurementDivider d = m.Divider();
  d.Divide();
  EXPECT_TRUE(d.Pieces.empty());
  EXPECT_TRUE(ReadBytes(m.base + ".a01") == m.fast);
  TMeasurementDivider byOnOff(m.mes, true);  // no .ONO
  byOnOff.Divide();
  EXPECT_TRUE(byOnOff.Pieces.empty());
}

TEST(DivideMeasurement, ZeroWidthFirstChannelDividesNothing) {
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scopedUi(ui);
  Measurement m;
  // A width of 0 bytes gives no number of values from the file's size, so there is no length to
  // divide.
  m.defs[0].storage = 0;
  m.Make();
  TMeasurementDivider d = m.Divider();
  d.Divide();
  EXPECT_TRUE(d.Pieces.empty());
  EXPECT_TRUE(ReadBytes(m.base + ".a01") == m.fast);
  // No backup means that Divide stopped before it renamed a file.
  EXPECT_FALSE(fs::exists(m.mes + "/_TEST07.a01"));
}


}  // namespace MeasurementDividerTestFile
