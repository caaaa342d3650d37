/*
 * Works out the contents and rules of the send identifier and DAQ grids as plain functions without
 * stored state. A caller takes the list from SendIdList, turns it into rows with FillIdGrid, has
 * an entry judged by CheckSingleId or CheckIdRange and then writes it, for a range with
 * FillIdRange, which does no checking of its own. Switching long identifiers off runs in three
 * steps: LongIdLists collects what is affected, DecideLongIdsOff asks, and ApplyLongIdsOff changes
 * the setting. The remaining functions parse event identifiers, settle the modal result and
 * compute grid sizes.
 */
#include "editors/interface/SendIdGrid.h"

#include <algorithm>
#include <charconv>

#include "settings/Channel.h"
#include "settings/Setting.h"
#include "settings/TextHelpers.h"

namespace {

bool IsCanChannel(const TLoggerChannel& c) { return (c.Status.Typ & (ChTypCanIn | ChTypCanOut)) != 0; }

int SendIdGridChannelCount(const TSetting& s) { return s.ChannelSetting ? s.ChannelSetting->Count() : 0; }

// Gives nullptr both when the setting has no channel list and when the list has no object at i, so
// callers need a single test.
const TLoggerChannel* SendIdGridChannelAt(const TSetting& s, int i) {
  const T_Channel* c = s.ChannelSetting ? s.ChannelSetting->GetObject(i) : nullptr;
  return c ? &c->Data : nullptr;
}

std::string Entry(const TLoggerChannel& c) { return std::to_string(c.User.ChannelNr) + ": " + c.Name.Name.str(); }

// Keeps only the bits that belong to the identifier width. With Long false, 0x18FF0100 becomes
// 0x100 and is compared as that.
std::int64_t ChannelId(const TLoggerChannel& c, bool Long) { return c.Params.P1 & (Long ? 0x1FFFFFFF : 0x7FF); }

}  // namespace

// The kind number and the alternative held in Additional must agree; if they differ, the result is
// nullptr just as for a kind without a list. The pointer refers into the interface itself, so it
// is valid only as long as the interface is.
std::vector<std::int32_t>* SendIdList(TInterface& I) {
  if (I.Typ == 1)
    if (auto* c = std::get_if<TCanInterface>(&I.Additional)) return &c->SendIds;
  if (I.Typ == 4)
    if (auto* r = std::get_if<TRadioInterface>(&I.Additional)) return &r->RadioList3;
  if (I.Typ == 6)
    if (auto* v = std::get_if<TCcpVariantInterface>(&I.Additional)) return &v->SendIds;
  return nullptr;
}

// The cast is harmless because the other overload only takes an address and changes nothing.
const std::vector<std::int32_t>* SendIdList(const TInterface& I) { return SendIdList(const_cast<TInterface&>(I)); }

std::string SendIdText(std::int32_t Id, bool Long) { return "0x" + IntToHexText(Id, Long ? 8 : 3); }

// A record position is a byte offset, eight bytes to a row and two to a column. Position 13 gives
// row 13 / 8 = 1 and cell (13 / 2) % 4 + 1 = 3, the column for bytes 4-5.
std::vector<TSendIdRow> FillIdGrid(const TSetting& Setting, const std::vector<std::int32_t>& Ids, bool Long) {
  std::vector<TSendIdRow> rows(Ids.size());
  for (std::size_t r = 0; r < Ids.size(); ++r) rows[r].Cells[0].Text = SendIdText(Ids[r], Long);
  for (int i = 0; i < SendIdGridChannelCount(Setting); ++i) {
    const TLoggerChannel* c = SendIdGridChannelAt(Setting, i);
    if (!c || c->Status.Resolution <= 0 || c->User.PosInRARecord < 0) continue;
    const std::size_t row = static_cast<std::size_t>(c->User.PosInRARecord / 8);
    // A position beyond the list has no identifier to stand under, so the channel is left out.
    if (row >= rows.size()) continue;
    TSendIdCell& cell = rows[row].Cells[static_cast<std::size_t>((c->User.PosInRARecord / 2) % 4 + 1)];
    if (!cell.Text.empty()) cell.Text += " / ";
    cell.Text += c->Name.Name.str();
    // When channels share a cell, their names add up but index and colours are those of the last
    // one placed.
    cell.Channel = i;
    cell.CanChannel = IsCanChannel(*c);
    cell.Active = ChannelCountsActive(*c);
  }
  return rows;
}

