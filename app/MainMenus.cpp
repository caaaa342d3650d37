/*
 * Holds the menu bar and the two popups as tables, works out which popup items a selection shows,
 * and lists the dashboard's board files. Each table is built once and handed out by const
 * reference; the tags in it link an item to its state and its command. The state functions turn
 * the flags of a selection into one record per tag and leave out items the selection does not
 * decide on. TDashboardMenu keeps a tree for the menu beside a flat list of paths, and a board's
 * tag is its place in that list, so both must come from the same scan.
 */
#include "app/MainMenus.h"

#include "app/ChannelCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

TMenuItemDef Item(std::string caption, int tag, std::string shortcut = {}) {
  TMenuItemDef i;
  i.Caption = std::move(caption);
  i.Tag = tag;
  i.Shortcut = std::move(shortcut);
  return i;
}

// A sub-menu without items needs a name: the widget builder takes an unnamed entry with no items
// for a plain command.
TMenuItemDef Menu(std::string caption, int tag, std::vector<TMenuItemDef> items, std::string name = {}) {
  TMenuItemDef m;
  m.Caption = std::move(caption);
  m.Tag = tag;
  m.Items = std::move(items);
  m.Name = std::move(name);
  return m;
}

// The item is built but starts invisible. TreePopupStates has no record for "Rename", so the
// selection does not bring it up.
TMenuItemDef Hidden(std::string caption, int tag) {
  TMenuItemDef i = Item(std::move(caption), tag);
  i.Visible = false;
  return i;
}

// The name makes the builder look for a handler. Without one the item would be built as an empty
// sub-menu, so whoever builds the menu has to pass a handler for each name used here.
TMenuItemDef Named(std::string caption, int tag, std::string name) {
  TMenuItemDef i = Item(std::move(caption), tag);
  i.Name = std::move(name);
  return i;
}

TMenuItemDef Separator() {
  TMenuItemDef s;
  s.Separator = true;
  return s;
}

// Positions matter in "DashboardMenu": FillDashboardMenu keeps its first three entries and takes
// the icon of the second. An entry added there needs the same change in that function.
std::vector<TMenuItemDef> MakeMainMenu() {
  return {
      Menu("&File", 1000,
           {Item("&Load logger from file", 1001), Item("&Save logger to file", 1002), Item("Save whole system", 1009),
            Separator(), Item("Load &measurement/calibration", 1004), Item("L&oad Sensorlist", 1003), Item("Load St&andardsystem", 1005), Separator(),
            Menu("&Import", 1010,
                 {Item("&CAN-DB", 8100),
                  Menu("ASAP2 (A2L)", 8200,
                       {Item("&New Import", 8210), Item("&Work on previous import", 8220),
                        Item("Update previous import", 8230)},
                       "Asap2Menu")}),
            Menu("Ex&port", 1011,
                 {Menu("Send identifiers", 10111, {Item("All", 101111), Item("Selection in channel grid", 101112)}),
                  Menu("Receive identifiers", 10112,
                       {Item("All", 101121), Item("Selection in channel grid", 101122)})}),
            Menu("Recent &files", 1008, {}, "HistoryMenu"), Separator(), Item("&Exit", 1, "Alt+X")}),
      Menu("&System", 2000,
           {Item("&Search", 2003, "Ctrl+F"), Item("Remove &Logger", 2004), Item("&Remove System", 2001),
            Item("Remove &All", 2002, "Ctrl+R")}),
      Menu("&View", 4000,
           {Item("&Graphic", 4001), Item("&ASCII", 4002),
            Menu("&Text values", 4003, {Item("&Digits", 40031), Item("&Physical", 40032)}), Item("Tren&d", 4006),
            Item("&Calibration", 4004), Separator(), Item("Start telemetrie server", 4005),
            Menu("Software-Dashboard", 0,
                 {Item("Create &New", 4007000), Item("&Load last used", 4008, "Ctrl+D"), Separator()},
                 "DashboardMenu"),
            Item("&Countdown", 5008)}),
      Menu("&Recorded data", 6000,
           {Item("&Manual Decompress", 6001), Item("Switch memory dump", 6002), Item("Stream logger options", 5016)}),
      Menu("&Device", 5000,
           {Item("&Reset to dealer defaults", 5009), Item("Reset to Zorq default", 5015),
            Item("&Fix loggeradresses", 5006), Menu("Update Firmware", 0, {Item("Browse", 50101)}, "FirmwareMenu"),
            Item("Send dealer setting to device", 5018), Item("Send factory setting to device", 5019),
            Item("Build stream blocks for upload", 5017), Item("Make current setting permanent", 5013), Separator(), Item("Search devices over &TCP", 5014),
            Item("&Scan COM-ports", 5007), Item("&Poll communication port(s)", 5001), Item("&Autoupdate", 5002),
            Item("Auto-&Download", 5005), Separator(),
            Menu("&Language", 5300,
                 {Item("&German", 5301), Item("&English", 5302), Item("&Spanish", 5303), Item("&Italian", 5304),
                  Item("&Japanese", 5305), Item("French", 5306)}),
            Item("&Settings", 5004)}),
      Menu("&Help", 9000,
           {Item("&Help", 9001), Item("&Keyboard-commands", 9003), Item("&Send supportmail to Zorq", 9005),
            Named("Remote desktop for Zorq", 0, kRemoteDesktopItemName), Item("&About", 9002)}),
  };
}

