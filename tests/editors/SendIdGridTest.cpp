// The send identifier page: cell placement, the checks of an entered
// identifier or range, the range fill, the 29-bit switch-off lists and
// questions, the DAQ rows and the modal prompt's result.
#include <gtest/gtest.h>

#include <deque>

#include "editors/interface/SendIdGrid.h"
#include "settings/Channel.h"
#include "settings/Setting.h"

namespace SendIdGridTestFile {

// Builds the message text from the text number alone, so an expected "T2600005 1 Speed" means text
// 2600005 followed by what the check itself appended: the channel number and its name.
std::string T(int id) { return "T" + std::to_string(id); }

// One channel of a test setting. Pos is its byte offset in the recorded vector. For a CAN channel
// (Typ 4) P1 is the identifier it receives and the low bits of P3 are its bus, so P3 = 0x10 still
// means bus 0.
struct Ch {
  const char* Name;
  int Typ, Resolution, Pos, P1, P3;
};

// Interfaces: [CAN (bus 0), serial, CCP V2 (bus 1), CAN (bus 2)].
TSetting Setting(const std::vector<Ch>& chans, std::vector<std::int32_t> ids = {0x100, 0x200, 0x300}) {
  TSetting s;
  for (int k : {1, 2, 6, 1}) AddInterface(s.InterfaceSetting, k);
  // Only the first CAN interface takes the identifiers of the caller. The last one keeps a single
  // 0x100, so tests can tell the two buses apart.
  std::get<TCanInterface>(s.InterfaceSetting[0].Data.Additional).SendIds = ids;
  std::get<TCanInterface>(s.InterfaceSetting[3].Data.Additional).SendIds = {0x100};
  T_Channels& c = s.ChannelSetting.emplace();
  c.SetLength(static_cast<int>(chans.size()));
  for (std::size_t i = 0; i < chans.size(); ++i) {
    TLoggerChannel& d = c[static_cast<int>(i)]->Data;
    d.Name.Name = chans[i].Name;
    d.Status.Typ = chans[i].Typ;
    d.Status.Resolution = chans[i].Resolution;
    d.User.PosInRARecord = chans[i].Pos;
    // Channel numbers count from 1 while list places count from 0. Messages show the number;
    // results such as BChannels carry the place.
    d.User.ChannelNr = static_cast<int>(i) + 1;
    d.Params.P1 = chans[i].P1;
    d.Params.P3 = chans[i].P3;
  }
  return s;
}

// The identifier entry is Pos div 8 and the cell is (Pos mod 8) div 2 + 1, since cell 0 holds the
// identifier. "A" at 10 gives entry 1, byte 2, cell 2; "E" at 22 gives entry 2, byte 6, cell 4.
// "F" at 24 would need entry 3, which three identifiers do not have, so it is left out.
TEST(SendIdGrid, ChannelsGoIntoTheirRowAndByteColumn) {
  TSetting s = Setting({{"A", 2, 16, 10, 0, 0},    // row 2 (entry 1), column "2-3"
                        {"B", 4, 8, 0, 0, 0},      // entry 0, "0-1"
                        {"C", 4, 8, 1, 0, 0},      // same two-byte slot
                        {"D", 2, 0, 2, 0, 0},      // no resolution: not shown
                        {"E", 2, 16, 22, 0, 0},    // entry 2, "6-7"
                        {"F", 2, 16, 24, 0, 0}});  // beyond the last identifier
  const auto& ids = std::get<TCanInterface>(s.InterfaceSetting[0].Data.Additional).SendIds;
  const auto rows = FillIdGrid(s, ids, false);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Cells[0].Text, "0x100");
  EXPECT_EQ(rows[1].Cells[2].Text, "A");
  EXPECT_EQ(rows[1].Cells[2].Channel, 0);
  EXPECT_EQ(rows[0].Cells[1].Text, "B / C");
  EXPECT_EQ(rows[0].Cells[1].Channel, 2);  // the one placed last
  EXPECT_TRUE(rows[0].Cells[1].CanChannel);
  EXPECT_FALSE(rows[1].Cells[2].CanChannel);
  EXPECT_TRUE(rows[0].Cells[0].Active);
  EXPECT_EQ(rows[0].Cells[2].Text, "");
  EXPECT_EQ(rows[2].Cells[4].Text, "E");
  // The long flag changes only the notation here: eight hex digits instead of as many as the value
  // needs.
  EXPECT_EQ(FillIdGrid(s, ids, true)[1].Cells[0].Text, "0x00000200");
  // Row 0 has one filled byte cell, because "D" has no width. The label is the given text, two
  // blanks and that cell.
  EXPECT_EQ(SingleIdLabel("T3200201", rows[0]), "T3200201  B / C");
}

