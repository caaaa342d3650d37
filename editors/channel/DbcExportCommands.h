#pragma once
// The main window's four DBC exports: the messages a logger sends, or its
// CAN input and output channels, all or only the marked ones, written from
// the template into a file the user names.
#include <string>
#include <vector>

#include "settings/LoggerChannel.h"

class TBasicLogger;

// The save prompt; starts with "Export.dbc" in the remembered export
// folder (else the documents folder) and remembers the chosen folder.
bool AskDbcExportFileName(std::string& FileName);

// Each returns true when a file was written.
bool ExportDbc(const TBasicLogger& Logger, bool OnlySelected);
bool ExportCanChannelsDbc(const TBasicLogger& Logger, bool OnlySelected);
// The receive export of the channels the window collected: copies, so that
// no channel is held across the file prompt.
bool ExportCanChannelsDbc(const std::string& LoggerName, const std::vector<TLoggerChannel>& Channels);
