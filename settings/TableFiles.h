#pragma once
// Table files (".TBL", ".TAB") and the tables of a setting: where a table
// file is found, how it is loaded into a setting's table, how it is written,
// whether a table has to be sent to the device, the conversion of a CSV map
// into a table file and the adjustment of a time table after the logger's
// ring memory was overwritten.
#include <string>

struct TLoggerSetting;
struct TLoggerTable;
struct TSetting;

// Looks for the table in the table folder, then the event folder (".TBL",
// then ".TAB"), then anywhere below the table folder. FileName (a table
// name) receives the ".TBL" form of the name, or the full path found by the
// search below the table folder.
bool FindTableFile(std::string& FileName);
// Loads the table file Name into Table: numeric tables through
// LoadNumericTableFile; a string table takes entries, texts, calculation and
// name from the file's first table. A missing file is logged as a warning.
void LoadTableFromTblFile(TLoggerTable& Table, const std::string& Name, bool HasToBeSend);
// The same for a numeric table; Table keeps its Number.
void LoadNumericTableFile(TLoggerTable& Table, const std::string& Name);
// Table := the first table of a table file; false when it holds none.
bool ReadTableFileInto(const std::string& FileName, TLoggerTable& Table);
// Writes the table as its settings-text section to the table folder.
void WriteTableFile(const TLoggerTable& Table);
bool TableHasToBeSend(const TSetting& Setting, const TLoggerTable& Table);
// A CSV map (x axis in row 0, y axis in column 0) becomes a 16-bit table
// file in the table folder; TblName receives its path. False, with an error
// line and no file, for a map the table cannot hold.
bool ConvertCsvToTblFile(const std::string& CsvName, std::string& TblName);
// After a memory overrun: drops the time stamps of the overwritten part and
// moves the others to the new start.
void AdjustTimeTableAfterOverrun(const TLoggerSetting& LoggerSetting, TLoggerTable& Table);

// The most entries a table file made from a CSV map can hold.
constexpr int CsvTableMaxEntries = 0x1000;