// The six rows fit one rule: a channel counts as active when SubTyp has neither 0x40 nor 0x80 set,
// or when Mode shares one of these bits with it. So 0x80 with 0xC0 is active, while 0x40 with 0x80
// is not.
TEST(SendIdGrid, ActiveChannels) {
  struct Row {
    int Mode, SubTyp;
    bool Active;
  } rows[] = {{0x80, 0xC0, true}, {0x40, 0x40, true}, {0x00, 0x40, false},
              {0x40, 0x80, false}, {0x00, 0x00, true}, {0x00, 0x80, false}};
  for (const Row& r : rows) {
    TLoggerChannel c;
    c.Status.Mode = r.Mode;
    c.Status.SubTyp = r.SubTyp;
    EXPECT_EQ(ChannelCountsActive(c), r.Active) << r.Mode << " " << r.SubTyp;
  }
}

// The serial interface gets -1 and uses up no number. The CCP V2 interface at list place 2 is
// therefore bus 1, and the CAN interface at place 3 is bus 2.
TEST(SendIdGrid, BusNumbersCountCanAndCcpV2Only) {
  TSetting s = Setting({});
  EXPECT_EQ(SendCheckBusNumber(s, s.InterfaceSetting[0].Data), 0);
  EXPECT_EQ(SendCheckBusNumber(s, s.InterfaceSetting[1].Data), -1);
  EXPECT_EQ(SendCheckBusNumber(s, s.InterfaceSetting[2].Data), 1);
  EXPECT_EQ(SendCheckBusNumber(s, s.InterfaceSetting[3].Data), 2);
}

// A new identifier may collide with a CAN channel received on the same bus or with another entry
// of the interface's own list. Org is the value the entry had before, so entering it again is no
// duplicate. On CAN 0 passes but 1 is refused. A range error fails without a message from this
// check.
TEST(SendIdGrid, SingleIdentifierChecks) {
  // CAN channel 0x150 on bus 0 (interface 0), 0x160 on bus 2 (interface 3).
  TSetting s = Setting({{"Speed", 4, 16, 40, 0x150, 0x10}, {"Rpm", 4, 16, 48, 0x160, 2}, {"Volt", 2, 16, 0, 0x170, 0}});
  struct Row {
    int Iface;
    std::int64_t Value, Org;
    bool Long, RangeError;
    bool Passed;
    std::vector<std::string> Messages;
  } rows[] = {
      {0, 0x150, 0x100, false, false, false, {"T2600005 1 Speed"}},  // channel on the same bus
      {3, 0x150, 0x100, false, false, true, {}},                     // ...on another bus
      {0, 0x160, 0x100, false, false, true, {}},
      {3, 0x160, 0x100, false, false, false, {"T2600005 2 Rpm"}},
      {0, 0x170, 0x100, false, false, true, {}},                     // not a CAN channel
      {0, 0x200, 0x100, false, false, false, {"T1100200"}},          // another entry's identifier
      {0, 0x100, 0x100, false, false, true, {}},                     // the unchanged value
      {0, 1, 0x100, false, false, false, {"T3050005"}},
      {0, 0, 0x100, false, false, true, {}},
      {0, 0x555, 0x100, false, true, false, {}},                     // the field's range error
      {1, 1, 0, false, false, true, {}},                             // serial: every value passes
      {2, 0x200, 0, false, false, true, {}},                         // CCP V2 likewise
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Value);
    const TIdCheck c = CheckSingleId(s, s.InterfaceSetting[static_cast<std::size_t>(r.Iface)].Data, r.Value, r.Org,
                                     r.Long, r.RangeError, T);
    EXPECT_EQ(c.Passed, r.Passed);
    EXPECT_EQ(c.Messages, r.Messages);
  }
  // In 11 bits a channel identifier 0x950 is 0x150.
  s.ChannelSetting->GetObject(0)->Data.Params.P1 = 0x950;
  EXPECT_FALSE(CheckSingleId(s, s.InterfaceSetting[0].Data, 0x150, 0, false, false, T).Passed);
  // With long identifiers all the bits count, so 0x950 and 0x150 are different and the value
  // passes.
  EXPECT_TRUE(CheckSingleId(s, s.InterfaceSetting[0].Data, 0x150, 0, true, false, T).Passed);
}

