#pragma once
// The group membership dialog without its widgets: 32 three-state boxes
// set from the masks handed in, and the masks made of them again.
#include <array>
#include <cstdint>

enum class TBoxState { Grey, Unchecked, Checked };

class TChannelGroupsDialog {
 public:
  // In: the groups some selected channel is in, the groups all are in.
  TChannelGroupsDialog(std::uint32_t TurnOn, std::uint32_t TurnOff);
  std::array<TBoxState, 32> Boxes{};
  // What closing gives back (for every way of closing): the groups to add
  // (checked) and to remove (unchecked).
  void Close(std::uint32_t& TurnOn, std::uint32_t& TurnOff) const;
};
