#pragma once
// The automatic-send window's text: one line per setting that is sent to a
// logger after each download, built from the "SendSettingAfterDownload"
// keys (keys naming a "Name" are left out).
#include <string>
#include <vector>

// Keys as the section holds them; the texts 4040000 (first) and 4040001
// (further) with %1 the logger's name, %2 the key, %3 the file.
std::string AutoSendText(const std::vector<std::string>& Keys);
// The keys of the section in the program settings.
std::vector<std::string> AutoSendKeys();

class QWidget;
// Shows, refreshes or hides the automatic-send window (one, owned by
// Owner, stays on top) as the send-after-download entries ask.
void ShowAutoSendWindow(QWidget* Owner);
// The window's text as shown, empty when it is hidden or missing (tests).
std::string AutoSendWindowText();
bool AutoSendWindowVisible();
