/*
 * Prepares the recorded load of a CAN interface for display and estimates the load of a send
 * cycle. LoadCanLoad sorts the entries in place and writes each share back into them while it
 * builds the rows, so the caller's list changes too. The top two bits of an identifier are flags
 * that steer both order and text.
 */
#include "editors/interface/CanBusLoad.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

#include "editors/interface/InterfaceEditModel.h"
#include "settings/Setting.h"
#include "settings/TextHelpers.h"

std::int64_t CanLoadSortKey(std::int32_t Id) {
  const auto u = static_cast<std::uint32_t>(Id);
  std::int64_t key = u & 0x1FFFFFFFu;
  // The identifier has 29 bits, so these offsets keep the groups apart: 0x40000001 gets 1 -
  // 2147483648 = -2147483647. With both flags set the negative offset outweighs the other.
  if (u & 0x40000000u) key -= std::int64_t{1} << 31;
  if (u & 0x80000000u) key += std::int64_t{1} << 30;
  return key;
}

void SortLoadEntries(std::vector<TSingleCanLoadEntry>& Entries) {
  for (auto& e : Entries) e.SortNumber = CanLoadSortKey(e.ID);
  std::stable_sort(Entries.begin(), Entries.end(),
                   [](const TSingleCanLoadEntry& a, const TSingleCanLoadEntry& b) { return a.SortNumber < b.SortNumber; });
}

std::vector<TCanLoadRow> LoadCanLoad(TCanLoad& Load, const std::function<std::string(int)>& FormText) {
  SortLoadEntries(Load.LoadArray);
  std::int64_t total = 0;
  for (const auto& e : Load.LoadArray) total += e.Count;
  // Avoids a division by zero when no messages were counted.
  if (total == 0) total = 1;
  std::vector<TCanLoadRow> rows;
  rows.reserve(Load.LoadArray.size());
  for (auto& e : Load.LoadArray) {
    e.Percentage = static_cast<double>(e.Count) * Load.BusLoad / static_cast<double>(total);
    TCanLoadRow r;
    const auto u = static_cast<std::uint32_t>(e.ID);
    char b[16];
    if (u & 0x80000000u) std::snprintf(b, sizeof b, "0x%08X", u & 0x1FFFFFFFu);
    else std::snprintf(b, sizeof b, "0x%03X", u & 0x7FFu);
    r.Id = b;
    // AvgRecTime counts tenths of a millisecond: 100 is shown as 10.0 ms and 100 Hz.
    const double hz = e.AvgRecTime != 0 ? 10000.0 / e.AvgRecTime : 0.0;
    r.Timing = FormatPicture("###.#", e.AvgRecTime / 10.0) + " ms |" + FormatPicture("#####.#", hz) + " Hz";
    r.Count = std::to_string(e.Count);
    r.Share = FormatPicture("##.###", e.Percentage);
    r.Sent = (u & 0x40000000u) != 0;
    r.Source = FormText ? FormText(r.Sent ? 10355 : 10356) : std::string();
    rows.push_back(std::move(r));
  }
  return rows;
}

std::string LoadEstimateText(const std::string& BaudText, std::int32_t Baudrate, std::int64_t Frequency,
                             std::int64_t Messages) {
  std::int64_t baud = Baudrate;
  if (!BaudText.empty() && !EditNumber(BaudText, baud)) return "-";
  if (baud <= 0) return "-";
  // Frequency 10 and 4 messages at baud 500 give 1.0 + 0.5 = 1.5, shown as "< 2".
  const double estimate =
      static_cast<double>(Frequency) * 12500.0 * static_cast<double>(Messages) / (static_cast<double>(baud) * 1000.0) + 0.5;
  // the nearest integer, a half to the even neighbour
  const int mode = std::fegetround();
  // nearbyint follows the current rounding mode, so the caller's mode is put back afterwards.
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(estimate);
  std::fesetround(mode);
  return "< " + std::to_string(static_cast<long long>(rounded));
}

bool ResetStatisticsAsks(const TLoggerMemory& Memory) {
  // Widened first so that the sum cannot overflow 32 bits.
  return Memory.AnzBank > 0 || static_cast<std::int64_t>(Memory.AktBank) + Memory.Pointer > 0;
}
