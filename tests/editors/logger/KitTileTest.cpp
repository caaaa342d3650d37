/*
 * Checks how TKitTile turns a channel's type bits, table state and switch state into what a kit
 * tile shows. Channel() builds a channel, a test adjusts its fields, and the functions are called
 * on the class itself, without a tile object. View gives the layout, ValueText the text and unit,
 * Colour and ShowsOffText the look when switched off. Tables of cases drive most checks, and
 * SCOPED_TRACE names the failing row.
 */
#include "editors/logger/KitTile.h"

#include "settings/Channel.h"

#include <gtest/gtest.h>

#include <string>

namespace KitTileTestFile {

// The name "Ch" keeps the channel clear of formatting by name, since "LapTime" alone makes a type
// 0 channel a duration.
T_Channel Channel(int Typ, int SubTyp, int Mode = 0) {
  T_Channel c;
  c.Data.Name.Name = "Ch";
  c.Data.Status.Typ = Typ;
  c.Data.Status.SubTyp = SubTyp;
  c.Data.Status.Mode = Mode;
  return c;
}

// A given -1 falls back to 0 for digital channels and to 4 for analog ones. Digital tiles show
// fields from type 1, editable from 2, and grow from 55 to 110 with them. Analog tiles with the
// Cal bit offer calibrate at 0, 1 and 3, zero at 0, 1 and 2; other SubTyp bits such as 0x80 give
// no buttons.
TEST(KitTile, TheShowTypeDecidesFieldsButtonsAndHeight) {
  constexpr int Dig = 0x1, Cal = 0x2;
  struct Row {
    const char* Case;
    int Typ, SubTyp, Given;
    int ShowType;
    bool Fields, Editable, Calibrate, Zero;
    int Height;
  } rows[] = {
      {"digital -1", Dig, 0, -1, 0, false, false, false, false, 55},
      {"digital 0", Dig, 0, 0, 0, false, false, false, false, 55},
      {"digital 1", Dig, 0, 1, 1, true, false, false, false, 110},
      {"digital 2", Dig, 0, 2, 2, true, true, false, false, 110},
      {"digital 4", Dig, 0, 4, 4, true, true, false, false, 110},
      {"digital calibratable 0", Dig, Cal, 0, 0, false, false, false, false, 55},
      {"analog -1", 0, Cal, -1, 4, false, false, false, false, 55},
      {"analog 0", 0, Cal, 0, 0, false, false, true, true, 55},
      {"analog 1", 0, Cal, 1, 1, false, false, true, true, 55},
      {"analog 2", 0, Cal, 2, 2, false, false, false, true, 55},
      {"analog 3", 0, Cal, 3, 3, false, false, true, false, 55},
      {"analog 4", 0, Cal, 4, 4, false, false, false, false, 55},
      {"not calibratable 0", 0, 0, 0, 0, false, false, false, false, 55},
      {"not calibratable 2", 0, 0x80, 2, 2, false, false, false, false, 55},
      {"not calibratable 3", 0, 0x1, 3, 3, false, false, false, false, 55},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    const auto v = TKitTile::View(Channel(r.Typ, r.SubTyp), r.Given, true);
    EXPECT_EQ(v.ShowType, r.ShowType);
    EXPECT_EQ(v.FieldsVisible, r.Fields);
    EXPECT_EQ(v.FieldsEditable, r.Editable);
    EXPECT_EQ(v.CalibrateVisible, r.Calibrate);
    EXPECT_EQ(v.ZeroVisible, r.Zero);
    EXPECT_EQ(v.Height, r.Height);
    EXPECT_FALSE(v.TableLabelVisible);
  }
}

// Mode bit 0 makes it a table channel. Bit 16, set in 0x10001, suppresses the missing note
// although the table is not found.
TEST(KitTile, ATableChannelHasNoButtonsAndShowsMissingOnlyWithoutItsTable) {
  struct Row {
    const char* Case;
    int Mode;
    bool Found, Missing;
  } rows[] = {
      {"table not found", 0x1, false, true},
      {"table found", 0x1, true, false},
      {"not found but bit 16", 0x10001, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    // SubTyp 0x2 with show type 0 would show both buttons on a plain analog channel, so their
    // absence here comes from the table.
    T_Channel c = Channel(0, 0x2, r.Mode);
    c.Data.User.TabellenName = "Oil.tbl";
    const auto v = TKitTile::View(c, 0, r.Found);
    EXPECT_FALSE(v.CalibrateVisible);
    EXPECT_FALSE(v.ZeroVisible);
    EXPECT_TRUE(v.TableLabelVisible);
    EXPECT_EQ(v.TableName, "Oil.tbl");
    EXPECT_EQ(v.MissingVisible, r.Missing);
  }
}

// 72000 x 0.5 is 36000 s, whose "10:00:00.0" has ten characters and loses ".0"; 7200 gives
// "1:00:00.0", nine characters, which stays whole.
TEST(KitTile, ALongDurationLosesItsPointAndTheDigitAfterIt) {
  struct Row {
    const char* Case;
    int Typ;
    const char* Name;
    std::uint32_t Raw;
    const char* Text;
    const char* Unit;
  } rows[] = {
      // M1 0.5: two samples a second.
      {"ten hours: ten characters", 0x80, "Ch", 72000, "10:00:00", "h"},
      {"one hour: nine characters", 0x80, "Ch", 7200, "1:00:00.0", "h"},
      {"seconds", 0x80, "Ch", 101, "50.5", "sec"},
      {"named LapTime", 0, "LapTime", 72000, "10:00:00", "h"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    T_Channel c = Channel(r.Typ, 0);
    c.Data.Name.Name = r.Name;
    c.Data.Calc.Calibration.M1 = 0.5f;
    c.SetValue(r.Raw);
    std::string unit;
    const auto text = TKitTile::ValueText(c, false, &unit);
    // Stops here on an empty result, because the next line dereferences it.
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, r.Text);
    EXPECT_EQ(unit, r.Unit);
  }
  EXPECT_EQ(TKitTile::ShortenDuration("12345678.9"), "12345678");
  EXPECT_EQ(TKitTile::ShortenDuration("1234567.8"), "1234567.8");
}

TEST(KitTile, ACounterShowsItsDigits) {
  T_Channel c = Channel(0x10, 0);
  c.Data.Status.Resolution = 16;
  c.SetValue(1234);
  EXPECT_EQ(TKitTile::ValueText(c, false, nullptr), std::optional<std::string>("1234"));
}

// Off is red whether or not switching is allowed; on is lime if it is, otherwise aqua. Always
// replaces the off text with the value but leaves the red.
TEST(KitTile, ASwitchedOffChannelShowsTheOffTextOrItsValueInRed) {
  constexpr int Sw = 0x80;
  struct Row {
    const char* Case;
    int SubTyp;
    bool On, OnOffAble, Always;
    TKitValueColour Colour;
    bool OffText, ValueShown;
  } rows[] = {
      {"switchable off", Sw, false, true, false, TKitValueColour::Red, true, false},
      {"switchable off, always visible", Sw, false, true, true, TKitValueColour::Red, false, true},
      {"switchable off, may not switch", Sw, false, false, false, TKitValueColour::Red, true, false},
      {"switchable on", Sw, true, true, false, TKitValueColour::Lime, false, true},
      {"switchable on, may not switch", Sw, true, false, false, TKitValueColour::Aqua, false, true},
      {"not switchable, off", 0, false, true, false, TKitValueColour::Aqua, false, true},
      {"not switchable, on", 0, true, false, false, TKitValueColour::Aqua, false, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    T_Channel c = Channel(0, r.SubTyp);
    c.SetSwitchedOn(r.On);
    EXPECT_EQ(TKitTile::Colour(c, r.OnOffAble), r.Colour);
    EXPECT_EQ(TKitTile::ShowsOffText(c, r.OnOffAble, r.Always), r.OffText);
    // In these rows a value is returned exactly when the off text is not shown.
    EXPECT_EQ(TKitTile::ValueText(c, r.Always, nullptr).has_value(), r.ValueShown);
  }
}

}  // namespace KitTileTestFile
