/*
 * Turns the identity of a logger object into one 64-bit message argument and finds the object
 * again from it. An id is built from the data source number, the low byte of the logger address
 * and an index; values that do not fit give the empty id, which packs to 0. Resolving searches the
 * systems for a logger with the same source and address, then picks the channel, interface or
 * table by index, so an object that has gone gives null.
 */
#include "comm/ObjectIds.h"

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "settings/Channel.h"
#include "settings/Channels.h"

namespace {

// Bits of the message argument: kind 59..62, data source 32..58,
// address 24..31, index 0..23.
constexpr int kKindShift = 59;
constexpr int kSourceShift = 32;
constexpr int kAddressShift = 24;
// 27 bits allow sources up to 134217727, and 24 bits allow indexes up to 16777215.
constexpr std::int64_t kSourceMask = (std::int64_t{1} << 27) - 1;
constexpr std::int64_t kIndexMask = (std::int64_t{1} << 24) - 1;
constexpr int kLastKind = static_cast<int>(TObjectKind::DataSource);

// Checked both when packing and unpacking: a value wider than its field would spill into the
// neighbouring one, and a negative one would set all the bits above it.
bool Fits(const TObjectId& id) {
  return id.DataSourceId > 0 && id.DataSourceId <= kSourceMask && id.Address >= 0 && id.Address <= 255 &&
         id.Index >= 0 && id.Index <= kIndexMask;
}

TObjectId Make(TObjectKind kind, int source, int address, int index) {
  TObjectId id{kind, source, address, index};
  return Fits(id) ? id : TObjectId{};
}

TObjectId OfLogger(const TLoggerSystemCollection& c, const TBasicLogger& l, TObjectKind kind, int index) {
  // A device object read but not yet added to its system is named all the
  // same: it resolves once the search thread has added it.
  return Make(kind, c.DataSourceId(l.LoggerDataSource()), l.LoggerAdresse() & 0xFF, index);
}

}  // namespace

std::int64_t TObjectId::ToMessageArgument() const {
  if (Kind == TObjectKind::None || !Fits(*this)) return 0;
  // Kind value 2, source 3, address 5 and index 7 give 0x1000000305000007.
  return (static_cast<std::int64_t>(Kind) << kKindShift) | (static_cast<std::int64_t>(DataSourceId) << kSourceShift) |
         (static_cast<std::int64_t>(Address) << kAddressShift) | static_cast<std::int64_t>(Index);
}

TObjectId TObjectId::FromMessageArgument(std::int64_t a) {
  // Zero is the empty id. Refusing negative values also keeps sign bits out of the right shifts
  // below, so the kind needs no mask.
  if (a <= 0) return {};
  const int kind = static_cast<int>(a >> kKindShift);
  if (kind < 1 || kind > kLastKind) return {};
  TObjectId id{static_cast<TObjectKind>(kind), static_cast<int>((a >> kSourceShift) & kSourceMask),
               static_cast<int>((a >> kAddressShift) & 0xFF), static_cast<int>(a & kIndexMask)};
  return Fits(id) ? id : TObjectId{};
}

TObjectId SystemObjectId(const TLoggerSystemCollection& c, const TLoggerSystem& s) {
  auto lock = c.Lock();
  // A system is named through the logger that GetLogger(-1) returns; ResolveSystem finds that
  // logger and asks for its system.
  const TBasicLogger* main = s.GetLogger(-1);
  if (!main) return {};
  return OfLogger(c, *main, TObjectKind::System, 0);
}

TObjectId LoggerObjectId(const TLoggerSystemCollection& c, const TBasicLogger& l) {
  return OfLogger(c, l, TObjectKind::Logger, 0);
}

TObjectId ChannelObjectId(const TLoggerSystemCollection& c, const TBasicLogger& l, int index) {
  return OfLogger(c, l, TObjectKind::Channel, index);
}

TObjectId ChannelObjectId(const TLoggerSystemCollection& c, const T_Channel& ch) {
  const auto* logger = static_cast<const TBasicLogger*>(ch.Data.MyLogger);
  if (!logger) return {};
  const T_Channels* list = logger->Channels();
  if (!list) return {};
  // The index is found by comparing pointers, so ch must be the list's own element; a copy of a
  // channel gives the empty id.
  for (int i = 0; i < list->Count(); ++i)
    if (list->GetObject(i) == &ch) return ChannelObjectId(c, *logger, i);
  return {};
}

