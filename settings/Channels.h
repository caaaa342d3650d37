#pragma once
// The channel objects of one setting, in order: a channel's index is its
// position. Copying the container copies every channel.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Channel.h"
#include "settings/ValuePtr.h"

class T_Channels;
using TChannelArray = std::vector<T_Channel*>;
using PChannelArray = TChannelArray*;

class T_Channels {
public:
  T_Channels() = default;
  T_Channels(const T_Channels& other);
  T_Channels& operator=(const T_Channels& other);
  T_Channels(T_Channels&& other) noexcept;
  T_Channels& operator=(T_Channels&& other) noexcept;
  virtual ~T_Channels();

  int Count() const { return static_cast<int>(channels_.size()); }

  // Appends cleared-by-construction channels or frees channels from the end
  // until there are c; RaPosOfChannels gets length c.
  void SetLength(int c);
  // The channel at index; nullptr past the end.
  T_Channel* GetObject(int index) const;
  T_Channel* GetChannel(int index) const { return GetObject(index); }
  T_Channel* operator[](int index) const { return GetObject(index); }
  void FreeAllChannels();

  // ChannelNr := position + 1.
  void NumberChannels();
  // Numbers the channels and sets each one's byte offset in a recorded vector.
  void UpdateRaPositions();
  void InitChannelsFrom(int index, std::int32_t mainSampling);
  // Target (created when empty) gets the same count and every channel's record.
  void CopyChannelsTo(ValuePtr<T_Channels>& target) const;
  void MarkFloatChannels();
  // Renames channels that would clash; Report lists "old -> new\r" per change.
  void MakeNamesUnique(std::string& report);

  // Name lookups; all but IndexOfName scan from the last channel to the first.
  T_Channel* FindByName(std::string_view text, bool prefix = false) const;
  T_Channel* FindByNameAndSubTyp(std::string_view text, std::int32_t mask, bool prefix = false) const;
  T_Channel* FindByNameAndTyp(std::string_view text, std::int32_t mask) const;
  T_Channel* FindByNameAndTypAt(std::string_view text, std::int32_t mask, int index) const;
  T_Channel* FindByNameAndRefTyp(std::string_view text, std::int32_t mask, std::int32_t refMask) const;
  T_Channel* FindByNameTypAndRaPos(std::string_view text, std::int32_t mask, std::int32_t pos) const;
  // Trimmed and case-insensitive; the lowest index, -1 when none.
  int IndexOfName(std::string_view text) const;

  std::vector<std::int32_t> RaPosOfChannels;

private:
  // The channel objects are made in blocks, so that a setting of thousands
  // of channels costs a few large allocations instead of one per channel;
  // channel i lives in slot i, and a channel never moves while it exists.
  static constexpr std::size_t kChannelsPerBlock = 32;
  struct BlockFree {
    void operator()(T_Channel* block) const noexcept;
  };
  T_Channel* Slot(std::size_t index);
  void DestroyFrom(std::size_t count);

  std::vector<T_Channel*> channels_;
  std::vector<std::unique_ptr<T_Channel, BlockFree>> blocks_;
};
