#pragma once
// The main window's menu bar and its two popup menus (tree and channel
// grid) as data: their menus, items, tags and keys, which popup items the
// selection shows, and the Software-Dashboard's board files found in the
// program's "SoftDash" folder. Widget-free; MainMenuBar builds the widgets
// from it.
#include <string>
#include <vector>

struct TMenuItemDef {
  std::string Caption;
  int Tag = 0;                       // 0: no command; the items of a sub-menu follow in Items
  std::string Shortcut;              // portable key text ("Ctrl+F"), empty for none
  std::vector<TMenuItemDef> Items;  // a sub-menu's items
  bool Separator = false;
  std::string Name;  // object name of a sub-menu whose items are made at run time, or of
                     // an item that runs its own handler instead of a tag's command
  bool Visible = true;
};

// The menus of the main menu bar, in order.
const std::vector<TMenuItemDef>& MainMenuItems();
// The popups of the logger tree and of the channel grid.
const std::vector<TMenuItemDef>& TreePopupItems();
const std::vector<TMenuItemDef>& GridPopupItems();
// The popups' items that run a handler of their own: Apply (tag 50, which
// does nothing in the dispatcher) and the spreadsheet upload (no tag).
constexpr const char* kApplyItemName = "ApplyItem";
constexpr const char* kSendExcelItemName = "SendExcelItem";
// The Help menu's remote-desktop item (no tag) starts Sultrip.
constexpr const char* kRemoteDesktopItemName = "RemoteDesktopItem";

// How a popup item shows for the selection: Caption empty keeps the table's.
struct TPopupItemState {
  int Tag = 0;
  bool Visible = true, Enabled = true;
  std::string Caption;
  bool operator==(const TPopupItemState&) const = default;
};
struct TTreePopupItems;
struct TGridPopupItems;
// The states of the popup items the selection decides on, by tag.
std::vector<TPopupItemState> TreePopupStates(const TTreePopupItems& Items);
std::vector<TPopupItemState> GridPopupStates(const TGridPopupItems& Items);

// Every tag the items carry (sub-menus included), depth first.
std::vector<int> MenuTags(const std::vector<TMenuItemDef>& Items);

// The first board file's tag; the n-th file of a scan gets FirstBoardTag - 1 + n.
constexpr int FirstBoardTag = 4007001;
constexpr int LastBoardTag = 4007999;
constexpr int BoardFolderTag = -2;

// The board files under a folder: each sub-folder (none starting with ".")
// a sub-menu, each "*.brd" file (any case) an item captioned with its name
// without extension. Folders first, then files, each by name; the files
// are counted over the whole scan. Every item keeps the path of its file,
// so a click opens exactly what was listed.
class TDashboardMenu {
 public:
  struct TEntry {
    std::string Caption;
    int Tag = 0;  // BoardFolderTag for a folder
    std::string File;
    std::vector<TEntry> Items;
  };
  // Folder with or without a trailing "/"; a missing folder lists nothing.
  void Rebuild(const std::string& Folder);
  const std::vector<TEntry>& Entries() const { return entries_; }
  // The file of a board item's tag; empty for any other tag.
  std::string FileOfTag(int Tag) const;

 private:
  void Scan(const std::string& Folder, std::vector<TEntry>& Into, int depth);
  std::vector<TEntry> entries_;
  std::vector<std::string> files_;  // by tag - FirstBoardTag
};