TObjectId InterfaceObjectId(const TLoggerSystemCollection& c, const TBasicLogger& l, int index) {
  return OfLogger(c, l, TObjectKind::Interface, index);
}

TObjectId TableObjectId(const TLoggerSystemCollection& c, const TBasicLogger& l, int index) {
  return OfLogger(c, l, TObjectKind::Table, index);
}

TObjectId DataSourceObjectId(const TLoggerSystemCollection& c, const TLoggerDataSource& ds) {
  return Make(TObjectKind::DataSource, c.DataSourceId(&ds), 0, 0);
}

TObjectId LoggerObjectId(const TBasicLogger* Logger) {
  TLoggerSystemCollection* c = CurrentLoggerSystems();
  if (!c || !Logger) return {};
  return LoggerObjectId(*c, *Logger);
}

TLoggerDataSource* ResolveDataSource(const TLoggerSystemCollection& c, const TObjectId& id) {
  if (id.Empty() || id.DataSourceId <= 0) return nullptr;
  return c.DataSourceById(id.DataSourceId);
}

TBasicLogger* ResolveLogger(const TLoggerSystemCollection& c, const TObjectId& id) {
  // The other logger-based kinds are accepted too, because the functions below use this one to
  // find the owning logger first.
  if (id.Kind == TObjectKind::None || id.Kind == TObjectKind::DataSource) return nullptr;
  auto lock = c.Lock();
  const TLoggerDataSource* ds = ResolveDataSource(c, id);
  if (!ds) return nullptr;
  // System numbers start at 1.
  for (int s = 1; s <= c.Count(); ++s) {
    TLoggerSystem* system = c.GetLoggerSystem(s);
    if (!system) continue;
    // The address is masked just as it was when the id was built: address 257 was stored as 1 and
    // matches here as 1.
    for (const auto& l : system->LoggerImSystem)
      if (l->LoggerDataSource() == ds && (l->LoggerAdresse() & 0xFF) == id.Address) return l.get();
  }
  return nullptr;
}

TLoggerSystem* ResolveSystem(const TLoggerSystemCollection& c, const TObjectId& id) {
  if (id.Kind != TObjectKind::System) return nullptr;
  auto lock = c.Lock();
  TBasicLogger* l = ResolveLogger(c, id);
  if (!l) return nullptr;
  const int s = c.LoggerToSystemID(l);
  return s > 0 ? c.GetLoggerSystem(s) : nullptr;
}

T_Channel* ResolveChannel(const TLoggerSystemCollection& c, const TObjectId& id) {
  if (id.Kind != TObjectKind::Channel) return nullptr;
  // Held across the logger lookup and the index access, so the list cannot change between them
  // under the same lock. ResolveLogger locks again, so the lock has to allow re-entry by one
  // thread.
  auto lock = c.Lock();
  TBasicLogger* l = ResolveLogger(c, id);
  // The list may have become shorter since the id was made. Only the upper end is tested, as ids
  // from Make and FromMessageArgument never have a negative index.
  if (!l || !l->Channels() || id.Index >= l->Channels()->Count()) return nullptr;
  return l->Channels()->GetObject(id.Index);
}

TInterfaceComponent* ResolveInterface(const TLoggerSystemCollection& c, const TObjectId& id) {
  if (id.Kind != TObjectKind::Interface) return nullptr;
  auto lock = c.Lock();
  TBasicLogger* l = ResolveLogger(c, id);
  if (!l || id.Index >= static_cast<int>(l->Setting.InterfaceSetting.size())) return nullptr;
  // Points at the element inside the logger's settings, not at a copy.
  return &l->Setting.InterfaceSetting[static_cast<std::size_t>(id.Index)];
}

TLoggerTable* ResolveTable(const TLoggerSystemCollection& c, const TObjectId& id) {
  if (id.Kind != TObjectKind::Table) return nullptr;
  auto lock = c.Lock();
  TBasicLogger* l = ResolveLogger(c, id);
  if (!l || id.Index >= static_cast<int>(l->Setting.TableSetting.size())) return nullptr;
  return &l->Setting.TableSetting[static_cast<std::size_t>(id.Index)];
}
