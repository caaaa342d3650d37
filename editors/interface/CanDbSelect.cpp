/*
 * Collects the channels a user picks from one or more DBC files and writes the import files at the
 * end. ExtractSelectedChannels cuts the shown list down to the switched-on channels, has the
 * assigner place them when they are meant for a logger, and appends copies to selected_.
 * storeFrom_ marks where the current file's picks begin there, so StoreSelection saves just those
 * under CurrentDbcFileName. SwitchFile and Confirm therefore extract before they store.
 */
#include "editors/interface/CanDbSelect.h"

#include <algorithm>

#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/StatusWindow.h"
#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "settings/Channel.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/SettingTextWriter.h"

namespace {
std::string& SwitchCaption() {
  static std::string caption = "Rec";
  return caption;
}
}  // namespace

const std::string& GridSwitchCaption() { return SwitchCaption(); }
TGridSwitchCaptionScope::TGridSwitchCaptionScope() { SwitchCaption() = "Select"; }
TGridSwitchCaptionScope::~TGridSwitchCaptionScope() { SwitchCaption() = "Rec"; }

std::string DbcFileBaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  // Only the last extension goes, and a leading dot does not start one: "a/b.c.ldd" gives "b.c",
  // while ".ldd" stays whole.
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base;
}

TCanDbSelectButtonPlaces CanDbSelectButtonPlaces(int panelWidth, int okWidth, int selectAllWidth,
                                                 int unSelectAllWidth) {
  TCanDbSelectButtonPlaces p;
  // In a panel 600 wide with an OK button of 80, OK starts at 215 and ends at 295, and Cancel
  // starts at 305.
  const int middle = panelWidth / 2;
  p.Load = 5;
  p.Ok = middle - 5 - okWidth;
  p.Cancel = middle + 5;
  p.UnSelectAll = panelWidth - 5 - unSelectAllWidth;
  p.SelectAll = p.UnSelectAll - 5 - selectAllWidth;
  p.SelectMarked = p.SelectAll;
  p.UnselectMarked = p.UnSelectAll;
  return p;
}

TCanDbSelectModel::TCanDbSelectModel(TChannelArray slotList, bool channelsOnly)
    : channelsOnly_(channelsOnly), assigner_(std::move(slotList), GetCombineCanDBChannels()) {}

void TCanDbSelectModel::FilterChanged(std::int64_t now) { lastFilterChange_ = now; }

bool TCanDbSelectModel::CompleteFilter(std::string& text, int& caret, std::int64_t now) {
  if (!text.empty() && text.back() == '*') return false;
  text += '*';
  // "Temp" becomes "Temp*" with the caret at 4, so further typing lands before the star.
  caret = static_cast<int>(text.size()) - 1;
  lastFilterChange_ = now;
  return true;
}

std::optional<std::vector<bool>> TCanDbSelectModel::VisibleRows(const std::vector<std::string>& names,
                                                                const std::string& filter) {
  std::vector<bool> visible(names.size());
  try {
    for (std::size_t i = 0; i < names.size(); ++i) visible[i] = MatchesMask(names[i], filter);
  } catch (const EMaskException&) {
    return std::nullopt;
  }
  return visible;
}

void TCanDbSelectModel::SwitchVisible(T_Channels& channels, const std::vector<bool>& visible, bool on,
                                      bool onlyMarked) {
  for (int i = 0; i < channels.Count(); ++i) {
    // A row beyond the end of visible counts as visible, so an empty vector lets every channel
    // through.
    if (static_cast<std::size_t>(i) < visible.size() && !visible[static_cast<std::size_t>(i)]) continue;
    if (onlyMarked && !channels[i]->Data.Selected) continue;
    channels[i]->SetSwitchedOn(on);
  }
}

void TCanDbSelectModel::InvertAll(T_Channels& channels) {
  for (int i = 0; i < channels.Count(); ++i) channels[i]->SetSwitchedOn(!channels[i]->SwitchedOn());
}

void TCanDbSelectModel::LoadSelection(T_Channels& channels) const {
  std::vector<std::string> names;
  LoadDBCChannels(CurrentDbcFileName, names);
  // binary_search below needs sorted names. Channels whose names are not found keep their switch
  // as it is; nothing is switched off here.
  std::sort(names.begin(), names.end());
  for (int i = 0; i < channels.Count(); ++i)
    if (std::binary_search(names.begin(), names.end(), channels[i]->Data.Name.Name.str()))
      channels[i]->SetSwitchedOn(true);
}

void TCanDbSelectModel::StoreSelection() const {
  std::vector<std::string> names;
  for (int i = storeFrom_; i < selected_.Count(); ++i) names.push_back(selected_[i]->Data.Name.Name.str());
  SaveDBCChannels(CurrentDbcFileName, names);
}

void TCanDbSelectModel::ExtractSelectedChannels(T_Channels& channels) {
  OpenStatusWindow("DBC-Import...", 1);
  ShowStatusLine(1, "Extracting selected channels...");
  T_Channels kept;
  for (int i = 0; i < channels.Count(); ++i) {
    if (!channels[i]->SwitchedOn()) continue;
    const int at = kept.Count();
    kept.SetLength(at + 1);
    *kept[at] = *channels[i];
  }
  // The caller's own list is replaced, so channels that were not picked are gone from it
  // afterwards.
  channels = std::move(kept);
  if (!channelsOnly_) assigner_.AssignChannelsToSlots(channels);
  for (int i = 0; i < channels.Count(); ++i) {
    const int at = selected_.Count();
    selected_.SetLength(at + 1);
    *selected_[at] = *channels[i];
  }
  CloseStatusWindow();
}

void TCanDbSelectModel::SwitchFile(T_Channels& channels, const std::string& lddPath) {
  ExtractSelectedChannels(channels);
  StoreSelection();
  // Moves only after StoreSelection, which reads from the old mark. With 3 picks from the first
  // file and 2 from the second, the mark is 3 and the second store saves entries 3 and 4. The file
  // name likewise changes last, or the old picks would be saved under the new name.
  storeFrom_ = selected_.Count();
  CurrentDbcFileName = DbcFileBaseName(lddPath);
}

void TCanDbSelectModel::Confirm(T_Channels& channels, bool createSingleChannels, const std::string& eventFolder,
                                const std::string& lddFolder) {
  SetCombineCanDBChannels(!createSingleChannels);
  // Set before the extraction, because that is where the assigner places the last file's channels.
  assigner_.Combine = !createSingleChannels;
  ExtractSelectedChannels(channels);
  StoreSelection();
  // Picking channels for the caller writes nothing: the logger import's
  // files stay as they are.
  if (channelsOnly_) return;
  WriteDbcImportCal(DbcImportCalLines(selected_, assigner_.NameList, assigner_.Channels), eventFolder);
  OpenStatusWindow("DBC-Import...", 1);
  ShowStatusLine(1, "Generating LDD-file...");
  T_Channels copies = assigner_.Channels;
  std::vector<std::string> lines;
  WriteChannelsToStrings(copies, lines);
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  const std::string file = platform::ResolvePathNoCase(DbcImportFolder(lddFolder) + "DBC_Import.LDD");
  std::string error;
  // A failed write is reported but not returned to the caller, and the status window closes either
  // way.
  if (!platform::WriteFileAtomic(file, text, &error)) ProtCritical("Could not save " + file + ": " + error);
  CloseStatusWindow();
}
