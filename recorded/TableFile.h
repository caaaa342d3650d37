#pragma once
// The table files of a download (".LAP", ".SEC", ".ONO", ".STP", written by
// SaveValuesToFile): their rate, and the text a table window shows for one
// row.
#include <cstdint>
#include <string>

#include "settings/Setting.h"

// The table's rate: the logger's, or round(1 / M1) of a table calibration.
std::int32_t TableFileRate(const TLoggerTable& Table, std::int32_t LoggerRate);

// The table window: the column titles of a table number, the value of row r
// (r >= 1) as a duration (the difference to the value before, the first
// one from the start) through the window's calibration.
std::string TableColumnTitle(int Number, int Column);
std::string TableRowDuration(const TLoggerTable& Table, int Row);
// Number of values the table holds: its count, not the room its buffer
// has (a lap table with room for 64 laps may hold 3).
int TableValueCount(const TLoggerTable& Table);
// The table's values, cut to that count, as a table file holds them.
Kanal_Werte_Ptr TableEntries(const TLoggerTable& Table);