// The bits are tested in order of priority: Mode 0x80 settles it at once, SubTyp 0x40 makes the
// answer depend on Mode 0x40, and otherwise a channel is active unless SubTyp has 0x80.
bool ChannelCountsActive(const TLoggerChannel& c) {
  if (c.Status.Mode & 0x80) return true;
  if (c.Status.SubTyp & 0x40) return (c.Status.Mode & 0x40) != 0;
  return (c.Status.SubTyp & 0x80) == 0;
}

int SendCheckBusNumber(const TSetting& Setting, const TInterface& Interface) {
  int n = 0;
  for (const TInterfaceComponent& c : Setting.InterfaceSetting) {
    // The interface is recognised by its address, so it must be the element of this setting; a
    // copy gives -1. With kinds 1, 4, 6 the last one is bus 1, as kind 4 is not counted.
    if (&c.Data == &Interface) return (c.Data.Typ == 1 || c.Data.Typ == 6) ? n : -1;
    if (c.Data.Typ == 1 || c.Data.Typ == 6) ++n;
  }
  return -1;
}

TIdCheck CheckSingleId(const TSetting& Setting, const TInterface& Interface, std::int64_t v, std::int64_t OrgValue,
                       bool Long, bool RangeError, const std::function<std::string(int)>& Text) {
  TIdCheck r;
  // A range error fails without a message and skips the other checks, as the value is not usable.
  if (RangeError) {
    r.Passed = false;
    return r;
  }
  if (Interface.Typ != 1) return r;
  const int bus = SendCheckBusNumber(Setting, Interface);
  auto fail = [&](std::string m) {
    r.Passed = false;
    r.Messages.push_back(std::move(m));
  };
  for (int i = 0; i < SendIdGridChannelCount(Setting); ++i) {
    const TLoggerChannel* c = SendIdGridChannelAt(Setting, i);
    // The low four bits of P3 hold the bus, so the same identifier on another bus is no conflict.
    if (!c || !IsCanChannel(*c) || (c->Params.P3 & 0xF) != bus) continue;
    const std::int64_t id = ChannelId(*c, Long);
    // Identifier 0 means unassigned and never collides. The first channel found ends the search,
    // so at most one channel is reported.
    if (id != 0 && id == v) {
      fail(Text(2600005) + " " + std::to_string(c->User.ChannelNr) + " " + c->Name.Name.str());
      break;
    }
  }
  const auto* ids = SendIdList(Interface);
  // The value the prompt opened with is already in the list and would otherwise collide with
  // itself; 0 may occur in any number of slots.
  if (v != 0 && v != OrgValue && ids && std::find(ids->begin(), ids->end(), v) != ids->end()) fail(Text(1100200));
  if (v == 1) fail(Text(3050005));
  return r;
}

TIdCheck CheckIdRange(const TSetting&, const TInterface& Interface, std::int64_t s, std::int64_t d, int First,
                      int Last, bool Long, bool RangeError, const std::function<std::string(int)>& Text) {
  TIdCheck r;
  auto fail = [&](std::string m) {
    r.Passed = false;
    r.Messages.push_back(std::move(m));
  };
  if (RangeError) {
    r.Passed = false;
    return r;
  }
  if (Interface.Typ != 1) return r;
  const auto* ids = SendIdList(Interface);
  // A start of 0 with increment 1 yields 0, 1, ..., so its second value is the refused identifier
  // 1.
  if (s == 1 || (s == 0 && d == 1)) {
    // An increment of 0 would give every slot the same identifier. That is allowed only for start
    // 0, which clears the range.
    fail(Text(3050005));
  } else if (d != 0 || s == 0) {
    for (int k = First; k <= Last; ++k) {
      // Computed in 64 bits so that a large increment exceeds the limit visibly instead of
      // wrapping. The first value that fails ends the loop with one message.
      const std::int64_t v = static_cast<std::int64_t>(k - First) * d + s;
      if (v > (Long ? 0x1FFFFFFF : 0x7FF)) {
        fail(Text(1100300) + (Long ? " 0x1FFFFFFF!" : " 0x7FF!"));
        break;
      }
      // Entries inside First..Last are about to be overwritten, so only those outside can clash.
      bool clash = false;
      for (int j = 0; v != 0 && ids && j < static_cast<int>(ids->size()); ++j)
        if ((j < First || j > Last) && (*ids)[static_cast<std::size_t>(j)] == v) clash = true;
      if (clash) {
        fail(Text(1100200) + " 0x" + IntToHexText(static_cast<std::int32_t>(v), 3));
        break;
      }
    }
  } else {
    fail(Text(1100400));
  }
  return r;
}

