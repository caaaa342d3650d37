// The event channel decoded into lap, section, on/off, start/stop, section
// index and marker files.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recorded/EventTrigger.h"
#include "settings/KanalWertePtr.h"
#include "settings/SettingTextWriter.h"
#include "tests/support/TempFolder.h"

namespace EventTriggerTestFile {


// Writes lists of 16-bit words as the event channel's file, lets TEventTrigger decode them and
// checks the markers, tables, log lines and files that result. Most entries are four words: an ID,
// the low and high word of a value, and the ID's complement as check word, which Not builds (511
// gives 65024). EventRun holds the decoder with its folder and log callbacks; a test changes the
// decoder's fields first, then calls Run, then reads the results. The last test leaves the decoder
// out and shifts a finished lap file.
std::uint16_t Not(int r) { return static_cast<std::uint16_t>(~static_cast<unsigned>(r)); }

// Low byte first, whatever the machine's byte order: 0x1234 becomes 34 12.
std::string Words(const std::vector<std::uint16_t>& w) {
  std::string s;
  for (std::uint16_t x : w) {
    s += static_cast<char>(x & 0xFF);
    s += static_cast<char>(x >> 8);
  }
  return s;
}

// Reads 32-bit numbers low byte first, so the bytes 5, 0, 1, 0 give 65541. Each char is made
// unsigned before it is widened, since a signed char above 127 would otherwise set the higher bits
// too. A rest of fewer than four bytes is dropped.
std::vector<std::int32_t> Ints(const std::string& bytes) {
  std::vector<std::int32_t> v;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
    v.push_back(static_cast<std::int32_t>(static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                                          (static_cast<std::uint8_t>(bytes[i + 2]) << 16) |
                                          (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 3])) << 24)));
  return v;
}

// The callbacks hold this object's address, so an EventRun must stay where it was made and not be
// copied. The folder is declared first and therefore outlives the decoder.
struct EventRun {
  TempFolder dir;
  TEventTrigger ev;
  std::vector<std::string> info, warnings, errors, failed;
  EventRun() {
    ev.FileName = dir.File("RUN");
    ev.EventFile = dir.File("RUN.a01");
    ev.M1 = 0.01f;  // rate 100
    ev.Sampling = 10;
    ev.MainSampling = 100;  // a word position is ten base ticks
    ev.LoggerSamplingRate = 200;
    ev.Log = [this](const std::string& s) { info.push_back(s); };
    ev.LogWarning = [this](const std::string& s) { warnings.push_back(s); };
    ev.LogError = [this](const std::string& s) { errors.push_back(s); };
    ev.TableFailed = [this](const std::string& s) { failed.push_back(s); };
  }
  void Run(const std::vector<std::uint16_t>& w) {
    WriteBytes(ev.EventFile, Words(w));
    ev.Decode();
  }
  // Leaves out the first element, the section line that also heads the marker file, so it may be
  // called only after Run.
  std::vector<std::string> MarkerLines() const {
    return std::vector<std::string>(ev.Markers.begin() + 1, ev.Markers.end());
  }
};

TEST(EventTrigger, MarkerEntriesCountTheirOccurrences) {
  EventRun r;
  // The lone 0 after the first entry is no ID and is passed over; the second 504 is still found
  // and numbered (2). Two words of 0xFFFF form the signed value -1.
  r.Run({504, 42, 0, Not(504), 0, 504, 42, 0, Not(504), 505, 1, 0, Not(505), 506, 3, 0, Not(506), 507, 0xFFFF, 0xFFFF,
         Not(507)});
  EXPECT_EQ(r.MarkerLines(), (std::vector<std::string>{"LT=42", "LT (2)=42", "Pit exit=1", "Pit entry=3",
                                                       "Topspeed measurement=-1"}));
  // Only the 506 and 507 entries leave this log line; the 504 and 505 entries become markers
  // silently.
  EXPECT_EQ(r.info, (std::vector<std::string>{"Added marker: Pit entry=3", "Added marker: Topspeed measurement=-1"}));
  EXPECT_EQ(ReadBytes(r.dir.File("RUN.UDM")),
            "[User defined markers]\r\nLT=42\r\nLT (2)=42\r\nPit exit=1\r\nPit entry=3\r\nTopspeed measurement=-1\r\n");
}

