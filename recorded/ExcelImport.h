#pragma once
// Channel-setting changes from a spreadsheet: the sheet "LDD" lists, one
// row each, a channel (its name, or "#" and its number), a line of that
// channel's settings text, a field number and a new value. The rows become
// settings-text lines that carry only the changed fields, one section per
// channel.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class TBasicLogger;

struct TLine {
  std::int32_t Nr = 0;
  std::string Line;  // normalised: a blank after every comma, one in front
};

struct TChannelChangeEntry {
  std::string ChName;
  std::vector<TLine> Lines;
  int Row = 0;  // the spreadsheet row that first named the channel (0: none)
};

using TChannelChangeArray = std::vector<TChannelChangeEntry>;

// The program's one change list.
extern TChannelChangeArray ChannelChanges;

// A row that cannot be taken (a line or field number that is no integer, a
// control character in a cell, a channel the logger does not have) ends the
// import; nothing is to be sent then.
class EExcelImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void AddChannelChange(const std::string& ChName, std::int32_t LineNr, std::int32_t FieldIndex, const std::string& Value,
                      int Row = 0);
// Appends the lines of all changes; throws EExcelImportError for a channel
// the logger does not have (naming the row that named it).
void ChannelChangesToList(TBasicLogger* Logger, std::vector<std::string>& List);
// Fills List from the workbook; false when the file is no readable
// workbook. A missing file gives true and no lines. Throws
// EExcelImportError for a row that cannot be taken; List stays as it was.
bool ExcelSheetToSetting(TBasicLogger* Logger, const std::string& FileName, std::vector<std::string>& List);
