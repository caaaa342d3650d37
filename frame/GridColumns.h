#pragma once
// The column layout of the channel grid, kept in the program settings and
// read by the layout, the properties dialog, the grid and the stream
// options: "User Interface" "GridColumns" holds 22 signed numbers, each
// followed by ","; number i belongs to internal column i, its absolute
// value is the column's display position (0 = first), a minus hides it.
// "Appearance" "GridColWidth" + i is the width of internal column i, so a
// width moves with its column when the order changes.
#include <array>
#include <string>

constexpr int kGridColumnCount = 22;
using TGridColumns = std::array<int, kGridColumnCount>;

// The value used when the key is missing.
inline constexpr const char* kDefaultGridColumns = "0,1,3,4,-18,6,8,9,10,11,12,13,14,15,5,7,2,16,17,";

// The names of the internal columns 0..21.
const std::array<const char*, kGridColumnCount>& GridColumnNames();

// The numbers of a value, trimmed; a short list is padded with hidden
// columns at their own positions ("-19,-20,-21," after 19 numbers), a word
// that is no number gives its column hidden at its own position, numbers
// beyond the 22nd are ignored.
TGridColumns ParseGridColumns(const std::string& Text);
// The value of a layout: each number followed by ",".
std::string GridColumnsText(const TGridColumns& Columns);
// For each internal column the display position, -1 when hidden (the
// grid's ColOrder).
TGridColumns GridColumnOrder(const TGridColumns& Columns);

// The stored layout (the default when the key is missing) and its writing.
TGridColumns ReadGridColumns();
void WriteGridColumns(const TGridColumns& Columns);
// "Appearance" "GridColWidth" + InternalColumn: default 60, at least 5.
int GridColumnWidth(int InternalColumn);
void SetGridColumnWidth(int InternalColumn, int Width);
