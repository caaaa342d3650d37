// Placing CAN database signalList into free CAN input channels and the
// calculation lines of the raw words, checked by decoding frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editors/interface/DbcConverterBinding.h"
#include "editors/interface/DbcExport.h"
#include "editors/interface/DbcSlots.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/editors/CalSections.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TempFolder.h"

namespace DbcSlotsTestFile {

// A converted signal: identifier, layout word (start | length << 8, bit 15
// Motorola), sign.
TLoggerChannel Signal(const std::string& name, std::int32_t id, int start, int length, bool motorola = false,
                      bool isSigned = false, bool extended = false) {
  TLoggerChannel d;
  d.Status.Typ = 4;
  d.Name.Name = name;
  d.Params.P1 = id;
  // Start 8 and length 16 give 0x1008; Motorola 11|12 gives 0x8C0B. The length must stay below
  // 128, or it would run into the Motorola bit.
  d.Params.P2 = start | length << 8 | (motorola ? 0x8000 : 0);
  d.Calc.DataType = isSigned ? 1 : 0;
  // These two values come back in the calculation lines as R(0.5000000,-3.0000000).
  d.Calc.Calibration.M1 = 0.5f;
  d.Calc.Calibration.M2 = -3;
  d.Status.Mode = extended ? 1 << 11 : 0;
  d.Status.Sampling = 100;
  return d;
}

// The dest member owns the slots and array holds pointers to them, which is what the assigner
// works on. Placing therefore shows up directly in dest, where D() reads it.
class SlotsTest : public testing::Test {
 protected:
  SlotsTest() { NewUi(); }
  // A fresh script; dialogs not in it fail the test.
  platform::ScriptedUi& NewUi() {
    // The old scope refers to the old script, so it has to go before the script is replaced.
    scope.reset();
    ui = std::make_unique<platform::ScriptedUi>([this](const std::string& d) { unexpected.push_back(d); });
    scope = std::make_unique<platform::ScopedUi>(*ui);
    return *ui;
  }
  // Runs after the test body, so a dialog at any point of the test is caught. The first entry is
  // read only when the check has failed, so an empty list does no harm.
  ~SlotsTest() override { EXPECT_TRUE(unexpected.empty()) << unexpected.front(); }

  // The lines written for one signal when all its message's words were
  // recorded.
  static std::vector<std::string> LinesFor(const TLoggerChannel& d) {
    T_Channels selected;
    selected.SetLength(1);
    selected[0]->Data = d;
    std::set<std::string> names;
    // Names the four words at bytes 0, 2, 4 and 6, so an empty result means that the layout was
    // refused, not that a word was missing.
    for (int w = 0; w < 8; w += 2) names.insert(RawWordName(static_cast<std::uint32_t>(d.Params.P1), false, w));
    return DbcImportCalLines(selected, names, T_Channels());
  }

  // Free slotList: resolution, sub type bits.
  void Slots(const std::vector<std::pair<int, int>>& kinds) {
    // Each slot is reset to a fresh channel, so a loop can call this again without traces of the
    // previous round. The low four bits of P3 (2 here) are the port that placed signals must take
    // over.
    dest.SetLength(static_cast<int>(kinds.size()));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      TLoggerChannel& d = dest[static_cast<int>(i)]->Data;
      d = TLoggerChannel{};
      d.Status.Typ = 4;
      d.Status.Resolution = kinds[i].first;
      d.Status.SubTyp = kinds[i].second;
      d.Params.P3 = 0x32;
      d.Name.Name = "free" + std::to_string(i);
    }
    // The pointers are collected anew after the resize, as the old ones may no longer match dest.
    array.clear();
    for (int i = 0; i < dest.Count(); ++i) array.push_back(dest[i]);
  }
  T_Channels Picked(const std::vector<TLoggerChannel>& signalList) {
    T_Channels c;
    c.SetLength(static_cast<int>(signalList.size()));
    for (std::size_t i = 0; i < signalList.size(); ++i) c[static_cast<int>(i)]->Data = signalList[i];
    return c;
  }
  const TLoggerChannel& D(int i) { return dest[i]->Data; }

