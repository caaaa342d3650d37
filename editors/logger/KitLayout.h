#pragma once
// Which devices of a kit system get a page, where each page's tiles stand
// (three columns; switched-on channels without a place of their own go
// below a divider, left, middle, right in channel order) and which channels
// the page's device transmits.
#include <optional>
#include <string>
#include <vector>

class T_Channel;
class T_Channels;
class TKitChannels;

struct TKitTilePlace {
  std::string Name;             // the channel's own name
  const T_Channel* Channel = nullptr;
  int Column = 0;               // 0..2 placed; any other value leaves it unplaced
  int ShowType = -1;            // as given to the tile (before its -1 is replaced)
  bool OnOffAble = true;
  bool ValueShouldAlwayBeVisible = false;
  bool Placed = false;
  int Left = 0, Top = 0, Row = 0, Height = 0;
};

struct TKitPageLayout {
  std::vector<TKitTilePlace> Tiles;
  bool DividerVisible = false;
  int DividerTop = 0;
  int Heights[3] = {0, 0, 0};
  int Counts[3] = {0, 0, 0};
};

class TKitLayout {
 public:
  // Indices (0-based, in the system's order) of the loggers that get a
  // device page: below address 240, the only logger, or every one when
  // displays are shown.
  static std::vector<int> DevicePages(const std::vector<int>& Addresses, bool ShowDisplays);
  // Index of the system's display: the last logger at address 241 or above.
  static std::optional<int> Display(const std::vector<int>& Addresses);

  // The tiles of one device page of width PageWidth.
  static TKitPageLayout Page(const TKitChannels& Ini, int Address, const T_Channels& Channels, int PageWidth);

  // Left edge of a tile in column 0..2.
  static int TileLeft(int Column, int PageWidth);

  // The tile at Row of column (1..3), for inserting above it.
  static std::optional<std::string> TileAt(const TKitPageLayout& Page, int Row, int Column);

  // Channel numbers the device transmits: every tile's channel, and for the
  // main logger also "RecTime" when it has one.
  static std::vector<int> TransmitList(const TKitPageLayout& Page, const T_Channels& Channels, bool MainLogger);
};
