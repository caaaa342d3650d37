#pragma once
// Text steps between a setting and what is sent to the device: the
// minimised difference against the text last read, the string limits of the
// logger, the sections and keys the device must not get, and the text of a
// single parameter.
#include <atomic>
#include <string>
#include <vector>

#include "settings/Setting.h"

// Reduces NewText to the lines that differ from OldText (channel groups 6
// and 7 are never sent, status lines are compared on their first seven
// fields); the KeepSections have their calculation keys sent whole. Nothing
// happens without an old text.
void MinimizeDeviceSettingText(std::vector<std::string> OldText, const std::vector<std::string>& KeepSections,
                               std::vector<std::string>& NewText);

// The channel sections whose calculation must reach the device whole: those
// of channels with a pending fixpoint formula change.
std::vector<std::string> SendAlwaysSections(const TSetting& Setting);

// Cuts the texts of channel key 4 to the logger's limits (0 = no limit);
// each field is trimmed first. Empty lines are removed.
void TrimToStringLengths(std::vector<std::string>& Text, const TLoggerStrLength& StrLength);

// Removes the sections of the tables that are not sent with a complete
// setting.
void RemoveSeparatelySentTables(std::vector<std::string>& Text, const TSetting& Setting);

// Removes keys 2 and 3 of CAN channels whose parameters are hidden and
// unknown here (identifier 0), so the device keeps its own; removes empty
// lines.
void RemoveHiddenParamKeys(std::vector<std::string>& Text, const TSetting& Setting);

// Keeps only section lines and lines whose key starts with "5".
void KeepOnlyCommLines(std::vector<std::string>& Text);

// Drops a final checksum line (four hex digits, no "=") of a written text:
// the link adds its own sum where the device wants one.
void DropChecksumTrailer(std::vector<std::string>& Text);

// "[" + three hex digits of Group + GroupIndex + "]", CR LF, Row, "=",
// Index - 1 commas, Value, ",".
std::string SingleParameterText(int Group, int GroupIndex, const std::string& Row, int Index,
                                const std::string& Value);

std::string JoinSettingLines(const std::vector<std::string>& Lines);

// The main window's switch (a hot key): every complete write also saves the
// text it sends as logger name + "_Diff.DSF".
extern std::atomic<bool> WriteSettingDifferenceFile;
// The folder of those files: "Temp" in the user's data folder, private to
// the user (0700), never a shared temporary folder.
std::string SettingDifferenceFolder();
// Saves the text (owner-only); errors are logged and otherwise ignored.
void SaveSettingDifferenceFile(const std::string& LoggerName, const std::vector<std::string>& Text);
