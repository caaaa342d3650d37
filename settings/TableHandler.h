#pragma once
// The process-wide cache of loaded conversion tables, keyed by table name
// and channel resolution (the same table file loaded for channels of
// different resolutions gives separate entries). It turns a channel's raw
// digits into physical values and back. Safe to use from several threads:
// the decompressor and the windows convert at the same time.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "settings/Tabelle.h"

class T_Channel;

class TTableHandler {
 public:
  float PhysicalValueOfChannel(const T_Channel& Channel);
  // Given digits, without sign extension.
  float PhysicalValueOfDigits(const T_Channel& Channel, std::int32_t Digits);
  std::int32_t DigitsAfterTable(const T_Channel& Channel);
  // The digits whose table value lies nearest to Value (the first of equal
  // candidates); 0 when nothing is loaded.
  std::int32_t DigitsOfPhysicalValue(const T_Channel& Channel, float Value);
  std::string StringOfStringTable(const T_Channel& Channel);
  std::string StringOfStringTableByNameAndDigits(const std::string& TabellenName, std::int32_t Digits);
  // Drops every cached resolution of the table file's name (folder and
  // extension ignored); the next use reloads the file.
  void EntladeTabelleWennVorhanden(const std::string& Name);
  // The cached table, loaded from its file first when needed. A missing
  // file still caches an empty table (lookups then use the no-entry rules).
  std::shared_ptr<const TTabelle> EnsureTableLoaded(const std::string& Name, std::int32_t Resolution,
                                                    bool AsStringTable);
  // The cached table or nullptr, without loading.
  std::shared_ptr<const TTabelle> CachedTable(const std::string& Name, std::int32_t Resolution) const;
  std::size_t CachedCount() const;
  void Clear();

 private:
  using TKey = std::pair<std::string, std::int32_t>;  // upper-case name, resolution
  mutable std::mutex FLock;
  std::map<TKey, std::shared_ptr<const TTabelle>> TabellenListe;
};

// The one table cache of the program.
TTableHandler& TableHandler();
