#pragma once
// The previous-setting chooser without its widgets: the shadow settings of
// one logger found in the data folder and the system folder, copies whose
// times lie less than 5 s apart shown as one row, newest first; the chosen
// rows' files; deleting the current shadow setting.
#include <ctime>
#include <functional>
#include <string>
#include <vector>

struct TPrevSettRec {
  std::string FileNameSys, FileNameData;
  std::time_t Datum = 0;
  bool IsActive = false;
};

class TPrevSettingChooser {
 public:
  // The logger's identity text (address "h" serial); the data shadow folder
  // (empty while the data folder is missing) and the system folder, with "/".
  TPrevSettingChooser(const std::string& LoggerIdText, const std::string& DataFolder, const std::string& SystemFolder);

  std::vector<TPrevSettRec> Entries;
  int Count = 0;
  // The two folders searched, as shown.
  std::string DataFolder, SystemFolder;
  // The files of the rows First..Last (data copy first).
  std::vector<std::string> SelectedFiles(int First, int Last) const;
  // Ctrl+Alt+D answered Yes: both copies of the current setting deleted.
  void DeleteLatest();
  // The cells of a row: date, time, "X" for a data copy, "X" for a system copy.
  std::vector<std::string> RowCells(int Row) const;

 private:
  void Collect(const std::string& Folder, bool Data);
  void AddShadowFile(const std::string& File, bool Data, bool Current);
  std::string pattern_;
};


// The chooser for a logger's identity text in the program's folders: the
// files of the rows the Rows question picks (first and last row; false when
// cancelled). No copy anywhere: text 3001000 and nothing.
using TChooseRows = std::function<bool(TPrevSettingChooser& Chooser, int& First, int& Last)>;
std::vector<std::string> ChoosePreviousSetting(const std::string& LoggerIdText, const TChooseRows& Rows);