// Entry First + k gets Start + k * Inc, and First and Last both belong to the range. The highest
// identifier allowed is 0x7FF, or 0x1FFFFFFF with Long: 0x1FFFFFFE with step 1 fits two entries,
// but the third would be 0x20000000. Step 0 passes only when Start is 0 too. Entries inside the
// range are about to be overwritten, so only those outside it count as duplicates.
TEST(SendIdGrid, RangeChecksAndFill) {
  TSetting s = Setting({}, {0x100, 0x200, 0x300, 0x400, 0x7FE});
  const TInterface& can = s.InterfaceSetting[0].Data;
  struct Row {
    std::int64_t Start, Inc;
    int First, Last;
    bool Long;
    std::vector<std::string> Messages;
  } rows[] = {
      {0x100, 2, 0, 2, false, {}},
      {0, 1, 0, 2, false, {"T3050005"}},
      {1, 0, 0, 2, false, {"T3050005"}},
      {0, 0, 0, 2, false, {}},                     // all zero
      {0x10, 0, 0, 2, false, {"T1100400"}},
      {0x7FF, 1, 0, 2, false, {"T1100300 0x7FF!"}},  // reaches 0x800
      {0x7FE, 1, 0, 2, true, {"T1100200 0x7FE"}},    // 0x7FE is entry 4's
      {0x7FF, 1, 3, 4, false, {"T1100300 0x7FF!"}},
      {0x1FFFFFFE, 1, 0, 1, true, {}},
      {0x1FFFFFFE, 1, 0, 2, true, {"T1100300 0x1FFFFFFF!"}},
      {0x300, 0x100, 0, 2, false, {"T1100200 0x400"}},  // 0x300 is inside the range
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Start);
    const TIdCheck c = CheckIdRange(s, can, r.Start, r.Inc, r.First, r.Last, r.Long, false, T);
    // Each refusal in this table comes with a message, so an empty list stands for a pass. The
    // range error flag, which can fail a single identifier silently, is false here.
    EXPECT_EQ(c.Passed, r.Messages.empty());
    EXPECT_EQ(c.Messages, r.Messages);
  }
  // The CCP V2 interface accepts start 1, which the table shows refused on CAN.
  EXPECT_TRUE(CheckIdRange(s, s.InterfaceSetting[2].Data, 1, 0, 0, 0, false, false, T).Passed);
  std::vector<std::int32_t> ids{9, 9, 9, 9};
  // The bounds are list places counted from 0 and both are written: entry 0 keeps its 9, and entry
  // 3 gets 0x100 + 2 * 2 = 0x104.
  FillIdRange(ids, 1, 3, 0x100, 2);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{9, 0x100, 0x102, 0x104}));
}

