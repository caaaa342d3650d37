/*
 * Translates the grid's column layout between its stored text and an array indexed by internal
 * column, and keeps the column widths. Reading goes from ReadGridColumns through ParseGridColumns,
 * which always yields a full array however damaged the text is; writing goes through
 * GridColumnsText. Without ParamHandler or its IniFile, reads give the defaults and writes do
 * nothing.
 */
#include "frame/GridColumns.h"

#include <cctype>

#include "frame/ParamHandler.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

// Accepts an optional sign and one to three digits, so the value can't overflow: "-18" gives -18,
// while "", "-", "1234" and "1a" are refused. After a refusal value may hold a partial number and
// must not be used.
bool Number(const std::string& word, int& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  if (i == word.size() || word.size() - i > 3) return false;
  value = 0;
  for (; i < word.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    value = value * 10 + (word[i] - '0');
  }
  if (negative) value = -value;
  return true;
}

}  // namespace

const std::array<const char*, kGridColumnCount>& GridColumnNames() {
  static const std::array<const char*, kGridColumnCount> names = {
      "Nr",        "Recording", "Name",     "Samplingrate", "Alarm",         "Digits",      "Value",   "Dimension",
      "Parameter1", "Parameter2", "Parameter3", "ID-Send",    "FB-Send",       "Res-Send",    "Multiplicator",
      "Offset",    "On",        "CAN-Port", "Voltage",      "Sensor info",   "S. type",     "S. serial"};
  return names;
}

TGridColumns ParseGridColumns(const std::string& Text) {
  TGridColumns out{};
  const std::string text = Trim(Text);
  // Words as the comma-separated list gives them; a missing last comma
  // still ends the last word.
  std::size_t pos = 0;
  int i = 0;
  while (i < kGridColumnCount && pos < text.size()) {
    std::size_t comma = text.find(',', pos);
    if (comma == std::string::npos) comma = text.size();
    int value = 0;
    // A bad or empty word gives its column -i, so a bad word for column 5 gives -5. For column 0
    // this is plain 0, which has no minus and so counts as shown.
    out[static_cast<std::size_t>(i)] = Number(Trim(text.substr(pos, comma - pos)), value) ? value : -i;
    ++i;
    // After a closing comma pos equals the text's length, so no empty extra word is read.
    pos = comma + 1;
  }
  // Fills up a short list: the default's 19 numbers leave columns 19 to 21 as -19, -20 and -21.
  for (; i < kGridColumnCount; ++i) out[static_cast<std::size_t>(i)] = -i;
  return out;
}

std::string GridColumnsText(const TGridColumns& Columns) {
  std::string text;
  for (int v : Columns) text += IntToText(v) + ",";
  return text;
}

TGridColumns GridColumnOrder(const TGridColumns& Columns) {
  TGridColumns order{};
  // The position of a hidden column is lost here: the default's -18 for column 4 becomes -1. Store
  // the signed layout, not this order.
  for (std::size_t i = 0; i < Columns.size(); ++i) order[i] = Columns[i] < 0 ? -1 : Columns[i];
  return order;
}

TGridColumns ReadGridColumns() {
  const std::string text = ParamHandler && ParamHandler->IniFile
                               ? ParamHandler->IniFile->ReadString("User Interface", "GridColumns", kDefaultGridColumns)
                               : std::string(kDefaultGridColumns);
  return ParseGridColumns(text);
}

void WriteGridColumns(const TGridColumns& Columns) {
  if (ParamHandler && ParamHandler->IniFile)
    ParamHandler->IniFile->WriteString("User Interface", "GridColumns", GridColumnsText(Columns));
}

int GridColumnWidth(int InternalColumn) {
  const int w = ParamHandler && ParamHandler->IniFile
                    ? ParamHandler->IniFile->ReadInteger("Appearance", "GridColWidth" + IntToText(InternalColumn), 60)
                    : 60;
  // The lower limit is applied on reading only; SetGridColumnWidth stores the width as given.
  return w < 5 ? 5 : w;
}

void SetGridColumnWidth(int InternalColumn, int Width) {
  if (ParamHandler && ParamHandler->IniFile)
    ParamHandler->IniFile->WriteInteger("Appearance", "GridColWidth" + IntToText(InternalColumn), Width);
}
