#pragma once
// Change reports to the main window (1046 with 1000 "changed" or 1005
// "whole setting changed"), held back while a run that may still be undone
// is open on this thread: a copy, a send to another device, a move of CAN
// channels. A report let through at once would be handled inside the run's
// next question, and mark the logger changed and offer Apply even when the
// run is then undone. The runs open and end holds (TCopyRun); what posts a
// change report during such a run posts it through ReportSettingChange.
#include <cstddef>
#include <cstdint>

// Posts 1046 with Code and Argument to the main window, or holds it while
// a hold is open on this thread.
void ReportSettingChange(std::int64_t Code, std::int64_t Argument);

// Opens a hold; the result marks where its reports begin.
std::size_t OpenChangeReportHold();
// Ends the hold opened with Mark. Keep false drops the reports made since
// Mark (the run was undone). When the last open hold ends, the reports
// still held are posted in their order.
void CloseChangeReportHold(std::size_t Mark, bool Keep);
