#pragma once
// The four wheel lists of a tire sensor module: its first four conversion
// tables (front left, front right, rear left, rear right) hold the sensor
// identifiers each wheel accepts. Every edit changes the setting at once,
// marks the table to be sent and reports the change; the editor's dialogs
// only show these lists.
#include "settings/Setting.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// "0x" and four upper-case hexadecimal digits.
std::string TireIdText(std::uint16_t Id);

class TTireTables {
 public:
  static constexpr int kWheels = 4;
  // A changed table; WithDevice: the device's change follows the table's.
  using TChanged = std::function<void(int Table, bool WithDevice)>;

  TTireTables(TTableSetting& Tables, TChanged Changed);

  // Fewer than four tables cannot be edited.
  bool Usable() const { return static_cast<int>(tables_.size()) >= kWheels; }
  // The identifiers of every wheel were read from the device: a list not
  // read is never edited (an edit would write it back with its unknown
  // identifiers as 0).
  bool ContentsKnown() const;
  // The other three wheels, in wheel order.
  static std::vector<int> OtherTables(int Wheel);

  std::vector<std::uint16_t> Ids(int Wheel) const;
  // The grid's rows below the header: number and " 0x...." per identifier;
  // an empty table shows one empty row.
  std::vector<std::pair<std::string, std::string>> GridRows(int Wheel) const;

  // The messages that refuse a new identifier for Wheel; none: it may be
  // added.
  std::vector<std::string> CheckNewId(int Wheel, std::uint32_t Id) const;
  // Appends the identifier (checked before).
  void Add(int Wheel, std::uint16_t Id);
  // GridRow counts from 1 (row 0 is the header); false when the row holds
  // no identifier.
  bool Remove(int Wheel, int GridRow);
  void Clear(int Wheel);
  bool Move(int Wheel, int GridRow, int Destination);

 private:
  void RemoveAt(TLoggerTable& t, int Position);
  void Append(TLoggerTable& t, std::uint16_t Id);
  TTableSetting& tables_;
  TChanged changed_;
};
