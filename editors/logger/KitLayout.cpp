/*
 * Computes a kit page as plain data: which loggers get a page, where the tiles stand and which
 * channel numbers the device sends. Page fills one set of column heights in two passes, first the
 * channels placed by the layout file, then the switched-on ones left over, below a divider. TileAt
 * and TransmitList read the finished page. Its tiles point into the T_Channels given to Page, so
 * those channels must outlive the result.
 */
#include "editors/logger/KitLayout.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "editors/logger/KitChannels.h"
#include "editors/logger/KitTile.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/TableFiles.h"
#include "settings/TextHelpers.h"

namespace {

std::string LayoutUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The last channel of that name (case-insensitive).
const T_Channel* KitLayoutFindLast(const T_Channels& Channels, const std::string& Name) {
  const T_Channel* found = nullptr;
  for (int i = 0; i < Channels.Count(); ++i)
    if (const T_Channel* c = Channels[i]; c && SameTextNoCase(c->Data.Name.Name.view(), Name)) found = c;
  return found;
}

bool TableFound(const T_Channel& Channel) {
  // Without mode bit 0x1 the table name is not looked at and the channel counts as found.
  if (!(Channel.Data.Status.Mode & 0x1)) return true;
  std::string name = Channel.Data.User.TabellenName.str();
  return FindTableFile(name);
}

}  // namespace

std::vector<int> TKitLayout::DevicePages(const std::vector<int>& Addresses, bool ShowDisplays) {
  std::vector<int> pages;
  for (std::size_t i = 0; i < Addresses.size(); ++i)
    if (Addresses[i] < 240 || Addresses.size() == 1 || ShowDisplays) pages.push_back(static_cast<int>(i));
  return pages;
}

std::optional<int> TKitLayout::Display(const std::vector<int>& Addresses) {
  std::optional<int> display;
  for (std::size_t i = 0; i < Addresses.size(); ++i)
    if (Addresses[i] >= 241) display = static_cast<int>(i);
  return display;
}

int TKitLayout::TileLeft(int Column, int PageWidth) {
  // Multiplying before dividing loses less to rounding: at width 101, the third of column 2 starts
  // at 202 / 3 = 67, not at 2 * 33 = 66.
  return (PageWidth / 3 - TKitTile::Width) / 2 + Column * PageWidth / 3;
}

TKitPageLayout TKitLayout::Page(const TKitChannels& Ini, int Address, const T_Channels& Channels, int PageWidth) {
  TKitPageLayout page;
  std::set<std::string> remembered;
  auto add = [&](const std::string& Name, int Column, int ShowType) {
    const T_Channel* channel = KitLayoutFindLast(Channels, Name);
    if (!channel) return;
    TKitTilePlace tile;
    tile.Name = channel->Data.Name.Name.str();
    tile.Channel = channel;
    tile.Column = Column;
    tile.ShowType = ShowType;
    tile.OnOffAble = !Ini.RecordingFix(Address, tile.Name);
    tile.ValueShouldAlwayBeVisible = TKitTile::ValueAlwaysVisible(ShowType);
    tile.Height = TKitTile::View(*channel, ShowType, TableFound(*channel)).Height;
    // A tile with another column takes no room but still goes into Tiles, so TransmitList sends
    // its channel.
    if (Column >= 0 && Column <= 2) {
      tile.Placed = true;
      tile.Left = TileLeft(Column, PageWidth);
      tile.Top = page.Heights[Column];
      tile.Row = page.Counts[Column];
      page.Heights[Column] += tile.Height;
      ++page.Counts[Column];
    }
    page.Tiles.push_back(std::move(tile));
  };
  for (const auto& shown : Ini.ShownChannels(Address)) {
    add(shown.Name, shown.Column, Ini.ShowType(Address, shown.Name));
    remembered.insert(LayoutUpper(shown.Name));
  }
  // Taken over unchanged while the look-up below uses upper case, so Excluded has to deliver
  // upper-case names.
  for (const auto& name : Ini.Excluded(Address)) remembered.insert(name);
  // Levels the columns so that the divider clears the tallest: heights 100, 150 and 120 all become
  // 150, the divider stands at 155 and the free tiles start at 158.
  const int common = *std::max_element(page.Heights, page.Heights + 3);
  std::fill(page.Heights, page.Heights + 3, common);
  int n = 0;
  for (int i = 0; i < Channels.Count(); ++i) {
    const T_Channel* c = Channels[i];
    if (!c || !c->SwitchedOn() || remembered.count(LayoutUpper(c->Data.Name.Name.str()))) continue;
    if (n == 0) {
      page.DividerVisible = true;
      page.DividerTop = common + 5;
      for (int& h : page.Heights) h += 8;
    }
    add(c->Data.Name.Name.str(), n % 3, -1);
    ++n;
  }
  return page;
}

std::optional<std::string> TKitLayout::TileAt(const TKitPageLayout& Page, int Row, int Column) {
  for (const auto& tile : Page.Tiles)
    if (tile.Placed && tile.Row == Row && tile.Column == Column - 1) return tile.Name;
  return std::nullopt;
}

std::vector<int> TKitLayout::TransmitList(const TKitPageLayout& Page, const T_Channels& Channels, bool MainLogger) {
  std::vector<int> list;
  for (const auto& tile : Page.Tiles) list.push_back(tile.Channel->Data.User.ChannelNr);
  if (MainLogger)
    if (const T_Channel* rec = KitLayoutFindLast(Channels, "RecTime")) list.push_back(rec->Data.User.ChannelNr);
  std::sort(list.begin(), list.end());
  // unique drops neighbours only, hence the sort before it: 7, 3, 7 becomes 3, 7.
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}