  std::vector<std::string> unexpected;
  std::unique_ptr<platform::ScriptedUi> ui;
  std::unique_ptr<platform::ScopedUi> scope;
  TestSettingsServices services;
  T_Channels dest;
  TChannelArray array;
};

// With bits 8 and 15 a slot can take an unaligned signal through mask and divider. Bit 11 lets it
// take an extended identifier; one row of the placement table clears it to have such a signal
// refused.
constexpr int kSplit = 0x100 | 0x8000 | 0x800;

// Goes through 2 * 64 * 32 = 4096 layouts. For each one a value is encoded into a frame, the frame
// is cut into raw words, and the generated lines must give the value back before scaling.
TEST_F(SlotsTest, RawWordLinesDecodeEveryLayout) {
  int checked = 0, refused = 0;
  for (bool motorola : {false, true}) {
    for (int start = 0; start < 64; ++start) {
      for (int length = 1; length <= 32; ++length) {
        const TLoggerChannel d = Signal("S", 0x123, start, length, motorola);
        const std::vector<std::string> lines = LinesFor(d);
        // Where the signal's bits lie; a signal leaving the frame is refused.
        bool inside = true;
        {
          // Intel bits count upwards. Motorola bits count down within a byte and go from bit 0 to
          // bit 7 of the next byte, hence + 15: start 3 with length 5 covers 3, 2, 1, 0, 15.
          int pos = start;
          for (int i = 0; i < length; ++i) {
            if (pos < 0 || pos >= 64) inside = false;
            pos = motorola ? (pos % 8 == 0 ? pos + 15 : pos - 1) : pos + 1;
          }
        }
        if (lines.empty()) {
          // An Intel signal fits two words while its offset in the first word plus its length is
          // at most 32: 8|24 fits, 8|25 needs a third word. Motorola refusals are just counted.
          ++refused;
          // Only signalList over more than two words, or leaving the frame.
          if (inside && !motorola) {
            EXPECT_GT(start % 16 + length, 32) << start << "/" << length;
          }
          continue;
        }
        ASSERT_TRUE(inside) << motorola << " " << start << "/" << length;
        // Zero, all bits set, a mixed pattern, the lowest bit alone and the highest bit alone. The
        // shifts are done in 64 bits because the length goes up to 32.
        for (std::uint64_t raw : {std::uint64_t{0}, (std::uint64_t{1} << length) - 1, std::uint64_t{0x5A5A5A5A} & ((std::uint64_t{1} << length) - 1),
                                  std::uint64_t{1}, std::uint64_t{1} << (length - 1)}) {
          std::uint8_t frame[8];
          // The bits around the signal are not all zero, so a wrong shift or mask picks up foreign
          // bits and is noticed.
          for (auto& b : frame) b = 0xC3;
          EncodeCanSignal(frame, start, length, motorola, raw);
          std::map<std::string, TCalValue> words;
          // A raw word is recorded low byte first: bytes 0x34, 0x12 give 0x1234. For Motorola
          // signals the generated lines have to swap the bytes themselves.
          for (int w = 0; w < 8; w += 2) words[RawWordName(0x123, false, w)] = {frame[w] + 256 * frame[w + 1], 2};
          const std::optional<TCalOutcome> run = RunCalSection(lines, words);
          // If the section could not be run, the empty value differs from the number, and the
          // check fails without reading a missing result.
          EXPECT_EQ(run ? run->Masked : std::nullopt, static_cast<std::int64_t>(raw)) << (motorola ? "Motorola " : "Intel ") << start << "/" << length;
          ++checked;
        }
      }
    }
  }
  // These two guards keep the test from passing when the loop refused everything or refused
  // nothing.
  EXPECT_GT(checked, 1000);
  EXPECT_GT(refused, 0);
}

