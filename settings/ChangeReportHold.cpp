/*
 * Posts setting changes to the main window, or collects them while a hold is open. Holds nest:
 * each open returns a mark that belongs to its own close, and closing the outermost one posts what
 * is left, in order.
 */
#include "settings/ChangeReportHold.h"

#include <utility>
#include <vector>

#include "settings/SettingsServices.h"

namespace {

constexpr std::uint32_t kHoldMsg1046 = 1046;

// Runs live on the GUI thread; a report from another thread is never held.
struct TChangeReportHolds {
  int open = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;  // code, argument
};
thread_local TChangeReportHolds g_holds;

}  // namespace

void ReportSettingChange(std::int64_t Code, std::int64_t Argument) {
  if (g_holds.open > 0) g_holds.reports.emplace_back(Code, Argument);
  else SettingsServices().PostMainWindowMessage(kHoldMsg1046, Code, Argument);
}

std::size_t OpenChangeReportHold() {
  ++g_holds.open;
  return g_holds.reports.size();
}

void CloseChangeReportHold(std::size_t Mark, bool Keep) {
  // Drops only reports made since this hold opened: with three held and Mark 1, the first stays
  // for the outer hold.
  if (!Keep && g_holds.reports.size() > Mark) g_holds.reports.resize(Mark);
  if (g_holds.open > 0) --g_holds.open;
  if (g_holds.open > 0) return;
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  // The list is emptied before posting, so a hold opened meanwhile starts afresh and cannot
  // disturb the loop.
  reports.swap(g_holds.reports);
  for (const auto& [code, argument] : reports) SettingsServices().PostMainWindowMessage(kHoldMsg1046, code, argument);
}
