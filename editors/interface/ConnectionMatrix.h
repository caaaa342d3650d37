#pragma once
// The serial-to-CAN connection matrix without widgets: the converters of one
// logger system as sources (rows) and destinations (columns); a destination
// listens to a source when its receive identifier equals the source's send
// identifier. Converters are kept by object id and resolved again under the
// collection's lock for every read and write (a converter that went away
// reads 0 and takes no change); without a running collection (tests, file
// settings) by pointer.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "comm/ObjectIds.h"

class TBasicLogger;
class TLoggerSystem;
struct TInterface;

// A converter's routing serial interface: the first of kind 2 with SubTyp
// bit 12; -1 when there is none.
int RoutingSerialIndex(const TBasicLogger& Converter);

class TConnectionMatrix {
 public:
  // The change report (1046/1000 with the interface's message argument),
  // messages, and the reload of the docked interface editor.
  std::function<void(std::int64_t)> Report;
  std::function<void(const std::string&)> Message;
  std::function<void()> Changed;

  void SetData(TLoggerSystem& System);
  int Count() const { return static_cast<int>(converters_.size()); }
  int RowCount() const { return Count() + 2; }
  int ColumnCount() const { return Count() + 3; }
  bool ApplyEnabled = false;

  // By converter index; 0 outside the list or without a routing interface.
  std::int32_t GetBaudRate(int Index) const;
  std::int32_t GetSendId(int Index) const;
  std::int32_t GetReceiveId(int Index) const;
  std::string Name(int Index) const;
  // Store, report, enable Apply; nothing outside the list.
  void SetBaudRate(int Index, std::int32_t Value);
  void SetSendId(int Index, std::int32_t Value);
  void SetReceiveId(int Index, std::int32_t Value);

  // Grid cells (column, row).
  std::string CellText(int Col, int Row) const;
  // -1 own cell, 0 not connected, 1 connected; -2 no connection cell.
  int CellState(int Col, int Row) const;
  void ToggleConnection(int Col, int Row);
  // After the send identifier dialog stored Value for Index (Old before):
  // a duplicate of another converter's is refused and Old restored.
  void SendIdEdited(int Index, std::int32_t Old, std::int32_t Value);
  // After the baud rate dialog closed with OK: a rate that differs from
  // Old is stored and reported; the same rate changes and reports nothing.
  void BaudRateEdited(int Index, std::int32_t Old, std::int32_t Value);

  // Runs Action on converter Index; false when it is gone.
  bool WithConverter(int Index, const std::function<void(TBasicLogger&)>& Action) const;

 private:
  void Set(int Index, int Field, std::int32_t Value);
  std::int32_t Get(int Index, int Field) const;
  struct Entry {
    TObjectId Id;
    TBasicLogger* Direct = nullptr;
  };
  std::vector<Entry> converters_;
};

// The stream-to-text lists: the send identifiers ("0x101, 0x102, ") with a
// name per identifier, and the crossed pairs ("0x101-0x102, ").
struct TStreamTextIds {
  std::string Ids;
  std::vector<std::pair<std::uint32_t, std::string>> Names;
  std::string Pairs;
};
TStreamTextIds StreamTextIds(const TConnectionMatrix& Matrix);
// Writes them into the program settings when "AutoDetect" of "Sio2CAN" is on.
void WriteStreamTextIds(const TConnectionMatrix& Matrix);
