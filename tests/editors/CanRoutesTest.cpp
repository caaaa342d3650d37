// Direct CAN routing words: what a frame shows for a loaded word, that
// showing and storing gives every word back unchanged, and that a user's
// edit changes only its own field.
#include <gtest/gtest.h>

#include "editors/interface/CanRoutes.h"
#include "settings/Setting.h"

namespace CanRoutesTestFile {

// The edited CAN interface first; then CCP "B", serial "S", CCP V2 "C",
// CAN "D", CAN "E", CAN "F" (the fifth bus is not offered).
TSetting Setting(int subTyp = 0x800, bool others = true) {
  TSetting s;
  TInterface& a = AddInterface(s.InterfaceSetting, 1);
  a.Name = "A";
  a.SubTyp = subTyp;
  if (others) {
    const std::pair<int, const char*> more[] = {{5, "B"}, {2, "S"}, {6, "C"}, {1, "D"}, {1, "E"}, {1, "F"}};
    for (auto [k, n] : more) AddInterface(s.InterfaceSetting, k).Name = n;
  }
  return s;
}

TEST(CanRoutes, LoadedWordsComeBackUnchanged) {
  struct Row {
    const char* Case;
    std::int32_t Word;
    bool Extended;
    std::int64_t Id;
    int Bus;
  } rows[] = {
      {"bus 0", 0x00000123, false, 0x123, 0},
      {"bus 1", 0x20000123, false, 0x123, 1},
      {"bus 2", 0x40000123, false, 0x123, 2},
      {"bus 3", 0x60000123, false, 0x123, 3},
      {"base word above 0x7FF", 0x00001ABC, false, 0x1ABC, 0},
      {"extended", static_cast<std::int32_t>(0x92345678u), true, 0x12345678, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Case);
    TSetting s = Setting();
    const TRouteFrameState st = LoadRoute(s, s.InterfaceSetting[0].Data, r.Word);
    EXPECT_EQ(st.Buses, (std::vector<std::string>{"B", "C", "D", "E"}));
    EXPECT_TRUE(st.BusEnabled);
    EXPECT_FALSE(st.ReadOnly);
    EXPECT_EQ(st.Extended, r.Extended);
    EXPECT_EQ(st.Id, r.Id);
    EXPECT_EQ(st.Bus, r.Bus);
    EXPECT_EQ(StoreRoute(st), r.Word);
  }
}

TEST(CanRoutes, BusBeyondTheListOnlyBusAndReadOnly) {
  // Two buses: index 3 selects nothing and keeps its bits.
  TSetting two = Setting();
  two.InterfaceSetting.resize(4);  // A, B, S, C
  TRouteFrameState st = LoadRoute(two, two.InterfaceSetting[0].Data, 0x60000010);
  EXPECT_EQ(st.Bus, -1);
  EXPECT_EQ(StoreRoute(st), 0x60000010);
  SetRouteId(st, 0x11);
  EXPECT_EQ(StoreRoute(st), 0x60000011);

  // The only CAN-type interface: an empty, disabled list.
  TSetting only = Setting(0x800, false);
  st = LoadRoute(only, only.InterfaceSetting[0].Data, 0x20000005);
  EXPECT_TRUE(st.Buses.empty());
  EXPECT_FALSE(st.BusEnabled);
  SetRouteBus(st, 0);
  EXPECT_EQ(StoreRoute(st), 0x20000005);

  // Without SubTyp bit 11 the frame is read-only: extended 0x123 shown, edits ignored.
  TSetting ro = Setting(0x7FF);
  st = LoadRoute(ro, ro.InterfaceSetting[0].Data, static_cast<std::int32_t>(0x80000123u));
  EXPECT_TRUE(st.ReadOnly);
  EXPECT_TRUE(st.Extended);
  EXPECT_EQ(st.Id, 0x123);
  SetRouteType(st, false);
  SetRouteId(st, 0x7);
  SetRouteBus(st, 2);
  EXPECT_EQ(StoreRoute(st), static_cast<std::int32_t>(0x80000123u));
}

TEST(CanRoutes, AnEditChangesOnlyItsField) {
  struct Row {
    const char* Case;
    std::int32_t Word;
    int What;  // 0 type base, 1 type extended, 2 identifier, 3 bus
    std::int64_t Value;
    std::uint32_t Stored;
  } rows[] = {
      {"extended to base", static_cast<std::int32_t>(0xC0001ABCu), 0, 0, 0x400002BCu},
      {"base to extended", 0x20000123, 1, 0, 0xA0000123u},
      {"identifier", 0x40000123, 2, 0x456, 0x40000456u},
      {"bus", 0x00000123, 3, 3, 0x60000123u},
      {"bus of an extended word", static_cast<std::int32_t>(0x9FFFFFFFu), 3, 1, 0xBFFFFFFFu},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Case);
    TSetting s = Setting();
    TRouteFrameState st = LoadRoute(s, s.InterfaceSetting[0].Data, r.Word);
    if (r.What == 0) SetRouteType(st, false);
    if (r.What == 1) SetRouteType(st, true);
    if (r.What == 2) SetRouteId(st, r.Value);
    if (r.What == 3) SetRouteBus(st, static_cast<int>(r.Value));
    EXPECT_EQ(static_cast<std::uint32_t>(StoreRoute(st)), r.Stored);
  }
  TSetting s = Setting();
  TRouteFrameState st = LoadRoute(s, s.InterfaceSetting[0].Data, static_cast<std::int32_t>(0x80001ABCu));
  SetRouteType(st, false);
  EXPECT_EQ(st.Id, 0x2BC);
  EXPECT_EQ(st.Digits(), 3);
}