// List A names the channels sent under a long identifier, found through their position: "X" at
// byte 8 lies in entry 1, while "Z" at 16 lies in entry 2 with the short 0x200. List B names the
// CAN channels of this bus whose own identifier is long. "V" with 0x7FF is the largest short value
// and stays out.
TEST(SendIdGrid, SwitchingLongIdentifiersOff) {
  // Entry 1 (0x12345) carries bytes 8-15; channel "Y" on bus 0 has a long id.
  TSetting s = Setting({{"X", 2, 16, 8, 0, 0},
                        {"Z", 2, 16, 16, 0, 0},
                        {"Y", 4, 16, 0, 0x18000, 0},
                        {"W", 4, 16, 2, 0x18000, 2},   // another bus
                        {"V", 4, 16, 4, 0x7FF, 0}},
                       {0x100, 0x12345, 0x200});
  TInterface& can = s.InterfaceSetting[0].Data;
  const TLongIdLists l = LongIdLists(s, can);
  EXPECT_EQ(l.A, (std::vector<std::string>{"1: X"}));
  EXPECT_EQ(l.B, (std::vector<std::string>{"3: Y"}));
  // This is the list place of "Y", one less than the 3 shown in its text.
  EXPECT_EQ(l.BChannels, (std::vector<int>{2}));
  EXPECT_EQ(LongIdListText(l.A), "\n1: X");

  // No long identifiers: nothing asked.
  TSetting shortOnly = Setting({{"V", 4, 16, 4, 0x7FF, 0}});
  int asked = 0;
  // Counts each call through the comma operator and answers Yes, so an unwanted question shows up
  // in the counter.
  auto never = [&](int, const std::string&) { return ++asked, true; };
  const TLongIdDecision none = DecideLongIdsOff(LongIdLists(shortOnly, shortOnly.InterfaceSetting[0].Data), never);
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(none.Cancelled);

  struct Row {
    // One answer for each expected question. A further question would read from an empty deque, so
    // Answers and Asked must have the same length.
    std::deque<bool> Answers;
    std::vector<int> Asked;
    bool Cancelled, ZeroIds, ZeroChannels;
  } rows[] = {{{false}, {3200000}, true, false, false},
              {{true, false}, {3200000, 3200001}, true, false, false},
              {{true, true}, {3200000, 3200001}, false, true, true}};
  // The row is taken by plain reference because the answers are removed as they are used.
  for (Row& r : rows) {
    // Each row works on its own copy of the setting. The lists made from the original still fit,
    // since they hold texts and list places.
    TSetting t = s;
    std::vector<int> texts;
    const TLongIdDecision d = DecideLongIdsOff(l, [&](int id, const std::string&) {
      texts.push_back(id);
      const bool a = r.Answers.front();
      r.Answers.pop_front();
      return a;
    });
    EXPECT_EQ(texts, r.Asked);
    EXPECT_EQ(d.Cancelled, r.Cancelled);
    // This also runs after a cancelled decision, which must then leave identifiers and channels as
    // they were. A Yes to both questions sets all three send identifiers to 0, the short ones
    // included.
    const auto changed = ApplyLongIdsOff(t, t.InterfaceSetting[0].Data, l, d);
    const auto& ids = std::get<TCanInterface>(t.InterfaceSetting[0].Data.Additional).SendIds;
    const std::vector<std::int32_t> want =
        r.ZeroIds ? std::vector<std::int32_t>{0, 0, 0} : std::vector<std::int32_t>{0x100, 0x12345, 0x200};
    EXPECT_EQ(ids, want);
    EXPECT_EQ(t.ChannelSetting->GetObject(2)->Data.Params.P1, r.ZeroChannels ? 0 : 0x18000);
    // "W" has the same long identifier as "Y" but lies on bus 2, so switching bus 0 to short
    // identifiers must not touch it.
    EXPECT_EQ(t.ChannelSetting->GetObject(3)->Data.Params.P1, 0x18000);
    EXPECT_EQ(changed, r.ZeroChannels ? std::vector<int>{2} : std::vector<int>{});
  }
  // List B alone (no long send identifier): confirmed, only the channels change.
  TSetting b = Setting({{"Y", 4, 16, 0, 0x18000, 0}});
  const TLongIdLists lb = LongIdLists(b, b.InterfaceSetting[0].Data);
  // Only the question about list B gets a Yes. A question about the empty list A would be answered
  // No, and the channels would not be cleared.
  const TLongIdDecision db = DecideLongIdsOff(lb, [](int id, const std::string&) { return id == 3200001; });
  EXPECT_FALSE(db.ZeroSendIds);
  EXPECT_TRUE(db.ZeroChannels);
}

