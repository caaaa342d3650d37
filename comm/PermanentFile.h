#pragma once
// The permanent data sheet of a logger ("P_" + logger name + ".HED" in the
// data folder), from which every measurement's data sheet is made. One
// helper builds its name everywhere; a renamed logger (or one without a
// sheet yet) is asked which existing sheet to take over.
#include <functional>
#include <optional>
#include <string>

class TBasicLogger;

// "P_" + the logger name + ".HED" as one path component ("/", "\", ":" and
// control bytes of the name become "_").
std::string PermanentFileName(const std::string& LoggerName);
// The folder of the permanent sheets: the data folder of the program
// settings (DATA_DRV), the program's own data folder while none is set. The
// dialog lists it, the check copies in it and the data sheet reads from it.
std::string PermanentFileFolder();
// That folder + that name.
std::string PermanentFilePath(const std::string& LoggerName);
// The logger's permanent sheet as it lies on disk: its name in any letter
// case (as a Windows data folder would find it); nullopt when there is none.
std::optional<std::string> FindPermanentFile(const std::string& LoggerName);

// The dialog that lets the user choose a permanent file for a logger whose
// name was OldName and is NewName; it returns the chosen file (its path, or
// its name in the folder above, with ".HED") and false when cancelled. The
// dialog's window installs it.
using TChoosePermanentFile =
    std::function<bool(const std::string& OldName, const std::string& NewName, std::string& Chosen)>;
void SetChoosePermanentFile(TChoosePermanentFile chooser);
TChoosePermanentFile CurrentChoosePermanentFile();

// Before a download and when settings are applied: makes sure the logger's
// permanent data sheet exists under its current name.
void CheckPermanentFile(TBasicLogger* logger);
// Tests: forgets the identifier of the last cancelled question.
void ForgetCancelledPermanentFile();
