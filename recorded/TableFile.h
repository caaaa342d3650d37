#pragma once
// The table files of a download (".LAP", ".SEC", ".ONO", ".STP"): the
// number of values, the rate and a leading 0 as 32-bit integers, then every
// value as a 32-bit integer (1- and 2-byte values widened unsigned, 4-byte
// ones as they are), so that every reader takes 32-bit records. Also the
// text a table window shows for one row.
#include <cstdint>
#include <string>

#include "settings/Setting.h"

// The table's rate: the logger's, or round(1 / M1) of a table calibration.
std::int32_t TableFileRate(const TLoggerTable& Table, std::int32_t LoggerRate);
// Writes the file anew; false with the reason when it could not be written.
bool WriteTableFile(const Kanal_Werte_Ptr& Values, const std::string& FileName, std::int32_t Rate,
                    std::string* Reason = nullptr);

// The table window: the column titles of a table number, the value of row r
// (r >= 1) as a duration (the difference to the value before, the first
// one from the start) through the window's calibration.
std::string TableColumnTitle(int Number, int Column);
std::string TableRowDuration(const TLoggerTable& Table, int Row);
// Number of values of the table's buffer.
int TableValueCount(const TLoggerTable& Table);
