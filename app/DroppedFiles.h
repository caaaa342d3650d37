#pragma once
// Files and folders dropped onto the main window: setting files open as
// file loggers, a measurement folder opens its setting files, one download
// folder or raw memory file goes to the manual decompression, one table
// file dropped on a table node of the tree is imported into that table.
// Widget-free; the window hands over the local file names and the tree
// node under the drop point.
#include <functional>
#include <string>
#include <vector>

class TMainWindowStart;
struct TTreeNode;

struct TDropHooks {
  // A setting file opened as a file logger (not added to the history).
  std::function<bool(const std::string& File)> OpenSettingFile;
  // The manual decompression of a download folder or a raw memory file.
  std::function<void(const std::string& Folder)> DecompressFolder;
  std::function<void(const std::string& File)> DecompressFile;
  // Event 1000 for a changed table (its object id as message argument).
  std::function<void(std::int64_t Argument)> PostChanged;
};

// The names in order; names that are neither a file nor a folder are
// skipped. NodeAtPoint: the tree node under the drop point, or nullptr.
void DropFiles(TMainWindowStart& Window, const std::vector<std::string>& Names, TTreeNode* NodeAtPoint,
               const TDropHooks& Hooks);
