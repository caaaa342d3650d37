#pragma once
// The spreadsheet wrapper of the exchange: the operations the import calls
// (start, open a workbook, select a sheet by name, read a cell as text),
// over a reader of Office Open XML workbooks (.xlsx): the zip container is
// opened with libzip, the workbook, its relationships, the shared strings
// and the sheet are read with Qt's XML stream reader. Nothing is written;
// Visible has no effect.
//
// A cell reads as the spreadsheet program gives it as text: strings as
// they stand, numbers in their shortest form with "." (5 -> "5", 1.5 ->
// "1.5"), booleans "TRUE" and "FALSE", a formula's stored value, an empty
// cell as empty text. Texts are Windows-1252, "?" for characters outside it.
#include <map>
#include <string>
#include <utility>
#include <vector>

class TExcel {
 public:
  TExcel();
  ~TExcel();
  TExcel(const TExcel&) = delete;
  TExcel& operator=(const TExcel&) = delete;

  // Cannot fail here: there is no outside program to start.
  bool Start();
  void Close();
  // Opens the workbook when the file exists; a missing file is passed
  // over. An existing file that is no readable workbook shows "Could not
  // start MS-Excel!" once; Failed() tells so afterwards.
  void AddWorkBook(const std::string& SourceFileName);
  // False without a workbook or without a sheet of that name.
  bool SetActiveSheetByName(const std::string& SheetName);
  // Row and column from 1; empty text outside the sheet or without workbook.
  std::string Cells(int Row, int Col) const;
  bool Visible() const { return visible_; }
  void SetVisible(bool Value) { visible_ = Value; }

  bool OleObjectStarted = false;
  bool Failed() const { return failed_; }
  bool HasWorkBook() const { return open_; }

  // The sheets of the open workbook (names in Windows-1252) and the one
  // whose cells are read.
  std::vector<std::string> SheetNames() const;
  int ActiveSheet() const { return active_; }

 private:
  bool LoadSheet(int index);
  bool Fail(const std::string& reason);

  std::string file_;
  std::vector<std::pair<std::string, std::string>> sheets_;  // name, part inside the container
  std::vector<std::string> shared_;
  int active_ = -1;
  std::map<std::pair<int, int>, std::string> cells_;  // (row, col) -> text
  bool open_ = false;
  bool failed_ = false;
  bool visible_ = false;
};