TEST(EventTrigger, FlagBitsStartAndEndAtTheirTicks) {
  EventRun r;
  // bits 0 and 4 at word position 1 (tick 10), then only bit 4 at 5 (tick 50),
  // then the penalty with 3 positions at 9, then nothing at 13.
  r.Run({464, 0x11, 0, Not(464), 464, 0x10, 0, Not(464), 464, 0x0000, 0x0302, Not(464), 464, 0, 0, Not(464)});
  // A line arises where a flag changes, not for each entry: the second entry still has bit 4, so
  // at 50 only green ends. Red ends at 90, where its bit is gone, and its end is listed before the
  // penalty's start.
  EXPECT_EQ(r.MarkerLines(),
            (std::vector<std::string>{"Green flag=10", "Red flag=10", "End green flag=50", "End red flag=90",
                                      "Penalty lose 3 positions=90", "End Penalty lose 3 positions=130"}));
  ASSERT_EQ(r.info.size(), 6u);
  EXPECT_EQ(r.info[0], "New user defined marker: Green flag=10");
}

TEST(EventTrigger, StartsAndEndsOfABitCountSeparately) {
  EventRun r;
  r.Run({464, 1, 0, Not(464), 464, 0, 0, Not(464), 464, 1, 0, Not(464), 464, 0, 0, Not(464)});
  // The second end gets its own (2), because start and end texts are counted apart.
  EXPECT_EQ(r.MarkerLines(), (std::vector<std::string>{"Green flag=10", "End green flag=50", "Green flag (2)=90",
                                                       "End green flag (2)=130"}));
}

TEST(EventTrigger, BadCheckWordIsLoggedWithItsPositionAndSkipped) {
  EventRun r;
  r.Run({0, 511, 7, 0, 1234, 511, 8, 0, Not(511), 511, 9});
  ASSERT_EQ(r.errors.size(), 1u);
  // The ID stands at index 1, and the position named is that of the word after it, as with the
  // flag ticks. Reading then goes on and finds the intact entry at index 5.
  EXPECT_EQ(r.errors[0], "Bad entry in event trigger channel. Not(ID) is wrong! FilePos: 2");
  EXPECT_EQ(r.ev.Laps, (std::vector<std::int32_t>{8}));  // the cut entry at the end ends the reading
  EXPECT_EQ(Ints(ReadBytes(r.dir.File("RUN.LAP"))), (std::vector<std::int32_t>{1, 100, 0, 8}));
}

TEST(EventTrigger, ExistingMarkerFileIsLeftAlone) {
  EventRun r;
  WriteBytes(r.dir.File("RUN.UDM"), "mine");
  r.Run({504, 42, 0, Not(504)});
  EXPECT_EQ(ReadBytes(r.dir.File("RUN.UDM")), "mine");
}

TEST(EventTrigger, SectionEntriesGoToTheIndexFile) {
  EventRun r;
  r.Run({530, 77, 0, Not(530), 512, 5, 1, Not(512), 519, 1, 0, Not(519)});
  // After the header come two records of four numbers. 530 is 0x212 and its record begins 2, 1;
  // 512 is 0x200 and begins 0, 0. The words 5 and 1 join to 1 x 65536 + 5 = 65541. The 519 entry
  // adds no record here or in the section file.
  EXPECT_EQ(Ints(ReadBytes(r.dir.File("RUN.IST"))),
            (std::vector<std::int32_t>{2, 100, 0, 2, 1, 77, 0, 0, 0, 65541, 0}));
  EXPECT_EQ(Ints(ReadBytes(r.dir.File("RUN.SEC"))), (std::vector<std::int32_t>{2, 100, 0, 77, 65541}));
  // The rest of the log line is left open; finding the text at position 0 means that the line
  // starts with it.
  EXPECT_EQ(r.info[0].rfind("ID0212 Stamp: 77  ", 0), 0u);
}

