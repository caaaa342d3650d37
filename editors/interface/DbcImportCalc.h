#pragma once
// The calculation after a download of a logger with imported CAN database
// channels: whether it is needed, and the include line of "DBC_Import.CAL"
// in the event folder's automatic calculation file "Jastel.Cal". The event
// folder is taken as DbcImportFolder takes it, so these find what the
// picker wrote. Names are found without regard to case; a file present in
// another letter case is written in place.
#include <string>

#include "settings/Channels.h"

// True when a switched-on CAN channel's name begins with "CAN_DB_", or
// when "DBC_Import.Cal" in the event folder has a section named like a
// channel whose name ends in "Hi", without these two letters.
bool NeedsDbcImportCalc(const T_Channels& channels, const std::string& eventFolder);

// Deletes the last line of "Jastel.Cal" that holds "DBC_IMPORT.CAL"; with
// add, inserts "{$i <EVENTDIR>DBC_IMPORT.CAL}" as the first line. A missing
// file is created only to add the line; a file left with blank lines only
// is deleted. A failed save is logged as critical ("Could not save " +
// file); false then.
bool AddDbcImportInclude(bool add, const std::string& eventFolder);

extern const char kDbcImportInclude[];