// The number of rows follows the DAQ identifiers: the third size, 9, has no identifier and is not
// shown. The cells are identifier, size, event identifier and event time.
TEST(SendIdGrid, DaqRowsAndEvent) {
  TCcpInterface c;
  c.DaqIds = {0x7E0, 0x12345678};
  c.DaqSizes = {8, 4, 9};
  c.EventIds = {1, 2};
  c.EventTimes = {10, 20};
  const auto rows = FillDaqGrid(c, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::array<std::string, 4>{"0x7E0", "8", "1", "10"}));
  EXPECT_EQ(FillDaqGrid(c, true)[0][0], "0x000007E0");
  c.EventTimes.clear();
  // Without event times there are no rows at all, not rows with an empty last cell.
  EXPECT_TRUE(FillDaqGrid(c, false).empty());
  EXPECT_EQ(DaqEventPrompt(0x7E0), "Change the event for DAQ-ID 0x7E0");
  EXPECT_EQ(DaqEventPrompt(0), "Change the event for DAQ-ID 0x0");
  std::int32_t v = 5;
  EXPECT_TRUE(ParseEventId(" 12 ", v));
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(ParseEventId("-3", v));
  EXPECT_EQ(v, -3);
  // A text that is no whole number, or one too large for 32 bits such as 99999999999, must leave
  // the old value in place.
  for (const char* bad : {"", "x", "1.5", "99999999999"}) {
    v = 7;
    EXPECT_FALSE(ParseEventId(bad, v)) << bad;
    EXPECT_EQ(v, 7);
  }
}

// The prompt yields an identifier only after OK, with an index inside the list and a value other
// than 0 there. In the other cases the whole list goes back to the saved one, including rows other
// than the chosen one. In the last case the change to 0x222 in the second row is kept as well.
TEST(SendIdGrid, ModalPromptResult) {
  const std::vector<std::int32_t> saved{0, 0x200, 0x300};
  struct Row {
    bool Ok;
    std::vector<std::int32_t> After;
    int Index;
    bool Result;
    std::int32_t Id;
  } rows[] = {{false, {0x111, 0x222, 0x333}, 0, false, -1},  // Cancel after several rows changed
              {true, {0, 0x222, 0x300}, 0, false, -1},       // OK with identifier 0
              {true, {0x111, 0x200, 0x300}, 3, false, -1},   // index beyond the list
              {true, {0x111, 0x200, 0x300}, -1, false, -1},
              {true, {0x111, 0x222, 0x300}, 0, true, 0x111}};
  for (const Row& r : rows) {
    std::vector<std::int32_t> ids = r.After;
    std::int32_t id = -1;
    EXPECT_EQ(ModalIdResult(r.Ok, saved, ids, r.Index, id), r.Result);
    EXPECT_EQ(id, r.Id);
    EXPECT_EQ(ids, r.Result ? r.After : saved);
  }
  EXPECT_EQ(RowAfterOk(1, 4), 2);
  // Row 3 is the last of four, so the selection stays there instead of running past the end.
  EXPECT_EQ(RowAfterOk(3, 4), 3);
}

// A row takes its height plus 1 for the line: 5 * (20 + 1) = 105, and 3 * (15 + 1) = 48 for the
// DAQ grid.
TEST(SendIdGrid, GridGeometry) {
  // 500 wide page: 490 for the grid, 90 for the first column, (490 - 90) / 4 each.
  const TGridGeometry g = SendGridGeometry(500, 300, 90, 20, 5);
  EXPECT_EQ(g.Width, 490);
  EXPECT_EQ(g.Columns, (std::vector<int>{90, 100, 100, 100, 100}));
  EXPECT_EQ(g.Height, 105);  // five rows of 21
  EXPECT_EQ(SendGridGeometry(500, 80, 90, 20, 5).Height, 80);  // not higher than its room
  // A page narrower than the margin of 10 gives width 0, not a negative one.
  EXPECT_EQ(SendGridGeometry(5, 80, 90, 20, 1).Width, 0);
  const TGridGeometry d = DaqGridGeometry(70, 1000, 15, 3);
  EXPECT_EQ(d.Columns, (std::vector<int>{70, 70, 70, 70}));
  EXPECT_EQ(d.Width, 280);
  EXPECT_EQ(d.Height, 48);
}

}  // namespace SendIdGridTestFile
