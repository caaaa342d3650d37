/*
 * Puts a freshly read setting in order: it fills in missing tables, counts how often tables are
 * used, makes channel names unique and tells which tables need their contents or travel on their
 * own. FinishSettingRead runs the steps in a fixed order, because table use is counted by position
 * in the list and the list must be final by then. The text about renamed channels is the only
 * state kept between calls; a mutex guards it so that another thread can fetch it.
 */
#include "comm/SettingReadSteps.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>

#include "frame/ParamHandler.h"
#include "comm/CommEvents.h"
#include "comm/SettingChecker.h"
#include "platform/Cp1252Case.h"
#include "settings/AnalyzerChannels.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {
std::mutex g_reportMutex;
std::string g_renamedChannelsReport;

// The table number after a "TAB(" (the digits of the next three
// characters) minus 1; throws when there are none.
int TableIndexAfter(const std::string& text, std::size_t pos) {
  // From "TAB(12)" the three characters "12)" are taken, the digits give 12 and the index is 11. A
  // longer number is cut after three digits.
  const std::string next = Trim(text.substr(pos, 3));
  std::size_t digits = 0;
  while (digits < next.size() && next[digits] >= '0' && next[digits] <= '9') ++digits;
  if (digits == 0) throw std::invalid_argument("'" + next + "' is not a valid integer value");
  return std::stoi(next.substr(0, digits)) - 1;
}
}  // namespace

std::string RenamedChannelsReport() {
  std::lock_guard lock(g_reportMutex);
  return g_renamedChannelsReport;
}

std::string TakeRenamedChannelsReport() {
  std::lock_guard lock(g_reportMutex);
  std::string out;
  // Reading and clearing under one lock keeps a report set by another thread in between from being
  // lost.
  out.swap(g_renamedChannelsReport);
  return out;
}

void SetRenamedChannelsReport(const std::string& text) {
  std::lock_guard lock(g_reportMutex);
  g_renamedChannelsReport = text;
}

void MakeChannelNamesUnique(TSetting& Setting) {
  if (!Setting.ChannelSetting) return;
  std::string report;
  Setting.ChannelSetting->MakeNamesUnique(report);
  // Stored before the event is posted, so that its receiver finds the text. An empty report is
  // stored too and replaces the one of an earlier run.
  SetRenamedChannelsReport(report);
  if (!report.empty()) PostCommEvent(kMsgCommEvent, 9000, 0);
}

void FinishSettingRead(TSetting& Setting) {
  // May insert and reorder tables, so it has to run before the counting.
  EnsureDefaultTables(Setting);
  CountTableUsage(Setting);
  const int address = Setting.LoggerSetting.Comm.Adresse;
  if (address == 0 || IsMasterAdress(address)) MakeChannelNamesUnique(Setting);
  if (address < 240 && GetReadFromAnalyzer() && Setting.ChannelSetting) ReadAnalyzerChannels(*Setting.ChannelSetting);
  if (Setting.ChannelSetting) Setting.ChannelSetting->UpdateRaPositions();
}

void EnsureDefaultTables(TSetting& Setting) {
  const int address = Setting.LoggerSetting.Comm.Adresse;
  if (!(address == 0 || IsMasterAdress(address))) return;
  if (Setting.LoggerSetting.Memory.Compression >= 4) return;
  TTableSetting& tables = Setting.TableSetting;
  // The last position, not the last number, of a table numbered below 240. Tables 1, 2 and 3 give
  // 2, and the loop below then adds 0, 4 and 5.
  int last = -1;
  for (int i = 0; i < static_cast<int>(tables.size()); ++i)
    if (tables[static_cast<std::size_t>(i)].Number < 240) last = i;
  const bool hasZero = std::any_of(tables.begin(), tables.end(), [](const TLoggerTable& t) { return t.Number == 0; });
  if (last >= 5 || hasZero) return;
  for (int n = 0; n <= 5; ++n) {
    if (std::any_of(tables.begin(), tables.end(), [n](const TLoggerTable& t) { return t.Number == n; })) continue;
    TLoggerTable empty;
    empty.Name = "Empty";
    empty.Number = n;
    tables.push_back(empty);
  }
  bool moved = true;
  // Only neighbours in the wrong order are swapped, so tables with equal numbers keep their order
  // and the first of them survives the step below.
  while (moved) {
    moved = false;
    for (std::size_t i = 1; i < tables.size(); ++i)
      if (tables[i - 1].Number > tables[i].Number) {
        std::swap(tables[i - 1], tables[i]);
        moved = true;
      }
  }
  std::set<std::int32_t> seen;
  TTableSetting unique;
  for (TLoggerTable& t : tables)
    if (seen.insert(t.Number).second) unique.push_back(std::move(t));
  tables = std::move(unique);
}

void CountTableUsage(TSetting& Setting) {
  TTableSetting& tables = Setting.TableSetting;
  for (TLoggerTable& t : tables) t.UsageCounter = 0;
  const T_Channels* channels = Setting.ChannelSetting.get();
  if (!channels) return;
  const int count = static_cast<int>(tables.size());
  auto countFor = [&](int index) {
    if (index >= 0 && index < count) ++tables[static_cast<std::size_t>(index)].UsageCounter;
  };
  for (int i = 0; i < channels->Count(); ++i) {
    const TLoggerChannel& d = channels->GetObject(i)->Data;
    if (d.Status.Mode & 1) countFor(d.Format.TabNr);
    // The formula is searched in capitals, so "tab(" counts as well.
    if ((d.Status.Typ & ChTypCalc) && d.Status.Mode >= 64) {
      const std::string text = platform::Cp1252UpperText(d.Name.SensorInfo.view());
      // A bad number ends the search for this channel only. In "TAB(2)+TAB(X)" index 1 is counted
      // before the error is logged, and that count stays.
      try {
        for (std::size_t p = text.find("TAB("); p != std::string::npos; p = text.find("TAB(", p + 4))
          countFor(TableIndexAfter(text, p + 4));
      } catch (const std::exception& e) {
        ProtError("Parsing calc line of channel " + d.Name.Name.str() + " excepted: " + e.what());
      }
    }
  }
}

void IncTableUsage(TSetting& Setting, int TableIndex) {
  if (TableIndex < 0 || TableIndex >= static_cast<int>(Setting.TableSetting.size())) return;
  ++Setting.TableSetting[static_cast<std::size_t>(TableIndex)].UsageCounter;
}

void DecTableUsage(TSetting& Setting, int TableIndex) {
  if (TableIndex < 0 || TableIndex >= static_cast<int>(Setting.TableSetting.size())) return;
  std::int32_t& c = Setting.TableSetting[static_cast<std::size_t>(TableIndex)].UsageCounter;
  if (c > 0) --c;
}

bool TableContentNeeded(const TSetting& Setting, const TLoggerTable& Table) {
  if (Setting.LoggerSetting.Comm.Adresse >= 240) return true;
  // Type 0x80 alone is not enough, 0xC0 is.
  return (Table.Typ & 0x10) || (Table.Typ & 0xC0) == 0xC0;
}

bool TableSentSeparately(const TLoggerTable& Table) {
  return ((Table.Typ & 0x80) && !(Table.Typ & 0x40)) || (Table.Typ & 0x10) || Table.Number >= 240;
}