TEST(EventTrigger, TableFilesWrittenByTheirRules) {
  struct Row {
    std::vector<std::uint16_t> words;
    bool ono, stp;
  } rows[] = {
      {{}, false, false},
      {{509, 0, 0, Not(509), 508, 0, 0, Not(508)}, false, false},
      {{509, 0, 0, Not(509), 509, 4, 0, Not(509)}, true, false},
      {{508, 5, 0, Not(508)}, false, true},
  };
  for (const Row& row : rows) {
    EventRun r;
    r.Run(row.words);
    // Lap and section files are written even without entries, then as the bare header of three
    // numbers, while the on/off and start/stop files appear only in some rows.
    EXPECT_EQ(ReadBytes(r.dir.File("RUN.LAP")).size(), 12u);
    EXPECT_EQ(ReadBytes(r.dir.File("RUN.SEC")).size(), 12u);
    EXPECT_EQ(std::filesystem::exists(r.dir.File("RUN.ONO")), row.ono);
    EXPECT_EQ(std::filesystem::exists(r.dir.File("RUN.STP")), row.stp);
  }
  EventRun r;
  r.Run({509, 0, 0, Not(509), 509, 4, 0, Not(509), 508, 5, 0, Not(508)});
  // A leading zero entry is kept once the file is written: count 2, then 0 and 4.
  EXPECT_EQ(Ints(ReadBytes(r.dir.File("RUN.ONO"))), (std::vector<std::int32_t>{2, 100, 0, 0, 4}));
  EXPECT_EQ(Ints(ReadBytes(r.dir.File("RUN.STP"))), (std::vector<std::int32_t>{1, 100, 0, 5}));
}

TEST(EventTrigger, RateFromM1OrTheLogger) {
  struct Row {
    float m1;
    // The rate is the reciprocal of M1, with two special cases: 0 gives 1, and 1e-30, whose
    // reciprocal does not fit 32 bits, gives the logger's rate of 200.
    std::int32_t rate;
  } rows[] = {{0.01f, 100}, {0.0f, 1}, {0.5f, 2}, {1e-30f, 200}};
  for (const Row& row : rows) {
    EventRun r;
    r.ev.M1 = row.m1;
    r.Run({});
    EXPECT_EQ(r.ev.Rate, row.rate) << row.m1;
  }
}

TEST(EventTrigger, PellowTextIsOneTrimmedLine) {
  EventRun r;
  // This entry has four text words between ID and check word, two characters each, low byte first.
  // The line feed turns into a space and the two spaces at the end are cut.
  r.Run({465, 'H' | ('i' << 8), '\n' | ('t' << 8), 'o' | ('p' << 8), ' ' | (' ' << 8), Not(465)});
  EXPECT_EQ(r.MarkerLines(), (std::vector<std::string>{"Pellow: Hi top=10"}));
  ASSERT_EQ(r.info.size(), 1u);
  EXPECT_EQ(r.info[0].rfind("New user defined marker: Pellow: Hi top=10  ", 0), 0u);
}

TEST(EventTrigger, LogLimitEndsWithAWarning) {
  EventRun r;
  std::vector<std::uint16_t> w;
  for (int i = 0; i < 150; ++i) w.insert(w.end(), {511, static_cast<std::uint16_t>(i), 0, Not(511)});
  // The check word 1 is wrong for 511, and the words 0, 0, 1 are no IDs themselves, so each of
  // these entries gives one error.
  for (int i = 0; i < 150; ++i) w.insert(w.end(), {511, 0, 0, 1});
  r.Run(w);
  EXPECT_EQ(r.info.size(), 99u);
  EXPECT_EQ(r.warnings, (std::vector<std::string>{"Too many entries in EventTrg to write all in protocol!"}));
  // The closing message is in the same list: 99 errors and then the notice. The limit concerns the
  // log alone, as all 150 laps are still stored.
  ASSERT_EQ(r.errors.size(), 100u);
  EXPECT_EQ(r.errors[99], "Too many errors in EventTrg to write all in protocol!");
  EXPECT_EQ(r.ev.Laps.size(), 150u);
}

TEST(EventTrigger, TablesOfTheSettingAreRefilled) {
  EventRun r;
  TTableSetting tables(2);
  tables[0].Number = 255;
  tables[1].Number = 252;
  r.ev.Tables = &tables;
  r.Run({511, 3, 0, Not(511), 511, 9, 0, Not(511)});
  EXPECT_EQ(tables[0].Count, 2);
  // Two entries of four bytes; byte 4 is the low byte of the second lap.
  EXPECT_EQ(tables[0].Values.ByteSize, 8);
  EXPECT_EQ(tables[0].Values.Buffer[4], 9);
  EXPECT_EQ(tables[1].Count, 0);
}

