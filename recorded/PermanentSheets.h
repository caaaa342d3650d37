#pragma once
// The choice of a permanent data sheet for a renamed logger, and the quick
// info: the free-text comment ([Comment], keys "0", "1", ...) of a
// measurement's data sheet.
#include <string>
#include <vector>

class TAskPermanent {
 public:
  enum class TAction { Stay, CloseOk, CloseCancel };
  // Both names upper case.
  void SetNames(const std::string& aOldName, const std::string& aNewName);
  // The "P_*.HED" names of the data folder (upper case, without extension)
  // and the entry selected at first: the old name's, the new name's when
  // there is one.
  void FirstActivation();
  // OK and Cancel, with their questions through the UI service.
  TAction OkClick();
  TAction CancelClick();
  // The selected entry (empty when none).
  std::string ResultName() const;

  std::vector<std::string> Entries;
  int Selected = -1;
  std::string OldName, NewName;

 private:
  bool First = true;
};

// The folder of the permanent sheets holds "P_*.HED" files.
bool AnyPermanentFile();
// The path of a listed entry's file, named as it is on disk (the list is
// upper case); the window is installed through SetChoosePermanentFile.
std::string PermanentSheetOfEntry(const std::string& Entry);

// The quick info's comment lines of a data sheet, and their saving
// (renumbered from "0").
std::vector<std::string> ReadQuickInfo(const std::string& HedFile);
void SaveQuickInfo(const std::string& HedFile, const std::vector<std::string>& Lines);
// The text the quick info's memo shows for the comment lines.
std::string QuickInfoText(const std::vector<std::string>& Lines);
// OK of the quick info: the memo's text, when it is no longer the text
// shown, becomes the comment, one line a key; an untouched memo leaves the
// sheet as it was, byte for byte (its line ends, its key numbers, a
// missing section).
void SaveQuickInfoText(const std::string& HedFile, const std::string& Shown, const std::string& Text);
// The data sheet the quick info shows for a file name (empty: the last
// measurement of "Mivo.ini").
std::string QuickInfoFile(const std::string& FileName);
