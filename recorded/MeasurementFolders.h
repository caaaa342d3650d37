#pragma once
// The name and the folders of a new measurement: the name template of
// "Mivo.ini" with its date, time, logger-name and serial fields, the
// running number of the measurement folder in the event folder, the folder
// of the raw bank files by [COM] "LocalDownload", and the bookkeeping of an
// interrupted download that the next download may continue.
#include <chrono>
#include <functional>
#include <string>

class TBasicLogger;

// The input box that asks for a name template when "Mivo.ini" has none;
// false: cancelled. Until a window installs one, the box counts as
// cancelled.
using TAskMasterNameFunction = std::function<bool(const std::string& Caption, const std::string& Prompt, std::string& Name)>;
void SetAskMasterNameFunction(TAskMasterNameFunction fn);
TAskMasterNameFunction CurrentAskMasterNameFunction();

// The template with its fields filled for the moment Now: "LONGDATE",
// "DATE-", "TIME-", one logger-name character per "_" and one serial
// character per "*", then every character outside the allowed set dropped.
std::string ExpandMeasurementTemplate(const std::string& Template, const std::string& LoggerName,
                                      const std::string& SerialHex, std::chrono::local_seconds Now);
// [Start] "Mastername" of "Mivo.ini" (asked for and stored when empty),
// expanded for now. False only when the box was cancelled (Name empty).
bool GetMeasurementName(const std::string& LoggerName, const std::string& SerialHex, std::string& Name);

// The raw folder of measurement number Number (with a trailing "/").
std::string GetRawDataPath(const std::string& Template, const std::string& MesPath, int Number);
// False for an existing ".DL" folder holding a "*.000" younger than three
// days (a download of someone else still being decompressed).
bool RawFolderIsFree(const std::string& Path);

// The measurement folder (created hidden), its name and the raw folder;
// false when the folder cannot be created (message 2000001 shown).
bool PrepareMeasurementFolders(TBasicLogger& Logger, bool Continue, const std::string& Template, std::string& RawPath,
                               std::string& MesName, std::string& MesPath);

// Offers to continue an interrupted download of this logger; forgets the
// interruption when it is not continued.
void AskContinuePreviousDownload(TBasicLogger& Logger, int& Start, bool& Continue);

// Raw folder + bus address (two upper-case hex digits) + sanitized name.
std::string GetMainFileName(TBasicLogger& Logger, const std::string& RawPath);
// The lowest bank number 0 .. 20000 without a bank file of that base.
int FirstMissingBankFile(const std::string& MainFileName);
// The logger's serial number as eight upper-case hexadecimal digits.
std::string SerialHex(TBasicLogger& Logger);