// The refilled tables reach the measurement's setting text with their
// entries (a lap table with room for 64 16-bit laps now holds the two laps
// 3 and 9 as 32-bit entries), and the tables the setting lacks are made:
// section times (254), on/off (253) and start/stop (252), each empty, with
// the event channel's M1 0.01 (3C23D70A).
TEST(EventTrigger, RefilledAndMadeTablesReachTheSettingText) {
  EventRun r;
  TSetting s;
  s.TableRead = true;
  TLoggerTable lap;
  lap.Number = 255;
  lap.Name = "Laptime";
  lap.MaxEntries = 64;
  lap.Count = 3;
  lap.Resolution = 16;
  // Room for 64 entries of two bytes with an old value in it, so the text below shows that both
  // contents and entry width are replaced.
  KP_Alloc(lap.Values, 64, 2);
  lap.Values.Buffer[0] = 1;
  lap.ContentsRead = true;
  s.TableSetting.push_back(lap);
  r.ev.Tables = &s.TableSetting;
  r.Run({511, 3, 0, Not(511), 511, 9, 0, Not(511)});
  // The numbers are hexadecimal: 40 is the room for 64 entries, 20 the new width of 32 bits, and
  // 4FF ends in the table number 255. A table made by the decoder has room 0 and a third line with
  // M1.
  EXPECT_EQ(TablesText(s, 255), "[4FF]\r\n1=40,2,20,Laptime,0,0,0,\r\n2=3,9,\r\n");
  EXPECT_EQ(TablesText(s, 254), "[4FE]\r\n1=0,0,20,Sectime,0,0,0,\r\n2=\r\n3=0,0,0,3C23D70A,0,0,0,0,\r\n");
  EXPECT_EQ(TablesText(s, 253), "[4FD]\r\n1=0,0,20,OnOff,0,0,0,\r\n2=\r\n3=0,0,0,3C23D70A,0,0,0,0,\r\n");
  EXPECT_EQ(TablesText(s, 252), "[4FC]\r\n1=0,0,20,StartStop,0,0,0,\r\n2=\r\n3=0,0,0,3C23D70A,0,0,0,0,\r\n");
}

TEST(EventTrigger, UnwritableTableIsReportedOnce) {
  EventRun r;
  // Returning false stands for a failed write, here for the lap file alone; its full name must
  // reach TableFailed once and no other file may be named.
  r.ev.SaveTable = [](const std::string& f, const std::vector<std::int32_t>&, std::int32_t) {
    return f.find(".LAP") == std::string::npos;
  };
  r.Run({});
  EXPECT_EQ(r.failed, (std::vector<std::string>{r.dir.File("RUN.LAP")}));
}

// The source's header (count, rate, 0) stays; 100 - 50 = 50, 0 stays 0,
// 30 - 50 is below 0 and becomes 0, a negative value stays. The target is
// made when the measurement holds no table yet (a download copies the
// logger's tables in only after the decompressor), and the source is found
// in any letter case; without a source the target stays as it is. The
// fault: a missing target kept the download's laps unshifted.
TEST(EventTrigger, LapFileShiftedByTheDroppedTime) {
  // Writes numbers in the form Ints reads. The shift works on the unsigned value, so -5 becomes FB
  // FF FF FF.
  const auto ints = [](std::vector<std::int32_t> v) {
    std::string s;
    for (std::int32_t x : v)
      for (int b = 0; b < 4; ++b) s += static_cast<char>(static_cast<std::uint32_t>(x) >> (8 * b));
    return s;
  };
  const std::vector<std::int32_t> shifted{4, 100, 0, 50, 0, 0, -5};
  const struct {
    const char* name;
    const char* sourceOnDisk;  // null: no source
    bool targetBefore;
    std::vector<std::int32_t> expected;  // empty: no target
  } cases[] = {
      {"a shorter target is overwritten", "src.LAP", true, shifted},
      {"a missing target is made", "src.LAP", false, shifted},
      {"the source in other letters", "src.lap", false, shifted},
      {"no source leaves the target", nullptr, true, {0, 100, 0}},
      {"no source makes no target", nullptr, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    if (c.sourceOnDisk) WriteBytes(dir.File(c.sourceOnDisk), ints({4, 100, 0, 100, 0, 30, -5}));
    // The old target is a bare header of 12 bytes, shorter than the 28 bytes of the shifted table,
    // and its count of 0 must give way to 4.
    if (c.targetBefore) WriteBytes(dir.File("RUN.LAP"), ints({0, 100, 0}));
    ShiftTableFile(dir.File("RUN.LAP"), dir.File("src.LAP"), 50);
    // An empty list means that the file must not exist, which differs from a table without
    // entries, whose header alone has three numbers.
    if (c.expected.empty())
      EXPECT_FALSE(std::filesystem::exists(dir.File("RUN.LAP")));
    else
      EXPECT_EQ(Ints(ReadBytes(dir.File("RUN.LAP"))), c.expected);
  }
}


}  // namespace EventTriggerTestFile
