#pragma once
// The calculation file of a measurement (".CAL"): one section per channel
// that is shown through a conversion table, with the formula that applies
// the table. A table channel without a table name is asked for one.
#include <functional>
#include <string>

class TLoggerSystem;

// The question for a missing table name (true: OK; TableName holds the
// entry in every case). Until a window installs one it counts as cancelled.
using TGetTableNameFunction = std::function<bool(const std::string& ChannelName, std::string& TableName)>;
void SetGetTableNameFunction(TGetTableNameFunction fn);
TGetTableNameFunction CurrentGetTableNameFunction();
bool GetTableName(const std::string& ChannelName, std::string& TableName);

void CalFileWriter(TLoggerSystem& System, const std::string& BaseName);
