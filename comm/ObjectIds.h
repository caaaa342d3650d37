#pragma once
// The name of an object in a message to the main window: what kind it is,
// the data source it belongs to, its bus address and its index. A message
// carries the packed form, never a pointer; the receiver resolves it again.
#include <cstdint>

struct TObjectId {
  enum class TKind : std::uint8_t { None = 0, Logger = 1, Channel = 2, Interface = 3, Table = 4 };
  TKind Kind = TKind::None;
  std::int32_t DataSourceId = -1;
  std::int32_t BusAddress = 0;
  std::int32_t Index = -1;

  bool operator==(const TObjectId&) const = default;

  static TObjectId Channel(std::int32_t dataSourceId, std::int32_t busAddress, std::int32_t index) {
    return {TKind::Channel, dataSourceId, busAddress, index};
  }
  // Kind 8 bits, data source 16 bits (0xFFFF: none), address 8 bits, index 32 bits.
  std::int64_t Pack() const {
    const std::uint64_t ds = DataSourceId < 0 ? 0xFFFFu : static_cast<std::uint64_t>(DataSourceId) & 0xFFFFu;
    const std::uint64_t v = (static_cast<std::uint64_t>(Kind) << 56) | (ds << 40) |
                            ((static_cast<std::uint64_t>(BusAddress) & 0xFFu) << 32) |
                            static_cast<std::uint32_t>(Index);
    return static_cast<std::int64_t>(v);
  }
  static TObjectId Unpack(std::int64_t packed) {
    const std::uint64_t v = static_cast<std::uint64_t>(packed);
    TObjectId id;
    id.Kind = static_cast<TKind>(v >> 56);
    const std::uint32_t ds = static_cast<std::uint32_t>((v >> 40) & 0xFFFFu);
    id.DataSourceId = ds == 0xFFFFu ? -1 : static_cast<std::int32_t>(ds);
    id.BusAddress = static_cast<std::int32_t>((v >> 32) & 0xFFu);
    id.Index = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return id;
  }
};
