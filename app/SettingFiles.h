#pragma once
// Setting files in the main window: opening one as a file logger and
// reloading it, saving a logger or a whole system, the file name proposed
// for the part of a setting a node stands for, editing a file logger in a
// text editor, and the two recent-file lists. Widget-free.
#include <functional>
#include <string>
#include <vector>

#include "comm/ObjectIds.h"

class TApplyCommands;
class TBasicLogger;
class TLoggerSystemCollection;
class TMainWindowStart;
struct TTreeNode;

// Puts FileName first in a recent-file list of at most 10: an entry that
// equals it without regard to case is replaced, the names keep their case.
void AddToHistory(std::vector<std::string>& List, const std::string& FileName);
// The kind word of a node kind in proposed file names.
std::string NodeKindWord(int Kind);
// The main logger of the first system whose file data source reads File
// (names compared in upper case), as an id; empty when the file is not open
// as a file logger. The caller holds the collection's lock.
TObjectId FileLoggerOfFile(const TLoggerSystemCollection& Systems, const std::string& File);

struct TSettingFileHooks {
  std::function<bool(const std::string& Caption, const std::string& Filter, const std::string& InitialDir,
                     std::string& FileName)>
      AskOpenFileName, AskSaveFileName;
  std::function<bool(const std::string& Caption, const std::string& InitialDir, std::string& Folder)> AskFolderName;
  std::function<bool(const std::string& Caption, const std::string& Prompt, std::string& Text)> AskText;
  std::function<std::string()> PrivateTempFolder;
  // The folder of the table files (with a trailing separator).
  std::function<std::string()> TablePath;
};

class TSettingFiles {
 public:
  explicit TSettingFiles(TMainWindowStart& Window);
  TSettingFileHooks& Hooks() { return hooks_; }

  bool OpenSettingFile(const std::string& FileName, bool AddToHistory);
  bool ReloadOpenFile(const std::string& FileName);
  void LoadLoggerFromFile();
  void SaveLoggerToFile();
  void SaveWholeSystem();
  std::string ProposeNodeFileName();
  // The settings text of the part of the setting the selected node stands
  // for (empty for nodes that stand for nothing that can be saved). For a
  // single table numbered below 254, TableName receives its name.
  std::string NodeText(std::string* TableName = nullptr);
  void SaveNodeAsText();
  void EditWithNotepad();

  void AddToFileHistory(const std::string& FileName);
  void AddToUpdateFileHistory(const std::string& FileName);
  // The history menus list them as they stand when they open.
  std::vector<std::string> FileHistoryList, UpdateFileHistoryList;

 private:
  // Reads what is missing and decides (4009100 / 4009101) whether to save;
  // writes the file when it goes ahead. The caller has paused the search;
  // the collection is held while the logger is read and written, not while
  // the user is asked.
  bool SaveOne(const TObjectId& Logger, const std::string& File);

  TMainWindowStart& w_;
  TSettingFileHooks hooks_;
  // The file names the shared open and save dialogs hold between uses.
  std::string openDialogFile_, saveDialogFile_;
};
