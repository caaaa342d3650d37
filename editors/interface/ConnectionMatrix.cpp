/*
 * Reads and writes the routing data of serial-to-CAN converters through one gate: getters, setters
 * and names look a converter up by index in WithConverter, which holds the collection's lock while
 * the callback runs. Grid coordinates map to converter indices by fixed offsets, row minus 2 for a
 * source and column minus 3 for a destination. A click ends in ToggleConnection, which reads
 * CellState and stores a receive identifier through Set, and Set reports the change once the lock
 * is released. The stream-to-text lists are derived from the same getters on demand.
 */
#include "editors/interface/ConnectionMatrix.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "settings/Setting.h"
#include "settings/TextHelpers.h"

namespace {
enum { kBaud, kSend, kReceive };

std::string MatrixHex(std::int32_t v, int digits) { return "0x" + IntToHexText(v, digits); }
}  // namespace

int RoutingSerialIndex(const TBasicLogger& c) {
  const auto& list = c.Setting.InterfaceSetting;
  // The variant test belongs to the condition because Get and Set call std::get on the interface
  // found here, which would throw for another alternative.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Data.Typ == 2 && (list[i].Data.SubTyp & 0x1000) && std::holds_alternative<TSerialInterface>(list[i].Data.Additional))
      return static_cast<int>(i);
  return -1;
}

void TConnectionMatrix::SetData(TLoggerSystem& System) {
  converters_.clear();
  TLoggerSystemCollection* systems = CurrentLoggerSystems();
  for (int k = 1; k <= System.LoggerAnzahl(); ++k) {
    TBasicLogger* l = System.GetLogger(k);
    if (!l || !l->IsSioToCan()) continue;
    Entry e;
    // Direct stays null here, so WithConverter depends on the id alone and returns false once it
    // no longer resolves.
    if (systems) e.Id = LoggerObjectId(*systems, *l);
    else e.Direct = l;
    converters_.push_back(e);
  }
}

bool TConnectionMatrix::WithConverter(int Index, const std::function<void(TBasicLogger&)>& Action) const {
  if (Index < 0 || Index >= Count()) return false;
  const Entry& e = converters_[static_cast<std::size_t>(Index)];
  // Declared outside the branch so that a lock taken there lasts until Action has returned.
  TCollectionLock lock;
  TBasicLogger* l = e.Direct;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems(); systems && !e.Id.Empty()) {
    lock = systems->Lock();
    l = ResolveLogger(*systems, e.Id);
  }
  if (!l) return false;
  Action(*l);
  return true;
}

std::int32_t TConnectionMatrix::Get(int Index, int Field) const {
  std::int32_t v = 0;
  WithConverter(Index, [&](TBasicLogger& l) {
    const int i = RoutingSerialIndex(l);
    if (i < 0) return;
    const TInterface& iface = l.Setting.InterfaceSetting[static_cast<std::size_t>(i)].Data;
    const auto& s = std::get<TSerialInterface>(iface.Additional);
    v = Field == kBaud ? iface.Baudrate : Field == kSend ? s.SioToCanId : s.CanToSioId;
  });
  return v;
}

void TConnectionMatrix::Set(int Index, int Field, std::int32_t Value) {
  bool done = false;
  std::int64_t arg = 0;
  WithConverter(Index, [&](TBasicLogger& l) {
    const int i = RoutingSerialIndex(l);
    if (i < 0) return;
    TInterface& iface = l.Setting.InterfaceSetting[static_cast<std::size_t>(i)].Data;
    auto& s = std::get<TSerialInterface>(iface.Additional);
    (Field == kBaud ? iface.Baudrate : Field == kSend ? s.SioToCanId : s.CanToSioId) = Value;
    // The argument is formed while the converter is still resolved and used after WithConverter
    // has returned.
    if (TLoggerSystemCollection* systems = CurrentLoggerSystems())
      arg = InterfaceObjectId(*systems, l, i).ToMessageArgument();
    done = true;
  });
  // The callbacks run after WithConverter has given its lock back, so they may read the matrix
  // again. A converter or routing interface that is gone causes no report.
  if (!done) return;
  if (Report) Report(arg);
  ApplyEnabled = true;
  if (Changed) Changed();
}

std::int32_t TConnectionMatrix::GetBaudRate(int Index) const { return Get(Index, kBaud); }
std::int32_t TConnectionMatrix::GetSendId(int Index) const { return Get(Index, kSend); }
std::int32_t TConnectionMatrix::GetReceiveId(int Index) const { return Get(Index, kReceive); }
void TConnectionMatrix::SetBaudRate(int Index, std::int32_t Value) { Set(Index, kBaud, Value); }
void TConnectionMatrix::SetSendId(int Index, std::int32_t Value) { Set(Index, kSend, Value); }
void TConnectionMatrix::SetReceiveId(int Index, std::int32_t Value) { Set(Index, kReceive, Value); }