// A flat table: CaptionOf and ApplyPopupStates look at this level only, so an item moved into a
// sub-menu would get neither its caption nor its state.
std::vector<TMenuItemDef> MakeTreePopup() {
  return {
      Item("&Copy", 8001), Item("C&ut", 8003), Item("&Paste", 8002), Item("&Insert", 8004), Separator(),
      Item("&Send to", 1401), Item("&Move selected channel to other CAN bus", 1402), Hidden("Rename", 1234), Separator(),
      Item("&Save logger to file", 1002), Item("Save subtree in file", 1114), Item("Edit with &notepad", 1111),
      Item("&Load file and send to device", 1115), Named("Send Zorq Excel file to device", 0, kSendExcelItemName),
      Item("L&oad latest setting for device", 1116), Item("Select setting to send after download", 1121),
      Item("Remove setting to send after download", 1122), Separator(), Item("&Add channel to sensorlist", 1112),
      Item("Add channel to GPS_Map", 1117), Item("Add channel to TrackMap", 1118),
      Item("Remove channel from file", 1113), Item("Copy channel to all open files", 1119), Separator(),
      Item("Cali&bration automatic", 49011), Item("Calibration &manuell", 49012), Item("&Zero-setting", 4902),
      Item("&Value-setting", 4903), Separator(), Item("&Properties", 1301), Named("Apply", 50, kApplyItemName),
      Separator(), Item("&Exit", 1),
  };
}

// Like items have other tags than in the tree popup: "Copy" is 8010 here and 8001 there, so Run
// can tell the two apart. "&Properties", "Apply" and "&Exit" share theirs.
std::vector<TMenuItemDef> MakeGridPopup() {
  return {
      Item("Copy", 8010), Item("Cut", 8022), Item("Paste", 8011), Item("Insert", 8023), Separator(),
      Item("&Send to", 8018), Item("&Move selected channels to other CAN bus", 8017), Separator(),
      Item("Copy Text to clipboard", 8015), Item("Copy all channel properties to clipboard", 8016), Separator(),
      Item("Switch recording on", 8025), Item("Switch recording off", 8026), Item("Switch channel on", 8028),
      Item("Switch channel off", 8029), Item("Change sampling rate", 8027), Item("Change group membership", 8019),
      Item("Reset CAN channels", 8020), Separator(), Item("Calibration automatic", 8012), Item("Zero-setting", 8014),
      Separator(), Item("&Properties", 1301), Named("Apply", 50, kApplyItemName), Separator(), Item("&Exit", 1),
  };
}

// The caption of a tag's item in a popup table.
std::string CaptionOf(const std::vector<TMenuItemDef>& Items, int Tag) {
  // The first match wins. Separators are passed over because their tag is 0, like that of an item
  // without a command.
  for (const TMenuItemDef& i : Items)
    if (!i.Separator && i.Tag == Tag) return i.Caption;
  return {};
}

TPopupItemState State(int tag, bool visible, bool enabled = true, std::string caption = {}) {
  return TPopupItemState{tag, visible, enabled, std::move(caption)};
}

// An entry's own tag comes before those of its items: "&File" gives 1000, then 1001, 1002, 1009.
// Tag 0 is left out, but the items below such an entry, as under "Software-Dashboard", are still
// collected. A tag used twice is listed twice.
void CollectTags(const std::vector<TMenuItemDef>& items, std::vector<int>& tags) {
  for (const TMenuItemDef& i : items) {
    if (i.Separator) continue;
    if (i.Tag != 0) tags.push_back(i.Tag);
    CollectTags(i.Items, tags);
  }
}

bool IsBoardFile(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  // tolower is defined only for values of unsigned char; a negative char from a name with umlauts
  // would be undefined behaviour.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".brd";
}

}  // namespace

const std::vector<TMenuItemDef>& MainMenuItems() {
  // Built on the first call, and once only even if two threads come at the same time. The
  // reference stays valid until the program ends.
  static const std::vector<TMenuItemDef> items = MakeMainMenu();
  return items;
}

const std::vector<TMenuItemDef>& TreePopupItems() {
  static const std::vector<TMenuItemDef> items = MakeTreePopup();
  return items;
}

const std::vector<TMenuItemDef>& GridPopupItems() {
  static const std::vector<TMenuItemDef> items = MakeGridPopup();
  return items;
}

