/*
 * Turns a channel's status bits and a tile's show type into what the tile displays. View picks the
 * visible fields, buttons, table label and height; ValueText produces the text, or nothing when
 * the old one should stay; Colour and ShowsOffText tell how a switched-off channel looks. Nothing
 * is kept between calls, so results follow the channel's state at the time of the call.
 */
#include "editors/logger/KitTile.h"

#include <exception>

#include "frame/SettingsHelpers.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace {
constexpr int kKitTileDigital = 0x1, kCounter = 0x10, kTime = 0x80;
constexpr int kCalibratable = 0x2, kSwitchable = 0x80;
constexpr int kKitTileTableChannel = 0x1, kTableNotNeeded = 0x10000;
}  // namespace

TKitTileView TKitTile::View(const T_Channel& Channel, int ShowType, bool TableFound) {
  const auto& st = Channel.Data.Status;
  TKitTileView v;
  v.ShowType = ShowType;
  if (st.Typ & kKitTileDigital) {
    if (v.ShowType == -1) v.ShowType = 0;
    v.FieldsVisible = v.ShowType != 0;
    v.FieldsEditable = v.FieldsVisible && v.ShowType != 1;
  } else {
    // Non-digital channels without a show type become 4, which hides both buttons. On a
    // calibratable channel 2 leaves only zero, 3 only calibrate, and 0 offers both.
    if (v.ShowType == -1) v.ShowType = 4;
    const bool calibratable = (st.SubTyp & kCalibratable) != 0;
    v.CalibrateVisible = calibratable && v.ShowType != 2 && v.ShowType != 4;
    v.ZeroVisible = calibratable && v.ShowType != 3 && v.ShowType != 4;
  }
  // Must come after the branch above, because a table channel overrides the button choice made
  // there.
  if (st.Mode & kKitTileTableChannel) {
    v.CalibrateVisible = v.ZeroVisible = false;
    v.TableLabelVisible = true;
    v.TableName = Channel.Data.User.TabellenName.str();
    v.MissingVisible = !TableFound && !(st.Mode & kTableNotNeeded);
  }
  v.Height = v.FieldsVisible ? TallHeight : ShortHeight;
  return v;
}

bool TKitTile::ValueAlwaysVisible(int ShowType) {
  // Only the low byte counts: 0x102 is judged as 2 and gives true, while -1 becomes 0xFF and gives
  // false.
  const int low = ShowType & 0xFF;
  return low == 0 || low == 2 || low == 3;
}

std::string TKitTile::ShortenDuration(std::string Text) {
  if (Text.size() > 9) {
    // "10:23:45.6" has ten characters and becomes "10:23:45"; a long text without a point stays
    // whole.
    const auto point = Text.find('.');
    if (point != std::string::npos) Text.erase(point, 2);
  }
  return Text;
}

std::optional<std::string> TKitTile::ValueText(const T_Channel& Channel, bool ValueShouldAlwayBeVisible,
                                               std::string* Unit) {
  const auto& st = Channel.Data.Status;
  const bool switchable = (st.SubTyp & kSwitchable) != 0;
  if (switchable && !Channel.SwitchedOn() && !ValueShouldAlwayBeVisible) return std::nullopt;
  try {
    // Tested before the time bit, so a channel with both bits shows its count.
    if (st.Typ & kCounter) return std::to_string(GetChannelDigitsAfterTable(&Channel));
    if ((st.Typ & kTime) || SameTextNoCase(Channel.Data.Name.Name.view(), "LAPTIME")) {
      std::string text, unit;
      FormatDuration(Channel.Value(), 1, 1.0 / Channel.Data.Calc.Calibration.M1, text, unit);
      if (Unit) *Unit = unit;
      return ShortenDuration(text);
    }
    return GetChannelValueAsString(&Channel);
  } catch (const std::exception& e) {
    ProtWarning(std::string("KitChannelFrame excepted at SetActualValue: ") + e.what());
    return std::nullopt;
  }
}

TKitValueColour TKitTile::Colour(const T_Channel& Channel, bool OnOffAble) {
  const bool switchable = (Channel.Data.Status.SubTyp & kSwitchable) != 0;
  // A switched-off switchable channel passes this line whatever OnOffAble says and ends up Red.
  if (!switchable || (!OnOffAble && Channel.SwitchedOn())) return TKitValueColour::Aqua;
  return Channel.SwitchedOn() ? TKitValueColour::Lime : TKitValueColour::Red;
}

bool TKitTile::ShowsOffText(const T_Channel& Channel, bool OnOffAble, bool ValueShouldAlwayBeVisible) {
  return Colour(Channel, OnOffAble) == TKitValueColour::Red && !ValueShouldAlwayBeVisible;
}