// The identifier field takes what the route's type holds: 3 hexadecimal
// digits up to 7FFh for "Base", 8 up to 1FFFFFFFh for "Extended"; a loaded
// base identifier wider than 11 bits is shown whole.
TEST(CanRoutes, TheIdentifierFieldTakesWhatItsTypeHolds) {
  const struct {
    const char* Case;
    std::uint32_t Word;
    const char* Text;
    const char* Mask;
    double Max;
  } rows[] = {
      {"base", 0x00000123, "123", "KKK", 0x7FF},
      {"extended", 0x80001ABCu, "00001ABC", "KKKKKKKK", 0x1FFFFFFF},
      {"base word above 0x7FF", 0x00001ABC, "1ABC", "KKKK", 0x7FF},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    TSetting s = Setting();
    const TRouteFrameState st = LoadRoute(s, s.InterfaceSetting[0].Data, static_cast<std::int32_t>(r.Word));
    EXPECT_EQ(RouteIdText(st), r.Text);
    const TPictureRule rule = RouteIdRule(st);
    EXPECT_EQ(rule.Mask, r.Mask);
    EXPECT_EQ(rule.MaxLength, static_cast<int>(std::string(r.Mask).size()));
    EXPECT_EQ(rule.ValueType, TPictureValueType::Hex);
    EXPECT_TRUE(rule.HasRange);
    EXPECT_EQ(rule.RangeMin, 0);
    EXPECT_EQ(rule.RangeMax, r.Max);
  }
  // "1ABC" typed into a base field: the fourth digit is refused.
  TSetting s = Setting();
  const TPictureRule base = RouteIdRule(LoadRoute(s, s.InterfaceSetting[0].Data, 0x123));
  std::string typed = "1AB";
  EXPECT_EQ(base.TypeKey(typed, 'C'), TPictureCheck::Length);
  EXPECT_EQ(base.CheckLeave("FFF"), TPictureCheck::Range);
  EXPECT_EQ(base.CheckLeave("7FF"), TPictureCheck::None);
}

TEST(CanRoutes, ListsOfTheKinds) {
  TSetting s;
  for (int k : {1, 2, 5, 6}) AddInterface(s.InterfaceSetting, k);
  EXPECT_EQ(RouteList(s.InterfaceSetting[0].Data), &std::get<TCanInterface>(s.InterfaceSetting[0].Data.Additional).RoutingIds);
  EXPECT_EQ(RouteList(s.InterfaceSetting[1].Data), nullptr);
  EXPECT_EQ(RouteList(s.InterfaceSetting[2].Data), &std::get<TCcpInterface>(s.InterfaceSetting[2].Data.Additional).Routes);
  EXPECT_EQ(RouteList(s.InterfaceSetting[3].Data),
            &std::get<TCcpVariantInterface>(s.InterfaceSetting[3].Data.Additional).Routes);
}

}  // namespace CanRoutesTestFile
