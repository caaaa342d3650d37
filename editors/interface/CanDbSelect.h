#pragma once
// What the CAN database picker decides, without its window: the delayed
// name filter, the selection remembered per DBC file, the selection buttons
// and what OK writes. The window (CanDbSelectForm) only passes its events.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editors/interface/DbcSlots.h"
#include "settings/Channels.h"

class TCanDbSelectModel {
public:
  // slotList: the destination logger's free CAN input channels (empty for the
  // channels-only use).
  TCanDbSelectModel(TChannelArray slotList, bool channelsOnly);

  // ---- filter: applied 1000 ms after the last change (times in ms of any
  // steady clock).
  void FilterChanged(std::int64_t now);
  bool FilterDue(std::int64_t now) const { return now - lastFilterChange_ >= 1000; }
  // The field's text on applying: without a closing "*" it gets one (the
  // caret goes before it) and the delay starts again; true then.
  bool CompleteFilter(std::string& text, int& caret, std::int64_t now);
  // Which rows stay visible for the filter; nothing when the filter is no
  // valid mask (the rows stay as they are).
  static std::optional<std::vector<bool>> VisibleRows(const std::vector<std::string>& names, const std::string& filter);

  // ---- selection buttons, on the visible rows only.
  static void SwitchVisible(T_Channels& channels, const std::vector<bool>& visible, bool on, bool onlyMarked);
  static void InvertAll(T_Channels& channels);

  // ---- the remembered choice per DBC file (the converted file's base name).
  void LoadSelection(T_Channels& channels) const;
  void StoreSelection() const;
  // Keeps the switched-on channels of the current file (placing them into
  // slotList for a logger) and forgets the rest.
  void ExtractSelectedChannels(T_Channels& channels);
  // Another DBC file is shown: the current file's choice is kept first.
  void SwitchFile(T_Channels& channels, const std::string& lddPath);

  // OK: stores the choice; for a logger writes DBC_Import.CAL into the event
  // folder and DBC_Import.LDD (the slotList set up) into the LDD folder, each
  // as DbcImportFolder takes it (no data folder set: the program's data
  // folder).
  void Confirm(T_Channels& channels, bool createSingleChannels, const std::string& eventFolder,
               const std::string& lddFolder);

  // Copies of every channel picked so far.
  T_Channels GetSelectedChannels() const { return selected_; }
  const TDbcSlotAssigner& Assigner() const { return assigner_; }
  std::string CurrentDbcFileName;

private:
  bool channelsOnly_;
  TDbcSlotAssigner assigner_;
  T_Channels selected_;
  int storeFrom_ = 0;
  std::int64_t lastFilterChange_ = 0;
};

// Where the picker's buttons stand in its bottom panel (left edges, in
// pixels of a panel `panelWidth` wide; the widths are the buttons' own):
// OK ends 5 pixels left of the middle and Cancel starts 5 pixels right of
// it; Load at 5; "Unselect all" ends 5 pixels before the right edge and
// "Select all" 5 pixels before it; the two "marked" buttons stand under
// them.
struct TCanDbSelectButtonPlaces {
  int Load = 0, Ok = 0, Cancel = 0, SelectAll = 0, UnSelectAll = 0, SelectMarked = 0, UnselectMarked = 0;
  bool operator==(const TCanDbSelectButtonPlaces&) const = default;
};
TCanDbSelectButtonPlaces CanDbSelectButtonPlaces(int panelWidth, int okWidth, int selectAllWidth,
                                                 int unSelectAllWidth);

// The caption the channel grids share for their switch column: "Select"
// while a picker window is open, "Rec" otherwise. A scope object holds
// "Select" for its lifetime (picker windows do not nest; the caption goes
// back to "Rec" when the scope ends).
const std::string& GridSwitchCaption();
class TGridSwitchCaptionScope {
public:
  TGridSwitchCaptionScope();
  ~TGridSwitchCaptionScope();
  TGridSwitchCaptionScope(const TGridSwitchCaptionScope&) = delete;
  TGridSwitchCaptionScope& operator=(const TGridSwitchCaptionScope&) = delete;
};

// The base name of a path without folder and extension.
std::string DbcFileBaseName(const std::string& path);