std::vector<TPopupItemState> TreePopupStates(const TTreePopupItems& m) {
  // With two CAN interfaces the move item names the other one.
  const std::string move =
      m.MoveCaption.empty() ? std::string() : CaptionOf(TreePopupItems(), 1402) + m.MoveCaption;
  // Copy and Paste stay visible while items can be edited and are only greyed, whereas Cut and
  // Insert vanish when their flag is off.
  const bool edit = m.EditingItems;
  return {
      State(8001, edit, m.CopyEnabled),
      State(8003, edit && m.Cut),
      State(8002, edit, m.PasteEnabled),
      State(8004, edit && m.Insert, m.InsertEnabled),
      State(1401, m.SendTo),
      State(1402, m.MoveToOtherCanBus, true, move),
      State(1114, m.SaveSubtree),
      State(1111, m.EditWithNotepad),
      State(1115, m.LoadFileAndSend),
      State(1121, m.SelectSendAfterDownload),
      State(1122, m.RemoveSendAfterDownload),
      State(1112, m.AddToSensorList),
      State(1117, m.AddToGpsMap),
      State(1118, m.AddToTrackMap),
      State(1113, m.RemoveFromFile),
      State(1119, m.CopyToAllOpenFiles),
      State(49011, m.Calibration),
      State(49012, m.ManualCalibration),
      State(4902, m.ZeroSetting),
      State(4903, m.ValueSetting),
  };
}

// Paste is visible whatever the selection is and only greyed, unlike in the tree popup. Copy
// (8010) has no record and stays as built.
std::vector<TPopupItemState> GridPopupStates(const TGridPopupItems& m) {
  const std::string move =
      m.MoveCaption.empty() ? std::string() : CaptionOf(GridPopupItems(), 8017) + m.MoveCaption;
  return {
      State(8011, true, m.PasteEnabled),
      State(8022, m.Cut),
      State(8023, m.Insert, m.InsertEnabled),
      State(8017, m.MoveToOtherCanBus, true, move),
      State(8020, m.ResetCanChannels),
  };
}

std::vector<int> MenuTags(const std::vector<TMenuItemDef>& Items) {
  std::vector<int> tags;
  CollectTags(Items, tags);
  return tags;
}

// Both lists are emptied, so tags of the last scan lose their meaning: a menu filled from them has
// to be filled again before its tags are looked up.
void TDashboardMenu::Rebuild(const std::string& Folder) {
  entries_.clear();
  files_.clear();
  Scan(Folder, entries_, 0);
}

// files_ is shared by all levels, so the tags run on through the sub-folders: with two files in
// folder "A" and one beside it, A's files get 4007001 and 4007002 and the outer file 4007003.
void TDashboardMenu::Scan(const std::string& Folder, std::vector<TEntry>& Into, int depth) {
  namespace fs = std::filesystem;
  // A link loop cannot make the scan endless.
  if (depth > 16) return;
  // The error_code overloads do not throw: a missing or unreadable folder just ends the loop, and
  // what was found so far is used.
  std::error_code ec;
  std::vector<fs::path> folders, files;
  for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    const std::string name = p.filename().string();
    // The type test has a code of its own, so an entry whose type cannot be read counts as no
    // folder and does not end the loop.
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      if (!name.empty() && name[0] != '.') folders.push_back(p);
    } else if (IsBoardFile(p)) {
      files.push_back(p);
    }
  }
  // A directory_iterator gives no fixed order; without the sorting the same folder could give a
  // file another tag on the next scan.
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : folders) {
    TEntry e;
    e.Caption = f.filename().string();
    e.Tag = BoardFolderTag;
    // The folder's files are numbered before those beside it, which keeps the tags in the order of
    // the menu. A folder without board files is listed too.
    Scan(f.string(), e.Items, depth + 1);
    Into.push_back(std::move(e));
  }
  for (const fs::path& f : files) {
    // There are 999 tags: after 4007999 the next would be 4008000, outside the range, so further
    // files are dropped while folders are still listed.
    if (FirstBoardTag + static_cast<int>(files_.size()) > LastBoardTag) return;
    TEntry e;
    e.Caption = f.stem().string();
    e.Tag = FirstBoardTag + static_cast<int>(files_.size());
    e.File = f.string();
    files_.push_back(e.File);
    Into.push_back(std::move(e));
  }
}

std::string TDashboardMenu::FileOfTag(int Tag) const {
  // Tested before the cast, as a tag below the range would become a huge index. Tag 4007003 gives
  // index 2; an index beyond the last scan gives the empty text.
  if (Tag < FirstBoardTag || Tag > LastBoardTag) return {};
  const std::size_t n = static_cast<std::size_t>(Tag - FirstBoardTag);
  return n < files_.size() ? files_[n] : std::string();
}
