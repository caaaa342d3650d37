/*
 * Holds the editable state of the user-interface settings. Constructing a TUIProperties reads it,
 * the edit methods change only the members, and SaveProperties writes it back. Columns is kept in
 * display order; Up, Down and Check hold row 0 in place and visible, and Selected is the row being
 * moved. TUpdateNotice separately checks an address before handing it to an opener.
 */
#include "app/UIProperties.h"

#include <algorithm>

#include "frame/GridColumns.h"
#include "platform/Cp1252Case.h"
#include "settings/TextTrim.h"

TUIProperties::TUIProperties() {
  GridFont = ReadFontSetting("ChannelGrid");
  TreeFont = ReadFontSetting("LoggerTree");
  RowHeight = GetGridCellHeight();
  std::string value = ParamHandler && ParamHandler->IniFile
                          ? ParamHandler->IniFile->ReadString("User Interface", "GridColumns", kDefaultGridColumns)
                          : std::string(kDefaultGridColumns);
  // Each number belongs to the column at the same index: its absolute value is the row, a negative
  // sign means hidden. Zero has no sign, so a column at row 0 loads as visible.
  const TGridColumns numbers = ParseGridColumns(value);
  struct Key {
    std::string sort, name;
    bool checked;
  };
  std::vector<Key> keys;
  for (int i = 0; i < kGridColumnCount; ++i) {
    const int d = numbers[static_cast<std::size_t>(i)];
    std::string position = std::to_string(d < 0 ? -d : d);
    // The keys compare as text, so "02" sorts before "10" where a bare "2" would sort after it.
    // Columns sharing a position end up in name order.
    if (position.size() < 2) position = "0" + position;
    keys.push_back({position + " " + GridColumnNames()[static_cast<std::size_t>(i)], GridColumnNames()[static_cast<std::size_t>(i)], d >= 0});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.sort < b.sort; });
  for (const Key& k : keys) Columns.push_back({k.name, k.checked});
  RightAlign = GetRightAlignValues();
  BackColor = GetBlockBackGroundColor();
}

std::vector<std::string> TUIProperties::PreviewValues() const {
  std::vector<std::string> v = {"319.5", "13350", "319.3"};
  if (RightAlign)
    for (auto& s : v) s = std::string(7, ' ') + s;
  return v;
}

void TUIProperties::Check(int Row, bool Checked) {
  if (Row >= 0 && Row < static_cast<int>(Columns.size())) Columns[static_cast<std::size_t>(Row)].Checked = Checked;
  if (!Columns.empty()) Columns[0].Checked = true;
}

void TUIProperties::Up() {
  // Row 1 may not move up either, since that would push the fixed row 0 down.
  if (Selected <= 1 || Selected >= static_cast<int>(Columns.size())) return;
  std::swap(Columns[static_cast<std::size_t>(Selected)], Columns[static_cast<std::size_t>(Selected - 1)]);
  --Selected;
}

void TUIProperties::Down() {
  if (Selected <= 0 || Selected >= static_cast<int>(Columns.size()) - 1) return;
  std::swap(Columns[static_cast<std::size_t>(Selected)], Columns[static_cast<std::size_t>(Selected + 1)]);
  ++Selected;
}

void TUIProperties::GridDefaults() {
  RowHeight = 20;
  RightAlign = true;
  GridFont = TFontSetting{"FixedSys", 9, 0, 0};
}

void TUIProperties::TreeDefaults() { TreeFont = TFontSetting{"MS Sans Serif", 8, 0, TreeFont.Color}; }

void TUIProperties::ChangeGridFont() {
  // The question works on a copy, so a cancelled choice leaves the member as it was.
  TFontSetting f = GridFont;
  if (AskFont && AskFont(f)) GridFont = f;
}

void TUIProperties::ChangeTreeFont() {
  TFontSetting f = TreeFont;
  if (AskFont && AskFont(f)) TreeFont = f;
}

void TUIProperties::ChangeColour() {
  int c = BackColor;
  if (AskColour && AskColour(c)) BackColor = c;
}

// Reverses the constructor's reading: a column shown in row 3 yields 3, a hidden one there -3.
std::string TUIProperties::ColumnsValue() const {
  TGridColumns numbers{};
  for (int i = 0; i < kGridColumnCount; ++i) {
    const std::string name = GridColumnNames()[static_cast<std::size_t>(i)];
    for (std::size_t r = 0; r < Columns.size(); ++r)
      if (Columns[r].Name == name) numbers[static_cast<std::size_t>(i)] = Columns[r].Checked ? static_cast<int>(r) : -static_cast<int>(r);
  }
  // A hidden column at row 0 cannot happen (row 0 is always checked), so the
  // sign of every number is its state.
  return GridColumnsText(numbers);
}

void TUIProperties::SaveProperties() {
  WriteFontSetting("ChannelGrid", GridFont);
  SetGridCellHeight(RowHeight);
  WriteFontSetting("LoggerTree", TreeFont);
  // With fewer than three rows there is no pair below the fixed row 0 to reorder.
  if (Columns.size() >= 3) {
    bool moved = true;
    while (moved) {
      moved = false;
      // Swaps one hidden row with the visible row after it, then starts over until no such pair is
      // left. Both groups keep their own order: A, hidden B, C becomes A, C, B, and B is then
      // stored as -2.
      for (std::size_t r = 1; r + 1 < Columns.size(); ++r)
        if (!Columns[r].Checked && Columns[r + 1].Checked) {
          std::swap(Columns[r], Columns[r + 1]);
          moved = true;
          break;
        }
    }
  }
  if (ParamHandler && ParamHandler->IniFile) {
    ParamHandler->IniFile->WriteString("User Interface", "GridColumns", ColumnsValue());
  }
  SetRightAlignValues(RightAlign);
  SetBlockBackGroundColor(BackColor);
}

bool TUpdateNotice::Label5Click(const std::function<void(const std::string&)>& Opener) const {
  // The upper-case copy serves only the prefix test; the opener gets the trimmed address in its
  // own case.
  const std::string upper = platform::Cp1252UpperText(Trim(Address));
  if (upper.rfind("HTTP://", 0) != 0 && upper.rfind("HTTPS://", 0) != 0) return false;
  if (Opener) Opener(Trim(Address));
  return true;
}
