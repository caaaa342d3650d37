#pragma once
// The bus load statistics of a CAN or CCP interface as the editor's
// "CAN Load" page lists them (the logger's own identifiers first), the load
// the logger's send cycle is estimated to put on the bus, and when resetting
// the statistics must ask first. No widgets.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/Interface.h"

struct TLoggerMemory;

struct TCanLoadRow {
  std::string Id, Timing, Count, Share, Source;
  bool Sent = false;  // an identifier the logger sends itself (drawn blue)
};

// Sort key: the logger's own identifiers (bit 30) first, then received base,
// then received extended (bit 31) identifiers, each by identifier.
std::int64_t CanLoadSortKey(std::int32_t Id);
// Sorts by key; equal keys keep their order.
void SortLoadEntries(std::vector<TSingleCanLoadEntry>& Entries);

// Sorts the interface's own list, writes every entry's SortNumber and
// Percentage (its share of BusLoad by message count) and gives one row per
// entry. FormText gives the page's texts 10355 (sent) and 10356 (received).
std::vector<TCanLoadRow> LoadCanLoad(TCanLoad& Load, const std::function<std::string(int)>& FormText);

// "< n" for the send cycle's estimated bus load in per cent: BaudText is the
// baud list's selected item ("" when none, then Baudrate counts), Frequency
// the selected send frequency (0 when none), Messages the messages per
// cycle. "-" when the baud rate is 0 or no number.
std::string LoadEstimateText(const std::string& BaudText, std::int32_t Baudrate, std::int64_t Frequency,
                             std::int64_t Messages);

// Resetting the statistics clears the recorded memory: ask first when the
// logger holds recorded data.
bool ResetStatisticsAsks(const TLoggerMemory& Memory);
