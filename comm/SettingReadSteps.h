#pragma once
// The steps that follow the reading of a setting (from a device or a file)
// and that the writes share: default tables, table usage counts, unique
// channel names, and the tables whose contents must be read.
#include <string>

#include "settings/Setting.h"

// The renames of the last MakeNamesUnique run of a read or write, one line
// per rename ("old -> new"); the main window shows it with event 9000.
std::string RenamedChannelsReport();
void SetRenamedChannelsReport(const std::string& text);
// Takes the report and empties it in one step.
std::string TakeRenamedChannelsReport();

// Steps 4 to 6 of a complete read: default tables and their usage, unique
// channel names (address 0 and masters), the analysis program's channel
// choices (below address 240, when [Special] ReadFromAnalyzer is on).
void FinishSettingRead(TSetting& Setting);

// Makes the channel names unique into RenamedChannelsReport and posts event
// 9000 when something was renamed.
void MakeChannelNamesUnique(TSetting& Setting);

// A master logger at address 0 or a master address, below 240, with a
// recording format below 4, whose tables stop below index 5 and that has no
// table 0 gets the missing tables 0 to 5 as "Empty"; the tables are then
// sorted by number and repeated numbers dropped.
void EnsureDefaultTables(TSetting& Setting);

// Counts for every table how many channels use it (table channels by their
// table index, calculated channels by every "TAB(n" of their formula).
void CountTableUsage(TSetting& Setting);
// UsageCounter + 1, or - 1 but not below 0, when the index is valid.
void IncTableUsage(TSetting& Setting, int TableIndex);
void DecTableUsage(TSetting& Setting, int TableIndex);

// Tables the device needs with their contents: all tables of a display or
// module (address 240 and up), and tables of type bit 0x10 or both 0x40
// and 0x80.
bool TableContentNeeded(const TSetting& Setting, const TLoggerTable& Table);
// Tables that are not sent with a complete setting: type bit 0x80 without
// 0x40, type bit 0x10, or a number of 240 and up.
bool TableSentSeparately(const TLoggerTable& Table);
