/*
 * Keeps loaded tables in a cache and converts channel digits with them. Each conversion gets its
 * table from EnsureTableLoaded, which reads the file on first use, and lets the TTabelle do the
 * arithmetic. TabellenListe is shared between threads and touched only under FLock. Its entries
 * are shared pointers to const tables, so a table still in use survives Clear and unloading.
 */
#include "settings/TableHandler.h"

#include <cmath>

#include "platform/Cp1252Case.h"
#include "settings/ChannelValues.h"
#include "settings/Setting.h"
#include "settings/TableFiles.h"

TTableHandler& TableHandler() {
  // Built on the first call, and only once even when several threads arrive together.
  static TTableHandler handler;
  return handler;
}

// Only looks; a table that is not cached gives nullptr and is not loaded.
std::shared_ptr<const TTabelle> TTableHandler::CachedTable(const std::string& Name,
                                                           std::int32_t Resolution) const {
  std::lock_guard<std::mutex> lock(FLock);
  auto it = TabellenListe.find({platform::Cp1252UpperText(Name), Resolution});
  return it == TabellenListe.end() ? nullptr : it->second;
}

std::size_t TTableHandler::CachedCount() const {
  std::lock_guard<std::mutex> lock(FLock);
  return TabellenListe.size();
}

void TTableHandler::Clear() {
  std::lock_guard<std::mutex> lock(FLock);
  TabellenListe.clear();
}

// The result is not null: when no file is found, a table with no entries is cached under the key,
// and the search is not repeated until the entry is removed. AsStringTable steers the load only
// and is not part of the key, so a cached table is returned whichever kind is asked for.
std::shared_ptr<const TTabelle> TTableHandler::EnsureTableLoaded(const std::string& Name,
                                                                 std::int32_t Resolution,
                                                                 bool AsStringTable) {
  const TKey key{platform::Cp1252UpperText(Name), Resolution};
  {
    std::lock_guard<std::mutex> lock(FLock);
    auto it = TabellenListe.find(key);
    if (it != TabellenListe.end()) return it->second;
  }
  // Loading reads files; it runs outside the lock, and the first of two
  // concurrent loads wins.
  TLoggerTable record;
  record.Typ = AsStringTable ? TableTypString : 0;
  LoadTableFromTblFile(record, Name, false);

  auto table = std::make_shared<TTabelle>();
  table->Name = Name;
  table->KP = record.Values;
  // Only the entries the table holds count, not the unused room behind them.
  if (record.Count > 0 && record.Count < KP_Count(table->KP)) {
    const int size = table->KP.ElementSize < 0 ? -table->KP.ElementSize : table->KP.ElementSize;
    table->KP.ByteSize = record.Count * size;
    table->KP.Buffer.resize(static_cast<std::size_t>(table->KP.ByteSize));
  }
  table->Strings = record.Strings;
  table->Multi = record.Calc.Multi;
  table->Divi = record.Calc.Divi;
  table->Offset = record.Calc.Offset;
  table->M1 = record.Calc.M1;
  table->M2 = record.Calc.M2;
  table->D1 = record.Calc.D1;
  table->D2 = record.Calc.D2;
  table->TableType = record.Typ;

  std::lock_guard<std::mutex> lock(FLock);
  // emplace leaves an existing entry in place, so the later of two loads drops its own table and
  // returns the cached one.
  auto [it, inserted] = TabellenListe.emplace(key, std::move(table));
  return it->second;
}

// Accepts a path as well as a plain name: folder and extension are cut off, so "maps\Oil.tbl"
// unloads OIL. Callers that still hold the table keep it.
void TTableHandler::EntladeTabelleWennVorhanden(const std::string& Name) {
  std::string name = Name;
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  name = platform::Cp1252UpperText(name);
  std::lock_guard<std::mutex> lock(FLock);
  // Keys are ordered by name, then resolution; starting at the smallest resolution visits all
  // entries of the name in one run. erase returns the next entry, so the loop has no step of its
  // own.
  for (auto it = TabellenListe.lower_bound({name, INT32_MIN});
       it != TabellenListe.end() && it->first.first == name;)
    it = TabellenListe.erase(it);
}

float TTableHandler::PhysicalValueOfChannel(const T_Channel& Channel) {
  std::uint32_t digits = 0;
  if (!CurrentChannelDigits(&Channel, digits)) return 0.0f;
  return PhysicalValueOfDigits(Channel,
                               static_cast<std::int32_t>(SignedChannelDigits(digits, Channel)));
}

float TTableHandler::PhysicalValueOfDigits(const T_Channel& Channel, std::int32_t Digits) {
  const auto table = EnsureTableLoaded(Channel.Data.User.TabellenName.str(),
                                       Channel.Data.Status.Resolution, false);
  return table->GetValue(Digits);
}

std::int32_t TTableHandler::DigitsAfterTable(const T_Channel& Channel) {
  std::uint32_t digits = 0;
  if (!CurrentChannelDigits(&Channel, digits)) return 0;
  const auto table = EnsureTableLoaded(Channel.Data.User.TabellenName.str(),
                                       Channel.Data.Status.Resolution, false);
  return table->GetNewDigits(static_cast<std::int32_t>(digits));
}

// Inverts the table by trial: for each entry it computes digits that select it, runs them forward
// through GetValue and keeps the closest. With Multi 1, Divi 10 and Offset 100, entry 2 is tried
// as digits 120. The search starts from digits 0, which is also the answer for a table without
// entries, and a tie keeps the earlier candidate.
std::int32_t TTableHandler::DigitsOfPhysicalValue(const T_Channel& Channel, float Value) {
  const auto table = EnsureTableLoaded(Channel.Data.User.TabellenName.str(),
                                       Channel.Data.Status.Resolution, false);
  std::int32_t best = 0;
  double bestDiff = std::fabs(static_cast<double>(Value) - table->GetValue(0));
  const std::int32_t count = table->EntryCount();
  for (std::int32_t i = 0; i < count; ++i) {
    double d = 0;
    if (table->Multi != 0) {
      d = std::nearbyint(i * table->Divi / table->Multi + table->Offset);
      // Written so that not-a-number fails too; such digits cannot be cast to int32.
      if (!(d >= INT32_MIN && d <= INT32_MAX)) continue;
    }
    const std::int32_t digits = static_cast<std::int32_t>(d);
    const double diff = std::fabs(static_cast<double>(Value) - table->GetValue(digits));
    if (diff < bestDiff) {
      best = digits;
      bestDiff = diff;
    }
  }
  return best;
}

std::string TTableHandler::StringOfStringTable(const T_Channel& Channel) {
  std::uint32_t digits = 0;
  if (!CurrentChannelDigits(&Channel, digits)) return {};
  const auto table = EnsureTableLoaded(Channel.Data.User.TabellenName.str(),
                                       Channel.Data.Status.Resolution, true);
  if (!table) return "String table not found!";
  return table->GetResultString(static_cast<std::int32_t>(digits));
}

std::string TTableHandler::StringOfStringTableByNameAndDigits(const std::string& TabellenName,
                                                              std::int32_t Digits) {
  // No channel supplies a resolution here, so the table is cached under 32 and shared with
  // channels of that resolution.
  const auto table = EnsureTableLoaded(platform::Cp1252UpperText(TabellenName), 32, true);
  if (!table) return "String table not found!";
  return table->GetResultString(Digits);
}
