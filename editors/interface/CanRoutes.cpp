/*
 * Splits a packed routing word into editable fields and merges the edits back. LoadRoute fills a
 * TRouteFrameState, the SetRoute functions change it and note which field was touched, and
 * StoreRoute replaces only those bits of the loaded word. The bus number is an index into the list
 * from RouteBuses, so it has meaning only for the same interface and the same interface order.
 */
#include "editors/interface/CanRoutes.h"

#include <algorithm>

#include "settings/Setting.h"
#include "settings/TextHelpers.h"

namespace {
constexpr std::uint32_t kIdBits = 0x1FFFFFFF;
constexpr std::uint32_t kBusBits = 0x60000000;
constexpr std::uint32_t kTypeBit = 0x80000000;
constexpr int kMaxBuses = 4;  // two bits
}  // namespace

std::vector<std::int32_t>* RouteList(TInterface& I) {
  // Kind and stored alternative must agree; otherwise the result is nullptr.
  if (I.Typ == 1)
    if (auto* c = std::get_if<TCanInterface>(&I.Additional)) return &c->RoutingIds;
  if (I.Typ == 5)
    if (auto* c = std::get_if<TCcpInterface>(&I.Additional)) return &c->Routes;
  if (I.Typ == 6)
    if (auto* c = std::get_if<TCcpVariantInterface>(&I.Additional)) return &c->Routes;
  return nullptr;
}

// The cast is harmless because the other overload only looks up an address and writes nothing.
const std::vector<std::int32_t>* RouteList(const TInterface& I) { return RouteList(const_cast<TInterface&>(I)); }

std::vector<std::string> RouteBuses(const TSetting& Setting, const TInterface& Interface) {
  std::vector<std::string> buses;
  for (const TInterfaceComponent& c : Setting.InterfaceSetting) {
    // Compares addresses, so Interface must be the element inside Setting; a copy would be listed
    // as its own destination. With CAN interfaces A, B, C and B edited, index 1 means C.
    if (&c.Data == &Interface) continue;
    if (c.Data.Typ != 1 && c.Data.Typ != 5 && c.Data.Typ != 6) continue;
    if (static_cast<int>(buses.size()) == kMaxBuses) break;
    buses.push_back(c.Data.Name.str());
  }
  return buses;
}

TRouteFrameState LoadRoute(const TSetting& Setting, const TInterface& Interface, std::int32_t Word) {
  TRouteFrameState s;
  const auto w = static_cast<std::uint32_t>(Word);
  s.Loaded = Word;
  s.Extended = (w & kTypeBit) != 0;
  s.Id = w & kIdBits;
  s.Buses = RouteBuses(Setting, Interface);
  const int bus = static_cast<int>((w & kBusBits) >> 29);
  // An index beyond the list shows as no selection, while Loaded keeps the original bits.
  s.Bus = bus < static_cast<int>(s.Buses.size()) ? bus : -1;
  s.BusEnabled = s.Buses.size() > 1;
  s.ReadOnly = (Interface.SubTyp & 0x800) == 0;
  return s;
}

void SetRouteType(TRouteFrameState& s, bool Extended) {
  if (s.ReadOnly) return;
  s.Extended = Extended;
  // 12345h becomes 345h, and switching back to extended does not restore the lost bits.
  if (!Extended) s.Id &= 0x7FF;
  s.TypeEdited = true;
}

void SetRouteId(TRouteFrameState& s, std::int64_t Id) {
  if (s.ReadOnly) return;
  // The current type sets the limit, so a wide identifier needs SetRouteType first.
  s.Id = Id & (s.Extended ? kIdBits : 0x7FF);
  s.IdEdited = true;
}

void SetRouteBus(TRouteFrameState& s, int Bus) {
  if (s.ReadOnly || !s.BusEnabled) return;
  s.Bus = Bus >= 0 && Bus < static_cast<int>(s.Buses.size()) ? Bus : -1;
  s.BusEdited = true;
}

std::int32_t StoreRoute(const TRouteFrameState& s) {
  std::uint32_t w = static_cast<std::uint32_t>(s.Loaded);
  if (s.ReadOnly) return s.Loaded;
  if (s.TypeEdited) w = s.Extended ? (w | kTypeBit) : (w & ~kTypeBit);
  // A type change writes the identifier too, since SetRouteType may have shortened it.
  if (s.TypeEdited || s.IdEdited) w = (w & ~kIdBits) | (static_cast<std::uint32_t>(s.Id) & kIdBits);
  // With no bus selected the old bus bits stay. Choosing bus 2 in A0000345h gives C0000345h.
  if (s.BusEdited && s.Bus >= 0) w = (w & ~kBusBits) | (static_cast<std::uint32_t>(s.Bus) << 29);
  return static_cast<std::int32_t>(w);
}

TPictureRule RouteIdRule(const TRouteFrameState& s) {
  TPictureRule rule;
  // A loaded identifier wider than its type is shown whole.
  const int digits = std::max(s.Digits(), static_cast<int>(RouteIdText(s).size()));
  rule.Mask = std::string(static_cast<std::size_t>(digits), 'K');
  rule.MaxLength = digits;
  rule.ValueType = TPictureValueType::Hex;
  rule.HasRange = true;
  rule.RangeMin = 0;
  rule.RangeMax = s.Extended ? kIdBits : 0x7FF;
  return rule;
}

std::string RouteIdText(const TRouteFrameState& s) { return IntToHexText(static_cast<std::int32_t>(s.Id), s.Digits()); }
