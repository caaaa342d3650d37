/*
 * Edits the wheels' identifier lists directly in the table setting it was given, so there is no
 * separate copy to write back. Reading goes through IdCount and GetId, which bound and decode the
 * raw buffer. Changes go through Append and RemoveAt, which build a new buffer, swap it in and
 * mark the table for sending; the public methods then report the table to the change callback.
 * CheckNewId is a step of its own that Add does not repeat, so it has to run first.
 */
#include "editors/logger/TireTables.h"

#include "settings/KanalWertePtr.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The sign is dropped: -2 and 2 both mean two bytes per element.
int ElementBytes(const Kanal_Werte_Ptr& k) { return k.ElementSize < 0 ? -k.ElementSize : k.ElementSize; }

// A table's entries are whole numbers of its element size, whatever the
// size (the settings text carries them as integers); an identifier is the
// low 16 bits.
std::uint16_t GetId(const Kanal_Werte_Ptr& k, int i) {
  const int n = ElementBytes(k);
  const std::uint8_t* p = k.Buffer.data() + static_cast<std::size_t>(i) * n;
  // Low byte first: the bytes 34 12 give 0x1234. A one-byte element has no second byte; reading on
  // would reach into the next entry.
  std::uint16_t v = p[0];
  if (n >= 2) v = static_cast<std::uint16_t>(v | (p[1] << 8));
  return v;
}

void SetId(Kanal_Werte_Ptr& k, int i, std::uint16_t v) {
  const int n = ElementBytes(k);
  std::uint8_t* p = k.Buffer.data() + static_cast<std::size_t>(i) * n;
  // Clears the whole element, so the upper bytes of a wide one keep no leftovers: 0x1234 in four
  // bytes is stored as 34 12 00 00.
  std::memset(p, 0, n);
  p[0] = static_cast<std::uint8_t>(v);
  if (n >= 2) p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The smaller of Count and what the buffer holds, but not below 0: Count 5 with room for 3 gives
// 3, Count -1 gives 0. Loops bounded by it stay inside the buffer.
int IdCount(const TLoggerTable& t) {
  const int n = KP_Count(t.Values);
  return t.Count < n ? (t.Count < 0 ? 0 : t.Count) : n;
}

bool Holds(const TLoggerTable& t, std::uint32_t id) {
  for (int i = 0; i < IdCount(t); ++i)
    if (GetId(t.Values, i) == id) return true;
  return false;
}

}  // namespace

std::string TireIdText(std::uint16_t Id) {
  // Seven bytes are needed: "0x", four digits and the terminator; 0x1A becomes "0x001A".
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(Id));
  return buf;
}

// The setting is held by reference and must outlive this object. Changed may be empty; it is
// tested before each call.
TTireTables::TTireTables(TTableSetting& Tables, TChanged Changed) : tables_(Tables), changed_(std::move(Changed)) {}

std::vector<int> TTireTables::OtherTables(int Wheel) {
  std::vector<int> others;
  for (int w = 0; w < kWheels; ++w)
    if (w != Wheel) others.push_back(w);
  return others;
}

std::vector<std::uint16_t> TTireTables::Ids(int Wheel) const {
  std::vector<std::uint16_t> ids;
  const TLoggerTable& t = tables_.at(Wheel);
  for (int i = 0; i < IdCount(t); ++i) ids.push_back(GetId(t.Values, i));
  return ids;
}

std::vector<std::pair<std::string, std::string>> TTireTables::GridRows(int Wheel) const {
  std::vector<std::pair<std::string, std::string>> rows;
  const auto ids = Ids(Wheel);
  for (std::size_t k = 0; k < ids.size(); ++k) rows.emplace_back(std::to_string(k + 1), " " + TireIdText(ids[k]));
  if (rows.empty()) rows.emplace_back();
  return rows;
}