// Positions outside the list are skipped, yet the value is still counted from First. With First 2,
// Start 0x100 and Increment 2, entry 4 becomes 0x104.
void FillIdRange(std::vector<std::int32_t>& Ids, int First, int Last, std::int64_t Start, std::int64_t Increment) {
  for (int k = std::max(First, 0); k <= Last && k < static_cast<int>(Ids.size()); ++k)
    Ids[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(static_cast<std::int64_t>(k - First) * Increment + Start);
}

std::string SingleIdLabel(const std::string& Text, const TSendIdRow& Row) {
  std::string cells;
  for (std::size_t c = 1; c < Row.Cells.size(); ++c) {
    if (Row.Cells[c].Text.empty()) continue;
    if (!cells.empty()) cells += ", ";
    cells += Row.Cells[c].Text;
  }
  return Text + "  " + cells;
}

TLongIdLists LongIdLists(const TSetting& Setting, const TInterface& Interface) {
  TLongIdLists l;
  const auto* ids = SendIdList(Interface);
  const int bus = SendCheckBusNumber(Setting, Interface);
  for (std::size_t k = 0; ids && k < ids->size(); ++k) {
    if ((*ids)[k] <= 0x7FF) continue;
    for (int i = 0; i < SendIdGridChannelCount(Setting); ++i) {
      const TLoggerChannel* c = SendIdGridChannelAt(Setting, i);
      const std::int64_t p = c ? c->User.PosInRARecord : -1;
      // Slot k carries record bytes 8k to 8k + 7, so slot 2 covers 16 to 23. A missing channel
      // gets position -1 and never matches.
      if (c && c->Status.Resolution > 0 && p >= static_cast<std::int64_t>(8 * k) &&
          p < static_cast<std::int64_t>(8 * k + 8))
        l.A.push_back(Entry(*c));
    }
  }
  for (int i = 0; i < SendIdGridChannelCount(Setting); ++i) {
    const TLoggerChannel* c = SendIdGridChannelAt(Setting, i);
    if (c && IsCanChannel(*c) && (c->Params.P3 & 0xF) == bus && c->Params.P1 > 0x7FF) {
      l.B.push_back(Entry(*c));
      l.BChannels.push_back(i);
    }
  }
  return l;
}

std::string LongIdListText(const std::vector<std::string>& Entries) {
  std::string t;
  for (const auto& e : Entries) t += "\n" + e;
  return t;
}

TLongIdDecision DecideLongIdsOff(const TLongIdLists& Lists,
                                 const std::function<bool(int, const std::string&)>& AskWithList) {
  TLongIdDecision d;
  if (!Lists.A.empty()) {
    if (!AskWithList(3200000, LongIdListText(Lists.A))) {
      d.Cancelled = true;
      return d;
    }
    d.ZeroSendIds = true;
  }
  if (!Lists.B.empty()) {
    if (!AskWithList(3200001, LongIdListText(Lists.B))) {
      d.Cancelled = true;
      // A No to the second question also withdraws the first consent, so nothing is applied by
      // halves.
      d.ZeroSendIds = false;
      return d;
    }
    d.ZeroChannels = true;
  }
  return d;
}

std::vector<int> ApplyLongIdsOff(TSetting& Setting, TInterface& Interface, const TLongIdLists& Lists,
                                 const TLongIdDecision& Decision) {
  std::vector<int> changed;
  if (Decision.Cancelled) return changed;
  // The whole list is cleared, including entries that would fit into 11 bits.
  if (Decision.ZeroSendIds)
    if (auto* ids = SendIdList(Interface)) std::fill(ids->begin(), ids->end(), 0);
  if (Decision.ZeroChannels)
    for (int i : Lists.BChannels)
      if (T_Channel* c = Setting.ChannelSetting ? Setting.ChannelSetting->GetObject(i) : nullptr) {
        c->Data.Params.P1 = 0;
        // Only channels that were found and reset are returned, so the caller can report exactly
        // those.
        changed.push_back(i);
      }
  return changed;
}

std::vector<std::array<std::string, 4>> FillDaqGrid(const TCcpInterface& Ccp, bool Long) {
  // The shortest length keeps r valid in all four lists.
  const std::size_t n =
      std::min({Ccp.DaqIds.size(), Ccp.DaqSizes.size(), Ccp.EventIds.size(), Ccp.EventTimes.size()});
  std::vector<std::array<std::string, 4>> rows(n);
  for (std::size_t r = 0; r < n; ++r)
    rows[r] = {SendIdText(Ccp.DaqIds[r], Long), std::to_string(Ccp.DaqSizes[r]), std::to_string(Ccp.EventIds[r]),
               std::to_string(Ccp.EventTimes[r])};
  return rows;
}

std::string DaqEventPrompt(std::int32_t DaqId) { return "Change the event for DAQ-ID 0x" + IntToHexText(DaqId, 1); }

// Surrounding blanks are dropped and the rest must be one decimal number: " +12 " gives 12, while
// "12a", an empty text or a number beyond 32 bits fails. Value is written only on success.
bool ParseEventId(const std::string& Text, std::int32_t& Value) {
  std::size_t a = Text.find_first_not_of(' ');
  std::size_t e = Text.find_last_not_of(' ');
  if (a == std::string::npos) return false;
  const char* b = Text.data() + a;
  const char* end = Text.data() + e + 1;
  // from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
  if (*b == '+') ++b;
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(b, end, v);
  if (ec != std::errc{} || p != end) return false;
  Value = v;
  return true;
}

bool ModalIdResult(bool Ok, const std::vector<std::int32_t>& Saved, std::vector<std::int32_t>& Ids, int Index,
                   std::int32_t& Id) {
  if (Ok && Index >= 0 && Index < static_cast<int>(Ids.size()) && Ids[static_cast<std::size_t>(Index)] != 0) {
    Id = Ids[static_cast<std::size_t>(Index)];
    return true;
  }
  // Every failing outcome, an OK with identifier 0 included, restores the whole list and leaves Id
  // as it was.
  Ids = Saved;
  return false;
}

int RowAfterOk(int Row, int RowCount) { return Row + 1 < RowCount ? Row + 1 : Row; }

namespace {
int GridHeight(int Room, int RowHeight, int Rows) { return std::max(0, std::min(Rows * (RowHeight + 1), Room)); }
}  // namespace

TGridGeometry SendGridGeometry(int PageWidth, int Room, int FirstColumn, int RowHeight, int Rows) {
  TGridGeometry g;
  g.Width = std::max(0, PageWidth - 10);
  // Whole pixels only: page width 410 and first column 100 give width 400 and four columns of 75.
  // A remainder of up to three pixels stays unused.
  const int rest = std::max(0, g.Width - FirstColumn) / 4;
  g.Columns = {FirstColumn, rest, rest, rest, rest};
  g.Height = GridHeight(Room, RowHeight, Rows);
  return g;
}

TGridGeometry DaqGridGeometry(int Column, int Room, int RowHeight, int Rows) {
  TGridGeometry g;
  g.Columns = {Column, Column, Column, Column};
  g.Width = 4 * Column;
  g.Height = GridHeight(Room, RowHeight, Rows);
  return g;
}
