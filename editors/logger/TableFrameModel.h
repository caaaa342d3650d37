#pragma once
// What the table page shows of one table of a logger and which of its four
// commands are possible, how a table is unloaded, when its contents are read
// from the device first, and where its files lie.
#include "settings/Setting.h"

#include <string>
#include <utility>
#include <vector>

// The words of the type bits, each with its blank; the decimal type when
// none is set.
std::string TableTypeText(std::int32_t Typ);

struct TTableButtons {
  bool Load = false, Show = false, Unload = false, Save = false;
};
// Setting: the copy the page took of the logger's setting.
TTableButtons TableButtons(const TSetting& Setting, const TLoggerTable& Table);

// The captions and values of the page, in order.
std::vector<std::pair<std::string, std::string>> TableFigures(const TLoggerTable& Table);

// Unloads the table (values and texts freed).
void UnloadTable(TLoggerTable& Table);

// Whether "Show" and "Save" read the contents from the device first.
bool TableNeedsRead(const TSetting& Setting, const TLoggerTable& Table);
// "Show" in the table window (not the outside editor).
bool TableShownInWindow(const TLoggerTable& Table);
// "Show" writes a temporary file for the outside editor (else it looks for
// the table's own file).
bool TableFromDevice(const TSetting& Setting, const TLoggerTable& Table);

// "Temp__" + name + ".TBL" in the table folder; empty when the name cannot
// be a file name.
std::string TempTableFile(const std::string& TableFolder, const std::string& TableName);
// The outside table editor in the program folder ("Nucket" or
// "Nucket.exe", any letter case); empty when it is not there.
std::string FindNucket(const std::string& ProgramFolder);