std::vector<std::string> TTireTables::CheckNewId(int Wheel, std::uint32_t Id) const {
  std::vector<std::string> refused;
  if (Id == 0) refused.push_back("0x0000 is no valid identifier!");
  const std::string text = TireIdText(static_cast<std::uint16_t>(Id));
  if (Holds(tables_.at(Wheel), Id)) refused.push_back("Indetifier " + text + " is already in the table!");
  if (!refused.empty()) return refused;
  // The other wheels are searched only when nothing was refused so far, and the first hit ends the
  // search.
  for (int other : OtherTables(Wheel))
    if (Holds(tables_.at(other), Id)) {
      refused.push_back("Indetifier " + text + " is already in the table " + tables_.at(other).Name.str());
      break;
    }
  return refused;
}

void TTireTables::Append(TLoggerTable& t, std::uint16_t Id) {
  // The list is the first Count entries; a buffer read from a setting has
  // room for the table's maximum, so the new identifier goes right after
  // the list and the buffer is exactly as long as the list.
  const int count = IdCount(t);
  Kanal_Werte_Ptr fresh;
  // Identifiers are 16-bit; a buffer without usable elements starts anew.
  if (ElementBytes(t.Values) < 2) KP_Alloc(fresh, count + 1, 2);
  else KP_AllocLike(fresh, t.Values, count + 1);
  // If the new buffer came out too short, the table stays as it was.
  if (KP_Count(fresh) < count + 1) return;
  // GetId reads with the old element size and SetId writes with the new one, so one-byte entries
  // are widened here.
  for (int i = 0; i < count; ++i) SetId(fresh, i, GetId(t.Values, i));
  SetId(fresh, count, Id);
  KP_Free(t.Values);
  t.Values = std::move(fresh);
  t.Count = count + 1;
  t.HasToBeSend = true;
  t.ContentsRead = true;
}

void TTireTables::RemoveAt(TLoggerTable& t, int Position) {
  const int count = IdCount(t);
  Kanal_Werte_Ptr fresh;
  KP_AllocLike(fresh, t.Values, count - 1);
  // j advances only for kept entries and closes the gap: removing position 1 of three copies 0 to
  // 0 and 2 to 1.
  for (int i = 0, j = 0; i < count; ++i)
    if (i != Position) SetId(fresh, j++, GetId(t.Values, i));
  KP_Free(t.Values);
  t.Values = std::move(fresh);
  t.Count = count - 1;
  t.HasToBeSend = true;
}

void TTireTables::Add(int Wheel, std::uint16_t Id) {
  Append(tables_.at(Wheel), Id);
  if (changed_) changed_(Wheel, true);
}

bool TTireTables::Remove(int Wheel, int GridRow) {
  TLoggerTable& t = tables_.at(Wheel);
  if (GridRow < 1 || GridRow - 1 >= IdCount(t)) return false;
  RemoveAt(t, GridRow - 1);
  if (changed_) changed_(Wheel, true);
  return true;
}

void TTireTables::Clear(int Wheel) {
  TLoggerTable& t = tables_.at(Wheel);
  KP_Free(t.Values);
  t.Count = 0;
  t.HasToBeSend = true;
  t.ContentsRead = true;
  if (changed_) changed_(Wheel, true);
}

bool TTireTables::Move(int Wheel, int GridRow, int Destination) {
  TLoggerTable& t = tables_.at(Wheel);
  if (Destination == Wheel || Destination < 0 || Destination >= kWheels) return false;
  if (GridRow < 1 || GridRow - 1 >= IdCount(t)) return false;
  // The identifier is read first, because RemoveAt replaces the buffer it stands in.
  const std::uint16_t id = GetId(t.Values, GridRow - 1);
  RemoveAt(t, GridRow - 1);
  t.ContentsRead = true;
  if (changed_) changed_(Wheel, true);
  Append(tables_.at(Destination), id);
  if (changed_) changed_(Destination, false);
  return true;
}

bool TTireTables::ContentsKnown() const {
  // Tested first, since the loop below indexes all the wheel tables.
  if (!Usable()) return false;
  // A list the device reports empty holds nothing that could be lost.
  for (int w = 0; w < kWheels; ++w)
    if (const TLoggerTable& t = tables_[static_cast<std::size_t>(w)]; !t.ContentsRead && t.Count > 0) return false;
  return true;
}