TEST_F(SlotsTest, LinesAfterTheAndAndTheMake32Sections) {
  // Bits 4 to 19 lie in words 0 and 2, so the lines join both, divide by 2^4 and mask with 2^16 -
  // 1. The sign bit is then already on bit 15 and needs no moving.
  TLoggerChannel s16 = Signal("Speed", 0x100, 4, 16, false, true);
  s16.Name.Dimension = "km/h";
  TLoggerChannel s12 = Signal("Temp", 0x100, 4, 8, false, true);
  // Motorola 7|16 fills word 0 completely. After the byte swap its lowest bit is bit 0, so there
  // is no division.
  TLoggerChannel m = Signal("Pressure", 0x100, 7, 16, true, true);
  // A Lo and a Hi channel with the same stem give a joining section, whichever comes first in the
  // list. "Other" has no partner and gives none.
  T_Channels channels = Picked({Signal("EngLo", 1, 0, 16), Signal("EngHi", 1, 16, 16), Signal("Other", 1, 0, 8),
                                Signal("GearHi", 1, 0, 16), Signal("GearLo", 1, 0, 16)});
  std::set<std::string> names = {"CAN_DB_100_0", "CAN_DB_100_2"};
  const std::vector<std::string> lines = DbcImportCalLines(Picked({s16, s12, m}), names, channels);
  const std::vector<std::string> expected = {
      "[Speed]", "IfExists(#CAN_DB_100_0)", "IfExists(#CAN_DB_100_2)", "C1=Make32(#CAN_DB_100_2, #CAN_DB_100_0)",
      "C1=Div(#C1,16)", "C1=And(#C1,65535)", "C1=Word(#C1, 0, 65535)", "C1=Signed(#C1)", "C1=Set(DIM = km/h)",
      "Result=F(#C1, R(0.5000000,-3.0000000))", "",
      // A signed byte: C1 * 65537 div 2^8 puts its sign bit on bit 15; once
      // signed it is divided back by 2^(16 - 8).
      "[Temp]", "IfExists(#CAN_DB_100_0)", "C1=Div(#CAN_DB_100_0,16)", "C1=And(#C1,255)", "C1=Make32(#C1, #C1)",
      "C1=Div(#C1,256)", "C1=Word(#C1, 0, 65535)", "C1=Signed(#C1)", "C1=Div(#C1,256)",
      "Result=F(#C1, R(0.5000000,-3.0000000))", "",
      "[Pressure]", "IfExists(#CAN_DB_100_0)", "C1=Swap(#CAN_DB_100_0)", "C1=And(#C1,65535)",
      "C1=Word(#C1, 0, 65535)", "C1=Signed(#C1)", "Result=F(#C1, R(0.5000000,-3.0000000))", "",
      "[Eng]", "IfExists(#EngHi)", "IfExists(#EngLo)", "Result=Make32(#EngHi,#EngLo)", "",
      "[Gear]", "IfExists(#GearHi)", "IfExists(#GearLo)", "Result=Make32(#GearHi,#GearLo)", ""};
  EXPECT_EQ(lines, expected);
  // A word not recorded: no section.
  EXPECT_TRUE(DbcImportCalLines(Picked({s16}), {"CAN_DB_100_0"}, T_Channels()).empty());
  EXPECT_TRUE(DbcImportCalLines(Picked({s16}), {"CAN_DB_100_2"}, T_Channels()).empty());
}

TEST_F(SlotsTest, FreeCanInputsAreThoseWithoutIdentifier) {
  T_Channels c = Picked({Signal("used", 0x100, 0, 8), Signal("free", 0, 0, 8), Signal("analog", 0, 0, 8)});
  // This channel has no identifier either, so its type alone must keep it out.
  c[2]->Data.Status.Typ = 1;
  const TChannelArray free = FreeCanInputChannels(c);
  ASSERT_EQ(free.size(), 1u);
  // The result points at the channel itself rather than a copy, so placing into it changes the
  // setting.
  EXPECT_EQ(free[0], c[1]);
}

