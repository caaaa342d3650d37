#pragma once
// The user-interface properties dialog without its widgets: the grid and
// tree fonts, row height, right-aligned values, the grid's column list
// (order and visibility) and the group background colour, loaded from the
// program settings and stored only on OK. Font and colour choices come
// from the caller (the UI service's font and colour questions).
#include <functional>
#include <string>
#include <vector>

#include "frame/ParamHandler.h"

struct TColumnRow {
  std::string Name;
  bool Checked = false;
  bool operator==(const TColumnRow&) const = default;
};

class TUIProperties {
 public:
  // LoadProperties.
  TUIProperties();

  TFontSetting GridFont, TreeFont;
  int RowHeight = 20;
  bool RightAlign = false;
  int BackColor = 0;
  std::vector<TColumnRow> Columns;
  int Selected = 0;

  // The preview grid's value texts ("319.5" …, padded to twelve characters
  // with right alignment).
  std::vector<std::string> PreviewValues() const;
  // A click on a check box: its new state stays, row 0 stays checked.
  void Check(int Row, bool Checked);
  void Up();
  void Down();
  void GridDefaults();
  void TreeDefaults();
  // The font and colour choices (false: cancelled, nothing changes).
  std::function<bool(TFontSetting& Font)> AskFont;
  std::function<bool(int& Colour)> AskColour;
  void ChangeGridFont();
  void ChangeTreeFont();
  void ChangeColour();
  // OK: hidden columns sink below the visible ones, everything is stored.
  void SaveProperties();
  // The "GridColumns" value of the rows as they are.
  std::string ColumnsValue() const;
};

// The update notice: the version label and the download page's address.
struct TUpdateNotice {
  std::string Version;
  std::string Address;
  // Opens the address with the desktop opener only when it is an http or
  // https address; false when nothing was opened.
  bool Label5Click(const std::function<void(const std::string&)>& Opener) const;
};
