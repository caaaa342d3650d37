#pragma once
// Ids of the objects that messages, tree nodes and clipboards name: a
// logger system, a device object, one of its channels, interfaces or
// tables, or a data source. An id is made from the object under the
// collection's lock and resolved again on the GUI thread under the same
// lock; an object that went away in between (a search pass merged or freed
// it, communication was restarted) resolves to nothing. Data-source ids are
// unique for the life of the process, so ids of a restarted collection
// never name an object of the new one.
#include <cstdint>

class TBasicLogger;
class T_Channel;
class TLoggerDataSource;
class TLoggerSystem;
class TLoggerSystemCollection;
struct TInterfaceComponent;
struct TLoggerTable;

enum class TObjectKind : std::uint8_t { None = 0, System, Logger, Channel, Interface, Table, DataSource };

struct TObjectId {
  TObjectKind Kind = TObjectKind::None;
  int DataSourceId = 0;  // 1 .. 2^27-1
  int Address = 0;       // bus address of the device (a system: of its main logger)
  int Index = 0;         // channel, interface or table index; 0 otherwise

  bool Empty() const { return Kind == TObjectKind::None; }
  bool operator==(const TObjectId&) const = default;

  // The 64-bit message argument (never negative; 0 for an empty id) and back.
  // An argument that is no id gives an empty one.
  std::int64_t ToMessageArgument() const;
  static TObjectId FromMessageArgument(std::int64_t Argument);
};

// Empty when the object's data source is not in Systems. A device object
// not yet added to a system gets its id all the same.
TObjectId SystemObjectId(const TLoggerSystemCollection& Systems, const TLoggerSystem& System);
TObjectId LoggerObjectId(const TLoggerSystemCollection& Systems, const TBasicLogger& Logger);
TObjectId ChannelObjectId(const TLoggerSystemCollection& Systems, const TBasicLogger& Logger, int ChannelIndex);
// The channel's device object is its MyLogger.
TObjectId ChannelObjectId(const TLoggerSystemCollection& Systems, const T_Channel& Channel);
TObjectId InterfaceObjectId(const TLoggerSystemCollection& Systems, const TBasicLogger& Logger, int InterfaceIndex);
TObjectId TableObjectId(const TLoggerSystemCollection& Systems, const TBasicLogger& Logger, int TableIndex);
TObjectId DataSourceObjectId(const TLoggerSystemCollection& Systems, const TLoggerDataSource& DataSource);

// The same with the running collection (CurrentLoggerSystems()); empty
// while communication is stopped.
TObjectId LoggerObjectId(const TBasicLogger* Logger);

// Resolving: the caller holds Systems.Lock() for as long as it uses the
// result. A system, channel, interface or table id also resolves to its
// device object through ResolveLogger (a system: its main logger's).
TLoggerDataSource* ResolveDataSource(const TLoggerSystemCollection& Systems, const TObjectId& Id);
TLoggerSystem* ResolveSystem(const TLoggerSystemCollection& Systems, const TObjectId& Id);
TBasicLogger* ResolveLogger(const TLoggerSystemCollection& Systems, const TObjectId& Id);
T_Channel* ResolveChannel(const TLoggerSystemCollection& Systems, const TObjectId& Id);
TInterfaceComponent* ResolveInterface(const TLoggerSystemCollection& Systems, const TObjectId& Id);
TLoggerTable* ResolveTable(const TLoggerSystemCollection& Systems, const TObjectId& Id);
