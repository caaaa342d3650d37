#pragma once
// What a channel tile on a kit device page offers for its channel and show
// type, and the value text and colour it shows.
#include <optional>
#include <string>

class T_Channel;

enum class TKitValueColour { Aqua, Lime, Red };

struct TKitTileView {
  int ShowType = -1;           // -1 replaced: 0 for digital channels, 4 for others
  bool FieldsVisible = false;  // circumference and impulse count (digital only)
  bool FieldsEditable = false;
  bool CalibrateVisible = false;
  bool ZeroVisible = false;
  bool TableLabelVisible = false;
  bool MissingVisible = false;
  std::string TableName;
  int Height = 55;
};

class TKitTile {
 public:
  static constexpr int Width = 186;
  static constexpr int ShortHeight = 55;
  static constexpr int TallHeight = 110;

  // TableFound: the table file of a table channel exists.
  static TKitTileView View(const T_Channel& Channel, int ShowType, bool TableFound);

  // The show types whose tile keeps showing the value while switched off.
  static bool ValueAlwaysVisible(int ShowType);

  // The value text and unit, or nothing while the value is not shown
  // (switchable, switched off and not always visible) or could not be made
  // (logged as a warning; the tile keeps its old text). Unit is set only
  // for durations.
  static std::optional<std::string> ValueText(const T_Channel& Channel, bool ValueShouldAlwayBeVisible,
                                              std::string* Unit);

  static TKitValueColour Colour(const T_Channel& Channel, bool OnOffAble);
  // Red without ValueShouldAlwayBeVisible: the panel shows the off text.
  static bool ShowsOffText(const T_Channel& Channel, bool OnOffAble, bool ValueShouldAlwayBeVisible);

  // A duration of ten characters or more loses its point and the digit
  // after it.
  static std::string ShortenDuration(std::string Text);
};
