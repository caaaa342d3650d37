#pragma once
// After a changed setting was written and read back, the report of the
// changes the device did not take (devices silently ignore values their
// firmware does not support): field by field, written to
// "Protocol/SettingDifference.txt" in the data folder and opened with the
// desktop's program for text files. Secrets (PIN, passwords) are named,
// never shown.
#include <functional>
#include <string>
#include <vector>

#include "settings/Setting.h"

// The report's lines (heading, rule, blank line, entries each followed by a
// blank line); empty when nothing differs.
std::vector<std::string> SettingDifferenceReport(const TSetting& Wanted, const TSetting& Received);

// Builds the report; when it is not empty writes it (replacing the old one)
// and opens it. Returns whether a report was written. A file that cannot be
// written throws std::runtime_error.
bool ReportSettingDifferences(const TSetting& Wanted, const TSetting& Received);

// How a written report is opened (the desktop's "open"); tests replace it.
using TDocumentOpener = std::function<void(const std::string& path)>;
void SetDocumentOpener(TDocumentOpener opener);
// The report file's path.
std::string SettingDifferenceFileName();