std::string TConnectionMatrix::Name(int Index) const {
  std::string n;
  WithConverter(Index, [&](TBasicLogger& l) { n = l.Setting.LoggerSetting.Name; });
  return n;
}

// Two header rows and three header columns surround the connection cells: two converters give 4
// rows and 5 columns, and column 4 stands for converter 1 as destination. Connection cells return
// an empty text, as the grid paints their state from CellState.
std::string TConnectionMatrix::CellText(int Col, int Row) const {
  const int n = Count();
  if (Row == 0) {
    if (Col == 2) return "Destination";
    return Col >= 3 && Col < n + 3 ? Name(Col - 3) : std::string();
  }
  if (Row == 1) {
    if (Col == 0) return "Source";
    if (Col == 1) return "Baud";
    if (Col == 2) return "CAN IDs";
    return Col >= 3 && Col < n + 3 ? MatrixHex(GetReceiveId(Col - 3), 2) : std::string();
  }
  if (Row >= 2 && Row < n + 2) {
    if (Col == 0) return Name(Row - 2);
    if (Col == 1) return std::to_string(GetBaudRate(Row - 2));
    if (Col == 2) return MatrixHex(GetSendId(Row - 2), 2);
  }
  return {};
}

int TConnectionMatrix::CellState(int Col, int Row) const {
  if (Col < 3 || Row < 2 || Col >= ColumnCount() || Row >= RowCount()) return -2;
  // Source Row - 2 and destination Col - 3 are the same converter when Col is Row + 1, as in
  // column 4 of row 3 for converter 1.
  if (Col == Row + 1) return -1;
  const std::int32_t send = GetSendId(Row - 2);
  // Without the test for 0, two converters with no identifiers set would appear connected.
  return send != 0 && send == GetReceiveId(Col - 3) ? 1 : 0;
}

void TConnectionMatrix::ToggleConnection(int Col, int Row) {
  switch (CellState(Col, Row)) {
    // A destination has a single receive identifier, so connecting it replaces the source it
    // listened to before.
    case 0: {
      const std::int32_t send = GetSendId(Row - 2);
      if (send != 0) SetReceiveId(Col - 3, send);
      else if (Message) Message("Connecting to ID 0x00 not possible!");
      break;
    }
    case 1: SetReceiveId(Col - 3, 0); break;
    default: break;
  }
}

void TConnectionMatrix::BaudRateEdited(int Index, std::int32_t Old, std::int32_t Value) {
  if (Value != Old) SetBaudRate(Index, Value);
}

void TConnectionMatrix::SendIdEdited(int Index, std::int32_t Old, std::int32_t Value) {
  if (Value == Old) return;
  // The dialog has already stored Value, so a clash needs Old written back, which SetSendId also
  // reports. The value 0 may occur more than once.
  for (int k = 0; k < Count(); ++k) {
    if (k == Index || Value == 0 || GetSendId(k) != Value) continue;
    if (Message) Message("Identifier already used in " + Name(k));
    SetSendId(Index, Old);
    return;
  }
  SetSendId(Index, Value);
}

TStreamTextIds StreamTextIds(const TConnectionMatrix& m) {
  TStreamTextIds t;
  std::set<std::string> seen;
  for (int i = 0; i < m.Count(); ++i) {
    const std::int32_t id = m.GetSendId(i);
    if (id <= 0) continue;
    const std::string k = MatrixHex(id, 3);
    // When two converters send 0x101, the first in list order supplies the name.
    if (!seen.insert(k).second) continue;
    t.Ids += k + ", ";
    t.Names.emplace_back(static_cast<std::uint32_t>(id), m.Name(i));
  }
  std::set<std::string> pairs;
  for (int i = 0; i < m.Count(); ++i)
    for (int j = i + 1; j < m.Count(); ++j) {
      const std::int32_t si = m.GetSendId(i), ri = m.GetReceiveId(i);
      // A pair needs both directions: one sends 0x101 and receives 0x102, the other the reverse.
      // Starting j after i meets each pair of converters once.
      if (si == 0 || ri == 0 || si != m.GetReceiveId(j) || ri != m.GetSendId(j)) continue;
      const std::string p = MatrixHex(si, 3) + "-" + MatrixHex(m.GetSendId(j), 3);
      if (pairs.insert(p).second) t.Pairs += p + ", ";
    }
  return t;
}

void WriteStreamTextIds(const TConnectionMatrix& m) {
  if (!GetSio2CANAutoDetect()) return;
  const TStreamTextIds t = StreamTextIds(m);
  for (const auto& [id, name] : t.Names) SetStream2TextDeviceName(id, name);
  SetSio2CANTextFileIds(t.Ids);
  SetSio2CANPairing(t.Pairs);
}
