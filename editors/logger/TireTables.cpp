#include "editors/logger/TireTables.h"

#include "settings/KanalWertePtr.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

int ElementBytes(const Kanal_Werte_Ptr& k) { return k.ElementSize < 0 ? -k.ElementSize : k.ElementSize; }

// The identifiers are whole numbers; a floating buffer (4 or 8 positive)
// holds them as values.
std::uint16_t GetId(const Kanal_Werte_Ptr& k, int i) {
  const int n = ElementBytes(k);
  const std::uint8_t* p = k.Buffer.data() + static_cast<std::size_t>(i) * n;
  if (k.ElementSize == 4) {
    float f;
    std::memcpy(&f, p, 4);
    return static_cast<std::uint16_t>(f);
  }
  if (k.ElementSize == 8) {
    double d;
    std::memcpy(&d, p, 8);
    return static_cast<std::uint16_t>(d);
  }
  std::uint16_t v = p[0];
  if (n >= 2) v = static_cast<std::uint16_t>(v | (p[1] << 8));
  return v;
}

void SetId(Kanal_Werte_Ptr& k, int i, std::uint16_t v) {
  const int n = ElementBytes(k);
  std::uint8_t* p = k.Buffer.data() + static_cast<std::size_t>(i) * n;
  if (k.ElementSize == 4) {
    const float f = v;
    std::memcpy(p, &f, 4);
    return;
  }
  if (k.ElementSize == 8) {
    const double d = v;
    std::memcpy(p, &d, 8);
    return;
  }
  std::memset(p, 0, n);
  p[0] = static_cast<std::uint8_t>(v);
  if (n >= 2) p[1] = static_cast<std::uint8_t>(v >> 8);
}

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
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(Id));
  return buf;
}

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
  for (int other : OtherTables(Wheel))
    if (Holds(tables_.at(other), Id)) {
      refused.push_back("Indetifier " + text + " is already in the table " + tables_.at(other).Name.str());
      break;
    }
  return refused;
}

void TTireTables::Append(TLoggerTable& t, std::uint16_t Id) {
  Kanal_Werte_Ptr& k = t.Values;
  // Identifiers are 16-bit; a buffer without usable elements starts anew.
  if (ElementBytes(k) < 2) {
    const auto ids = [&] {
      std::vector<std::uint16_t> v;
      for (int i = 0; i < IdCount(t); ++i) v.push_back(GetId(k, i));
      return v;
    }();
    KP_Alloc(k, static_cast<std::int64_t>(ids.size()), 2);
    for (std::size_t i = 0; i < ids.size(); ++i) SetId(k, static_cast<int>(i), ids[i]);
  }
  const int before = KP_Count(k);
  KP_Extend(k, 1);
  t.Count = KP_Count(k);
  if (t.Count > before) SetId(k, t.Count - 1, Id);
  t.HasToBeSend = true;
  t.ContentsRead = true;
}

void TTireTables::RemoveAt(TLoggerTable& t, int Position) {
  const int count = IdCount(t);
  Kanal_Werte_Ptr fresh;
  KP_AllocLike(fresh, t.Values, count - 1);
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
  const std::uint16_t id = GetId(t.Values, GridRow - 1);
  RemoveAt(t, GridRow - 1);
  t.ContentsRead = true;
  if (changed_) changed_(Wheel, true);
  Append(tables_.at(Destination), id);
  if (changed_) changed_(Destination, false);
  return true;
}