// The identifier is written in upper-case hex, padded to eight digits when extended, followed by
// the byte offset of the word.
TEST_F(SlotsTest, RawWordNames) {
  EXPECT_EQ(RawWordName(0x7AB, false, 6), "CAN_DB_7AB_6");
  EXPECT_EQ(RawWordName(0x1ABCDEF, true, 0), "CAN_DB_01ABCDEF_0");
}

// The slots are pairs of resolution and sub-type bits, as Slots() takes them.
struct PlaceCase {
  const char* what;
  std::vector<std::pair<int, int>> slotList;
  bool combine;
  TLoggerChannel signal;
  // expected per slot: name ("" untouched), P2, FixDivi, mask
  std::vector<std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t>> out;
  bool exported;
};

TEST_F(SlotsTest, PlacementTable) {
  // Intel 4|8 covers bits 4 to 11, so two bytes are read from bit 0 (0x1000), masked with 0xFF <<
  // 4 = 0xFF0 and divided by 16. Motorola 11|12 reads bytes 1 and 2 (0x9008) with mask 0xFFF and
  // divider 1. A full 32-bit mask would remove nothing, so that row expects mask 0.
  const std::vector<PlaceCase> cases = {
      {"Intel 8|16 directly, P2 kept", {{16, 0}}, false, Signal("A", 0x100, 8, 16), {{"A", 0x1008, 0, 0}}, true},
      {"Intel 4|8 through mask and divider", {{16, kSplit}}, false, Signal("A", 0x100, 4, 8), {{"A", 0x1000, 16, 0xFF0}}, true},
      {"Intel 4|8 with combine: raw word 0", {{16, kSplit}}, true, Signal("A", 0x100, 4, 8),
       {{"CAN_DB_100_0", 0x1000, 0, 0}}, false},
      {"32 bits aligned into two 16-bit slotList", {{16, 0}, {16, 0}}, false, Signal("A", 0x100, 16, 32),
       {{"ALo", 0x1010, 0, 0}, {"AHi", 0x1020, 0, 0}}, true},
      {"32 bits aligned into a wide slot", {{32, 0}}, false, Signal("A", 0x100, 0, 32), {{"A", 0x2000, 0, 0}}, true},
      {"Motorola 3|4 on the mask path", {{16, kSplit}}, false, Signal("A", 0x100, 3, 4, true),
       {{"A", 0x8800, 1, 0xF}}, true},
      {"Motorola 11|12 over two bytes", {{16, kSplit}}, false, Signal("A", 0x100, 11, 12, true),
       {{"A", 0x9008, 1, 0xFFF}}, true},
      {"aligned Motorola 32 bits, mask 2^32-1", {{32, kSplit}}, false, Signal("A", 0x100, 7, 32, true),
       {{"A", 0xA000, 1, 0}}, true},
      {"extended into a slot without the ability", {{16, kSplit & ~0x800}}, false,
       Signal("A", 0x100, 0, 8, false, false, true), {{"", 0, 0, 0}}, false},
      {"longer than 32 bits", {{32, kSplit}}, false, Signal("A", 0x100, 0, 40), {{"", 0, 0, 0}}, false},
      {"Signal8 at bits 60-74 leaves the frame", {{32, kSplit}}, false, Signal("Signal8", 0x100, 60, 15),
       {{"", 0, 0, 0}}, false},
      {"Motorola raw over three words", {{16, 0}, {16, 0}, {16, 0}}, true, Signal("A", 0x100, 8, 32, true),
       {{"", 0, 0, 0}, {"", 0, 0, 0}, {"", 0, 0, 0}}, false},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    Slots(c.slotList);
    // A row whose first slot stays untouched is a refusal, and it must be reported with one
    // message.
    if (!c.out.empty() && std::get<0>(c.out[0]).empty()) NewUi().ExpectMessage();
    TDbcSlotAssigner a(array, c.combine);
    T_Channels picked = Picked({c.signal});
    a.AssignChannelsToSlots(picked);
    // This is also false for a signal recorded as a raw word, since its value comes from the
    // calculation lines and not from a channel of its own.
    EXPECT_EQ(picked[0]->Data.IsExported, c.exported);
    for (std::size_t i = 0; i < c.out.size(); ++i) {
      const TLoggerChannel& d = D(static_cast<int>(i));
      const auto& [name, p2, divi, mask] = c.out[i];
      if (name.empty()) {
        // A refused signal must leave the slot as it was, still free under its old name.
        EXPECT_EQ(d.Name.Name.str(), "free" + std::to_string(i));
        EXPECT_EQ(d.Status.Mode, 0);
        continue;
      }
      EXPECT_EQ(d.Name.Name.str(), name);
      EXPECT_EQ(d.Params.P2, p2);
      EXPECT_EQ(d.Params.P1, 0x100);
      // The signal's own (0) with the port of the first free slot.
      EXPECT_EQ(d.Params.P3, 0x02);
      EXPECT_EQ(d.FixFormula.FixDivi, divi);
      EXPECT_EQ(d.Calc.MaskValue, mask);
      // The mask bit in the mode and the mask value have to agree, or the slot would be read with
      // a mask that is not there.
      EXPECT_EQ((d.Status.Mode & 0x100) != 0, mask != 0);
      EXPECT_EQ(d.Status.Mode & 0xC0, 0xC0);
    }
    // Makes sure that the message expected for a refusal really came.
    EXPECT_EQ(ui->Pending(), 0u);
  }
}

