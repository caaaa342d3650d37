/*
 * Turns spreadsheet rows into settings-text lines for a logger. ExcelSheetToSetting reads the rows
 * in order and hands them to AddChannelChange, which gathers them by channel and line in the
 * global ChannelChanges; ChannelChangesToList then looks up the channel numbers and writes the
 * sections. The global list is emptied before and after an import, also when a row throws, and the
 * caller's List is touched only at the very end.
 */
#include "recorded/ExcelImport.h"

#include <algorithm>
#include <charconv>

#include "comm/BasicLogger.h"
#include "recorded/Excel.h"
#include "settings/Channels.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

TChannelChangeArray ChannelChanges;

namespace {

// Field 3 with the value x gives two commas, x and a closing comma. AddChannelChange relies on
// that closing comma: it counts commas to know how many fields a line has.
std::string NewLine(std::int32_t FieldIndex, const std::string& Value) {
  return SpaceAfterCommas(std::string(FieldIndex < 2 ? 0 : static_cast<std::size_t>(FieldIndex - 1), ',') + Value + ",");
}

// from_chars takes no plus sign, so one is stepped over here. The parse has to reach the end of
// the text, so "1.5" and "12a" throw, as does a number beyond 32 bits.
std::int32_t CellInteger(const std::string& cell, int row, const char* what) {
  const std::string t = Trim(cell);
  std::int32_t v = 0;
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  if (begin != end && *begin == '+') ++begin;
  const auto r = std::from_chars(begin, end, v);
  if (t.empty() || r.ec != std::errc() || r.ptr != end)
    throw EExcelImportError("'" + t + "' is not a valid integer value (" + what + " in row " + std::to_string(row) + ")");
  return v;
}

void CheckNoControl(const std::string& cell, int row) {
  // Without the cast, a Windows-1252 letter from 0x80 up would be negative where char is signed
  // and pass for a control character.
  if (std::any_of(cell.begin(), cell.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    throw EExcelImportError("Control character in row " + std::to_string(row) + " of the spreadsheet!");
}

struct ClearOnExit {
  ~ClearOnExit() { ChannelChanges.clear(); }
};

}  // namespace

void AddChannelChange(const std::string& ChName, std::int32_t LineNr, std::int32_t FieldIndex, const std::string& Value,
                      int Row) {
  auto entry = std::find_if(ChannelChanges.begin(), ChannelChanges.end(),
                            [&](const TChannelChangeEntry& e) { return e.ChName == ChName; });
  if (entry == ChannelChanges.end()) {
    ChannelChanges.push_back({ChName, {{LineNr, NewLine(FieldIndex, Value)}}, Row});
    return;
  }
  auto line = std::find_if(entry->Lines.begin(), entry->Lines.end(), [&](const TLine& l) { return l.Nr == LineNr; });
  if (line == entry->Lines.end()) {
    entry->Lines.push_back({LineNr, NewLine(FieldIndex, Value)});
    return;
  }
  // Field k is the text before the k-th comma. A line with only field 3 set has three commas; for
  // field 5 it gets two more, so that the loop below meets a fifth one.
  std::string rest = Trim(RemoveSpaceAfterCommas(line->Line));
  const auto commas = std::count(rest.begin(), rest.end(), ',');
  if (FieldIndex > commas) rest.append(static_cast<std::size_t>(FieldIndex - commas), ',');
  std::string built;
  for (std::int32_t k = 1;; ++k) {
    const auto comma = rest.find(',');
    if (comma == std::string::npos) break;
    // Only the chosen field is exchanged, so a later row for the same channel, line and field
    // replaces the earlier value.
    built += k == FieldIndex ? Value + "," : rest.substr(0, comma + 1);
    rest.erase(0, comma + 1);
  }
  line->Line = SpaceAfterCommas(built + rest);
}

void ChannelChangesToList(TBasicLogger* Logger, std::vector<std::string>& List) {
  T_Channels* channels = Logger ? Logger->Channels() : nullptr;
  const int count = channels ? channels->Count() : 0;
  for (const auto& e : ChannelChanges) {
    const std::string notFound =
        "Channel " + e.ChName + (e.Row > 0 ? " (channel in row " + std::to_string(e.Row) + ")" : "") + " not found in logger!";
    std::int64_t number = 0;
    if (!e.ChName.empty() && e.ChName[0] == '#') {
      std::string digits;
      for (char c : e.ChName)
        if (c >= '0' && c <= '9') digits += c;
      if (digits.empty()) {
        number = 1;
      } else {
        // For nothing but zeros, find_first_not_of gives npos, which min cuts to the length: the
        // text becomes empty and the number 0. More than nine digits give -1 instead of a stoll
        // that could overflow. Both are refused below.
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        number = digits.empty() ? 0 : digits.size() > 9 ? -1 : std::stoll(digits);
      }
      // "#0" would name the section [3FFFFFFFF]; a number beyond the
      // logger's channels names none of them.
      if (number < 1 || number > count) throw EExcelImportError(notFound);
    } else {
      T_Channel* channel = channels ? channels->FindByName(e.ChName, false) : nullptr;
      if (!channel) throw EExcelImportError(notFound);
      number = channel->Data.User.ChannelNr;
    }
    // Sections count from 0 in hexadecimal: channel 1 becomes [300], channel 17 becomes [310].
    List.push_back("[3" + IntToHexText(static_cast<std::int32_t>(number - 1), 2) + "]");
    for (const auto& l : e.Lines) List.push_back(std::to_string(l.Nr) + "=" + Trim(RemoveSpaceAfterCommas(l.Line)));
  }
}

bool ExcelSheetToSetting(TBasicLogger* Logger, const std::string& FileName, std::vector<std::string>& List) {
  ChannelChanges.clear();
  ClearOnExit clear;
  TExcel excel;
  if (!excel.Start()) return false;
  excel.AddWorkBook(FileName);
  if (excel.Failed()) return false;
  excel.SetActiveSheetByName("LDD");
  // Row 1 is passed over. The first row with an empty first cell ends the list, so rows below a
  // gap are not read.
  for (int row = 2;; ++row) {
    const std::string first = excel.Cells(row, 1);
    if (first.empty()) break;
    const std::string value = excel.Cells(row, 4);
    CheckNoControl(first, row);
    CheckNoControl(value, row);
    const std::int32_t lineNr = CellInteger(excel.Cells(row, 2), row, "line");
    const std::int32_t field = CellInteger(excel.Cells(row, 3), row, "field");
    AddChannelChange(Trim(first), lineNr, field, Trim(value), row);
  }
  // Collected apart, because ChannelChangesToList may throw after it has already appended some
  // sections.
  std::vector<std::string> lines;
  ChannelChangesToList(Logger, lines);
  List.insert(List.end(), lines.begin(), lines.end());
  return true;
}