TEST_F(SlotsTest, MaskPathReadsTheSignalBack) {
  // What the logger does with a mask-path slot: reads whole bytes from the
  // start byte in the signal's order, masks, divides.
  int checked = 0;
  for (int width : {16, 32}) {
    for (bool motorola : {false, true}) {
      for (int start = 0; start < 64; ++start) {
        for (int length = 1; length <= 32; ++length) {
          Slots({{width, kSplit}});
          TDbcSlotAssigner a(array, false);
          NewUi();
          // Many layouts are refused with a message and others are not. One is allowed in each
          // round, and the next NewUi() drops it if unused.
          ui->ExpectMessage();
          T_Channels picked = Picked({Signal("A", 0x100, start, length, motorola)});
          a.AssignChannelsToSlots(picked);
          const TLoggerChannel& d = D(0);
          // Skips refused signals and raw words, and also signals placed directly, whose divider
          // is still the 0 of a fresh slot.
          if (!picked[0]->Data.IsExported || d.FixFormula.FixDivi == 0) continue;
          // Bit 15 of the layout word is the byte order, so it is cut off from the length: 0x9008
          // gives first byte 1 and 16 bits.
          const int firstByte = (d.Params.P2 & 0xFF) / 8, bits = (d.Params.P2 >> 8) & 0x7F;
          // The read must neither be wider than the slot nor go past the eighth byte of the frame.
          ASSERT_LE(bits, width) << start << "/" << length;
          ASSERT_LE(firstByte + bits / 8, 8) << start << "/" << length;
          for (std::uint64_t raw : {(std::uint64_t{1} << length) - 1, std::uint64_t{0x5A5A5A5A} & ((std::uint64_t{1} << length) - 1)}) {
            std::uint8_t frame[8];
            for (auto& b : frame) b = 0xC3;
            EncodeCanSignal(frame, start, length, motorola, raw);
            std::uint64_t v = 0;
            for (int i = 0; i < bits / 8; ++i)
              v = motorola ? v << 8 | frame[firstByte + i] : v | std::uint64_t{frame[firstByte + i]} << (8 * i);
            // The cast to unsigned 32 bits comes first, as a mask with bit 31 set would otherwise
            // be sign-extended over the upper half of the 64-bit value.
            if (d.Status.Mode & 0x100) v &= static_cast<std::uint32_t>(d.Calc.MaskValue);
            // After the mask the division is exact: Intel 4|8 with all bits set leaves 0xFF0, and
            // 0xFF0 / 16 = 0xFF.
            EXPECT_EQ(v / static_cast<std::uint64_t>(d.FixFormula.FixDivi), raw)
                << width << (motorola ? " Motorola " : " Intel ") << start << "/" << length;
            ++checked;
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 200);
}

TEST_F(SlotsTest, TwoFilesTakeDistinctSlotsAndSharedWordsOneSlot) {
  Slots({{16, kSplit}, {16, kSplit}, {16, kSplit}, {16, kSplit}, {16, kSplit}});
  // One assigner serves both files. It remembers the slots taken and the raw words named, so the
  // second call goes on behind the first.
  TDbcSlotAssigner a(array, true);
  // File A: two signalList in the same word share its raw word channel.
  T_Channels first = Picked({Signal("A1", 0x200, 4, 8), Signal("A2", 0x200, 12, 3)});
  a.AssignChannelsToSlots(first);
  EXPECT_EQ(D(0).Name.Name.str(), "CAN_DB_200_0");
  EXPECT_EQ(D(1).Name.Name.str(), "free1");
  // File B: a 32-bit aligned signal into two 16-bit slotList, after A's.
  T_Channels second = Picked({Signal("B", 0x300, 0, 32)});
  a.AssignChannelsToSlots(second);
  EXPECT_EQ(D(1).Name.Name.str(), "BLo");
  EXPECT_EQ(D(2).Name.Name.str(), "BHi");
  ASSERT_EQ(a.Channels.Count(), 3);
  EXPECT_EQ(a.Channels[0]->Data.Name.Name.str(), "CAN_DB_200_0");
  EXPECT_EQ(a.Channels[1]->Data.Name.Name.str(), "BLo");
  EXPECT_EQ(a.Channels[2]->Data.Name.Name.str(), "BHi");
  // Holds the raw words but not the BLo and BHi halves, which are found through the channel list.
  EXPECT_EQ(a.NameList, (std::set<std::string>{"CAN_DB_200_0"}));
  // One report per slot taken.
  EXPECT_EQ(services.Posted.size(), 3u);
  // The signals of both files go into one calculation. [A1] and [A2] both read the shared raw
  // word, while [B] comes from the BLo and BHi channels, as no raw word of 0x300 was recorded.
  T_Channels all = Picked({first[0]->Data, first[1]->Data, second[0]->Data});
  const std::vector<std::string> lines = DbcImportCalLines(all, a.NameList, a.Channels);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[A1]"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[A2]"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[B]"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[B]"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Result=Make32(#BHi,#BLo)"), 1);
}

TEST_F(SlotsTest, NoFreeSlotStopsThePlacing) {
  Slots({{16, 0}});
  // One message for two signals left over: placing ends at the first signal without a slot, or a
  // second message would fail the test.
  ui->ExpectMessage("4060000");
  TDbcSlotAssigner a(array, false);
  T_Channels picked = Picked({Signal("A", 0x100, 0, 16), Signal("B", 0x100, 16, 16), Signal("C", 0x100, 32, 16)});
  a.AssignChannelsToSlots(picked);
  EXPECT_TRUE(picked[0]->Data.IsExported);
  EXPECT_FALSE(picked[1]->Data.IsExported);
  EXPECT_EQ(a.Channels.Count(), 1);
  EXPECT_EQ(ui->Pending(), 0u);
}

TEST_F(SlotsTest, CalculationFileWrittenInPlaceUnderAnotherCase) {
  TempFolder dir;
  const std::string events = dir.Path() + "/";
  // A file system that tells case apart would otherwise end up with two calculation files, so the
  // existing name must be kept and its content replaced.
  WriteBytes(events + "dbc_import.cal", "old");
  ASSERT_TRUE(WriteDbcImportCal({"[A]", ""}, events));
  EXPECT_EQ(ReadBytes(events + "dbc_import.cal"), "[A]\r\n\r\n");
  EXPECT_FALSE(std::filesystem::exists(events + "DBC_Import.CAL"));
}


TEST_F(SlotsTest, PlacedSlotsExportedAndConvertedAgainGiveTheSignals) {
  // Import, place, export as DBC, convert again: every signal placed
  // directly or through mask and divider comes back with its own layout.
  const std::string library = std::string(TELVANO_BIN_DIR) + "/Dexorn.so";
  if (!std::filesystem::exists(library)) GTEST_SKIP() << "Dexorn.so not built";
  const std::vector<TLoggerChannel> in = {
      Signal("IntelWord", 0x100, 8, 16),        Signal("IntelNibbles", 0x101, 4, 8),
      Signal("MotoNibble", 0x102, 3, 4, true),  Signal("MotoTwelve", 0x103, 11, 12, true),
      Signal("MotoLong", 0x104, 7, 32, true),   Signal("IntelLong", 0x105, 0, 32),
      Signal("Signed", 0x106, 16, 16, false, true)};
  // The two 32-bit signals need the two wide slots. Split into Lo and Hi halves, they would come
  // back under other names and not be found below.
  Slots({{16, kSplit}, {16, kSplit}, {16, kSplit}, {16, kSplit}, {32, kSplit}, {32, kSplit}, {16, kSplit}});
  for (int i = 0; i < dest.Count(); ++i) dest[i]->Data.Status.Typ = 4;
  TDbcSlotAssigner a(array, false);
  T_Channels picked = Picked(in);
  a.AssignChannelsToSlots(picked);
  for (int i = 0; i < picked.Count(); ++i) ASSERT_TRUE(picked[i]->Data.IsExported) << i;
  const auto lines = BuildCanChannelsDbc(dest, false, {"VERSION \"\"", "", "NS_ :", "", "BS_:", "", "BU_:"});
  ASSERT_TRUE(lines);
  TempFolder dir;
  std::string text;
  for (const std::string& l : *lines) text += l + "\r\n";
  WriteBytes(dir.File("out.dbc"), text);
  std::vector<std::string> messages;
  TDbcConverterBinding binding(library, [&](const std::string& m) { messages.push_back(m); });
  binding.CallConvertDbcToLdd(dir.File("out.dbc"), dir.File("back.LDD"));
  T_Channels back;
  ASSERT_TRUE(ReadChannelSettingText(SplitSettingLines(ReadBytes(dir.File("back.LDD"))), back)) << text;
  // The count is compared too, so a signal that was split or added on the way is noticed.
  ASSERT_EQ(back.Count(), static_cast<int>(in.size())) << text;
  for (const TLoggerChannel& want : in) {
    const T_Channel* got = back.FindByName(want.Name.Name.view());
    ASSERT_NE(got, nullptr) << want.Name.Name.str() << "\n" << text;
    EXPECT_EQ(got->Data.Params.P1, want.Params.P1) << want.Name.Name.str();
    // The layout must be the signal's own again, not the wider read of the slot: IntelNibbles is
    // placed as 0x1000 with a mask and has to return as 4|8, which is 0x0804.
    EXPECT_EQ(got->Data.Params.P2 & 0xFFFF, want.Params.P2) << want.Name.Name.str() << "\n" << text;
    EXPECT_EQ(got->Data.Calc.DataType & 1, want.Calc.DataType & 1) << want.Name.Name.str();
  }
  EXPECT_TRUE(messages.empty());
}

}  // namespace DbcSlotsTestFile
